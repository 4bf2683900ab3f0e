// The keywords for the transition's other settings.
#include "mixer/video/transition/object/transi.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/transition/state/transi_color_keywords.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr int kLastCurve = 4;
constexpr Range kCountdownRange{-999, 9999};
// Also the reference for the permutation test in CheckKeyPriority, so it must hold each keyer
// number exactly once.
constexpr KeyPriorities kPlainOrder{0, 1, 2, 3};
// Differs from the plain order in the last two entries alone. DefaultPriorities decides which of
// the two applies.
constexpr KeyPriorities kKey3OnTop{0, 1, 3, 2};
// The lowest end is the start plus kShortestOffsetWindow, so a start of 32760 gives a range for
// the end that begins at 32762. Whoever raises either constant must keep that sum within
// VC_AMOUNT_MAX.
constexpr int kLatestOffsetStart = 32760;
constexpr int kShortestOffsetWindow = 2;
// Closes the answer of the offset keywords.
constexpr std::uint32_t kLastOffsetRecord = VID_COMP_COUNT - 1;

}  // namespace

// A set takes only the colour settings from the image.
void CTransi::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_ptTransi));
    if (msg.IsSet()) {
        TakeColorImage(msg);
    }
    // Driving comes last, so that it works with the colours just taken from the image.
    if (msg.bfd.drive) {
        DriveState();
    }
}

// Copies one contiguous slice of the image, from hue1 up to but not including miscFctExt, and then
// checks it. The member order of _TTransi decides what a set takes over: a member moved into that
// stretch is copied as well.
void CTransi::TakeColorImage(const CVideoObjectMsg& msg)
{
    constexpr std::size_t kFirst = offsetof(_TTransi, hue1);
    ByteReader reader = msg.Reader();
    // The image follows a leading 32-bit word. If hue1 lay at offset 100, the reader would skip
    // 104 bytes.
    reader.Skip(sizeof(std::uint32_t) + kFirst);
    const ByteSpan colors = reader.Bytes(offsetof(_TTransi, miscFctExt) - kFirst);
    // An image that is too short changes nothing, because the copy comes after this test.
    if (!reader.Ok()) {
        return;
    }
    std::ranges::copy(colors, WritableBytesOf(*m_ptTransi).begin() + kFirst);

    // The bytes were copied raw, so each colour keyword is now checked as if a message had asked
    // for it. A local message keeps these results out of the caller's msg, and with andInit left
    // unset the check does not ask for defaults.
    CVideoObjectMsg check;
    check.bfd.check = true;
    for (const TransiColorKeyword& row : kTransiColorKeywords) {
        CheckAndAnswerColor(check, row);
    }
    // matteLimit is checked by hand, in addition to the table rows.
    Analog{m_ptTransi->matteLimit, kUnipolar}.Check(false);
}

// The row selects the kind of value: a word is a number within row.range, a byte without a value
// list is a flag, and a byte with a list must match one of its values. A row without a word must
// name a byte, because that pointer is then used untested.
void CTransi::CheckAndAnswerColor(CVideoObjectMsg& msg, const TransiColorKeyword& row)
{
    if (row.word != nullptr) {
        CheckAndAnswer(msg, Analog{m_ptTransi->*row.word, row.range});
    } else if (row.values.empty()) {
        CheckAndAnswer(msg, Flag{m_ptTransi->*row.byte});
    } else {
        CheckAndAnswer(msg, Choice{m_ptTransi->*row.byte, row.values, row.def});
    }
}

void CTransi::KwColor(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Both);
    // The lookup is used without a null test. That holds as long as KwColor is registered just for
    // rows of kTransiColorKeywords, as MakeKeywordTable does.
    CheckAndAnswerColor(msg, *FindTransiColorKeyword(msg.keyword));
}

// This frame has no layered mode.
void CTransi::KwLayered(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    // This comes after the set, so a message that sets 1 and also asks for a check is answered
    // with 0.
    if (msg.bfd.check) {
        m_ptTransi->layered = 0;
    }
    Answer(msg, m_ptTransi->layered);
    if (msg.bfd.drive) {
        AnnounceLayering();
    }
}

void CTransi::KwVFadeVia(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Choice{m_ptTransi->vFadeVia, kFadeViaValues});
    // Each check, with or without andInit, puts the black phase back to Off, so a phase under way
    // does not outlast it.
    if (msg.bfd.check) {
        m_ptTransi->blackPsttPhase = BlackPhase::Off;
    }
}

void CTransi::KwTransCurve(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Own, Index{m_ptTransi->curve, kLastCurve});
    if (msg.bfd.check) {
        msg.result = IndexArray{m_ptTransi->curves, 0}.Check(msg.bfd.andInit);
    }
}

// One second by default.
void CTransi::KwAutoTime(CVideoObjectMsg& msg)
{
    // The time is counted in units of two clock ticks: at 100 ticks per second the default is 50.
    // The rate is read anew on each call, so the default follows the configured clock.
    Serve(msg, Marks::Own, AnalogArray{m_ptTransi->autoTime, kAutoTimeRange, os::sysClkRateGet() / 2});
}

void CTransi::KwFaderDirection(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    if (msg.bfd.check) {
        // With checkStored the check works on this copy, so a correction does not reach
        // m_faderDirection.
        std::uint8_t direction = m_faderDirection;
        msg.result = Flag{msg.bfd.checkStored ? direction : m_faderDirection, true}.Check(msg.bfd.andInit);
    }
    // The answer gives the engine's direction, not the member checked above.
    Answer(msg, m_param.GetFaderDir());
}

void CTransi::KwTransition(CVideoObjectMsg& msg)
{
    // Unlike Apply, this marks feedback only if ApplyKeyword reports success. Check and answer
    // follow in either case.
    if (Applies(msg) && ApplyKeyword(msg)) {
        Mark(msg, Marks::Both);
    }
    CheckAndAnswer(msg, Analog{m_ptTransi->transition, kAmountRange});
}

void CTransi::KwLayerPriority(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    // The order itself is not tested. A plain check reports CHK_OK for whatever is stored, and
    // just an init rewrites it.
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
    }
    if (msg.bfd.check && msg.bfd.andInit) {
        m_ptTransi->layerPriority = kPlainOrder;
    }
    AnswerElements(msg, m_ptTransi->layerPriority);
}

void CTransi::KwKeyPriority(CVideoObjectMsg& msg)
{
    ServePriorities(msg, m_ptTransi->keyPriority);
}

void CTransi::KwKeyPreviewPriority(CVideoObjectMsg& msg)
{
    ServePriorities(msg, m_ptTransi->keyPriorityPrev);
}

// Shared by the on-air and the preview list, which obey the same rule. A list that fails is
// replaced as a whole by the default, not repaired entry by entry. CHK_NOK reports that
// replacement, while a requested init reports CHK_INIT_OK.
void CTransi::ServePriorities(CVideoObjectMsg& msg, KeyPriorities& list)
{
    Apply(msg, Marks::Own);
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        if (msg.bfd.andInit || !CheckKeyPriority(list)) {
            list = DefaultPriorities();
            msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
        }
    }
    AnswerElements(msg, list);
}

// The swapped order applies if keyer 3 is layered (nonLayeredKey3 is 0) and Key4NonReturn is set;
// all other combinations give the plain order. Since the result depends on both settings, a change
// to either can make a stored list invalid.
KeyPriorities CTransi::DefaultPriorities() const
{
    return m_ptTransi->nonLayeredKey3 == 0 && m_ptTransi->Key4NonReturn != 0 ? kKey3OnTop : kPlainOrder;
}

// A layered keyer 3 and a keyer 4 that returns the effect device have fixed places.
bool CTransi::CheckKeyPriority(const KeyPriorities& list) const
{
    // Suppose both settings are 0 and KeyerOf maps the two keyers to entries 2 and 3. The fixed
    // order is then {0, 1, 2, 3}: {1, 0, 2, 3} passes, since the first two entries are free, but
    // {0, 1, 3, 2} fails.
    const KeyPriorities fixed = DefaultPriorities();
    const auto isFreeOrInPlace = [&](int comp, bool free) {
        return free || list[Comp::KeyerOf(comp)] == fixed[Comp::KeyerOf(comp)];
    };
    // The permutation test rejects duplicates and unknown numbers, such as {0, 1, 1, 3}, which the
    // two place tests alone could let through.
    return std::ranges::is_permutation(list, kPlainOrder) &&
           isFreeOrInPlace(Comp::Key3, m_ptTransi->nonLayeredKey3 != 0) &&
           isFreeOrInPlace(Comp::Key4, m_ptTransi->Key4NonReturn != 0);
}

void CTransi::KwKeyPriorityActive(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Flagged, Flag{m_ptTransi->keyPriorityActive});
}

// In the product family a limit survives neither a restart nor a memory, and a reset to the defaults leaves
// what such a check keeps: no limit, 0. Elsewhere the default is the full amount.
void CTransi::KwLimit(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Both);
    // Cleared between apply and check, so in this family a message that sets a limit and also
    // checks it ends with 0. That is why Serve is not used here.
    if (msg.bfd.check && IsMerloMf()) {
        m_ptTransi->limit = 0;
    }
    const Amount fallback = IsMerloMf() ? Amount{0} : VC_AMOUNT_MAX;
    CheckAndAnswer(msg, Analog{m_ptTransi->limit, kAmountRange, fallback});
}

void CTransi::KwLimitOn(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    // Follows the same rule as the limit itself, so that a cleared limit is not left switched on.
    if (msg.bfd.check && IsMerloMf()) {
        m_ptTransi->limitOn = 0;
    }
    CheckAndAnswer(msg, Flag{m_ptTransi->limitOn});
}

void CTransi::KwSetLimit(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Both);
    NoCheck(msg);
    // SetLimit carries no value, so the panels are sent the stored limit under the Limit keyword,
    // after Apply has run.
    if (msg.bfd.feedbackMulticast) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, Kw::Limit, m_ptTransi->limit);
    }
}

void CTransi::KwFaderActive(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Own, Flag{m_ptTransi->faderActive, true});
}

void CTransi::KwAllStop(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Flagged);
    NoCheck(msg);
}

void CTransi::KwPVWMode(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    if (msg.bfd.check) {
        // The check is always made with init, whatever andInit says, so the preview mode does not
        // survive any check.
        msg.result = Index{m_ptTransi->thePvwMode, PVW_PERMANENT_KEY, PVW_AUTOMATIC}.Check(true);
    }
    // A live check may have changed the mode without a set, so the feedback bit is raised for it
    // here.
    if (IsLiveCheck(msg)) {
        SetFeedbackBit(Kw::PVWMode);
    }
    Answer(msg, m_ptTransi->thePvwMode);
}

void CTransi::KwCountdown(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Own);
    if (msg.bfd.check) {
        // Countdowns are reset by each check as well, in the same way as the preview mode.
        msg.result = AnalogArray{m_ptTransi->countdown, kCountdownRange}.Check(true);
    }
    AnswerElements(msg, m_ptTransi->countdown);
}

void CTransi::KwExtra(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Own, Flag{m_ptTransi->extra});
}

void CTransi::KwLoop(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Own, Flag{m_ptTransi->loop});
    // Stops the loop in the engine only when the live state is initialised. A check that is not
    // live must leave a running loop alone.
    if (IsLiveCheck(msg) && msg.bfd.andInit) {
        m_param.SetLoopOn(false);
    }
}

void CTransi::KwLoopedComp(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Index{m_ptTransi->loopedComp, Comp::Key4});
}

void CTransi::KwBgndDveDefault(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Choice{m_ptTransi->bgndDveDefault, kOffOnValues});
}

void CTransi::KWCombinedFxComponent(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        // Reads one byte for each component, the count that ValueSize asks for. The entries go to
        // the actuator one by one with the argument class, so ApplyKeyword is not involved.
        for (int comp = 0; comp < VID_COMP_COUNT; ++comp) {
            m_pActuate->BoolArray(m_ptTransi->FxComponenten, comp, msg.data[comp], msg.argumentClass);
        }
        MarkFeedback(msg);
        // The new combination can rule out looping. If that has switched the loop off, Loop needs
        // feedback of its own, because the sender did not ask for that change.
        if (DropBlockedLoop()) {
            MarkFeedback(msg, {Kw::Loop});
        }
    }
    if (msg.bfd.check) {
        msg.result = FlagArray{m_ptTransi->FxComponenten}.Check(msg.bfd.andInit);
    }
    Answer(msg, m_ptTransi->FxComponenten);
}

// A function may be active in one set only, and the second set wins: {5, 5} becomes {0, 5}, while
// {3, 5} and {0, 0} stay as they are.
void CTransi::DropDuplicateMiscFunction()
{
    if (m_ptTransi->miscFct[0] == m_ptTransi->miscFct[1]) {
        m_ptTransi->miscFct[0] = 0;
    }
}

void CTransi::KwCompMiscFunc(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        ApplyKeyword(msg);
        // The first function of each set appears in the answers to both keywords, so a change
        // through one has to be reported for both.
        MarkFeedback(msg, {Kw::CompMiscFunc, Kw::CompMiscFuncExt});
    }
    if (msg.bfd.check) {
        msg.result = ChoiceArray{m_ptTransi->miscFct, kMiscFunctions}.Check(msg.bfd.andInit);
        // Has to follow the check, since corrected values may turn out equal.
        DropDuplicateMiscFunction();
    }
    AnswerElements(msg, m_ptTransi->miscFct);
}

// Puts the function of a set at index 0 and its extension entry e at index 1 + e, which is the
// layout of the CompMiscFuncExt answer and of the console display.
std::array<std::uint8_t, 1 + kMiscExtensions> CTransi::MiscFunctions(int set) const
{
    std::array<std::uint8_t, 1 + kMiscExtensions> functions{m_ptTransi->miscFct[set]};
    for (int entry = 0; entry < kMiscExtensions; ++entry) {
        functions[1 + entry] = m_ptTransi->MiscExtension(set, entry);
    }
    return functions;
}

void CTransi::KwCompMiscFuncExt(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        ApplyKeyword(msg);
        MarkFeedback(msg, {Kw::CompMiscFunc, Kw::CompMiscFuncExt});
    }
    if (msg.bfd.check) {
        // miscFct is checked here along with the extensions because it is part of this keyword's
        // answer.
        for (const Block functions :
             {WritableBytesOf(m_ptTransi->miscFct), WritableBytesOf(m_ptTransi->miscFctExt),
              WritableBytesOf(m_ptTransi->miscFctExt2)}) {
            msg.result = ChoiceArray{functions, kMiscFunctionsExt}.Check(msg.bfd.andInit);
        }
        DropDuplicateMiscFunction();
    }
    Answer(msg, MiscFunctions(0), MiscFunctions(1));
}

void CTransi::KwCompMiscForward(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Own, ChoiceArray{m_ptTransi->miscDir, kOffOnValues});
}

// The program/preset bank has no layered keyer.
void CTransi::KwNonLayeredKey3(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Both);
    if (msg.bfd.check) {
        msg.result = Flag{m_ptTransi->nonLayeredKey3, true}.Check(msg.bfd.andInit);
        // An init has already chosen the default of 1, so this catches a 0 that is valid as a flag
        // but not allowed on this bank. The value is corrected and reported as CHK_NOK.
        if (m_tCdCo.cd == Cd::PP && m_ptTransi->nonLayeredKey3 == 0) {
            m_ptTransi->nonLayeredKey3 = 1;
            msg.result = CHK_NOK;
        }
    }
    Answer(msg, m_ptTransi->nonLayeredKey3);
    if (msg.bfd.drive) {
        AnnounceLayering();
    }
}

void CTransi::KwKey4NonReturn(CVideoObjectMsg& msg)
{
    Apply(msg, Marks::Both);
    // With the keyer 5 option the setting is not free: the check forces it to 1, whatever the
    // message has just set.
    if (msg.bfd.check && CTransiCoreParam::GetKey5Option()) {
        ForceKey4NonReturn(IsLiveCheck(msg));
    }
    Answer(msg, m_ptTransi->Key4NonReturn);
}

// That moves the place of a layered keyer 3, which must not make the priorities look damaged.
void CTransi::ForceKey4NonReturn(bool live)
{
    // True only for a step from 0 to 1, so a repeated check keeps the stored priorities. The new
    // value must be in place before DefaultPriorities is called, which reads it.
    const bool changed = std::exchange(m_ptTransi->Key4NonReturn, 1) == 0;
    // With keyer 3 layered the default goes from {0, 1, 2, 3} to {0, 1, 3, 2}. A stored {0, 1, 2,
    // 3} would then fail CheckKeyPriority and be reported as CHK_NOK, so both lists get the new
    // default. Any order chosen for the other keyers is lost with that.
    if (changed && m_ptTransi->nonLayeredKey3 == 0) {
        m_ptTransi->keyPriority = DefaultPriorities();
        m_ptTransi->keyPriorityPrev = DefaultPriorities();
    }
    // The engine is told for the live state alone; checking a stored one must not alter what is on
    // air.
    if (live) {
        m_param.SetKey4NonReturn(1);
    }
}

// Tells the panels which of them has caused the swap.
void CTransi::KwPanelSwitchPgmPst(CVideoObjectMsg& msg)
{
    ApplyKeyword(msg);
    // Taken and cleared with each message, even if no answer follows, so that an old originator is
    // not reported for a later swap. 0 stands for no originator.
    const std::uint32_t originator = std::exchange(m_originator, 0);
    if (msg.bfd.feedbackMulticast && originator != 0) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, Kw::PanelSwitchPgmPst, originator);
    }
}

void CTransi::KwTransOffsetOnline(CVideoObjectMsg& msg)
{
    ServeOffsets(msg, m_ptTransi->transOffset);
}

void CTransi::KwTransOffsetOffline(CVideoObjectMsg& msg)
{
    ServeOffsets(msg, m_ptTransi->transOffsetOffline);
}

// Serves the live and the offline windows alike. The answer consists of the component count, one
// record per component, and the number of the last component as its end.
void CTransi::ServeOffsets(CVideoObjectMsg& msg, PerComponent<_TTransiOffset>& windows)
{
    Apply(msg, Marks::Both);
    PerComponent<TransiOffsetRecord> records;
    for (std::uint8_t comp = 0; comp < VID_COMP_COUNT; ++comp) {
        _TTransiOffset& window = windows[comp];
        if (msg.bfd.check) {
            msg.result = Analog{window.start, {0, kLatestOffsetStart}}.Check(msg.bfd.andInit);
            // The end is bounded by the start as just checked, so the start has to come first. A
            // start of 1000 allows an end from 1002 up to VC_AMOUNT_MAX.
            const Range ends{window.start + kShortestOffsetWindow, VC_AMOUNT_MAX};
            msg.result |= Analog{window.end, ends, VC_AMOUNT_MAX}.Check(msg.bfd.andInit);
        }
        // Filled outside the check, so a plain request also gets all windows, and after it, so
        // that corrected values are the ones sent.
        records[comp] = {comp, window};
    }
    Answer(msg, std::uint8_t{VID_COMP_COUNT}, records, kLastOffsetRecord);
}

void CTransi::KwOffsetActivate(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Flag{m_ptTransi->offsetActivate});
}

void CTransi::KwCopyOffsetValue(CVideoObjectMsg& msg)
{
    // The copy is an action, so other argument classes leave the windows alone. There is no stored
    // value, hence no check result.
    if (msg.argumentClass == AC_EVENT) {
        Apply(msg, Marks::Flagged);
    }
    NoCheck(msg);
}

void CTransi::KwOffsetDirection(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Flag{m_ptTransi->offsetDirection});
}

void CTransi::KwOffsetReverse(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Flag{m_ptTransi->offsetReverse});
}

void CTransi::KwOffsetNReverse(CVideoObjectMsg& msg)
{
    Serve(msg, Marks::Both, Flag{m_ptTransi->offsetNReverse});
}

}  // namespace mixer
