/*
 * Translates pattern, shape and source numbers into the generator's values through constant
 * tables, with a fixed fallback for numbers the tables lack. A shell command changes the shared
 * minimum softness while the program runs.
 */
#include "mixer/video/wipe/generator/wipe_common.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <array>

namespace mixer {
namespace {

struct PatternShape
{
    int pattern = 0;
    eWipeSolid shape = 0;
};

// Pairs of pattern and shape, searched from the front, so they need no sorting, but the first of
// two equal patterns would win. Pattern 21 gives shape 30.
constexpr PatternShape s_patternConvertTable[] = {
    {1, 10},   {2, 0},    {21, 30},  {22, 20},  {3, 1},    {4, 11},   {5, 21},   {6, 31},   {9, 23},
    {101, 37}, {20, 33},  {7, 24},   {47, 17},  {501, 46}, {502, 58}, {119, 3},  {122, 13}, {130, 28},
    {61, 2},   {64, 12},  {62, 22},  {63, 32},  {42, 4},   {41, 14},  {44, 34},  {261, 16}, {191, 6},
    {107, 7},  {503, 40}, {127, 41}, {128, 27}, {504, 42}, {129, 43}, {505, 44}, {132, 59}, {103, 5},
    {112, 15}, {113, 8},  {506, 18}, {72, 25},  {71, 26},  {507, 36}, {508, 35}, {509, 29}, {86, 52},
    {510, 48}, {80, 51},  {511, 49}, {301, 19}, {512, 50}, {302, 47}, {326, 56}, {323, 57}, {344, 53},
    {345, 55}, {303, 54}, {87, 9},   {513, 38}, {85, 39},
};

// The position is the shape number, so the order matters: shape 0 gives 3 and shape 3 gives 2.
constexpr std::array kWaveformOfShape{3, 1, 0, 2};

constexpr std::array kInputOfGenSource{WIPE_INPUT_UTILITY, WIPE_INPUT_BOX, WIPE_INPUT_COMPLEX1,
                                       WIPE_INPUT_COMPLEX2, WIPE_INPUT_KEY_WIPE};

template <typename T, std::size_t N>
T Lookup(const std::array<T, N>& table, int index, T otherwise)
{
    // The negative test comes first because the index would turn into a huge unsigned one. With
    // four entries, index 4 already gives `otherwise`.
    return index >= 0 && index < static_cast<int>(N) ? table[index] : otherwise;
}

}  // namespace

eWipeSolid CWipeCommon::ConvertPatternNoToOrvane(int number)
{
    const auto* const found = std::ranges::find(s_patternConvertTable, number, &PatternShape::pattern);
    // Zero is also the valid shape of pattern 2, so a caller cannot tell an unknown number from
    // that pattern.
    return found != std::end(s_patternConvertTable) ? found->shape : 0;
}

int CWipeCommon::ConvertShapeToOrvaneWaveform(int shape)
{
    return Lookup(kWaveformOfShape, shape, 0);
}

eWipeInputSourceType CWipeCommon::ConvertGenSorceToOrvane(int source)
{
    return Lookup(kInputOfGenSource, source, WIPE_INPUT_UTILITY);
}

int CWipeCommon::WipeCommonSetMinSoftness(int n)
{
    os::printf("minimal wipe softness is set from %f ", cWipeSoftnessMin);
    // The divisor is floating point because an integer division would turn 25 into 0 instead of
    // 0.025.
    cWipeSoftnessMin = static_cast<float>(n / 1000.0);
    os::printf("to %f\n", cWipeSoftnessMin);
    return 0;
}
SHELL_COMMAND_AS("WipeCommonSetMinSoftness", &CWipeCommon::WipeCommonSetMinSoftness,
                 "n  the softness of a hard wipe edge, in thousandths");

}  // namespace mixer
