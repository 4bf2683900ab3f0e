/*
 * Moves single components by a cut or by a timed ramp of their own. A start keyword sets up the
 * ramp, Process steps the running ramps in every field, turning elapsed ticks into a value and
 * that value into an amount, and ResetAll completes the transition when the end of a ramp has left
 * its processing flag up. A start on a component that is already moving, and a ramp that the
 * bank's transition still owns, both lead to MakeCut, which therefore settles ramp state as well
 * as the amount.
 */
#include "mixer/video/transition/modes/transi_core_dsk.h"

#include "mixer/video/transition/modes/component_moves.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <cstdlib>

namespace mixer {
namespace {

constexpr bool HasOwnRamp(int comp)
{
    return (comp >= Comp::BgndA && comp <= Comp::ExtKey3) || comp == Comp::Misc1 || comp == Comp::Misc2;
}

}  // namespace

// ---- Starting

bool CTransiCoreDsk::KwStartAuto(CVideoObjectMsg& msg)
{
    const int comp = ComponentOf(msg).value_or(Comp::Master);
    if (!HasOwnRamp(comp)) {
        return false;
    }
    const bool started = PrepareSelectedTransition(comp);
    // The amount is read after the start, so a component that was just cut to an edge gets its new
    // direction here too. A ramp that sets out from between the edges becomes Independent at its
    // first step instead, in CalculateAmountAllSelected.
    if (AtEdgeUnipolar12(m_param->GetCompAmount(comp))) {
        if (started) {
            RampOf(comp).SetBelongTo(AutoOwner::Independent);
        }
        SetOutFromEdge(comp);
        m_param->SetEventFlag(TransiEvent::FadeStatus);
    }
    return true;
}

void CTransiCoreDsk::SetOutFromEdge(int comp)
{
    // With a limit the direction stays, because GetTransEndValue has already chosen the ramp's
    // target by it.
    if (!m_param->GetLimitFlag()) {
        const bool on = m_param->GetCompAmount(comp) >= VC_AMOUNT_MAX;
        m_param->SetTranDir(on ? TransDir::FadeOut : TransDir::FadeIn, comp);
    }
}

// True when a ramp has started.
bool CTransiCoreDsk::PrepareSelectedTransition(int comp)
{
    CAutoTransi& ramp = RampOf(comp);
    if (ramp.GetStarted() == AutoState::Running) {
        MakeCut(comp);
        // The backgrounds are cut as a pair, so that one is not left halfway while the other is at
        // its edge.
        if (Comp::IsBackground(comp)) {
            MakeCut(Comp::OtherBackground(comp));
        }
        return false;
    }
    const bool inMainRamp =
        RampOf(Comp::Master).GetStarted() == AutoState::Running && ramp.GetBelongTo() == AutoOwner::Main;
    // ResetNTB is asked only while a transition is on the way, and asking it already takes the
    // component out of that transition. Keep the order of this condition.
    if (inMainRamp || (IsTransitionOnTheWay() && ResetNTB(comp))) {
        MakeCut(comp);
        return false;
    }

    StartSelected(comp);
    ramp.SetStarted(AutoState::Running);
    m_param->SetCountDown(0, comp);
    m_param->SetDskAutoRun(true, false);
    if (AtEdgeUnipolar12(m_param->GetTransition())) {
        m_param->SetCompTransOn(TransitionAsStart(), comp);
    } else {
        ActuateSelectedCompTrans(comp);
    }
    return true;
}

// Without a limit the ramp stands in for the transition value, and sets out from the bank's.
void CTransiCoreDsk::StartSelected(int comp)
{
    const bool limited = m_param->GetLimitFlag() != 0;
    CAutoTransi& ramp = RampOf(comp);
    ramp.SetEndValue(GetTransEndValue(comp));
    ramp.SetDuration(FieldsOf(m_param->GetAutoTime(comp)));
    ramp.SetStartEvent(EStartEvent::AnnounceStart);
    ramp.SetTimeStart(os::tickGet());
    ramp.SetDskValue(limited ? VC_AMOUNT_MIN : m_param->GetTransition());
    ramp.SetCurrentValue(limited ? m_param->GetCompAmount(comp) : m_param->GetTransition());
    // The distance is kept without a sign; CalculateAuto finds the side again by comparing the
    // current value with the end. Without a limit, a bank transition at a quarter of full leaves
    // three quarters to run, spread over the whole auto time.
    ramp.SetDeltaValue(std::abs(ramp.GetEndValue() - ramp.GetCurrentValue()));
}

Amount CTransiCoreDsk::GetTransEndValue(int comp) const
{
    // Without a limit the ramp ends at full whichever way the component goes, since TransformRange
    // turns its value into an amount. With a limit it runs through amounts, so the direction
    // decides the target.
    if (!m_param->GetLimitFlag()) {
        return VC_AMOUNT_MAX;
    }
    const bool fadesIn = m_param->GetTranDir(comp) == TransDir::FadeIn;
    return LimitCutTarget(*m_param, comp, fadesIn, m_param->GetCompAmountOn(comp));
}

// ---- Field by field

bool CTransiCoreDsk::Process()
{
    if (m_param->GetDskAutoRun() == 0) {
        return false;
    }
    m_tickNow = os::tickGet();
    for (int comp = Comp::BgndA; comp <= Comp::Whole; ++comp) {
        if (RampOf(comp).GetStarted() == AutoState::Running) {
            StepRamp(RampOf(comp), comp);
        }
    }
    return true;
}

void CTransiCoreDsk::StepRamp(CAutoTransi& ramp, int comp)
{
    m_param->SetCountDown(CalculateAuto(ramp), comp);
    // TransformRange reads this value, so it must be set before the amounts are calculated.
    ramp.SetDskValue(static_cast<Amount>(ramp.GetCurrentValue()));

    const bool limited = m_param->GetLimitFlag() != 0;
    const bool atFull = ramp.GetCurrentValue() == VC_AMOUNT_MAX;
    const bool atEnd = ramp.GetCurrentValue() == ramp.GetEndValue();
    if (atFull && !limited) {
        EndRamp(ramp, comp);
    }
    CalculateAmountAllSelected(ramp, comp);
    if (atFull) {
        CheckType();
    }
    CheckFxCondition();
    // The limited end comes after the calculation because EndRampAtLimit takes the amount just
    // reached as the next starting point. The unlimited end came before it, so that its processing
    // flags are up while the amount moves.
    if (atEnd && limited) {
        EndRampAtLimit(ramp, comp);
    } else if (atEnd && m_processing.GetResetTransCurve()) {
        ReleaseAfterRamp(comp);
    }
    Announce(ramp, comp);
}

// Gives the frames that are left. The ramp comes up to its end value from the side that it is on.
std::uint16_t CTransiCoreDsk::CalculateAuto(CAutoTransi& ramp) const
{
    // Unsigned subtraction survives a wrap of the tick counter: a start at 0xFFFFFFF0 and a
    // present tick of 0x10 give 32. The test below also catches a duration of zero before it could
    // become a divisor.
    const std::uint32_t elapsed = m_tickNow - ramp.GetTimeStart();
    const int end = ramp.GetEndValue();
    if (elapsed >= ramp.GetDuration()) {
        ramp.SetCurrentValue(end);
        ramp.SetStarted(AutoState::Idle);
        return 0;
    }
    const std::uint32_t remaining = ramp.GetDuration() - elapsed;
    // From 1000 to 4000 in 50 ticks, after 20 ticks: 3000 * 30 / 50 leaves 1800 to go, so the
    // value is 2200. The division rounds down, so the end value can be reached before the time is
    // up; StepRamp therefore compares values, not times.
    const auto toGo =
        static_cast<int>(static_cast<std::uint32_t>(ramp.GetDeltaValue()) * remaining / ramp.GetDuration());
    ramp.SetCurrentValue(end > ramp.GetCurrentValue() ? end - toGo : end + toGo);
    return FramesOf(remaining);
}

void CTransiCoreDsk::CalculateAmountAllSelected(CAutoTransi& ramp, int comp)
{
    // A halted ramp of the bank gives its components up; a running one keeps them.
    if (ramp.GetBelongTo() == AutoOwner::Main && RampOf(Comp::Master).GetStarted() != AutoState::Halted) {
        MakeCut(comp);
        return;
    }
    ramp.SetBelongTo(AutoOwner::Independent);
    CalculateAmount(comp);
}

void CTransiCoreDsk::EndRamp(CAutoTransi& ramp, int comp)
{
    m_processing.SetCheckDir();
    m_processing.SetResetTransCurve();
    m_processing.SetTypeSetting();
    ResetWholeTransition();
    if (Comp::IsBackground(comp)) {
        RequestSwap(false);
    }
    // CalculateAuto sets Idle only once the duration has run out. A ramp that reached full earlier
    // by rounding is stopped here.
    ramp.SetStarted(AutoState::Idle);
    m_param->SetDskAutoRun(false, false);
    m_param->SetFeedbackFlag(TransiKeyword::SetPrev);
}

void CTransiCoreDsk::EndRampAtLimit(CAutoTransi& ramp, int comp)
{
    ramp.SetStarted(AutoState::Idle);
    m_param->SetDskAutoRun(false, false);
    m_param->SetOnPoint(TransitionAsStart(), m_param->GetCompAmount(comp), comp);
    // A stop at the limit is not a finished transition: with the flags cleared, ResetAll finds
    // nothing to complete.
    m_processing.Clear();
    ReleaseAfterRamp(comp);
}

// A ramp of the bank that is still running must not move the component a second time.
void CTransiCoreDsk::ReleaseAfterRamp(int comp)
{
    const bool wanted = m_param->GetAutoRun() && m_param->IsSelected(comp);
    RampOf(comp).SetBelongTo(wanted ? AutoOwner::IndependentDone : AutoOwner::Free);
}

bool CTransiCoreDsk::ResetAll(CTransiCore* /*current*/)
{
    if (!m_processing.GetResetTransCurve()) {
        return false;
    }
    // The base version is named on purpose, because the override in this class only fills
    // m_faderTransition and leaves the bank's transition value alone.
    CTransiCore::TransformFaderToTransi();
    ProcessFlags();
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    return true;
}

Amount CTransiCoreDsk::TransformRange(int vc)
{
    if (m_param->GetCurve(vc) != 0) {
        os::printf("version 4 curve\n");
        return m_param->GetCompAmount(vc);
    }
    const CAutoTransi& ramp = RampOf(vc);
    if (m_param->GetLimitFlag()) {
        // Here the ramp runs through the amounts themselves.
        const auto amount = static_cast<Amount>(ramp.GetCurrentValue());
        // For a fade-out the result is the way travelled, not the amount: a ramp at a quarter of
        // full gives three quarters.
        return m_param->GetTranDir(vc) == TransDir::FadeIn ? amount : Inverse(amount);
    }
    return RangeThrough(m_param->GetCompTransOn(vc), m_param->GetCompAmountOn(vc), ramp.GetDskValue());
}

// The flags of one ramp's end are still up while the others of that field move on.
void CTransiCoreDsk::CheckDirection(int vc)
{
    if (AtEdgeUnipolar12(m_param->GetCompAmount(vc))) {
        TurnRound(*m_param, vc);
    }
}

// ---- The external keyers, which run their ramps themselves

void CTransiCoreDsk::Announce(CAutoTransi& ramp, int comp)
{
    // The first step raises the Auto event and later steps the Halt event, up to and including the
    // step that finds the ramp Idle. After that the ramp stays silent until its next start.
    if (ramp.GetStartEvent() == EStartEvent::AnnounceStart) {
        RaiseExtKeyEvents(comp, ExtKeyEvent::KeyAuto, ExtKeyEvent::FtbAuto);
        ramp.SetStartEvent(EStartEvent::AnnounceEnd);
    } else if (ramp.GetStartEvent() == EStartEvent::AnnounceEnd) {
        RaiseExtKeyEvents(comp, ExtKeyEvent::KeyHalt, ExtKeyEvent::FtbHalt);
        if (ramp.GetStarted() == AutoState::Idle) {
            ramp.SetStartEvent(EStartEvent::None);
        }
    }
}

void CTransiCoreDsk::RaiseExtKeyEvents(int comp, int keyEvent, int fadeToBlackEvent)
{
    for (int keyer = 0; keyer < ExtKeyEvent::kKeyers; ++keyer) {
        // The fade to black raises its event for every keyer, while an external keyer raises only
        // its own: ExtKey1 + 1 gives keyEvent + 1. Other components raise none.
        if (comp == Comp::FadeToBlack) {
            m_param->SetExtKeyEventFlag(fadeToBlackEvent + keyer);
        } else if (comp == Comp::ExtKey1 + keyer) {
            m_param->SetExtKeyEventFlag(keyEvent + keyer);
        }
    }
}

// ---- Cut

bool CTransiCoreDsk::KwCut(CVideoObjectMsg& msg)
{
    if (const std::optional<int> comp = ComponentOf(msg); comp && *comp < VID_COMP_COUNT) {
        MakeCut(*comp);
    }
    return false;
}

void CTransiCoreDsk::MakeCut(int comp)
{
    // Worked out before SetComponent, which overwrites the amount that tells whether the cut came
    // in mid-move.
    m_param->SetDskWipeCut(!m_param->IsSelected(comp) || !AtEdgeUnipolar12(m_param->GetCompAmount(comp)));
    // This reads the ramp's state and owner to tell a plain cut from one that calls off a move, so
    // both may be reset only afterwards.
    SetComponent(comp);

    CAutoTransi& ramp = RampOf(comp);
    if (ramp.GetBelongTo() == AutoOwner::Main || ramp.GetBelongTo() == AutoOwner::Independent) {
        if (!IsAnotherRunning(comp)) {
            m_param->SetDskAutoRun(false, false);
        }
        ramp.SetBelongTo(AutoOwner::IndependentDone);
    }
    FinishCut(comp);
}

bool CTransiCoreDsk::IsAnotherRunning(int comp) const
{
    for (int other = Comp::Key1; other <= Comp::Misc2; ++other) {
        if (other != comp && RunsIndependently(*m_param, other)) {
            return true;
        }
    }
    return false;
}

void CTransiCoreDsk::SetComponent(int comp)
{
    const bool upwards = Comp::IsBackground(comp) ? comp == Comp::BgndA : Rises(*m_param, comp);
    if (m_param->GetLimitFlag()) {
        m_param->SetCompAmount(LimitCutTarget(*m_param, comp, upwards, m_param->GetCompAmount(comp)), comp);
        return;
    }

    // A cut during a fade-in, or a move of the backgrounds, calls that move off.
    const CAutoTransi& ramp = RampOf(comp);
    const bool moving = ramp.GetStarted() == AutoState::Running || ramp.GetBelongTo() == AutoOwner::Main;
    if (Comp::IsBackground(comp)) {
        m_param->SetCompAmount(upwards ? VC_AMOUNT_MAX : VC_AMOUNT_MIN, comp);
        // Only background A asks for the swap, so cutting both backgrounds exchanges the sources
        // once. When a move is called off, A returns to full without a swap.
        if (upwards && !moving) {
            m_processing.SetSwapPgmPst();
        }
    } else if (upwards && moving) {
        // The direction is not turned round here: the component is back where its fade-in began.
        m_param->SetCompAmount(VC_AMOUNT_MIN, comp);
    } else {
        m_param->SetCompAmount(upwards ? VC_AMOUNT_MAX : VC_AMOUNT_MIN, comp);
        CheckDirection(comp);
    }
}

void CTransiCoreDsk::FinishCut(int comp)
{
    RaiseExtKeyEvents(comp, ExtKeyEvent::KeyAmount, ExtKeyEvent::FtbAmount);
    RaiseExtKeyEvents(comp, ExtKeyEvent::KeyHalt, ExtKeyEvent::FtbHalt);

    TransformFaderToTransi();
    // A transition at full is over, so the next move has to count from the beginning.
    const Amount transOn = m_faderTransition == VC_AMOUNT_MAX ? VC_AMOUNT_MIN : m_faderTransition;
    m_param->SetOnPoint(transOn, m_param->GetLimitFlag() ? m_param->GetCompAmount(comp) : FadeInAmount(comp),
                        comp);
    m_param->SetCountDown(0, comp);
    RampOf(comp).SetStarted(AutoState::Idle);

    ResetWholeTransition();
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    m_processing.SetTypeSend();
    ProcessFlags();
    CheckType();
    m_param->SetFeedbackFlags({TransiKeyword::Countdown, TransiKeyword::VCAmount});
}

bool CTransiCoreDsk::TransformFaderToTransi()
{
    m_faderTransition = FaderTravel(*m_param, m_processing.GetResetTrans());
    if (m_param->GetLimitFlag()) {
        // The fader's full travel is squeezed into the limit: half travel with a limit of a
        // quarter gives an eighth of full.
        m_faderTransition = MulDiv(m_faderTransition, m_param->GetLimit(), VC_AMOUNT_MAX);
    }
    return true;
}

}  // namespace mixer
