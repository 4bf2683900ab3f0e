/*
 * Applies direct inputs to a bank: selection, cut, fader, transition value and single amounts. The
 * keyword methods read their message, change the parameters and let the amounts follow, component
 * by component, through virtual steps that derived cores can replace. A component that runs a ramp
 * of its own is left out of selection changes, cuts and fader moves. Requests for later steps
 * travel as flags in the processing state, so a flag has to be raised before the step that reads
 * it.
 */
#include "mixer/video/transition/modes/transi_core_standard.h"

#include "mixer/video/transition/modes/component_moves.h"

namespace mixer {

ETransiCoreMode CTransiCoreStandard::AnalyseAtsMode(CVideoObjectMsg&)
{
    return AllowToSetNextBits() ? ETransiCoreMode::Ats : ETransiCoreMode::Keep;
}

// ---- Selection

bool CTransiCoreStandard::KwNextTransitionBits(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    std::uint16_t bits = reader.U16();
    if (!reader.Ok()) {
        return false;
    }
    ResetKeyNTB(bits);
    StoreSelection(bits);
    EquateOffsetValue();
    // The key priorities follow the selection word in the same message, so the reader carries on
    // where it stands.
    TakeKeyPriorityActive(*m_param, reader);
    return true;
}

void CTransiCoreStandard::StoreSelection(std::uint16_t bits)
{
    SetNextBgndPst(bits);
    m_param->SetFxDisable(false);
    Checker().CheckNextTransitionBits(bits, true, false);
    if (TransformFaderToTransi()) {
        ActuateCompTrans(bits);
    }
    // Stored last, because RebaseChanged compares the new bits with the old selection; stored
    // earlier, the two would be equal and no component would be measured again.
    m_param->SetNextTransition(bits);
}

bool CTransiCoreStandard::ActuateCompTrans(std::uint16_t bits)
{
    RebaseChanged(bits, kAllComponentBits);
    return true;
}

void CTransiCoreStandard::RebaseChanged(std::uint16_t bits, std::uint16_t candidates)
{
    // Old bits 0x06 and new bits 0x0A differ in 0x0C, so the component that leaves and the one
    // that joins are both rebased, while the one that stays keeps its on point.
    ForEachComponent((bits ^ m_param->GetNextTransition()) & candidates, [this](int comp) {
        if (!RunsIndependently(*m_param, comp)) {
            ActuateSelectedCompTrans(comp);
        }
    });
}

// ---- Cut

bool CTransiCoreStandard::KwCut(CVideoObjectMsg& msg)
{
    if (ComponentOf(msg) == Comp::Master) {
        CutSelected();
        FinishCut();
    }
    return false;
}

CTransiCoreStandard::OnPoint CTransiCoreStandard::CutSelected()
{
    SetComponent();
    TransformFaderToTransi();
    const bool limited = m_param->GetLimitFlag() != 0;
    if (!limited) {
        RestartWholeTransition();
    }
    // After a full cut the whole transition starts again from nothing; after a limited one it goes
    // on from its fade-in amount.
    const OnPoint whole{TransitionAsStart(), limited ? FadeInAmount(Comp::Whole) : VC_AMOUNT_MIN};

    m_processing.SetResetTransCurve();
    m_processing.SetResetTrans();
    m_processing.SetTypeSend();
    // Acts on the flags raised just above, so they have to be set first.
    ProcessFlags();
    if (limited) {
        m_param->SetLimitCut(true);
    }
    return whole;
}

// A memory stopped in the middle of its dissolve leaves the whole transition standing part way while the
// transition value reads 0; a cut completes it, so that one background alone is on air afterwards.
void CTransiCoreStandard::RestartWholeTransition()
{
    if (!m_param->IsSelected(Comp::Whole) && m_param->GetCompAmount(Comp::Whole) != VC_AMOUNT_MIN) {
        m_param->SetCompAmount(VC_AMOUNT_MIN, Comp::Whole);
    }
}

void CTransiCoreStandard::FinishCut()
{
    // Cancelled only now, since CutComponent still needs the black phase to choose its target.
    m_param->CancelViaBlack();
    CheckType();
    EquateOffsetValue();
}

void CTransiCoreStandard::SetComponent()
{
    // BgndB is masked out because the call for BgndA cuts both; let through, it would reach
    // CutComponent as if it were a key.
    ForEachComponent(m_param->GetNextTransition() & kAllButBgndB, [this](int comp) {
        if (comp == Comp::BgndA) {
            CutBackgrounds();
        } else if (RunsIndependently(*m_param, comp)) {
            ResetNTB(comp);
        } else {
            CutComponent(comp);
        }
    });
}

void CTransiCoreStandard::CutBackgrounds()
{
    if (CalculateBgndAmount(Comp::BgndA, false)) {
        RequestSwap(true);
    }
}

void CTransiCoreStandard::CutComponent(int comp)
{
    const bool fadesIn = m_param->GetTranDir(comp) == TransDir::FadeIn;
    // Only a full cut turns the component round here; with a limit it stops short and keeps its
    // direction.
    if (!m_param->GetLimitFlag()) {
        m_param->SetCompAmount(fadesIn ? VC_AMOUNT_MAX : VC_AMOUNT_MIN, comp);
        TurnAfterCut(comp);
        return;
    }

    // On the way via black the first cut only takes the component back to where it came from.
    const Amount amount = m_param->GetCompAmount(comp);
    // With ends at 0 and 100, a key fading in that stands at 40 goes back to 0 while a black phase
    // is on; found at 0 already, it would go to the limit target instead.
    const Amount origin = fadesIn ? VC_AMOUNT_MIN : VC_AMOUNT_MAX;
    const bool goesBack = m_param->GetBlackPresetPhase() != BlackPhase::Off && amount != origin;
    m_param->SetCompAmount(goesBack ? origin : LimitCutTarget(*m_param, comp, fadesIn, amount), comp);
}

void CTransiCoreStandard::TurnAfterCut(int comp)
{
    m_processing.SetTypeSetting();
    m_processing.SetResetTransCurve();
    CheckDirection(comp);
    CheckDirection(Comp::Whole);
}

// ---- Fader and transition value

bool CTransiCoreStandard::KwFader(CVideoObjectMsg& msg)
{
    if (!TakeLeverMove(msg)) {
        return false;
    }
    if (!FaderChanged()) {
        return true;
    }
    TransformTransiToAmount();
    CheckType();
    AfterFaderMove();
    // Offsets are levelled only at either end, so this method leaves them alone while the fader is
    // in between.
    if (AtEdgeUnipolar12(m_param->GetTransition())) {
        EquateOffsetValue();
    }
    return true;
}

bool CTransiCoreStandard::KwTransition(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const Amount value = reader.I16();
    Amount transition = m_param->GetTransition();
    if (!reader.Ok() || !ApplyAmount(msg, transition, value) || transition == m_param->GetTransition()) {
        return false;
    }

    const bool completed = transition == VC_AMOUNT_MAX;
    m_param->SetTransition(transition);
    // Raised before the amounts are worked out, because key calculations such as the preview's
    // read it to decide whether to turn round.
    if (completed) {
        m_processing.SetCheckDir();
    }
    TransformTransiToAmount();
    CheckType();
    if (AtEdgeUnipolar12(transition)) {
        EquateOffsetValue();
    }
    if (completed) {
        TransformFaderToTransi();
        m_processing.SetResetTrans();
        m_processing.SetResetTransCurve();
    }
    return true;
}

bool CTransiCoreStandard::TransformTransiToAmount()
{
    ForEachComponent(m_param->GetNextTransition(), [this](int comp) {
        if (RunsIndependently(*m_param, comp)) {
            ResetNTB(comp);
        } else {
            CalculateAmount(comp);
        }
    });
    return true;
}

// ---- Single amounts

bool CTransiCoreStandard::TakesAmount(int comp) const
{
    switch (comp) {
    case Comp::Master:
    case Comp::Spare1:
    case Comp::Spare2:
        return false;
    case Comp::Key3:
        return m_param->GetNonLayerKey3() != 0;
    case Comp::Key4:
        return m_param->GetKey4NonReturn() != 0;
    default:
        return comp < Comp::Whole;
    }
}

bool CTransiCoreStandard::KwVCAmount(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int comp = reader.U8();
    reader.Skip(sizeof(Amount));
    if (!reader.Ok()) {
        return false;
    }
    if (!TakesAmount(comp)) {
        return true;
    }

    // Background amounts come in pairs. After a swap the second one would take the bank back.
    bool& pgmAmount = m_param->GetPgmAmount();
    // The exchange clears the mark as it reads it, so exactly one message is dropped after a swap.
    if (std::exchange(pgmAmount, false)) {
        return false;
    }
    const int owner = OwnerOf(*m_param, comp);
    // While a via-black method is armed or a ramp owns the component, the amount is ignored but
    // still answered with true.
    if (m_param->GetMethod(0) != TransMethod::Direct || owner == AutoOwner::Main ||
        owner == AutoOwner::Independent) {
        return true;
    }
    CTransiCore::KwVCAmount(msg);
    m_param->SetAmountForAllComponentsDone(true);
    SetAmountForAllComp(comp, pgmAmount);
    return true;
}

bool CTransiCoreStandard::SetAmountForAllComp(int comp, bool& swapped)
{
    // The type is kept from the component that was set, since comp changes to the other background
    // below.
    const int type = m_param->GetType(comp);
    if (type == TransType::None) {
        const int other = Comp::OtherBackground(comp);
        m_param->SetCompAmount(Inverse(m_param->GetCompAmount(comp)), other);
        comp = other;
    }
    if (type == TransType::None || type == TransType::Vov || type == TransType::Vov2) {
        CheckLoop(m_param->GetLoop() != 0);
    }
    SetSingleAmount(comp, swapped);
    return true;
}

void CTransiCoreStandard::SetSingleAmount(int comp, bool& swapped)
{
    // Storing it again raises its flags, which is all that a drive of the amounts wants.
    const Amount amount = m_param->GetCompAmount(comp);
    m_param->SetCompAmount(amount, comp);

    if (m_param->GetAmountForAllComponentsDone()) {
        const int direction = m_param->GetTranDir(comp);
        // The end a component starts from does not count: one fading in has arrived at
        // VC_AMOUNT_MAX, but not at VC_AMOUNT_MIN.
        const bool arrived = (amount >= VC_AMOUNT_MAX && direction != TransDir::FadeOut) ||
                             (amount <= VC_AMOUNT_MIN && direction != TransDir::FadeIn);
        if (Comp::IsBackground(comp)) {
            SetBackgroundAmount(comp, swapped);
        } else if (arrived) {
            CheckDirection(comp);
        }
    }
    ActuateSelectedCompTrans(comp);
    m_param->SetEventFlag(TransiEvent::FadeStatus);
}

void CTransiCoreStandard::SetBackgroundAmount(int comp, bool& swapped)
{
    m_param->SetCompAmount(Inverse(m_param->GetCompAmount(comp)), Comp::OtherBackground(comp));
    if (m_param->GetCompAmount(Comp::BgndB) < VC_AMOUNT_MAX) {
        return;
    }
    RequestSwap(false);
    // The swap exchanges the sources, so the amounts change places too; otherwise the background
    // that has just gone would be on air again.
    m_param->SetCompAmount(VC_AMOUNT_MIN, Comp::BgndB);
    m_param->SetCompAmount(VC_AMOUNT_MAX, Comp::BgndA);
    // Ends up in the mark that makes KwVCAmount drop the second message of the pair.
    swapped = true;
}

}  // namespace mixer
