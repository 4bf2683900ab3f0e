// What several groups of keyer keywords share.
#pragma once

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/keyer/matte/color_block.h"

namespace mixer {

// A hue or an angle that turns without end.
inline Analog KeyHue(Ref<std::int16_t> member, Number def = 0)
{
    return Analog{member, kBipolar, def}.Wrapping().CheckedAs(kStoredHue);
}

// A set that lacks its value byte must change nothing.
inline bool LacksValue(const CVideoObjectMsg& msg)
{
    return msg.IsSet() && msg.data.empty();
}

}  // namespace mixer
