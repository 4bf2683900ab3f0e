/*
 * Turns the fader's travel into a fade to black followed by a fade out of it. FaderChanged leads
 * through TransformFaderToTransi to TransViaBlack, which replaces the plain transition value by
 * the value within the present half; the amounts are then worked out from that. The black phase
 * and the via-black state in the param carry the position from one lever move to the next, so the
 * same lever position can give different values before and after black.
 */
#include "mixer/video/transition/modes/transi_core_black_preset.h"

#include "mixer/video/transition/modes/component_moves.h"
#include "mixer/video/transition/modes/via_black.h"
#include "platform/io/console.h"

namespace mixer {

using via_black::State;

// ---- Keywords

bool CTransiCoreBlackPreset::IsSetMethodPossible(std::uint8_t method) const
{
    return via_black::MayChangeMethod(*this, *m_param, method, false);
}

bool CTransiCoreBlackPreset::KwTransMethod(CVideoObjectMsg& msg)
{
    if (!via_black::TakeMethod(*this, *m_param, msg, Comp::Key1)) {
        return false;
    }
    // An accepted method starts before black, whatever half the previous one had reached.
    m_param->SetStateTransViaBlack(State::FirstPart);
    return true;
}

bool CTransiCoreBlackPreset::KwVFadeVia(CVideoObjectMsg& msg)
{
    CTransiCore::KwVFadeVia(msg);
    return true;
}

// ---- From the fader to the phase and the transition value

bool CTransiCoreBlackPreset::FaderChanged()
{
    return via_black::HandleFaderEnds(*this, *m_param) && TransformFaderToTransi();
}

bool CTransiCoreBlackPreset::TransformFaderToTransi()
{
    CTransiCore::TransformFaderToTransi();
    TransViaBlack();
    return true;
}

void CTransiCoreBlackPreset::TransViaBlack()
{
    const int method = m_param->GetMethod(0);
    if (method == TransMethod::Direct) {
        m_param->SetStateTransViaBlack(State::FirstPart);
        return;
    }
    // Lowered before each via-black step, so that keys taken along turn on the crossing itself and
    // not again on later moves.
    m_blackPassed = false;
    if (via_black::IsOneStroke(method)) {
        // A lever at a quarter of its travel gives half the range. At the middle the doubled value
        // reaches the maximum, ReachBlack takes over and the value starts again at the minimum.
        m_param->SetTransition(StepOneStroke(via_black::Doubled(m_param->GetTransition())));
    } else if (via_black::IsTwoStrokes(method)) {
        m_param->SetTransition(StepTwoStrokes(m_param->GetTransition()));
    } else {
        os::printf("wrong\n");
    }
}

Amount CTransiCoreBlackPreset::StepOneStroke(int doubled)
{
    const int phase = m_param->GetBlackPresetPhase();
    if (m_param->GetStateTransViaBlack() == State::FirstPart) {
        if (via_black::IsBeforeBlack(phase) && doubled >= VC_AMOUNT_MAX) {
            return ReachBlack();
        }
        // Back at the very start after a return through black, the fade counts as a fresh one
        // towards black.
        if (phase == BlackPhase::Off || (phase == BlackPhase::BackToBlack && doubled == VC_AMOUNT_MIN)) {
            m_param->SetBlackPresetPhase(BlackPhase::ToBlack);
        }
        // The cap holds back a doubled value beyond the maximum that did not count as reaching
        // black.
        return static_cast<Amount>(std::min<int>(doubled, VC_AMOUNT_MAX));
    }

    if (phase == BlackPhase::FromBlack && doubled >= via_black::kEndOfTravel) {
        return ReachEnd();
    }
    // The lever has been drawn back over the middle. The value lands just short of black, and the
    // first-part rules apply from the next move on.
    if (phase == BlackPhase::FromBlack && doubled < via_black::kSecondHalf) {
        m_param->SetBlackPresetPhase(BlackPhase::BackToBlack);
        m_param->SetEventFlag(TransiEvent::FadeStatus);
        m_param->SetStateTransViaBlack(State::FirstPart);
        m_blackPassed = true;
        return via_black::kJustBeforeBlack;
    }
    return via_black::WithinSecondHalf(doubled);
}

Amount CTransiCoreBlackPreset::StepTwoStrokes(Amount travel)
{
    const int phase = m_param->GetBlackPresetPhase();
    if (m_param->GetStateTransViaBlack() == State::FirstPart) {
        // From Off, a step only sets the phase, so a lever already at the maximum needs one more
        // step to reach black.
        if (phase == BlackPhase::ToBlack && travel == VC_AMOUNT_MAX) {
            return ReachBlack();
        }
        if (phase == BlackPhase::Off) {
            m_param->SetBlackPresetPhase(BlackPhase::ToBlack);
        }
        return travel;
    }

    if (phase == BlackPhase::FromBlack && travel == VC_AMOUNT_MAX) {
        return ReachEnd();
    }
    // The state stays AtBlack until the lever leaves the minimum, which is where the second stroke
    // begins.
    if (travel != VC_AMOUNT_MIN) {
        m_param->SetStateTransViaBlack(State::SecondPart);
    }
    return travel;
}

Amount CTransiCoreBlackPreset::ReachBlack()
{
    m_param->SetBlackPresetPhase(BlackPhase::FromBlack);
    m_param->SetStateTransViaBlack(State::AtBlack);
    m_blackPassed = true;
    // The fade out of black counts from the start of the range, so the minimum is returned
    // although the maximum was reached.
    return VC_AMOUNT_MIN;
}

Amount CTransiCoreBlackPreset::ReachEnd()
{
    m_param->SetBlackPresetPhase(BlackPhase::Off);
    m_param->SetStateTransViaBlack(State::FirstPart);
    return VC_AMOUNT_MAX;
}

// ---- Amounts

bool CTransiCoreBlackPreset::TransformTransiToAmount()
{
    // The keys that were taken along still need their last step when the method has gone.
    const bool withKeys = via_black::TakesKeysAlong(m_param->GetMethod(0));
    via_black::DisarmWhenOver(*m_param);
    if (!withKeys) {
        return CTransiCoreStandard::TransformTransiToAmount();
    }
    via_black::CalculateWithKeys(*this, *m_param);
    return true;
}

bool CTransiCoreBlackPreset::CalculateKeyAmount(int vc)
{
    if (!via_black::StoreKeyAmount(*m_param, vc, TransformRange(vc))) {
        return true;
    }
    // Keys taken along turn at black, if their fade flag is set. Otherwise a key turns only when
    // the phase is Off and a direction check is due.
    const bool turns = via_black::TakesKeysAlong(m_param->GetMethod(0))
                           ? m_blackPassed && m_param->GetCompFvFade(vc)
                           : m_processing.GetCheckDir() && m_param->GetBlackPresetPhase() == BlackPhase::Off;
    if (turns) {
        CheckDirection(vc);
    }
    return true;
}

Amount CTransiCoreBlackPreset::TransformRange(int vc)
{
    // A component with a curve set is not moved: it gets its present amount back.
    if (m_param->GetCurve(vc) != 0) {
        os::printf("version 2 curve\n");
        return m_param->GetCompAmount(vc);
    }
    // ReachBlack has restarted the transition value at the minimum, so an on point from the first
    // half would no longer fit it.
    if (m_param->GetBlackPresetPhase() == BlackPhase::FromBlack) {
        m_param->SetCompTransOn(VC_AMOUNT_MIN, vc);
    }
    return via_black::RangeFrom(*m_param, vc,
                                static_cast<Amount>(via_black::Doubled(m_param->GetCompTransOn(vc))));
}

}  // namespace mixer
