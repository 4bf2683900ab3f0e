#include "framework/modules/mod_mgr.h"

#include "framework/base/platform.h"
#include "platform/io/directory.h"

#include <algorithm>
#include <charconv>

namespace rse {

namespace {

// About two months: in effect the task scans once, right after start.
constexpr int kTicksBetweenScans = 0x0FFFFFFF;
constexpr std::size_t kReadSize = 64 * 1024;

// "abc.12" is version 12. A name without a number ranks with version 0.
unsigned VersionOf(std::string_view fileName)
{
    unsigned version = 0;
    if (const std::size_t dot = fileName.find('.'); dot != std::string_view::npos) {
        std::from_chars(fileName.data() + dot + 1, fileName.data() + fileName.size(), version);
    }
    return version;
}

// Marks the equal entry of the list as found, or else appends the new one.
template <typename Entry, typename Equal>
void SearchProtocol(std::list<Entry>& list, const Entry& entry, Equal equal)
{
    for (Entry& known : list) {
        if (known.file == entry.file && known.protocol == entry.protocol && equal(known)) {
            known.found = true;
            return;
        }
    }
    list.push_back(entry);
}

}  // namespace

bool CModMgr::ModMgrInit()
{
    m_errorText.clear();
    if (!m_ready) {
        return false;
    }
    SetObjNotReady();
    m_applications.clear();
    m_drivers.clear();
    const bool filled = FillAppStruct() && FillDrvStruct();
    if (filled) {
        SetRelationDrvApp();
    }
    SetObjReady();
    return filled;
}

bool CModMgr::FillAppStruct()
{
    const Directory directory = ProcessParseDir(kApplicationDirectory);
    if (!directory.complete) {
        ReportFillFailure("application");
        return false;
    }
    EnterApplications(directory);
    return true;
}

bool CModMgr::FillDrvStruct()
{
    const Directory directory = ProcessParseDir(kDriverDirectory);
    EnterDrivers(directory);
    if (!directory.complete) {
        ReportFillFailure("driver");
    }
    return directory.complete;
}

void CModMgr::ReportFillFailure(const char* list) const
{
    os::printf("\n Fill of the %s structure failed \n", list);
    os::printf("\n %s \n", m_errorText.c_str());
}

void CModMgr::FlashControlLoop()
{
    for (;;) {
        ProcessFlashAndProtocol();
        os::taskDelay(kTicksBetweenScans);
    }
}

void CModMgr::ProcessFlashAndProtocol()
{
    const Directory applications = ProcessParseDir(kApplicationDirectory);
    const Directory drivers = ProcessParseDir(kDriverDirectory);
    EnterApplications(applications);
    EnterDrivers(drivers);
    SetRelationDrvApp();
    ScanProtocol();
}

CModMgr::Directory CModMgr::ProcessParseDir(const char* directory)
{
    const std::optional<std::vector<std::string>> names = ScanDir(directory);
    if (!names) {
        return {.complete = false};
    }
    Directory result;
    for (const std::string& name : *names) {
        const std::string path = os::format("%s/%s", directory, name.c_str());
        if (os::isDirectory(path.c_str())) {
            continue;
        }
        const std::optional<std::string> date = ScanFile(path);
        const auto descriptors = date ? ParseFile(path) : std::nullopt;
        if (descriptors) {
            result.files.push_back({{name, *date}, *descriptors});
        } else {
            result.complete = false;
        }
    }
    return result;
}

std::optional<std::vector<std::string>> CModMgr::ScanDir(const char* directory)
{
    if (!os::isDirectory(directory)) {
        m_errorText = "ScanDir:opening of the appl/driver directory failed";
        return std::nullopt;
    }
    return os::listDirectory(directory);
}

// The time of the last write, since the scan itself would change the time of the last access.
std::optional<std::string> CModMgr::ScanFile(const std::string& path)
{
    os::FileStatus status{};
    if (os::stat(path.c_str(), &status) != os::OK) {
        m_errorText = os::format("ScanFile:getting the status of the file %s failed", path.c_str());
        os::printf("ERROR %s\n", m_errorText.c_str());
        return std::nullopt;
    }
    std::tm fields{};
    os::localtime_r(&status.st_mtime, &fields);
    char text[60] = "";
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &fields);
    return text;
}

std::optional<std::vector<ModuleDescriptor>> CModMgr::ParseFile(const std::string& path)
{
    const os::UniqueFd file(os::open(path.c_str(), O_RDONLY));
    if (!file) {
        m_errorText = os::format("ParseFile:cannot open file %s", path.c_str());
        return std::nullopt;
    }
    DescriptorParser parser;
    std::string buffer(kReadSize, '\0');
    while (!parser.IsDone()) {
        const int count = os::read(file.Get(), buffer.data(), buffer.size());
        if (count <= 0) {
            break;
        }
        parser.Feed(std::string_view(buffer).substr(0, count));
    }
    return parser.Descriptors();
}

void CModMgr::AddNewModules()
{
    const Directory applications = ProcessParseDir(kApplicationDirectory);
    const Directory drivers = ProcessParseDir(kDriverDirectory);
    AddApplications(applications);
    AddDrivers(drivers);
    SetRelationDrvApp();
}

void CModMgr::EnterApplications(const Directory& directory)
{
    for (sApplicationProtocol& entry : m_applications) {
        entry.found = false;
    }
    AddApplications(directory);
}

void CModMgr::AddApplications(const Directory& directory)
{
    for (const ModuleFile& file : directory.files) {
        for (const auto& [protocol, driverCep] : file.descriptors) {
            const sApplicationProtocol entry{{file.info, protocol}, driverCep};
            SearchProtocol(m_applications, entry, [&](const sApplicationProtocol& known) {
                return entry.appliDrvCepPro.empty() || entry.appliDrvCepPro == known.appliDrvCepPro;
            });
        }
    }
}

void CModMgr::EnterDrivers(const Directory& directory)
{
    for (sDriverProtocol& entry : m_drivers) {
        entry.found = false;
    }
    AddDrivers(directory);
}

void CModMgr::AddDrivers(const Directory& directory)
{
    for (const ModuleFile& file : directory.files) {
        const sProtocolInfo protocol =
            file.descriptors.empty() ? sProtocolInfo() : file.descriptors[0].protocol;
        SearchProtocol(m_drivers, sDriverProtocol{{file.info, protocol}}, [](const auto&) { return true; });
    }
}

void CModMgr::SetRelationDrvApp()
{
    if (m_applications.empty()) {
        m_errorText = "SetRelationDrvApp:missed the first structure";
    }
    for (sApplicationProtocol& entry : m_applications) {
        sDriverProtocol* driver = entry.holdsRelation ? nullptr : SearchForDrvProCep(entry.appliDrvCepPro);
        if (driver != nullptr) {
            entry.holdsRelation = true;
            ++driver->relationCount;
        }
    }
}

// A driver whose file is gone stays for as long as an application needs it.
void CModMgr::ScanProtocol()
{
    for (const sApplicationProtocol& entry : m_applications) {
        if (!entry.found) {
            ReleaseDriver(entry.appliDrvCepPro);
        }
    }
    m_applications.remove_if([](const sApplicationProtocol& entry) { return !entry.found; });
    m_drivers.remove_if(
        [](const sDriverProtocol& entry) { return !entry.found && entry.relationCount == 0; });
}

// The last application takes its driver with it.
void CModMgr::ReleaseDriver(std::string_view cepName)
{
    sDriverProtocol* driver = SearchForDrvProCep(cepName);
    if (driver != nullptr && --driver->relationCount <= 0) {
        m_drivers.remove_if([&](const sDriverProtocol& entry) { return &entry == driver; });
    }
}

sApplicationProtocol* CModMgr::SearchForConfigName(std::string_view configName)
{
    sApplicationProtocol* best = nullptr;
    for (sApplicationProtocol& entry : m_applications) {
        if (entry.protocol.configName == configName &&
            (best == nullptr || VersionOf(entry.file.fileName) >= VersionOf(best->file.fileName))) {
            best = &entry;
        }
    }
    return best;
}

sDriverProtocol* CModMgr::SearchForDrvProCep(std::string_view cepName)
{
    for (sDriverProtocol& entry : m_drivers) {
        if (!cepName.empty() && entry.protocol.protocolCepName == cepName) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<bool> CModMgr::IsActive(std::string_view configName)
{
    const sApplicationProtocol* entry = SearchForConfigName(configName);
    return entry != nullptr ? std::optional(entry->active) : std::nullopt;
}

bool CModMgr::MarkActive(std::string_view configName, bool active)
{
    sApplicationProtocol* entry = SearchForConfigName(configName);
    if (entry != nullptr) {
        entry->active = active;
    }
    return entry != nullptr;
}

}  // namespace rse
