/*
 * Runs the automatic transition through black. StepRamp lets the ramp advance in plain values, and
 * TransViaBlack converts each one into the value within its half by means of a Step, which works
 * on copies of the method, phase and state. These go back to the param only with `apply`, so the
 * fader's place can be worked out beside a running ramp without disturbing it. The phase decides
 * whether the end of a ramp completes the transition or has only reached black.
 */
#include "mixer/video/transition/modes/transi_core_black_preset_auto.h"

#include "mixer/video/transition/modes/component_moves.h"
#include "mixer/video/transition/modes/via_black.h"
#include "platform/io/console.h"

namespace mixer {

using via_black::State;

// ---- Keywords

bool CTransiCoreBlackPresetAuto::IsSetMethodPossible(std::uint8_t method) const
{
    return via_black::MayChangeMethod(*this, *m_param, method, false);
}

bool CTransiCoreBlackPresetAuto::KwTransMethod(CVideoObjectMsg& msg)
{
    return via_black::TakeMethod(*this, *m_param, msg, Comp::BgndA);
}

bool CTransiCoreBlackPresetAuto::KwVFadeVia(CVideoObjectMsg& msg)
{
    CTransiCore::KwVFadeVia(msg);
    return true;
}

bool CTransiCoreBlackPresetAuto::KwCut(CVideoObjectMsg& msg)
{
    // The plain cut finishes the components while the method and the phase are still set; only
    // then is the via-black state cancelled.
    CTransiCoreAuto::KwCut(msg);
    m_param->CancelViaBlack();
    // A mark left here would make the next fade from black treat that key as fading out.
    m_fadeOutHeld.reset();
    return false;
}

// ---- The state machine

void CTransiCoreBlackPresetAuto::Step::ReachBlack()
{
    value = VC_AMOUNT_MIN;
    phase = BlackPhase::FromBlack;
    state = State::AtBlack;
    blackPassed = true;
}

// The phase stays: ending it is up to the ramp.
void CTransiCoreBlackPresetAuto::Step::ReachEnd()
{
    value = VC_AMOUNT_MAX;
    // Once this is applied, later steps pass their values through unchanged.
    method = TransMethod::Direct;
    state = State::FirstPart;
}

void CTransiCoreBlackPresetAuto::Step::InOneStroke()
{
    const int doubled = via_black::Doubled(value);
    if (state == State::FirstPart) {
        // Set before the tests, because ReachBlack replaces it with the minimum.
        value = static_cast<Amount>(std::min<int>(doubled, VC_AMOUNT_MAX));
        if (via_black::IsBeforeBlack(phase) && doubled >= VC_AMOUNT_MAX) {
            ReachBlack();
        } else if (phase == BlackPhase::Off ||
                   (phase == BlackPhase::BackToBlack && doubled == VC_AMOUNT_MIN)) {
            phase = BlackPhase::ToBlack;
        }
    } else if (phase == BlackPhase::FromBlack && doubled >= via_black::kEndOfTravel) {
        ReachEnd();
    } else if (phase == BlackPhase::FromBlack && doubled < via_black::kSecondHalf) {
        // Drawn back over black, the value lands just short of it and the phase is ToBlack again,
        // so black can be reached a second time.
        value = via_black::kJustBeforeBlack;
        phase = BlackPhase::ToBlack;
        state = State::FirstPart;
        blackPassed = true;
    } else {
        value = via_black::WithinSecondHalf(doubled);
    }
}

void CTransiCoreBlackPresetAuto::Step::InTwoStrokes()
{
    if (state == State::FirstPart) {
        if (phase == BlackPhase::ToBlack && value == VC_AMOUNT_MAX) {
            ReachBlack();
        } else if (phase == BlackPhase::Off) {
            phase = BlackPhase::ToBlack;
        }
    } else if (phase == BlackPhase::FromBlack && value == VC_AMOUNT_MAX) {
        ReachEnd();
    } else if (value != VC_AMOUNT_MIN) {
        state = State::SecondPart;
    }
}

void CTransiCoreBlackPresetAuto::TransViaBlack(Amount& value, bool apply)
{
    Step step{value, m_param->GetMethod(0), m_param->GetBlackPresetPhase(), m_param->GetStateTransViaBlack()};
    if (step.method == TransMethod::Direct) {
        step.state = State::FirstPart;
    } else if (via_black::IsOneStroke(step.method)) {
        step.InOneStroke();
    } else if (via_black::IsTwoStrokes(step.method)) {
        step.InTwoStrokes();
    } else {
        os::printf("wrong\n");
    }

    value = step.value;
    // The converted value is handed back in both cases; without `apply` the phase, the state and
    // m_blackPassed stay as the ramp left them.
    if (!apply) {
        return;
    }
    if (step.method != m_param->GetMethod(0)) {
        m_param->SetMethod(step.method, 0);
    }
    // Compared first, so that the status event is raised on a change of phase and not on every
    // field.
    if (step.phase != m_param->GetBlackPresetPhase()) {
        m_param->SetBlackPresetPhase(step.phase);
        // The ramp moves the transition value without any flag, and the keys' status depends on the phase.
        m_param->SetEventFlag(TransiEvent::FadeStatus);
    }
    m_param->SetStateTransViaBlack(step.state);
    m_blackPassed = step.blackPassed;
}

// ---- The ramp

void CTransiCoreBlackPresetAuto::StepRamp(CAutoTransi& ramp)
{
    AdvanceRamp(ramp);
    // This must come before TransViaBlack. A ramp that ends at black still has the phase ToBlack
    // here; after the conversion it would be FromBlack, and the transition would count as
    // complete.
    if (ramp.GetCurrentValue() == VC_AMOUNT_MAX) {
        EndRampViaBlack();
    }
    Amount transition = m_param->GetTransition();
    TransViaBlack(transition, true);
    // Only the bank's transition value is replaced. The ramp's record keeps the plain value, and
    // the next field is worked out from the record.
    m_param->SetTransition(transition);

    CalculateAmountAllSelected(ramp);
    CheckFxCondition();
    if (HasReachedLimit(ramp)) {
        EndRampAtLimitViaBlack(ramp);
    }
}

// Only the ramp that comes from black completes the transition.
void CTransiCoreBlackPresetAuto::EndRampViaBlack()
{
    // Read once, as the phase may be set to Off before the end of the method.
    const bool fromBlack = m_param->GetBlackPresetPhase() == BlackPhase::FromBlack;
    if (m_param->IsSelected(Comp::BgndA)) {
        // A ramp that has only reached black requests no swap; that waits for the one that comes
        // from black.
        fromBlack ? RequestSwap(false) : SetTypeDveSwap(false);
    }
    if (fromBlack) {
        m_processing.SetTypeSetting();
        m_param->SetBlackPresetPhase(BlackPhase::Off);
    }
    m_processing.SetCheckDir();
    m_processing.SetResetTransCurve();
    m_processing.SetResetTransParam();
    m_param->SetFeedbackFlag(TransiKeyword::SetPrev);
}

void CTransiCoreBlackPresetAuto::EndRampAtLimitViaBlack(const CAutoTransi& ramp)
{
    m_param->SetAutoRun(false);
    TransformFaderToTransi();
    // TransformFaderToTransi has just put the transition at the lever's place. While a black phase
    // is on, the ramp's end is restored, except after a ramp back to the minimum.
    if (m_param->GetBlackPresetPhase() != BlackPhase::Off && ramp.GetEndValue() != VC_AMOUNT_MIN) {
        m_param->SetTransition(static_cast<Amount>(ramp.GetEndValue()));
    }
    m_processing.SetResetTransCurve();
    ProcessFlags();
    m_processing.Clear();
    // Raised after Clear so that it survives, and ResetAll then returns true without touching the
    // transition value.
    m_processing.SetResetTrans();
}

// The transition value has run twice as fast as a one-stroke ramp, and has begun again at black.
void CTransiCoreBlackPresetAuto::SetAutoOnlyTransOn()
{
    ForEachComponent(RampComponents(), [this](int comp) { ActuateSelectedCompTrans(comp); });

    const int transition = m_param->GetTransition();
    // With two strokes each ramp covers the full range for its own half, so the transition value
    // already is the ramp's value.
    if (via_black::IsTwoStrokes(m_param->GetMethod(0))) {
        RestartRamp(transition);
        return;
    }
    const bool fromBlack = m_param->GetBlackPresetPhase() == BlackPhase::FromBlack;
    // Taking 1000 as the maximum, a transition of 400 after black belongs to a ramp at 400 / 2 +
    // 500 = 700; the same 400 before black belongs to one at 200.
    RestartRamp(transition / 2 + (fromBlack ? VC_AMOUNT_MAX / 2 : 0));
}

// ---- The fader

bool CTransiCoreBlackPresetAuto::FaderChanged()
{
    if (!via_black::HandleFaderEnds(*this, *m_param)) {
        return false;
    }
    TransformFaderToTempo();
    return true;
}

void CTransiCoreBlackPresetAuto::TransformFaderToTempo()
{
    m_tempo = FaderTravel(*m_param, m_processing.GetResetTrans());
    // While the ramp runs, this value only serves to compare the fader with it and must not shift
    // the phase. Once the ramp has stopped, the fader drives the phase itself.
    TransViaBlack(m_tempo, !m_param->GetAutoRun());
}

// ---- Amounts

void CTransiCoreBlackPresetAuto::CalculateAmountAllSelected(const CAutoTransi& ramp)
{
    if (!via_black::TakesKeysAlong(m_param->GetMethod(0))) {
        via_black::DisarmWhenOver(*m_param);
        CTransiCoreAuto::CalculateAmountAllSelected(ramp);
        return;
    }
    for (const int comp : {Comp::BgndA, Comp::Key1, Comp::Key2, Comp::Key3, Comp::Key4}) {
        if (!RunsIndependently(*m_param, comp)) {
            // Every keyer that is not on its own moves along, selected or not. Background A is
            // marked as part of the ramp in any case but moves only when selected.
            FollowRamp(ramp, comp, Comp::IsKeyer(comp) || m_param->IsSelected(comp));
        }
    }
    // Left until after the loop, because the keys' turning at black depends on the method that is
    // set.
    via_black::DisarmWhenOver(*m_param);
    m_firstAutoField = false;
}

bool CTransiCoreBlackPresetAuto::TransformTransiToAmount()
{
    const bool withKeys = via_black::TakesKeysAlong(m_param->GetMethod(0));
    via_black::DisarmWhenOver(*m_param);
    if (!withKeys) {
        return CTransiCoreAuto::TransformTransiToAmount();
    }
    via_black::CalculateWithKeys(*this, *m_param);
    return true;
}

bool CTransiCoreBlackPresetAuto::CalculateKeyAmount(int vc)
{
    // Worked out once and handed to both calls below, as TransformRange can also change the stored
    // amounts and not just read them.
    const Amount range = TransformRange(vc);
    if (!FadeOutFirst(vc, range) && !via_black::StoreKeyAmount(*m_param, vc, range)) {
        return true;
    }
    const bool over = m_param->GetBlackPresetPhase() == BlackPhase::Off;
    // Keys taken along turn at the end of the transition too, even when this step did not cross
    // black.
    const bool turns = via_black::TakesKeysAlong(m_param->GetMethod(0))
                           ? over || (m_blackPassed && m_param->GetCompFvFade(vc))
                           : over && m_processing.GetCheckDir();
    if (turns) {
        // The hold ends with the turn, so that the key is judged by its new direction in the next
        // fade.
        m_fadeOutHeld[vc] = false;
        CheckDirection(vc);
    }
    return true;
}

bool CTransiCoreBlackPresetAuto::FadeOutFirst(int vc, Amount range)
{
    // A key that is fully on and due to fade out starts doing so after black. On later fields its
    // amount has left the maximum, and the held mark keeps it on this path until it turns.
    const bool fullyOn =
        m_param->GetTranDir(vc) == TransDir::FadeOut && m_param->GetCompAmount(vc) == VC_AMOUNT_MAX;
    if (m_param->GetBlackPresetPhase() != BlackPhase::FromBlack || !(fullyOn || m_fadeOutHeld[vc])) {
        return false;
    }
    m_param->SetCompAmount(Rises(*m_param, vc) ? VC_AMOUNT_MIN : Inverse(range), vc);
    m_fadeOutHeld[vc] = Comp::IsKeyer(vc);
    return true;
}

Amount CTransiCoreBlackPresetAuto::TransformRange(int vc)
{
    if (m_param->GetCurve(vc) != 0) {
        os::printf("version 3 curve\n");
        return m_param->GetCompAmount(vc);
    }
    const bool runsBack = m_param->GetAutoDir() == COMP_FADE_OUT;
    const int doubled = via_black::Doubled(m_param->GetCompTransOn(vc));
    // From black a forward ramp is measured from the minimum, where the value has started again.
    // One that runs back is measured from its on point within the second half.
    if (m_param->GetBlackPresetPhase() == BlackPhase::FromBlack) {
        return via_black::RangeFrom(*m_param, vc,
                                    runsBack ? via_black::WithinSecondHalf(doubled) : VC_AMOUNT_MIN);
    }
    if (runsBack && m_param->GetTranDir(vc) == TransDir::FadeOut) {
        // This stays in the param after the call: on a ramp back, a fade-out is measured from
        // fully on.
        m_param->SetCompAmountOn(VC_AMOUNT_MAX, vc);
    }
    // The on point is doubled like the transition value itself: one taken at a quarter of the ramp
    // corresponds to half the range.
    return via_black::RangeFrom(*m_param, vc, runsBack ? VC_AMOUNT_MIN : static_cast<Amount>(doubled));
}

}  // namespace mixer
