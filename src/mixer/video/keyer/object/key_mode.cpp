// The key mode of this frame's keyer, and its levels. The key processor takes a clip-high and a clip-low
// level; the state keeps those in density and cleanup, and clip and gain as a second view of the same slope.
#include "mixer/video/keyer/object/key.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/keyer/object/key_trace.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = KeyKeyword;

// Settles the mode that is displayed and the additive-mix flag, and converts between the two views
// of a slope when a level is handled. The four level handlers share HandleLevel, which gives
// Handle the steps to run after a set, after a check and for driving. Cleanup and density go
// through DetermineCleanDens, which holds the pair to a permitted slope before it derives clip and
// gain; clip and gain go straight to CalcQsdCHiCLoFromCG. A luminance level that enters or leaves
// the band round the centre also runs DetermineKeyMode, because the linear display depends on that
// band. The shared state is *m_state, and changes are reported through SetFeedbackBits.
int keyModeDebug = 0;
SHELL_VARIABLE(keyModeDebug, "not 0: print every key-mode decision of the first PP keyer");

constexpr int kFullScale = 4095;

// The two levels are coded with different zeros. Where clip-low's code is this far above clip-high's, the
// slope is the steepest that the board can make; a little further it would fall.
constexpr int kMaxLevelOverlap = 1021;
// The two levels meet at an overlap of 1023.75, so 1024 is the first whole number at which
// clip-low lies above clip-high. Overlaps of 1022 and 1023 still rise and pass a check
// unconverted; rounding alone can turn a gain of 5 into 1022.
constexpr int kFallingOverlap = 1024;
// The lower end agrees with kMaxLevelOverlap: the gain works out as 2047.5 minus twice the
// overlap, so 1021 gives 5.5, cut to 5.
constexpr Range kGains{5, 4095};

// The keywords of one kind of key.
struct LevelKeywords
{
    Kw cleanup;
    Kw density;
    Kw clip;
    Kw gain;
};

// Indexed by EKeyType, so the rows must keep the order of its values: additive, luminance, chroma.
constexpr std::array<LevelKeywords, 3> kLevelKeywords{{
    {Kw::CleanupAddKey, Kw::DensityAddKey, Kw::ClipAddKey, Kw::GainAddKey},
    {Kw::CleanupLumKey, Kw::DensityLumKey, Kw::ClipLumKey, Kw::GainLumKey},
    {Kw::CleanupChrKey, Kw::DensityChrKey, Kw::ClipChrKey, Kw::GainChrKey},
}};

// Both ends are excluded: a level 19 away from the centre is near it, one 20 away is not.
bool NearCentre(int level)
{
    constexpr int kTolerance = 20;
    return level > kKeyMidLevel - kTolerance && level < kKeyMidLevel + kTolerance;
}

// Clamps before it cuts off the fraction, so a result outside the scale sticks at 0 or 4095.
std::int16_t Limited(double level)
{
    return static_cast<std::int16_t>(std::clamp<double>(level, 0, kFullScale));
}

// Wraps instead of clamping: 4096 would become 0. Clip and gain within 0 to 4095 give results that
// already fit, so the mask changes nothing for them.
std::int16_t Low12Bits(double level)
{
    return static_cast<std::int16_t>(static_cast<int>(level) & kFullScale);
}

}  // namespace

bool CKey::IsLumivexKey() const
{
    const _TKey& key = *m_state;
    return key.FillIsKey() && key.keyMode == MODE_CHROMA && key.keyInvert == 0 && key.fillMatte == 0;
}

// Reads the levels from the record it is given and not from *m_state, because TieInterpolated also
// asks about a record that may not be the live one.
EKeyModes CKey::LuminanceDisplay(const _TKey& key) const
{
    if (IsAmericanizedKey()) {
        return EKeyModes::Luminance;
    }
    constexpr EKeyType kType = KEY_TYPE_LUMINANCE;
    // A nonzero cleanDens makes cleanup and density the pair that counts, otherwise gain and clip
    // do. Both levels of the pair must be near the centre for the key to be linear.
    const bool linear = key.cleanDens[kType] != 0
                            ? NearCentre(key.cleanup[kType]) && NearCentre(key.density[kType])
                            : NearCentre(key.gain[kType]) && NearCentre(key.clip[kType]);
    const bool self = key.FillIsKey() && key.keyInvert == 0 && key.fillMatte == 0 && key.fgdFade == 0;
    return LuminanceKeyDisplay(linear, self);
}

// Whether the key is the linear one is the operator's choice, and stays.
void CKey::DetermineAdditiveKey()
{
    using enum EKeyModes;
    _TKey& key = *m_state;
    const bool modified = key.keyInvert != 0 || key.fillMatte != 0;
    if (key.keyModeDisplay == Additive || key.keyModeDisplay == AdditiveModified) {
        key.keyModeDisplay = modified ? AdditiveModified : Additive;
    } else if (key.keyModeDisplay == LinearAdditive || key.keyModeDisplay == LinearAdditiveModified) {
        key.keyModeDisplay = modified ? LinearAdditiveModified : LinearAdditive;
    }
    // An inverted or matte-filled key is never mixed additively. An americanized key also loses
    // the additive mix while fgdFade is set or when the multiplicative mix is forced.
    m_additiveMix = !modified && !(IsAmericanizedKey() &&
                                   (key.fgdFade != 0 || ForceMultiplicativeOnAmericanizeLinearKey()));
}

void CKey::DetermineKeyMode(EKeyMode fallback)
{
    _TKey& key = *m_state;
    KEY_TRACE(kTraceSteps, "\nCKey::%s\n -MODE=%02x", __func__, key.keyMode);
    // Cleared before the switch, since the luminance and chroma cases do not set them here and
    // would otherwise inherit the flags of the mode before.
    m_patternKey = 0;
    m_additiveMix = 0;
    EndStrayAlignmentPreview();

    switch (key.keyMode) {
    case MODE_CHROMA:
        ChrKeyOpt = HasChromaKeyOption();
        if (!ChrKeyOpt) {
            // The fallback takes over completely: the return skips the border matte and the
            // feedback below.
            FallBackFromKeyMode(fallback);
            return;
        }
        DetermineChromaDisplay();
        break;
    case MODE_LUMINANCE:
        key.keyModeDisplay = LuminanceDisplay(key);
        break;
    case MODE_ADDITIVE:
        DetermineAdditiveKey();
        break;
    case MODE_PATTERN_PRESET:
        m_patternKey = 1;
        key.keyModeDisplay = EKeyModes::PatternPreset;
        break;
    default:
        FallBackFromKeyMode(fallback);
        return;
    }

    // Only the preset pattern has a border.
    patternOn = key.keyMode == MODE_PATTERN_PRESET;
    if (m_pcBorderMatte) {
        m_pcBorderMatte->SetMatteToBlack(patternOn == 0);
    }
    SetFeedbackBits({Kw::KeyModeDisplay, Kw::KeyMode});
    TraceKeyMode();
}

void CKey::TraceKeyMode() const
{
    const _TKey& key = *m_state;
    const auto display = static_cast<unsigned>(key.keyModeDisplay);
    KEY_TRACE(kTraceSteps, " | REAL_MODE=%02x, additiv_Mix=%02x\n", display, m_additiveMix);
    if (keyModeDebug != 0 && m_tCdCo == _TCmdDestObj{Cd::PP, CO_KEY1}) {
        os::printf("\n\nKM=%02x, KMDis=%02x, CplMode=%02x, FSrc=%02x, KSrc=%02x, m_add=%02x", key.keyMode,
                   display, key.coupledMode, key.fillSource.input, key.keySource.input, m_additiveMix);
    }
}

// The slope's centre runs from -1 to 2 and its half width from 0 to 1, on a scale with black at 0 and white
// at 1.
void CKey::CalcQsdCHiCLoFromCG(EKeyType type)
{
    _TKey& key = *m_state;
    const auto centre = static_cast<float>(key.clip[type] * 3.0 / kFullScale - 1);
    const auto halfWidth = static_cast<float>(key.gain[type] * 1.0 / kFullScale);
    // With clip 1365 and gain 4095 the centre is 0 and the half width 1, so density becomes 2047
    // and cleanup 1023, both cut down from a fraction. Converted back, they give clip 1364 and
    // gain 4095.
    key.density[type] = Low12Bits((centre + halfWidth + 1) * kFullScale / 4);
    key.cleanup[type] = Low12Bits((centre - halfWidth + 2) * kFullScale / 4);
    SetFeedbackBits({kLevelKeywords[type].cleanup, kLevelKeywords[type].density});
}

void CKey::CalcQsdCGFromCHiCLo(EKeyType type)
{
    _TKey& key = *m_state;
    const auto high = static_cast<float>((key.density[type] & kFullScale) * 4.0 / kFullScale - 1);
    // The min keeps a falling pair from giving a negative width: low is pulled to high, the gain
    // becomes 0 and the clip follows high.
    const auto low =
        std::min(static_cast<float>((key.cleanup[type] & kFullScale) * 4.0 / kFullScale - 2), high);
    key.clip[type] = Limited(((high + low) / 2 + 1) * kFullScale / 3);
    // Half the width scaled to 4095. Cleanup and density can describe a slope up to 5 wide, but
    // the gain already stops at 4095 for a width of 2, so a later clip or gain change narrows such
    // a slope.
    key.gain[type] = Limited((high - low) * (kFullScale / 2.0));
    SetFeedbackBits({kLevelKeywords[type].clip, kLevelKeywords[type].gain});
}

// The level just handled stays and its partner gives way. For cleanup 3000 and density 1000, a
// cleanup change raises density to 1979, while a density change lowers cleanup to 2021. Clip and
// gain are derived last, from the corrected pair.
void CKey::DetermineCleanDens(EKeyType type, bool adjustDensity)
{
    _TKey::Value& cleanup = m_state->cleanup[type];
    _TKey::Value& density = m_state->density[type];
    if (cleanup - density > kMaxLevelOverlap) {
        if (adjustDensity) {
            density = Limited(cleanup - kMaxLevelOverlap);
        } else {
            cleanup = Limited(density + kMaxLevelOverlap);
        }
    }
    SetFeedbackBits({kLevelKeywords[type].cleanup, kLevelKeywords[type].density});
    CalcQsdCGFromCHiCLo(type);
}

void CKey::SetLevelsToCentre(EKeyType type)
{
    for (_TKey::Triple* levels : {&m_state->cleanup, &m_state->density, &m_state->clip, &m_state->gain}) {
        (*levels)[type] = kKeyMidLevel;
    }
    const LevelKeywords& keywords = kLevelKeywords[type];
    SetFeedbackBits({keywords.cleanup, keywords.density, keywords.clip, keywords.gain});
}

// `convert` brings the other view of the slope in line.
void CKey::HandleLevel(CVideoObjectMsg& msg, EKeyType type, const _TKey::Value& level,
                       const KeywordValue& value, Step convert)
{
    const bool luminance = type == KEY_TYPE_LUMINANCE;
    // Compares addresses, so callers must pass the member of *m_state itself; a copy would never
    // count as the clip.
    const bool isClip = &level == &m_state->clip[type];
    const bool wasNearCentre = NearCentre(level);

    const auto afterSet = [&] {
        convert();
        // The level is a reference and now holds the new value, while wasNearCentre was taken
        // before the set. Moves that stay on one side of the band need no new decision.
        if (luminance && NearCentre(level) != wasNearCentre) {
            DetermineKeyMode();
        }
    };
    const auto afterCheck = [&] {
        // Both conversions round down, so converting sound levels would lower them with every start.
        if (msg.result != CHK_OK || m_state->cleanup[type] - m_state->density[type] >= kFallingOverlap) {
            convert();
        }
        if (luminance && !isClip && !msg.bfd.checkStored) {
            DetermineKeyMode();
        }
    };
    const auto drive = [&] {
        // A luminance level other than the clip is driven with the whole key mode, because it may
        // have changed the mode as well.
        if (luminance && !isClip) {
            DriveKeyMode(true);
        } else {
            DriveClipGainCleanupDensity();
        }
    };
    Handle(msg, value, {.after = afterSet, .afterCheck = afterCheck, .drive = drive});
}

void CKey::HandleCleanup(CVideoObjectMsg& msg, EKeyType type)
{
    _TKey::Value& level = m_state->cleanup[type];
    HandleLevel(msg, type, level, Analog{level, kUnipolar, kKeyMidLevel},
                [&] { DetermineCleanDens(type, true); });
}

void CKey::HandleDensity(CVideoObjectMsg& msg, EKeyType type)
{
    _TKey::Value& level = m_state->density[type];
    HandleLevel(msg, type, level, Analog{level, kUnipolar, kKeyMidLevel},
                [&] { DetermineCleanDens(type, false); });
}

void CKey::HandleClip(CVideoObjectMsg& msg, EKeyType type)
{
    _TKey::Value& level = m_state->clip[type];
    HandleLevel(msg, type, level, Analog{level, kUnipolar, kKeyMidLevel}, [&] { CalcQsdCHiCLoFromCG(type); });
}

void CKey::HandleGain(CVideoObjectMsg& msg, EKeyType type)
{
    _TKey::Value& level = m_state->gain[type];
    // A newly set gain starts at 5, but CalcQsdCGFromCHiCLo can store less, so additive and chroma
    // gains are checked against kUnipolar instead.
    const Range stored = type == KEY_TYPE_LUMINANCE ? kGains : kUnipolar;
    HandleLevel(msg, type, level, Analog{level, kGains, kKeyMidLevel}.CheckedAs(stored),
                [&] { CalcQsdCHiCLoFromCG(type); });
}

}  // namespace mixer
