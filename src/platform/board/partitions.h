// The flash disk: the boot partition "/flash0", the application partitions "/flash1" and "/flash2", and the
// data partition "/flash3". "/flash" shows the application partition that the frame was started from.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>
#include <cstdint>

namespace os {

// Bits of a partition's status word. The board adds kPartitionActive for the one that starts next.
inline constexpr std::uint16_t kPartitionPrepared = 0x001;
inline constexpr std::uint16_t kPartitionInstalled = 0x002;
inline constexpr std::uint16_t kPartitionFailed = 0x004;
inline constexpr std::uint16_t kPartitionActive = 0x100;

// 0 for a path that is no partition.
std::uint16_t sysPartitionStatusGet(const char* path);

// A partition that is no longer marked as installed also stops being active.
STATUS sysPartitionStatusSet(const char* path, std::uint16_t status);

// Makes an installed application partition the one to start from.
STATUS sysPartitionActivate(const char* path);

STATUS sysCurrentPartitionGet(char* path, std::size_t size);

STATUS sysApplicationVersionGet(const char* path, std::uint16_t* version, std::uint8_t* versionByte);
STATUS sysApplicationVersionSet(const char* path, std::uint16_t version, std::uint8_t versionByte);

// The oldest application version that runs on this board.
std::uint16_t sysMinVersionToInstall();

// OK when every directory and file of the drive can be read. Repairs are the host's business.
STATUS chkdsk(const char* path, int repairLevel, int verbosity);

}  // namespace os
