/*
 * Stores and recalls the transition state of a bank, takes it through dissolves between memories,
 * and repairs contradictory values. A recall first removes what this bank cannot do, then stops
 * all ramps, rebases the components, puts background A on program and finally runs the consistency
 * check. A dissolve registers only the component amounts, and its end rebases them so that the
 * next transition sets out from where they have arrived. The repairs treat background A as the
 * reference for B and report whether selected parts of the state were already sound.
 */
#include "mixer/video/transition/modes/transi_core_extra.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/buses/crossbar.h"
#include "mixer/video/transition/modes/component_moves.h"
#include "mixer/video/wipe/object/wipe_base.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <optional>

namespace mixer {
namespace {

constexpr int kLatestOffsetStart = 32760;
constexpr int kShortestOffsetWindow = 2;

bool IsTooShort(int start, int end)
{
    // The window must span at least two steps: with a start of 100, an end of 101 is too short and
    // 102 is accepted.
    return end < start + kShortestOffsetWindow;
}

}  // namespace

// ---- Storing and recalling

int CTransiCoreExtra::SaveExtra(std::span<std::uint8_t> dst)
{
    const ByteSpan record = BytesOf(*m_param->GetStatePointer());
    // A destination that is too small gets nothing at all, and the result 0 tells the caller so
    // before any state has been touched.
    if (dst.size() < record.size()) {
        return 0;
    }
    if (const CCrossbar* crossbar = FindCrossbar(m_cmdDest.cd)) {
        m_param->SetInterpolateBitfield(crossbar->GetPgmSource().input, 0);
    }
    std::copy(record.begin(), record.end(), dst.begin());
    return static_cast<int>(record.size());
}

int CTransiCoreExtra::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    // Only the size of src is used here, to recognise an older record. The recalled bytes must
    // already be in the state when this is called.
    WidenOldTransiRecord(*m_param->GetStatePointer(), src.size());
    ActivateFader();
    DropWhatThisBankCannotDo();
    m_param->SetKey4NonReturn(true);
    ReleaseWipePatterns();
    TransformFaderToTransi();
    // Ramps are released before the amounts are set below, because a component still owned by the
    // bank's ramp would refuse them.
    StopRamps();
    RebaseSelectedOnRecall();
    RestOnProgram();
    // Comes after the steps that change modes, amounts and starting points, so that it checks
    // their result. Whether anything had to be repaired does not affect the recall.
    CheckStateDataConsistence(false);

    if (delayTestPrint != 0) {
        os::printf("Recallextra vc %x amount %x tick %x\n", Comp::BgndA, m_param->GetCompAmount(Comp::BgndA),
                   os::tickGet());
    }
    public_TriggerTally = true;
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    return static_cast<int>(src.size());
}

void CTransiCoreExtra::ActivateFader()
{
    m_param->SetFaderStatus(1);
    m_param->SetFaderCount(0);
}

// The memory may have been stored on another bank, or on another kind of frame.
void CTransiCoreExtra::DropWhatThisBankCannotDo()
{
    const bool isDskExtension = m_param->GetDskOption() == kDskExtension;
    if (isDskExtension || m_param->IsHalfMeCoupled(HALF_ME_UPSTREAM)) {
        // Only the background bits are taken out; keyers selected for the next transition stay
        // selected.
        m_param->SetNextTransition(m_param->GetNextTransition() & ~Comp::kBackgroundBits);
    }
    if (isDskExtension) {
        m_param->CancelViaBlack();
    }
    // The marks are no part of the record: those of a method armed before the recall must not outlive it.
    if (m_param->GetMethod(0) == TransMethod::Direct) {
        m_param->DropFadeViaMarks();
    }
    const std::uint8_t via = m_param->GetVFadeBgnd();
    // Fading via anything other than black or the first special bus falls back to black.
    if (via != FadeVia::Black && via != FadeVia::SpecialBus1) {
        m_param->SetVFadeBgnd(FadeVia::Black);
    }
    if (m_param->GetMerloMultiMixMode()) {
        DropMultiMixMode();
        m_param->SetMerloMultiMixMode(false);
    }
    if (m_param->GetArchitecture() != TransiArchitecture::Standard) {
        m_param->SetKeyPriActive(false);
    }
    if (m_cmdDest.cd == Cd::PP) {
        m_param->SetNonLayerKey3(true);
    }
    m_param->SetLayerMode(false);
    m_param->SetCurve({});
}

void CTransiCoreExtra::ReleaseWipePatterns()
{
    auto* pcMeWipe1 = FindObject<CWipeBase>({m_cmdDest.cd, TransiCo::Wipe1});
    auto* pcMeWipe2 = FindObject<CWipeBase>({m_cmdDest.cd, TransiCo::Wipe1 + 1});
    ASSERT_TEXT(pcMeWipe1 != nullptr, "pcMeWipe1 != NULL");
    ASSERT_TEXT(pcMeWipe2 != nullptr, "pcMeWipe2 != NULL");
    for (CWipeBase* wipe : {pcMeWipe1, pcMeWipe2}) {
        // A missing pattern is reported above and then passed over, so the other one can still be
        // released.
        if (wipe != nullptr) {
            wipe->TransiReleasePattern(true);
        }
    }
}

void CTransiCoreExtra::StopRamps()
{
    m_param->SetDskAutoRun(false, true);
    m_param->SetAutoRun(false);
    for (int comp = 0; comp < VID_COMP_COUNT; ++comp) {
        // Also those that have only been carried by the bank's ramp: they would refuse every amount.
        CAutoTransi& ramp = *m_param->GetAutoTransi(comp);
        ramp.SetBelongTo(AutoOwner::Free);
        ramp.SetStarted(AutoState::Idle);
    }
}

void CTransiCoreExtra::RebaseSelectedOnRecall()
{
    ForEachComponent(m_param->GetNextTransition(), [this](int comp) {
        // The starting point pairs the present transition value with the component's fade-in
        // amount. That is why callers bring the transition value up to date with
        // TransformFaderToTransi first.
        m_param->SetOnPoint(TransitionAsStart(), FadeInAmount(comp), comp);
    });
}

void CTransiCoreExtra::RestOnProgram()
{
    m_param->SetMemoInterpolation(true);
    m_param->SetLimit(0);
    m_param->SetLimitFlag(false);
    m_param->SetFirstFaderTouch(true);

    // Only a completed Whole is put back to the start; one that stands partway keeps its amount.
    if (m_param->GetCompAmount(Comp::Whole) == VC_AMOUNT_MAX) {
        m_param->SetCompAmount(VC_AMOUNT_MIN, Comp::Whole);
    }
    m_param->SetCompAmount(VC_AMOUNT_MAX, Comp::BgndA);
    m_param->SetCompAmount(VC_AMOUNT_MIN, Comp::BgndB);
    // Rebasing comes last because it takes the amounts as they now stand. The backgrounds are
    // included even when the next transition does not select them.
    for (const int comp : {Comp::Whole, Comp::BgndA, Comp::BgndB}) {
        RebaseAtAmount(comp);
    }
}

// ---- Dissolves

int CTransiCoreExtra::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    if (interpolator != nullptr) {
        interpolator->BeginRegister(m_param->GetStatePointer());
        // Of the whole state only the amounts are registered to move gradually. Without an
        // interpolator nothing is registered, and the result is 0 in both cases.
        interpolator->RegisterAnalogArray(m_param->GetCompAmount(), TransiKeyword::VCAmount);
        interpolator->EndRegister();
    }
    return 0;
}

void CTransiCoreExtra::StartInterpolation(std::uint16_t /*options*/)
{
    ActivateFader();
}

void CTransiCoreExtra::EndInterpolation()
{
    ActivateFader();
    TransformFaderToTransi();
    RebaseSelectedOnRecall();
    // A selected Whole was already rebased in the line above, with the transition value as its
    // start; doing it again would replace that point.
    if (!m_param->IsSelected(Comp::Whole)) {
        RebaseAtAmount(Comp::Whole);
    }
}

// ---- Repairs

bool CTransiCoreExtra::CheckStateDataConsistence(bool defaulted)
{
    _TTransi& state = *m_param->GetStatePointer();
    state.cleared1 = 0;
    state.cleared2 = {};

    // Modes come first because CheckModes can switch the preview off, and the direction check goes
    // by the preview state that is left.
    bool sound = CheckModes();
    CheckOffsets();
    // The checks are joined with &= and not with &&, so each one runs and makes its repairs even
    // when an earlier one has returned false. Repairs of offsets, types and wipes do not count in
    // the result.
    sound &= CheckBackgroundDirections();
    CheckBackgroundTypes();
    sound &= CheckFadeToBlack();
    sound &= CheckBackgroundAmounts();
    sound &= CheckBlackPresetPhase(defaulted);
    CheckWipes();
    CheckLoop(m_param->GetLoop() != 0);
    return sound;
}

bool CTransiCoreExtra::CheckModes()
{
    const bool previewInLayers = m_param->GetTransitionPreview() && m_param->GetLayerMode();
    if (previewInLayers) {
        m_param->SetTransitionPreview(false);
    }
    m_param->SetFxDisable(false);
    // Only a loop that was on is a repair: a blocked loop that is already off needs none.
    const bool loopBlocked = m_param->GetLoop() != 0 && DveLoopBlocked(false, false);
    if (loopBlocked) {
        m_param->SetLoop(false);
    }
    // Both conditions were taken before the repairs, so the result describes the state as it was
    // found.
    return !previewInLayers && !loopBlocked;
}

void CTransiCoreExtra::CheckOffsets()
{
    for (int comp = Comp::BgndA; comp < VID_COMP_COUNT; ++comp) {
        if (IsTooShort(m_param->GetOffsetStartOffline(comp), m_param->GetOffsetEndOffline(comp))) {
            m_param->SetOffsetEndOffline(VC_AMOUNT_MAX, comp);
        }
        // The start is put right before the window is measured. A start of 32765 with an end of
        // 32766 goes back to VC_AMOUNT_MIN, after which the window is long enough and the end is
        // kept.
        if (const int start = m_param->GetOffsetStart(comp); start < 0 || start > kLatestOffsetStart) {
            m_param->SetOffsetStart(VC_AMOUNT_MIN, comp);
        }
        if (IsTooShort(m_param->GetOffsetStart(comp), m_param->GetOffsetEnd(comp))) {
            m_param->SetOffsetEnd(VC_AMOUNT_MAX, comp);
        }
    }
}

// On air, background A always goes and background B always comes. In preview they run to and fro, and the
// rule holds for the directions that are to be restored.
bool CTransiCoreExtra::CheckBackgroundDirections()
{
    const bool preview = m_param->GetTransitionPreview() != 0;
    bool sound = true;
    // In preview the current directions only have to be opposite. If both fade in, B is turned
    // round and A is left as it is.
    if (preview && m_param->GetTranDir(Comp::BgndA) == m_param->GetTranDir(Comp::BgndB)) {
        TurnRound(*m_param, Comp::BgndB);
        sound = false;
    }
    for (const int comp : {Comp::BgndA, Comp::BgndB}) {
        const std::uint8_t direction = comp == Comp::BgndA ? TransDir::FadeOut : TransDir::FadeIn;
        if ((preview ? m_param->GetTranPrevDir(comp) : m_param->GetTranDir(comp)) != direction) {
            preview ? m_param->SetTranPrevDir(direction, comp) : m_param->SetTranDir(direction, comp);
            sound = false;
        }
    }
    return sound;
}

// Both backgrounds have the same type, unless one of them goes through the effect device.
void CTransiCoreExtra::CheckBackgroundTypes()
{
    if (m_param->GetLayerMode()) {
        return;
    }
    // Background A decides: an ordinary type is copied to B, and an effect type on A gives B None.
    // The one pair left as found is None on A with an effect type on B.
    const std::uint8_t typeA = m_param->GetType(Comp::BgndA);
    if (typeA == TransType::None && TransType::IsVov(m_param->GetType(Comp::BgndB))) {
        return;
    }
    m_param->SetType(TransType::IsVov(typeA) ? std::uint8_t{TransType::None} : typeA, Comp::BgndB);
}

// The fade to black is never previewed.
bool CTransiCoreExtra::CheckFadeToBlack()
{
    constexpr int comp = Comp::FadeToBlack;
    // Both comparisons are made before the preview values are overwritten; afterwards they would
    // always agree.
    const bool amountAgrees = m_param->GetCompAmountPrev(comp) == m_param->GetCompAmount(comp);
    const bool directionAgrees = m_param->GetTranPrevDir(comp) == m_param->GetTranDir(comp);
    m_param->SetCompAmountPrev(m_param->GetCompAmount(comp), comp, !amountAgrees);
    m_param->SetTranPrevDir(m_param->GetTranDir(comp), comp);
    return amountAgrees && directionAgrees;
}

// The backgrounds add up to one picture, except in an additive mix and with offsets.
bool CTransiCoreExtra::CheckBackgroundAmounts()
{
    if (m_param->GetType(Comp::BgndA) == TransType::Add || m_param->GetOffsetActivate()) {
        return true;
    }
    bool sound = true;
    // A is never changed here, B follows it: with A at a quarter of full, B must be at three
    // quarters. Preview and program amounts are checked separately, and either repair makes the
    // result false.
    const Amount previewB = Inverse(m_param->GetCompAmountPrev(Comp::BgndA));
    if (m_param->GetCompAmountPrev(Comp::BgndB) != previewB) {
        m_param->SetCompAmountPrev(previewB, Comp::BgndB, true);
        sound = false;
    }
    const Amount programB = Inverse(m_param->GetCompAmount(Comp::BgndA));
    if (m_param->GetCompAmount(Comp::BgndB) != programB) {
        m_param->SetCompAmount(programB, Comp::BgndB);
        sound = false;
    }
    return sound;
}

bool CTransiCoreExtra::CheckBlackPresetPhase(bool defaulted)
{
    // The test relies on BackToBlack being the highest valid phase; a phase added after it would
    // be reset. Defaulted data loses even a valid phase, but that does not count as a repair.
    const bool valid = m_param->GetBlackPresetPhase() <= BlackPhase::BackToBlack;
    if (defaulted || !valid) {
        m_param->SetBlackPresetPhase(BlackPhase::Off);
    }
    return defaulted || valid;
}

// The components that share one wipe generator run at one amount; one of them at an edge lets the generator
// go. The plausibility check names no such components in this frame, so this finds nothing to do here.
void CTransiCoreExtra::CheckWipes()
{
    for (const int type : {TransType::Wipe1, TransType::Wipe2}) {
        const int count = Checker().GetNum(type);
        if (count == 0) {
            continue;
        }
        // Zero means that no component lets the generator go. Otherwise this receives the number
        // of the component that stands at an edge.
        int release = 0;
        CheckWipeConsistence(count, type, release);
        if (release != 0) {
            CheckForWipeRelease(release, type);
        }
    }
}

// False when a component had to be brought to the amount of the first one.
bool CTransiCoreExtra::CheckWipeConsistence(int count, int type, int& release)
{
    // How far a component has come on its way, whichever way it goes.
    const auto effective = [](int amount, std::uint8_t direction) {
        // Makes opposite directions comparable: a fade-out at a quarter of full has come three
        // quarters of its way, so a fade-in sharing its wipe belongs at three quarters. Applied to
        // a reference, the same function turns travel back into an amount.
        return direction == TransDir::FadeIn ? Amount(amount) : Inverse(amount);
    };
    std::optional<Amount> reference;
    std::optional<Amount> previousReference;
    bool sound = true;
    int comp = 0;
    for (int cursor = 0; cursor < count && Checker().GetComp(type, comp, cursor); ++cursor) {
        if (!m_param->IsSelected(comp) || m_param->GetType(comp) != type) {
            continue;
        }
        const std::uint8_t direction = m_param->GetTranDir(comp);
        const std::uint8_t previousDirection = m_param->GetTranPrevDir(comp);
        const Amount amount = effective(m_param->GetCompAmount(comp), direction);
        const Amount previous = effective(m_param->GetCompAmountPrev(comp), previousDirection);
        // The first selected component of this type sets the reference and is never changed
        // itself. Only its position can ask for a release, since the others are brought to the
        // same travel.
        if (!reference) {
            reference = amount;
            previousReference = previous;
            if (AtEdgeUnipolar12(amount)) {
                release = comp;
            }
            continue;
        }
        if (amount != *reference) {
            m_param->SetCompAmount(effective(*reference, direction), comp);
            sound = false;
        }
        if (previous != *previousReference) {
            m_param->SetCompAmountPrev(effective(*previousReference, previousDirection), comp, true);
            sound = false;
        }
    }
    return sound;
}

}  // namespace mixer
