// The generator's basic shapes. Each is made of two solids, which are ramps across the picture that are
// turned, folded, squared and combined; or it is a picture in the matrix RAM.
#pragma once

#include "mixer/video/wipe/generator/wipe_common.h"

#include <initializer_list>

namespace mixer {

inline constexpr int kUnityCoefficient = 0x4000;

// x' = A x + B y + C, y' = D x + E y + F. The registers take the low 16 bits.
struct TWipeCoefficients
{
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int e = 0;
    int f = 0;
};

inline constexpr TWipeCoefficients kIdentity{.a = kUnityCoefficient, .e = kUnityCoefficient};

struct TWipeControls
{
    enum Flag : unsigned
    {
        kAbsX = 0x01,
        kAbsY = 0x02,
        kSquareX = 0x04,
        kSquareY = 0x08,
        kCircle = 0x10,  // these three count for solid 1 only
        kCatEye = 0x20,
        kHeart = 0x40,
    };

    bool Has(Flag flag) const { return (flags & flag) != 0; }

    unsigned combination = 0;  // the two-bit code that makes one value of two
    unsigned flags = 0;
};

struct TWipeSolidDescriptor
{
    struct Solid
    {
        TWipeControls controls;
        TWipeCoefficients coefficients;
    };

    eWipeSolid shape = 0;
    TWipeControls output;  // its flags fold the ramps before they reach the solids
    Solid solid1;
    Solid solid2;
    std::uint8_t matrixPattern = 0;
};

// An unknown shape gets two unchanged ramps.
const TWipeSolidDescriptor& wipeSolidDescriptorQuery(eWipeSolid shape);

// The shapes that need more than their descriptor.
inline constexpr eWipeSolid kShapeClock = 6;
inline constexpr eWipeSolid kShapeDoubleClock = 16;
inline constexpr eWipeSolid kShapeBlindsH = 25;  // these four repeat eight times
inline constexpr eWipeSolid kShapeBlindsV = 26;
inline constexpr eWipeSolid kShapeCombV = 35;
inline constexpr eWipeSolid kShapeCombH = 36;
inline constexpr eWipeSolid kShapeSlidingMatrix = 46;  // the picture travels, and the clip stands still
inline constexpr int kSlidingMatrixClip = 0x1000;

inline bool IsOneOf(eWipeSolid shape, std::initializer_list<eWipeSolid> shapes)
{
    return std::ranges::find(shapes, shape) != shapes.end();
}

// A clock turns its solids with the transition, and is clipped near zero.
inline bool IsClockShape(eWipeSolid shape)
{
    return shape == kShapeClock || shape == kShapeDoubleClock;
}

// The values that a signal takes across the picture, and how far beyond them a clip has to go.
struct WipeValueRange
{
    int Half() const { return (high - low) / 2; }
    int Middle() const { return low + Half(); }
    int MarginFor(float softness) const { return margin + Truncate(double{softness} * softRange); }

    int low = 0;
    int high = 0x2000;
    int margin = 0x100;
    int softRange = 0x2000;  // what full softness adds to the margin
};

inline constexpr WipeValueRange kUtilityValueRange{.high = 0x3CC0, .softRange = 0x36C0};

WipeValueRange ValueRangeOfShape(eWipeSolid shape);

}  // namespace mixer
