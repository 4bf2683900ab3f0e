// The keywords of the video inputs and of the substitution tables.
#pragma once

#include <cstdint>

namespace mixer {

enum class InputKeyword : std::uint8_t
{
    Null = 0,
    CorrBrightness = 1,
    CorrContrast = 2,
    CorrSaturation = 3,
    CorrBalance = 4,
    CorrOff = 5,
    CorrReset = 6,
    VideoIdent = 7,
    KeyCoupled = 8,
    LongVideoIdent = 9,
    RealInput = 10,
    PrerollDuration = 11,
    TriggerEnable = 12,
    TriggerCommand = 13,
    IdentXBarOutput = 14,
    IdentXBarActive = 15,
    Uncalibrate = 16,
    IdentXBarLevel = 17,
    EnvShortVideoIdent = 18,
    EnvLongVideoIdent = 19,
    EnvKeyCoupled = 20,
    EnvKeyKnown = 21,
    EnvShapedVideo = 22,
    EnvClipHi = 23,
    EnvClipLo = 24,
    PatternNumber = 25,  // the test pattern only
    EnvSetClipLoHiUnity = 32,
    RgbCorrFirst = 33,  // see InputRgbKeyword
    RgbCorrSyncMask = 57,
};

// Red, green and blue each have these keywords, in this order.
enum class RgbItem : std::uint8_t
{
    Reset,
    On,
    Black,
    White,
    Gain,
    Gamma,
    Uncalibrate,
    Lift,
    Count
};

constexpr InputKeyword InputRgbKeyword(int color, RgbItem item)
{
    return static_cast<InputKeyword>(static_cast<int>(InputKeyword::RgbCorrFirst) +
                                     color * static_cast<int>(RgbItem::Count) + static_cast<int>(item));
}

enum class SubstitutionKeyword : std::uint8_t
{
    Null = 0,
    SrcSubst = 1,
    TableName = 2
};

}  // namespace mixer
