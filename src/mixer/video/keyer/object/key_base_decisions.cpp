// What follows from a keyer's settings: how it really keys, where its key comes from, and which mask it has.
// This frame's keyer has a key-mode decision of its own, in key_mode.cpp.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/system/system.h"
#include "mixer/video/keyer/object/key_trace.h"
#include "mixer/video/sources/video_input.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;

// Nothing is switched on that makes the key differ from the fill it was taken from.
bool IsUnmodified(const _TKey& key)
{
    // The foreground fade is not tested here. The luminance and chroma decisions weigh it
    // themselves, and an additive key counts as unmodified even while faded.
    return key.borderOn == 0 && key.keyInvert == 0 && key.pssOn == 0 && key.fillMatte == 0;
}

}  // namespace

// Replaces a mode that is not available and decides again. The second call uses the default
// fallback, so the recursion ends at luminance, which needs no option: wipe 1 without its option
// and with chroma as fallback tries chroma, and if that is missing too, luminance. A fallback
// equal to the failed mode goes to luminance at once.
void CKeyBase::FallBackFromKeyMode(EKeyMode fallback)
{
    m_state->keyMode = fallback == m_state->keyMode ? MODE_LUMINANCE : fallback;
    SetFeedbackBit(Kw::KeyMode);
    DetermineKeyMode();
}

// Only a chroma key has an alignment cursor.
void CKeyBase::EndStrayAlignmentPreview()
{
    if (m_state->keyMode != MODE_CHROMA && m_state->autoAlign == AA_CURSOR) {
        RequestPreview(KeyPreviewKind::Alignment, false);
    }
}

bool CKeyBase::IsLumivexKey() const
{
    // While the alignment cursor is in use, the key is treated as an ordinary chroma key even if
    // it is taken from its own fill.
    const _TKey& key = *m_state;
    return key.FillIsKey() && key.keyMode == MODE_CHROMA && key.autoAlign != AA_CURSOR && IsUnmodified(key);
}

// Sets the additive mix only for the unfaded self key. The other branches rely on DetermineKeyMode
// having cleared it beforehand.
void CKeyBase::DetermineChromaDisplay()
{
    if (!IsLumivexKey()) {
        m_state->keyModeDisplay = EKeyModes::Chroma;
    } else if (m_state->fgdFade != 0) {
        m_state->keyModeDisplay = EKeyModes::ChromaSelfFaded;
    } else {
        m_state->keyModeDisplay = EKeyModes::ChromaSelf;
        m_additiveMix = 1;
    }
}

void CKeyBase::DetermineLuminanceDisplay()
{
    const _TKey& key = *m_state;
    constexpr EKeyType kType = KEY_TYPE_LUMINANCE;
    // Which levels count depends on the clean-up/density switch: both must be at most 9, or else
    // the gain alone must be. Cleanup 9 with density 9 is linear, cleanup 9 with density 10 is
    // not. The clip has no influence.
    const bool linear = key.cleanDens[kType] != 0
                            ? key.cleanup[kType] <= kMaxLinearLevel && key.density[kType] <= kMaxLinearLevel
                            : key.gain[kType] <= kMaxLinearLevel;
    const bool self = key.FillIsKey() && IsUnmodified(key) && key.fgdFade == 0;
    m_state->keyModeDisplay = LuminanceKeyDisplay(linear, self);
    // Follows the self key alone, so a self key that is not linear is mixed additively as well.
    m_additiveMix = self;
}

void CKeyBase::DetermineKeyMode(EKeyMode fallback)
{
    _TKey& key = *m_state;
    KEY_TRACE(kTraceSteps, "\nCKey::%s\n -MODE=%02x", __func__, key.keyMode);
    // Both results start from zero, because not every branch below writes them.
    m_patternKey = 0;
    m_additiveMix = 0;
    // The hardware checks come before the mode decision, since a border or PSS that is switched
    // off here no longer makes the key count as modified.
    if (key.pssOn != 0 && !PssInHwAvailable()) {
        key.pssOn = 0;
        SetFeedbackBit(Kw::PSSOn);
    }
    if (key.borderOn != 0 && !KeyBorderInHwAvailable()) {
        key.borderOn = 0;
        SetFeedbackBit(Kw::BorderOn);
    }
    EndStrayAlignmentPreview();

    bool available = true;
    switch (key.keyMode) {
    case MODE_CHROMA:
        ChrKeyOpt = HasChromaKeyOption() && ChromaKeyInHwAvailable();
        available = ChrKeyOpt;
        if (available) {
            DetermineChromaDisplay();
        }
        break;
    case MODE_LUMINANCE:
        DetermineLuminanceDisplay();
        break;
    case MODE_ADDITIVE:
        m_additiveMix = IsUnmodified(key);
        key.keyModeDisplay = IsUnmodified(key) ? EKeyModes::Additive : EKeyModes::AdditiveModified;
        break;
    case MODE_PATTERN_WIPE1:
    case MODE_PATTERN_WIPE2:
    case MODE_PATTERN_PRESET:
        m_patternKey = 1;
        // The display value of a pattern mode is the mode times 16, so the numbering of the two
        // enumerations must keep this relation.
        key.keyModeDisplay = static_cast<EKeyModes>(key.keyMode << 4);
        // Only the two wipes depend on an option; the preset pattern is always available.
        available =
            (key.keyMode != MODE_PATTERN_WIPE1 || wip1Opt) && (key.keyMode != MODE_PATTERN_WIPE2 || wip2Opt);
        break;
    }
    // The nested decision clears what this pass has set, such as the pattern flag, and marks the
    // feedback itself, hence the early return.
    if (!available) {
        FallBackFromKeyMode(fallback);
        return;
    }
    KEY_TRACE(kTraceSteps, " | REAL_MODE=%02x\n", static_cast<unsigned>(key.keyModeDisplay));
    SetFeedbackBits({Kw::KeyModeDisplay, Kw::KeyMode});
}

bool CKeyBase::HasChromaKeyOption() const
{
    return m_pcSystem->GetSysOptionChromaKey(m_tCdCo.cd, static_cast<std::uint8_t>(KeyerIndex()));
}

// Puts the levels that are in use at values which DetermineLuminanceDisplay counts as linear. The
// key mode is not decided again here.
void CKeyBase::SetCGorCDtoLinearLumKey()
{
    if (m_state->cleanDens[KEY_TYPE_LUMINANCE] != 0) {
        m_state->cleanup[KEY_TYPE_LUMINANCE] = 0;
        m_state->density[KEY_TYPE_LUMINANCE] = 0;
        SetFeedbackBits({Kw::CleanupLumKey, Kw::DensityLumKey});
    } else {
        m_state->gain[KEY_TYPE_LUMINANCE] = 0;
        m_state->clip[KEY_TYPE_LUMINANCE] = kKeyMidLevel;
        SetFeedbackBits({Kw::GainLumKey, Kw::ClipLumKey});
    }
}

// Null for a fill that is no plain input.
const CVideoInput* CKeyBase::FindFillInput() const
{
    if (m_state->fillSource.IsExtended()) {
        return nullptr;
    }
    const CVideoInput* input = FindVideoInput(m_state->fillSource.input);
    if (input == nullptr) {
        SYSTEM_ERROR("Input Object for Coupled Key not found \n");
    }
    return input;
}

// A fill may be added only if it has already been cut out by the very key that goes with it.
bool CKeyBase::ForceMultiplicativeOnAmericanizeLinearKey() const
{
    // Without a plain fill input nothing is forced.
    const CVideoInput* fill = FindFillInput();
    if (fill == nullptr) {
        return false;
    }
    switch (m_state->coupledMode) {
    case COUPLED_MODE_TABLE:
        return !(fill->GetEnvKeyKnown() && fill->GetEnvShapedVideo());
    case COUPLED_MODE_SPLIT:
        // With a split key, the selected key must be the one coupled to the fill: if that is input
        // 7, selecting 8 forces multiplicative mixing, and so does a fill that is not shaped.
        return !(m_state->keySource.input == fill->GetCoupledKey() && fill->GetEnvShapedVideo());
    default:
        return false;
    }
}

void CKeyBase::EvaluateCoupled()
{
    // With an extended or unknown fill the key source stays as it was.
    if (const CVideoInput* fill = FindFillInput()) {
        m_state->keySource = {fill->GetCoupledKey(IsAmericanizedKey() && m_state->keyMode == MODE_LUMINANCE)};
        SetFeedbackBit(Kw::KeySource);
    }
}

// A split key is left alone, so changing the fill does not disturb a key that was selected
// separately.
void CKeyBase::CoupleKeyToFill()
{
    if (m_state->coupledMode == COUPLED_MODE_TABLE) {
        EvaluateCoupled();
    } else if (m_state->coupledMode == COUPLED_MODE_BUS) {
        m_state->keySource = m_state->fillSource;
        SetFeedbackBit(Kw::KeySource);
    }
}

void CKeyBase::RecheckCoupling()
{
    if (m_state->coupledMode == COUPLED_MODE_TABLE) {
        EvaluateCoupled();
    } else if (m_state->coupledMode == COUPLED_MODE_BUS && !m_state->FillIsKey()) {
        CoupleKeyToFill();
        SYSTEM_ERROR("misplaced coupled mode");
    } else if (m_state->coupledMode > COUPLED_MODE_BUS) {
        // The bus mode is the highest valid value, so a stored 3 becomes 2. Before the video
        // objects are driven this is corrected without a message.
        m_state->coupledMode = COUPLED_MODE_BUS;
        if (operationPhase >= OP_DRIVE_VIDEO_OBJECTS) {
            SYSTEM_ERROR("Unknown coupled mode detected, set to default! \n");
        }
    }
}

// There a chroma key never takes its key from the table, and selecting the fill as key means a self key.
bool CKeyBase::AmericanizedKeyNeedsBusCoupling(CouplingReason reason) const
{
    const _TKey& key = *m_state;
    if (key.keyMode == MODE_CHROMA && key.coupledMode == COUPLED_MODE_TABLE) {
        return true;
    }
    return reason == CouplingReason::KeyChanged && key.fillSource.input == key.keySource.input &&
           key.coupledMode != COUPLED_MODE_BUS;
}

void CKeyBase::DetermineCoupled(CouplingReason reason)
{
    if (IsAmericanizedKey() && AmericanizedKeyNeedsBusCoupling(reason)) {
        m_state->coupledMode = COUPLED_MODE_BUS;
        // Changing the reason keeps the switch below from splitting the key again. If fill 5 is
        // also selected as key in split mode, the result is bus coupling, with feedback for mode
        // and key source.
        reason = CouplingReason::ModeChanged;
    }
    switch (reason) {
    case CouplingReason::Recheck:
        RecheckCoupling();
        break;
    case CouplingReason::FillChanged:
        CoupleKeyToFill();
        break;
    case CouplingReason::KeyChanged:
        m_state->coupledMode = COUPLED_MODE_SPLIT;
        SetFeedbackBit(Kw::CoupledMode);
        break;
    case CouplingReason::ModeChanged:
        CoupleKeyToFill();
        SetFeedbackBit(Kw::CoupledMode);
        break;
    }
    if (reason != CouplingReason::Recheck) {
        CallVovInterface();
    }
    TraceCoupling();
}

void CKeyBase::TraceCoupling() const
{
    constexpr std::array kNames{"COUPLED_MODE_SPLIT", "COUPLED_MODE_TABLE", "COUPLED_MODE_BUS"};
    // The check also guards the index into the names.
    if (ASSERT_TEXT(m_state->coupledMode < kNames.size(), "FALSE")) {
        KEY_TRACE(kTraceSteps, "\n%s FillSrc=0x%x KeySrc=0x%x", kNames[m_state->coupledMode],
                  m_state->fillSource.Packed(), m_state->keySource.Packed());
    }
}

// Types without an option of their own, the box among them, count as available, which makes the
// box a secure last resort.
bool CKeyBase::MaskTypeAvailable(std::uint8_t type) const
{
    switch (type) {
    case KeyMaskType::MaskBus:
        return m_maskBusAvailable;
    case KeyMaskType::Wipe1:
        return wip1Opt;
    case KeyMaskType::Wipe2:
        return wip2Opt;
    case KeyMaskType::MaskStore:
        return MaskStoOpt;
    default:
        return true;
    }
}

void CKeyBase::DetermineMaskType(std::uint8_t fallback)
{
    // The fallback is checked too: wipe 1 falling back to a mask store that is also missing ends
    // at the box.
    if (!MaskTypeAvailable(m_state->maskType)) {
        m_state->maskType = MaskTypeAvailable(fallback) ? fallback : KeyMaskType::Box;
    }
    SetFeedbackBit(Kw::MaskType);
}

}  // namespace mixer
