// The kinds of files that an application owns beside its settings and state: where they lie on the frame and
// on a panel, and under which names they travel as one archive.
#pragma once

#include <string>
#include <string_view>

namespace mixer {

class AppliFileTypeData
{
public:
    enum FileType : int
    {
        FILE_APPLI,
        FILE_PATTMEMO,
        FILE_USRWIPES,
        FILE_TMEM_APP,
        FILE_TMEM_ME0,
        FILE_TMEM_ME1,
        FILE_TMEM_ME2,
        FILE_TMEM_ME3,
        FILE_TMEM_ME4,
        FILE_DVX,
        FILE_DVH,
        FILE_TE_EFF0,
        FILE_TE_EFF1,
        FILE_TE_EFF2,
        FILE_TE_EFF3,
        FILE_UPK,
        FILE_QVRPANEL,
        FILE_APPLI_CP_INI,
        FILE_STATE_CP_BIN,
        FILE_FUTURE,  // the number of types
    };

    enum DeviceKind
    {
        SidePanel,
        Frame,
        ControlPanel
    };

    // The types before this one belong to the frame and have an archive device.
    static constexpr FileType kFirstPanelType = FILE_UPK;

    struct TypeData
    {
        const char* name = "";
        const char* dirSP = "";  // under a panel's device folder
        const char* dirMF = "";  // "%s" stands for the application's name, "%d" for its number
        const char* pattern = "";
        DeviceKind device = Frame;
    };

    // An empty row for a type that does not exist.
    static const TypeData& getFileData(FileType type);

    static std::string getDevDir(FileType type, int deviceNumber);     // mf1
    static std::string getSpArchive(FileType type, int deviceNumber);  // usrwipes.mf1
    static std::string getMfArchive(FileType type);                    // /appfiles/usrwipes
    static std::string getSpDir(FileType type, int deviceNumber);      // mf1/usrwipes
    static std::string getMfDir(FileType type, int appNr, std::string_view applicationName);
};

}  // namespace mixer
