// The driver of "appli.ini": the application's own sections, then those that video objects keep for
// themselves. A written file changes nothing until it is complete: a direct write is applied at its close,
// one by the loader when the loader calls Drive. The objects' sections are held back until the close, since
// each object is the one driver of its section for every application and every transfer: a write that is
// still arriving, or is cut short, would otherwise empty what a load has handed to the object before the
// loader drives it.
#pragma once

#include "mixer/application/files/app_file_format.h"
#include "mixer/application/files/application_text_file.h"

#include <list>
#include <vector>

namespace mixer {

class CApplicationFileDriver : public CApplicationTextFile, private CParser
{
public:
    CApplicationFileDriver();

    int Close(bool fileOk, int objNr) override;
    // Called under the video-object lock.
    int Drive(int callNr) override;

private:
    std::string Render() override;
    std::string RenderObjectSection(CBasicFileDriver& driver);
    void TakeLine(const std::string& line) override;
    void SelectObjectSection(const char* name);
    int OpenExternal(CBasicFileDriver& driver);
    // Under the application lock.
    void HandOverObjectSections();
    int DriveResources();
    int DriveSettings();

    void DetectSectionKey(const char* name) override;
    void OnEntryInt(int section, int entry, int parameter, int value) override;
    void OnEntryString(int section, int entry, int parameter, const char* text) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;
    bool TracesEntries() const { return m_debugLevel >= 3 && Debugs(kDebugFile); }

    AppFileContent m_content;
    // The lines of an object's section, all that the file holds for it, in the order in which they came.
    struct ObjectSection
    {
        CBasicFileDriver* driver;
        std::string name;
        std::string lines;
    };

    ObjectSection* m_external = nullptr;         // the object whose section is being written
    std::list<ObjectSection> m_sections;         // a list, so that m_external stays valid
    std::vector<CBasicFileDriver*> m_externals;  // the objects that have taken their section
};

}  // namespace mixer
