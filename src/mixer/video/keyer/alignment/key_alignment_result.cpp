// What the keyer makes of the outcome of an automatic key set-up.
#include "mixer/video/keyer/object/key.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/keyer/borderliner_driver.h"
#include "mixer/video/keyer/object/key_trace.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = KeyKeyword;

// The selectivity that suits most backdrops; the measured one is not used.
constexpr std::int16_t kAlignedSelectivity = 205;

// An almost colourless sample gives results far beyond what a keyword could set.
std::int16_t Level(int measured)
{
    return static_cast<std::int16_t>(std::clamp(measured, kUnipolar.min, kUnipolar.max));
}

}  // namespace

// Runs in the set-up's task, under the lock that AutomaticTask has taken. It first updates the
// alignment state and switches off its preview, then uses the result according to its status, and
// last lets go of the run.
void CKey::AkaCallBackFunction(EKeyAutomatics type, EKeyModes keyMode, TAutoKeyReturnType result)
{
    KEY_TRACE(kTraceResults, "CKey :: AkaCallBackFunction\n");
    KEY_TRACE(kTraceSteps, "  - drive Hardware\n");
    // An expired handle means that this key's run is gone or already dealt with, so the result
    // must not change the key.
    if (m_pcAutoKey.expired()) {
        return;
    }

    if (m_previewMode == KeyPreviewKind::Alignment) {
        m_state->autoAlign = AA_CURSOR;
        KEY_TRACE(kTraceSteps, "  - switch aka PVW off\n");
        RequestPreview(KeyPreviewKind::Alignment, false);
        DriveActivateMerloAkaCursor(false);
    } else {
        m_state->autoAlign = AA_OFF;
    }
    // This is reached for every end status, so the new autoAlign is reported after a break or an
    // error too.
    SetFeedbackBit(Kw::AutoAlign);

    switch (result.endStatus) {
    case END_AA_READY:
        TakeAlignmentResult(type, keyMode, result);
        break;
    // A break leaves the key's settings as they were.
    case END_AA_BREAK:
        break;
    case END_AA_TIMEOUT:
        SYSTEM_ERROR("Auto alignment timeout!");
        break;
    case END_AA_ERROR:
        SYSTEM_ERROR("Auto alignment error!");
        break;
    case END_AA_TYPE_NOT_SUPPORTED:
        // Measure gives this status to every key outside the chroma modes, so for those the set-up
        // amounts to taking defaults.
        TakeAlignmentDefaults(keyMode);
        break;
    }

    KEY_TRACE(kTraceSteps, "  - finish process\n");
    // The status does not matter here: a colour copy gets its epilogue after a break or an error
    // too.
    if (type == AA_COLOR_COPY) {
        DriveColorPickEpilog();
    }
    // This gives up only the key's weak handle; AutomaticTask destroys the run after the callback
    // has returned.
    m_pcAutoKey.reset();
}

void CKey::TakeAlignmentResult(EKeyAutomatics type, EKeyModes keyMode, const TAutoKeyReturnType& result)
{
    KEY_TRACE(kTraceResults, "  - return values\n");
    KEY_TRACE(kTraceResults, "\n\nCKey :: AkaCallBackFunction\n");
    KEY_TRACE(kTraceResults, "autoType=%02x  keymode=%02x .endStatus=%4x\n", type,
              static_cast<unsigned>(keyMode), result.endStatus);
    // A colour copy ends here without touching the opacity, whereas an illegal type further down
    // is logged and still goes on to it.
    if (type == AA_COLOR_COPY) {
        SYSTEM_ERROR("Illegal return type = AA_COLOR_COPY!");
        return;
    }

    const EKeyMode mode = KeyModeOf(keyMode);
    if (type == AA_SELECTIVITY) {
        SYSTEM_ERROR("Illegal return type = AA_SELECTIVITY!");
    } else if (mode == MODE_CHROMA) {
        KEY_TRACE(kTraceResults, "  - return values for MODE_CHROMA\n");
        TakeChromaKeyResult(result);
    } else if (mode == MODE_LUMINANCE || mode == MODE_ADDITIVE) {
        KEY_TRACE(kTraceResults, "  - return values for MODE_LUMINANCE\n");
    } else {
        SYSTEM_ERROR("Illegal return type!");
    }

    KEY_TRACE(kTraceResults, "  - set opacity default values\n");
    SetFullOpacity();
    m_pcBorderliner->DriveOpacity();
    DriveKeyOpacity();
}

void CKey::TakeChromaKeyResult(const TAutoKeyReturnType& result)
{
    _TKey& key = *m_state;
    // The hue is signed, for example -1025 for 270 degrees, so it does not pass through Level,
    // which is for unipolar values.
    key.hue = result.hue;
    key.chroma = Level(result.chroma);
    key.luminance[_TKey::kKeyLuminance] = Level(result.luminance);
    key.selChroma = kAlignedSelectivity;
    SetFeedbackBits({Kw::Hue, Kw::Chroma, Kw::VexaLuminance, Kw::SelChroma});

    // The two measured clips become density and cleanup. With cb 300 and cr 400 the saturation is
    // 500, and a key that is not additive gets 1873 and 2201 here, before the clamp.
    key.density[KEY_TYPE_CHROMA] = Level(result.clipHigh);
    key.cleanup[KEY_TYPE_CHROMA] = Level(result.clipLow);
    DetermineCleanDens(KEY_TYPE_CHROMA, true);

    // Whatever was set for the old key would disturb the new one.
    key.pssOn = 0;
    key.outputMode = KeyOutputMode::Composite;
    key.selDuoOn = 0;
    key.flareSuppressionOn = 0;
    key.shadowClipGainDensOn = 0;
    key.coringOn = 0;
    key.noiseReductionOn = 0;
    // Fringe is reported by its own keyword: the one named after its field answers nothing on this frame.
    SetFeedbackBits({Kw::PSSOn, Kw::KeyColor3D, Kw::SelDuoOn, Kw::FlareSuppressionOn, Kw::ChromakeyShadowOn,
                     Kw::CoringOn, Kw::NoiseReductionOn, Kw::FringeOn});
    SetFullOpacity();

    // The mode is determined after the switches have been reset, and DriveState comes last so that
    // the hardware gets the finished set.
    DetermineKeyMode();
    DriveState();
}

// For the keys that cannot be measured.
void CKey::TakeAlignmentDefaults(EKeyModes keyMode)
{
    KEY_TRACE(kTraceResults, "  - set default values\n");
    switch (KeyModeOf(keyMode)) {
    case MODE_ADDITIVE:
        KEY_TRACE(kTraceResults, "  - set default values for MODE_ADDITIVE\n");
        SetLevelsToCentre(KEY_TYPE_ADDITIVE);
        TakeCommonDefaults();
        break;
    case MODE_LUMINANCE:
        KEY_TRACE(kTraceResults, "  - set default values for MODE_LUMINANCE\n");
        SetCGorCDtoLinearLumKey();
        TakeCommonDefaults();
        break;
    // Measure turns a chroma key away when the type is not AA_UNDER_CURSOR; its settings then stay
    // as they are.
    case MODE_CHROMA:
        break;
    case MODE_PATTERN_PRESET:
        KEY_TRACE(kTraceResults, "  - set default values for MODE_PATTERN_PRESET\n");
        SetFullOpacity();
        break;
    default:
        SYSTEM_ERROR("Auto alignment type unknown!");
        break;
    }
    // The opacities are driven for every mode, even one that has changed nothing above.
    m_pcBorderliner->DriveOpacity();
    DriveShadowOpacity();
    DriveKeyOpacity();
}

void CKey::TakeCommonDefaults()
{
    // The caller must have set the levels already, since they are driven below. The opacity drives
    // follow in TakeAlignmentDefaults, after its switch.
    m_state->pssOn = 0;
    SetFeedbackBit(Kw::PSSOn);
    SetFullOpacity();
    DetermineKeyMode();
    DriveClipGainCleanupDensity();
    DrivePssComplete();
    DriveKeyMode(false);
}

}  // namespace mixer
