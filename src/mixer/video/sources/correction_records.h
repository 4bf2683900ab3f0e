// The two kinds of colour correction, as inputs and buses keep them in their state, and the rules that hold
// within one record.
#pragma once

#include "mixer/base/function_ref.h"
#include "mixer/base/le.h"
#include "mixer/core/actuation/value_ref.h"

#include <array>
#include <cstdint>

namespace mixer {

// The proc-amp. All zero is neutral.
struct _TColCorr
{
    // Whether the record changes the picture; also notes that in corrUncalibrate.
    bool CorrectionIsSet();
    // Leaves corrUncalibrate to the next calculation.
    void Reset() { *this = {.corrUncalibrate = corrUncalibrate, .reserved = reserved}; }

    Le<std::int16_t> corrBrightness;
    Le<std::int16_t> corrContrast;
    Le<std::int16_t> corrSaturation;
    Le<std::int16_t> corrBalance;
    std::uint8_t corrColOff = 0;
    std::uint8_t corrUncalibrate = 0;  // bit 0: this record corrects; on a bus, bit 1: it or the input does
    std::array<std::uint8_t, 2> reserved{};
};
static_assert(Record<_TColCorr> && sizeof(_TColCorr) == 12);

enum ERgbCorrColors : int
{
    RGB_RED = 0,
    RGB_GREEN = 1,
    RGB_BLUE = 2
};
inline constexpr std::array kRgbColors{RGB_RED, RGB_GREEN, RGB_BLUE};

// White and gain are two views of one setting; a panel may move either, and the other follows.
struct _TRgbCorr
{
    static constexpr std::int16_t kNeutralWhite = 1023;
    static constexpr std::int16_t kNeutralGain = 2047;
    // A panel sets white from 0 on, but a low lift can take it below that.
    static constexpr Range kStoredWhite{-1024, 3071};
    static constexpr std::uint8_t kAllColors = 0x07;

    void Reset(ERgbCorrColors color);
    void CalculateWhiteFromGain(ERgbCorrColors color);
    // Also pulls white into the range that the gain can reach.
    void CalculateGainFromWhite(ERgbCorrColors color);
    // The same for a stored record under check, except that a gain which already gives the stored white
    // stays: white keeps only half of the gain, and working the gain out again would move it by one.
    void CheckGainAgainstWhite(ERgbCorrColors color);
    // White follows lift and gain again, after a dissolve that moved all three by themselves. True when
    // white moved.
    bool TieWhiteToGain(ERgbCorrColors color);
    // Copies a colour's levels to the colours that follow it, and names each of them to `copied`.
    void Synchronize(ERgbCorrColors color, bool traced, FunctionRef<void(ERgbCorrColors)> copied);
    // A bit for each colour that is on and not neutral; also notes that in `uncalibrate`.
    int CorrectionIsSet();

    std::array<Le<std::int16_t>, 3> lift{};
    std::array<Le<std::int16_t>, 3> white{};
    std::array<Le<std::int16_t>, 3> gain{};
    std::array<Le<std::int16_t>, 3> gamma{};
    std::array<std::uint8_t, 3> on{};
    std::array<std::uint8_t, 3> uncalibrate{};  // as corrUncalibrate
    std::uint8_t colorSyncMask = 0;             // the colours that follow a change of another
    std::uint8_t reserved = 0;
};
static_assert(Record<_TRgbCorr> && sizeof(_TRgbCorr) == 32);

inline constexpr std::uint8_t kUncalibrateBits = 0x03;

// The check of a status or mask byte: stray bits go without counting as a fault.
int CheckCorrectionBits(std::uint8_t& field, std::uint8_t mask, bool init);

// The third argument of SystemEvent::InputCorrectionChanged.
enum class CorrectionChange
{
    ProcAmp = 1,
    Rgb = 2,
    Both = 3
};

constexpr bool Includes(CorrectionChange change, CorrectionChange part)
{
    return (static_cast<int>(change) & static_cast<int>(part)) != 0;
}

}  // namespace mixer
