// The keywords of a bank's transition object.
#pragma once

#include <cstdint>

namespace mixer {

enum class TransiKeyword : std::uint8_t
{
    Null = 0,
    Layered = 1,
    NextTrans = 2,       // component, on
    NextTransBits = 3,   // 16 bits, then optionally key priority active
    TransitionType = 4,  // mode (0: the selected type), type
    StartAuto = 5,       // event: component
    Cut = 6,             // event: component
    TransMethod = 7,     // index, method
    VFadeVia = 8,
    TransCurve = 9,
    AutoTime = 10,  // component, frames in 16 bits
    Fader = 11,
    FaderDirection = 12,
    Transition = 13,
    VCAmount = 14,  // component, amount
    TransDir = 15,
    TransPVW = 16,
    LayerPriority = 17,
    KeyPriority = 18,  // keyer, priority
    Limit = 19,
    LimitOn = 20,
    FaderActive = 21,
    AllStop = 22,
    PVWMode = 23,
    Countdown = 24,
    Extra = 25,
    Loop = 26,
    LoopedComp = 27,
    CompMiscFunc = 28,  // set, function
    BgndDveDefault = 29,
    SetLimit = 30,
    SetPrev = 31,
    CompMiscFuncExt = 32,  // set, six functions
    NonLayeredKey3 = 34,
    PanelSwitchPgmPst = 35,
    CompMiscForward = 36,  // set, on
    Retired37 = 37,
    CombinedFxComponent = 38,
    KeyPriorityActive = 39,
    TransOffsetOnline = 40,  // a count, then for each: component, start, end
    TransOffsetOffline = 41,
    OffsetActivate = 42,
    CopyOffsetValue = 43,
    OffsetDirection = 44,
    OffsetReverse = 45,
    OffsetNReverse = 46,
    Key4NonReturn = 47,
    KeyPreviewPriority = 48,
    VisibleComponente = 49,
    EnableMerloMultiMix = 50,

    ColorBorderWidth = 80,
    ColorBorderOn = 81,
    ColorSymmetrie = 82,
    ColorDirection = 83,
    ColorFlipFlop = 84,
    ColorPatternSource = 85,
    ColorPatternSoftness = 86,
    ColorBorderSoftnessOn = 95,
    ColorWashLimitOn = 113,
    ColorWashFloat = 114,
    ColorWashSoftness = 115,
    ColorWashPosition = 116,
    ColorWashOffset = 117,
    ColorBorder1Hue = 118,
    ColorBorder1Chroma = 119,
    ColorBorder1Lum = 120,
    ColorBorder2Hue = 122,
    ColorBorder2Chroma = 123,
    ColorBorder2Lum = 124,
    ColorBorder1Source = 126,
    ColorBorder2Source = 127,
};

// As the value of AllStop: only halt what is running, and leave selection, types and amounts.
inline constexpr std::uint8_t kAllStopKeep = 200;

}  // namespace mixer
