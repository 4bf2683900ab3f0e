#include "installer/environment_files.h"

#include "installer/station.h"
#include "platform/board/memory.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <fnmatch.h>

namespace installer {

namespace {

constexpr char kKeepDisk[] = "/rdEnviron";
constexpr std::size_t kKeepDiskSize = 0x200000;
constexpr char kWorkingFolder[] = "/ramdisk";

const char* GetEnvironmentFile()
{
    return IsControlPanel() ? "envir_cp.ini" : "environ.ini";
}

std::string Path(const char* folder, const char* name)
{
    return os::format("%s/%s", folder, name);
}

// A source that does not exist leaves nothing to lose, and counts as copied.
bool CopyFile(const char* sourceFolder, const char* targetFolder, const char* name)
{
    const std::string source = Path(sourceFolder, name);
    return !os::fileExists(source.c_str()) ||
           os::copy(source.c_str(), Path(targetFolder, name).c_str()) == os::OK;
}

bool MoveFile(const char* sourceFolder, const char* targetFolder, const char* name)
{
    if (!CopyFile(sourceFolder, targetFolder, name)) {
        return false;
    }
    os::remove(Path(sourceFolder, name).c_str());
    return true;
}

// A control panel also remembers which mainframe and side panel are its own.
bool CopyPartnerFiles(const char* sourceFolder, const char* targetFolder)
{
    if (!IsControlPanel()) {
        return true;
    }
    const bool mainframeCopied = CopyFile(sourceFolder, targetFolder, "mymf.txt");
    return CopyFile(sourceFolder, targetFolder, "mysp.txt") && mainframeCopied;
}

void KeepForNewerSoftware(const char* running)
{
    const char* const name = GetEnvironmentFile();
    if (!os::fileExists(Path(kWorkingFolder, name).c_str())) {
        CopyFile(running, kKeepDisk, name);
        return;
    }

    // The kept copy is lost if the installation fails, so the working copy goes only once the running
    // partition has it too.
    if (CopyFile(kWorkingFolder, running, name)) {
        MoveFile(kWorkingFolder, kKeepDisk, name);
    } else {
        CopyFile(kWorkingFolder, kKeepDisk, name);
    }
}

}  // namespace

void SaveEnvironmentFiles(Partition running, Partition target, int versionReplaced, int versionToInstall)
{
    if (!IsApplicationPartition(running) || !IsApplicationPartition(target) ||
        os::sysRAMDiskCreate(kKeepDisk, kKeepDiskSize) != os::OK) {
        return;
    }

    const bool downgrade = versionToInstall < versionReplaced;
    if (downgrade && running == target) {
        os::remove(Path(kWorkingFolder, GetEnvironmentFile()).c_str());
        return;
    }
    CopyPartnerFiles(PathOf(running), kKeepDisk);
    if (downgrade) {
        SettleEnvironmentFile(running);
    } else {
        KeepForNewerSoftware(PathOf(running));
    }
}

bool RestoreEnvironmentFiles(Partition target)
{
    const bool restored = CopyPartnerFiles(kKeepDisk, PathOf(target)) &&
                          CopyFile(kKeepDisk, PathOf(target), GetEnvironmentFile());
    DiscardEnvironmentFiles();
    return restored;
}

void DiscardEnvironmentFiles()
{
    os::sysRAMDiskDestroy(kKeepDisk);
}

void SettleEnvironmentFile(Partition partition)
{
    MoveFile(kWorkingFolder, PathOf(partition), GetEnvironmentFile());
}

bool RemoveEnvironmentFiles()
{
    bool removed = true;
    for (const std::string& name : os::listDirectory(kRunningFolder)) {
        if (::fnmatch("envir*.*", name.c_str(), FNM_CASEFOLD) == 0) {
            removed &= os::remove(Path(kRunningFolder, name.c_str()).c_str()) == os::OK;
        }
    }
    return removed;
}

}  // namespace installer
