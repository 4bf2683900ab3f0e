// The data that the environment object shares with its driver, the genlock console and the listeners of its
// announcements. The object owns all three records; they are touched under the video-object lock.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

enum ETallyType : std::uint8_t
{
    TALLY_TYPE_RED,
    TALLY_TYPE_GREEN,
    TALLY_TYPE_YELLOW
};

constexpr int kNumTallyColors = 3;
constexpr int kNumSerialTallyOutBits = 120;
constexpr int kNumSerialTallyInBits = 40;

constexpr std::uint16_t kMaxSerialTallyBit = 511;

// Black and the 96 inputs.
constexpr int kNumPatchPanelEntries = 97;

// The default table, then the program buses of the four banks, then their preset buses.
constexpr int kNumSubstitutionEntries = 9;

// Tables count from 1, and 0 is none. A bus may also follow the default entry.
constexpr std::uint8_t kLastSubstitutionTable = 15;
constexpr std::uint8_t kSubstituteAsDefault = 16;

constexpr int kNumAssignableWipeGenerators = 2;

enum ESyncInput : std::uint8_t
{
    SYNC_ANALOG,
    SYNC_ANALOG_RP154,
    SYNC_DIGITAL,
    SYNC_RESERVED
};

// Where the signal on aux input 1 lies against the frame's own timing, in lines and samples.
struct _TAux1Timing
{
    Le<std::int16_t> v;
    Le<std::int16_t> h;
};

// The window within which an input is taken as synchronous.
struct _TPhasingRange
{
    Le<std::int16_t> lowPixel;
    Le<std::int16_t> lowLine;
    Le<std::int16_t> highPixel;
    Le<std::int16_t> highLine;
    Le<std::int16_t> totalPixelsPerLine;
};

// What the driver measures. The three standards are EVideoStandard codes.
struct _TMfEnvrnmVolatile
{
    _TAux1Timing aux1Timing;
    Le<std::uint16_t> extRef_0;  // the reference as detected now; 0 without one
    Le<std::uint16_t> extRef;    // the last reference that was detected; the automatic standard follows it
    Le<std::uint16_t> currentStandard;
    _TPhasingRange phasingRange;
};

static_assert(sizeof(_TMfEnvrnmVolatile) == 20 && Record<_TMfEnvrnmVolatile>);

// Intermediate results of the genlock calculation, for the adjustment console.
struct _TGenlockPhaseInternals
{
    std::int32_t vShft = 0;
    std::int32_t hShft = 0;
    std::uint8_t r295 = 0;
    std::uint8_t r296 = 0;
    std::int32_t vofst = 0;
    std::int32_t pxlperline = 0;
    std::int32_t vTiming = 0;
    std::int32_t hTiming = 0;
};

template <std::size_t Bits>
using SerialTallyRow = std::array<Le<std::uint16_t>, Bits>;

// The object's block in the environment state area.
struct _TMfEnvrnmEnvironment
{
    Le<std::int16_t> genlockPhase;
    std::array<std::uint8_t, kNumAssignableWipeGenerators> wipGenInstall{};  // 0 serves bank PP, 1 bank ME1
    Le<std::uint16_t> standard;                                              // 0 follows the reference
    std::uint8_t syncInputSelect = SYNC_ANALOG;
    std::uint8_t digitalRefInputHDStd = 0;
    std::uint8_t segmentedFrame = 0;
    std::uint8_t enh525VBlanking = 0;
    std::uint8_t inputPatchPanelActive = 0;
    std::uint8_t spare1 = 0;
    std::array<std::uint8_t, kNumPatchPanelEntries>
        inputPatchPanelTab{};  // physical input of each logical one
    std::uint8_t digitalRefInput = 0;
    std::array<std::uint8_t, 48> reserved{};
    std::uint8_t autoStandardPreselectIsHD = 0;
    std::uint8_t serialTallyAssignActive = 0;
    std::array<SerialTallyRow<kNumSerialTallyOutBits>, kNumTallyColors> serialTallyAssignTab{};
    std::uint8_t syncInputSelectMultiStdHD = SYNC_ANALOG;
    std::array<std::uint8_t, 2> spare2{};
    std::uint8_t serialTallyInAssignActive = 0;
    std::array<SerialTallyRow<kNumSerialTallyInBits>, kNumTallyColors> serialTallyInAssignTab{};
    std::array<std::uint8_t, kNumSubstitutionEntries> inputSubstitution{};
    std::uint8_t spare3 = 0;
};

static_assert(sizeof(_TMfEnvrnmEnvironment) == 1134 && Record<_TMfEnvrnmEnvironment>);
static_assert(offsetof(_TMfEnvrnmEnvironment, inputPatchPanelTab) == 12);
static_assert(offsetof(_TMfEnvrnmEnvironment, autoStandardPreselectIsHD) == 158);
static_assert(offsetof(_TMfEnvrnmEnvironment, serialTallyInAssignTab) == 884);
static_assert(offsetof(_TMfEnvrnmEnvironment, inputSubstitution) == 1124);

}  // namespace mixer
