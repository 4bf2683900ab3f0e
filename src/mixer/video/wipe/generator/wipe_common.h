// What all wipe calculations share: the way from the panels' numbers to the generator's, and from fractions
// to register values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mixer {

// The generator's own number of a pattern, 0 to 59.
using eWipeSolid = int;

// What a clip-and-gain unit cuts.
enum eWipeInputSourceType : int
{
    WIPE_INPUT_COMPLEX1 = 0,
    WIPE_INPUT_COMPLEX2 = 1,
    WIPE_INPUT_KEY_WIPE = 2,
    WIPE_INPUT_BOX = 3,
    WIPE_INPUT_UTILITY = 4,
};

class CWipeCommon
{
public:
    // Shape 0 for a pattern that the generator does not have.
    static eWipeSolid ConvertPatternNoToOrvane(int number);
    static int ConvertShapeToOrvaneWaveform(int shape);
    static eWipeInputSourceType ConvertGenSorceToOrvane(int source);

    // Shell command; in thousandths.
    static int WipeCommonSetMinSoftness(int n);

    static inline float cWipeSoftnessMin = 0.005F;
};

// Towards zero. A result may well overflow its register, so it passes through an int; the bound only keeps
// sums of wild values from overflowing that too.
inline int Truncate(double value)
{
    constexpr double kBound = 1 << 28;
    return static_cast<int>(std::clamp(value, -kBound, kBound));
}

// The low 16 bits.
constexpr std::uint16_t RegisterWord(int value)
{
    return static_cast<std::uint16_t>(value);
}

// A signed parameter as -1 to 1, and an unsigned one as 0 to 1.
inline float ConvertTInt16ToFloat(int value)
{
    return static_cast<float>(value / 2047.0);
}

inline float ConvertPosTInt16ToFloat(int value)
{
    return static_cast<float>(value / 4095.0);
}

// Single precision in and out, but the same on every C library.
inline float SinF(double radians)
{
    return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(radians))));
}

inline float CosF(double radians)
{
    return static_cast<float>(std::cos(static_cast<double>(static_cast<float>(radians))));
}

// The softness of a border's two edges. The symmetry, -1 to 1, takes it away from one of them.
struct EdgeSoftness
{
    EdgeSoftness(float softness, float symmetry)
        : first(symmetry < 0 ? static_cast<float>(softness + double{softness} * symmetry) : softness),
          second(symmetry < 0 ? softness : static_cast<float>(softness - double{softness} * symmetry))
    {
    }

    float first = 0;
    float second = 0;
};

}  // namespace mixer
