// The key memory of an application keeps its frame of key settings among the application's RAM files. The
// key memory stands on the video floor above the application's settings, so the settings reach its frame
// through this, at the key memory's address. Used under the video-object lock.
#pragma once

#include <cstdint>
#include <span>

namespace mixer {

// The key memory of an application has its number as co.
inline constexpr std::uint8_t kKeyMemoryCd = 0x40;

class CKeyMemoryFrameIfc
{
public:
    // The frame's bytes, which the RAM file shares; empty while the frame has no record.
    virtual std::span<std::uint8_t> KeyMemoryFrameBytes() = 0;

protected:
    ~CKeyMemoryFrameIfc() = default;
};

}  // namespace mixer
