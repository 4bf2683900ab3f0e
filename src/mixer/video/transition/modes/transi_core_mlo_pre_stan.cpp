/*
 * Runs the preview until one transition is over. Cut, fader and end of an auto all go through
 * LeavePreview, which switches the preview off before the next mode is named.
 */
#include "mixer/video/transition/modes/transi_core_mlo_pre_stan.h"

namespace mixer {

bool CTransiCoreMloPreStan::CheckPvwPossibility()
{
    // A whole amount between the edges also rules out a preview. AutoAuxPreview runs whatever the
    // answer is.
    const bool impossible =
        CTransiCorePreStan::CheckPvwPossibility() || !AtEdgeUnipolar12(m_param->GetCompAmount(Comp::Whole));
    AutoAuxPreview();
    return impossible;
}

bool CTransiCoreMloPreStan::CalculateKeyAmount(int vc)
{
    if (IsMixedInSoftware(vc)) {
        StoreRange(*m_param, vc, TransformRange(vc));
    }
    return true;
}

void CTransiCoreMloPreStan::ResetNTB(int comp)
{
    Deselect(*m_param, comp);
}

void CTransiCoreMloPreStan::AfterFaderMove()
{
    if (m_processing.GetCheckDir()) {
        FlipFlopWipeDirection(*m_param);
    }
}

bool CTransiCoreMloPreStan::KwCut(CVideoObjectMsg& msg)
{
    if (ComponentOf(msg) != Comp::Master) {
        return false;
    }
    const OnPoint whole = CutSelected();
    FlipFlopWipeDirection(*m_param);
    FinishCut();
    LeavePreview();
    // The on-point from CutSelected is stored only after the preview is left, and the transition
    // value then returns to minimum, so the next transition starts from there.
    m_param->SetOnPoint(whole.transition, whole.amount, Comp::Whole);
    m_param->SetTransition(VC_AMOUNT_MIN);
    return false;
}

ETransiCoreMode CTransiCoreMloPreStan::AnalyseFaderMode(CVideoObjectMsg&)
{
    LeavePreview();
    return ETransiCoreMode::MloStandard;
}

ETransiCoreMode CTransiCoreMloPreStan::AnalyseAutoModeEnd()
{
    LeavePreview();
    return ETransiCoreMode::MloAutoEnd;
}

void CTransiCoreMloPreStan::LeavePreview()
{
    TransitionPreview(false);
    m_param->SetTransitionPreview(false);
}

}  // namespace mixer
