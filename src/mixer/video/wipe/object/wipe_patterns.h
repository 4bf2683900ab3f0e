// What the wipe objects know about a pattern: which modifiers it allows, and on which channel of a generator
// it is made, which decides whether two patterns can be combined.
#pragma once

#include "mixer/base/containers/bit_array.h"

#include <cstdint>
#include <span>

namespace mixer {

inline constexpr int W_MAX_PATTERN_NO = 247;

// Patterns on a higher channel cannot be combined, and neither can two on this one.
inline constexpr std::uint8_t CH_C = 3;

struct SPattern
{
    std::uint16_t number = 0;
    std::uint8_t channel = 0;
};

enum class WipeModifier
{
    MultiO = 0,
    StretchV = 1,
    StretchH = 2,
    Rotation = 3,
    MultiV = 4,
    MultiH = 5,
    ModulationH = 6,
    ModulationV = 7,
    Position = 8,
    Ratio = 9,
    MultiX = 10,
    Border = 11,
    Combine = 12,
    Matrix = 13,
    Softness = 14,
};

using WipeModifiers = TBitArray<16>;

// In the order of the panels' list. A few numbers occur twice.
std::span<const SPattern> PatternTable();

// The last entry of that number; for an unknown number the entry of pattern 1.
const SPattern* GetPattern(std::uint16_t number);

WipeModifiers ModifiersOfPattern(int number);

}  // namespace mixer
