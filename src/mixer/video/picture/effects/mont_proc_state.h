// The state record and the keywords of an effects processor.
#pragma once

#include "mixer/core/objects/video_input_number.h"
#include "mixer/video/keyer/matte/color_matte.h"

#include <cstddef>

namespace mixer {

inline constexpr _TCmdDestObj kMontProc1{0x14, 2};
inline constexpr _TCmdDestObj kMontProc2{0x14, 3};

// What can be frozen, grabbed or put out.
enum EPictureItem : std::uint8_t
{
    ITEM_FRAME = 0,
    ITEM_FIELD_1 = 1,
    ITEM_FIELD_2 = 2
};
inline constexpr std::array kPictureItems{ITEM_FRAME, ITEM_FIELD_1, ITEM_FIELD_2};

// By EPictureItem. The frame is never frozen together with a field.
using FreezeFlags = std::array<std::uint8_t, kPictureItems.size()>;

struct _TMontProc
{
    _TColorMatte colGen;
    _TVideoInputNumber source;
    Le<std::int16_t> positionH;
    Le<std::int16_t> positionV;
    std::uint8_t positionOn = 0;
    FreezeFlags freezeOn{};
    std::uint8_t outputMode = 0;   // EPictureItem
    std::uint8_t grab = 0;         // the item last grabbed
    std::uint8_t freezeIndex = 0;  // the item last frozen or released
    std::uint8_t spare = 0;
    Le<std::int16_t> strobeLive;
    Le<std::int16_t> strobeFreeze;
    Le<std::int16_t> latchWidth;
    Le<std::int16_t> solarization;
    Le<std::int16_t> posterization;
    Le<std::int16_t> palette;
    Le<std::int16_t> modLuminance;
    Le<std::int16_t> modSaturation;
    Le<std::int16_t> hueShift;
    std::uint8_t coupled = 0;
    std::uint8_t strobeOn = 0;
    std::uint8_t latchMode = 0;
    std::uint8_t latchOn = 0;
    std::uint8_t crop = 0;
    std::uint8_t pixManOn = 0;
    std::uint8_t lumInvert = 0;
    std::uint8_t satInvert = 0;
    std::uint8_t hueInvert = 0;
    std::uint8_t lumKill = 0;
    std::uint8_t satKill = 0;
    std::uint8_t hueKill = 0;
    std::uint8_t lumManipOn = 0;
    std::uint8_t satManipOn = 0;
    std::uint8_t hueManipOn = 0;
    std::uint8_t effectsOn = 0;
    std::array<std::uint8_t, 22> reserved{};
};
static_assert(Record<_TMontProc> && sizeof(_TMontProc) == 100);
static_assert(offsetof(_TMontProc, source) == 28 && offsetof(_TMontProc, strobeLive) == 44 &&
              offsetof(_TMontProc, coupled) == 62);

// The colour block's keywords follow from kFillColorKeywords on.
enum class MontProcKeyword : std::uint8_t
{
    Null = 0,
    Source = 1,
    OutputMode = 2,
    Freeze = 3,
    Grab = 4,
    PositionOn = 5,
    PositionH = 6,
    PositionV = 7,
    PositionCenter = 8,
    SetExtAux = 14,
    Coupled = 16,
    StrobeOn = 17,
    StrobeLive = 18,
    StrobeFreeze = 19,
    LatchMode = 20,
    LatchWidth = 21,
    LatchOn = 22,
    Crop = 23,
    PixmanOn = 24,
    LumInvert = 25,
    SatInvert = 26,
    HueInvert = 27,
    LumKill = 28,
    SatKill = 29,
    HueKill = 30,
    Solarization = 31,
    Posterization = 32,
    Palette = 33,
    ModLum = 34,
    ModSat = 35,
    HueShift = 36,
    LumManipOn = 37,
    SatManipOn = 38,
    HueManipOn = 39,
    EffectsOn = 40,
};

}  // namespace mixer
