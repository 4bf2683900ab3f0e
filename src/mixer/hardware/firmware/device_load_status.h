// What the boards, the frame hardware and the device manager say to each other about firmware.
#pragma once

namespace mixer {

enum class EDeviceLoadStatus
{
    Error = -1,
    Loaded = 0,
    AlreadyDone = 2,
    Ignored = 3
};

enum class EDeviceFileType
{
    Lca = 1,
    Dsp = 2
};

// The part number of a device that takes no firmware.
constexpr int kNoFirmwarePart = 10000;

}  // namespace mixer
