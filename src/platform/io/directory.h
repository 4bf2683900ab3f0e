// Names: directories, file status, copying and renaming, and the drives themselves.
#pragma once

#include "platform/io/io.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace os {

using FileStatus = struct ::stat;

struct dirent
{
    char d_name[kMaxPathSize] = {};
};

// A driver answers FIOREADDIR by storing the entry at `dd_cookie` and advancing it, or with ERROR at the end.
struct DIR
{
    int dd_fd = ERROR;
    int dd_cookie = 0;
    dirent dd_dirent;
};

// A driver's answer to FIOINODETONAME.
struct InodeName
{
    int inode = 0;
    const char* name = nullptr;
};

// On a drive, entries come sorted by name, without "." and "..".
DIR* opendir(const char* path);
dirent* readdir(DIR* directory);
void rewinddir(DIR* directory);
STATUS closedir(DIR* directory);
// All names at once; empty when the directory cannot be read.
std::vector<std::string> listDirectory(const char* path);

STATUS stat(const char* path, FileStatus* status);
STATUS fstat(int fd, FileStatus* status);
bool fileExists(const char* path);
bool isDirectory(const char* path);

STATUS mkdir(const char* path);
STATUS rmdir(const char* path);
// A file, or an empty directory.
STATUS remove(const char* path);
STATUS unlink(const char* path);
// Within one drive. Replaces a file of the new name in one step.
STATUS rename(const char* from, const char* to);

// Runs before each block of a copy, so that a long copy can let other work have its turn between blocks.
using CopyPace = std::function<void()>;

// A null name is standard input or output.
STATUS copy(const char* from, const char* to, const CopyPace& beforeBlock = {});
// Block by block; the block lives on the heap, since a task's stack may be smaller than it.
STATUS copyStreams(int inFd, int outFd, const CopyPace& beforeBlock = {});
// A directory's contents, with everything below.
STATUS xcopy(const char* from, const char* to, const CopyPace& beforeBlock = {});
// A file, or a directory with everything below. A drive is only emptied.
STATUS xdelete(const char* path);

// The current directory is shared by all tasks.
STATUS chdir(const char* path);
std::string currentDirectory();
// The absolute form of a path, without "." and ".."; empty for one that is malformed or climbs above "/".
std::string absolutePath(const char* path);

// Makes "/name" a drive, kept in the root's folder of that name, which is created when missing.
STATUS driveMount(const char* name);
STATUS driveUnmount(const char* name);
bool driveExists(const char* name);
// Empties a drive.
STATUS dosFsVolFormat(const char* name, int options);
// Free bytes, or ERROR.
std::int64_t driveFreeBytes(const char* name);
// The size of a drive and what is free of it, in bytes.
struct DriveSpace
{
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;
};
STATUS driveSpace(const char* name, DriveSpace& space);

// Controls of the simulated drives, for tests and the shell (`simDriveReadOnly`, `simDriveQuota`,
// `simDriveWriteTicks`, `simDriveOpenTicks`). A read-only drive refuses every change with EROFS; a drive with
// a quota holds no more than that many bytes of files, and a write beyond them stops with ENOSPC, as on a
// full disk. A quota below 0 takes it away. On a slow drive each write to a file keeps the writing task
// waiting for that many ticks before its bytes land, as a drive that is busy would; other tasks run
// meanwhile, and 0 takes it away. Opening a file (or a folder) of a drive with open ticks keeps the opening
// task waiting so long, as a busy disk makes its opens wait; 0 takes it away. All last until they are
// changed, also over a reset of the frame.
STATUS driveReadOnlySet(const char* name, bool readOnly);
STATUS driveQuotaSet(const char* name, std::int64_t bytes);
STATUS driveWriteTicksSet(const char* name, int ticks);
STATUS driveOpenTicksSet(const char* name, int ticks);

// Private to the platform: whether a change of the drive may go ahead (else ERROR with EROFS), and how many
// more bytes it takes (-1 for no limit).
STATUS driveChangeAllowed(const std::string& drive);
std::int64_t driveRoomLeft(const std::string& drive);
// The ticks that each write to the drive's files waits first.
int driveWriteTicks(const std::string& drive);
// The ticks that each open of one of the drive's files waits first.
int driveOpenTicks(const std::string& drive);

}  // namespace os
