/*
 * Mounts the four flash partitions and "/flash" at start, and keeps each partition's status, its
 * version and the active choice in the controller store. Start-up mounts the drives, furnishes the
 * factory software on a first start, picks the partition to run, and only then points the host
 * link at it. The calls that take a path turn it into a number through one lookup, and that number
 * selects the record in the store. The running partition is fixed at start; the active one may
 * change later and counts at the next start.
 */
#include "platform/board/partitions.h"

#include "platform/board/controller_store.h"
#include "platform/board/file_lists.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/host.h"
#include "platform/kernel/lifecycle.h"
#include "platform/shell/command.h"
#include "platform/sim/factory_software.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace os {

using board::PartitionRecord;
using board::Store;

namespace {

namespace fs = std::filesystem;

// The index here is the partition number, and also the index of the partition's record in the
// store.
constexpr const char* kPaths[board::kPartitionCount] = {"/flash0", "/flash1", "/flash2", "/flash3"};
// Shares its value with the index of "/flash0", so the boot partition cannot be the active one.
constexpr int kNone = 0;
constexpr int kFirst = 1;
constexpr int kSecond = 2;

constexpr std::uint16_t kOldestVersion = 50;

int g_running = kFirst;

// Only an exact name matches: "/flash1/" and a null path both give ERROR.
int NumberOf(const char* path)
{
    for (int number = 0; path != nullptr && number < board::kPartitionCount; ++number) {
        if (std::strcmp(path, kPaths[number]) == 0) {
            return number;
        }
    }
    return failWith(ENODEV);
}

// Tests the range before it touches the store, so the ERROR from a failed NumberOf may be passed
// in directly.
bool IsInstalled(int number)
{
    return (number == kFirst || number == kSecond) &&
           (Store().partitions[number].status & kPartitionInstalled) != 0;
}

// Without an active partition, one that was installed earlier is better than none.
int PartitionToStart()
{
    if (IsInstalled(Store().activePartition)) {
        return Store().activePartition;
    }
    // With nothing active and only "/flash2" installed this gives 2; with both or neither
    // installed it gives 1.
    return IsInstalled(kSecond) && !IsInstalled(kFirst) ? kSecond : kFirst;
}

// In the root folder "flash" is a link to the running partition. Where it is still a folder, as in a new
// root, its contents go to that partition.
void LinkRunningPartition()
{
    // symlink_status looks at the link itself. A check that followed the link would take it for a
    // folder and copy the partition onto itself.
    const fs::path link = rootPath("flash");
    // Skips the leading slash, so the link holds the relative target "flash1", which is resolved
    // from the folder the link is in.
    const char* const target = kPaths[g_running] + 1;
    if (fs::is_directory(fs::symlink_status(link))) {
        fs::copy(link, rootPath(target), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Removes a link without following it, so the partition behind it keeps its files.
    fs::remove_all(link);
    fs::create_directory_symlink(target, link);
}

void Mount(const char* path)
{
    if (driveMount(path) != OK) {
        throw StartError("cannot use " + rootPath(path + 1) + ": " + errorText(errno));
    }
}

void InstallFactorySoftware()
{
    sim::FurnishFactorySoftware(kPaths[kFirst], kPaths[0]);
    Store().partitions[kFirst] = {kPartitionInstalled, sim::kFactoryVersion};
    Store().activePartition = kFirst;
}

// The new software must be on the disk before the mark that says so.
void FlushDisk()
{
    if (clockIsVirtual()) {
        return;
    }
    hostCall([root = rootPath(".")] {
        // syncfs writes out the whole file system that holds this folder, not just the folder.
        const int fd = ::open(root.c_str(), O_RDONLY | O_CLOEXEC);
        ::syncfs(fd);
        return ::close(fd);
    });
}

void sysPartitionShow()
{
    for (const int number : {kFirst, kSecond}) {
        const PartitionRecord& record = Store().partitions[number];
        // The status is read through the call, as record.status lacks the active bit: a stored
        // 0x003 shows as 0x103 for the active partition.
        os::printf("%s: status 0x%03x, version %d.%d%s%s\n", kPaths[number],
                   sysPartitionStatusGet(kPaths[number]), record.version, record.versionByte,
                   number == g_running ? ", running" : "",
                   number == Store().activePartition ? ", active" : "");
    }
}

SHELL_COMMAND(sysPartitionShow, "show the two application partitions");
SHELL_COMMAND(sysPartitionActivate, "path  start from /flash1 or /flash2 after the next reset");

}  // namespace

void board::StartPartitions(bool firstStart)
{
    for (const char* path : kPaths) {
        Mount(path);
    }
    if (firstStart) {
        InstallFactorySoftware();
    }
    // Must follow the factory installation, which writes the records that this choice reads.
    g_running = PartitionToStart();

    // The drive is down while its link is replaced, and is mounted again once the link leads to
    // the running partition.
    driveUnmount("/flash");
    try {
        LinkRunningPartition();
    } catch (const fs::filesystem_error& error) {
        throw StartError("cannot use " + rootPath("flash") + ": " + error.code().message());
    }
    Mount("/flash");
    for (const char* folder : {"/flash/appli", "/flash/drv"}) {
        os::mkdir(folder);
    }
}

std::uint16_t sysPartitionStatusGet(const char* path)
{
    const int number = NumberOf(path);
    if (number == ERROR) {
        return 0;
    }
    // Without the test for kNone, "/flash0" would be reported as active whenever no partition is.
    const bool active = number != kNone && number == Store().activePartition;
    return Store().partitions[number].status | (active ? kPartitionActive : 0);
}

STATUS sysPartitionStatusSet(const char* path, std::uint16_t status)
{
    const int number = NumberOf(path);
    if (number == ERROR) {
        return ERROR;
    }
    // The active bit is derived from activePartition and not stored: setting 0x103 keeps 0x003.
    Store().partitions[number].status = status & ~kPartitionActive;
    if (number == Store().activePartition && !IsInstalled(number)) {
        Store().activePartition = kNone;
    }
    return OK;
}

STATUS sysPartitionActivate(const char* path)
{
    const int number = NumberOf(path);
    // An unknown path fails here too, with EINVAL in place of the lookup's ENODEV.
    if (!IsInstalled(number) || !isDirectory(path)) {
        return failWith(EINVAL);
    }
    FlushDisk();
    Store().activePartition = static_cast<std::uint8_t>(number);
    return OK;
}

STATUS sysCurrentPartitionGet(char* path, std::size_t size)
{
    // The terminator needs room as well: "/flash1" has 7 characters and takes a buffer of 8.
    if (size <= std::strlen(kPaths[g_running])) {
        return failWith(ENAMETOOLONG);
    }
    std::strcpy(path, kPaths[g_running]);
    return OK;
}

STATUS sysApplicationVersionGet(const char* path, std::uint16_t* version, std::uint8_t* versionByte)
{
    const int number = NumberOf(path);
    if (number == ERROR) {
        return ERROR;
    }
    *version = Store().partitions[number].version;
    *versionByte = Store().partitions[number].versionByte;
    return OK;
}

STATUS sysApplicationVersionSet(const char* path, std::uint16_t version, std::uint8_t versionByte)
{
    const int number = NumberOf(path);
    if (number == ERROR) {
        return ERROR;
    }
    Store().partitions[number].version = version;
    Store().partitions[number].versionByte = versionByte;
    return OK;
}

std::uint16_t sysMinVersionToInstall()
{
    return kOldestVersion;
}

// Lists the drive, then opens each file in turn and gives up at the first that fails. The repair
// level is ignored.
STATUS chkdsk(const char* path, int, int verbosity)
{
    const std::optional<std::vector<ListedFile>> files = listFiles(path, true);
    if (!files) {
        return ERROR;
    }
    for (const ListedFile& file : *files) {
        if (!UniqueFd(os::open((std::string(path) + "/" + file.name).c_str(), O_RDONLY))) {
            return ERROR;
        }
    }
    if (verbosity != 0) {
        os::printf("%s: %zu files, volume is OK\n", path, files->size());
    }
    return OK;
}

}  // namespace os
