/*
 * Holds a constant description of every pattern and hands it out by shape number, together with
 * the range of values that the shape covers. CWipeShape::SetShapeParams reads a descriptor to fill
 * its ramps and solids. The range is chosen separately, by lists of shape numbers, so a changed
 * table row may need a changed range too. Nothing here keeps state, and a number outside the table
 * gets a fallback instead of a failure.
 */
#include "mixer/video/wipe/generator/wipe_solids.h"

#include <iterator>

namespace mixer {
namespace {

using enum TWipeControls::Flag;

// In a row these flags follow the combination number. An output of {2, kAbsXY} thus selects
// combination 2 and makes both ramps of the slot absolute.
constexpr unsigned kAbsXY = kAbsX | kAbsY;
constexpr unsigned kSquareXY = kSquareX | kSquareY;

// The ramps only address the picture in the matrix RAM.
constexpr TWipeSolidDescriptor Matrix(eWipeSolid shape, std::uint8_t matrixPattern)
{
    // A passes X on at unity, while the negative E turns Y round, so the matrix address runs
    // against the line count. The pattern number has to be other than 0, since 0 is what marks a
    // shape as no matrix.
    return {shape, {}, {{}, {kUnityCoefficient, 0, 0, 0, -kUnityCoefficient, 0}}, {}, matrixPattern};
}

// Shape, output controls, then each solid: its controls and its coefficients A to F.
// clang-format off
constexpr TWipeSolidDescriptor wipeSolidDescriptorTable[] = {
    {0, {0}, {{0}, {0, 10922, 4096, 0, 0, 0}}},
    {1, {0}, {{2}, {8192, 0, 4096, 0, 10922, 4096}}},
    {2, {0, kAbsX}, {{0}, {8192, 10922, 4096, 0, 0, 0}}},
    {3, {0}, {{1, kSquareXY | kCircle}, {0, 0, 0, 0, 0, 0}}},
    {4, {0}, {{0}, {5734, -5735, 4096, 0, 0, 0}}},
    {5, {0, kAbsX}, {{2}, {12288, -8192, 0, 0, 16384, 0}}},
    {6, {0}, {{2}, {16384, 16384, 0, -16384, 0, 0}}},
    {7, {0, kAbsX}, {{2}, {16384, -6144, 0, -8192, 16384, 0}}},
    {8, {2, kAbsXY}, {{2}, {14188, 8192, 0, 14176, -8192, 0}}, {{1}, {0, 0, 0, 0, 16384, 0}}},
    Matrix(9, 64),
    {10, {0}, {{0}, {8192, 0, 4096, 0, 0, 0}}},
    {11, {0}, {{2}, {-8192, 0, 4096, 0, 10922, 4096}}},
    {12, {0, kAbsY}, {{0}, {8192, 10922, 4096, 0, 0, 0}}},
    {13, {0, kAbsY}, {{1, kSquareXY | kCircle | kCatEye}, {0, 0, 0, 0, 0, 0}},
     {{1}, {0, 0, 0, 0, -8192, 0}}},
    {14, {0}, {{0}, {5734, 5734, 4096, 0, 0, 0}}},
    {15, {2, kAbsX}, {{2}, {15582, -5063, 0, 0, -16384, 0}}, {{0}, {9630, 13254, 0, 0, 0, 0}}},
    {16, {0}, {{2}, {16384, 16384, 0, -16384, 0, 0}}},
    {17, {0}, {{3, kAbsXY}, {16384, 16384, 0, 16384, -16384, 0}}, {{3, kAbsXY}, {0, 0, 0, 0, 0, 0}}},
    {18, {2}, {{2, kAbsXY}, {11585, 11585, 0, 11585, -11586, 0}},
     {{2, kAbsXY}, {16384, 0, 0, 0, 16384, 0}}},
    Matrix(19, 44),
    {20, {0}, {{1, kAbsXY}, {16384, 0, 0, 0, 21845, 0}}, {{1, kAbsXY}, {0, 0, 0, 0, 0, 0}}},
    {21, {0}, {{2}, {-8192, 0, 4096, 0, -10923, 4096}}},
    {22, {0, kAbsY}, {{0}, {-8192, 10922, 4096, 0, 0, 0}}},
    {23, {0}, {{2, kAbsXY}, {16384, 0, 0, 0, 16384, 0}}, {{2, kAbsXY}, {16384, 0, 0, 0, 16384, 0}}},
    {24, {0, kAbsXY}, {{2}, {-16384, 0, 8192, 0, -21846, 8192}}},
    {25, {0}, {{0}, {1024, 10922, 4096, 0, 0, 0}}},
    {26, {0}, {{0}, {8192, 1024, 4096, 0, 0, 0}}},
    {27, {3, kAbsX}, {{2}, {15582, -5063, 0, -9631, 13254, 0}}, {{2}, {9630, 13254, 0, 0, -16384, 0}}},
    {28, {0, kAbsX}, {{1, kSquareXY | kCircle | kHeart}, {0, 0, 0, 0, 0, 0}}},
    Matrix(29, 46),
    {30, {0}, {{0, kAbsXY}, {16384, 0, 0, 0, 21845, 0}}, {{0, kAbsXY}, {0, 0, 0, 0, 0, 0}}},
    {31, {0}, {{2}, {8192, 0, 4096, 0, -10923, 4096}}},
    {32, {0, kAbsX}, {{0}, {8192, -10923, 4096, 0, 0, 0}}},
    {33, {0, kAbsX}, {{2}, {10240, -8192, 0, 10240, 8192, 0}}},
    {34, {0, kAbsY}, {{3}, {-8192, 8192, 4096, 8192, 8192, 4096}}},
    {35, {2}, {{0}, {16384, 2048, 0, 0, 0, 0}}, {{0}, {-16384, 2048, 0, 0, 0, 0}}},
    {36, {2}, {{0}, {2048, 16384, 0, 0, 0, 0}}, {{0}, {2048, -16384, 0, 0, 0, 0}}},
    {37, {0}, {{2, kAbsXY}, {16384, 0, 0, 0, 21845, 0}}},
    Matrix(38, 76),
    Matrix(39, 76),
    {40, {2, kAbsX}, {{3}, {15825, -4241, 0, 11585, -11586, 0}}, {{0}, {-4241, 15825, 0, 0, 0, 0}}},
    {41, {0, kAbsXY}, {{3}, {15825, 4240, 0, 4240, 15825, 0}}},
    {42, {3, kAbsXY}, {{2}, {16550, -16551, 0, -6058, 22607, 0}}, {{0}, {22607, 6057, 0, 0, 0, 0}}},
    {43, {3, kAbsXY}, {{2}, {14188, -8192, 0, 0, 16384, 0}}, {{0}, {14188, 8192, 0, 0, 0, 0}}},
    {44, {3}, {{2, kAbsXY}, {11585, 11585, 0, 11585, -11586, 0}},
     {{2, kAbsXY}, {16384, 0, 0, 0, 16384, 0}}},
    {45, {2, kAbsXY}, {{3}, {15825, 4240, 0, -8192, 14188, 0}}, {{3}, {14188, -8192, 0, 4240, 15825, 0}}},
    Matrix(46, 180),
    Matrix(47, 45),
    Matrix(48, 47),
    Matrix(49, 80),
    Matrix(50, 68),
    Matrix(51, 96),
    Matrix(52, 84),
    Matrix(53, 49),
    Matrix(54, 50),
    Matrix(55, 48),
    Matrix(56, 88),
    Matrix(57, 72),
    Matrix(58, 92),
    {59, {2, kAbsXY}, {{3}, {22607, 6057, 0, -11703, 20268, 0}},
     {{3}, {20268, -11703, 0, 6057, 22607, 0}}},
};
// clang-format on

static_assert(std::ranges::all_of(wipeSolidDescriptorTable, [](const TWipeSolidDescriptor& descriptor) {
    // The distance from the start of the table is the row's index, so the build stops if a row is
    // inserted, dropped or swapped without its numbers matching. wipeSolidDescriptorQuery relies
    // on this when it indexes by shape.
    return descriptor.shape == &descriptor - wipeSolidDescriptorTable;
}));

// The number -1 belongs to no row. Both solids pass the ramps on unchanged, and the matrix pattern
// stays 0.
constexpr TWipeSolidDescriptor kPlainRamps{-1, {}, {{}, kIdentity}, {{}, kIdentity}};

}  // namespace

// The reference points to constant data that lasts as long as the program, so callers may keep it.
// Shape 59 gives the last row; 60 and -1 both give the plain ramps.
const TWipeSolidDescriptor& wipeSolidDescriptorQuery(eWipeSolid shape)
{
    const bool known = shape >= 0 && shape < std::ssize(wipeSolidDescriptorTable);
    return known ? wipeSolidDescriptorTable[shape] : kPlainRamps;
}

// The tests run from top to bottom and the first match wins. A shape that no test names gets the
// default range.
WipeValueRange ValueRangeOfShape(eWipeSolid shape)
{
    // The matrix test comes first and goes by the table, so a new matrix row needs no entry in the
    // lists below. Its range lies evenly about zero, from -16384 to 16384.
    if (wipeSolidDescriptorQuery(shape).matrixPattern != 0) {
        return {-0x4000, 0x4000};
    }
    const auto is = [shape](std::initializer_list<eWipeSolid> shapes) { return IsOneOf(shape, shapes); };
    // These rows start at 0 and end at 12288; the next group ends at 11008.
    if (is({2, 7, 12, 22, 32})) {
        return {0, 0x3000};
    }
    if (is({3, 5, 8, 15, 18, 40})) {
        return {0, 0x2B00};
    }
    if (is({4, 14})) {
        return {-0x500, 0x2500};
    }
    // A clock advances by turning its hand, which CWipeShape::SetSolids does through the
    // coefficients. Its range therefore spans just 64 steps about zero, and it has no margin.
    if (IsClockShape(shape)) {
        return {.low = -0x20, .high = 0x20, .margin = 0};
    }
    // The blinds reach 256 beyond 0 and 0x2000 at either end, and the vertical comb 1024.
    if (is({kShapeBlindsH, kShapeBlindsV})) {
        return {-0x100, 0x2100};
    }
    if (shape == kShapeCombV) {
        return {-0x400, 0x2400};
    }
    // The horizontal comb starts like the vertical one but ends 2048 lower, at 7168, so the two
    // can't share a case.
    return shape == kShapeCombH ? WipeValueRange{-0x400, 0x1C00} : WipeValueRange{};
}

}  // namespace mixer
