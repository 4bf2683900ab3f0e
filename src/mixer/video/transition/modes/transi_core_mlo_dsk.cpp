/*
 * Cuts and starts single components beside the bank's own transition. Before a component moves
 * alone, shared effects are dissolved by CheckTypeResourceCutDevice; then its amount, direction
 * and ramp owner are set so that it leaves from the right end. Selection bits are dropped only
 * while the bank's transition is away from rest.
 */
#include "mixer/video/transition/modes/transi_core_mlo_dsk.h"

#include "mixer/video/transition/modes/component_moves.h"

namespace mixer {
namespace {

// A component sets out this far inside its range, so that the board gives it a mixer of its own at once.
constexpr Amount kFirstStep = 5;

}  // namespace

bool CTransiCoreMloDsk::KwStartAuto(CVideoObjectMsg& msg)
{
    return !m_param->GetTranPrev() && CTransiCoreDsk::KwStartAuto(msg);
}

bool CTransiCoreMloDsk::KwCut(CVideoObjectMsg& msg)
{
    return !m_param->GetTranPrev() && CTransiCoreDsk::KwCut(msg);
}

void CTransiCoreMloDsk::StartSelected(int comp)
{
    CheckTypeResourceCutDevice(comp);
    if (!m_param->GetLimitFlag()) {
        const bool fadesIn = m_param->GetTranDir(comp) == TransDir::FadeIn;
        m_param->SetCompAmount(fadesIn ? VC_AMOUNT_MIN : VC_AMOUNT_MAX, comp);
        m_param->SetCompAmountOn(VC_AMOUNT_MIN, comp);
    }
    CTransiCoreDsk::StartSelected(comp);
}

void CTransiCoreMloDsk::SetOutFromEdge(int comp)
{
    // Taken before the amount is overwritten, because it decides both the direction below and the
    // effect check at the end.
    const bool wasOff = m_param->GetCompAmount(comp) <= VC_AMOUNT_MIN;
    if (!m_param->GetLimitFlag()) {
        const int direction = m_param->GetTranDir(comp);
        // Direction overrules the amount. With the amount at minimum and direction FadeOut, the
        // key counts as mixed in, so an independent one sets out from Inverse(5) downwards; with
        // FadeIn it sets out from 5 upwards.
        const bool fadesIn = wasOff ? direction != TransDir::FadeOut : direction == TransDir::FadeIn;
        if (fadesIn == wasOff) {
            m_param->SetTranDir(fadesIn ? TransDir::FadeIn : TransDir::FadeOut, comp);
        } else {
            m_param->SetCompAmountOn(VC_AMOUNT_MIN, comp);
        }
        const Amount step = RunsIndependently(*m_param, comp) ? kFirstStep : VC_AMOUNT_MIN;
        m_param->SetCompAmount(fadesIn ? step : Inverse(step), comp);
    }
    if (wasOff) {
        CheckFxCondition();
    }
}

bool CTransiCoreMloDsk::IsTransitionOnTheWay() const
{
    return m_param->GetTransition() != VC_AMOUNT_MIN ||
           !AtEdgeUnipolar12(m_param->GetCompAmount(Comp::Whole));
}

bool CTransiCoreMloDsk::ResetNTB(int comp)
{
    // Stricter than IsTransitionOnTheWay: the whole amount has to be exactly at minimum here, not
    // merely at an edge.
    const bool atRest =
        m_param->GetTransition() == VC_AMOUNT_MIN && m_param->GetCompAmount(Comp::Whole) == VC_AMOUNT_MIN;
    return !atRest && Deselect(*m_param, comp);
}

bool CTransiCoreMloDsk::ResetAll(CTransiCore* /*current*/)
{
    if (!m_processing.GetResetTransCurve()) {
        return false;
    }
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    return true;
}

void CTransiCoreMloDsk::MakeCut(int comp)
{
    CheckTypeResourceCutDevice(comp);
    m_param->SetDskWipeCut(true);
    SetComponent(comp);
    if (Comp::IsKeyer(comp) || comp == Comp::Misc1 || comp == Comp::Misc2) {
        ResetNTB(comp);
    }

    // A cut overtakes the component's ramp. The running flags are cleared only for an independent
    // one, so this test must come before the owner changes; a ramp that is already free keeps its
    // state.
    CAutoTransi& ramp = RampOf(comp);
    if (ramp.GetBelongTo() == AutoOwner::Independent) {
        m_param->SetDskAutoRun(false, false);
    }
    if (ramp.GetBelongTo() != AutoOwner::Free) {
        ramp.SetBelongTo(m_param->GetMerloMultiMixMode() ? AutoOwner::Free : AutoOwner::IndependentDone);
    }
    FinishCut(comp);
}

// One effect moves all keyers of its group. When one of them goes its own way, they all fall back to a mix.
void CTransiCoreMloDsk::CheckTypeResourceCutDevice(int comp)
{
    // The master's effect is dropped even outside multi-mix; the group check further down applies
    // to multi-mix only.
    if (TransType::IsVov(m_param->GetType(Comp::Master))) {
        m_param->SetType(TransType::None, Comp::Master);
        m_param->SetFeedbackFlag(TransiKeyword::TransitionType);
    }
    if (!m_param->GetMerloMultiMixMode() || !TransType::IsVov(m_param->GetType(comp))) {
        return;
    }

    const CEffectNumber groups = Resources().GetEffectGroups();
    const std::uint8_t group = groups.GetEffectNumber(Comp::KeyerOf(comp));
    unsigned members = 0;
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        if (TransType::IsVov(m_param->GetType(Comp::OfKeyer(keyer))) &&
            groups.GetEffectNumber(keyer) == group) {
            members |= Comp::Bit(Comp::OfKeyer(keyer));
        }
    }
    // The component alone in its group keeps its effect. If keys 1 and 2 share a group and key 3
    // has another, all with effects, cutting key 1 sets keys 1 and 2 to a mix, while cutting key 3
    // changes no key's type.
    if ((members & ~Comp::Bit(comp)) != 0) {
        ForEachComponent(members, [this](int member) { m_param->SetType(TransType::Mix, member); });
    }
}

void CTransiCoreMloDsk::CheckFxCondition()
{
    if (m_param->GetMerloMultiMixMode()) {
        FollowVovAmounts(*m_param);
    } else {
        CTransiCore::CheckFxCondition();
    }
}

}  // namespace mixer
