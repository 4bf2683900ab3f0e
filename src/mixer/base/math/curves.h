// Tabulated curves in the 12-bit units of the video hardware.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

// A saturating exponential from 0 to 4095 that never falls. The wipes index it with their size.
extern const std::array<std::uint32_t, 4096> public_exptab;

// A full circle is 4096 units, and any angle will do. The results run from -4095 to 4095.
std::int16_t Sinus(int angle);
std::int16_t Cosinus(int angle);

}  // namespace mixer
