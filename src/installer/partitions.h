// The partitions as the protocol numbers them, and what the board knows about each.
#pragma once

#include "installer/protocol.h"

#include <string>

namespace installer {

using Partition = ECCIMFlashPartition;

inline constexpr const char* CIMPartitionNames[] = {"/flash0", "/flash1", "/flash2"};
inline constexpr char kDataPartition[] = "/flash3";

// The running partition, as the running software sees it.
inline constexpr char kRunningFolder[] = "/flash";

struct ApplicationVersion
{
    std::uint16_t number = 0;
    std::uint8_t revision = 0;
};

constexpr bool IsApplicationPartition(Partition partition)
{
    return partition == Partition::First || partition == Partition::Second;
}

constexpr Partition OtherPartition(Partition partition)
{
    return partition == Partition::First ? Partition::Second : Partition::First;
}

// Empty for anything but the three partitions.
const char* PathOf(Partition partition);

// None when it is not known.
Partition GetCurrentPartition();

std::uint16_t GetInstallationStatus(Partition partition);

// Zero when it is not known.
ApplicationVersion GetApplicationVersion(Partition partition);

bool FormatDisk(const char* path);

// Repairs what it can.
bool CheckDisk(const char* path);

}  // namespace installer
