#include "mixer/storage/transfer/archive_file_driver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <vector>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/file_sync.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/transfer/archive_check.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

using FileType = AppliFileTypeData::FileType;

constexpr int kRetryDelayTicks = 25;
constexpr int kRetries = 8;
constexpr int kFilePermissions = 0644;
constexpr const char* kSetAsideSuffix = ".old";
// A folder set aside that is being removed, and a copy that is being made to be set aside: a start removes
// both and puts back neither.
constexpr const char* kDiscardedSuffix = ".del";
constexpr const char* kCopyingSuffix = ".cp";
// Where a written archive is unpacked until it has come whole and its owner, if it has one, accepts it.
constexpr const char* kIncomingSuffix = ".in";

std::array<CArchiveCheck*, static_cast<std::size_t>(AppliFileTypeData::kFirstPanelType)>& Checks()
{
    static std::array<CArchiveCheck*, static_cast<std::size_t>(AppliFileTypeData::kFirstPanelType)> checks{};
    return checks;
}

CArchiveCheck* CheckOf(FileType type)
{
    const auto index = static_cast<std::size_t>(type);
    return index < Checks().size() ? Checks()[index] : nullptr;
}

void RemoveFolder(const std::string& folder)
{
    for (const std::string& name : os::listDirectory(folder.c_str())) {
        os::remove((folder + "/" + name).c_str());
    }
    os::rmdir(folder.c_str());
}

struct ArchiveRegistrations
{
    ArchiveRegistrations()
    {
        for (int index = 0; index < AppliFileTypeData::kFirstPanelType; ++index) {
            const auto type = static_cast<FileType>(index);
            FileDriverRegistration{
                AppliFileTypeData::getFileData(type).name,
                [type](const ObjectDeviceSpec&) { return std::make_shared<CArchiveFileDriver>(type); }};
        }
    }
};

const ArchiveRegistrations kArchiveFiles;

// "show/mf1\" gives "show/usrwipes.mf1". Where there is no separator or digit, npos + 1 is the beginning.
std::string ServerFileOf(FileType type, std::string_view folder)
{
    folder.remove_suffix(folder.empty() ? 0 : 1);
    const std::string_view digits = folder.substr(folder.find_last_not_of("0123456789") + 1);
    int deviceNumber = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), deviceNumber);

    const std::string parent(folder.substr(0, folder.find_last_of("/\\") + 1));
    return parent + AppliFileTypeData::getSpArchive(type, deviceNumber);
}

int Transfer(FileType type, const std::string& folder, const std::string& server, const char* command,
             int flags)
{
    os::UniqueFd device(os::open(AppliFileTypeData::getMfArchive(type).c_str(), flags, kFilePermissions));
    if (!device) {
        return -1;
    }
    const int result = appTFTPCopy(server, 0, ServerFileOf(type, folder), command, "binary", device.Get(),
                                   kRetryDelayTicks, kRetries);
    return device.Close() == os::OK ? result : -1;
}

}  // namespace

void SetArchiveCheck(FileType type, CArchiveCheck* check)
{
    const auto index = static_cast<std::size_t>(type);
    if (index < Checks().size()) {
        Checks()[index] = check;
    }
}

int CArchiveFileDriver::saveArchive(FileType type, const std::string& folder, const std::string& server)
{
    return Transfer(type, folder, server, "put", O_RDONLY);
}

int CArchiveFileDriver::loadArchive(FileType type, const std::string& folder, const std::string& server)
{
    return Transfer(type, folder, server, "get", O_WRONLY);
}

int CArchiveFileDriver::loadArchiveReplacing(FileType type, const std::string& live,
                                             const std::string& folder, const std::string& server)
{
    const std::string setAside = live + kSetAsideSuffix;
    DiscardSetAside(live);
    if (os::isDirectory(live.c_str()) && os::rename(live.c_str(), setAside.c_str()) != os::OK) {
        return -1;
    }
    if (os::mkdir(live.c_str()) != os::OK && !os::isDirectory(live.c_str())) {
        os::rename(setAside.c_str(), live.c_str());
        return -1;
    }
    if (loadArchive(type, folder, server) != 0) {
        RemoveFolder(live);
        os::rename(setAside.c_str(), live.c_str());
        return -1;
    }
    DiscardSetAside(live);
    return 0;
}

void CArchiveFileDriver::PutBackFoldersSetAside(int applications)
{
    std::set<std::string> folders;
    for (int index = 0; index < AppliFileTypeData::kFirstPanelType; ++index) {
        const auto type = static_cast<FileType>(index);
        for (int application = 0; application <= applications; ++application) {
            folders.insert(AppliFileTypeData::getMfDir(type, application, "default"));
        }
    }
    for (const std::string& live : folders) {
        for (const char* suffix : {kDiscardedSuffix, kCopyingSuffix}) {
            const std::string leftOver = live + suffix;
            if (!live.empty() && os::isDirectory(leftOver.c_str())) {
                os::xdelete(leftOver.c_str());
            }
        }
        const std::string setAside = live + kSetAsideSuffix;
        if (!live.empty() && os::isDirectory(setAside.c_str())) {
            os::xdelete(live.c_str());
            if (os::rename(setAside.c_str(), live.c_str()) != os::OK) {
                SYSTEM_ERROR("cannot put back %s: %s\n", setAside.c_str(), os::errorText(os::errnoGet()));
            }
        }
        const std::string incoming = live + kIncomingSuffix;
        if (!live.empty() && os::isDirectory(incoming.c_str())) {
            os::xdelete(incoming.c_str());
        }
    }
}

bool CArchiveFileDriver::CopyAside(const std::string& live)
{
    DiscardSetAside(live);
    const std::string copying = live + kCopyingSuffix;
    os::xdelete(copying.c_str());
    // The load that asks for this may be more urgent than a holder of the video lock that it put aside; on a
    // drive that ends each block at once it would never give the processor up, and the holder would keep the
    // lock, and the field behind it, for the whole folder. That holder finishes before each block.
    if (os::xcopy(live.c_str(), copying.c_str(), LetVideoLockHolderFinish) != os::OK ||
        os::rename(copying.c_str(), (live + kSetAsideSuffix).c_str()) != os::OK) {
        const int error = os::errnoGet();
        os::xdelete(copying.c_str());
        SYSTEM_ERROR("%s not set aside, so it keeps its files: %s\n", live.c_str(),
                     os::errorText(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

void CArchiveFileDriver::DiscardSetAside(const std::string& live)
{
    const std::string setAside = live + kSetAsideSuffix;
    if (!os::isDirectory(setAside.c_str())) {
        return;
    }
    const std::string discarded = live + kDiscardedSuffix;
    os::xdelete(discarded.c_str());
    // Where the rename fails the folder is removed in place, as the best that is left.
    const bool moved = os::rename(setAside.c_str(), discarded.c_str()) == os::OK;
    os::xdelete(moved ? discarded.c_str() : setAside.c_str());
}

int CArchiveFileDriver::Open(const FileOpenRequest& request)
{
    KeepOpenRequest(request);
    const AppliFileTypeData::TypeData& type = AppliFileTypeData::getFileData(m_type);
    const std::string folder = AppliFileTypeData::getMfDir(m_type, m_appNr, "default");
    if (m_mode == FileMode::Read) {
        const CArchiveCheck* const check = CheckOf(m_type);
        m_archive.createArchive(folder, type.pattern, type.name, [check](const std::string& name) {
            return check == nullptr || check->Packs(name);
        });
    } else if (m_mode == FileMode::Write) {
        // A cut or damaged archive must leave the live files as they were, so nothing is unpacked over them.
        m_live = folder;
        m_incoming = folder + kIncomingSuffix;
        RemoveFolder(m_incoming);
        if (os::mkdir(m_incoming.c_str()) != os::OK) {
            SYSTEM_ERROR("cannot create folder %s: %s\n", m_incoming.c_str(), os::errorText(os::errnoGet()));
            return -1;
        }
        m_archive.openArchive(m_incoming, type.name);
    }
    return 0;
}

int CArchiveFileDriver::Write(ByteSpan bytes)
{
    return m_mode == FileMode::Write ? m_archive.deserialize(bytes) : -1;
}

// A transfer that broke off may have ended between two files of the archive, where the archive itself
// looks complete.
int CArchiveFileDriver::Close(bool fileOk, int)
{
    if (m_mode != FileMode::Write) {
        return 0;
    }
    const bool whole = m_archive.finishUnpacking() && fileOk;
    if (const char* reason = m_archive.failureReason(); reason != nullptr) {
        // The file server passes this on to its client.
        os::taskFailureTextSet(reason);
    }
    CArchiveCheck* const check = CheckOf(m_type);
    bool accepted = whole && (check == nullptr || check->Accepts(m_type, m_incoming));
    const std::vector<std::string> names =
        accepted ? os::listDirectory(m_incoming.c_str()) : std::vector<std::string>{};
    // The unpacked files take the live ones' names only once their bytes are on the drive: a power cut after
    // the renames must not leave a live file that was never written out.
    accepted = accepted && std::ranges::all_of(names, [this](const std::string& name) {
                   const std::string path = m_incoming + "/" + name;
                   return os::isDirectory(path.c_str()) || SyncFile(path.c_str());
               });
    if (accepted && !os::isDirectory(m_live.c_str())) {
        os::mkdir(m_live.c_str());
    }
    for (const std::string& name : accepted ? names : std::vector<std::string>{}) {
        accepted = os::rename((m_incoming + "/" + name).c_str(), (m_live + "/" + name).c_str()) == os::OK &&
                   accepted;
    }
    RemoveFolder(m_incoming);
    if (accepted && check != nullptr) {
        check->Replaced(m_type);
    }
    return accepted ? 0 : -1;
}

}  // namespace mixer
