#include "mixer/video/sources/correction_records.h"

#include "mixer/core/messaging/keyword.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

// How far above half the lift the full gain takes white.
constexpr int kWhiteSpan = 2047;

std::int16_t Limited(int value, Range range)
{
    return static_cast<std::int16_t>(std::clamp(value, range.min, range.max));
}

// Halving loses the last step, so that the top of the scale could never be reached.
std::int16_t SnappedToTop(int white)
{
    const int top = _TRgbCorr::kStoredWhite.max;
    return static_cast<std::int16_t>(white == top - 1 ? top : white);
}

std::int16_t WhiteOf(int lift, int gain)
{
    return SnappedToTop(lift / 2 + gain / 2);
}

}  // namespace

int CheckCorrectionBits(std::uint8_t& field, std::uint8_t mask, bool init)
{
    field = init ? 0 : field & mask;
    return init ? CHK_INIT_OK : CHK_OK;
}

bool _TColCorr::CorrectionIsSet()
{
    corrUncalibrate = corrColOff != 0 || corrBrightness != 0 || corrContrast != 0 || corrSaturation != 0 ||
                      corrBalance != 0;
    return corrUncalibrate != 0;
}

void _TRgbCorr::Reset(ERgbCorrColors color)
{
    lift[color] = 0;
    white[color] = kNeutralWhite;
    gain[color] = kNeutralGain;
    gamma[color] = 0;
}

void _TRgbCorr::CalculateWhiteFromGain(ERgbCorrColors color)
{
    gain[color] = Limited(gain[color], kUnipolar);
    lift[color] = Limited(lift[color], kBipolar);
    white[color] = WhiteOf(lift[color], gain[color]);
}

void _TRgbCorr::CalculateGainFromWhite(ERgbCorrColors color)
{
    lift[color] = Limited(lift[color], kBipolar);
    const int black = lift[color] / 2;
    white[color] = SnappedToTop(Limited(Limited(white[color], kStoredWhite), {black, black + kWhiteSpan}));
    // The exact inverse of the white above, whose halves are cut toward zero: a start works each of the two
    // out from the other again, and must move neither. Worked out as 2·white − lift + 1, an odd negative lift
    // would raise white by one at every start.
    const int wanted = 2 * (white[color] - black) + (lift[color] % 2 == 0 ? 1 : 0);
    gain[color] = Limited(wanted <= 1 ? 0 : wanted, kUnipolar);
}

void _TRgbCorr::CheckGainAgainstWhite(ERgbCorrColors color)
{
    const int stored = gain[color];
    CalculateGainFromWhite(color);
    if (stored >= kUnipolar.min && stored <= kUnipolar.max && WhiteOf(lift[color], stored) == white[color]) {
        gain[color] = static_cast<std::int16_t>(stored);
    }
}

bool _TRgbCorr::TieWhiteToGain(ERgbCorrColors color)
{
    const std::int16_t before = white[color];
    CalculateWhiteFromGain(color);
    return white[color] != before;
}

void _TRgbCorr::Synchronize(ERgbCorrColors color, bool traced, FunctionRef<void(ERgbCorrColors)> copied)
{
    if (traced) {
        os::printf("\n\n%s\nsrcColor=%i", "CheckAndDriveColorSynchronization", color);
    }
    for (const ERgbCorrColors other : kRgbColors) {
        if (traced) {
            os::printf("\n check to %i, syncMask=%02x", other, colorSyncMask);
        }
        if (other == color || (colorSyncMask >> other & 1) == 0) {
            continue;
        }
        if (traced) {
            os::printf("\n copy to %i", other);
        }
        lift[other] = lift[color];
        white[other] = white[color];
        gain[other] = gain[color];
        gamma[other] = gamma[color];
        copied(other);
    }
}

int _TRgbCorr::CorrectionIsSet()
{
    int active = 0;
    for (const ERgbCorrColors color : kRgbColors) {
        const bool neutral = lift[color] == 0 && white[color] == kNeutralWhite &&
                             gain[color] == kNeutralGain && gamma[color] == 0;
        uncalibrate[color] = on[color] != 0 && !neutral;
        active |= uncalibrate[color] << color;
    }
    return active;
}

}  // namespace mixer
