/*
 * Switches transition preview on and off and works out the amounts while it is on. Entering copies
 * program's amounts and directions into the previous values; leaving stops the ramps and copies
 * the amounts back. In between, the background and key calculations store their ranges and turn a
 * component round on arrival. They share a mark in the parameters, so that the whole transition
 * turns only once per drive.
 */
#include "mixer/video/transition/modes/transi_core_pre_stan.h"

#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/transition/modes/component_moves.h"
#include "mixer/video/transition/modes/preview_backgrounds.h"

namespace mixer {
namespace {

bool IsFamilyFrame()
{
    // Only the upper four bits of the type count: 0x73 and 0x7A both give 0x70 and are family
    // frames, 0x91 gives 0x90 and is not.
    constexpr int kSeriesMask = 0xF0;
    constexpr int kFamilySeries1 = 0x70;
    constexpr int kFamilySeries2 = 0x80;
    const int series = CSysConfig::GetInstance()->GetSOVecIdx(SysOption::MF_TYPE) & kSeriesMask;
    return series == kFamilySeries1 || series == kFamilySeries2;
}

}  // namespace

// ---- Entering and leaving

bool CTransiCorePreStan::KwTransPVW(CVideoObjectMsg& msg)
{
    const bool wasOn = m_param->GetTransitionPreview() != 0;
    const bool on = SwitchValue(msg, wasOn) != 0;
    if (on == wasOn) {
        return false;
    }
    // A ramp that has not moved anything yet would lose its core to the preview, and never end.
    const bool rampStarted = m_param->GetAutoTransi(Comp::Master)->GetStarted() != AutoState::Idle;
    // A true answer means refusal, and it counts only for entering; leaving the preview is not
    // refused here.
    const bool impossible = CheckPvwPossibility();
    if (on && (impossible || rampStarted)) {
        return false;
    }
    return TransitionPreview(on);
}

bool CTransiCorePreStan::CheckPvwPossibility()
{
    if (m_param->GetLoop() || m_param->GetBlackPresetPhase() != BlackPhase::Off) {
        return true;
    }
    // Outside layer mode a background standing part way blocks the preview; in layer mode its
    // position is not looked at.
    if (!m_param->GetLayerMode() && !AtEdgeUnipolar12(m_param->GetCompAmount(Comp::BgndA))) {
        return true;
    }
    if (!AllAtEdge(Comp::Key1, Comp::Key4)) {
        return true;
    }
    return IsFamilyFrame() &&
           (Checker().IsVovVisible() || !AtEdgeUnipolar12(m_param->GetCompAmount(Comp::Whole)));
}

bool CTransiCorePreStan::TransitionPreview(bool on)
{
    // A refused preview output stops only the entry. Leaving goes on regardless, since program
    // must get its values back.
    if (!SetPreview(PVW_TRANSITION, on) && on) {
        return false;
    }
    if (m_param->GetTransitionPreview()) {
        SaveProgram();
    } else {
        // The ramps stop first, so that none still owns a component when its amount is put back.
        StopAllAutoTransition();
        RestoreProgram();
    }
    m_param->SetFeedbackFlags(
        {TransiKeyword::KeyPreviewPriority, TransiKeyword::KeyPriority, TransiKeyword::VCAmount});
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    return true;
}

void CTransiCorePreStan::SaveProgram()
{
    for (const int comp :
         {Comp::BgndA, Comp::BgndB, Comp::Key1, Comp::Key2, Comp::Key3, Comp::Key4, Comp::Whole}) {
        m_param->SetCompAmountPrev(m_param->GetCompAmount(comp), comp, comp == Comp::Whole);
        m_param->SetTranPrevDir(m_param->GetTranDir(comp), comp);
    }
}

void CTransiCorePreStan::RestoreProgram()
{
    // Has to come before the on points below, which take the transition value as their start.
    if (m_param->GetFaderStatus() != 0) {
        TransformFaderToTransi();
    }
    for (int wipe = 0; wipe < ceWipeNum; ++wipe) {
        m_param->SetReachOffsetEnd(false, wipe);
    }
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        m_param->SetCompAmount(m_param->GetCompAmountPrev(comp), comp);
        m_param->SetTranDir(m_param->GetTranPrevDir(comp), comp);
        if (m_param->IsSelected(comp)) {
            // A selected component is measured again from here, or its next move would start from
            // the on point that the preview left.
            m_param->SetOnPoint(TransitionAsStart(), FadeInAmount(comp), comp);
        }
    }
    // The whole transition goes back to the amount it had, which is where its next move starts from; the
    // store also sends that amount to program, which the preview's moves did not reach.
    m_param->SetCompAmount(m_param->GetCompAmountPrev(Comp::Whole), Comp::Whole);
    m_param->SetOnPoint(m_param->GetTransition(), m_param->GetCompAmountPrev(Comp::Whole), Comp::Whole);
    m_param->SetTranDir(TransDir::FadeIn, Comp::Whole);
}

void CTransiCorePreStan::StopAllAutoTransition()
{
    for (int comp = Comp::Key1; comp <= Comp::ExtKey3; ++comp) {
        CAutoTransi& record = *m_param->GetAutoTransi(comp);
        if (record.GetBelongTo() == AutoOwner::Main || record.GetBelongTo() == AutoOwner::Independent) {
            m_param->SetDskAutoRun(false, false);
        }
        record.SetBelongTo(AutoOwner::Free);
        record.SetStarted(AutoState::Idle);
        m_param->SetCountDown(0, comp);
    }
    // The keys were released above; this pass also frees what else is selected, such as BgndA,
    // which that loop does not reach.
    ForEachComponent(m_param->GetNextTransition() & kAllButBgndB, [this](int comp) {
        if (!RunsIndependently(*m_param, comp)) {
            m_param->GetAutoTransi(comp)->SetBelongTo(AutoOwner::Free);
        }
    });

    m_param->GetAutoTransi(Comp::Master)->SetStarted(AutoState::Idle);
    m_param->SetCountDown(0, Comp::Master);
    m_param->SetAutoRun(false);
    m_param->SetFeedbackFlag(TransiKeyword::Countdown);
}

// ---- Amounts

bool CTransiCorePreStan::CalculateBgndAmount(int vc, bool calc)
{
    if (vc != Comp::BgndA) {
        return true;
    }
    MovePreviewBackgrounds(*this, *m_param, calc);

    // With offsets the backgrounds arrive early, and must not turn before the transition is over.
    const bool completed = calc ? m_param->GetTransition() == VC_AMOUNT_MAX : !m_param->GetLimitFlag();
    // A cut calls with calc false and may come at any transition value, so it counts as completed
    // unless a limit holds it short; a calculated move is completed only at full scale.
    if (HavePreviewBackgroundsArrived(*m_param) && (completed || !m_param->GetOffsetActivate())) {
        CheckDirection(Comp::BgndA);
        CheckDirection(Comp::BgndB);
        TurnWholeOnce();
    }
    return true;
}

bool CTransiCorePreStan::CalculateKeyAmount(int vc)
{
    StoreRange(*m_param, vc, TransformRange(vc));
    if (m_processing.GetCheckDir()) {
        CheckDirection(vc);
        TurnWholeOnce();
    }
    return true;
}

// The bank mixer bridge takes the mark away with the next drive.
void CTransiCorePreStan::TurnWholeOnce()
{
    // Two components arriving in the same drive would otherwise turn the whole transition twice
    // and leave it in its old direction.
    if (!m_param->GetPreviewAtsCompSet()) {
        CheckDirection(Comp::Whole);
    }
    m_param->SetPreviewAtsCompSet(true);
}

void CTransiCorePreStan::CheckDirection(int vc)
{
    TurnRound(*m_param, vc);
}

}  // namespace mixer
