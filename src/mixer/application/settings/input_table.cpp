#include "mixer/application/settings/input_table.h"

#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/objects/source_numbers.h"

#include <algorithm>
#include <array>

namespace mixer {
namespace {

// Sources that came later were appended, because stored applications hold the indices.
constexpr Range kSourcesInIndexOrder[] = {
    {0x00, 0x5A},                // black, inputs 1 to 90
    {0x80, 0x8C},                // video store, effects processors, DVx channels, RAM recorders 1 to 4
    {0x90, 0x92},                // colour backgrounds
    {0x98, 0x98},                // colour matte
    {0xA0, 0xA3},                // program outputs
    {0xB0, 0xB3},                // preview outputs
    {0xC1, 0xC3},                // effect sends
    {0xC8, 0xCB},                // key outputs
    {0xD0, 0xEF},                // clean feeds, utility outputs, virtual inputs
    {0xB8, 0xBD},                // stores
    {0xF0, 0xF0},                // white
    {0x99, 0x99},                // test pattern
    {0x8D, 0x8E},                // RAM recorders 5 and 6
    {0xA4, 0xA4},                // the half bank's program
    {0xB4, 0xB4},                // and preview
    {0xC0, 0xC0},                // further effect sends
    {0xC4, 0xC7}, {0x5B, 0x60},  // inputs 91 to 96
};

constexpr auto kCoOfIndex = [] {
    std::array<std::uint8_t, kSpareInputIndex> cos{};
    std::size_t index = 0;
    for (const Range group : kSourcesInIndexOrder) {
        for (int co = group.min; co <= group.max; ++co) {
            cos[index++] = static_cast<std::uint8_t>(co);
        }
    }
    return cos;
}();
static_assert(kCoOfIndex.back() == IN_LAST_EXTERNAL);

constexpr Range kKeyDataSources[] = {{0x00, 0x00}, {0x89, 0x8E}, {0x90, 0x92}, {0x99, 0x99}, {0xA0, 0xA4},
                                     {0xB0, 0xB4}, {0xD0, 0xD4}, {0xD7, 0xDD}, {0xE0, 0xF0}};

}  // namespace

int GetInputIndexForTAppset(std::uint8_t co)
{
    return static_cast<int>(std::ranges::find(kCoOfIndex, co) - kCoOfIndex.begin());
}

std::uint8_t GetInputCoOfIndex(int index)
{
    return index >= 0 && index < kSpareInputIndex ? kCoOfIndex[index] : std::uint8_t{IN_NONE};
}

bool InputContainsAmericanizeKeyData(std::uint8_t co)
{
    return std::ranges::any_of(kKeyDataSources,
                               [co](Range group) { return co >= group.min && co <= group.max; });
}

}  // namespace mixer
