// The values that a bank's options, its transition and its mixer hand to each other. The numbers travel in
// keywords and lie in state records. The enumerations are not scoped, because they run in groups.
#pragma once

#include <cstdint>

namespace mixer {

// A fading component has the status that equals its direction.
enum EComponentStatus : std::uint8_t
{
    COMP_FADE_OUT = 0,
    COMP_FADE_IN = 1,
    COMP_IN = 2,
    COMP_OUT = 3,
    COMP_IN_FADE_OUT = 4,
};

// What a bank's preview output shows. Each keyer has four modes, in the order of those of keyer 1.
enum EPvwMode : std::uint8_t
{
    PVW_PROGRAM = 0,
    PVW_AUTOMATIC = 1,  // the look-ahead
    PVW_TRANSITION = 2,
    PVW_KEY1 = 3,
    PVW_KEY1_BW = 4,
    PVW_AKA1 = 5,
    PVW_MASK1 = 6,
    PVW_KEY2 = 7,
    PVW_KEY3 = 11,
    PVW_KEY4 = 15,
    PVW_MASK4 = 18,
    PVW_PERMANENT_KEY_BW = 19,
    PVW_PERMANENT_KEY = 20,
    PVW_COUPLED_KEY = 22,  // a key of the bank that this half bank is coupled to
    ePvwModeFirstUnused = 37,
};

inline constexpr int kPvwModesPerKeyer = 4;

// The previews of the automatic key set-up, one for each keyer.
constexpr bool IsAkaPreview(int mode)
{
    return mode >= PVW_AKA1 && mode < PVW_MASK4 && (mode - PVW_AKA1) % kPvwModesPerKeyer == 0;
}

enum EMeOutput : std::uint8_t
{
    ME_OUT_PGM = 0,
    ME_OUT_PST = 1,
    ME_OUT_CLEAN = 2,
    ME_OUT_UTIL_A = 3,
    ME_OUT_UTIL_B = 4,
    ME_OUT_UTIL_C = 5,
    ME_OUT_UTIL_D = 6,
    ME_OUT_UTIL_E = 7,
    ME_OUT_KEY = 8,
    eOutMax = 9,
};

// What a bank output is configured to carry.
enum EBoardOutputFunction : std::uint8_t
{
    OUT_FN_PROGRAM = 0,
    OUT_FN_PREVIEW = 2,
    // Two kinds of clean feed: the background alone, then with one more key layer for each further number.
    OUT_FN_CLEAN = 5,
    OUT_FN_CLEAN_LAST = 13,
    OUT_FN_CLEAN2 = 14,
    OUT_FN_CLEAN2_LAST = 22,
    OUT_FN_KEY_SEND = 23,
    OUT_FN_VIDEO_SEND = 24,
};

// How the half bank is tied to a full one.
enum EHalfMeCouple : std::uint8_t
{
    HALF_ME_NONE = 0,
    HALF_ME_DOWNSTREAM = 1,  // the half bank follows the full one and shows the preview of both
    HALF_ME_UPSTREAM = 2,    // the half bank provides the backgrounds
    HALF_ME_PARALLEL = 3,
    HALF_ME_MOVES_ONLY = 4,  // only cuts, autos and the fader are shared
};

inline constexpr std::uint8_t CD_HALF_ME = 4;

}  // namespace mixer
