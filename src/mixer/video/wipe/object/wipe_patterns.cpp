/*
 * Keeps the list of known patterns with the generator channel of each, and answers which modifiers
 * a pattern number allows. The compiler turns the list into an index by number, so GetPattern
 * needs no search and nothing has to be initialised at run time. The modifiers come from two
 * separate lists and do not consult the table.
 */
#include "mixer/video/wipe/object/wipe_patterns.h"

#include <algorithm>
#include <array>

namespace mixer {
namespace {

constexpr SPattern m_patternTable[] = {
    {1, 1},   {2, 1},   {41, 1},  {42, 1},  {21, 1},  {22, 1},  {45, 1},  {46, 1},  {7, 1},   {47, 1},
    {27, 1},  {28, 1},  {29, 1},  {30, 1},  {9, 1},   {101, 1}, {3, 1},   {4, 1},   {5, 1},   {6, 1},
    {23, 1},  {26, 1},  {24, 1},  {25, 1},  {20, 1},  {102, 1}, {61, 1},  {64, 1},  {62, 1},  {63, 1},
    {119, 1}, {120, 1}, {124, 1}, {122, 6}, {130, 1}, {210, 3}, {211, 3}, {204, 3}, {201, 3}, {202, 3},
    {203, 3}, {194, 3}, {191, 3}, {192, 3}, {193, 3}, {244, 3}, {247, 3}, {190, 3}, {189, 3}, {188, 3},
    {187, 3}, {186, 3}, {185, 3}, {184, 3}, {183, 3}, {182, 3}, {213, 3}, {214, 3}, {235, 3}, {205, 3},
    {207, 3}, {195, 3}, {196, 3}, {132, 6}, {133, 6}, {134, 6}, {135, 6}, {138, 6}, {136, 6}, {137, 6},
    {140, 1}, {141, 1}, {142, 1}, {143, 6}, {144, 6}, {145, 6}, {146, 6}, {147, 6}, {148, 6}, {149, 6},
    {150, 6}, {151, 6}, {80, 1},  {81, 1},  {82, 1},  {83, 1},  {84, 1},  {85, 1},  {86, 1},  {87, 1},
    {88, 1},  {89, 1},  {90, 1},  {91, 1},  {92, 1},  {93, 1},  {94, 1},  {95, 1},  {152, 6}, {153, 3},
    {100, 5}, {103, 1}, {110, 1}, {160, 2}, {161, 2}, {162, 2}, {163, 2}, {164, 2}, {165, 2}, {166, 2},
    {167, 2}, {168, 2}, {169, 2}, {170, 2}, {171, 2}, {128, 6}, {137, 6}, {143, 6}, {144, 6}, {145, 6},
};

static_assert(std::size(m_patternTable) <= W_MAX_PATTERN_NO);
// Every number becomes an index into the lookup, which has 248 places, 0 to 247. Place 0 stays
// empty because no pattern may use it.
static_assert(std::ranges::all_of(m_patternTable, [](const SPattern& pattern) {
    return pattern.number > 0 && pattern.number <= W_MAX_PATTERN_NO;
}));

constexpr std::uint16_t kNoEntry = 0xFFFF;
constexpr std::uint16_t kFallbackPattern = 1;

constexpr auto GeneratePatternLookupTable()
{
    std::array<std::uint16_t, W_MAX_PATTERN_NO + 1> lookup{};
    lookup.fill(kNoEntry);
    for (std::uint16_t index = 0; index < std::size(m_patternTable); ++index) {
        // A later entry overwrites an earlier one with the same number. Pattern 145 stands at
        // index 75 and again at 119, so its place ends up holding 119.
        lookup[m_patternTable[index].number] = index;
    }
    return lookup;
}

constexpr auto m_patternLookup = GeneratePatternLookupTable();

// These sweep the picture from an edge or a corner, so they have no centre to move.
constexpr int kPatternsWithoutPosition[] = {1, 2, 3, 4, 5, 6, 61, 62, 63, 64, 71, 72, 41, 42};

constexpr WipeModifier kModifiersOfEveryPattern[] = {
    WipeModifier::MultiO,      WipeModifier::MultiH,      WipeModifier::MultiV, WipeModifier::MultiX,
    WipeModifier::StretchH,    WipeModifier::StretchV,    WipeModifier::Ratio,  WipeModifier::Rotation,
    WipeModifier::ModulationH, WipeModifier::ModulationV, WipeModifier::Border, WipeModifier::Softness};

}  // namespace

std::span<const SPattern> PatternTable()
{
    return m_patternTable;
}

const SPattern* GetPattern(std::uint16_t number)
{
    // The range test must come first, since it guards the array access. 300 fails on range and 8
    // on kNoEntry; both end at pattern 1, so the pointer is never null.
    const bool known = number <= W_MAX_PATTERN_NO && m_patternLookup[number] != kNoEntry;
    return &m_patternTable[m_patternLookup[known ? number : kFallbackPattern]];
}

WipeModifiers ModifiersOfPattern(int number)
{
    WipeModifiers modifiers;
    for (const WipeModifier modifier : kModifiersOfEveryPattern) {
        modifiers.Set(modifier);
    }
    // Pattern 7 gets Position, pattern 1 does not. A number missing from the table gets it too,
    // because there is no fallback to pattern 1 here.
    if (std::ranges::count(kPatternsWithoutPosition, number) == 0) {
        modifiers.Set(WipeModifier::Position);
    }
    return modifiers;
}

}  // namespace mixer
