// What the controller board remembers from one start to the next, and how its parts are brought up.
// For the board's own files.
#pragma once

#include <cstdint>

namespace os::board {

// Addresses are in network order, masks in host order.
struct StationSettings
{
    std::uint32_t address = 0;
    std::uint32_t netmask = 0xFFFFFF00;
    std::uint32_t gateway = 0;
};

struct PartitionRecord
{
    std::uint16_t status = 0;
    std::uint16_t version = 0;
    std::uint8_t versionByte = 0;
    std::uint8_t reserved[3] = {};
};

inline constexpr int kPartitionCount = 4;

// The layout of the file "controller.bin". Add members at the end, where an older file holds zeros.
struct ControllerStore
{
    static constexpr std::uint32_t kFurnished = 0x4C525443;

    std::uint32_t mark = 0;
    char deviceName[32] = {};
    std::uint16_t applicationId = 0;
    std::uint8_t generalPurposeRegister = 0;
    std::uint8_t activePartition = 0;  // 0 when neither is

    // The stored address holds only as long as the frame is started with the address that it replaced.
    std::uint32_t startAddress = 0;
    StationSettings own;
    StationSettings networkDevice;

    std::int64_t calendarOffset = 0;  // seconds ahead of the clock that the kernel starts with
    PartitionRecord partitions[kPartitionCount];
};

ControllerStore& Store();

void StartIdentity();
void StartCalendar();
void StartReset();
void StartMemory();
void StopMemory();
void StartPartitions(bool firstStart);
void StartStatus();
void StartSnmp();

}  // namespace os::board
