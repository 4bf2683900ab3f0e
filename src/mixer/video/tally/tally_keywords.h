// The addresses and keywords of the tally objects and of the async detector.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

// Tally 1 to 4 have their number as their co.
inline constexpr std::uint8_t kTallyCd = 0x18;
inline constexpr _TCmdDestObj kTallyOverAll{kTallyCd, 0};
inline constexpr int kTallyObjectCount = 5;

inline constexpr _TCmdDestObj kAsyncDetectorObject{0x22, 0x11};

enum class TallyKeyword : std::uint8_t
{
    Null = 0,
    TallyIn = 1,   // colour, enable, a byte for each seed
    TallyOut = 2,  // answers once for each colour: the colour, then its 512 bits
    ControllerPort = 4,
    TallyBoxes = 5,     // box, 32-bit address mask
    TallyInBitmap = 6,  // colour, 64-bit mask, 64-bit values
    TallyInIndex = 7,   // colour, seed, flag
    TributaryPort = 8,
    SimulatedTallyBoxes = 9,
};

enum class AsyncKeyword : std::uint8_t
{
    Null = 0,
    AsyncInfo = 1,  // a count, then that many states
};

}  // namespace mixer
