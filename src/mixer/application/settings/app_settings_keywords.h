// The keywords of an application's settings object.
#pragma once

#include "mixer/application/settings/app_set.h"

#include <cstdint>

namespace mixer {

// The second value is 0, so this constant names number 0 under kAppSettingsCd.
inline constexpr _TCmdDestObj kDefaultAppSettings{kAppSettingsCd, 0};

// Numbers 6 to 15 and 21 to 31 are unassigned. A bit array indexed by keyword needs at least 56
// bits, as the highest is 55.
enum class AppSettingsKeyword : std::uint8_t
{
    // Setting bit 0 in a coupled TBitArray sets all bits in the arrays behind it.
    Null = 0,
    ApplicationName = 1,
    StorageLocation = 2,
    ReportSP = 3,
    ServerSP = 4,
    AllocateDevice = 5,
    GpiEnable = 16,
    EditEnable = 17,
    VtrEnable = 18,
    GpoEnable = 19,
    AuxCPEnable = 20,
    MerloMultiMixMode = 32,
    ColorLimit = 33,
    ColLimitOn = 34,
    FieldDominance = 35,
    Format16To9 = 36,
    AuxPvwBus = 37,
    AuxPvwMode = 38,
    VIntervalBlack = 39,
    ReplaceAsync = 40,
    AkaColor = 41,
    AkaMode = 42,
    KeyMemoryAutoSave = 43,
    VIntervalBlackHD = 44,
    DskOptionEnable = 45,
    HalfMeCoupleMode = 46,
    HalfMeCoupledTo = 47,
    ProductionCrop4To3Left = 48,
    ProductionCrop4To3Right = 49,
    ProductionCrop4To3Top = 50,
    ProductionCrop4To3Bottom = 51,
    ProductionCrop16To9Left = 52,
    ProductionCrop16To9Right = 53,
    // Each 16:9 edge lies four above its 4:3 one, left being 48 and 52.
    ProductionCrop16To9Top = 54,
    ProductionCrop16To9Bottom = 55,
};

}  // namespace mixer
