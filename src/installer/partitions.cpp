#include "installer/partitions.h"

#include "platform/board/partitions.h"
#include "platform/io/directory.h"

#include <cstring>

namespace installer {

const char* PathOf(Partition partition)
{
    const bool exists = partition == Partition::Boot || IsApplicationPartition(partition);
    return exists ? CIMPartitionNames[static_cast<int>(partition)] : "";
}

Partition GetCurrentPartition()
{
    char path[64] = {};
    if (os::sysCurrentPartitionGet(path, sizeof(path)) != os::OK) {
        return Partition::None;
    }
    for (const Partition partition : {Partition::Boot, Partition::First, Partition::Second}) {
        if (std::strcmp(path, PathOf(partition)) == 0) {
            return partition;
        }
    }
    return Partition::None;
}

std::uint16_t GetInstallationStatus(Partition partition)
{
    return os::sysPartitionStatusGet(PathOf(partition));
}

ApplicationVersion GetApplicationVersion(Partition partition)
{
    ApplicationVersion version;
    if (os::sysApplicationVersionGet(PathOf(partition), &version.number, &version.revision) != os::OK) {
        return {};
    }
    return version;
}

bool FormatDisk(const char* path)
{
    constexpr int kQuietQuickFormat = 5;
    return os::dosFsVolFormat(path, kQuietQuickFormat) == os::OK;
}

bool CheckDisk(const char* path)
{
    constexpr int kRepair = 2;
    constexpr int kVerbose = 0xFF00;
    return os::chkdsk(path, kRepair, kVerbose) == os::OK;
}

}  // namespace installer
