/*
 * Runs a bank's automatic transition on the record of Comp::Master, whose state is Idle, Running
 * or Halted. On each field Process reads the tick and StepRamp works out the value, the countdown
 * and the amounts of the components that follow. Each component's record carries an owner mark,
 * which decides whether the ramp, a cut or a transition of its own moves it. Starts, cuts and
 * lever moves change the same ramp state, and the end of a ramp leaves flags in m_processing, by
 * which ResetAll puts the transition value back.
 */
#include "mixer/video/transition/modes/transi_core_auto.h"

#include "mixer/core/objects/video_object.h"
#include "mixer/video/transition/modes/component_moves.h"
#include "mixer/video/transition/state/audio_switcher_ifc.h"
#include "platform/kernel/clock.h"

#include <cstdlib>

namespace mixer {

ETransiCoreMode CTransiCoreAuto::AnalyseFaderMode(CVideoObjectMsg&)
{
    // The ramp is torn down before the switch to Standard, so that no record is left marked as the
    // ramp's.
    ResetAutoParameter();
    return ETransiCoreMode::Standard;
}

ETransiCoreMode CTransiCoreAuto::AnalyseAtsMode(CVideoObjectMsg&)
{
    return AllowToSetNextBits() ? ETransiCoreMode::AtsAuto : ETransiCoreMode::Keep;
}

std::uint16_t CTransiCoreAuto::RampComponents() const
{
    // Gathered anew on each call, as owners change while the ramp runs. IndependentDone stays out
    // as well: its own transition is over, but FollowRamp has not freed it yet.
    std::uint16_t bits = 0;
    ForEachComponent(m_param->GetNextTransition(), [&](int comp) {
        const int owner = OwnerOf(*m_param, comp);
        if (owner != AutoOwner::Independent && owner != AutoOwner::IndependentDone) {
            bits |= Comp::Bit(comp);
        }
    });
    return bits;
}

// ---- Start, halt, resume

bool CTransiCoreAuto::IgnoresStart() const
{
    return m_param->GetAutoRun() && Resources().GetAutoTransitionAbort();
}

// Returns false on every path, so the result does not tell whether a ramp was started.
bool CTransiCoreAuto::KwStartAuto(CVideoObjectMsg& msg)
{
    if (ComponentOf(msg) != Comp::Master || IgnoresStart()) {
        return false;
    }
    m_processing.SetResetTransCurve();
    ProcessFlags();
    if (m_param->GetLimitFlag()) {
        RebaseAtAmount(Comp::Whole);
    } else {
        m_param->SetTransition(TransitionAsStart());
    }
    // Had the reset flag stayed up, the next ResetAll would put the transition back to the minimum
    // and end the new ramp's run.
    m_processing.Clear();
    PrepareAllSelectedTransition();
    return false;
}

void CTransiCoreAuto::PrepareAllSelectedTransition()
{
    CAutoTransi& ramp = Ramp();
    if (ramp.GetStarted() == AutoState::Running) {
        ramp.SetStarted(AutoState::Halted);
        SetOnlyTransOn();
        m_param->SetAutoRun(false);
        return;
    }

    // Read before the state is overwritten below, because the steps that only a new ramp needs are
    // chosen after that.
    const bool resumes = ramp.GetStarted() == AutoState::Halted;
    // After each start or resume the fader has to be seen behind the ramp again before it may take
    // over.
    m_faderTakeOver = false;
    resumes ? SetAutoOnlyTransOn() : StartAllSelected();
    ramp.SetStarted(AutoState::Running);
    m_param->SetAutoRun(true);
    if (!resumes) {
        CheckType();
        // Not set on a resume, so components that have had their own turn during this ramp stay
        // out of it.
        m_firstAutoField = true;
        TellAudioSwitcher();
    }
}

// An audio mixer that follows this bank runs an auto of its own, when the programme side moves.
void CTransiCoreAuto::TellAudioSwitcher()
{
    // The cast gives null when there is no switcher or it is of another class, and then nothing is
    // sent. StartAllSelected must have run before, since it settles the auto direction that is
    // passed on.
    auto* const audio = dynamic_cast<CAudioSwitcherIfc*>(m_param->GetAudioSwitcher());
    if (audio != nullptr && m_param->IsSelected(Comp::BgndA)) {
        audio->SetAudioCompAmount(
            VC_AMOUNT_MAX, static_cast<std::int16_t>(m_param->GetAutoTime(Comp::Master)),
            CAudioSwitcherIfc::kAuto, static_cast<std::uint8_t>(m_param->GetAutoDir()), m_cmdDest);
    }
}

void CTransiCoreAuto::StartAllSelected()
{
    CAutoTransi& ramp = Ramp();
    // This must come first: GetTransEndValue still reads the end value of the previous ramp, and
    // it sets the direction by which the distance below is signed.
    ramp.SetEndValue(GetTransEndValue(ramp));
    ramp.SetDuration(FieldsOf(m_param->GetAutoTime(Comp::Master)));
    ramp.SetTimeStart(os::tickGet());
    // The ramp gets the address of the bank's transition value, so that AdvanceRamp can move that
    // value through the ramp.
    ramp.SetValue(m_param->GetTransitionAddress());
    ramp.SetCurrentValue(m_param->GetTransition());

    const int distance = ramp.GetEndValue() - ramp.GetCurrentValue();
    ramp.SetDeltaValue(m_param->GetAutoDir() == COMP_FADE_OUT ? std::abs(distance) : distance);
}

// Under a limit one auto runs up to it and the next one back. Also sets the auto direction.
Amount CTransiCoreAuto::GetTransEndValue(const CAutoTransi& ramp)
{
    const auto towards = [this](EComponentStatus direction, Amount end) {
        m_param->SetAutoDir(direction);
        return end;
    };
    if (!m_param->GetLimitFlag()) {
        return towards(COMP_FADE_IN, VC_AMOUNT_MAX);
    }

    const Amount transition = m_param->GetTransition();
    const Amount limit = m_param->GetLimit();
    // With a limit of 600, a start from 0 or 300 runs in to 600. A start from exactly 600 runs out
    // to the minimum, unless the previous ramp came from beyond the limit and no black phase is
    // on.
    if (transition == limit) {
        const bool cameFromBeyond =
            ramp.GetEndValue() == VC_AMOUNT_MAX && m_param->GetAutoDir() == COMP_FADE_OUT;
        if (cameFromBeyond && m_param->GetBlackPresetPhase() == BlackPhase::Off) {
            return towards(COMP_FADE_IN, Inverse(limit));
        }
        return towards(COMP_FADE_OUT, VC_AMOUNT_MIN);
    }
    if (transition >= VC_AMOUNT_MIN && transition < limit) {
        return towards(COMP_FADE_IN, limit);
    }
    // Beyond the limit the ramp runs on to the maximum, and the auto direction stays as it was.
    return VC_AMOUNT_MAX;
}

void CTransiCoreAuto::SetOnlyTransOn()
{
    // Refreshes m_tempo, which may date from an earlier lever move. Each component is then
    // measured from the fader's present place, so that it does not jump when the lever next moves.
    TransformFaderToTempo();
    ForEachComponent(RampComponents(), [this](int comp) { m_param->SetCompTransOn(m_tempo, comp); });
}

void CTransiCoreAuto::SetAutoOnlyTransOn()
{
    ForEachComponent(RampComponents(), [this](int comp) {
        m_param->GetLimitFlag() ? RebaseAtAmount(comp) : ActuateSelectedCompTrans(comp);
    });
    // The fader may have moved the transition since the halt, so the ramp goes on from that value
    // and not from its own last one.
    RestartRamp(m_param->GetTransition());
}

void CTransiCoreAuto::RestartRamp(int from)
{
    CAutoTransi& ramp = Ramp();
    // The time comes from the countdown and not from the full auto time, while the end value is
    // kept. Halted with 12 frames left and resumed at 700 towards 1000, the ramp covers 300 in
    // those 12 frames.
    ramp.SetDuration(FieldsOf(m_param->GetCountDown(Comp::Master)));
    ramp.SetTimeStart(os::tickGet());
    ramp.SetCurrentValue(from);
    ramp.SetDeltaValue(ramp.GetEndValue() - from);
}

void CTransiCoreAuto::ResetAutoParameter()
{
    Ramp().Stop();
    m_param->SetAutoRun(false);
    m_param->SetCountDown(0, Comp::Master);
    ForEachComponent(m_param->GetNextTransition() & kAllButBgndB, [this](int comp) {
        // A component in a transition of its own keeps its mark; if it were freed, RampComponents
        // would count it as part of the bank's ramp.
        if (!RunsIndependently(*m_param, comp)) {
            m_param->GetAutoTransi(comp)->SetBelongTo(AutoOwner::Free);
        }
    });
    m_param->SetFeedbackFlag(TransiKeyword::Countdown);
}

// ---- Field by field

bool CTransiCoreAuto::Process()
{
    if (!m_param->GetAutoRun()) {
        return false;
    }
    m_tickNow = os::tickGet();
    // AutoRun can outlast the ramp, since AdvanceRamp makes it Idle at its end and leaves the flag
    // alone. Such a field takes no step but still returns true.
    if (Ramp().GetStarted() != AutoState::Idle) {
        StepRamp(Ramp());
    }
    return true;
}

void CTransiCoreAuto::StepRamp(CAutoTransi& ramp)
{
    AdvanceRamp(ramp);
    // Only the maximum completes a transition; a stop at a limit is left to HasReachedLimit.
    // EndRamp raises its flags before the components take their last amounts, so that they can see
    // them, and CheckType waits until they have moved.
    const bool ended = ramp.GetCurrentValue() == VC_AMOUNT_MAX;
    if (ended) {
        EndRamp();
    }
    CalculateAmountAllSelected(ramp);
    if (ended) {
        CheckType();
    }
    CheckFxCondition();
    if (HasReachedLimit(ramp)) {
        EndRampAtLimit();
    }
}

void CTransiCoreAuto::AdvanceRamp(CAutoTransi& ramp)
{
    // CalculateAuto has to run first, because besides the countdown it stores the current value
    // that the next line passes on.
    m_param->SetCountDown(CalculateAuto(ramp), Comp::Master);
    ramp.SetValue(ramp.GetCurrentValue());

    // A short distance is covered before its time is up. Left running, the ramp would take the next start for
    // a halt.
    if (ramp.GetCurrentValue() == ramp.GetEndValue()) {
        ramp.SetStarted(AutoState::Idle);
        m_param->SetCountDown(0, Comp::Master);
    }
}

// Gives the frames that are left.
std::uint16_t CTransiCoreAuto::CalculateAuto(CAutoTransi& ramp) const
{
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    const std::uint32_t elapsed = m_tickNow - ramp.GetTimeStart();
    // This also catches a duration of 0, which jumps straight to the end value and never reaches
    // the division below.
    if (elapsed >= ramp.GetDuration()) {
        ramp.SetCurrentValue(ramp.GetEndValue());
        return 0;
    }
    const std::uint32_t remaining = ramp.GetDuration() - elapsed;
    // Worked back from the end: from 200 to 1000 in 40 ticks, with 10 left, 800 * 10 / 40 = 200
    // are to go and the value is 800. The 64-bit type has room for the product and keeps the sign
    // of a negative distance.
    const auto toGo = static_cast<int>(std::int64_t{ramp.GetDeltaValue()} * remaining / ramp.GetDuration());
    // A ramp back to 0 has its distance without a sign.
    ramp.SetCurrentValue(std::abs(ramp.GetEndValue() - toGo));
    return FramesOf(remaining);
}

void CTransiCoreAuto::EndRamp()
{
    // A transition of keyers alone leaves the backgrounds where they are, so it asks for no swap.
    if (m_param->IsSelected(Comp::BgndA)) {
        RequestSwap(false);
    }
    m_processing.SetCheckDir();
    m_processing.SetResetTransCurve();
    AutoAtEnd();
    m_processing.SetTypeSetting();
    m_processing.SetResetTransParam();
    ReverseOffsetsForNext();
    m_param->SetFeedbackFlag(TransiKeyword::SetPrev);
    m_processAtEnd = true;
}

bool CTransiCoreAuto::HasReachedLimit(const CAutoTransi& ramp) const
{
    return m_param->GetLimitFlag() && ramp.GetCurrentValue() == ramp.GetEndValue();
}

// The components are measured from the fader's position again, while the transition stays at the limit.
void CTransiCoreAuto::EndRampAtLimit()
{
    // Saved because TransformFaderToTransi works the transition value out from the lever; it is
    // put back once the flags are processed.
    const Amount transition = m_param->GetTransition();
    m_param->SetAutoRun(false);
    TransformFaderToTransi();
    m_processing.SetResetTransCurve();
    ProcessFlags();
    m_processing.Clear();
    m_param->SetTransition(transition);
    // Raised after Clear, which would wipe it.
    m_processing.SetResetTrans();
}

void CTransiCoreAuto::CalculateAmountAllSelected(const CAutoTransi& ramp)
{
    // Master is masked out because its record is the ramp itself and not a follower.
    ForEachComponent(m_param->GetNextTransition() & kAllButBgndB & ~Comp::Bit(Comp::Master), [&](int comp) {
        if (RunsIndependently(*m_param, comp)) {
            ResetNTB(comp);
        } else {
            FollowRamp(ramp, comp, true);
        }
    });
    // Lowered only after the loop, as every FollowRamp call of this field may read it.
    m_firstAutoField = false;
}

void CTransiCoreAuto::FollowRamp(const CAutoTransi& ramp, int comp, bool moves)
{
    CAutoTransi& record = *m_param->GetAutoTransi(comp);
    const bool atEnd = ramp.GetCurrentValue() == ramp.GetEndValue();
    if (record.GetBelongTo() == AutoOwner::IndependentDone) {
        // It has had its turn during this ramp, or during one that is over.
        if (atEnd || m_firstAutoField) {
            record.SetBelongTo(AutoOwner::Free);
        }
        return;
    }
    // The mark Main tells a cut which components it has to finish. On the last field the component
    // is freed and still moved, so that it gets its end amount.
    record.SetBelongTo(atEnd ? AutoOwner::Free : AutoOwner::Main);
    if (moves) {
        CalculateAmount(comp);
    }
}

bool CTransiCoreAuto::ResetAll()
{
    // After a stop at a limit only the reset-trans flag is up: true is returned, and the
    // transition value stays at the limit.
    if (!m_processing.GetResetTransCurve()) {
        return m_processing.GetResetTrans();
    }
    TransformFaderToTransi();
    ProcessFlags();
    m_param->SetTransition(VC_AMOUNT_MIN);
    m_param->SetAutoRun(false);
    return true;
}

// ---- The fader

bool CTransiCoreAuto::KwFader(CVideoObjectMsg& msg)
{
    if (!TakeLeverMove(msg)) {
        return false;
    }
    if (!FaderChanged()) {
        return false;
    }

    const bool acted = FollowFader();
    if (AtEdgeUnipolar12(m_tempo)) {
        EquateOffsetValue();
    }
    // Under a limit the fader can finish what the ramp began: once the transition stands on the
    // ramp's end, the limit or the minimum, the ramp is dropped and a curve reset is requested.
    const int end = Ramp().GetEndValue();
    const bool endsAtBound = end == m_param->GetLimit() || end == VC_AMOUNT_MIN;
    if (m_param->GetLimitFlag() && endsAtBound && m_param->GetTransition() == end) {
        ResetAutoParameter();
        m_processing.SetResetTransCurve();
    }
    return acted;
}

// The fader must come from behind the ramp, so that the picture does not jump when it takes over.
bool CTransiCoreAuto::FollowFader()
{
    // With the ramp at 500, a fader at 300 is behind and arms the takeover; at 520 against a ramp
    // at 510 it passes, and the ramp halts. A fader that starts ahead at 800 changes nothing until
    // it has been behind once.
    const bool passes = m_faderTakeOver && m_tempo > m_param->GetTransition();
    if (passes) {
        m_param->SetAutoRun(false);
        Ramp().SetStarted(AutoState::Halted);
    }
    if (m_param->GetAutoRun()) {
        const bool behind = m_tempo < m_param->GetTransition();
        m_faderTakeOver |= behind;
        return behind;
    }

    m_param->SetTransition(m_tempo);
    TransformTransiToAmount();
    // At the maximum nothing is left to resume, so the ramp is stopped for good instead of staying
    // halted.
    if (passes && m_tempo == VC_AMOUNT_MAX) {
        ResetAutoParameter();
    }
    return true;
}

bool CTransiCoreAuto::FaderChanged()
{
    if (m_param->GetFaderStatus() != 1) {
        HandleFaderCounter();
        return false;
    }
    // Under a limit the end of the lever's travel stands for the limit and not for the end of the
    // transition, so the lever is not turned round there.
    if (AtEdgeUnipolar12(m_param->GetFaderPos()) && !m_param->GetLimitFlag()) {
        m_processing.SetTypeSetting();
        if (TurnFaderAtEnd(*m_param, m_processing) && m_param->IsSelected(Comp::BgndA)) {
            RequestSwap(false);
        }
    }
    TransformFaderToTempo();
    return true;
}

void CTransiCoreAuto::TransformFaderToTempo()
{
    m_tempo = FaderTravel(*m_param, m_processing.GetResetTrans());
    if (m_param->GetLimitFlag()) {
        // The whole lever travel is spread over the range up to the limit: with the limit at half
        // the maximum, a lever at its middle gives a quarter.
        m_tempo = MulDiv(m_tempo, m_param->GetLimit(), VC_AMOUNT_MAX);
    }
}

bool CTransiCoreAuto::TransformTransiToAmount()
{
    ForEachComponent(RampComponents(), [this](int comp) { CalculateAmount(comp); });
    return true;
}

// ---- Cut

bool CTransiCoreAuto::KwCut(CVideoObjectMsg& msg)
{
    if (ComponentOf(msg) != Comp::Master) {
        return false;
    }
    // The components are finished before ResetAll moves the transition value. ResetAll in turn
    // does the full reset only if the curve flag below is already up.
    SetComponent();
    m_processing.SetResetTransCurve();
    m_processing.SetResetTransParam();
    m_processing.SetTypeSend();
    ResetAll();
    CheckType();
    SendVovBackground();
    m_param->SetFeedbackFlag(TransiKeyword::Countdown);
    EquateOffsetValue();
    return false;
}

void CTransiCoreAuto::SetComponent()
{
    Ramp().SetStarted(AutoState::Idle);
    m_param->SetCountDown(0, Comp::Master);
    ForEachComponent(m_param->GetNextTransition() & kAllButBgndB, [this](int comp) {
        CAutoTransi& record = *m_param->GetAutoTransi(comp);
        // Only what the ramp was moving is put at its end. A component marked Independent keeps
        // its mark and runs on through the cut.
        if (record.GetBelongTo() == AutoOwner::Main) {
            SetComponentAllSelected(comp);
        }
        if (record.GetBelongTo() != AutoOwner::Independent) {
            record.SetBelongTo(AutoOwner::Free);
        }
    });
}

void CTransiCoreAuto::SetComponentAllSelected(int comp)
{
    if (comp == Comp::BgndA) {
        CalculateBgndAmount(Comp::BgndA, false);
        RequestSwap(false);
        return;
    }
    const bool fadesIn = m_param->GetTranDir(comp) == TransDir::FadeIn;
    // Under a limit the target comes from the component's own limits, and the return skips the
    // type setting and the direction checks below.
    if (m_param->GetLimitFlag()) {
        m_param->SetCompAmount(LimitCutTarget(*m_param, comp, fadesIn, m_param->GetCompAmountOn(comp)), comp);
        return;
    }
    SetEndAmount(comp, fadesIn ? VC_AMOUNT_MAX : VC_AMOUNT_MIN);
    m_processing.SetTypeSetting();
    m_processing.SetResetTransCurve();
    CheckDirection(comp);
    CheckDirection(Comp::Whole);
}

// Only one background goes through the effect device; the other's pending amount must not overwrite it.
void CTransiCoreAuto::SendVovBackground()
{
    // A has precedence: if both types are Vov or above, the loop returns after A.
    for (const int comp : {Comp::BgndA, Comp::BgndB}) {
        if (m_param->GetType(comp) >= TransType::Vov) {
            int from = TransiEvent::VovComponent + Comp::OtherBackground(comp);
            m_param->GetEventArray().GetPos(from);
            m_param->SetEventFlag(TransiEvent::VovComponent + comp);
            return;
        }
    }
}

// ---- Selection

bool CTransiCoreAuto::KwNextTransitionBits(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    std::uint16_t bits = reader.U16();
    // A message that is too short is refused before anything has changed.
    if (!reader.Ok()) {
        return false;
    }
    // These two get the new bits while the param still holds the old selection, which
    // StoreSelection replaces.
    ResetKeyNTB(bits);
    SetNextBgndPst(bits);
    m_param->SetFxDisable(false);
    StoreSelection(bits);
    TakeKeyPriorityActive(*m_param, reader);
    EquateOffsetValue();
    return true;
}

// Components that join or leave are measured from where the ramp stands, not from the fader.
void CTransiCoreAuto::StoreSelection(std::uint16_t bits)
{
    Checker().CheckNextTransitionBits(bits, true, false);
    ActuateCompTrans(bits);
    m_param->SetNextTransition(bits);
}

}  // namespace mixer
