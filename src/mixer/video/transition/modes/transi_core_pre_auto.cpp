/*
 * Moves the components of an automatic transition that runs in the preview. Backgrounds go as a
 * pair through the call for BgndA and keys go singly; on arrival a component is turned round
 * together with the whole transition.
 */
#include "mixer/video/transition/modes/transi_core_pre_auto.h"

#include "mixer/video/transition/modes/component_moves.h"
#include "mixer/video/transition/modes/preview_backgrounds.h"

namespace mixer {

ETransiCoreMode CTransiCorePreAuto::AnalyseFaderMode(CVideoObjectMsg&)
{
    ResetAutoParameter();
    return ETransiCoreMode::PreStan;
}

bool CTransiCorePreAuto::CalculateBgndAmount(int vc, bool calc)
{
    // BgndB is moved along with BgndA, so a call for it has nothing left to do and still succeeds.
    if (vc != Comp::BgndA) {
        return true;
    }
    MovePreviewBackgrounds(*this, *m_param, calc);

    // With offsets the backgrounds arrive early, and must not turn before the ramp is over.
    const bool completed = m_param->GetTransition() == VC_AMOUNT_MAX;
    if (HavePreviewBackgroundsArrived(*m_param) && (completed || !m_param->GetOffsetActivate())) {
        CheckDirection(Comp::BgndA);
        CheckDirection(Comp::BgndB);
        CheckDirection(Comp::Whole);
    }
    return true;
}

bool CTransiCorePreAuto::CalculateKeyAmount(int vc)
{
    StoreRange(*m_param, vc, TransformRange(vc));
    if (m_processing.GetCheckDir()) {
        CheckDirection(vc);
        CheckDirection(Comp::Whole);
    }
    return true;
}

void CTransiCorePreAuto::CheckDirection(int vc)
{
    TurnRound(*m_param, vc);
}

}  // namespace mixer
