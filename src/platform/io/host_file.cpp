// The files and directories of the drives, which are those of the host.

#include "platform/io/name_space.h"
#include "platform/kernel/host.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {
namespace {

constexpr mode_t kFileMode = 0666;

// The drives keep one time to a file. Readers compare the access time to see whether a file was replaced.
STATUS WithOneTime(int result, FileStatus* status)
{
    status->st_atim = status->st_mtim;
    return result;
}

// A drive made slow keeps the task that uses it waiting, where that task may wait.
void AwaitDrive(int ticks)
{
    if (ticks > 0 && platformRunning() && !intContext()) {
        taskDelay(ticks);
    }
}

class HostFile : public Channel
{
public:
    HostFile(int hostFd, std::string path, std::string drive)
        : m_hostFd(hostFd), m_path(std::move(path)), m_drive(std::move(drive))
    {
    }
    // Not in Close: another thread may still be syncing the descriptor then. A call that a deleted task left
    // on the worker may still use it too, so the number is not given back before that call ends.
    ~HostFile() override
    {
        hostCallAfterOthers([hostFd = m_hostFd] { ::close(hostFd); });
    }

    // Reads and writes run off the platform's thread: a disk that stalls holds up only the calling task.
    // There the bytes go through a buffer of the call's own, since the task may be deleted before the call
    // ends.
    int Read(void* buffer, std::size_t size) override
    {
        if (hostCallRunsInPlace()) {
            return static_cast<int>(::read(m_hostFd, buffer, size));
        }
        auto bytes = std::make_shared<std::vector<char>>(size);
        const int read = hostCall([hostFd = m_hostFd, bytes] {
            return static_cast<int>(::read(hostFd, bytes->data(), bytes->size()));
        });
        if (read > 0) {
            std::memcpy(buffer, bytes->data(), static_cast<std::size_t>(read));
        }
        return read;
    }

    // On a drive with a quota, what would grow the files beyond it is not written. The files are counted in
    // the same host call as the write, so that no other task's write comes in between.
    int Write(const void* data, std::size_t size) override
    {
        if (driveChangeAllowed(m_drive) == ERROR) {
            return ERROR;
        }
        AwaitSlowDrive();
        DriveQuota quota = DriveQuotaOf(m_drive);
        if (hostCallRunsInPlace()) {
            return WriteWithin(m_hostFd, quota, data, size);
        }
        const auto* first = static_cast<const char*>(data);
        return hostCall(
            [hostFd = m_hostFd, quota = std::move(quota), bytes = std::vector<char>(first, first + size)] {
                return WriteWithin(hostFd, quota, bytes.data(), bytes.size());
            });
    }

    int Ioctl(int request, Arg argument) override
    {
        switch (request) {
        case FIONREAD:
            return BytesLeft(reinterpret_cast<int*>(argument));
        case FIOFLUSH:
            return OK;
        case FIOSYNC:
            return hostCall([hostFd = m_hostFd] { return ::fsync(hostFd); });
        case FIOSEEK:
            return ::lseek(m_hostFd, argument, SEEK_SET) < 0 ? ERROR : OK;
        case FIOTRUNC:
            if (driveChangeAllowed(m_drive) == ERROR) {
                return ERROR;
            }
            return hostCall(
                [hostFd = m_hostFd, argument] { return ::ftruncate(hostFd, argument) == 0 ? OK : ERROR; });
        case FIOWHERE:
            return static_cast<int>(::lseek(m_hostFd, 0, SEEK_CUR));
        case FIOGETNAME:
            std::strcpy(reinterpret_cast<char*>(argument), m_path.c_str());
            return OK;
        case FIOFSTATGET: {
            auto* status = reinterpret_cast<FileStatus*>(argument);
            return WithOneTime(::fstat(m_hostFd, status), status);
        }
        case FIOTIMESET: {
            const auto* status = reinterpret_cast<const FileStatus*>(argument);
            const ::timespec times[] = {status->st_atim, status->st_mtim};
            return ::futimens(m_hostFd, times) == 0 ? OK : ERROR;
        }
        case FIOREADDIR:
            return failWith(ENOTDIR);
        default:
            return failWith(ENOTSUP);
        }
    }

private:
    // A drive made slow keeps the writer waiting before the bytes land.
    void AwaitSlowDrive() const { AwaitDrive(m_drive.empty() ? 0 : driveWriteTicks(m_drive)); }

    // On the host worker thread.
    static int WriteWithin(int hostFd, const DriveQuota& quota, const void* data, std::size_t size)
    {
        if (const std::int64_t room = HostRoomLeft(quota); room >= 0) {
            FileStatus status{};
            const off_t at = ::lseek(hostFd, 0, SEEK_CUR);
            if (::fstat(hostFd, &status) != 0 || at < 0) {
                return ERROR;
            }
            const std::int64_t inside = std::max<std::int64_t>(0, status.st_size - at);
            const auto fits = static_cast<std::size_t>(std::max<std::int64_t>(0, inside + room));
            if (size > 0 && fits == 0) {
                errno = ENOSPC;
                return ERROR;
            }
            if (size > fits) {
                // A short write: the caller that asks why hears of the full drive.
                const auto written = static_cast<int>(::write(hostFd, data, fits));
                errno = ENOSPC;
                return written;
            }
        }
        return static_cast<int>(::write(hostFd, data, size));
    }

    STATUS BytesLeft(int* count) const
    {
        FileStatus status{};
        if (::fstat(m_hostFd, &status) != 0) {
            return ERROR;
        }
        *count =
            static_cast<int>(std::clamp<off_t>(status.st_size - ::lseek(m_hostFd, 0, SEEK_CUR), 0, INT_MAX));
        return OK;
    }

    int m_hostFd = -1;
    std::string m_path;
    std::string m_drive;
};

// The names are those at the time of opening, so files may be removed while it is read.
class Listing : public Channel
{
public:
    Listing(std::vector<std::string> names, const FileStatus& status)
        : m_names(std::move(names)), m_status(status)
    {
    }

    int Read(void*, std::size_t) override { return failWith(EISDIR); }

    int Ioctl(int request, Arg argument) override
    {
        if (request == FIOREADDIR) {
            return NextEntry(*reinterpret_cast<DIR*>(argument));
        }
        if (request != FIOFSTATGET) {
            return failWith(ENOTSUP);
        }
        *reinterpret_cast<FileStatus*>(argument) = m_status;
        return OK;
    }

private:
    STATUS NextEntry(DIR& directory) const
    {
        const auto index = static_cast<std::size_t>(directory.dd_cookie);
        if (index >= m_names.size()) {
            return failWith(0);
        }
        std::snprintf(directory.dd_dirent.d_name, kMaxPathSize, "%s", m_names[index].c_str());
        ++directory.dd_cookie;
        return OK;
    }

    std::vector<std::string> m_names;
    FileStatus m_status{};
};

}  // namespace

std::shared_ptr<Channel> OpenListing(std::vector<std::string> names, const FileStatus& status)
{
    return std::make_shared<Listing>(std::move(names), status);
}

std::shared_ptr<Channel> OpenHostFile(const std::string& hostPath, const std::string& path, int flags,
                                      const std::string& drive)
{
    int hostFlags = flags & (O_ACCMODE | O_CREAT | O_EXCL | O_TRUNC | O_APPEND);
    if ((flags & O_CREAT) && !(flags & O_APPEND)) {
        hostFlags |= O_TRUNC;
    }
    // Creating or emptying a file waits for the disk like a write.
    struct Opened
    {
        FileStatus status{};
        bool isDirectory = false;
    };
    const auto opened = std::make_shared<Opened>();
    AwaitDrive(drive.empty() ? 0 : driveOpenTicks(drive));
    const int hostFd = hostCall(
        [hostPath, hostFlags, opened] {
            const int fd = ::open(hostPath.c_str(), hostFlags | O_CLOEXEC | O_NONBLOCK, kFileMode);
            opened->isDirectory =
                fd >= 0 && ::fstat(fd, &opened->status) == 0 && S_ISDIR(opened->status.st_mode);
            return fd;
        },
        [](int fd) {
            if (fd >= 0) {
                ::close(fd);
            }
        });
    if (hostFd < 0) {
        return nullptr;
    }

    auto file = std::make_shared<HostFile>(hostFd, path, drive);
    if (opened->isDirectory) {
        return OpenListing(HostDirectoryNames(hostPath), opened->status);
    }
    return file;
}

STATUS HostFileStatus(const std::string& hostPath, FileStatus* status)
{
    return WithOneTime(::stat(hostPath.c_str(), status), status);
}

std::vector<std::string> HostDirectoryNames(const std::string& hostPath)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(hostPath, error), end; entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace os
