#include "framework/modules/mod_mgr_ic.h"

#include "framework/base/ready_flags.h"
#include "framework/base/tasks.h"
#include "platform/loader/loader.h"

#include <algorithm>
#include <cctype>

namespace rse {

namespace {

constexpr TaskSpec kModMgrTask{"tModMgr", 250, 10000};

// Time for the tasks of a new module to register their end points.
constexpr int kTicksAfterStart = 60;

constexpr std::uint8_t kMaxConfigurations = 255;

int mDiag = 0;

void str2upper(std::string& text)
{
    for (char& character : text) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
}

// "abc.12" gives "abc_V12".
std::string RoutineNameOf(std::string fileName)
{
    if (const std::size_t dot = fileName.find('.'); dot != std::string::npos) {
        fileName.replace(dot, 1, "_V");
    }
    return fileName;
}

// The suffix marks a function without parameters; the loader also finds it with C linkage.
std::string StartSymbolOf(const std::string& routineName)
{
    return os::format("%sStart__Fv", routineName.c_str());
}

bool CallStartRoutine(const std::string& fileName)
{
    std::string routineName = RoutineNameOf(fileName);
    void* routine = nullptr;
    if (os::symFindByName(os::sysSymTbl, StartSymbolOf(routineName).c_str(), &routine) != os::OK) {
        str2upper(routineName);
        if (os::symFindByName(os::sysSymTbl, StartSymbolOf(routineName).c_str(), &routine) != os::OK) {
            os::printf("\nSearch %s in file %s failed\n", StartSymbolOf(routineName).c_str(),
                       fileName.c_str());
            return false;
        }
    }
    reinterpret_cast<void (*)()>(routine)();
    return true;
}

// The routine is looked for even after a failed load: the module may have come in under another name.
LoadResult LoadAndStart(const char* directory, const std::string& fileName)
{
    if (os::moduleFindByName(fileName.c_str()) != nullptr) {
        if (mDiag >= 1) {
            os::printf("Already loaded\n");
        }
        return LoadResult::AlreadyLoaded;
    }
    constexpr int kAllSymbols = 1;
    const bool loaded = os::ld(kAllSymbols, false, os::format("%s/%s", directory, fileName.c_str()).c_str());
    if (!CallStartRoutine(fileName)) {
        return LoadResult::NoStartRoutine;
    }
    return loaded ? LoadResult::Ok : LoadResult::LoadFailed;
}

void ShowConfigList(ByteSpan list)
{
    os::printf("Protocol");
    for (ByteReader reader(list); reader.Remaining() != 0;) {
        os::printf("%s ", std::string(ReadName(reader)).c_str());
    }
    os::printf("\n MsgLength intern %d, extern %d\n", static_cast<int>(list.size()),
               static_cast<int>(list.size()));
}

SHELL_COMMAND_AS(
    "StartLoader", +[](const char* fileName) { return CModMgrIc::GetInstance()->StartLoader(fileName); },
    "[file]  load and start one plug-in, or all");

}  // namespace

CModMgrIc* CModMgrIc::m_pTheInstance = nullptr;

CModMgrIc* CModMgrIc::GetInstance()
{
    if (m_pTheInstance == nullptr) {
        m_pTheInstance = new CModMgrIc;
    }
    return m_pTheInstance;
}

wire::HapSessionResult CModMgrIc::FindConfigName(std::string_view configName)
{
    m_chosenCepName.clear();
    const sApplicationProtocol* entry = SearchForConfigName(configName);
    if (entry == nullptr) {
        // The directories are scanned once after the start; a module copied in later is found here.
        AddNewModules();
        entry = SearchForConfigName(configName);
        if (entry == nullptr) {
            return wire::HapSessionResult::NotInstalled;
        }
        os::printf("\n%s: the module %s came after the start, and is taken now",
                   std::string(configName).c_str(), entry->file.fileName.c_str());
    }
    m_chosenCepName = entry->protocol.protocolCepName;
    switch (LoadProtocol({entry->file.fileName})) {
    case LoadResult::Ok:
        os::taskDelay(kTicksAfterStart);
        break;
    case LoadResult::AlreadyLoaded:
        break;
    case LoadResult::NoStartRoutine:
        return wire::HapSessionResult::NoStartRoutine;
    case LoadResult::LoadFailed:
        return wire::HapSessionResult::LoadFailed;
    }
    return wire::HapSessionResult::Created;
}

LoadResult CModMgrIc::LoadProtocol(const std::vector<std::string>& fileNames)
{
    LoadResult last = LoadResult::Ok;
    for (const std::string& fileName : fileNames) {
        const auto entry = std::find_if(m_applications.begin(), m_applications.end(),
                                        [&](const auto& known) { return known.file.fileName == fileName; });
        if (entry == m_applications.end()) {
            continue;
        }
        LoadProtocolDrv(entry->appliDrvCepPro);
        if (mDiag >= 1) {
            os::printf("\nfileRoutineName %s", RoutineNameOf(fileName).c_str());
        }
        if (const LoadResult result = LoadAndStart(kApplicationDirectory, fileName);
            result != LoadResult::Ok) {
            last = result;
        }
    }
    return last;
}

LoadResult CModMgrIc::LoadProtocolDrv(const std::string& cepName)
{
    if (cepName.empty()) {
        return LoadResult::NoStartRoutine;
    }
    const sDriverProtocol* driver = SearchForDrvProCep(cepName);
    return driver != nullptr ? LoadAndStart(kDriverDirectory, std::string(driver->file.fileName))
                             : LoadResult::Ok;
}

RetVal CModMgrIc::StartLoader(const char* fileName)
{
    if (m_applications.empty()) {
        return kNoMemory;
    }
    std::vector<std::string> names;
    for (const sApplicationProtocol& entry : m_applications) {
        if (fileName == nullptr || entry.file.fileName == fileName) {
            names.push_back(entry.file.fileName);
        }
    }
    int length = 0;
    os::printf("\nProtocol ");
    for (const std::string& name : names) {
        os::printf("%s ", name.c_str());
        length += static_cast<int>(name.size()) + 1;
    }
    os::printf("\n MsgLength intern %d\n", length);
    LoadProtocol(names);
    return kOk;
}

std::size_t CModMgrIc::GetConfigListLenght() const
{
    std::size_t length = 0;
    for (const sApplicationProtocol& entry : m_applications) {
        length += entry.protocol.configName.size() + 1;
    }
    return length;
}

RetVal CModMgrIc::FormulateConfigList(ByteBuffer buffer, std::size_t& length) const
{
    if (m_applications.empty() || buffer.empty()) {
        return kNoMemory;
    }
    std::uint8_t count = 0;
    length = 1;
    for (const sApplicationProtocol& entry : m_applications) {
        const ByteSpan name = BytesWithZero(entry.protocol.configName.c_str());
        if (length + name.size() >= buffer.size() || count == kMaxConfigurations) {
            break;
        }
        std::copy(name.begin(), name.end(), &buffer[length]);
        length += name.size();
        ++count;
    }
    buffer[0] = count;
    const RetVal result = count == m_applications.size() ? kOk : kFailed;
    if (mDiag >= 1) {
        ShowConfigList(buffer.first(length));
    }
    return result;
}

bool ModMgrStart()
{
    CModMgrIc* manager = CModMgrIc::GetInstance();
    manager->SetObjReady();
    if (!manager->ModMgrInit()) {
        return false;
    }
    if (SpawnTask(kModMgrTask, [manager] { manager->FlashControlLoop(); }) == os::ERROR) {
        os::printf("\n\rModMgrStart taskspawn failed\n\r");
        return false;
    }
    ModMgr_is_ready_ = true;
    return true;
}

void ModMgrDebug(int level)
{
    os::printf("At the moment we have only the protocols\n");
    os::printf("To active it print anything larger than 0\n");
    mDiag = level;
}
SHELL_COMMAND(ModMgrDebug, "level  print what the module loader does");

}  // namespace rse
