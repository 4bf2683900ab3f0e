/*
 * Turns hue, brightness and saturation into Y, Pb and Pr codes through tables that hold the
 * fullest colour of 720 hues. The tables are filled once at start-up; a conversion then picks an
 * entry with EntryOf, scales it in Convert and, for integer results, truncates it in CodeOf. The
 * free functions keep colorimetry, algorithm and levels in file-wide variables, and
 * MatteHsbToYprpb refuses until a colorimetry is set. CMatte objects share the tables and Convert,
 * but take the colorimetry from their subclass and the levels from static members, so neither
 * group's settings affect the other.
 */
#include "mixer/video/keyer/matte/matte_limit.h"

#include "platform/io/console.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace mixer {
namespace {

constexpr int kMatteLimitTableSize = 720;
constexpr float kFullTurn = 360;
constexpr float kEntriesPerDegree = kMatteLimitTableSize / kFullTurn;

constexpr double kLumaCodes = kMatteWhite - kMatteBlack;
constexpr double kChromaCodes = 896;

using LimitTable = std::array<MatteLimitEntry, kMatteLimitTableSize>;

struct LumaWeights
{
    // The three weights add up to 1, so green follows from the other two: 0.587 for BT.601.
    double Green() const { return 1 - red - blue; }

    double red = 0;
    double blue = 0;
};

constexpr LumaWeights kBt601{0.299, 0.114};
constexpr LumaWeights kBt709{0.2126, 0.0722};

struct Rgb
{
    double r = 0;
    double g = 0;
    double b = 0;
};

double LumaOf(Rgb color, LumaWeights weights)
{
    return weights.red * color.r + weights.Green() * color.g + weights.blue * color.b;
}

double AngleOf(int entry)
{
    return 2 * std::numbers::pi * entry / kMatteLimitTableSize;
}

// The colour of a hue whose largest component is 1 and whose smallest is 0. The hue counts from B-Y to R-Y.
Rgb MostSaturated(double angle, LumaWeights weights)
{
    const double r = std::sin(angle);
    const double b = std::cos(angle);
    // Sine and cosine stand for R-Y and B-Y at luma 0; this solves the luma equation for G-Y. With
    // BT.601 at angle 0, r is 0, b is 1 and g is -0.194.
    const double g = -(weights.red * r + weights.blue * b) / weights.Green();
    const auto [low, high] = std::minmax({r, g, b});
    // Shifts and stretches the three to run from 0 to 1; the example above becomes 0.163, 0 and 1.
    // Their weighted sum is 0 and r and b are never both 0, so high and low always differ.
    return {(r - low) / (high - low), (g - low) / (high - low), (b - low) / (high - low)};
}

// By how much a colour must be dimmed for a composite signal, which is always coded with BT.601 luma.
double CompositeFactor(Rgb color)
{
    constexpr double kHighestPeak = 45.0 / 37.0;
    constexpr double kWeightU = 0.492111;
    constexpr double kWeightV = 0.877283;

    const double luma = LumaOf(color, kBt601);
    // Luma plus the length of the chroma vector. Yellow (1, 1, 0) has luma 0.886 and peak 1.333,
    // so its factor is 1.216 / 1.333 = 0.912; a colour below the limit keeps factor 1.
    const double peak = luma + std::hypot(kWeightU * (color.b - luma), kWeightV * (color.r - luma));
    return std::min(1.0, kHighestPeak / peak);
}

struct GamutTables
{
    explicit GamutTables(LumaWeights weights)
    {
        for (int i = 0; i < kMatteLimitTableSize; ++i) {
            const Rgb color = MostSaturated(AngleOf(i), weights);
            const double luma = LumaOf(color, weights);
            // The divisors bring each colour difference to half the chroma range at its extreme:
            // pure red in BT.601 has r - luma = 0.701, hence Pr = 896 * 0.701 / 1.402 = 448.
            const MatteLimitEntry full{kLumaCodes * luma,
                                       kChromaCodes * (color.r - luma) / (2 * (1 - weights.red)),
                                       kChromaCodes * (color.b - luma) / (2 * (1 - weights.blue))};
            // One factor for all three values keeps the hue and the ratio of chroma to luma; the
            // colour only moves towards black.
            const double factor = CompositeFactor(color);
            decoded[i] = full;
            composite[i] = {full.Y * factor, full.Pr * factor, full.Pb * factor};
        }
    }

    LimitTable decoded;
    LimitTable composite;
};

// A circle of radius 448 in the Pr/Pb plane: the same amplitude for each hue, whether or not R, G
// and B stay within 0 to 1.
LimitTable MakeUnlimitedTable()
{
    LimitTable table;
    for (int i = 0; i < kMatteLimitTableSize; ++i) {
        const double amplitude = kChromaCodes / 2;
        table[i] = {kLumaCodes / 2, amplitude * std::sin(AngleOf(i)), amplitude * std::cos(AngleOf(i))};
    }
    return table;
}

const GamutTables kMatteTables601(kBt601);
const GamutTables kMatteTables709(kBt709);
const LimitTable UnlimMatteTable = MakeUnlimitedTable();

struct Levels
{
    float whiteFromBlack = kMatteWhite - kMatteBlack;
    float black = kMatteBlack;
    float prPbOffset = kMatteChromaZero;
};

// While this is None, MatteHsbToYprpb refuses. SetMatteLimColorimetry does not accept None, so
// there is no way back to it.
eMatteLimColorimetry selectedColorimetry = eMatteLimColorimetry::None;
eMatteLimAlgorithm selectedAlgorithm = eMatteLimAlgorithm::DecodedRgb;
Levels selectedLevels;

bool IsHue(float degrees)
{
    // 360 is refused, not wrapped to 0, and NaN fails the comparisons too.
    return degrees >= 0 && degrees < kFullTurn;
}

std::optional<eMatteLimAlgorithm> AlgorithmOf(eMatteLimiterType type)
{
    // The two enumerations are numbered differently, ReducedChroma being 1 in one and 3 in the
    // other, so a cast would pick the wrong algorithm. A number without a case, such as 3, ends in
    // the empty result.
    switch (type) {
    case eMatteLimiterType::DecodedRgb:
        return eMatteLimAlgorithm::DecodedRgb;
    case eMatteLimiterType::ReducedChroma:
        return eMatteLimAlgorithm::ReducedChroma;
    case eMatteLimiterType::Composite:
        return eMatteLimAlgorithm::Composite;
    case eMatteLimiterType::Unlimited:
        return eMatteLimAlgorithm::Unlimited;
    }
    return std::nullopt;
}

bool HasGamut(eMatteLimAlgorithm algorithm)
{
    return algorithm == eMatteLimAlgorithm::DecodedRgb || algorithm == eMatteLimAlgorithm::Composite;
}

const MatteLimitEntry& EntryOf(float hue, eMatteLimColorimetry colorimetry, eMatteLimAlgorithm algorithm)
{
    // Rounds to the nearest half degree: 135.3 gives 271.1 and so entry 271. From 359.75 upwards
    // this reaches 720, one past the end, which the next line holds at 719. A hue out of range
    // gets entry 0, so callers that must refuse it test IsHue themselves.
    const int nearest = IsHue(hue) ? static_cast<int>(hue * kEntriesPerDegree + 0.5) : 0;
    const int index = std::min(nearest, kMatteLimitTableSize - 1);
    if (!HasGamut(algorithm)) {
        return UnlimMatteTable[index];
    }
    const GamutTables& tables =
        colorimetry == eMatteLimColorimetry::Bt709 ? kMatteTables709 : kMatteTables601;
    return algorithm == eMatteLimAlgorithm::Composite ? tables.composite[index] : tables.decoded[index];
}

// Falls from 1 in the middle tones to 0.4 at white and to 0.66 at black.
double ChromaReduction(double brightness)
{
    constexpr double kBright = 0.7;
    constexpr double kAtWhite = 0.4;
    constexpr double kDark = 0.17;
    constexpr double kAtBlack = 0.66;

    // Both slopes meet 1 at their thresholds, so chroma does not jump there. Brightness 0.85 gives
    // 0.7, and 0.05 gives 0.76.
    if (brightness > kBright) {
        return (1 - brightness) * 2 + kAtWhite;
    }
    return brightness < kDark ? brightness * 2 + kAtBlack : 1;
}

struct Components
{
    float y = 0;
    float pr = 0;
    float pb = 0;
};

// With a gamut, saturation mixes the hue's fullest colour with the grey of the same brightness. Without one,
// brightness is the luminance itself.
Components Convert(MatteColor color, const MatteLimitEntry& entry, eMatteLimAlgorithm algorithm,
                   Levels levels)
{
    float share = color.saturation;
    float luma = levels.whiteFromBlack * color.brightness;
    // With brightness and saturation both 0.5, share is 0.25 and grey is 219. An entry with Y 262
    // and Pr 448 then gives 65.5 + 219 + 64 = 348.5 for y and 112 + 512 = 624 for pr at the
    // default levels.
    if (HasGamut(algorithm)) {
        share = color.brightness * color.saturation;
        const float grey = (1 - color.saturation) * levels.whiteFromBlack * color.brightness;
        luma = static_cast<float>(entry.Y) * share + grey;
    } else if (algorithm == eMatteLimAlgorithm::ReducedChroma) {
        share = static_cast<float>(ChromaReduction(color.brightness) * color.saturation);
    }
    return {luma + levels.black, share * static_cast<float>(entry.Pr) + levels.prPbOffset,
            share * static_cast<float>(entry.Pb) + levels.prPbOffset};
}

// Truncates; a negative value comes in two's complement.
std::uint16_t CodeOf(float value)
{
    // Converting a float to an integer that cannot hold it is undefined, so huge values and NaN
    // become 0. Going through 32 signed bits keeps negatives defined: -3.7 becomes -3 and then
    // 0xFFFD.
    constexpr float kBeyondAnyCode = 1e9f;
    return static_cast<std::uint16_t>(std::abs(value) < kBeyondAnyCode ? static_cast<std::int32_t>(value)
                                                                       : 0);
}

}  // namespace

bool SetMatteLimColorimetry(eMatteLimColorimetry colorimetry)
{
    if (colorimetry != eMatteLimColorimetry::Bt601 && colorimetry != eMatteLimColorimetry::Bt709) {
        return false;
    }
    selectedColorimetry = colorimetry;
    return true;
}

eMatteLimColorimetry GetMatteLimColorimetry()
{
    return selectedColorimetry;
}

bool SetMatteLimAlgorithm(eMatteLimAlgorithm algorithm)
{
    // The range test relies on the algorithms being numbered without a gap.
    if (algorithm < eMatteLimAlgorithm::DecodedRgb || algorithm > eMatteLimAlgorithm::Unlimited) {
        return false;
    }
    selectedAlgorithm = algorithm;
    return true;
}

eMatteLimAlgorithm GetMatteLimAlgorithm()
{
    return selectedAlgorithm;
}

void SetMatteLimOffsets(int white, int black, int prPbOffset)
{
    // White is kept as its distance from black, the factor that Convert applies to brightness: 940
    // and 64 give 876.
    selectedLevels = {static_cast<float>(white - black), static_cast<float>(black),
                      static_cast<float>(prPbOffset)};
}

bool MatteHsbToYprpb(float hue, float brightness, float saturation, float& y, float& pr, float& pb)
{
    if (!IsHue(hue) || selectedColorimetry == eMatteLimColorimetry::None) {
        return false;
    }
    const MatteLimitEntry& entry = EntryOf(hue, selectedColorimetry, selectedAlgorithm);
    const Components result =
        Convert({brightness, saturation, hue}, entry, selectedAlgorithm, selectedLevels);
    y = result.y;
    pr = result.pr;
    pb = result.pb;
    return true;
}

void genMatte(const MatteColor& color, YUVcomponents& out, eMatteLimiterType mode)
{
    const std::optional<eMatteLimAlgorithm> algorithm = AlgorithmOf(mode);
    if (!algorithm) {
        os::printf("Incorrect matte limit mode.\n");
        return;
    }
    // Both selections outlast the call, so a later MatteHsbToYprpb uses them until others are set.
    // The levels remain those of the free SetMatteLimOffsets.
    SetMatteLimColorimetry(eMatteLimColorimetry::Bt601);
    SetMatteLimAlgorithm(*algorithm);

    // Stays zero when the conversion refuses; out is still written then, with 0 and not with the
    // codes of black.
    Components result;
    if (!MatteHsbToYprpb(color.hue, color.brightness, color.saturation, result.y, result.pr, result.pb)) {
        os::printf("Something wrong with the colors.\n");
    }
    out = {.Y = CodeOf(result.y), .U = CodeOf(result.pb), .V = CodeOf(result.pr)};
}

void CMatte::setMatte(float hue, float saturation, float brightness, eMatteLimiterType type)
{
    m_color = {.brightness = std::min(brightness, 1.0f),
               .saturation = std::min(saturation, 1.0f),
               .hue = IsHue(hue) ? hue : 0};
    // Unlimited is numbered above Composite and so becomes DecodedRgb here; SetMatteLimitType does
    // accept it.
    m_type = type <= eMatteLimiterType::Composite ? type : eMatteLimiterType::DecodedRgb;
}

bool CMatte::SetMatteLimitType(eMatteLimiterType type)
{
    if (type > eMatteLimiterType::Unlimited) {
        return false;
    }
    m_type = type;
    return true;
}

void CMatte::SetMatteLimOffsets(int white, int black, int prPbOffset)
{
    // These are static members, so the change reaches existing objects of both colorimetries with
    // their next conversion.
    mWhiteFromBlack = static_cast<float>(white - black);
    mBlack = static_cast<float>(black);
    mPrPbOffset = static_cast<float>(prPbOffset);
}

bool CMatte::getMatteComponents(std::uint16_t& y, std::uint16_t& cb, std::uint16_t& cr) const
{
    return getComponents(y, cb, cr, mBlack, mPrPbOffset);
}

bool CMatte::getMatteComponentsWithoutOffset(std::uint16_t& y, std::uint16_t& cb, std::uint16_t& cr) const
{
    // The span from black to white stays, so white is 876 instead of 940 at the default levels.
    return getComponents(y, cb, cr, 0, 0);
}

bool CMatte::getComponents(std::uint16_t& y, std::uint16_t& cb, std::uint16_t& cr, float offsetY,
                           float offsetC) const
{
    // The constructor stores its hue unchecked, and EntryOf would quietly turn a bad one into
    // entry 0, so it is tested first. The virtual call then decides the colorimetry.
    const MatteLimitEntry* entry = IsHue(m_color.hue) ? getMatteLimitTableEntry() : nullptr;
    const std::optional<eMatteLimAlgorithm> algorithm = AlgorithmOf(m_type);
    if (entry == nullptr || !algorithm) {
        return false;
    }
    const Components result = Convert(m_color, *entry, *algorithm, {mWhiteFromBlack, offsetY, offsetC});
    y = CodeOf(result.y);
    cb = CodeOf(result.pb);
    cr = CodeOf(result.pr);
    return true;
}

const MatteLimitEntry* CMatte::EntryIn(eMatteLimColorimetry colorimetry) const
{
    const std::optional<eMatteLimAlgorithm> algorithm = AlgorithmOf(m_type);
    if (!algorithm) {
        os::printf("Incorrect matte limit mode %d, %s line %d\n", static_cast<int>(m_type), __FILE_NAME__,
                   __LINE__);
        return nullptr;
    }
    // Points into a table of static lifetime: the caller owns nothing, and the entry outlives this
    // object.
    return &EntryOf(m_color.hue, colorimetry, *algorithm);
}

}  // namespace mixer
