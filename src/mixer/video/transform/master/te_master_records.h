// The records of a bank's transform master that leave the frame: the header of an effect, which every effect
// file carries byte for byte, and the master's operational record in the state area, which memories and
// state files copy. Plain data; no lock.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace mixer {

// Effect numbers of a bank.
inline constexpr int kTEUserEffects = 100;     // 0 to 99
inline constexpr int kTEDefaultEffect = 100;   // also "no effect" in the current-effect fields
inline constexpr int kTESourceBackup = 101;    // the clipboard: the source of the last effect action
inline constexpr int kTEDestBackup = 102;      // the destination of the last action as it was
inline constexpr int kTEEffectSlots = 103;     // 0 to 102
inline constexpr int kTENoEffect = 103;        // in the histories and the global levels' fields
inline constexpr int kTEAllEffectsFile = 104;  // the header file of all effects

// Effect-file versions: dates written as decimal yymmdd.
inline constexpr std::uint32_t vIZ_EFF_FileVer1 = 30627;
inline constexpr std::uint32_t vIZ_EFF_FileVer2 = 40205;
inline constexpr std::uint32_t vIZ_EFF_FileVer3 = 40315;
inline constexpr std::uint32_t vIZ_EFF_FileVer4 = 40415;
inline constexpr std::uint32_t vIZ_EFF_FileVer5 = 40723;
inline constexpr std::uint32_t vIZ_EFF_FileVer6 = 50318;
inline constexpr std::uint32_t vIZ_EFF_FileVer7 = 60313;
inline constexpr std::uint32_t vIZ_EFF_FileVer8 = 60616;
inline constexpr std::uint32_t vIZ_EFF_FileVer9 = 60714;
inline constexpr std::uint32_t vIZ_EFF_FileVer10 = 61107;
inline constexpr std::uint32_t vIZ_EFF_FileVer11 = 61130;
inline constexpr std::uint32_t vIZ_EFF_FileVer12 = 61207;
inline constexpr std::uint32_t vIZ_EFF_FileVer13 = 70328;
inline constexpr std::uint32_t vIZ_EFF_FileVerCurrent = vIZ_EFF_FileVer13;

// The header file of all effects has versions of its own.
inline constexpr std::uint32_t kTL_EFF_InfoFileVer = 31010;
inline constexpr std::uint32_t kTL_EFF_InfoFileVer2 = 50318;
inline constexpr std::uint32_t kTL_EFF_InfoFileCurrent = kTL_EFF_InfoFileVer2;

// The header of one effect slot.
struct CTEMasterRegHdr
{
    static constexpr std::uint16_t kAllLevels = 0x00FF;
    static constexpr float kCarriedDefault = 300.0F;
    static constexpr std::size_t kNameSize = 32;

    Le<std::uint32_t> Version{vIZ_EFF_FileVerCurrent};
    Le<std::uint16_t> reserved1;
    Le<std::uint16_t> RegNum{kTEDefaultEffect};
    Le<std::uint16_t> Enables{kAllLevels};
    Le<std::uint16_t> MasterKFcount;
    Le<float> carried{kCarriedDefault};  // travels with the effect, otherwise unused
    std::array<Le<std::uint16_t>, 2> reserved2{};
    std::array<char, kNameSize> Name{'-'};
    std::uint8_t PlaybackMode = 0;
    std::uint8_t Lock = 0;
    std::uint8_t UsePriorities = 1;
    std::uint8_t SavedVelquorMode = 0;

    // Back to the reset values, for the slot's own number only; the name keeps its tail.
    bool reset(int effect);
    std::uint16_t getRegNum() const { return RegNum; }
    // The name ends at its last byte, whatever a file gave.
    void terminateName() { Name.back() = '\0'; }
    bool hasResetName() const { return Name[0] == '-' && Name[1] == '\0'; }
};
static_assert(Record<CTEMasterRegHdr> && sizeof(CTEMasterRegHdr) == 56);
static_assert(offsetof(CTEMasterRegHdr, RegNum) == 6 && offsetof(CTEMasterRegHdr, Name) == 20 &&
              offsetof(CTEMasterRegHdr, PlaybackMode) == 52);

// The master's record in the state area.
struct TTEMasterOper
{
    static constexpr std::int16_t kFullPosition = 32767;

    std::uint8_t mEffectNumber = kTEDefaultEffect;
    std::uint8_t AutoRun = 0;
    std::array<std::uint8_t, 2> reserved{};
    std::array<Le<std::int16_t>, 4> mEffectPosHist{};  // [0] the current effect: 0 to 32767 of its duration
    std::array<std::uint8_t, 4> mEffectNumHist{kTENoEffect, kTENoEffect, kTENoEffect, kTENoEffect};
};
static_assert(Record<TTEMasterOper> && sizeof(TTEMasterOper) == 16);
static_assert(offsetof(TTEMasterOper, mEffectPosHist) == 4 && offsetof(TTEMasterOper, mEffectNumHist) == 12);

}  // namespace mixer
