// The keywords for the selection, the types, the amounts and transition preview, and what the panels are
// shown of the components. Checks work on `m_ptTransi`, and reach the engine only when that is the live
// record.
#include "mixer/video/transition/object/transi.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/video/bank/me_misc.h"

namespace mixer {
namespace {

constexpr std::uint8_t kMultiMixDialogType = 1;

}  // namespace

// A coupled half bank may hold the backgrounds for both.
std::uint16_t CTransi::ShownSelection()
{
    // The partner is asked at each call, so the answer follows its present state.
    const bool partnerHasBackgrounds = m_pcHalfMeCouple != nullptr && m_pcHalfMeCouple->IsBgndNTB();
    // The partner's background bits are added to the answer only. The record keeps this bank's own
    // selection.
    return m_ptTransi->nTB | (partnerHasBackgrounds ? Comp::kBackgroundBits : 0);
}

void CTransi::KwNextTrans(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        // The message carries the component in its first byte and on or off in the second. Only a
        // background concerns the partner.
        if (m_pcHalfMeCouple != nullptr && Comp::IsBackground(msg.data[0])) {
            m_pcHalfMeCouple->SetBgndNTB(msg.data[1] != 0);
        }
        Apply(msg, Marks::Both);
        MarkFeedback(msg, {Kw::NextTransBits});
    }
    NoCheck(msg);
    // The answer is the whole selection mask rather than the one component, because a single bit
    // could not show backgrounds held by the partner.
    AnswerAs(msg, Kw::NextTransBits, ShownSelection());
}

void CTransi::KwNextTransBits(CVideoObjectMsg& msg)
{
    if (Applies(msg) && m_pcHalfMeCouple != nullptr) {
        // The partner is told that the backgrounds are selected only if all background bits are
        // set. With just some of them it is told false.
        m_pcHalfMeCouple->SetBgndNTB((msg.Reader().U16() & Comp::kBackgroundBits) == Comp::kBackgroundBits);
    }
    Apply(msg, Marks::Both);
    NoCheck(msg);
    // The order of these two steps matters. An initialised bank first gets the backgrounds alone,
    // and with the DSK extension option they are then taken out, which leaves nothing selected.
    // The other way round, the initialisation would put them back.
    if (msg.bfd.check && msg.bfd.andInit) {
        m_ptTransi->nTB = Comp::kBackgroundBits;
    }
    if (msg.bfd.check && m_param.GetDskOption() == kDskExtension) {
        m_ptTransi->nTB &= ~Comp::kBackgroundBits;
    }
    Answer(msg, ShownSelection(), m_ptTransi->keyPriorityActive);
}

void CTransi::KwTransitionType(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Both);
    if (msg.bfd.check) {
        msg.result = CheckTypes(msg.bfd.andInit);
    }
    AnswerElements(msg, m_ptTransi->type);
    if (msg.AnyFeedback() && m_pcHalfMeCouple != nullptr) {
        m_pcHalfMeCouple->TransitionType(m_ptTransi->type[Comp::Master], m_ptTransi->type[Comp::BgndA]);
    }
}

// Fade to black and everything behind it can only mix.
int CTransi::CheckTypes(bool init)
{
    PerComponent<std::uint8_t>& types = m_ptTransi->type;
    int result = IndexArray{types, TransType::Vov, TransType::Mix}.Check(init);
    if (init) {
        return result;
    }
    // This correction leaves the result as it is, unlike those in the loop below.
    if (m_ptTransi->Key4NonReturn == 0) {
        types[Comp::Key4] = TransType::Mix;
    }
    for (int comp = Comp::FadeToBlack; comp < Comp::Whole; ++comp) {
        // The exchange writes Mix and tells what was there before. A fade to black stored as a
        // wipe becomes a mix and gives CHK_NOK, while one that is a mix already leaves the result
        // of the range check.
        if (std::exchange(types[comp], TransType::Mix) != TransType::Mix) {
            result = CHK_NOK;
        }
    }
    return result;
}

void CTransi::KwTransMethod(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        // A bank without a partner may take any method here. With one, the partner can refuse.
        const bool allowed =
            m_pcHalfMeCouple == nullptr || m_pcHalfMeCouple->IsSetMethodPossible(msg.data[1]);
        // The partner gets the message only if applying it here returned true.
        if (allowed && ApplyKeyword(msg) && m_pcHalfMeCouple != nullptr) {
            m_pcHalfMeCouple->TransMethod(msg);
        }
        // Marked after a refusal too, so the panels are shown the method that is in force.
        MarkFeedback(msg);
    }
    CheckAndAnswer(msg, IndexArray{m_ptTransi->method, TransMethod::Last});
}

void CTransi::KwVCAmount(CVideoObjectMsg& msg)
{
    // A set without a value ends the whole handler, including check, feedback and drive, not just
    // the applying.
    if (msg.IsSet() && !HasValue(msg)) {
        return;
    }
    Apply(msg, Marks::Both);
    // The check runs before the answer and the drive, so both use corrected amounts.
    if (msg.bfd.check) {
        CheckAmounts(msg);
    }
    if (msg.AnyFeedback()) {
        AnswerPositions(msg);
        SendVisibleComponents(false, msg.bfd.feedbackMulticast);
    }
    if (msg.bfd.drive) {
        DriveVcAmount();
    }
}

void CTransi::CheckAmounts(CVideoObjectMsg& msg)
{
    _TTransi& state = *m_ptTransi;
    const bool init = msg.bfd.andInit;
    // Here the backgrounds have fixed amounts, A fully on and B off, whatever the record held.
    if (IsMerloMf()) {
        state.videoComponentAmount[Comp::BgndA] = VC_AMOUNT_MAX;
        state.videoComponentAmount[Comp::BgndB] = VC_AMOUNT_MIN;
    }
    // Only a check of the live record hands the amounts to the engine. A stored block must not
    // disturb what is on air.
    if (IsMerloMf() && IsLiveCheck(msg)) {
        for (const int comp : {Comp::BgndA, Comp::BgndB}) {
            m_param.SetCompAmount(state.videoComponentAmount[comp], comp);
            m_param.SetOnPoint(state.transition, state.videoComponentAmount[comp], comp);
        }
    }

    AnalogArray{state.videoComponentAmount, kAmountRange}.Check(init);
    msg.result = AnalogArray{state.videoComponentPrev, kAmountRange}.Check(init);
    if (!init) {
        return;
    }
    // Set after the array checks, because an initialising check would overwrite them with its
    // defaults.
    state.videoComponentAmount[Comp::BgndA] = VC_AMOUNT_MAX;
    state.videoComponentPrev[Comp::BgndA] = VC_AMOUNT_MAX;
    state.videoComponentPrev[Comp::FadeToBlack] = state.videoComponentAmount[Comp::FadeToBlack];
    state.Architecture = TransiArchitecture::Initial;
    if (IsLiveCheck(msg)) {
        m_param.SetAllFlags();
    }
}

// The hardware mixes all selected components by the amount of the whole transition, and shows one at rest by
// its direction.
Amount CTransi::VisiblePosition(int comp)
{
    const Amount amount = m_param.GetCompAmount(comp);
    const Amount progress = m_param.GetCompAmount(Comp::Whole);
    const bool fadesOut = m_param.GetTranDir(comp) == TransDir::FadeOut;
    const Amount atRest = fadesOut ? VC_AMOUNT_MAX : VC_AMOUNT_MIN;
    // Not selected: an amount between the ends is shown as it is, for instance during a move of
    // its own. At either end the direction decides, so a component that would fade out next is
    // shown fully on.
    if (!m_param.IsSelected(comp)) {
        return AtEdgeUnipolar12(amount) ? atRest : amount;
    }
    // Selected and moving: a quarter of the way through, a component that fades in shows a quarter
    // and one that fades out shows the inverse, three quarters.
    if (!AtEdgeUnipolar12(progress)) {
        return fadesOut ? Inverse(progress) : progress;
    }
    // Selected while the whole transition rests: a component whose auto runs independently still
    // shows its own amount.
    return m_param.GetAutoTransi(comp)->GetBelongTo() == AutoOwner::Independent ? amount : atRest;
}

void CTransi::AnswerPositions(const CVideoObjectMsg& msg)
{
    // During transition preview the live amounts belong to the preview output, so they go out as
    // SetPrev and no VCAmount is sent.
    if (m_ptTransi->transitionPvw != 0) {
        AnswerAmounts(msg, Kw::SetPrev, m_ptTransi->videoComponentAmount, m_lastSentPreview);
        return;
    }
    PerComponent<Le<Amount>> positions;
    for (int comp = 0; comp < VID_COMP_COUNT; ++comp) {
        positions[comp] = VisiblePosition(comp);
    }
    // Each keyword has its own memory of sent values. With a shared one, the two would keep
    // overwriting each other and cause needless messages.
    AnswerAmounts(msg, Kw::VCAmount, positions, m_lastSentPosition);
    AnswerAmounts(msg, Kw::SetPrev, m_ptTransi->videoComponentPrev, m_lastSentPreview);
}

// This runs every field of a transition, so the panels get only what has changed.
void CTransi::AnswerAmounts(const CVideoObjectMsg& msg, Kw keyword, const PerComponent<Le<Amount>>& values,
                            SentValues& lastSent)
{
    // The one who asked gets the full array, and the memory of what the panels have is left
    // untouched.
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->SendArray(Route::Sender, AC_ANSWER, m_tCdCo, keyword, values);
    }
    if (!msg.bfd.feedbackMulticast) {
        return;
    }
    for (std::uint8_t comp = 0; comp < VID_COMP_COUNT; ++comp) {
        const auto value = static_cast<std::uint16_t>(values[comp].Get());
        // Compares and stores in one step. If 0x0400 was sent last, another 0x0400 sends nothing,
        // while 0x0401 sends one message and is remembered.
        if (std::exchange(lastSent[comp], value) != value) {
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, keyword, comp, value);
        }
    }
}

void CTransi::KwTransPVW(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        // The partner can refuse the preview. Feedback is marked below even then.
        if (m_pcHalfMeCouple == nullptr || m_pcHalfMeCouple->CheckPvwPossible()) {
            const bool changed = ApplyKeyword(msg);
            // Announced even if applying the keyword returned false, whereas the partner hears
            // only of a change.
            AnnouncePreview();
            if (changed && m_pcHalfMeCouple != nullptr) {
                m_pcHalfMeCouple->TransPvw(msg);
            }
        }
        Mark(msg, Marks::Both);
    }
    if (msg.bfd.check) {
        CheckTransitionPreview(msg);
    }
    Answer(msg, m_ptTransi->transitionPvw);
    SendVisibleComponents(false, msg.bfd.feedbackMulticast);
}

// Transition preview survives neither a restart nor a memory: the bank goes back to what was on air.
void CTransi::CheckTransitionPreview(CVideoObjectMsg& msg)
{
    _TTransi& state = *m_ptTransi;
    // Taken before the flag is checked below, since that check runs as an initialisation and ends
    // the preview.
    const bool restores = state.transitionPvw != 0 && !msg.bfd.andInit;
    // Faulty directions are replaced as a whole, not one by one, so that exactly one component is
    // left fading out.
    if (restores && FlagArray{state.transitionDirection, true}.Check(false) != CHK_OK) {
        ResetDirections();
    }
    msg.result = Flag{state.transitionPvw}.Check(true);
    if (restores) {
        // The saved directions have no check of their own.
        FlagArray{state.transPrevDir, true}.Check(false);
        state.videoComponentAmount[Comp::Whole] = state.videoComponentPrev[Comp::Whole];
    }

    // The live record is put back by the engine, which also has its own state to restore. A stored
    // copy is put back by hand in the other branch, without touching the engine.
    if (IsLiveCheck(msg)) {
        SetPreviewBack(restores);
        SetFeedbackBit(Kw::TransPVW);
        if (restores) {
            SetFeedbackBits({Kw::NextTransBits, Kw::TransDir});
        }
    } else if (restores) {
        // Only backgrounds and keyers have their amounts and directions put back here. The later
        // components keep theirs.
        for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
            state.videoComponentAmount[comp] = state.videoComponentPrev[comp];
            state.transitionDirection[comp] = state.transPrevDir[comp];
        }
    }
}

// Only the program background is on air.
void CTransi::ResetDirections()
{
    // At rest, FadeOut means on air, because the next transition would take the component off.
    m_ptTransi->transitionDirection.fill(TransDir::FadeIn);
    m_ptTransi->transitionDirection[Comp::BgndA] = TransDir::FadeOut;
}

void CTransi::KwTransDir(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    if (msg.bfd.check) {
        msg.result = FlagArray{m_ptTransi->transitionDirection, true}.Check(msg.bfd.andInit);
    }
    // Runs after the check, whose defaults it replaces. The saved direction of the fade to black
    // is then made to match.
    if (msg.bfd.check && msg.bfd.andInit) {
        ResetDirections();
        m_ptTransi->transPrevDir[Comp::FadeToBlack] = m_ptTransi->transitionDirection[Comp::FadeToBlack];
    }
    AnswerElements(msg, m_ptTransi->transitionDirection);
}

// The amounts that the preview output shows.
void CTransi::KwSetPrev(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        ApplyKeyword(msg);
    }
    NoCheck(msg);
    // In preview the live amounts are what the output shows. Otherwise only automatic preview mode
    // computes and sends a look-ahead, and other modes get no answer here.
    if (m_ptTransi->transitionPvw != 0) {
        AnswerAmounts(msg, Kw::SetPrev, m_ptTransi->videoComponentAmount, m_lastSentPreview);
    } else if (m_param.GetPreviewMode() == PVW_AUTOMATIC) {
        UpdateLookAheadAmounts();
        AnswerAmounts(msg, Kw::SetPrev, m_ptTransi->videoComponentPrev, m_lastSentPreview);
    }
}

void CTransi::UpdateLookAheadAmounts()
{
    for (int comp = Comp::BgndA; comp < Comp::Whole; ++comp) {
        // The spare components lie between the used ones and keep their values.
        if (comp == Comp::Spare1 || comp == Comp::Spare2) {
            continue;
        }
        // The fade to black is never previewed, and the check at each start holds it to that.
        const bool looksAhead = m_param.IsSelected(comp) && comp != Comp::FadeToBlack;
        // The end that the next transition leads to. A selected key that is off and fades in gets
        // the maximum, while an unselected one keeps its present amount.
        const Amount next = m_param.GetTranDir(comp) != TransDir::FadeOut ? VC_AMOUNT_MAX : VC_AMOUNT_MIN;
        m_param.SetCompAmountPrev(looksAhead ? next : m_param.GetCompAmount(comp), comp, false);
    }
}

void CTransi::KWVisibleComponente(CVideoObjectMsg& msg)
{
    NoCheck(msg);
    SendVisibleComponents(msg.bfd.feedbackUnicast, msg.bfd.feedbackMulticast);
}

bool CTransi::IsVisible(int comp) const
{
    const Amount amount = m_param.GetCompAmount(comp);
    // In multi-mix mode the amount alone decides, and direction and selection play no part.
    if (m_param.GetMerloMultiMixMode() != 0) {
        return amount > VC_AMOUNT_MIN;
    }
    // Direction covers what rests on air, and the amount what is moving on its own. The last test
    // covers a selected key that fades in: its own amount may still be at an end, but it shows as
    // soon as the whole transition has left its start.
    return m_param.GetTranDir(comp) == TransDir::FadeOut || !AtEdgeUnipolar12(amount) ||
           (m_param.IsSelected(comp) && m_param.GetCompAmount(Comp::Whole) > VC_AMOUNT_MIN);
}

void CTransi::SendVisibleComponents(bool toSender, bool toPanels)
{
    // Nothing is computed without a receiver or on other hardware, so callers can pass their
    // feedback bits unchecked.
    if (!IsMerloMf() || (!toSender && !toPanels)) {
        return;
    }
    std::uint16_t mask = 0;
    for (int comp = Comp::BgndA; comp < Comp::Whole; ++comp) {
        // One bit per component, from the program background up to the last one before the whole
        // transition.
        mask |= IsVisible(comp) ? Comp::Bit(comp) : 0;
    }
    if (toSender) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, Kw::VisibleComponente, mask);
    }
    if (toPanels) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, Kw::VisibleComponente, mask);
    }
}

// The operator is asked while the dialog flag is clear.
void CTransi::KwEnableMerloMultiMix(CVideoObjectMsg& msg)
{
    // A command that arrives while a dialog is up takes the other branch and is applied without a
    // question.
    if (Applies(msg) && !CWarningDialog::IsDialogOn()) {
        AskToChangeMultiMix(msg);
    } else {
        Apply(msg, Marks::Both);
    }
    if (msg.bfd.check) {
        CheckMultiMix(msg);
    }
    Answer(msg, m_ptTransi->MerloMultiMixMode);
}

void CTransi::AskToChangeMultiMix(const CVideoObjectMsg& msg)
{
    CWarningDialog dialog;
    dialog.New(kMultiMixDialogType, "WARNING!", "Change Multimix",
               "Changing Multimix status will drop off all keyers and show PGM source as background only! "
               "Do you really want to continue?");
    // The choice carries the command itself, so confirming uses the same keyword as the request.
    dialog.AddChoice("Change", "...and drop off keyers", msg.command, true);
    dialog.Execute();
}

// A stored copy keeps its flag, by which the recall knows that it has to drop the mode.
void CTransi::CheckMultiMix(CVideoObjectMsg& msg)
{
    std::uint8_t& mode = m_ptTransi->MerloMultiMixMode;
    if (!IsMerloMf()) {
        mode = 0;
        msg.result = CHK_NONE;
        return;
    }
    // Kept to tell afterwards whether the check or the option has changed the mode.
    const std::uint8_t before = mode;
    msg.result = Flag{mode}.Check(msg.bfd.andInit);
    if (!IsLiveCheck(msg)) {
        return;
    }
    const CMeMisc* options = m_param.GetResourceHandler()->GetMeMiscSource();
    // The bank's option overrules the record. If the options cannot be had, the mode stays as
    // checked.
    if (mode != 0 && options != nullptr && options->GetMerloMultiMixMode() == 0) {
        m_param.SetMerloMultiMixMode(0);
    }
    // `mode` refers to the record itself, so this sees what the steps above have left there. A
    // mode that was 1 and is now 0 is dropped in the engine too.
    if (mode != before) {
        DropMultiMixMode();
    }
}

}  // namespace mixer
