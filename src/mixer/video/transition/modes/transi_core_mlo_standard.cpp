/*
 * Runs the fader, cuts, selection and offsets of a frame at rest or under manual control.
 * IsMultiMix decides the path: with it, amounts are calculated per component within limits and
 * offsets; without it, the transition value does the work and software amounts are left to the few
 * components that need them. Cuts pass through CutSelected to the background and component
 * methods, and offset changes are spread to the components that share a wipe or effect.
 */
#include "mixer/video/transition/modes/transi_core_mlo_standard.h"

#include "mixer/video/bank/me_misc.h"

namespace mixer {
namespace {

// Subtracting one from the FadeToBlack bit sets all bits below it, and the inversion clears them:
// a bit of 0x20 gives 0x1F, so only 0x20 and higher remain.
constexpr std::uint16_t kAboveKeyerBits = kAllComponentBits & ~(Comp::Bit(Comp::FadeToBlack) - 1);

// Where `position` lies between the ends of an offset window, on the full scale.
Amount WithinWindow(int position, int start, int end)
{
    // Needs `end` above `start`. The callers deal with positions at or beyond the window's ends
    // first, which also keeps the divisor from being zero.
    return MulDiv(position - start, VC_AMOUNT_MAX, end - start);
}

}  // namespace

ETransiCoreMode CTransiCoreMloStandard::AnalyseAutoMode(CVideoObjectMsg&)
{
    return m_param->GetMethod(0) != TransMethod::Direct ? ETransiCoreMode::MloBlackPresetAuto
                                                        : ETransiCoreMode::MloAuto;
}

bool CTransiCoreMloStandard::KwEnableMerloMultiMix(CVideoObjectMsg& msg)
{
    const std::uint8_t on = SwitchValue(msg, m_param->GetMerloMultiMixMode());
    const CMeMisc* options = Resources().GetMeMiscSource();
    // Without the option in the bank's settings the switch is refused in both directions, so the
    // mode cannot be turned off here either.
    if (options == nullptr || !options->GetMerloMultiMixMode() || on == m_param->GetMerloMultiMixMode()) {
        return false;
    }
    m_param->SetMerloMultiMixMode(on);
    if (!DropMultiMixMode()) {
        return false;
    }
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    m_param->SetFeedbackFlags({TransiKeyword::NextTransBits, TransiKeyword::VCAmount,
                               TransiKeyword::Countdown, TransiKeyword::SetPrev,
                               TransiKeyword::TransitionType, TransiKeyword::OffsetActivate});
    return true;
}

// ---- Selection

bool CTransiCoreMloStandard::KwNextTransitionBits(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint16_t bits = reader.U16();
    if (!reader.Ok()) {
        return false;
    }
    StoreSelection(bits);
    TakeKeyPriorityActive(*m_param, reader);
    return true;
}

bool CTransiCoreMloStandard::ActuateCompTrans(std::uint16_t bits)
{
    // Outside multi-mix backgrounds and keyers have no amount of their own to rebase, so only the
    // components from FadeToBlack upwards are touched.
    RebaseChanged(bits, IsMultiMix() ? kAllComponentBits : kAboveKeyerBits);
    return true;
}

void CTransiCoreMloStandard::ResetNTB(int comp)
{
    Deselect(*m_param, comp);
}

// ---- Amounts

void CTransiCoreMloStandard::AfterFaderMove()
{
    if (m_processing.GetCheckDir()) {
        FlipFlopWipeDirection(*m_param);
    }
    if (m_param->GetFaderEdge() == FADER_UPPER && AtEdgeUnipolar12(m_param->GetCompAmount(Comp::Whole))) {
        ResetAtsTransitionParameter();
    }
}

bool CTransiCoreMloStandard::TransformTransiToAmount()
{
    if (IsMultiMix()) {
        return CTransiCoreStandard::TransformTransiToAmount();
    }
    ForEachComponent(m_param->GetNextTransition(), [this](int comp) {
        // This test comes first, so that a component on its own ramp leaves the selection instead
        // of also receiving an amount from the fader.
        if (RunsIndependently(*m_param, comp)) {
            ResetNTB(comp);
        } else if (IsMixedInSoftware(comp)) {
            CalculateAmount(comp);
        } else if (comp >= Comp::Key1 && m_processing.GetCheckDir()) {
            CheckDirection(comp);
        }
    });
    return true;
}

bool CTransiCoreMloStandard::CalculateKeyAmount(int vc)
{
    if (!IsMultiMix()) {
        return CTransiCore::CalculateKeyAmount(vc);
    }
    if (vc >= Comp::Key1 && vc <= Comp::Misc2) {
        StoreRangeWithOffsets(*m_param, vc, TransformRange(vc));
    }
    if (m_processing.GetCheckDir()) {
        CheckDirection(vc);
    }
    return true;
}

bool CTransiCoreMloStandard::SetAmountForAllComp(int comp, bool& swapped)
{
    CTransiCoreStandard::SetAmountForAllComp(comp, swapped);
    if (!m_param->GetAmountForAllComponentsDone()) {
        // Until the amounts for all components are done, a whole amount at maximum wraps to
        // minimum, so a finished stroke counts as the start of the next one.
        const Amount whole = m_param->GetCompAmount(Comp::Whole);
        m_param->SetCompAmount(whole == VC_AMOUNT_MAX ? VC_AMOUNT_MIN : whole, Comp::Whole);
    }
    return true;
}

void CTransiCoreMloStandard::CheckFxCondition()
{
    if (IsMultiMix()) {
        FollowVovAmounts(*m_param);
    } else {
        CTransiCore::CheckFxCondition();
    }
}

// ---- Cut

bool CTransiCoreMloStandard::KwCut(CVideoObjectMsg& msg)
{
    if (ComponentOf(msg) != Comp::Master) {
        return false;
    }
    const OnPoint whole = CutSelected();
    m_param->SetOnPoint(whole.transition, whole.amount, Comp::Whole);
    // Under a limit the cut only moves between bounds and the transition is not completed, so the
    // wipe keeps its direction.
    if (!m_param->GetLimitFlag()) {
        FlipFlopWipeDirection(*m_param);
    }
    FinishCut();
    return false;
}

void CTransiCoreMloStandard::CutBackgrounds()
{
    // In multi-mix CalculateBgndAmount has the say on whether the backgrounds swap; otherwise a
    // cut always swaps them.
    if (!IsMultiMix() || CalculateBgndAmount(Comp::BgndA, false)) {
        RequestSwap(true);
    }
}

void CTransiCoreMloStandard::CutComponent(int comp)
{
    const bool fadesIn = m_param->GetTranDir(comp) == TransDir::FadeIn;
    // Returns before TurnAfterCut, so the direction stays and the next cut under the limit can go
    // back to the other bound. Outside multi-mix the limit methods write nothing.
    if (m_param->GetLimitFlag()) {
        fadesIn ? SetLimitCutAmountFadeIn(comp) : SetLimitCutAmountFadeOut(comp);
        return;
    }
    if (comp > (IsMultiMix() ? Comp::BgndB : Comp::Key4)) {
        m_param->SetCompAmount(fadesIn ? VC_AMOUNT_MAX : VC_AMOUNT_MIN, comp);
    }
    TurnAfterCut(comp);
}

void CTransiCoreMloStandard::SetLimitCutAmountFadeIn(int vc)
{
    if (IsMultiMix()) {
        CutUnderLimit(vc, VC_AMOUNT_MIN, FadeInLimitWithinOffsets(vc), m_param->GetLimitAmountMin(vc));
    }
}

void CTransiCoreMloStandard::SetLimitCutAmountFadeOut(int vc)
{
    if (IsMultiMix()) {
        CutUnderLimit(vc, VC_AMOUNT_MAX, FadeOutLimitWithinOffsets(vc), m_param->GetLimitAmountMax(vc));
    }
}

void CTransiCoreMloStandard::CutUnderLimit(int vc, Amount origin, Amount target, Amount otherBound)
{
    const Amount amount = m_param->GetCompAmount(vc);
    // With no black phase, repeated cuts alternate: for a target of 70% and another bound of 10%,
    // an amount of 0 goes to 70, then 10, then 70. During a black phase the alternation is between
    // origin and target instead, 70 to 0 and back to 70.
    if (m_param->GetBlackPresetPhase() != BlackPhase::Off && amount != origin) {
        m_param->SetCompAmount(origin, vc);
    } else {
        m_param->SetCompAmount(amount != target ? target : otherBound, vc);
    }
}

// The amount that a component which fades in has when the transition stands at the limit.
Amount CTransiCoreMloStandard::FadeInLimitWithinOffsets(int vc) const
{
    const Amount limit = m_param->GetLimitAmountMax(vc);
    if (!m_param->GetOffsetActivate()) {
        return limit;
    }
    const int start = m_param->GetOffsetStart(vc);
    const int end = m_param->GetOffsetEnd(vc);
    // Example for a window from 20% to 60%: forwards, a limit of 40% gives (40 - 20) / (60 - 20) =
    // 50%. Backwards the window is mirrored to 40% to 80%, so a limit of 60% gives 50%.
    if (m_param->GetOffsetDirection() == 0) {
        if (limit < start) {
            return VC_AMOUNT_MIN;
        }
        return limit >= end ? VC_AMOUNT_MAX : WithinWindow(limit, start, end);
    }
    if (Inverse(limit) >= end) {
        return VC_AMOUNT_MIN;
    }
    return Inverse(limit) <= start ? VC_AMOUNT_MAX : WithinWindow(limit, Inverse(end), Inverse(start));
}

Amount CTransiCoreMloStandard::FadeOutLimitWithinOffsets(int vc) const
{
    const Amount limit = m_param->GetLimitAmountMin(vc);
    if (!m_param->GetOffsetActivate()) {
        return limit;
    }
    const int start = m_param->GetOffsetStart(vc);
    const int end = m_param->GetOffsetEnd(vc);
    // A component that fades out starts at maximum, so the distance covered is the inverse of its
    // lower limit. For a window from 20% to 60%, a limit of 70% means 30% travelled, a quarter of
    // the window, and leaves 75%. Backwards, a limit of 30% leaves 25%.
    const int travel = Inverse(limit);
    if (m_param->GetOffsetDirection() == 0) {
        if (travel <= start) {
            return VC_AMOUNT_MAX;
        }
        return travel >= end ? VC_AMOUNT_MIN : Inverse(WithinWindow(travel, start, end));
    }
    if (limit >= end) {
        return VC_AMOUNT_MAX;
    }
    return limit <= start ? VC_AMOUNT_MIN : Inverse(WithinWindow(travel, Inverse(end), Inverse(start)));
}

// ---- Offsets

// There is one wipe 1 for all its components, and one effect for each group of keyers.
bool CTransiCoreMloStandard::EquateOffsetValue()
{
    if (!m_param->GetOffsetActivate()) {
        return true;
    }
    bool wipeDone = false;
    for (int comp = Comp::Master; comp <= Comp::Key4; ++comp) {
        const int type = m_param->GetType(comp);
        // The exchange runs only for a wipe 1, so the first such component supplies the offsets
        // for all the others. Effects need no such flag: going upwards, the lowest member of a
        // group has already passed its offsets on when the later ones are read.
        const bool firstOfWipe = type == TransType::Wipe1 && !std::exchange(wipeDone, true);
        if (firstOfWipe || TransType::IsVov(type)) {
            EquateOffsetValue(comp, m_param->GetOffsetStart(comp), m_param->GetOffsetEnd(comp));
        }
    }
    return true;
}

bool CTransiCoreMloStandard::EquateOffsetValue(int comp, Amount start, Amount end)
{
    if (m_param->GetType(comp) == TransType::None) {
        // Replaces `comp` itself, so the type, the group and the returned answer all refer to the
        // other background from here on.
        comp = Comp::OtherBackground(comp);
    }
    const int type = m_param->GetType(comp);
    if (type == TransType::Wipe2) {
        m_param->SetOffset({start, end}, comp);
        // False tells the caller that no other component was written; wipe 2 keeps its offsets to
        // the one component.
        return false;
    }
    if (type != TransType::Wipe1 && !TransType::IsVov(type)) {
        return false;
    }

    // Without groups all numbers are equal. The backgrounds count as part of the last keyer's group.
    const CEffectNumber groups = TransType::IsVov(type) ? Resources().GetEffectGroups() : CEffectNumber{};
    const auto groupOf = [&groups](int member) { return groups.GetEffectNumber(Comp::KeyerOf(member)); };

    // If keys 1 and 3 both have wipe 1, new offsets for key 1 reach both and the answer is true.
    // If they have an effect in different groups, key 3 is passed over.
    bool othersChanged = false;
    for (int member = Comp::Master; member <= Comp::Key4; ++member) {
        if (m_param->GetType(member) != type || groupOf(member) != groupOf(comp)) {
            continue;
        }
        m_param->SetOffset({start, end}, member);
        if (Comp::IsBackground(member)) {
            m_param->SetOffset({start, end}, Comp::OtherBackground(comp));
        }
        // Reports that another component was written, even if it already had these offsets.
        othersChanged |= member != comp;
    }
    return othersChanged;
}

}  // namespace mixer
