// Directory reading and the file utilities. They use only descriptors, so they serve devices as well.

#include "platform/io/directory.h"

#include <cerrno>
#include <strings.h>

namespace os {
namespace {

constexpr std::size_t kCopyBlockSize = 4096;

std::string Join(const char* directory, const std::string& name)
{
    return std::string(directory) + '/' + name;
}

// Whether `path` is `other` or lies below it.
bool LiesWithin(const char* path, const char* other)
{
    const std::string outer = absolutePath(other) + '/';
    return strncasecmp((absolutePath(path) + '/').c_str(), outer.c_str(), outer.size()) == 0;
}

}  // namespace

DIR* opendir(const char* path)
{
    const int fd = open(path, O_RDONLY);
    if (fd == ERROR) {
        return nullptr;
    }
    FileStatus status{};
    if (os::fstat(fd, &status) == OK && S_ISDIR(status.st_mode)) {
        return new DIR{.dd_fd = fd};
    }
    close(fd);
    errno = ENOTDIR;
    return nullptr;
}

dirent* readdir(DIR* directory)
{
    return directory && ioctl(directory->dd_fd, FIOREADDIR, directory) == OK ? &directory->dd_dirent
                                                                             : nullptr;
}

void rewinddir(DIR* directory)
{
    if (directory) {
        directory->dd_cookie = 0;
    }
}

STATUS closedir(DIR* directory)
{
    if (!directory) {
        return failWith(EBADF);
    }
    const int fd = directory->dd_fd;
    delete directory;
    return close(fd);
}

std::vector<std::string> listDirectory(const char* path)
{
    const UniqueFd file(open(path, O_RDONLY));
    DIR directory{.dd_fd = file.Get()};
    std::vector<std::string> names;
    while (const dirent* entry = file ? readdir(&directory) : nullptr) {
        names.emplace_back(entry->d_name);
    }
    return names;
}

STATUS fstat(int fd, FileStatus* status)
{
    *status = {};
    return ioctl(fd, FIOFSTATGET, status);
}

bool fileExists(const char* path)
{
    FileStatus status{};
    return os::stat(path, &status) == OK;
}

bool isDirectory(const char* path)
{
    FileStatus status{};
    return os::stat(path, &status) == OK && S_ISDIR(status.st_mode);
}

STATUS copyStreams(int inFd, int outFd, const CopyPace& beforeBlock)
{
    std::vector<char> block(kCopyBlockSize);
    for (;;) {
        if (beforeBlock) {
            beforeBlock();
        }
        const int count = read(inFd, block.data(), block.size());
        if (count <= 0) {
            return count == 0 ? OK : ERROR;
        }
        if (write(outFd, block.data(), static_cast<std::size_t>(count)) != count) {
            return ERROR;
        }
    }
}

STATUS copy(const char* from, const char* to, const CopyPace& beforeBlock)
{
    if (from && to && LiesWithin(to, from)) {
        return failWith(EINVAL);  // creating the copy would empty the original
    }
    const UniqueFd source(from ? open(from, O_RDONLY) : ERROR);
    if (from && !source) {
        return ERROR;
    }
    UniqueFd target(to ? creat(to, O_WRONLY) : ERROR);
    if (to && !target) {
        return ERROR;
    }
    if (copyStreams(from ? source.Get() : STD_IN, to ? target.Get() : STD_OUT, beforeBlock) == ERROR) {
        return ERROR;
    }
    return to ? target.Close() : OK;
}

STATUS xcopy(const char* from, const char* to, const CopyPace& beforeBlock)
{
    if (!from || !to || LiesWithin(to, from)) {
        return failWith(EINVAL);
    }
    if (!isDirectory(from)) {
        return copy(from, to, beforeBlock);
    }
    if (!isDirectory(to) && mkdir(to) == ERROR) {
        return ERROR;
    }
    for (const std::string& name : listDirectory(from)) {
        if (xcopy(Join(from, name).c_str(), Join(to, name).c_str(), beforeBlock) == ERROR) {
            return ERROR;
        }
    }
    return OK;
}

STATUS xdelete(const char* path)
{
    const std::string absolute = absolutePath(path);
    if (absolute == "/") {
        return failWith(EBUSY);
    }
    if (isDirectory(path)) {
        for (const std::string& name : listDirectory(path)) {
            if (xdelete(Join(path, name).c_str()) == ERROR) {
                return ERROR;
            }
        }
    }
    return driveExists(absolute.c_str()) ? OK : remove(path);
}

}  // namespace os
