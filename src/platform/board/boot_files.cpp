/*
 * Compares the version files of a boot folder with those on the boot partition, and copies the
 * bootrom, kernel or modules across. The check and the installers are separate steps: the caller
 * picks what to install from the check's result. The check always looks at "/flash0", while the
 * installers write to the partition they are given. Around an exchange, a RAM disk can hold a copy
 * of the partition, which has to be saved before the first install to be of use.
 */
#include "platform/board/boot_files.h"

#include "platform/board/identity.h"
#include "platform/board/memory.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/task.h"

#include <array>

namespace os {

namespace {

constexpr char kBootPartition[] = "/flash0";
constexpr char kBackupDisk[] = "/rdSystem";
constexpr std::size_t kBackupDiskSize = 16 * 1024 * 1024;

// Erasing and writing the flash keeps the calling task waiting.
constexpr int kTicksPerFile = 5;

using Version = std::array<int, 4>;

std::optional<Version> VersionIn(const std::string& folder, const char* name)
{
    Version version{};
    if (sysVersionGet((folder + "/" + name).c_str(), &version[0], &version[1], &version[2], &version[3]) !=
        OK) {
        return std::nullopt;
    }
    return version;
}

bool IsDue(const char* bootFolder, const char* versionFile, int mode)
{
    const std::optional<Version> offered = VersionIn(bootFolder, versionFile);
    const std::optional<Version> present = VersionIn(kBootPartition, versionFile);
    return offered && (mode == 0 ? offered > present : offered != present);
}

// The version file goes last, so that an exchange that was cut short is still due.
STATUS InstallFiles(const std::string& from, const std::string& to, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        taskDelay(kTicksPerFile);
        const std::optional<std::string> contents = readFile((from + "/" + name).c_str());
        if (!contents || writeFile((to + "/" + name).c_str(), *contents) != OK) {
            return ERROR;
        }
    }
    return OK;
}

}  // namespace

BootFileSelection sysBootfilesUpdateCheck(const char* bootFolder, int mode)
{
    return {IsDue(bootFolder, "bootrom.ver", mode), IsDue(bootFolder, "kernel.ver", mode),
            IsDue(bootFolder, "modules/modules.ver", mode)};
}

STATUS sysBootromInstall(const char* bootFolder, const char* bootPartition)
{
    return InstallFiles(bootFolder, bootPartition, {"bootrom.sys", "bootrom.ver"});
}

STATUS sysKernelInstall(const char* bootFolder, const char* bootPartition)
{
    return InstallFiles(bootFolder, bootPartition, {"kernel.sys", "bootline.dat", "script", "kernel.ver"});
}

STATUS sysModulesInstall(const char* bootFolder, const char* bootPartition)
{
    const std::string from = std::string(bootFolder) + "/modules";
    const std::string to = std::string(bootPartition) + "/modules";

    std::vector<std::string> names = listDirectory(from.c_str());
    // The version file is taken out of the listing and put back at the end, so that it is copied
    // once and last.
    std::erase(names, "modules.ver");
    names.emplace_back("modules.ver");

    // From here the old modules are gone, so a later failure leaves the set incomplete. The names
    // were listed beforehand.
    xdelete(to.c_str());
    return os::mkdir(to.c_str()) == OK ? InstallFiles(from, to, names) : ERROR;
}

STATUS saveSystemFilesToRamdisk()
{
    if (sysRAMDiskCreate(kBackupDisk, kBackupDiskSize) != OK) {
        return ERROR;
    }
    if (xcopy(kBootPartition, kBackupDisk) == OK) {
        return OK;
    }
    // A partial copy must not stay, because restoreSystemFilesFromRamdisk takes the mere presence
    // of the disk as proof of a copy.
    destroySystemFilesRamdisk();
    return ERROR;
}

STATUS restoreSystemFilesFromRamdisk()
{
    // The disk is looked for first, since formatting wipes the partition. It is kept afterwards,
    // so a failed restore can be repeated.
    if (!driveExists(kBackupDisk) || dosFsVolFormat(kBootPartition, 0) != OK) {
        return ERROR;
    }
    return xcopy(kBackupDisk, kBootPartition);
}

STATUS destroySystemFilesRamdisk()
{
    return sysRAMDiskDestroy(kBackupDisk);
}

}  // namespace os
