// The keywords of a key's look: opacity, inversion, fill, border and shadow store.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/video/keyer/borderliner_driver.h"
#include "mixer/video/keyer/keywords/key_values.h"
#include "mixer/video/keyer/object/key_trace.h"
#include "mixer/video/keyer/stores/shadow_store_driver.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;

constexpr std::int16_t kDefaultBorderWidth = 1024;
constexpr std::int16_t kDefaultPatternSize = 1024;
// The highest mode itself and not a count, so the modes are 0, 1 and 2.
constexpr std::uint8_t kLastSShapingMode = 2;

}  // namespace

void CKeyBase::KwForegroundFade(CVideoObjectMsg& msg)
{
    // The mode is read before anything is handled, so it is the mode in force when the message
    // arrives that decides.
    const EKeyMode mode = m_state->keyMode;
    const bool canFade =
        mode == MODE_CHROMA || mode == MODE_LUMINANCE || (mode == MODE_ADDITIVE && IsAmericanizedKey());
    // A set in a mode that cannot fade ends here, before Handle, so a drive flag in the same
    // message has no effect either. Messages without set go on in every mode.
    if (msg.IsSet() && !canFade) {
        return;
    }
    const auto drive = [this] {
        DriveKeyMode(false);
        DriveSubtractMatte();
    };
    Handle(msg, Flag{m_state->fgdFade},
           {.after = [this] { DetermineKeyMode(); }, .alsoAfter = AlsoAfter::LiveCheck, .drive = drive});
}

// A pattern key is made of the mask, so inverting it means inverting that.
bool CKeyBase::RedirectKwToMaskInvert(CVideoObjectMsg& msg)
{
    if (m_state->keyMode != MODE_PATTERN_PRESET) {
        return false;
    }
    // The keyword is changed in a copy. The caller still handles the original as KeyInvert, and
    // Dispatch passes it to DoMeCouple afterwards.
    CVideoObjectMsg redirected = msg;
    redirected.keyword = Keyword(Kw::MaskInvert);
    KwMaskInvert(redirected);
    return true;
}

void CKeyBase::KwKeyInvert(CVideoObjectMsg& msg)
{
    // IsSet comes first, so a message that only drives or checks cannot touch the mask. After a
    // redirected set, keyInvert keeps its value and maskInvert has taken the new one; Handle still
    // runs for the rest of the message, with setting turned off.
    const bool redirected = msg.IsSet() && RedirectKwToMaskInvert(msg);
    Handle(msg, Flag{m_state->keyInvert},
           {.settable = !redirected,
            .after = [this] { DetermineKeyMode(); },
            .alsoAfter = AlsoAfter::LiveCheck,
            .drive = [this] { DriveKeyMode(false); }});
}

void CKeyBase::KwKeyOpacity(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->keyOpacity, kUnipolar, kFullOpacity}, [this] { DriveKeyOpacity(); });
}

void CKeyBase::KwKeyReset(CVideoObjectMsg& msg)
{
    // Besides the border's opacity, the drive step covers the key's, since DriveBorderOpacity ends
    // in DriveKeyOpacity.
    HandleCommand(
        msg, [this] { SetFullOpacity(); }, [this] { DriveBorderOpacity(); });
}

void CKeyBase::KwFillMatte(CVideoObjectMsg& msg)
{
    // A fill matte that is not available is cleared first, so that DetermineKeyMode meets the
    // final value. Swapped, the mode could rest on a matte that is gone a moment later.
    const auto decide = [this] {
        if (!FillMatteAvailable()) {
            m_state->fillMatte = 0;
        }
        DetermineKeyMode();
    };
    const auto drive = [this] {
        DriveKeyMode(false);
        DriveFillMatte();
    };
    Handle(msg, Flag{m_state->fillMatte},
           {.after = decide, .alsoAfter = AlsoAfter::LiveCheck, .drive = drive});
}

void CKeyBase::KwSShapingMode(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_state->sShapingMode, kLastSShapingMode}.Wrapping(), [this] { DriveSShapeMode(); });
}

void CKeyBase::KwAnalogBlank(CVideoObjectMsg& msg)
{
    // While the key comes from a pattern, the value cannot be set, but unlike an early return this
    // leaves the other parts of the message to Handle.
    Handle(msg, Flag{m_state->analogBlank},
           {.settable = !m_state->KeysFromPattern(), .drive = [this] { DriveAnalogBlanking(); }});
}

void CKeyBase::KwPresetPatternType(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        KEY_TRACE(kTraceSteps, "\n\nPresetPatternType = 0x%04x (msg)", msg.Reader().U8());
    }
    const auto trace = [this] {
        KEY_TRACE(kTraceSteps, "\nPresetPatternType = 0x%04x, HW=%04x", m_state->presetPatternType,
                  m_state->presetPatternType);
    };
    // Picks from the same range as the mask types, so a change to m_pMaskTypeRange affects the
    // pattern key as well as the masks.
    Handle(msg, Choice{m_state->presetPatternType, m_pMaskTypeRange, KeyGenSource::KeyerWipe}.Wrapping(),
           {.after = trace, .drive = [this] { DrivePatternKeyParam(); }});
}

void CKeyBase::KwPresetPatternSize(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->presetPatternSize, kUnipolar, kDefaultPatternSize},
                      [this] { DrivePatternKeyParam(); });
}

void CKeyBase::KwPresetPatternBorderSoftSymmetry(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->presetPatternBorderSoftSymmetry, kBipolar},
           [this] { DrivePatternKeyParam(); });
}

// A keyer without a borderliner is a normal case: nothing is driven then, the inner inversion
// included.
void CKeyBase::DriveBorderliner()
{
    if (m_pcBorderliner) {
        m_pcBorderliner->DriveAll();
        DriveInnerInvert();
    }
}

// On this frame the border of the preset pattern has the shadow's opacity register.
void CKeyBase::DriveBorderOpacity()
{
    if (m_pcBorderliner) {
        m_pcBorderliner->DriveOpacity();
        DriveInnerInvert();
    }
    // Outside the test above, so the key's opacity is driven with or without a borderliner.
    DriveKeyOpacity();
    if (IsMerloMf()) {
        DriveShadowOpacity();
    }
}

void CKeyBase::DriveShadowStorePosition(bool vertical)
{
    // Both conditions are needed: the driver must exist and this keyer must be using the store.
    // Otherwise the new position just stays in the state. Both coordinates are handed over in
    // either case, and the flag tells the driver the direction.
    if (m_pcFarShadow && ShadowStoreInUse()) {
        m_pcFarShadow->DriveShadowStorePosition(m_state->shadStorePosH, m_state->shadStorePosV, vertical);
    }
}

void CKeyBase::KwBorderOn(CVideoObjectMsg& msg)
{
    const auto decide = [this] {
        DetermineKeyMode();
        KEY_TRACE(kTraceSteps, "borderOn=%x\n", m_state->borderOn);
    };
    const auto drive = [this] {
        DriveKcaWrf();
        DriveKeyMode(false);
        DriveKeyOpacity();
    };
    Handle(msg, Flag{m_state->borderOn},
           {.after = decide, .alsoAfter = AlsoAfter::LiveCheck, .drive = drive});
}

void CKeyBase::KwBorderType(CVideoObjectMsg& msg)
{
    // Worked out before Handle stores the new type, as the way back if the store cannot be had. A
    // keyer that already uses the store falls back to 0, another one to the type it has now.
    const std::uint8_t fallback = ShadowStoreInUse() ? 0 : m_state->borderType;
    const auto claimShadowStore = [&] {
        // The store is refused when the option is absent or the store is occupied. A keyer with
        // type 1 that asks for an occupied store ends up with type 1 again; one that had the store
        // ends up with 0.
        if (ShadowStoreInUse() && (!ShadStoOpt || ShadowStoreOccupied())) {
            m_state->borderType = fallback;
        }
        KEY_TRACE(kTraceSteps, "KEY:borderType=%x\n", m_state->borderType);
    };
    // The store is loaded before its position is driven, once for each direction. DriveInnerInvert
    // stands here again because DriveBorderliner leaves it out when there is no borderliner.
    const auto drive = [this] {
        DriveBorderliner();
        DriveLoadShadowStore();
        DriveShadowStorePosition(false);
        DriveShadowStorePosition(true);
        DriveInnerInvert();
        DriveColorCancel();
        DriveKeyOpacity();
    };
    // The shadow store is the last border type, so its constant doubles as the upper limit of the
    // index.
    Handle(msg, Index{m_state->borderType, kBorderTypeShadowStore},
           {.after = claimShadowStore, .drive = drive});
}

void CKeyBase::KwBorderOpacity(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->borderOpacity, kUnipolar, kFullOpacity}, [this] { DriveBorderOpacity(); });
}

void CKeyBase::KwBorderPosition(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->borderPosition, kBipolar}.Wrapping(), [this] { DriveBorderliner(); });
}

void CKeyBase::KwBorderWidth(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->borderWidth, kUnipolar, kDefaultBorderWidth}, [this] { DriveBorderWidth(); });
}

void CKeyBase::KwVideoInBorderOn(CVideoObjectMsg& msg)
{
    const auto decide = [this] {
        KEY_TRACE(kTraceSteps, "videoInBorderOn=%x\n", m_state->videoInBorderOn);
        DetermineVideoInBorder();
    };
    Handle(msg, Flag{m_state->videoInBorderOn},
           {.after = decide, .alsoAfter = AlsoAfter::LiveCheck, .drive = [this] { DriveVideoInBorder(); }});
}

void CKeyBase::KwShadStorePosH(CVideoObjectMsg& msg)
{
    const auto trace = [this] {
        KEY_TRACE(kTraceSteps, "KwShadStorePosH() : m_pcFarShadow=%p borderType=%d\n",
                  static_cast<void*>(m_pcFarShadow.get()), m_state->borderType);
    };
    Handle(msg, Analog{m_state->shadStorePosH, kBipolar},
           {.after = trace, .drive = [this] { DriveShadowStorePosition(false); }});
}

void CKeyBase::KwShadStorePosV(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->shadStorePosV, kBipolar}, [this] { DriveShadowStorePosition(true); });
}

void CKeyBase::KwShadStoreCenter(CVideoObjectMsg& msg)
{
    // Only the directions that the message names go to 0; the other coordinate keeps its value.
    const auto centre = [&] {
        const Axes axes = AxesOf(msg);
        if (axes.horizontal) {
            m_state->shadStorePosH = 0;
        }
        if (axes.vertical) {
            m_state->shadStorePosV = 0;
        }
    };
    HandleCommand(msg, centre, [this] { DriveShadowStorePosition(true); });
}

}  // namespace mixer
