// The board's battery-backed memory and its RAM disks. Battery-backed bytes outlive a reset and a kill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/memory.h"

namespace os {

// The application's start-up record takes the first 128 bytes; the rest belongs to the installer.
inline constexpr std::size_t kBufferedSRAMSize = 4096;

// Two names for the same place.
extern std::uint8_t* pBufferedSRAMStart;
extern std::uint8_t* SRAM;

// The non-volatile partition hands out its blocks in order, so that the same requests meet the same bytes
// after every start. It does not clear them.
PART_ID sysNVMemPartID();

// Clears the non-volatile partition.
STATUS sysSRAMStateClear(int value);

// Empty the two battery-backed disks, "/ramdisk" and "/appdisk".
STATUS sysSRAMRamdiskFormat();
STATUS sysSRAMAppdiskFormat();

// Fills all battery-backed memory, and lays it out afresh; `format` empties the two disks.
STATUS sysSRAMClearAll(int value);
STATUS sysSRAMInit(int format, int verbose);

// An empty disk that lasts until it is destroyed or the frame resets. Fails if the name is in use.
STATUS sysRAMDiskCreate(const char* name, std::size_t size, int blockSize = 0, int options = 0);
STATUS sysRAMDiskDestroy(const char* name);

}  // namespace os
