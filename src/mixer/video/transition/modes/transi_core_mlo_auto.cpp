/*
 * Chooses which amounts an automatic transition's ramp may write. In multi-mix, backgrounds and
 * keyers are calculated here, with limits and offsets allowed; otherwise a component gets an
 * amount only if IsMixedInSoftware names it, and a keyer may get no more than its direction check.
 * End amounts, effect condition and selection branch on the same IsMultiMix test, so a change to
 * one branch has to fit the others.
 */
#include "mixer/video/transition/modes/transi_core_mlo_auto.h"

namespace mixer {

ETransiCoreMode CTransiCoreMloAuto::AnalyseFaderMode(CVideoObjectMsg&)
{
    ResetAutoParameter();
    return ETransiCoreMode::MloStandard;
}

ETransiCoreMode CTransiCoreMloAuto::AnalyseAutoMode(CVideoObjectMsg&)
{
    return m_param->GetMethod(0) != TransMethod::Direct ? ETransiCoreMode::MloBlackPresetAuto
                                                        : ETransiCoreMode::MloAuto;
}

bool CTransiCoreMloAuto::CalculateBgndAmount(int vc, bool calc)
{
    if (IsMultiMix()) {
        CTransiCore::CalculateBgndAmount(vc, calc);
    }
    return true;
}

bool CTransiCoreMloAuto::CalculateKeyAmount(int vc)
{
    if (IsMultiMix() && vc >= Comp::Key1 && vc <= Comp::Misc2) {
        StoreRangeWithOffsets(*m_param, vc, TransformRange(vc));
    } else if (IsMixedInSoftware(vc)) {
        StoreRange(*m_param, vc, TransformRange(vc));
    }
    if (m_processing.GetCheckDir()) {
        CheckDirection(vc);
    }
    return true;
}

void CTransiCoreMloAuto::SetEndAmount(int comp, Amount amount)
{
    // The multi-mix threshold lets keyers take their end amount. Outside it everything up to Key4
    // is skipped, so the end of a ramp cannot overwrite what the board mixes.
    if (comp > (IsMultiMix() ? Comp::BgndB : Comp::Key4)) {
        m_param->SetCompAmount(amount, comp);
    }
}

void CTransiCoreMloAuto::CheckFxCondition()
{
    if (IsMultiMix()) {
        FollowVovAmounts(*m_param);
    } else {
        CTransiCore::CheckFxCondition();
    }
}

void CTransiCoreMloAuto::SetOnlyTransOn()
{
    TFamilyAutoCore::SetOnlyTransOn();
    if (IsMultiMix()) {
        CTransiCoreAuto::SetOnlyTransOn();
    }
}

void CTransiCoreMloAuto::AutoAtEnd()
{
    FlipFlopWipeDirection(*m_param);
}

bool CTransiCoreMloAuto::KwFader(CVideoObjectMsg& msg)
{
    const bool acted = CTransiCoreAuto::KwFader(msg);
    if (m_processing.GetCheckDir()) {
        FlipFlopWipeDirection(*m_param);
    }
    return acted;
}

bool CTransiCoreMloAuto::KwCut(CVideoObjectMsg& msg)
{
    CTransiCoreAuto::KwCut(msg);

    // The next transition is measured from wherever the fader stands.
    const bool limited = m_param->GetLimitFlag() != 0;
    // Kept and put back at the end: the on-point needs the transition value that
    // TransformFaderToTransi leaves behind, but the cut must not alter the current one.
    const Amount transition = m_param->GetTransition();
    const Amount amount = limited ? FadeInAmount(Comp::Whole) : VC_AMOUNT_MIN;
    TransformFaderToTransi();
    m_param->SetOnPoint(m_param->GetTransition(), amount, Comp::Whole);
    if (!limited) {
        FlipFlopWipeDirection(*m_param);
    }
    m_param->SetTransition(transition);
    return false;
}

void CTransiCoreMloAuto::StoreSelection(std::uint16_t bits)
{
    if (IsMultiMix()) {
        // Works on the local copy of the bits, before they are stored, so that the bank's
        // transition does not take over a key that runs independently.
        RemoveRunningNTB(bits);
        CTransiCoreAuto::StoreSelection(bits);
        return;
    }
    Checker().CheckNextTransitionBits(bits, true, false);
    m_param->SetNextTransition(bits);
}

void CTransiCoreMloAuto::RemoveRunningNTB(std::uint16_t& bits) const
{
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if (RunsIndependently(*m_param, comp)) {
            bits &= ~Comp::Bit(comp);
        }
    }
}

}  // namespace mixer
