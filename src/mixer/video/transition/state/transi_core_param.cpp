// The setters of the stored transition state, and the flags that they raise.
#include "mixer/video/transition/state/transi_core_param.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transition/state/transi_color_keywords.h"
#include "platform/shell/command.h"

#include <utility>

namespace mixer {
namespace {

using Kw = TransiKeyword;

bool IsMiscSet(int set)
{
    return set >= 0 && set < kMiscSets;
}

bool IsMiscExtension(int set, int entry)
{
    return IsMiscSet(set) && entry >= 0 && entry < kMiscExtensions;
}

}  // namespace

int delayTestPrint = 0;
SHELL_VARIABLE(delayTestPrint, "not 0: trace the effect loop's delay and the background swaps");

void CTransiCoreParam::BindState(_TTransi* state)
{
    // Must come first: the other members use m_state without a null check. Every maximum starts at
    // the full 32767.
    m_state = state;
    m_plausibility.Init(this);
    m_limitAmountMax.fill(VC_AMOUNT_MAX);
}

void CTransiCoreParam::ReportBadIndex(std::size_t size)
{
    // The size is the only hint to the array that was meant: 2 stands for the wipes, 4 for the
    // keyers, and anything else is reported as a component index.
    if (size == ceWipeNum) {
        ASSERT_FAILED("pos<ceWipeNum");
    } else {
        ASSERT_FAILED(size == KEY_COUNT ? "pos<KEY_COUNT" : "pos<VID_COMP_COUNT");
    }
}

bool CTransiCoreParam::Announce(std::uint8_t& member, std::uint8_t value, TransiKeyword keyword)
{
    // The exchange stores before it compares, so the member holds the value on both ways out. The
    // answer only says whether it was a change, and feedback goes up just for that.
    if (std::exchange(member, value) == value) {
        return false;
    }
    SetFeedbackFlag(keyword);
    return true;
}

void CTransiCoreParam::SetFeedbackFlags(std::initializer_list<Keyword> keywords)
{
    for (const Keyword keyword : keywords) {
        SetFeedbackFlag(keyword);
    }
}

void CTransiCoreParam::SetAllFlags()
{
    m_flags.SetAllBits();
    m_keyEvents.Set(KeyEvent::DveReturn).Set(KeyEvent::Key4NonReturn);
    m_matteEvents.SetAllBits();
    SetAllVcAmountFlags();
    for (int keyer = 0; keyer < ExtKeyEvent::kKeyers; ++keyer) {
        m_extKeyEvents.Set(ExtKeyEvent::KeyAmount + keyer);
    }
    m_ctrlFlags.Set(CtrlFlag::LoopOn);
}

void CTransiCoreParam::SetAllVcAmountFlags()
{
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        // Writing each amount back over itself lets SetCompAmount raise the effect events and wipe
        // flags that belong to it, which a bare flag would not. As old and new value are equal, no
        // tally is asked for.
        SetCompAmount(GetCompAmount(comp), comp);
    }
}

std::uint16_t CTransiCoreParam::GetNextTransition(int comp) const
{
    // Gives the bit in its place and not 1: with key 2 selected the answer is 16. Test it against
    // 0.
    return IsIndex(comp, VID_COMP_COUNT) ? m_state->nTB & Comp::Bit(comp) : 0;
}

void CTransiCoreParam::SetNextTransition(std::uint16_t bits)
{
    m_state->nTB = bits;
    public_TriggerTally = true;
}

void CTransiCoreParam::SetTransition(Amount value)
{
    // Read before the new value is stored, because the old position decides. With the limit off, 0
    // to 500 and 500 to 0 raise the fade status, 500 to 900 does not; with the limit on and at
    // 500, the last one does too.
    const bool leavesLimit = GetLimitFlag() != 0 && GetTransition() == GetLimit();
    if (value == 0 || GetTransition() == 0 || leavesLimit) {
        m_events.Set(TransiEvent::FadeStatus);
    }
    m_state->transition = value;
    m_flags.Set(MeFlag::Transition);
}

bool CTransiCoreParam::CheckTallyTrigger(Amount fromValue, Amount toValue)
{
    ASSERT(fromValue >= VC_AMOUNT_MIN);
    ASSERT(toValue >= VC_AMOUNT_MIN);
    // True when either end is left or reached: 0 to 1 and 32766 to 32767 trigger, 100 to 20000 and
    // 0 to 0 do not.
    return (fromValue == VC_AMOUNT_MIN) != (toValue == VC_AMOUNT_MIN) ||
           (fromValue == VC_AMOUNT_MAX) != (toValue == VC_AMOUNT_MAX);
}

void CTransiCoreParam::SetCompAmount(Amount amount, int comp)
{
    if (!IsIndex(comp, VID_COMP_COUNT)) {
        return;
    }
    // Has to stand before the store, as it needs the old amount.
    if (CheckTallyTrigger(GetCompAmount(comp), amount)) {
        public_TriggerTally = true;
    }
    // Stored before the wipe flags are raised: IsWipeAtRest reads the stored amounts and would
    // otherwise still see this component where it was.
    m_state->videoComponentAmount[comp] = amount;
    // The fade to black is never previewed, and the check at each start expects both amounts alike.
    if (comp == Comp::FadeToBlack) {
        m_state->videoComponentPrev[comp] = amount;
    }

    if (comp == Comp::Whole) {
        // Only the entry of the whole transition was written, yet each selected keyer in an effect
        // gets its own event, because its picture depends on that progress.
        for (int keyer = Comp::Key1; keyer <= Comp::Key4; ++keyer) {
            if (TransType::IsVov(GetType(keyer)) && IsSelected(keyer)) {
                m_events.Set(TransiEvent::VovComponent + keyer);
            }
        }
    }
    m_events.Set(TransiEvent::FadeStatus);

    const int type = GetType(comp);
    if (TransType::IsVov(type)) {
        m_events.Set(TransiEvent::VovComponent + comp);
    } else if (TransType::IsWipe(type)) {
        RaiseWipeFlags(type, comp, amount);
    }
    m_flags.Set(MeFlag::CompAmount + comp);
}

// A fader that comes back to where it began has not ended anything: wipe 1 is then released without turning
// round, and wipe 2 only takes the amount.
void CTransiCoreParam::RaiseWipeFlags(int type, int comp, Amount amount)
{
    const int wipe = TransType::WipeOf(type);
    const bool cameBack = m_faderEdge == FADER_UPPER;
    if (!AtEdgeUnipolar12(amount) || (type == TransType::Wipe2 && cameBack)) {
        // Between the ends the mark is cleared, so that the next arrival can raise the end flags
        // again.
        m_reachOffsetEnd[wipe] = 0;
        m_wipeFlags[wipe].Set(WipeFlag::CompAmount + comp);
    } else if (comp != Comp::Whole && m_reachOffsetEnd[wipe] == 0 && IsWipeAtRest(type)) {
        SetWipeEndFlags(type, comp, !cameBack);
    }
}

// The whole transition does not count: its amount follows only on the next drive.
bool CTransiCoreParam::IsWipeAtRest(int type) const
{
    for (int comp = Comp::BgndA; comp < Comp::Whole; ++comp) {
        // A wipe that no component uses counts as at rest.
        if (GetType(comp) == type && !AtEdgeUnipolar12(GetCompAmount(comp))) {
            return false;
        }
    }
    return true;
}

void CTransiCoreParam::SetWipeEndFlags(int type, int comp, bool atEdge)
{
    const int wipe = TransType::WipeOf(type);
    if (!IsIndex(wipe, ceWipeNum)) {
        return;
    }
    if (atEdge) {
        m_wipeFlags[wipe].Set(WipeFlag::AtEdge);
    }
    m_wipeFlags[wipe].Set(WipeFlag::Release).Set(WipeFlag::CompAmount + comp);
    m_reachOffsetEnd[wipe] = 1;
}

void CTransiCoreParam::SetCompAmountPrev(Amount amount, int comp, bool raise)
{
    if (!IsIndex(comp, VID_COMP_COUNT)) {
        return;
    }
    m_state->videoComponentPrev[comp] = amount;
    if (raise) {
        // Program and preview amounts share this flag. Unlike SetCompAmount, this setter asks for
        // no tally and raises no effect or wipe event.
        m_flags.Set(MeFlag::CompAmount + comp);
    }
}

bool CTransiCoreParam::SetType(std::uint8_t type, int comp)
{
    // A type that is already there answers false just like a bad index, and raises nothing.
    if (!IsIndex(comp, VID_COMP_COUNT) || m_state->type[comp] == type) {
        return false;
    }
    const int before = std::exchange(m_state->type[comp], type);
    m_flags.Set(MeFlag::CompType + comp);
    // Counted after the store, so 0 means that the last user has gone. The master's entry counts
    // as well: while wipe 1 is still selected there, a keyer going from wipe 1 to mix releases
    // nothing.
    if (TransType::IsWipe(before) && m_plausibility.GetNum(before) == 0) {
        m_wipeFlags[TransType::WipeOf(before)].Set(WipeFlag::Release);
    }
    // A new selection on the master gives no feedback here; a caller that wants some has to raise
    // it.
    if (comp != Comp::Master) {
        SetFeedbackFlag(Kw::TransitionType);
    }
    return true;
}

bool CTransiCoreParam::DoToggle(int comp, std::uint8_t type)
{
    // Choosing the type that is already there takes it off. On a mix, Mix leaves None and answers
    // true, while Wipe1 leaves Wipe1 and answers false.
    const bool off = GetType(comp) == type;
    Put(m_state->type, comp, off ? std::uint8_t{TransType::None} : type);
    return off;
}

void CTransiCoreParam::SetTranDir(std::uint8_t direction, int comp)
{
    Put(m_state->transitionDirection, comp, direction);
    // The fade to black is never previewed, and the check at each start expects both directions alike.
    if (comp == Comp::FadeToBlack) {
        SetTranPrevDir(direction, comp);
    }
    SetFeedbackFlag(Kw::TransDir);
}

void CTransiCoreParam::SetOnPoint(Amount transition, Amount amount, int comp)
{
    SetCompTransOn(transition, comp);
    SetCompAmountOn(amount, comp);
}

void CTransiCoreParam::SetFaderEdge(EFaderParam edges, bool on)
{
    // Switching off removes only the named edges, and the mask keeps the rest within FADER_BOTH.
    // RaiseWipeFlags compares for equality with FADER_UPPER, so a further edge beside it changes
    // how a wipe ends.
    m_faderEdge = on ? m_faderEdge | edges : m_faderEdge & ~edges & FADER_BOTH;
}

void CTransiCoreParam::SetLimitFlag(std::uint8_t on)
{
    m_state->limitOn = on;
    SetFeedbackFlag(Kw::LimitOn);
}

CAutoTransi* CTransiCoreParam::GetAutoTransi(int vc)
{
    if (!ASSERT_TEXT(vc >= 0 && vc < VID_COMP_COUNT, "vc<VID_COMP_COUNT")) {
        // A bad index gets a spare record instead of null, so the caller can write without
        // touching a real ramp. It is reset on each such call, and nothing put there lasts.
        m_strayAutoTransi = {};
        return &m_strayAutoTransi;
    }
    return &m_autoTransi[vc];
}

void CTransiCoreParam::SetDskAutoRun(bool start, bool reset)
{
    // This is a count and not a switch. Reset with start gives 1 whatever was there before; reset
    // alone gives 0, because the count never goes below it.
    if (reset) {
        m_dskAutoRun = 0;
    }
    if (start) {
        ++m_dskAutoRun;
    } else if (m_dskAutoRun > 0) {
        --m_dskAutoRun;
    }
}

void CTransiCoreParam::SetMethod(std::uint8_t method, int index)
{
    // The cast turns a negative index into a very large one, so one comparison covers both sides.
    // A bad index changes nothing and gives no feedback.
    if (static_cast<std::size_t>(index) < m_state->method.size()) {
        m_state->method[index] = method;
        SetFeedbackFlag(Kw::TransMethod);
    }
}

void CTransiCoreParam::SetVFadeBgnd(std::uint8_t via)
{
    m_state->vFadeVia = via;
    m_flags.Set(MeFlag::VFadeBgnd);
}

void CTransiCoreParam::SetBlackPresetPhase(std::uint8_t phase)
{
    m_state->blackPsttPhase = phase;
    m_flags.Set(MeFlag::BlackPresetPhase);
}

void CTransiCoreParam::CancelViaBlack()
{
    // All three parts have to go. With the phase cleared but the method kept, the next transition
    // would again go via black.
    SetMethod(TransMethod::Direct, 0);
    SetBlackPresetPhase(BlackPhase::Off);
    DropFadeViaMarks();
}

void CTransiCoreParam::DropFadeViaMarks()
{
    // A key that kept this mark would go out with the next plain transition, although it is not selected.
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        // The event goes up only for a mark that was really set, so a bank without marks stays
        // quiet.
        if (GetCompFvFade(comp)) {
            SetCompFvFade(false, comp);
            SetEventFlag(TransiEvent::FadeStatus);
        }
    }
}

bool CTransiCoreParam::SetTransitionPreview(std::uint8_t on)
{
    if (!Announce(m_state->transitionPvw, on, Kw::TransPVW)) {
        return false;
    }
    m_flags.Set(MeFlag::TransitionPreview);
    return true;
}

void CTransiCoreParam::SetPreviewMode(EPvwMode mode)
{
    m_state->thePvwMode = mode;
    m_flags.Set(MeFlag::PreviewMode);
    SetFeedbackFlag(Kw::PVWMode);
}

void CTransiCoreParam::SetKeyerPri(std::uint8_t priority, int keyer)
{
    Put(m_state->keyPriority, keyer, priority);
    m_flags.Set(MeFlag::KeyerPri);
    public_TriggerTally = true;
}

void CTransiCoreParam::SetKeyerPriPrev(std::uint8_t priority, int keyer)
{
    Put(m_state->keyPriorityPrev, keyer, priority);
    // Preview order alone puts nothing else on air, so this setter asks for no tally, unlike
    // SetKeyerPri.
    m_flags.Set(MeFlag::KeyerPriPrev);
}

KeyPriorities& CTransiCoreParam::GetKeyerPriList(bool raise)
{
    // The caller receives the stored list itself and can change it without a setter. The flags are
    // therefore raised in advance; a caller that passes false and still writes has to raise them.
    if (raise) {
        m_flags.Set(MeFlag::KeyerPri).Set(MeFlag::KeyerPriPrev);
        public_TriggerTally = true;
    }
    return m_state->keyPriority;
}

KeyPriorities& CTransiCoreParam::GetKeyerPriPrevList(bool raise)
{
    // As with the program's list, the flags come before the caller's change, but the program's own
    // flag stays down.
    if (raise) {
        m_flags.Set(MeFlag::KeyerPriPrev);
        public_TriggerTally = true;
    }
    return m_state->keyPriorityPrev;
}

bool CTransiCoreParam::SetKeyPriActive(bool on)
{
    if (!Announce(m_state->keyPriorityActive, on, Kw::KeyPriorityActive)) {
        return false;
    }
    // The switch affects how both lists are used, so both are flagged although neither has
    // changed.
    m_flags.Set(MeFlag::KeyerPri).Set(MeFlag::KeyerPriPrev);
    return true;
}

void CTransiCoreParam::SetNonLayerKey3(std::uint8_t on)
{
    m_state->nonLayeredKey3 = on;
    m_flags.Set(MeFlag::NonLayerKey3);
}

void CTransiCoreParam::SetKey4NonReturn(std::uint8_t on)
{
    m_state->Key4NonReturn = on;
    m_flags.Set(MeFlag::Key4NonReturn);
    m_keyEvents.Set(KeyEvent::Key4NonReturn);
}

void CTransiCoreParam::SetMerloMultiMixMode(std::uint8_t on)
{
    m_state->MerloMultiMixMode = on;
    SetFeedbackFlag(Kw::EnableMerloMultiMix);
}

void CTransiCoreParam::SetArchitecture(std::uint8_t architecture)
{
    m_state->Architecture = architecture;
    m_flags.Set(MeFlag::Architecture);
}

void CTransiCoreParam::SetOffsetStart(const PerComponent<_TTransiOffset>& windows)
{
    // Copies all windows in one go for a single feedback; calling SetOffset for each would raise
    // it every time.
    m_state->transOffset = windows;
    SetFeedbackFlag(Kw::TransOffsetOnline);
}

void CTransiCoreParam::SetOffset(_TTransiOffset window, int comp)
{
    Put(m_state->transOffset, comp, window);
    SetFeedbackFlag(Kw::TransOffsetOnline);
}

void CTransiCoreParam::SetOffsetStartOffline(const PerComponent<_TTransiOffset>& windows)
{
    m_state->transOffsetOffline = windows;
    SetFeedbackFlag(Kw::TransOffsetOffline);
}

void CTransiCoreParam::SetOffsetOffline(_TTransiOffset window, int comp)
{
    Put(m_state->transOffsetOffline, comp, window);
    SetFeedbackFlag(Kw::TransOffsetOffline);
}

void CTransiCoreParam::SetOffsetDirection(std::uint8_t reversed)
{
    // Feedback goes up only for a real change, and the answer is not passed on.
    Announce(m_state->offsetDirection, reversed, Kw::OffsetDirection);
}

void CTransiCoreParam::SetOffsetReverse(std::uint8_t on)
{
    Announce(m_state->offsetReverse, on, Kw::OffsetReverse);
}

bool CTransiCoreParam::SetFxComponent(std::uint8_t value, int comp, bool raiseEvent)
{
    if (!IsIndex(comp, VID_COMP_COUNT) || m_state->FxComponenten[comp] == value) {
        return false;
    }
    // Any change sets the master's entry, even one that switches a component off. It is written
    // first so that a call for the master itself still ends with the value asked for.
    m_state->FxComponenten[Comp::Master] = 1;
    m_state->FxComponenten[comp] = value;
    m_flags.Set(MeFlag::FxComponent + comp);
    if (raiseEvent) {
        m_events.Set(TransiEvent::FxComponents);
    }
    SetFeedbackFlag(Kw::CombinedFxComponent);
    m_fxComponentNew = true;
    SetDvxSend(true);
    // A component that is switched off is done here; what follows concerns one that joins the
    // effect.
    if (value == 0) {
        return true;
    }

    // Only one background goes through the effect device.
    if (Comp::IsBackground(comp)) {
        const int other = Comp::OtherBackground(comp);
        // Switching background B on takes background A out, and the other way round. The flag of
        // the other one goes up even if it was already off.
        m_state->FxComponenten[other] = 0;
        m_flags.Set(MeFlag::FxComponent + other);
    }
    if (comp != Comp::Master && TransType::IsVov(GetType(comp))) {
        RaiseVovFxEvent(comp);
    }
    return true;
}

// A background's event replaces the first pending one from the other background's on.
void CTransiCoreParam::RaiseVovFxEvent(int comp)
{
    if (Comp::IsBackground(comp)) {
        int position = TransiEvent::VovComponent + Comp::OtherBackground(comp);
        m_events.GetPos(position);
    }
    // Set after the search. For background B the search begins at background A's position, so an
    // event set earlier could be the one it finds.
    m_events.Set(TransiEvent::VovComponent + comp);
}

void CTransiCoreParam::SetFxComponent(std::uint8_t value)
{
    // Both backgrounds take the value here, while the setter for a single component keeps them
    // exclusive. It also sends false to SetDvxSend where the other sends true.
    m_state->FxComponenten.fill(value);
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        m_flags.Set(MeFlag::FxComponent + comp);
    }
    SetFeedbackFlag(Kw::CombinedFxComponent);
    m_fxComponentNew = true;
    SetDvxSend(false);
}

void CTransiCoreParam::SetLoop(bool on)
{
    m_state->loop = on;
    SetFeedbackFlag(Kw::Loop);
}

bool CTransiCoreParam::SetLoopOn(bool on)
{
    // m_loopOn is a member of this block, apart from the loop setting that SetLoop keeps in the
    // stored state.
    if (!Mirror(m_loopOn, on, CtrlFlag::LoopOn)) {
        return false;
    }
    m_flags.Set(MeFlag::LoopOn);
    return true;
}

void CTransiCoreParam::SetDvxSend(bool on)
{
    m_dvxSend = on;
    // Raised for off as well as for on, and also when the value stays the same.
    m_events.Set(TransiEvent::DvxSend);
}

bool CTransiCoreParam::SetBgndDveDefault(std::uint8_t value)
{
    return Announce(m_state->bgndDveDefault, value, Kw::BgndDveDefault);
}

std::uint8_t CTransiCoreParam::GetMiscFunction(int index) const
{
    return ASSERT_TEXT(IsMiscSet(index), "index<2") ? m_state->miscFct[index] : 0;
}

std::uint8_t* CTransiCoreParam::GetMiscFunctionExt(int miscIndex, int entry) const
{
    ASSERT_TEXT(IsMiscSet(miscIndex), "miscIndex<=ceMisc2Index");
    // Leads into the stored state, so a write through it raises no feedback; SetMiscFunctionExt
    // does. A bad set or entry gives the first entry of the first set and never null.
    return IsMiscExtension(miscIndex, entry) ? &m_state->MiscExtension(miscIndex, entry)
                                             : &m_state->MiscExtension(0, 0);
}

std::uint8_t CTransiCoreParam::GetMiscFunctionExtension(int set, int entry) const
{
    return IsMiscExtension(set, entry) ? m_state->MiscExtension(set, entry) : m_state->MiscExtension(0, 0);
}

void CTransiCoreParam::SetMiscFunctionExt(int set, int entry, std::uint8_t function)
{
    if (IsMiscExtension(set, entry)) {
        m_state->MiscExtension(set, entry) = function;
    }
    // Feedback depends on the set alone, whether or not the entry was in range.
    if (IsMiscSet(set)) {
        SetFeedbackFlag(Kw::CompMiscFuncExt);
    }
}

std::uint8_t CTransiCoreParam::GetMiscForward(int index) const
{
    return ASSERT_TEXT(IsMiscSet(index), "index<=ceMisc2Index") ? m_state->miscDir[index] : 0;
}

void CTransiCoreParam::SetMiscForward(std::uint8_t forward, int index)
{
    if (IsMiscSet(index)) {
        m_state->miscDir[index] = forward;
    }
}

int CTransiCoreParam::GetColor(const TransiColorKeyword& row) const
{
    // A row names either a word or a byte. One without a word must have a byte, because that
    // pointer is used unchecked.
    return row.word != nullptr ? (m_state->*row.word).Get() : m_state->*row.byte;
}

bool CTransiCoreParam::SetColor(const TransiColorKeyword& row, int value)
{
    const int before = GetColor(row);
    // Compared as int, before any narrowing, so the value must already fit its row. A byte row
    // given 300 would store 44 and take the same 300 for a change every time.
    if (before == value) {
        return false;
    }
    if (row.word != nullptr) {
        m_state->*row.word = static_cast<std::int16_t>(value);
    } else {
        m_state->*row.byte = static_cast<std::uint8_t>(value);
    }

    m_matteEvents.Set(row.event);
    if (row.keyword == Kw::ColorWashFloat) {
        // The wash source raises two events, that of its own row and that of the border mattes.
        m_matteEvents.Set(MatteEvent::BorderMattes);
    } else if (row.keyword == Kw::ColorDirection) {
        SetFeedbackFlag(row.keyword);
    }
    // The border width is the row with AtZero: 0 to 500 and 500 to 0 ask for a tally, 500 to 900
    // does not. This is why the old value was read ahead of the store.
    if (row.tally == ColorTally::Always || (row.tally == ColorTally::AtZero && (before == 0 || value == 0))) {
        public_TriggerTally = true;
    }
    return true;
}

void CTransiCoreParam::SetPgmPstSwap(std::uint8_t swapped)
{
    // While the transition preview is on, the stored swap stays as it is and the call has no
    // effect.
    if (GetTransitionPreview() == 0) {
        m_state->pgmPstSwapped = swapped;
    }
}

void CTransiCoreParam::SetInterpolateBitfield(std::uint8_t bits, int shift)
{
    // Only the bits for shift 0 are kept; any other shift is ignored.
    if (shift == 0) {
        m_state->interpolateComponentMe = bits;
    }
}

}  // namespace mixer
