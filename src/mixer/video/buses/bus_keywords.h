// The addresses and keywords of the crossbars, the special, mask and aux buses and the video store.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

// Within a bank.
inline constexpr std::uint8_t kMaskBusCo = 0x03;
inline constexpr std::uint8_t kSpecBus1Co = 0x60;
inline constexpr std::uint8_t kSpecBus2Co = 0x61;

// An aux bus has its number as its co.
inline constexpr std::uint8_t kAuxBusCd = 0x10;
inline constexpr int kAuxBusCount = 48;

inline constexpr _TCmdDestObj kVideoStoreObject{0x14, 0x01};

// Program and Preset take a source of one or four bytes, optionally followed by a hold byte.
enum class CrossbarKeyword : std::uint8_t
{
    Null = 0,
    Program = 1,
    Preset = 2,
    FillSource = 3,
    KeySource = 4,
    MemoPgmHold = 7,  // the memory's cd and co, then the flag
    MemoPstHold = 8,
};

enum class SpecBusKeyword : std::uint8_t
{
    Null = 0,
    Input = 1,
    Spare = 2,
};

enum class MaskBusKeyword : std::uint8_t
{
    Null = 0,
    Input = 1,
    Clip = 2,
    Gain = 3,
};

enum class AuxKeyword : std::uint8_t
{
    Null = 0,
    SetAux = 1,
    PermanentInput = 2,
    OutputRound8 = 3,
    CoupledTo = 4,  // cd, co and keyword of the followed bus, then the substitution table
    CoupleMode = 5,
    Bypass = 6,
    SetExtAux = 14,    // a count, then that many sources
    AuxBusRange = 15,  // cd, co and keyword of the object to which the bus is delegated
    CorrBrightness = 17,
    CorrContrast = 18,
    CorrSaturation = 19,
    CorrBalance = 20,
    CorrOff = 21,
    CorrReset = 22,
    TitleOn = 26,
    TitleDefault = 27,
    TitleLeft = 28,
    TitleRight = 29,
    TitleTop = 30,
    TitleBottom = 31,
    CenterCrossOn = 32,
    CenterCrossDefault = 33,
    CenterCrossHPos = 34,
    CenterCrossVPos = 35,
};

enum class VideoStoreKeyword : std::uint8_t
{
    Null = 0,
    Source = 1,
    OutputMode = 2,
    Freeze = 3,  // the channel, then the flag
    Grab = 4,
    PositionOn = 5,
    PositionH = 6,
    PositionCenter = 8,
    SetExtAux = 14,  // a count of 0 or 1, then the source
};

}  // namespace mixer
