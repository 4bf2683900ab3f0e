#include "mixer/video/keyer/matte/color_limiter.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mixer {
namespace {

constexpr int kHues = 4096;
constexpr int kUnitySlope = 8192;
constexpr int kTo8Bits = 4;
constexpr int kWhite = 255;
constexpr int kMidGrey = 127;

// A third of white: how far a composite signal may go below black and, at the full limit level, above white.
constexpr int kHeadroom = 84;
constexpr int kLowerBound = -kHeadroom;

int tolerance = 2;
SHELL_VARIABLE(tolerance, "the colour limiter ignores corrections up to this size, in 8-bit steps");

int test_begrenz = 0;
SHELL_VARIABLE(test_begrenz, "not 0: the colour limiter prints its steps, until it is next initialised");

// From the BT.601 gamut.
Win_par MakeRow(int hueIndex)
{
    constexpr double kChromaUnits = 446.25;  // to the normalised colour-difference amplitude
    constexpr double kSlope = kWhite / kChromaUnits * kUnitySlope;
    const auto rounded = [](double value) { return static_cast<int>(std::lround(value)); };

    const double angle = 2 * std::numbers::pi * hueIndex / kHues;
    const double red = 1.402 * std::sin(angle);
    const double blue = 1.772 * std::cos(angle);
    const double green = -0.344136 * std::cos(angle) - 0.714136 * std::sin(angle);
    const auto [low, high] = std::minmax({red, green, blue});
    return {.cornerChroma = rounded(kChromaUnits / (high - low)),
            .cornerLum = rounded(kWhite * -low / (high - low)),
            .compositeSlope = rounded(std::hypot(0.493 * blue, 0.877 * red) * kSlope),
            .lowerSlope = rounded(-low * kSlope),
            .upperSlope = rounded(-high * kSlope)};
}

const std::array<Win_par, kHues> kRows = [] {
    std::array<Win_par, kHues> rows;
    for (int hueIndex = 0; hueIndex < kHues; ++hueIndex) {
        rows[hueIndex] = MakeRow(hueIndex);
    }
    return rows;
}();

// A small correction is not worth losing the four low bits of the operator's value.
bool TakeCorrection(std::int16_t& value, int corrected)
{
    if (std::abs(corrected - (value >> kTo8Bits)) <= tolerance) {
        return false;
    }
    value = static_cast<std::int16_t>(corrected << kTo8Bits);
    return true;
}

}  // namespace

const Win_par& Wp(int hueIndex)
{
    return kRows[hueIndex & (kHues - 1)];
}

void CColorLimiter::InitBegrenz()
{
    m_onCorner = false;
    test_begrenz = 0;
}

int CColorLimiter::Limit(std::int16_t hue, std::int16_t& chroma, std::int16_t& lum, int limitLevel,
                         LimitComponentType changed, bool init)
{
    if (init) {
        InitBegrenz();
    }
    m_upperBound = (limitLevel >> kTo8Bits) * kHeadroom / kWhite + kWhite;

    // A matte's hue turns the other way round than the table's.
    MATTE_TYP color{(kHues - 1 - hue) & (kHues - 1), chroma >> kTo8Bits, lum >> kTo8Bits};
    BerechneGrenzwerte(color, changed);

    return (TakeCorrection(chroma, color.chroma) ? CHROMA_CORRECTED : 0) |
           (TakeCorrection(lum, color.lum) ? LUM_CORRECTED : 0);
}

void CColorLimiter::BerechneGrenzwerte(MATTE_TYP& color, LimitComponentType changed)
{
    const Win_par& row = Wp(color.hue);
    switch (changed) {
    case LimitComponentType::Hue:
        FollowHue(color, row);
        break;
    case LimitComponentType::Chroma:
        ChrMaxCalc(color, row);
        break;
    case LimitComponentType::Luminance:
        FollowLuminance(color, row);
        break;
    }
}

void CColorLimiter::FollowHue(MATTE_TYP& color, const Win_par& row) const
{
    const int maxChroma = ChrTest(row, color.lum);
    if (test_begrenz != 0) {
        os::printf("CColorLimiter : -BG- Hue=%d Chr=%d Lum=%d Cmax=%d\n", color.hue, color.chroma, color.lum,
                   maxChroma);
    }
    if (!m_onCorner) {
        color.chroma = std::min(color.chroma, maxChroma);
        return;
    }
    const LumWindow window = LumTest(row, color.chroma);
    const bool cornerIsCutOff = row.cornerChroma > window.crossChroma;
    color.chroma = cornerIsCutOff ? window.crossChroma : row.cornerChroma;
    color.lum = cornerIsCutOff ? window.crossLum : row.cornerLum;
}

// The luminance is what the operator has just set, so the chroma gives way first.
void CColorLimiter::FollowLuminance(MATTE_TYP& color, const Win_par& row)
{
    const LumWindow window = LumTest(row, color.chroma);
    if (color.lum < window.min || color.lum > window.max) {
        color.chroma = ChrTest(row, color.lum);
    }
    ChrMaxCalc(color, row);
}

// Keeps as much of the chroma as any luminance allows, and moves the luminance there.
void CColorLimiter::ChrMaxCalc(MATTE_TYP& color, const Win_par& row)
{
    const int highest = std::min(LumTest(row, color.chroma).crossChroma, row.cornerChroma);
    const int maxAtThisLum = ChrTest(row, color.lum);
    color.chroma = std::min(color.chroma, highest);
    m_onCorner = color.chroma == highest;
    if (color.chroma >= maxAtThisLum) {
        const LumWindow window = LumTest(row, color.chroma);
        color.lum = std::max(std::min(color.lum, window.max), window.min);
    }
}

// The largest legal chroma at a luminance.
int CColorLimiter::ChrTest(const Win_par& row, int lum) const
{
    const int rgb = lum < row.cornerLum ? lum * kUnitySlope / row.lowerSlope
                                        : (lum - kWhite) * kUnitySlope / row.upperSlope;
    const int room = lum <= kMidGrey ? lum - kLowerBound : m_upperBound - lum;
    const int composite = room * kUnitySlope / row.compositeSlope;
    const int result = std::min({rgb, composite, row.cornerChroma});
    if (test_begrenz != 0) {
        os::printf("CColorLimiter : -CT- RGB=%d,PAL=%d,ECK=%d,RES=%d\n", rgb, composite, row.cornerChroma,
                   result);
    }
    return result;
}

CColorLimiter::LumWindow CColorLimiter::LumTest(const Win_par& row, int chroma) const
{
    const auto lowerEdge = [&](int at) { return at * row.lowerSlope / kUnitySlope; };
    const auto upperEdge = [&](int at) { return at * row.upperSlope / kUnitySlope + kWhite; };
    const int excursion = chroma * row.compositeSlope / kUnitySlope;

    LumWindow window{.min = std::max(lowerEdge(chroma), kLowerBound + excursion),
                     .max = std::min(upperEdge(chroma), m_upperBound - excursion)};
    // A bright corner is cut off by the upper bound, a dark one by the lower.
    if (row.cornerLum > kMidGrey) {
        window.crossChroma = m_upperBound * kUnitySlope / (row.lowerSlope + row.compositeSlope);
        window.crossLum = lowerEdge(window.crossChroma);
    } else {
        window.crossChroma = (kLowerBound - kWhite) * kUnitySlope / (row.upperSlope - row.compositeSlope);
        window.crossLum = upperEdge(window.crossChroma);
    }
    return window;
}

}  // namespace mixer
