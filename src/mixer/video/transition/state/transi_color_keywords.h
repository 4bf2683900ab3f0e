// The colour keywords of a transition: its matte, and the border and pattern of its wipe. The colour core
// applies them, the parameter block stores them and the transition object checks and answers them, all from
// this one table.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/video/transition/state/transi_flags.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/transition/state/transi_state.h"

#include <span>

namespace mixer {

// What a wash or a pattern is taken from.
namespace ColorPattern {
enum Number : std::uint8_t
{
    None = 0,
    Wash = 3,
    SpecialBus1 = 5,
    SpecialBus2 = 6,
    Wipe1 = 16,
    Wipe2 = 17,
};
}  // namespace ColorPattern

// What fills a border.
namespace BorderSource {
enum Number : std::uint8_t
{
    Matte = 0,
    SpecialBus1 = 1,
    SpecialBus2 = 2,
};
}  // namespace BorderSource

// Which changes of a value can put another source on air.
enum class ColorTally
{
    Never,
    Always,
    AtZero,  // it leaves or reaches 0
};

// A 16-bit value within `range` (`word`), or a byte (`byte`): one of `values`, or a switch without them.
struct TransiColorKeyword
{
    TransiKeyword keyword = TransiKeyword::Null;
    Le<std::int16_t> _TTransi::*word = nullptr;
    std::uint8_t _TTransi::*byte = nullptr;
    Range range{};
    Wrap wrap = Wrap::No;
    std::span<const std::uint8_t> values{};
    std::uint8_t def = 0;
    MatteEvent::Number event = MatteEvent::BorderMattes;
    ColorTally tally = ColorTally::Never;
};

namespace color_keywords {
using Kw = TransiKeyword;

inline constexpr std::array<std::uint8_t, 2> kDirections{0, 1};
inline constexpr std::array<std::uint8_t, 4> kWashLimits{0, 1, 2, 3};
inline constexpr std::uint8_t kDefaultWashLimit = 2;
inline constexpr std::array<std::uint8_t, 6> kWashes{ColorPattern::None,        ColorPattern::Wash,
                                                     ColorPattern::SpecialBus1, ColorPattern::SpecialBus2,
                                                     ColorPattern::Wipe1,       ColorPattern::Wipe2};
inline constexpr std::array<std::uint8_t, 4> kPatterns{ColorPattern::SpecialBus1, ColorPattern::SpecialBus2,
                                                       ColorPattern::Wipe1, ColorPattern::Wipe2};
inline constexpr std::array<std::uint8_t, 3> kBorderSources{BorderSource::Matte, BorderSource::SpecialBus1,
                                                            BorderSource::SpecialBus2};

// clang-format off
inline constexpr auto kTable = std::to_array<TransiColorKeyword>({
    {.keyword = Kw::ColorBorderWidth, .word = &_TTransi::borderWith, .range = kUnipolar,
     .event = MatteEvent::BorderWidth, .tally = ColorTally::AtZero},
    {.keyword = Kw::ColorBorderOn, .byte = &_TTransi::borderOn,
     .event = MatteEvent::BorderOn, .tally = ColorTally::Always},
    {.keyword = Kw::ColorSymmetrie, .word = &_TTransi::symmetrie, .range = kBipolar,
     .event = MatteEvent::Symmetry},
    {.keyword = Kw::ColorDirection, .byte = &_TTransi::direction, .values = kDirections,
     .event = MatteEvent::Direction},
    {.keyword = Kw::ColorFlipFlop, .byte = &_TTransi::directionFlipFlop,
     .event = MatteEvent::FlipFlop},
    {.keyword = Kw::ColorPatternSource, .byte = &_TTransi::patternSource, .values = kPatterns,
     .def = ColorPattern::Wipe1, .event = MatteEvent::PatternSource, .tally = ColorTally::Always},
    {.keyword = Kw::ColorPatternSoftness, .word = &_TTransi::patternSoftness, .range = kUnipolar,
     .event = MatteEvent::PatternSoftness},
    {.keyword = Kw::ColorBorderSoftnessOn, .byte = &_TTransi::patternSoftnessOn,
     .event = MatteEvent::PatternSoftnessOn},
    {.keyword = Kw::ColorWashLimitOn, .byte = &_TTransi::washLimitOn, .values = kWashLimits,
     .def = kDefaultWashLimit, .event = MatteEvent::WashLimitOn},
    {.keyword = Kw::ColorWashFloat, .byte = &_TTransi::floating, .values = kWashes,
     .event = MatteEvent::WashFloating, .tally = ColorTally::Always},
    {.keyword = Kw::ColorWashSoftness, .word = &_TTransi::soft, .range = kUnipolar,
     .event = MatteEvent::WashSoftness},
    {.keyword = Kw::ColorWashPosition, .word = &_TTransi::size, .range = kBipolar,
     .event = MatteEvent::WashPosition},
    {.keyword = Kw::ColorWashOffset, .word = &_TTransi::offset, .range = kBipolar,
     .event = MatteEvent::WashOffset},
    {.keyword = Kw::ColorBorder1Hue, .word = &_TTransi::hue1, .range = kBipolar, .wrap = Wrap::Yes},
    {.keyword = Kw::ColorBorder1Chroma, .word = &_TTransi::chroma1, .range = kUnipolar},
    {.keyword = Kw::ColorBorder1Lum, .word = &_TTransi::lum1, .range = kUnipolar},
    {.keyword = Kw::ColorBorder2Hue, .word = &_TTransi::hue2, .range = kBipolar, .wrap = Wrap::Yes},
    {.keyword = Kw::ColorBorder2Chroma, .word = &_TTransi::chroma2, .range = kUnipolar},
    {.keyword = Kw::ColorBorder2Lum, .word = &_TTransi::lum2, .range = kUnipolar},
    {.keyword = Kw::ColorBorder1Source, .byte = &_TTransi::borderMatteSrc1, .values = kBorderSources,
     .tally = ColorTally::Always},
    {.keyword = Kw::ColorBorder2Source, .byte = &_TTransi::borderMatteSrc2, .values = kBorderSources,
     .tally = ColorTally::Always},
});
// clang-format on
}  // namespace color_keywords

inline constexpr const auto& kTransiColorKeywords = color_keywords::kTable;

// Null for a keyword that is none of them.
constexpr const TransiColorKeyword* FindTransiColorKeyword(std::uint8_t keyword)
{
    for (const TransiColorKeyword& row : kTransiColorKeywords) {
        if (static_cast<std::uint8_t>(row.keyword) == keyword) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace mixer
