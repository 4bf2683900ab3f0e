// Carries the frame's environment across an installation, on a RAM disk of its own.
//
// The application keeps the changes since its start in a working copy on "/ramdisk", which outlives a reset
// and would be taken up by whatever software starts next. So it is settled into a partition and removed.
#pragma once

#include "installer/partitions.h"

namespace installer {

// Older software is not given the environment, as it may not understand it.
void SaveEnvironmentFiles(Partition running, Partition target, int versionReplaced, int versionToInstall);

// Both release the RAM disk. False when a kept file could not be copied.
bool RestoreEnvironmentFiles(Partition target);
void DiscardEnvironmentFiles();

// Moves the working copy, if there is one, into a partition.
void SettleEnvironmentFile(Partition partition);

// Removes "envir*.*" from the running partition.
bool RemoveEnvironmentFiles();

}  // namespace installer
