// Exchanging what the board starts from. A boot folder and the boot partition are laid out alike:
//
//     bootrom.sys  bootrom.ver
//     kernel.sys   kernel.ver   bootline.dat  script
//     modules/     with modules.ver
#pragma once

#include "platform/kernel/status.h"

namespace os {

struct BootFileSelection
{
    bool bootrom = false;
    bool kernel = false;
    bool modules = false;
};

// What the folder offers over "/flash0": with mode 0 newer versions, with any other all that differ.
BootFileSelection sysBootfilesUpdateCheck(const char* bootFolder, int mode);

STATUS sysBootromInstall(const char* bootFolder, const char* bootPartition);
STATUS sysKernelInstall(const char* bootFolder, const char* bootPartition);
STATUS sysModulesInstall(const char* bootFolder, const char* bootPartition);

// A copy of "/flash0" to fall back on.
STATUS saveSystemFilesToRamdisk();
STATUS restoreSystemFilesFromRamdisk();
STATUS destroySystemFilesRamdisk();

}  // namespace os
