#include "mixer/application/loader/app_load.h"

#include "mixer/application/loader/user_wipe_files_ifc.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "mixer/system/lan/device_table.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/net/inet.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {

ApplicationHooks applicationHooks;
namespace {

constexpr const char* kWipeFilesTitle = "PattMemory & UserWipes";

constexpr std::uint32_t kDebugLoader = 0x10;
constexpr std::size_t kMostFileDrivers = 16;
constexpr std::size_t kLongestReport = 79;
constexpr int kDevicesFileAttempts = 2;

// This frame's folder within an application's folder on the server.
constexpr const char* kFrameFolder = "mf1\\";
// A control panel that acts as the server takes the devices file and the archives in folders of its own.
constexpr std::string_view kPanelDrives[] = {"/bd/", "/flash3/", "/usb/"};
constexpr const char* kPanelArchiveFolder = "/cpStore";
constexpr const char* kPanelDevicesFile = "/devFiles/%s";

constexpr int kAllObjectsLoad = 10000;
int APP_LOAD_mxObjCnt = kAllObjectsLoad;
SHELL_VARIABLE(APP_LOAD_mxObjCnt,
               "only this many objects load their own files; a changed value also lists them");

int appLoadDelay = 50;
SHELL_VARIABLE(appLoadDelay, "ticks between the end of a load and its report");

// Written when a load or store begins and removed when it ends, whichever way; found at a start, it tells of
// one that a kill or a power cut broke off.
constexpr const char* kRunMark = "/flash/appload.run";
// The mark is written here first and renamed into place, so that it is there whole or not at all.
constexpr const char* kRunMarkWritten = "/flash/appload.new";
// The dialog waits until the frame is on air and the panels have found it again, or a panel asks for a load
// or store.
constexpr int kUnfinishedDialogSeconds = 30;
constexpr std::uint8_t kErrorDialog = 1;

}  // namespace

constinit const KeywordTable<CAppLoad> CAppLoad::kwFuncAppLoad{{0}};

CAppLoad::CAppLoad()
{
    UseKeywords(kwFuncAppLoad);
}

void CAppLoad::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported!");
    ERROR_LOG("%s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co, msg.keyword);
}

bool CAppLoad::Traces(std::uint32_t aboveLevel) const
{
    return m_debugLevel > aboveLevel && Debugs(kDebugLoader);
}

int CAppLoad::AddFileDriver(std::shared_ptr<CFileDriver> driver)
{
    if (m_fileDrivers.size() >= kMostFileDrivers) {
        return -1;
    }
    m_fileDrivers.push_back(std::move(driver));
    return 0;
}

void CAppLoad::RemoveFileDriver(const CFileDriver& driver)
{
    std::erase_if(m_fileDrivers, [&driver](const auto& kept) { return kept.get() == &driver; });
}

CAppLoad::~CAppLoad()
{
    CFieldSlices::LoadsApplications(0);
}

void CAppLoad::LoaderTask()
{
    // The long steps of a load under the video lock go in slices between fields.
    CFieldSlices::LoadsApplications(os::taskIdSelf());
    ReportUnfinishedRun();
    for (;;) {
        os::semTake(semBSignalAppLoad, os::WAIT_FOREVER);
        if (os::semTake(semMAppModify, os::WAIT_FOREVER) != os::OK) {
            SYSTEM_ERROR("illegal semaphore!\n");
            continue;
        }
        if (HasRequest()) {
            global_AppLoadActive = 1;
            m_active = true;
            m_step = 0;
            m_fileDrivers.clear();
            MarkRunStarted();
            const Ending ending = IsStore() ? StoreApplication() : LoadApplication();
            os::remove(kRunMark);
            const Request finished = m_request;
            m_request.done = true;
            m_active = false;
            global_AppLoadActive = 0;
            os::semGive(semMAppModify);
            // The run is over before its report goes: a load or store asked as soon as the report has come
            // is taken, where it met a run that had not let go yet and was turned away. A request handed in
            // meanwhile wakes the task for its own run once this report is out.
            ReportEnd(finished, ending);
            continue;
        }
        os::semGive(semMAppModify);
    }
}

std::uint8_t CAppLoad::Application() const
{
    return m_request.settings->GetCmdDestObj().co;
}

bool CAppLoad::LoadsApplication(std::uint8_t application) const
{
    return HasRequest() && m_request.mode == Mode::Load && Application() == application;
}

bool CAppLoad::StorageLocationOnCP() const
{
    return std::ranges::any_of(
        kPanelDrives, [this](std::string_view drive) { return m_request.location.starts_with(drive); });
}

// Servers in the field take both separators, and expect each where it has always been.
std::string CAppLoad::ServerPath(std::string_view name) const
{
    return m_request.location + (IsStore() ? "/" : "\\") + std::string(name);
}

std::string CAppLoad::FolderFor(bool archived) const
{
    if (archived && StorageLocationOnCP()) {
        return os::format("%s/%s", kPanelArchiveFolder, kFrameFolder);
    }
    return ServerPath(kFrameFolder);
}

bool CAppLoad::Transfer(std::string_view file, const std::string& remoteName, int attempts)
{
    const std::string localName =
        ApplicationRamFiles::PathOf(m_request.name, file) + std::string(kAppLoadSuffix);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int fd = [&] {
            const AppLoaderOpens asTheLoader;
            return os::open(localName.c_str(), IsStore() ? O_RDONLY : O_WRONLY, 0);
        }();
        if (fd < 0) {
            SYSTEM_ERROR("open file failed!");
            ERROR_LOG("locFileName = '%s'\n", localName.c_str());
            return false;
        }
        ReportStep(file);
        os::taskFailureTextTake();
        const bool copied = appTFTPCopy(os::DottedAddress(m_request.serverIp), 0, remoteName,
                                        IsStore() ? "put" : "get", "binary", fd, 0, 0) == 0;
        const int copyError = copied ? 0 : os::errnoGet();
        // The close tells whether the driver has accepted the file, and a driver that refuses it says why.
        const bool taken = os::close(fd) == os::OK;
        const std::string refusal = os::taskFailureTextTake();
        if (IsStore() && StorageLocationOnCP() && file == kDevicesFileName) {
            os::taskDelay(os::sysClkRateGet());
        }
        if (copied && taken) {
            return true;
        }
        if (Traces(1)) {
            os::printf("tftpCopy of file '%s' -> '%s' failed!\n", localName.c_str(), remoteName.c_str());
        }
        if (attempt + 1 == attempts) {
            const std::string reason =
                !copied ? os::errorText(copyError != 0 ? copyError : EIO)
                        : (refusal.empty() ? std::string("the frame did not take the file") : refusal);
            SYSTEM_ERROR("application %s: %s %s %s %s: %s\n", IsStore() ? "store" : "load",
                         std::string(file).c_str(), IsStore() ? "was not stored to" : "did not come from",
                         os::DottedAddress(m_request.serverIp).c_str(), remoteName.c_str(), reason.c_str());
        }
    }
    return false;
}

bool CAppLoad::TransferRamFiles(std::vector<std::string>& missing)
{
    const std::string devicesName = IsStore() && StorageLocationOnCP()
                                        ? os::format(kPanelDevicesFile, std::string(kDevicesFileName).c_str())
                                        : ServerPath(kDevicesFileName);
    const std::string folder = FolderFor(false);
    const std::pair<std::string_view, std::string> files[] = {
        {kDevicesFileName, devicesName},
        {kAppliFileName, folder + std::string(kAppliFileName)},
        {kStateFileName, folder + std::string(kStateFileName)},
    };
    for (const auto& [file, remoteName] : files) {
        if (!Transfer(file, remoteName, file == kDevicesFileName ? kDevicesFileAttempts : 1)) {
            missing.emplace_back(file);
            return false;
        }
    }
    return true;
}

void CAppLoad::ReportNotStored(const std::string& title, const std::string& folder) const
{
    SYSTEM_ERROR("application store: the files of %s were not stored to %s folder '%s'\n", title.c_str(),
                 os::DottedAddress(m_request.serverIp).c_str(), folder.c_str());
}

// False for an object that has no files of its own to name.
bool CAppLoad::ReportTitleOf(const CVideoObject& object)
{
    std::array<char, 64> title{};
    if (object.GetApplicationFilesTitle(std::span(title).first(title.size() - 1), Application()) == 0) {
        return false;
    }
    ReportStep(title.data());
    return true;
}

// True for a transfer that has succeeded.
bool CAppLoad::TraceWipeFiles(int result) const
{
    if (result != 0 && Traces(1)) {
        os::printf("tftpCopy for wipes... failed!\n");
    }
    return result == 0;
}

// Saves all that can be saved, even after a failure.
bool CAppLoad::StoreObjectFiles(std::vector<std::string>& missing)
{
    const std::string server = os::DottedAddress(m_request.serverIp);
    if (CUserWipeFilesIfc* const wipes = applicationHooks.UserWipeFiles(Application())) {
        ReportStep(kWipeFilesTitle);
        if (!TraceWipeFiles(
                wipes->SaveApplicationFiles(Application(), server.c_str(), FolderFor(true).c_str()))) {
            missing.emplace_back(kWipeFilesTitle);
            ReportNotStored(std::string(kWipeFilesTitle), FolderFor(true));
        }
    }
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        ReportTitleOf(*object);
        const std::string folder = FolderFor(object->ApplicationFilesArchived());
        if (object->SaveApplicationFiles(Application(), server.c_str(), folder.c_str()) != 0) {
            std::array<char, 64> title{};
            object->GetApplicationFilesTitle(std::span(title).first(title.size() - 1), Application());
            missing.emplace_back(title.data());
            ReportNotStored(title.data(), folder);
            if (Traces(1)) {
                os::printf("tftpCopy for video object '%s' failed!\n", object->GetName());
            }
        }
    }
    return missing.empty();
}

CAppLoad::Ending CAppLoad::StoreApplication()
{
    std::vector<std::string> missing;
    const bool stored =
        m_request.settings->IsRunning() && TransferRamFiles(missing) && StoreObjectFiles(missing);
    if (stored) {
        m_request.settings->SendStoreOrLoadAppliToPanels(true);
    }
    return {.succeeded = stored, .missing = std::move(missing)};
}

// A pass works on a copy of the list: a transfer of another task may end while a driver waits for the lock.
void CAppLoad::CheckHardware(std::uint8_t argument)
{
    for (const auto& driver : std::vector(m_fileDrivers)) {
        driver->Check(argument);
    }
}

// The lock is taken only where the caller has not: a pass in slices needs it held once.
void CAppLoad::DriveHardware(int pass)
{
    const EnsureVideoLock lock;
    for (const auto& driver : std::vector(m_fileDrivers)) {
        driver->Drive(pass);
    }
}

// An object whose files do not come keeps its own and the load goes on, but the load then fails and names
// it: the frame runs the new application with the old files of that object.
void CAppLoad::LoadObjectFiles(std::vector<std::string>& missing)
{
    const std::string server = os::DottedAddress(m_request.serverIp);
    if (CUserWipeFilesIfc* const wipes = applicationHooks.UserWipeFiles(Application())) {
        ReportStep(kWipeFilesTitle);
        if (!TraceWipeFiles(wipes->LoadApplicationFiles(Application(), server.c_str(),
                                                        FolderFor(true).c_str(), m_request.check,
                                                        m_request.correct))) {
            missing.emplace_back(kWipeFilesTitle);
        }
    }
    int count = 0;
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        if (count++ >= APP_LOAD_mxObjCnt || !ReportTitleOf(*object)) {
            continue;
        }
        if (APP_LOAD_mxObjCnt != kAllObjectsLoad) {
            os::printf("\n Load file %i %s", count - 1, object->GetName());
        }
        const std::string folder = FolderFor(object->ApplicationFilesArchived());
        const int result = object->LoadApplicationFiles(Application(), server.c_str(), folder.c_str(),
                                                        m_request.check, m_request.correct);
        if (result != 0) {
            std::array<char, 64> title{};
            object->GetApplicationFilesTitle(std::span(title).first(title.size() - 1), Application());
            missing.emplace_back(title.data());
            if (Traces(1)) {
                os::printf("tftpCopy for video object '%s' failed!\n", object->GetName());
            }
        }
    }
}

bool CAppLoad::ApplyLoadedFiles(std::vector<std::string>& missing)
{
    if (m_request.check) {
        CheckHardware(m_request.correct);
    }
    {
        // No field may see the cleared record that lies between the new application's start and its
        // settings: up to them the passes go in one piece. The objects then take their sections and drive
        // their states in slices between fields (each driver cuts its own), and meanwhile only the fields'
        // own work runs.
        const VideoLock lock;
        {
            const CFieldSlices::InOnePiece cleared;
            if (m_request.settings->CreateNewApplication(m_request.name, m_request.serverIp,
                                                         m_request.reportIp, m_request.location) != 0) {
                return false;
            }
            DriveHardware(kResourcePass);
        }
        DriveHardware(kSettingsPass);
    }
    LoadObjectFiles(missing);
    DriveHardware(kPanelPass);

    // The panels are about to ask for everything anew.
    const VideoLock lock;
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        object->ResetAllMulticastFeedbackBits();
    }
    return true;
}

// Nothing changes unless all three RAM files have arrived whole.
CAppLoad::Ending CAppLoad::LoadApplication()
{
    CAppSettings& settings = *m_request.settings;
    if (!settings.IsRunning()) {
        const VideoLock lock;
        settings.RenameApplication(m_request.reportIp, m_request.serverIp, m_request.name,
                                   m_request.location);
    }
    // The request may spell the name in another letter case than the RAM files' folder.
    m_request.name = settings.GetAppName();

    // Where only some objects' files failed, the application did change, so the panels take it anew; the
    // answer still says that the load failed, and what did not come.
    std::vector<std::string> missing;
    const bool loaded = TransferRamFiles(missing) && ApplyLoadedFiles(missing);
    m_fileDrivers.clear();
    os::taskDelay(appLoadDelay);
    if (loaded) {
        settings.SendStoreOrLoadAppliToPanels(false);
    }
    // A file of the three has told its reason already.
    for (const std::string& title : loaded ? missing : std::vector<std::string>{}) {
        SYSTEM_ERROR("application load: the files of %s did not come\n", title.c_str());
    }
    const bool whole = loaded && missing.empty();
    return {.succeeded = whole, .missing = std::move(missing), .changed = loaded};
}

void CAppLoad::MarkRunStarted() const
{
    const std::string text = os::format(
        "%s of application '%s' %s %s folder '%s'", IsStore() ? "store" : "load", m_request.name.c_str(),
        IsStore() ? "to" : "from", os::DottedAddress(m_request.serverIp).c_str(), m_request.location.c_str());
    // A kill between the mark's creation and its text would leave an empty mark, which tells nothing.
    bool marked = false;
    {
        os::UniqueFd file(os::open(kRunMarkWritten, O_WRONLY | O_CREAT | O_TRUNC, 0644));
        marked = file && os::write(file.Get(), text.data(), text.size()) == static_cast<int>(text.size()) &&
                 os::fsync(file.Get()) == os::OK;
    }
    if (!marked || os::rename(kRunMarkWritten, kRunMark) != os::OK) {
        os::remove(kRunMarkWritten);
        ERROR_LOG("cannot mark the %s on flash\n", text.c_str());
    }
}

// A load broken off leaves the new application's files beside the old ones'; a store broken off leaves a
// mixed set on the server, which a later load would take as whole.
void CAppLoad::ReportUnfinishedRun()
{
    // A mark that a kill left half written is no run's.
    os::remove(kRunMarkWritten);
    const std::optional<std::string> run = os::readFile(kRunMark);
    if (!run) {
        return;
    }
    const std::string text = "The last " + *run + " did not finish.";
    SYSTEM_ERROR("%s\n", text.c_str());
    // A load or store asked meanwhile, most likely the one again, does not wait: the dialog goes out first.
    const bool asked =
        os::semTake(semBSignalAppLoad, kUnfinishedDialogSeconds * os::sysClkRateGet()) == os::OK;
    CWarningDialog dialog;
    dialog.New(kErrorDialog, "ERROR!", "Application load or store broken off",
               text + (run->starts_with("store") ? " The stored application is not whole: store it again."
                                                 : " Load the application again."));
    dialog.ExecuteWithDevice(Route::Panels);
    os::remove(kRunMark);
    if (asked) {
        os::semGive(semBSignalAppLoad);
    }
}

void CAppLoad::ReportStep(std::string_view text)
{
    ++m_step;
    Feedback(m_request, IsStore() ? AppControlKeyword::StoreAppliInProc : AppControlKeyword::LoadAppliInProc,
             text, BytesOf(m_step));
}

// A failure names what did not come, behind the words that panels know, as far as the answer holds. A load
// that changed the application then has every panel ask for it anew.
void CAppLoad::ReportEnd(const Request& request, const Ending& ending)
{
    const bool store = request.mode == Mode::Store;
    std::string failure = store ? "Mainframe application save failed!" : "Mainframe application load failed!";
    for (std::size_t index = 0; index < ending.missing.size(); ++index) {
        failure += (index == 0 ? (store ? " Not stored: " : " Not loaded: ") : ", ") + ending.missing[index];
    }
    Feedback(request, store ? AppControlKeyword::StoreAppliReady : AppControlKeyword::LoadAppliReady,
             ending.succeeded ? "" : failure, {});
    if (!store && ending.changed) {
        const VideoLock lock;
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, kAppControl,
                               AppControlKeyword::MulticastLoadAppliReady, false);
    }
}

void CAppLoad::Feedback(const Request& request, AppControlKeyword keyword, std::string_view text,
                        ByteSpan counter)
{
    if (request.reportIp == 0) {
        return;
    }
    const std::uint32_t myAddress = CDeviceTable::GetInstance()->GetMyIpAddr();
    CCommandSender sender;
    sender.New(AC_ANSWER, kAppControl, keyword, myAddress, request.settings->GetCmdDestObj().co,
               text.substr(0, kLongestReport), counter);
    if (Traces(3)) {
        sender.Print();
    }
    const VideoLock lock;
    if (request.reportIp == myAddress) {
        sender.DoSend(Route::Local);
    } else {
        sender.DoSendTo(request.reportIp);
    }
}

bool CAppLoad::OnShowState()
{
    os::printf("\nMODULE: APPLOAD CD=0x%x  CO=0x%x  ptAppLoad=0x%p\n", m_tCdCo.cd, m_tCdCo.co,
               static_cast<void*>(&m_request));
    os::printf("APP_NAME = %s\nSTOR_LOC = %s\n", m_request.name.c_str(), m_request.location.c_str());
    os::printf("SERVER_SP = 0x%08x\tREPORT_SP = 0x%08x\n", m_request.serverIp, m_request.reportIp);
    os::printf("APPLICATION_NO. = %d\tpAppStngs = %p\n", m_request.settings != nullptr ? Application() : 0,
               static_cast<void*>(m_request.settings));
    os::printf("MODE = %d (0=load; 1=store)\n", static_cast<int>(m_request.mode));
    os::printf("LOAD_MODE = %d (1=load new; 2 = ~immediate; 3 = break)\n", m_request.loadMode);
    os::printf("STATUS = %s\n", m_active ? "ACTIVE" : "INACTIVE");
    return true;
}

}  // namespace mixer
