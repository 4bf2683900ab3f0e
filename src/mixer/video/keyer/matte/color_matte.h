// A colour generator as keyers, colour backgrounds and transitions keep it in their state: two colours, the
// wash between them, and the limiting to legal colours.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstdint>

namespace mixer {

struct _TMatte
{
    Le<std::int16_t> hue;  // 4096 units to a turn
    Le<std::int16_t> chroma;
    Le<std::int16_t> lum;
};
static_assert(Record<_TMatte> && sizeof(_TMatte) == 6);

enum EMatteLegality : std::uint8_t
{
    MATTE_LEGAL = 0,
    MATTE_ILLEGAL = 1,  // and not corrected
    MATTE_SUPER_BLACK = 2
};

struct _TColorMatte
{
    std::array<_TMatte, 2> tMatte{};
    Le<std::int16_t> limit;
    Le<std::int16_t> soft;
    Le<std::int16_t> position;
    Le<std::int16_t> angle;
    std::array<std::uint8_t, 2> washSource{};  // 0: the matte colour itself
    std::uint8_t floating = 0;                 // the wash mode
    std::uint8_t limitOn = 0;                  // limited values are written back
    std::array<std::uint8_t, 2> illegal{};     // EMatteLegality
    std::array<std::uint8_t, 2> padding{};
};
static_assert(Record<_TColorMatte> && sizeof(_TColorMatte) == 28);

}  // namespace mixer
