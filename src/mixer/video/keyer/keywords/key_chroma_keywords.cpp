// The keywords of the chroma keyer: key colour, selectivity, suppression, and the finish of edges and shadow.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/video/keyer/keywords/key_values.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = KeyKeyword;

constexpr std::array outputModeRangeQSD{KeyOutputMode::Composite, KeyOutputMode::Foreground,
                                        KeyOutputMode::Background};

// Left, right and luminance follow each other, for the main, the inner and the outer selectivity.
constexpr int kSelectivityComponents = 3;

// This relies on the numbering of the keywords: three for main, then three for inner, then three
// for outer. With MainSelRight and element 2 the result is MainSelRight + 6, which has to be
// OuterSelRight. A keyword inserted between them would send feedback to the wrong control.
int SelectivityKeyword(Keyword ofMain, int element)
{
    return ofMain + kSelectivityComponents * element;
}

}  // namespace

// A keyword that only this frame's key processor has.
void CKeyBase::HandleFamilyValue(CVideoObjectMsg& msg, const KeywordValue& value, Step drive, Step after)
{
    if (IsMerloMf()) {
        Handle(msg, value, {.after = after, .drive = drive});
    } else {
        // The other frames still pass the message through the common handling, but with no step to
        // run, so the stored value stays as it is.
        HandleCommand(msg, {});
    }
}

// One keyword with two meanings: on this frame it selects what the chroma key puts out, on the
// others it is a plain flag. Each meaning has its own field, so neither value is ever read as the
// other.
void CKeyBase::KwKeyColor3D(CVideoObjectMsg& msg)
{
    if (IsMerloMf()) {
        Handle(msg, Choice{m_state->outputMode, outputModeRangeQSD}, [this] { DriveKeyMode(false); });
    } else {
        Handle(msg, Flag{m_state->keyColor3d}, [this] { DriveOpcodeAndTriggerDSP(); });
    }
}

void CKeyBase::KwDynThreshold(CVideoObjectMsg& msg)
{
    // On this frame dynThreshold holds the opacity of the force mask, so the threshold goes to a
    // field of its own and is treated as an angle, like a hue.
    if (IsMerloMf()) {
        Handle(msg, KeyHue(m_state->secondaryThreshold), [this] { DriveSecondarySuppression(); });
    } else {
        Handle(msg, Analog{m_state->dynThreshold, kUnipolar});
    }
}

void CKeyBase::KwHue(CVideoObjectMsg& msg)
{
    // Hue, chroma and, on the other frames, luminance are each driven together with the subtract
    // matte, so that key and matte do not work with different colours.
    Handle(msg, KeyHue(m_state->hue), [this] {
        DriveChromaKeyHue();
        DriveSubtractMatte();
    });
}

void CKeyBase::KwChroma(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->chroma, kUnipolar}, [this] {
        DriveChromaKeyChroma();
        DriveSubtractMatte();
    });
}

void CKeyBase::KwVexaLuminance(CVideoObjectMsg& msg)
{
    const Analog value{m_state->luminance[_TKey::kKeyLuminance], kUnipolar};
    if (IsMerloMf()) {
        Handle(msg, value, [this] { DrivePrimarySuppression(); });
        return;
    }
    // The fade luminance follows the key luminance. Its keyword was not the one addressed, so its
    // feedback has to be requested separately.
    const auto copyToFade = [this] {
        m_state->luminance[_TKey::kFadeLuminance] = m_state->luminance[_TKey::kKeyLuminance];
        SetFeedbackBit(Kw::FgdFadeLuminance);
    };
    const auto drive = [this] {
        DriveChromaKeyLuminance();
        DriveSubtractMatte();
    };
    // On the other frames the luminance can be set only for a faded-free chroma self key; this
    // frame, above, has no such condition and leaves the fade luminance alone.
    Handle(
        msg, value,
        {.settable = m_state->keyModeDisplay == EKeyModes::ChromaSelf, .after = copyToFade, .drive = drive});
}

void CKeyBase::KwFgdFadeLuminance(CVideoObjectMsg& msg)
{
    // The fade luminance can differ from the key luminance only through this keyword, in the faded
    // self key. The next change by KwVexaLuminance on the other frames overwrites it. Messages
    // that do not set anything pass in every mode.
    if (!msg.IsSet() || m_state->keyModeDisplay == EKeyModes::ChromaSelfFaded) {
        Handle(msg, Analog{m_state->luminance[_TKey::kFadeLuminance], kUnipolar},
               [this] { DriveSubtractMatte(); });
    }
}

void CKeyBase::KwKeyColorSelY(CVideoObjectMsg& msg)
{
    // The same field is the softness of the force mask on this frame and a selectivity on the
    // others, hence the different drive and the middle level as a starting value only for the
    // latter.
    if (IsMerloMf()) {
        Handle(msg, Analog{m_state->keyColorSelY, kUnipolar}, [this] { DriveForceMask(); });
        return;
    }
    Handle(msg, Analog{m_state->keyColorSelY, kUnipolar, kKeyMidLevel}, [this] {
        DriveSelectivityKCAY();
        DriveTriggerDSP();
    });
}

void CKeyBase::KwSelChroma(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->selChroma, kUnipolar}, [this] {
        DriveSelectivityChroma();
        DriveTriggerDSP();
    });
}

// DriveKcaWrf comes after the left and right sides, as it does in DriveSelectivityComponent.
void CKeyBase::DriveSelectivities()
{
    DriveSelectivityY();
    DriveSelectivityLeft();
    DriveSelectivityRight();
    DriveKcaWrf();
}

void CKeyBase::KwSelDuoOn(CVideoObjectMsg& msg)
{
    if (IsMerloMf()) {
        Handle(msg, Flag{m_state->selDuoOn},
               {.after = [this] { SetFeedbackBit(Kw::SelDuoOn); },
                .drive = [this] { DriveSecondarySuppression(); }});
        return;
    }
    // The old value is read before Handle overwrites it. The mask preview is then requested or
    // withdrawn only on a real change, so switching on twice asks for it once.
    const std::uint8_t before = m_state->selDuoOn;
    const auto excludeKeyMask = [&] {
        // Selectivity masking and the key mask exclude each other, and the one switched on last
        // wins. The message tells the operator why the key mask went off.
        if (m_state->selDuoOn != 0 && m_state->maskOn != 0) {
            SwitchOffExcludedMask(m_state->maskOn, Kw::MaskOn, "Selectivity Mask",
                                  "It is not possible to use 'Key mask' and 'Selectivity Mask'. "
                                  "Key mask has been switched off!");
        }
        if (m_state->selDuoOn != before) {
            SetMaskPvwRequest(m_state->selDuoOn != 0);
        }
    };
    const auto drive = [this] {
        DriveSelectivities();
        DriveSelectivityMasking();
        DriveOpcodeAndTriggerDSP();
    };
    Handle(msg, Flag{m_state->selDuoOn}, {.after = excludeKeyMask, .drive = drive});
}

// An element counts as identical only if left, right and luminance all match. If inner agrees in
// two of them and differs in the third, it is independent as a whole.
void CKeyBase::MainSelIdenticalTo(bool& inner, bool& outer) const
{
    const _TKey& key = *m_state;
    const auto equalsMain = [&](int element) {
        return key.selLeft[element] == key.selLeft[_TKey::kMain] &&
               key.selRight[element] == key.selRight[_TKey::kMain] &&
               key.selY[element] == key.selY[_TKey::kMain];
    };
    inner = equalsMain(_TKey::kInner);
    outer = equalsMain(_TKey::kOuter);
}

void CKeyBase::CopyMainSelectivity(int element)
{
    _TKey& key = *m_state;
    key.selLeft[element] = key.selLeft[_TKey::kMain];
    // A main value of -300, for example, is copied as 0, while 300 stays 300.
    key.selRight[element] = key.selRight[_TKey::kMain];
    // On this frame the main element is a hue, and may be negative; the others may not.
    key.selY[element] = std::max<std::int16_t>(key.selY[_TKey::kMain], 0);
    // The copy changes three values that the incoming message did not name, so each needs its own
    // feedback.
    for (const Kw ofMain : {Kw::MainSelLeft, Kw::MainSelRight, Kw::MainSelY}) {
        SetFeedbackBit(SelectivityKeyword(ofMain, element));
    }
}

void CKeyBase::KwSelMatch(CVideoObjectMsg& msg)
{
    enum Target
    {
        Both,
        InnerOnly,
        OuterOnly
    };
    const auto match = [&] {
        if (m_state->keyMode != MODE_CHROMA || msg.data.empty()) {
            return;
        }
        // Numbers above the last target count as the last: 7 becomes 2 and matches only the outer
        // selectivity, 0 matches both. An empty message is turned away before its first byte is
        // read.
        const int target = std::min<int>(msg.data.front(), OuterOnly);
        if (target != OuterOnly) {
            CopyMainSelectivity(_TKey::kInner);
        }
        if (target != InnerOnly) {
            CopyMainSelectivity(_TKey::kOuter);
        }
    };
    HandleCommand(msg, match, [this] {
        DriveSelectivities();
        DriveOpcodeAndTriggerDSP();
    });
}

// The component is recognised by its address, not by its contents. Callers have to pass the triple
// inside m_state itself; a copy would match neither test and be driven as the right side.
void CKeyBase::DriveSelectivityComponent(const _TKey::Triple& component)
{
    if (&component == &m_state->selY) {
        DriveSelectivityY();
    } else if (&component == &m_state->selLeft) {
        DriveSelectivityLeft();
        DriveKcaWrf();
    } else {
        DriveSelectivityRight();
        DriveKcaWrf();
    }
    DriveOpcodeAndTriggerDSP();
}

// An inner or outer selectivity that equals the main one moves with it.
void CKeyBase::HandleSelectivity(CVideoObjectMsg& msg, _TKey::Triple& component, int element)
{
    // This must be found out before Handle stores the new main value, since afterwards nothing
    // would be equal. Take left at 1000 in main and inner, with right and luminance equal too, and
    // outer left at 900: setting main to 1200 takes inner to 1200 and leaves outer at 900.
    std::array<bool, 3> follows{};
    if (element == _TKey::kMain) {
        MainSelIdenticalTo(follows[_TKey::kInner], follows[_TKey::kOuter]);
    }
    const auto takeAlong = [&] {
        // Only the component being set is copied; the other two were equal already. The message's
        // keyword is the main one at this point, as SelectivityKeyword requires, because follows
        // stays false for the other elements.
        for (const int other : {_TKey::kInner, _TKey::kOuter}) {
            if (follows[other]) {
                component[other] = component[_TKey::kMain];
                SetFeedbackBit(SelectivityKeyword(msg.keyword, other));
            }
        }
    };
    // On this frame the main element of selY is the hue of the secondary suppression. A check
    // against the unipolar range would spoil a stored negative hue, so checks use the wider
    // kStoredHue.
    const bool holdsHue = IsMerloMf() && &component[element] == &m_state->selY[_TKey::kSecondaryHue];
    Handle(msg, Analog{component[element], kUnipolar}.CheckedAs(holdsHue ? kStoredHue : kUnipolar),
           {.after = takeAlong, .drive = [&] { DriveSelectivityComponent(component); }});
}

void CKeyBase::KwMainSelLeft(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selLeft, _TKey::kMain);
}

// On this frame the elements of selRight are clip, gain and density of the chroma-key shadow, so
// this keyword and KwChromakeyShadowClip write to the same place.
void CKeyBase::KwMainSelRight(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selRight, _TKey::kMain);
}

void CKeyBase::KwMainSelY(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selY, _TKey::kMain);
}

void CKeyBase::KwInnerSelLeft(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selLeft, _TKey::kInner);
}

void CKeyBase::KwInnerSelRight(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selRight, _TKey::kInner);
}

void CKeyBase::KwInnerSelY(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selY, _TKey::kInner);
}

void CKeyBase::KwOuterSelLeft(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selLeft, _TKey::kOuter);
}

void CKeyBase::KwOuterSelRight(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selRight, _TKey::kOuter);
}

void CKeyBase::KwOuterSelY(CVideoObjectMsg& msg)
{
    HandleSelectivity(msg, m_state->selY, _TKey::kOuter);
}

// Hue, chroma, luminance, chroma selectivity, threshold and switch of the secondary suppression
// all end in the same drive call, so a change to one sends the set as a whole.
void CKeyBase::KwSecondaryHue(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, KeyHue(m_state->selY[_TKey::kSecondaryHue]),
                      [this] { DriveSecondarySuppression(); });
}

void CKeyBase::KwSelectivityChromaSecondary(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selChromaSecondary, kUnipolar},
                      [this] { DriveSecondarySuppression(); });
}

void CKeyBase::KwChromaSecondary(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selY[_TKey::kSecondaryChroma], kUnipolar},
                      [this] { DriveSecondarySuppression(); });
}

void CKeyBase::KwLumSecondary(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selY[_TKey::kSecondaryLuminance], kUnipolar},
                      [this] { DriveSecondarySuppression(); });
}

void CKeyBase::KwFlareSuppressionOn(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Flag{m_state->flareSuppressionOn}, [this] { DriveFlareSuppression(); });
}

void CKeyBase::KwFlareSuppression(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->flareSuppression, kUnipolar, kKeyMidLevel},
                      [this] { DriveFlareSuppression(); });
}

void CKeyBase::KwCoringOn(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Flag{m_state->coringOn}, [this] { DriveCoring(); });
}

void CKeyBase::KwCoring(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->coring, kUnipolar, kKeyMidLevel}, [this] { DriveCoring(); });
}

void CKeyBase::KwFringeOn(CVideoObjectMsg& msg)
{
    // The fringe switch lives in noiseReductionOn, a field this frame has no other use for, while
    // its amount has a field of its own.
    HandleFamilyValue(msg, Flag{m_state->noiseReductionOn}, [this] { DriveFringe(); });
}

void CKeyBase::KwFringe(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->fringe, kUnipolar, kKeyMidLevel}, [this] { DriveFringe(); });
}

void CKeyBase::KwChromakeyShadowOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->shadowClipGainDensOn}, [this] { DriveCkShadowOn(); });
}

// Clip and gain of the shadow share one drive call; the density is driven on its own, as an
// opacity.
void CKeyBase::KwChromakeyShadowClip(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selRight[_TKey::kShadowClip], kUnipolar, kKeyMidLevel},
                      [this] { DriveCkShadowClipGain(); });
}

void CKeyBase::KwChromakeyShadowGain(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selRight[_TKey::kShadowGain], kUnipolar, kKeyMidLevel},
                      [this] { DriveCkShadowClipGain(); });
}

void CKeyBase::KwChromakeyShadowDensity(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selRight[_TKey::kShadowDensity], kUnipolar, kKeyMidLevel},
                      [this] { DriveShadowOpacity(); });
}

}  // namespace mixer
