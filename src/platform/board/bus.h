// Access to the backplane and the controller board by 32-bit bus address. Values are little-endian.
// Nothing answers at an empty slot or an unknown address: reads give all ones and writes are lost.
// No call here waits or switches tasks, so they may be used at interrupt level.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

using BusAddress = std::uint32_t;

std::uint8_t busRead8(BusAddress address);
std::uint16_t busRead16(BusAddress address);
std::uint32_t busRead32(BusAddress address);

void busWrite8(BusAddress address, std::uint8_t value);
void busWrite16(BusAddress address, std::uint16_t value);
void busWrite32(BusAddress address, std::uint32_t value);

// The size of one bus cycle in a block transfer, in bytes.
enum class BusWidth : std::uint8_t
{
    Byte = 1,
    Word = 2,
    Long = 4
};

// Moves `count` units to or from consecutive addresses. The buffer need not be aligned.
void busReadBlock(BusAddress address, void* buffer, std::size_t count, BusWidth width);
void busWriteBlock(BusAddress address, const void* data, std::size_t count, BusWidth width);

// Moves `count` units through the one data port at `address`.
void busReadPort(BusAddress address, void* buffer, std::size_t count, BusWidth width);
void busWritePort(BusAddress address, const void* data, std::size_t count, BusWidth width);

}  // namespace os
