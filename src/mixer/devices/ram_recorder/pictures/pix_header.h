// What the text header of a picture file written into the RAM recorder says of the picture; the store
// driver puts it into the clip or still record that receives the picture. It stays in memory only.
#pragma once

#include "mixer/devices/ram_recorder/ram_rec_meta.h"

#include <array>
#include <cstdint>

namespace mixer {

struct CPixHeader
{
    std::array<char, 4> creator{};
    std::uint32_t numFrames = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t version = 0;
    std::uint32_t mode = 0;
    std::uint32_t options = 0;
    std::uint32_t position = 0;
    std::uint32_t markIn = 0;
    std::uint32_t markOut = 0;
    std::uint32_t offset = 0;
    std::uint32_t loopCount = 0;
    std::array<char, kRamRecRemarkSize> remark{};
};

}  // namespace mixer
