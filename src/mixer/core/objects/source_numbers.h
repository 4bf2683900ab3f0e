// The one-byte numbers of the video sources. Each is also the co of its input object under Cd::Input.
// Where a name stands for the first of several, the others follow in order: banks from PP to ME3.
#pragma once

#include "mixer/core/objects/video_input_number.h"

#include <cstdint>

namespace mixer {

enum : EVideoInputNumber
{
    IN_BLACK = 0x00,
    IN_FIRST_EXTERNAL = 0x01,
    IN_LAST_EXTERNAL = 0x60,
    IN_VIDEO_STORE = 0x80,
    IN_EFFECTS_PROCESSOR_1 = 0x81,  // four numbers, two processors
    IN_DVX_1 = 0x85,                // four
    IN_RAM_RECORDER_1 = 0x89,       // six
    IN_COLOR_BACKGROUND_1 = 0x90,   // three
    IN_COLOR_MATTE = 0x98,          // the bank's own
    IN_TEST_PATTERN = 0x99,
    IN_PROGRAM_PP = 0xA0,
    IN_PROGRAM_HALF_BANK = 0xA4,
    IN_PREVIEW_PP = 0xB0,
    IN_PREVIEW_HALF_BANK = 0xB4,
    IN_STORE_1 = 0xB8,         // six
    IN_EFFECT_SEND_PP = 0xC0,  // two for each bank
    IN_KEY_OUT_PP = 0xC8,
    IN_CLEAN_FEED_PP = 0xD0,
    IN_UTILITY_PP = 0xD4,  // three for each bank
    IN_LAST_BANK_OUTPUT = 0xDF,
    IN_FIRST_VIRTUAL = 0xE0,
    IN_LAST_VIRTUAL = 0xEF,
    IN_WHITE = 0xF0,
    IN_MAIN_LINK_PP = 0xF1,  // the links that carry a bank's outputs to the crossbar
    IN_KEY_LINK_PP = 0xF5,
    IN_NONE = 0xFF,
};

inline constexpr int kUtilityOutputsPerBank = 3;

// As a coupled key.
inline constexpr std::uint8_t kNoCoupledKey = IN_WHITE;

constexpr bool IsExternalSource(std::uint8_t input)
{
    return input >= IN_FIRST_EXTERNAL && input <= IN_LAST_EXTERNAL;
}

constexpr bool IsVirtualSource(std::uint8_t input)
{
    return input >= IN_FIRST_VIRTUAL && input <= IN_LAST_VIRTUAL;
}

// Such a source, like an extended one, follows the timing of the banks.
constexpr bool IsBankOutput(std::uint8_t input)
{
    return input >= IN_PROGRAM_PP && input <= IN_LAST_BANK_OUTPUT;
}

// Of a bank's extended sources, only the second output of a keyer is a key signal.
constexpr bool IsKeyOutput(_TVideoInputNumber source)
{
    return source.IsExtended() && source.tCdCo.co != BankCo::Crossbar && source.keyword == 2;
}

// A bank's buses, as the crosspoint event, the bank timing and the asynchronous-input detection number them.
namespace BankBus {
inline constexpr int Program = 0;
inline constexpr int Preset = 1;
inline constexpr int Mask = 6;  // shares the key bus of keyer 3
inline constexpr int Special1 = 10;
inline constexpr int Special2 = 11;
inline constexpr int Count = 12;

// Keyers count from 0.
constexpr int Key(int keyer)
{
    return 2 + 2 * keyer;
}

constexpr int Fill(int keyer)
{
    return 3 + 2 * keyer;
}
}  // namespace BankBus

}  // namespace mixer
