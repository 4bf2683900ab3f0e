#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <array>
#include <string>

namespace mixer {
namespace {

constexpr std::size_t kShortestTitle = 21;
// Reads of a register's head that another task's change may send back, before it is read under the lock.
constexpr int kHeadAttempts = 4;

}  // namespace

// The application memory answers for the application of its co, a bank memory for its own.
bool CMemo::ServesApplication(std::uint8_t application) const
{
    return application == Application();
}

bool CMemo::ArchiveType(AppliFileTypeData::FileType& type) const
{
    if (m_tCdCo.cd == CD_APP_MEMO) {
        type = AppliFileTypeData::FILE_TMEM_APP;
        return true;
    }
    if (m_tCdCo.cd <= CD_HALF_ME) {
        type = static_cast<AppliFileTypeData::FileType>(AppliFileTypeData::FILE_TMEM_ME0 + m_tCdCo.cd);
        return true;
    }
    return ASSERT_TEXT(false, "FALSE");
}

int CMemo::GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const
{
    if (!ServesApplication(application)) {
        return 0;
    }
    if (!ASSERT(title.size() >= kShortestTitle)) {
        return 0;
    }
    if (m_tCdCo.cd == CD_APP_MEMO) {
        return std::snprintf(title.data(), title.size(), "RoX/A-Memo App%i", m_tCdCo.co);
    }
    if (m_tCdCo.cd == 0) {
        return std::snprintf(title.data(), title.size(), "RoX/A-Memo PP");
    }
    return std::snprintf(title.data(), title.size(), "RoX/A-Memo M/E%i", m_tCdCo.cd);
}

int CMemo::SaveApplicationFiles(std::uint8_t application, const char* server, const char* path)
{
    if (!ServesApplication(application)) {
        return 0;
    }
    if (!ASSERT(server != nullptr && path != nullptr)) {
        return -1;
    }
    AppliFileTypeData::FileType type = AppliFileTypeData::FILE_TMEM_APP;
    if (!ArchiveType(type)) {
        return 0;
    }
    return CArchiveFileDriver::saveArchive(type, path, server);
}

// The transfer runs without the video lock; the directory and the list that handlers and the tick read change
// under it. The registers in place are kept aside until the archive has come, so that a failed load leaves
// them as they were, and the list follows the directory either way.
int CMemo::LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool check,
                                bool correct)
{
    if (!ServesApplication(application)) {
        return 0;
    }
    if (!ASSERT(server != nullptr && path != nullptr)) {
        return -1;
    }
    AppliFileTypeData::FileType type = AppliFileTypeData::FILE_TMEM_APP;
    if (!ArchiveType(type)) {
        return 0;
    }
    std::string directory;
    {
        const VideoLock lock;
        if (MakeDirectory(m_tCdCo) != 0) {
            return -1;
        }
        directory = GetPathName();
    }
    const std::string aside = directory + ".old";
    // A folder that cannot be set aside has said why, and keeps its files.
    const bool keptAside = CArchiveFileDriver::CopyAside(directory);
    const bool cleared = keptAside && ClearFiles(directory) == 0;
    if (keptAside && !cleared) {
        SYSTEM_ERROR("CMemo::LoadApplicationFiles: clear directory error.\n");
    }
    const int loaded = cleared ? CArchiveFileDriver::loadArchive(type, path, server) : -1;
    if (loaded != 0 && keptAside) {
        ClearFiles(directory);
        os::xcopy(aside.c_str(), directory.c_str(), LetVideoLockHolderFinish);
    }
    CArchiveFileDriver::DiscardSetAside(directory);
    if (!cleared) {
        os::printf("CD%02x CO%02x Memo: can not clear directory %s.\n", m_tCdCo.cd, m_tCdCo.co,
                   directory.c_str());
    }
    FollowReplacedRegisters(directory, check ? 1 : 0, correct ? 1 : 0);
    const VideoLock lock;
    // The load drove the memory's state before its files came, and so read its register from the files
    // that the archive has now replaced. An edit that the state keeps saves that working timeline when it
    // ends: read again, it is the register as the application holds it, not the one it replaced (or,
    // where there was none, nothing, which would delete the register that the application brought).
    if (loaded == 0) {
        ReadStateRegister();
    }
    return loaded == 0 ? 0 : -1;
}

void CMemo::RegistersArrived()
{
    std::string directory;
    {
        const VideoLock lock;
        directory = m_registerPath.data();
    }
    FollowReplacedRegisters(directory, 0, 0);
}

// The mirror is cleared and copied again without the lock: a recall that comes meanwhile finds its copy
// missing or short, and reads the register from its own file instead.
void CMemo::FollowReplacedRegisters(const std::string& directory, std::uint8_t check, std::uint8_t repair)
{
    if (m_pDiskBuffer != nullptr) {
        m_pDiskBuffer->ClearDirectory(CDiskBuffer::kDevice2, directory);
        m_pDiskBuffer->CopyDir(CDiskBuffer::kDevice2, directory, true);
    }
    for (unsigned n = 0; n < MEMO_USER_REGISTERS; ++n) {
        const auto reg = static_cast<std::uint8_t>(n);
        // The head of each file is read with the lock let go: a slow drive holds up this load, not the
        // outputs. Under the lock it is taken only if nothing changed the register meanwhile; else it is
        // read again, and a register that keeps changing is read under the lock in the end.
        bool taken = false;
        int bytes = kRegisterHeadBytes;
        for (int attempt = 0; attempt < kHeadAttempts && !taken; ++attempt) {
            std::array<char, 300> name{};
            std::string readPath;
            std::uint32_t changes = 0;
            bool named = false;
            {
                const VideoLock lock;
                named = GetFileName(reg, name, true) == 0;
                readPath = check != 0 ? ReadPath(reg) : std::string();
                changes = RegisterChanges(reg);
            }
            const CFileBytes file =
                named ? CInputStreamMemo::ReadFileBytes(name.data(), bytes) : CFileBytes{};
            // A check reads the whole register from where a recall reads it.
            CFileBytes content = named && !readPath.empty()
                                     ? CInputStreamMemo::ReadFileBytes(readPath.c_str(), 0)
                                     : CFileBytes{};
            const VideoLock lock;
            bool wholeFile = false;
            taken = TakeRegisterEntry(reg, file, content, changes, check, repair, wholeFile);
            if (wholeFile) {
                bytes = 0;
            }
        }
        if (!taken) {
            const VideoLock lock;
            ReadRegisterEntry(reg, check, repair);
        }
    }
}

// Removes the regular files of the memory directory. -1 after a file that could not be removed.
int CMemo::ClearFiles(const std::string& directory)
{
    int result = 0;
    for (const std::string& name : os::listDirectory(directory.c_str())) {
        const std::string file = directory + "/" + name;
        if (os::isDirectory(file.c_str())) {
            continue;
        }
        if (os::remove(file.c_str()) != os::OK) {
            os::printf("can not delete file\r\n");
            result = -1;
        }
    }
    return result;
}

}  // namespace mixer
