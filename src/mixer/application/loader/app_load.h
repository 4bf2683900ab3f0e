// Moves an application between the frame and a file server, in the task "AppLoad": first its three RAM files,
// then the files that video objects keep of their own. The application control fills the request and wakes
// the task. It holds the application lock for the whole request, and the video-object lock only while it
// touches objects or reports, so the show goes on during a transfer.
#pragma once

#include "mixer/application/control/app_control_keywords.h"
#include "mixer/core/objects/message_target.h"
#include "mixer/storage/files/file_driver.h"

#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CAppSettings;
class CVideoObject;

inline constexpr _TCmdDestObj kAppLoader{Cd::System, 3};

class CAppLoad : public CMessageTarget, public FileDriverKeeper
{
public:
    // The passes in which the drivers of the loaded files apply them.
    static constexpr int kResourcePass = 0;
    static constexpr int kSettingsPass = 1;
    static constexpr int kPanelPass = 2;

    enum class Mode
    {
        Load,
        Store
    };

    // Addresses are in network order.
    struct Request
    {
        Mode mode = Mode::Load;
        CAppSettings* settings = nullptr;  // null: nothing has been asked for yet
        std::string name;
        std::string location;  // the folder on the server
        std::uint32_t serverIp = 0;
        std::uint32_t reportIp = 0;  // 0: no progress messages
        int loadMode = 0;            // only shown
        bool check = false;          // check what was loaded before it is applied
        bool correct = false;        // the argument of that check
        bool done = false;
    };

    CAppLoad();
    ~CAppLoad() override;

    const char* GetName() const override { return "APPLOAD"; }
    bool OnShowState() override;

    Request* GetLoadStructure() { return &m_request; }
    // From the moment a request is handed in until it has been carried out.
    bool HasRequest() const { return m_request.settings != nullptr && !m_request.done; }
    // Whether a load of that application is asked for or under way: its archives are about to replace the
    // objects' files.
    bool LoadsApplication(std::uint8_t application) const;
    bool AppLoadActive() const { return m_active; }
    int AddFileDriver(std::shared_ptr<CFileDriver> driver) override;
    void RemoveFileDriver(const CFileDriver& driver) override;

    // The passes over the drivers of the loaded files, in the order in which they registered.
    void CheckHardware(std::uint8_t argument);
    void DriveHardware(int pass);

    // The body of the task; never returns.
    void LoaderTask();

private:
    static const KeywordTable<CAppLoad> kwFuncAppLoad;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;

    // How a run ended, for its report.
    struct Ending
    {
        bool succeeded = false;
        std::vector<std::string> missing;  // what was not stored, or did not come
        bool changed = false;              // a load that replaced the application, whole or not
    };

    Ending StoreApplication();
    bool TraceWipeFiles(int result) const;
    // The titles of the objects whose files were not stored go into `missing`.
    bool StoreObjectFiles(std::vector<std::string>& missing);
    Ending LoadApplication();
    // The titles of the objects whose files did not come go into `missing`.
    bool ApplyLoadedFiles(std::vector<std::string>& missing);
    void LoadObjectFiles(std::vector<std::string>& missing);

    // The file that did not come, or was not stored, goes into `missing`.
    bool TransferRamFiles(std::vector<std::string>& missing);
    bool Transfer(std::string_view file, const std::string& remoteName, int attempts);
    void ReportNotStored(const std::string& title, const std::string& folder) const;
    bool IsStore() const { return m_request.mode == Mode::Store; }
    bool StorageLocationOnCP() const;
    std::string ServerPath(std::string_view name) const;
    std::string FolderFor(bool archived) const;
    std::uint8_t Application() const;
    bool ReportTitleOf(const CVideoObject& object);

    // Tells the panel that a step begins, and how the request has ended: `request` is a copy of the run's,
    // since the next one may be handed in while the report goes out.
    void ReportStep(std::string_view text);
    void ReportEnd(const Request& request, const Ending& ending);
    // A load or store that a kill or a power cut ends part-way leaves its mark on flash, which the next start
    // reports.
    void MarkRunStarted() const;
    static void ReportUnfinishedRun();
    void Feedback(const Request& request, AppControlKeyword keyword, std::string_view text, ByteSpan counter);
    bool Traces(std::uint32_t aboveLevel) const;

    Request m_request;
    bool m_active = false;
    std::uint16_t m_step = 0;
    std::vector<std::shared_ptr<CFileDriver>> m_fileDrivers;
};

}  // namespace mixer
