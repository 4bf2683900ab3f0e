/*
 * Keeps copies of files under a second root. Each operation on a device first turns the path into
 * its mirror path and then works on the file system with plain names. Copying a single file to a
 * device goes through a partial file and a rename, while folder copies and the fallback of a
 * rename write the target directly. Failures travel as -1, with the reason left in errno for the
 * caller that logs it.
 */
#include "mixer/storage/files/disk_buffer.h"

#include <algorithm>
#include <vector>

#include "mixer/base/logging/error_box.h"
#include "mixer/storage/files/folder.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::size_t kMaxRootLength = 31;
constexpr int kDefaultChunkSize = 1024;
constexpr int kMaxChunkSize = 65536;
// The name that a copy on the device is written under until it is whole.
constexpr const char* kPartialCopy = ".part";

constexpr ClearFolderTexts kClearTexts{"CDiskBuffer: can not read file status\r\n",
                                       "CDiskBuffer: can not delete file\r\n",
                                       "CDiskBuffer: readdir error\r\n"};

// The attribute lets the compiler check the arguments against the format, which the variadic call
// alone would not.
[[gnu::format(printf, 1, 2)]] void Trace(const char* format, ...)
{
    if (CDiskBuffer::s_debugLevel != 0) {
        std::va_list arguments;
        va_start(arguments, format);
        os::vprintf(format, arguments);
        va_end(arguments);
    }
}

// Sizes the buffer by the unread bytes that the descriptor reports: 3000 bytes are read in one
// piece, and 200000 in three of 65536 and one of 3392. The size must not become 0, because a read
// of 0 bytes returns 0 and would pass for the end of the file.
std::size_t ChunkSizeFor(int inputFd)
{
    int readable = 0;
    if (os::ioctl(inputFd, os::FIONREAD, &readable) == os::ERROR || readable <= 0) {
        readable = kDefaultChunkSize;
    }
    return static_cast<std::size_t>(std::min(readable, kMaxChunkSize));
}

int DiskBufferHelp()
{
    os::printf("DiskBufferHelp              print this help.\n");
    os::printf("DiskBufferTrace [level]     enable trace output.\n");
    return 0;
}

int DiskBufferTrace(int level)
{
    CDiskBuffer::s_debugLevel = level;
    return 0;
}

int CDiskBufferTest()
{
    os::printf("disk buffer test...\n");
    // The path has no second slash, so its mirror is the root "/appram" itself and the files land
    // directly in it.
    return CDiskBuffer("/appram", "/appdisk").CopyDir(CDiskBuffer::kDevice1, "/appdisk", false);
}

}  // namespace

SHELL_COMMAND(DiskBufferHelp, "list the disk buffer's commands");
SHELL_COMMAND(DiskBufferTrace, "level  trace the disk buffer's file operations");
SHELL_COMMAND(CDiskBufferTest, "copy the files of /appdisk to /appram");

CDiskBuffer::CDiskBuffer(std::string_view root1, std::string_view root2)
    : m_roots{std::string(root1.substr(0, kMaxRootLength)), std::string(root2.substr(0, kMaxRootLength))}
{
}

// The first folder ends at the second slash. With the root "/appram", "/appdisk/a/b" becomes
// "/appram/a/b". A relative path, or "/appdisk" alone, gives just the root.
bool CDiskBuffer::ReplaceDeviceName(Device device, std::string_view path, std::string& result) const
{
    if (!ASSERT(device == kDevice1 || device == kDevice2)) {
        result.clear();
        return false;
    }
    const std::size_t rest = path.starts_with('/') ? path.find('/', 1) : std::string_view::npos;
    if (rest == std::string_view::npos) {
        result = m_roots[device];
        return false;
    }
    result = m_roots[device] + std::string(path.substr(rest));
    return true;
}

// The flag is dropped here, so callers cannot tell a mirror from the bare root. An invalid device
// gives an empty string.
std::string CDiskBuffer::GetDevFileName(Device device, std::string_view path) const
{
    std::string result;
    ReplaceDeviceName(device, path, result);
    return result;
}

int CDiskBuffer::MakeDir(Device device, const std::string& path) const
{
    Trace("CDiskBuffer::MakeDir dev=%i, file=%s\n", device, path.c_str());
    const std::string mirror = GetDevFileName(device, path);
    if (os::mkdir(mirror.c_str()) == os::ERROR) {
        SYSTEM_ERROR("CDiskBuffer: cant create CDiskBuffer dir!");
        ERROR_LOG("dir = '%s'", mirror.c_str());
    }
    Trace("   device file=%s\n", mirror.c_str());
    return 0;
}

int CDiskBuffer::ClearDirectory(Device device, const std::string& folder) const
{
    Trace("CDiskBuffer::ClearDirectory\n");
    return ClearFolder(GetDevFileName(device, folder), kClearTexts);
}

int CDiskBuffer::Delete(Device device, const std::string& path) const
{
    if (os::remove(GetDevFileName(device, path).c_str()) == os::ERROR) {
        SYSTEM_ERROR("CDiskBuffer: can not remove file");
        return -1;
    }
    return 0;
}

// A copy that the device refuses is gone from it, and logged: its reader then takes the file itself.
int CDiskBuffer::CopyFile(Device device, const std::string& path) const
{
    Trace("CDiskBuffer::CopyFile dev=%i, file=%s\n", device, path.c_str());
    const std::string mirror = GetDevFileName(device, path);
    // A source that has gone leaves the mirror as it is.
    if (!os::fileExists(path.c_str())) {
        return -1;
    }
    // Written beside the copy and put in its place whole: whoever reads the copy meanwhile reads the old one.
    const std::string partial = mirror + kPartialCopy;
    // The rename is tried only after a complete copy, so a partial file never takes the mirror's
    // name.
    if (CopyFile(path, partial) == 0 && os::rename(partial.c_str(), mirror.c_str()) == os::OK) {
        return 0;
    }
    // Taken before the removals below, which can change errno.
    const int error = os::errnoGet();
    os::remove(partial.c_str());
    // A copy left from before is not this file either.
    if (!os::isDirectory(mirror.c_str())) {
        os::remove(mirror.c_str());
    }
    // An errno of 0 is reported as EIO, so that the log does not show a failure with the text for
    // success.
    SYSTEM_ERROR("copy of %s not written to %s: %s\n", path.c_str(), mirror.c_str(),
                 os::errorText(error != 0 ? error : EIO));
    return -1;
}

int CDiskBuffer::CopyDir(Device device, const std::string& folder, bool withSubFolders) const
{
    const std::string mirror = GetDevFileName(device, folder);
    Trace("COPY DIR DEV'%s' => '%s'\n", folder.c_str(), mirror.c_str());
    return CopyDir(folder, mirror, withSubFolders);
}

int CDiskBuffer::RenameFile(Device device, const std::string& oldPath, const std::string& newPath) const
{
    Trace("CDiskBuffer::RenameFile dev=%i, file=%s to file=%s\n", device, oldPath.c_str(), newPath.c_str());
    const std::string newMirror = GetDevFileName(device, newPath);
    // The file must already have its new name on the main disk: the fallback reads it from there,
    // and gives -1 if it is not found.
    if (os::rename(GetDevFileName(device, oldPath).c_str(), newMirror.c_str()) == os::ERROR) {
        return CopyFile(newPath, newMirror);
    }
    return 0;
}

// The target is not touched unless the source opens, and a file is not emptied by copying it onto itself.
int CDiskBuffer::CopyFile(const std::string& source, const std::string& target)
{
    Trace("COPY '%s' => '%s'\n", source.c_str(), target.c_str());
    const os::UniqueFd input(os::open(source.c_str(), O_RDONLY));
    // Tested after the source has been opened, so a missing file copied onto itself still fails.
    if (input && source == target) {
        return 0;
    }
    // Without an input the output stays invalid too, and the one test below covers both failures.
    os::UniqueFd output(input ? os::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC) : os::ERROR);
    if (!output) {
        os::printf("CopyFile:error\n");
        return -1;
    }
    // A target written in part is no copy: it goes, and the reason stays in errno.
    const int result = CopyStreamsEx(input.Get(), output.Get());
    // Close stands first so that it runs even after a failed copy. Its own result counts as well,
    // since a write error may show up only at the close.
    if (output.Close() == os::OK && result == 0) {
        return 0;
    }
    // Removing the target may overwrite errno, which the callers put into their log entries.
    const int error = os::errnoGet();
    os::remove(target.c_str());
    os::errnoSet(error);
    return -1;
}

// The target folder must exist, as only sub-folders are created here. If it is missing, each file
// in the source fails by itself.
int CDiskBuffer::CopyDir(const std::string& source, const std::string& target, bool withSubFolders)
{
    Trace("COPY DIR '%s' => '%s'\n", source.c_str(), target.c_str());
    const auto entries = ListFolder(source);
    if (!entries) {
        os::printf("open dir '%s' error\n", source.c_str());
        return -1;
    }
    int result = 0;
    for (const FolderEntry& entry : *entries) {
        const std::string from = JoinPath(source, entry.name);
        const std::string to = JoinPath(target, entry.name);
        // Unlike a file that fails to copy, an unreadable status ends the whole run, and the
        // remaining entries are not copied.
        if (entry.kind == FolderEntry::Kind::StatusUnreadable) {
            SYSTEM_ERROR("%s", kClearTexts.statusUnreadable);
            return -1;
        }
        if (entry.kind == FolderEntry::Kind::File && CopyFile(from, to) != 0) {
            const int error = os::errnoGet();
            SYSTEM_ERROR("CDiskBuffer: copy fails! %s to %s: %s\n", from.c_str(), to.c_str(),
                         os::errorText(error != 0 ? error : EIO));
            result = -1;
        } else if (entry.kind == FolderEntry::Kind::Folder && withSubFolders) {
            // The result is not tested, because mkdir also fails for a folder that is already
            // there. If the folder is really missing, the copies into it fail and are logged.
            os::mkdir(to.c_str());
            // The minimum keeps an earlier failure: after a -1, a folder that copies well gives
            // min(-1, 0), which is still -1. Passing false ends the descent at this level.
            result = std::min(result, CopyDir(from, to, false));
        }
    }
    return result;
}

int CopyStreamsEx(int inputFd, int outputFd)
{
    std::vector<char> chunk(ChunkSizeFor(inputFd));
    int copied = 0;
    for (;;) {
        const int count = os::read(inputFd, chunk.data(), chunk.size());
        if (count == 0) {
            return 0;
        }
        if (count < 0) {
            os::printErr("copy: error reading file after copying %d bytes.\n", copied);
            return -1;
        }
        // A short write counts as a failure and is not continued: if 500 of 1024 bytes are
        // accepted, the copy ends with -1.
        if (os::write(outputFd, chunk.data(), static_cast<std::size_t>(count)) != count) {
            os::printErr("copy: error writing file. errno %p\n",
                         reinterpret_cast<void*>(os::Arg{os::errnoGet()}));
            return -1;
        }
        copied += count;
    }
}

}  // namespace mixer
