// The keywords of the correction objects. In a bank, a bus number comes before each value.
#pragma once

#include "mixer/video/sources/correction_records.h"
#include "mixer/video/sources/input_keywords.h"

namespace mixer {

// Of the proc-amps, in banks and on aux buses.
enum class CorrKeyword : std::uint8_t
{
    Null = 0,
    Brightness = 1,
    Contrast = 2,
    Saturation = 3,
    Balance = 4,
    ColOff = 5,
    Reset = 6,
    Uncalibrate = 7,
};

enum class RgbBusKeyword : std::uint8_t
{
    Null = 0,
    FirstOfRed = 1,  // then green and blue, each in the order of RgbItem
    ColorSyncMask = 25,
};

constexpr std::uint8_t BusRgbKeyword(ERgbCorrColors color, RgbItem item)
{
    constexpr int kItemsPerColor = static_cast<int>(RgbItem::Count);
    return static_cast<std::uint8_t>(static_cast<int>(RgbBusKeyword::FirstOfRed) + color * kItemsPerColor +
                                     static_cast<int>(item));
}

}  // namespace mixer
