#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/system/system.h"

namespace mixer {
namespace {

constexpr std::int16_t kLeverStart = 0;
constexpr std::int16_t kLeverEnd = 0x7FFF;

constexpr std::uint8_t kMakeMemoKeyword = 19;
constexpr int kNormalSpeed = 0x100;  // the player's 24.8 speed of play

}  // namespace

// The player is the state buffer's client, and its current track the sequence that holds the objects.
CMemoStateBufferClient* CMemo::PlayerClient() const
{
    return m_pMemoSequencer.get();
}

CSequence* CMemo::PlayerTrack() const
{
    return m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTimeline()->GetTrack(-1);
}

int CMemo::Recall(_TCmdDestObj selector, const CSeqDataframe* dataframe, std::uint32_t markMask,
                  const SeqRecallSwitches& switches)
{
    return CMemoStateBuffer::GetInstance(1)->Recall(
        m_tCdCo, m_ptMemo, PlayerClient(), PlayerTrack(), selector.cd, selector.co, m_defineMemoID, dataframe,
        markMask, switches.relocate, switches.defineMemo, switches.application, switches.stateCheck,
        switches.recall, switches.prepare, switches.drive, switches.release, m_ptMemo->recallDefineMemo,
        static_cast<std::uint8_t>(switches.buses));
}

int CMemo::Store(_TCmdDestObj selector, CSeqDataframe* dataframe, std::uint8_t capture)
{
    return CMemoStateBuffer::GetInstance(1)->Store(PlayerClient(), PlayerTrack(), selector.cd, selector.co,
                                                   m_defineMemoID, dataframe, capture, kNoRegister);
}

void CMemo::Dissolve(const CSeqInterpolator& interpolator)
{
    CMemoStateBuffer::GetInstance(1)->Dissolve(interpolator, PlayerClient(), PlayerTrack());
}

int CMemo::FinishTransition(std::uint8_t switched)
{
    return CMemoStateBuffer::GetInstance(1)->FinishTransition(PlayerClient(), PlayerTrack(), switched);
}

// In the americanized mode a keyframe's dissolve is used once.
void CMemo::RecallKfDone(int /*keyframeNumber*/)
{
    const CSystem* const system = CSystem::FindInstance();
    if (system != nullptr && system->IsAmericanizedTMem() && m_ptMemo->effectDissolve != 0) {
        m_ptMemo->effectDissolve = 0;
        SetFeedbackBit(MemoKeyword::EffectDissolve);
    }
}

// A recall with the define-memo auto recall brings its own set: the memory's is emptied first.
void CMemo::AutoRecallInit()
{
    if (m_ptMemo->recallDefineMemo != 0 && m_defineMemoID != 0) {
        CMemoStateBuffer::GetInstance(1)->ClearDefineMemo(m_defineMemoID, 0);
    }
}

bool CMemo::TapeControl() const
{
    return m_ptMemo->operationMode == OP_MODE_CUT && m_pMemoSequencer != nullptr &&
           m_pMemoSequencer->TapeMode();
}

void CMemo::TapeSpeed(int speed)
{
    if (m_pMemoSequencer != nullptr) {
        m_pMemoSequencer->TapeSpeed(speed, 0);
    }
}

// Whether the player stands on track 0 of a user register that holds a sequence or a timeline.
bool CMemo::PlaysFirstTrackOfSequence() const
{
    if (m_pMemoSequencer == nullptr) {
        return false;
    }
    const CAdvancedTimeline* timeline = m_pMemoSequencer->GetCurrentTimeline();
    const std::uint8_t reg = timeline->Register();
    const TRegisterListEntry* entry = reg < MEMO_USER_REGISTERS ? RegisterListEntry(reg) : nullptr;
    return entry != nullptr && (entry->type == REG_TYPE_SEQUENCE || entry->type == REG_TYPE_TIMELINE) &&
           timeline->GetCurrentTrackIndex() == 0;
}

// At the end of the track the direction of play turns.
void CMemo::FlipFlop()
{
    if (m_ptMemo->flipFlop == 0 || !PlaysFirstTrackOfSequence()) {
        return;
    }
    m_ptMemo->reverse = m_ptMemo->reverse != 0 ? 0 : 1;
    SetFeedbackBit(MemoKeyword::Reverse);
}

// A keyframe reached with the stop armed turns CUT and AUTO into FADE, which the lever then drives on.
void CMemo::StopAtKeyframe()
{
    if (m_stopAtNextKeyframe == 0 || !PlaysFirstTrackOfSequence()) {
        return;
    }
    TMemo& memo = *m_ptMemo;
    if (memo.operationMode == OP_MODE_CUT || memo.operationMode == OP_MODE_AUTO) {
        memo.operationMode = OP_MODE_FADE;
        SetFeedbackBit(MemoKeyword::Operation);
        // A cue that halts here is over: the run on from the keyframes ends at the end of the track.
        m_keepPlayingAfterCue = 0;
        // The lever must first be brought to an end before it drives the fade.
        if (memo.tBarPosition != kLeverStart && memo.tBarPosition != kLeverEnd) {
            m_faderLock = 1;
        }
    }
    if (!Waiting()) {
        DoWait(WAIT_STOP_AT_NEXT_KEYFRAME, 0);
    }
}

// A clipboard past the third takes nothing, and the sequence deletes the element.
bool CMemo::ClipboardCut(std::uint8_t clipboard, CSequenceObject* element, int index)
{
    CMemoClipboard* const target = Clipboard(clipboard);
    return target != nullptr && target->Cut(element, index);
}

int CMemo::ClipboardPaste(std::uint8_t clipboard, CSequenceObject* cursor, std::uint8_t purge)
{
    CMemoClipboard* const source = Clipboard(clipboard);
    return source == nullptr ? 0 : source->Paste(cursor, purge);
}

void CMemo::SendCommand(std::uint32_t address, std::uint16_t port, std::uint8_t destination,
                        std::uint16_t length, const std::uint8_t* bytes)
{
    if (length == 0 || bytes == nullptr) {
        return;
    }
    if (CMsgBox* const box = CMsgBox::FindInstance()) {
        box->SendMessageTo(ByteSpan(bytes, length), address, port, static_cast<Route>(destination));
    }
}

// The panel that selected the program or started play hears the make-memo trigger; while no panel has, the
// trigger has nobody to tell.
void CMemo::TriggerMAKEMEMO(_TCmdDestObj destination, std::uint8_t value)
{
    if (m_pCommandSender == nullptr || m_selectSenderAddress == 0) {
        return;
    }
    m_pCommandSender->New(AC_EVENT, destination, kMakeMemoKeyword, value);
    m_pCommandSender->DoSendTo(m_selectSenderAddress);
}

// The tape status follows the player's speed while a sequence or timeline plays in CUT or AUTO. A cut that
// runs in real time (a select of the register to program started it) moves at normal speed in its direction,
// whatever speed a step, a pause or a shuttle handed the player: its status stays that of play, so that its
// waits still hold and its triggers still fire, where a step turned it to stop while the run went on. For the
// same reason a pause does not hold such a run: it tells no tape pause while the run goes on.
void CMemo::TapeStatus(std::uint8_t tapeMode, EPlayDirection direction, int speed, int savedSpeed)
{
    TMemo& memo = *m_ptMemo;
    const bool playing = memo.operationMode == OP_MODE_CUT || memo.operationMode == OP_MODE_AUTO;
    const bool track =
        memo.prstRegisterType == REG_TYPE_SEQUENCE || memo.prstRegisterType == REG_TYPE_TIMELINE;
    if (!playing || !track) {
        return;
    }
    const bool realTime = tapeMode == 0 && memo.operationMode == OP_MODE_CUT && m_playing != 0;
    int moving = realTime ? kNormalSpeed : speed;
    if (direction == PLAY_REVERSE) {
        moving = -moving;
    }
    ShowTapeMotion(moving);
    if (moving == 0 && !Waiting() && savedSpeed != 0) {
        DoWait(WAIT_TAPE_PAUSE, 0);
    } else if (moving != 0 && Waiting() && memo.waitForWhat == WAIT_TAPE_PAUSE) {
        DoWait(WAIT_CONTINUE, 0);
    }
}

// The status of a tape that moves at `speed` (negative backwards); the device part's states that agree with
// the motion stay.
void CMemo::ShowTapeMotion(int speed)
{
    TMemo& memo = *m_ptMemo;
    std::uint8_t status = memo.vtrCtl.tmcState;
    if (speed < 0 && status != VTRCTL_REV_PLAY && status != VTRCTL_REWIND) {
        status = VTRCTL_REV_PLAY;
    } else if (speed == 0 && status != VTRCTL_STOP && status != VTRCTL_JOG) {
        status = VTRCTL_STOP;
    } else if (speed > 0 && status != VTRCTL_PLAY && status != VTRCTL_FAST_FORWARD) {
        status = VTRCTL_PLAY;
    }
    if (status != memo.vtrCtl.tmcState) {
        memo.vtrCtl.tmcState = status;
        SetFeedbackBit(VtrKeyword::Tmc);
    }
}

// A memory halted at a keyframe keeps the tape status that the cut had when it halted. The run on from there
// to the next keyframe moves by itself at normal speed, the way track 0 now plays: it tells play, so that its
// waits hold, its triggers fire and the panels hear it move, also where steps or a goto had stopped the tape
// that halted there. A run that the lever drives moves only with the lever and keeps the status as it is.
void CMemo::ShowRunOnToKeyframe()
{
    if (m_pMemoSequencer == nullptr) {
        return;
    }
    const CSequence* track0 = std::as_const(*m_pMemoSequencer->GetCurrentTimeline()).GetTrack(0);
    if (track0 != nullptr) {
        ShowTapeMotion(track0->TimecodeDirection() < 0 ? -kNormalSpeed : kNormalSpeed);
    }
}

// An edit start of the editor: a stopped memory plays the timeline for the register, in ATL. An edit that the
// memory refuses (a register of the other T-memory mode, a bank that another memory plays) does not begin:
// the player gives the timeline back, so that no play of the stopped memory reads a register over it.
bool CMemo::Attach(CAdvancedTimeline& timeline, std::uint8_t reg, std::uint8_t notify)
{
    if (m_pMemoSequencer == nullptr) {
        return false;
    }
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        return m_pMemoSequencer->GetCurrentTimeline() == &timeline;
    }
    // The working edit list that the memory gives up, the read of the register and the edit's start count
    // into one run of slices; the memory's own field work and the requests behind this one wait for its end.
    CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
    CSequenceClient::Attach(m_pMemoSequencer.get(), timeline);
    if (notify != 0) {
        SendSelf(MemoKeyword::Select, {MEMO_PRESET, reg});
        SendSelf(MemoKeyword::Operation, {OP_MODE_ATL});
        if (m_ptMemo->operationMode != OP_MODE_ATL) {
            m_pMemoSequencer->Detach(timeline);
            return false;
        }
        // Every track of the edit comes to its cursor in the request's last slices, where the memory's next
        // field would take them all in one piece.
        timeline.FollowInSlices(slices);
    }
    return true;
}

bool CMemo::Detach(CAdvancedTimeline& timeline, std::uint8_t notify)
{
    if (m_pMemoSequencer != nullptr && m_pMemoSequencer->GetCurrentTimeline() == &timeline &&
        m_ptMemo->operationMode != OP_MODE_STOP && notify != 0) {
        SendSelf(MemoKeyword::Operation, {OP_MODE_STOP});
    }
    return true;
}

}  // namespace mixer
