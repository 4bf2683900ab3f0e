#include "mixer/base/math/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mixer {
namespace {

constexpr int kFullScale = 4095;
constexpr int kFullCircle = 4096;
constexpr int kHalfCircle = kFullCircle / 2;
constexpr int kQuarterCircle = kFullCircle / 4;

std::array<std::uint32_t, kFullScale + 1> MakeExpTable()
{
    constexpr double kSteepness = 4.094;
    std::array<std::uint32_t, kFullScale + 1> table{};
    for (int i = 0; i <= kFullScale; ++i) {
        table[i] =
            std::lround(kFullScale * std::expm1(-kSteepness * i / kFullScale) / std::expm1(-kSteepness));
    }
    // Two of the curve's defining points lie just on the other side of the rounding, and it must not fall.
    table[512] = 1669;
    table[3584] = 4048;
    for (int i = kFullScale; i > 0; --i) {
        table[i - 1] = std::min(table[i - 1], table[i]);
    }
    return table;
}

std::array<std::int16_t, kQuarterCircle + 1> MakeSinTable()
{
    std::array<std::int16_t, kQuarterCircle + 1> table{};
    for (int i = 0; i <= kQuarterCircle; ++i) {
        table[i] = static_cast<std::int16_t>(kFullScale * std::sin(std::numbers::pi * i / kHalfCircle));
    }
    return table;
}

const auto sinTable = MakeSinTable();

}  // namespace

const std::array<std::uint32_t, 4096> public_exptab = MakeExpTable();

std::int16_t Sinus(int angle)
{
    const int inHalf = angle & (kHalfCircle - 1);
    const std::int16_t magnitude = sinTable[inHalf <= kQuarterCircle ? inHalf : kHalfCircle - inHalf];
    return (angle & kHalfCircle) == 0 ? magnitude : static_cast<std::int16_t>(-magnitude);
}

std::int16_t Cosinus(int angle)
{
    return Sinus(angle % kFullCircle + kQuarterCircle);
}

}  // namespace mixer
