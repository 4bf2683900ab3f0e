#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/memo_hooks.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/system/system.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <cstdlib>
#include <cstring>

namespace mixer {

MemoHooks memoHooks;

// Lets an edit begin on a register made in the other T-memory mode, after a warning.
std::uint8_t allowEmemDualEdit = 0;
namespace {

constexpr std::int16_t kFaderStart = 0;
constexpr std::int16_t kFaderEnd = 0x7FFF;
// Normal tape speed, with an 8-bit fraction.
constexpr int kNormalSpeed = 0x100;
// A fade step is never cut short by the clock.
constexpr std::uint32_t kFadeWindow = 0xFFFF;
// A lever that leaves an end by less than this starts a fade from that end.
constexpr std::int16_t kFaderLeaveWindow = 0x400;
constexpr std::uint32_t kFaderDenominator = 0x8000;

// The GPIs that a wait can name: inputs 1 to 32 and the frame's own 0x81 to 0x86.
constexpr std::array<std::uint8_t, 38> kGpiList = [] {
    std::array<std::uint8_t, 38> list{};
    std::uint8_t next = 0;
    for (std::uint8_t co = 1; co <= 32; ++co) {
        list[next++] = co;
    }
    for (std::uint8_t co = 0x81; co <= 0x86; ++co) {
        list[next++] = co;
    }
    return list;
}();

constexpr bool IsPlaying(std::uint8_t mode)
{
    return mode == OP_MODE_CUT || mode == OP_MODE_AUTO || mode == OP_MODE_FADE;
}

constexpr bool IsEditing(std::uint8_t mode)
{
    return mode == OP_MODE_EDIT || mode == OP_MODE_ATL;
}

constexpr bool IsPlayable(std::uint8_t type)
{
    return type == REG_TYPE_SNAPSHOT || type == REG_TYPE_SEQUENCE || type == REG_TYPE_TIMELINE;
}

constexpr bool AtEnd(std::int16_t position)
{
    return position == kFaderStart || position == kFaderEnd;
}

bool Americanized()
{
    const CSystem* const system = CSystem::FindInstance();
    return system != nullptr && system->IsAmericanizedTMem();
}

}  // namespace

// ---- Operation, keyword 2 ----

bool CMemo::KwOperationPostpone(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || (msg.argumentClass != AC_ABSOLUTE && msg.argumentClass != AC_EVENT)) {
        return false;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t requested = reader.U8();
    if (!reader.Ok()) {
        return false;
    }
    if (requested != OP_MODE_STOP) {
        return Postponed(msg);
    }
    // A STOP from outside is never held back: it is the latest word, and a request that came before it and
    // still waits for its field goes with it. The memory's own stops leave a panel's request waiting.
    if (!msg.command.empty()) {
        if (CCommandDelay* const delay = m_pcFDKw[msg.keyword].get()) {
            delay->DropHeld();
        }
    }
    return false;
}

bool CMemo::OperationRequest(std::uint8_t mode)
{
    const std::array<std::uint8_t, 1> value{mode};
    CVideoObjectMsg msg;
    msg.argumentClass = AC_ABSOLUTE;
    msg.keyword = static_cast<std::uint8_t>(MemoKeyword::Operation);
    msg.tCdCo = m_tCdCo;
    msg.bfd.actuate = true;
    msg.data = value;
    return KwOperationActuate(msg);
}

bool CMemo::KwOperationActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || (msg.argumentClass != AC_ABSOLUTE && msg.argumentClass != AC_EVENT)) {
        return true;
    }
    msg.argumentClass = AC_ABSOLUTE;
    ByteReader reader = msg.Reader();
    std::uint8_t requested = reader.U8();
    if (!reader.Ok()) {
        return false;
    }
    m_cutFromOperation7 = requested == OP_MODE_CUT_THROUGH ? 1 : 0;
    if (requested == OP_MODE_CUT_THROUGH) {
        requested = OP_MODE_CUT;
    }
    TMemo& memo = *m_ptMemo;
    // A bank that another memory plays is not started.
    if (memo.operationMode == OP_MODE_STOP && requested != OP_MODE_STOP && IsBank()) {
        const _TCmdDestObj holder = CMemoStateBuffer::GetInstance(1)->MEinUse(m_tCdCo.cd);
        const CMemo* const playing = GetMemo(holder.cd, holder.co);
        if (playing != nullptr && playing->GetOperationMode() != OP_MODE_STOP) {
            requested = OP_MODE_STOP;
        }
    }

    if (memo.operationMode == OP_MODE_STOP && requested != OP_MODE_STOP) {
        m_keepPlayingAfterCue = 0;
        memo.vtrCtl.tc = {};
        m_selectSenderAddress = PanelBehind(msg);
        if (memo.waitStatus != WAIT_STATE_RUNNING || memo.waitForWhat != WAIT_CONTINUE) {
            DoWait(WAIT_CONTINUE, 0);
        }
        memo.recallCounter = 0;
    }
    if (memo.operationMode != OP_MODE_STOP && requested == OP_MODE_STOP &&
        memo.vtrCtl.tmcState != VTRCTL_STOP) {
        memo.vtrCtl.tmcState = VTRCTL_STOP;
        SetFeedbackBit(VtrKeyword::Tmc);
    }
    if (memo.operationMode != OP_MODE_STOP && requested == OP_MODE_EDIT) {
        StopSelf();
    }

    const std::uint8_t now = memo.operationMode;
    const std::uint8_t preset = memo.prstRegisterType;
    const bool americanized = Americanized();
    if (now == OP_MODE_STOP && preset == REG_TYPE_SNAPSHOT && requested == OP_MODE_CUT &&
        !(americanized && memo.effectDissolve != 0)) {
        if (m_pMemoSequencer == nullptr ||
            ReadRegister(*m_pMemoSequencer->GetCurrentTimeline(), memo.prstRegisterIndex, 1) != 0) {
            return false;
        }
        const int cut = CutSnapshot(memo.prstRegisterIndex);
        ProgramPreset(1, 0);
        memo.operationMode = OP_MODE_STOP;
        if (cut != 0) {
            return false;
        }
    } else if (now == OP_MODE_STOP && IsPlayable(preset) &&
               (requested == OP_MODE_CUT || (requested == OP_MODE_AUTO && memo.autoTime != 0) ||
                requested == OP_MODE_FADE)) {
        if (PlayTimeline(memo.prstRegisterIndex, requested) != 0) {
            return false;
        }
        ProgramPreset(1, -1);
        SetFeedbackBit(MemoKeyword::Select);
        StartPlayer(requested, preset);
    } else if (IsEditing(requested) && preset <= REG_TYPE_TIMELINE &&
               (now == OP_MODE_STOP || (americanized && IsPlaying(now)))) {
        if (!EnterEdit(requested, msg)) {
            return false;
        }
    } else if (IsPlaying(now) && (IsPlayable(preset) || requested == OP_MODE_STOP)) {
        // A play whose register was moved away or deleted while it played is stopped as any other: it lets go
        // of its wait and of the objects that it held, and the define memo shows what the play left in it.
        StopTimelinePlay();
    } else if (IsEditing(now) && !IsEditing(requested)) {
        // The editor's edit given back, or the memory's own written, and the read of the program register
        // count into one run of slices.
        CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
        if (EndEditTimeline(memo.prstRegisterIndex, requested != OP_MODE_CANCEL ? 1 : 0) != 0) {
            return false;
        }
        if (requested == OP_MODE_CANCEL && m_pMemoSequencer != nullptr &&
            m_pMemoSequencer->GetCurrentTimeline() != nullptr) {
            ReadRegister(*m_pMemoSequencer->GetCurrentTimeline(), memo.pgmRegisterIndex, 1);
        }
        memo.operationMode = OP_MODE_STOP;
        SendDirectoryUpdate(memo.prstRegisterIndex, PanelsMessage());
        if (americanized && requested == OP_MODE_AUTO) {
            SendSelf(MemoKeyword::Operation, {OP_MODE_AUTO});
        } else if (americanized && requested != OP_MODE_CANCEL) {
            CueToCursor();
        }
    } else if (requested == OP_MODE_STOP) {
        memo.operationMode = OP_MODE_STOP;
    }
    if (memo.operationMode == OP_MODE_STOP && memo.vtrCtl.tmcState != VTRCTL_STOP) {
        StopTape();
    }
    return true;
}

// Any mode that is no mode becomes STOP, whether or not the check may initialise.
void CMemo::KwOperationCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.check) {
        return;
    }
    if (m_ptMemo->operationMode > OP_MODE_CUT_THROUGH) {
        m_ptMemo->operationMode = OP_MODE_STOP;
    }
    msg.result = CHK_OK;
}

void CMemo::KwOperationFeedback(CVideoObjectMsg& msg)
{
    if (IsExternalFeedback()) {
        Answer(msg, std::uint8_t{0}, m_ptMemo->pgmRegisterIndex);
        return;
    }
    Answer(msg, m_ptMemo->operationMode);
}

CVideoObjectMsg CMemo::PanelsMessage()
{
    CVideoObjectMsg msg;
    msg.bfd.feedbackMulticast = true;
    return msg;
}

void CMemo::SendMode()
{
    AnswerPanels(MemoKeyword::Operation, {BytesOf(m_ptMemo->operationMode)});
}

// The device part's stop, as the tape-motion keyword of a panel.
void CMemo::StopTape()
{
    const std::array<std::uint8_t, 1> stop{VTRCTL_STOP};
    CVideoObjectMsg msg = OwnSet(static_cast<std::uint8_t>(VtrKeyword::Tmc), stop);
    CWuvVtrDev::ParseMessage(msg);
}

// In the americanized layout an edit left with the cursor between the first and the last keyframe leaves the
// memory cued to the cursor's time, as the device part's goto cues it.
void CMemo::CueToCursor()
{
    CAdvancedTimeline* timeline =
        m_pMemoSequencer != nullptr ? m_pMemoSequencer->GetCurrentTimeline() : nullptr;
    const CSequence* track = timeline != nullptr ? timeline->GetTrack(-1) : nullptr;
    const int cursor = m_ptMemo->seqObjectIndex.Get();
    // The first and the last keyframe are those that play meets, also where an extern sequence plays them.
    if (track == nullptr || cursor <= track->PlayedKeyframeIndex(PLAY_FORWARD) ||
        cursor >= track->PlayedKeyframeIndex(PLAY_REVERSE)) {
        return;
    }
    const BcdTime target = m_ptMemo->cursorTimecode.ToBcd();
    std::array<std::uint8_t, 1 + sizeof(BcdTime)> value{static_cast<std::uint8_t>(GotoTarget::Timecode)};
    std::memcpy(value.data() + 1, &target, sizeof(target));
    CVideoObjectMsg msg = OwnSet(static_cast<std::uint8_t>(VtrKeyword::Goto), value);
    CWuvVtrDev::ParseMessage(msg);
}

CVideoObjectMsg CMemo::OwnSet(std::uint8_t keyword, ByteSpan value) const
{
    CVideoObjectMsg msg;
    msg.argumentClass = AC_ABSOLUTE;
    msg.keyword = keyword;
    msg.tCdCo = m_tCdCo;
    msg.bfd.actuate = true;
    msg.bfd.feedbackMulticast = true;
    msg.bfd.drive = true;
    msg.data = value;
    return msg;
}

int CMemo::PlayTimeline(std::uint8_t reg, std::uint8_t mode)
{
    m_playing = 0;
    m_fadeOrigin = -1;
    if (!IsPlaying(mode)) {
        if (TraceOn()) {
            os::printf("CMemo::PlayTimeline: wrong operation mode.\n");
        }
        return -1;
    }
    TMemo& memo = *m_ptMemo;
    memo.operationMode = mode;
    if (mode == OP_MODE_CUT) {
        SendMode();
    }
    if (PreparePlayer(reg, mode) == 0) {
        m_playing = 1;
        m_recallPending = 1;
        // The tape time starts where the run does, at the start of the track or at its end for a run
        // backwards: the first step, which reports it from then on, may wait for a field or two, and until
        // then the time must not be the one where the play before stopped (a select keeps it) or the start
        // of a track that runs backwards.
        if (CSequence* track = m_pMemoSequencer != nullptr ? m_pMemoSequencer->GetCurrentTrack() : nullptr) {
            CSequenceClient::TapeTime(m_pMemoSequencer.get(), *track,
                                      static_cast<std::uint32_t>(track->CursorTimeFields()));
        }
        if (TraceOn()) {
            os::printf("CMemo::PlayTimeline: successful.\n");
        }
        return 0;
    }
    memo.operationMode = OP_MODE_STOP;
    if (mode == OP_MODE_CUT) {
        SendMode();
    }
    return -1;
}

// An edit begins on the preset register in the player's current timeline: an attached edit-list timeline or
// the memory's own. Registers 238 and 239 keep what undo needs. False when the edit cannot begin.
bool CMemo::EnterEdit(std::uint8_t mode, const CVideoObjectMsg& msg)
{
    TMemo& memo = *m_ptMemo;
    CAdvancedTimeline* timeline =
        m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTimeline();
    if (timeline == nullptr) {
        return false;
    }
    const bool americanized = Americanized();
    int cursor = 1;
    if (americanized && memo.seqObjectIndex != 0xFFFF) {
        cursor = memo.seqObjectIndex;
    }
    if (memo.autoRun == 0 && cursor > 1) {
        --cursor;
    }
    // During play the timeline already holds the register, and reading it again under the player would end
    // the play: a register of the other mode is refused from what plays, before the read.
    const bool playing = IsPlaying(memo.operationMode) && memo.pgmRegisterIndex == memo.prstRegisterIndex;
    if (playing && FormatConflict(*timeline, americanized, msg)) {
        return false;
    }
    // The read, the writes for the undos, the reset for play and the walks of the cursor's placing count
    // into one run of slices.
    CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
    if (ReadRegister(*timeline, memo.prstRegisterIndex, 0) != 0) {
        return false;
    }
    if (!playing && FormatConflict(*timeline, americanized, msg)) {
        return false;
    }
    if (memo.prstRegisterType != REG_TYPE_EMPTY) {
        WriteRegister(*timeline, kUndoStoreRegister, 1);
        m_undoStoreRegister = memo.prstRegisterIndex;
        GetFileInfo(memo.prstRegisterIndex, m_undoStoreFileInfo, true, nullptr);
    }
    WriteRegister(*timeline, kUndoEditRegister, 1);
    slices.Step(WalkUnits());
    ProgramPreset(1, -1);
    timeline->Reset(this, PLAY_FORWARD);
    slices.Step(WalkUnits());
    StartEditClipboards();
    memo.operationMode = mode;
    memo.seqObjectIndex = static_cast<std::uint16_t>(cursor);
    if (CSequence* track = m_pMemoSequencer->GetCurrentTrack()) {
        track->SetCursor(cursor);
    }
    slices.Step(WalkUnits());
    SetFeedbackBit(MemoKeyword::CursorIndex);
    return true;
}

// Whether the timeline was made in the other T-memory mode; the operator is then told in a dialog. A request
// that comes while a dialog is shown is the dialog's own answer and goes in.
bool CMemo::FormatConflict(const CAdvancedTimeline& timeline, bool americanized, const CVideoObjectMsg& msg)
{
    if (!CWarningDialog::IsDialogOff() || (timeline.Americanized() != 0) == americanized) {
        return false;
    }
    CWarningDialog dialog;
    if (allowEmemDualEdit != 0) {
        dialog.New(1, "WARNING!", "Register format conflict",
                   "The register you are about to edit has been created in a different mode.\r\nEditing the "
                   "timeline in your current mode can lead to unexpected results.\r\nDo you want to proceed "
                   "into edit mode?");
        dialog.AddChoice("OK", "Activate edit mode", msg.command);
    } else {
        dialog.New(
            1, "ERROR!", "Register format conflict",
            "The register you are trying to edit has been created in a different mode.\r\nIt can not be "
            "edited in your current mode.");
    }
    dialog.Execute();
    return true;
}

// The end of an edit: the editor's own timeline goes back to the editor, the memory's edit is saved or not.
int CMemo::EndEditTimeline(std::uint8_t reg, std::uint8_t save)
{
    if (m_pMemoSequencer == nullptr) {
        return 0;
    }
    CAdvancedTimeline* timeline = m_pMemoSequencer->GetCurrentTimeline();
    if (m_pMemoSequencer->HasAttachedTimeline() && timeline != nullptr && timeline->AttachedToClient()) {
        m_pMemoSequencer->Detach(*timeline);
        return 0;
    }
    // The names are settled as for any other write: a new register takes the defaults of its type, and a
    // snapshot that became a sequence trades its snapshot defaults for a sequence's, keeping given names.
    return save != 0 && timeline != nullptr ? WriteRegister(*timeline, reg, 0) : 0;
}

// A run that has begun: the tape status and the player's speed follow the mode, and an armed stop at the next
// keyframe goes to the player.
void CMemo::StartPlayer(std::uint8_t mode, std::uint8_t preset)
{
    TMemo& memo = *m_ptMemo;
    const bool sequence = preset == REG_TYPE_SEQUENCE || preset == REG_TYPE_TIMELINE;
    if (sequence && (mode == OP_MODE_CUT || mode == OP_MODE_AUTO)) {
        memo.vtrCtl.tmcState = memo.reverse != 0 ? VTRCTL_REV_PLAY : VTRCTL_PLAY;
        SetFeedbackBit(VtrKeyword::Tmc);
    }
    int speed = 0;
    if (mode == OP_MODE_AUTO) {
        const CSequence* track = m_pMemoSequencer->GetCurrentTrack();
        speed = track == nullptr ? kNormalSpeed : track->TapeSpeed();
    } else if (mode == OP_MODE_CUT) {
        speed = kNormalSpeed;
    }
    speed = std::abs(speed);
    if (memo.reverse != 0 && preset != REG_TYPE_SNAPSHOT) {
        speed = -speed;
    }
    m_pMemoSequencer->TapeSpeed(speed, mode != OP_MODE_FADE ? 1 : 0);
    m_stopAtNextKeyframe = StopsAtNextKeyframe(mode);
    if (m_stopAtNextKeyframe != 0) {
        m_pMemoSequencer->StopAtNextKeyframe(0xFFFFFFFF);
    }
}

// An auto runs through its keyframes; a cut or a fade halts at each one when the operator asks for it.
std::uint8_t CMemo::StopsAtNextKeyframe(std::uint8_t mode) const
{
    return mode == OP_MODE_AUTO ? 0 : m_ptMemo->stopNextKFrame;
}

bool CMemo::PlaysNow() const
{
    return IsPlaying(m_ptMemo->operationMode);
}

// Reads the register into the player's timeline and prepares it to play; 0 when it can.
int CMemo::PreparePlayer(std::uint8_t reg, std::uint8_t mode)
{
    TMemo& memo = *m_ptMemo;
    if (StoreUndoSnapshot() < 0) {
        if (TraceOn()) {
            os::printf("CMemo::PlayTimeline: can't store undo snapshot.\n");
        }
        return -1;
    }
    const TRegisterListEntry* const entry = RegisterListEntry(reg);
    const std::uint8_t type = entry == nullptr ? std::uint8_t{REG_TYPE_EMPTY} : entry->type;
    const EPlayDirection direction =
        type != REG_TYPE_SNAPSHOT && memo.reverse != 0 ? PLAY_REVERSE : PLAY_FORWARD;
    bool stopAtKeyframes = memo.autoRun == 0 && memo.stopNextKFrame == 0 && m_cutFromOperation7 == 0 &&
                           mode == OP_MODE_CUT && (type == REG_TYPE_SEQUENCE || type == REG_TYPE_TIMELINE);
    m_cutFromOperation7 = 0;
    CAdvancedTimeline* timeline =
        m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTimeline();
    if (!IsPlayable(type) || timeline == nullptr || ReadRegister(*timeline, reg, 1) != 0) {
        if (TraceOn()) {
            os::printf("CMemo::PlayTimeline: wrong file type.\n");
        }
        return -1;
    }
    if (const CSequence* track = m_pMemoSequencer->GetCurrentTrack()) {
        // The transition that takes play into its first keyframe tells whether it dissolves; a cut that
        // leaves that keyframe to a longer transition ahead of it does not.
        const CSequenceObject* first = track->GetFirstChangingTransition();
        if (memo.effectDissolve == 0 && first != nullptr && first->GetDuration(this) != 0) {
            memo.effectDissolve = 1;
            SetFeedbackBit(MemoKeyword::EffectDissolve);
        }
        // A track of one keyframe runs through it. The keyframes are those that the run meets, those that
        // its extern sequences play among them, as the stop behind the first one finds them.
        if (track->PlayedKeyframes(2) < 2) {
            stopAtKeyframes = false;
        }
    }
    // The player bounds an endless track by the stops at keyframes of the run it prepares, not of the last
    // one.
    m_stopAtNextKeyframe = StopsAtNextKeyframe(mode);
    if (m_pMemoSequencer->PreparePlay(direction, stopAtKeyframes ? 1 : 0) != 0) {
        m_stopAtNextKeyframe = 0;
        if (TraceOn()) {
            os::printf("CMemo::PlayTimeline: PreparePlay failed.\n");
        }
        return -1;
    }
    return 0;
}

void CMemo::StopTimelinePlay()
{
    TMemo& memo = *m_ptMemo;
    if (memo.operationMode == OP_MODE_AUTO && memo.prstRegisterType == REG_TYPE_SNAPSHOT) {
        ProgramPreset(1, 0);
    }
    memo.operationMode = OP_MODE_STOP;
    SendMode();
    if (Waiting()) {
        DoWait(WAIT_CONTINUE, 0);
    }
    m_playing = 0;
    // The objects that the play held are free for other tracks again.
    SeqRecallSwitches release;
    release.release = 1;
    Recall(_TCmdDestObj{0xFF, 0xFF}, nullptr, 0, release);
    InitDefineMemoFromTree();
    if (memo.vtrCtl.tmcState != VTRCTL_STOP) {
        StopTape();
    }
}

// ---- Waits, keyword 22 ----

void CMemo::DoWait(std::uint8_t kind, std::uint32_t value)
{
    TMemo& memo = *m_ptMemo;
    if (kind == WAIT_CONTINUE) {
        if (memo.operationMode != OP_MODE_STOP && Waiting() && m_pMemoSequencer != nullptr) {
            if (memo.waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME) {
                m_pMemoSequencer->StopAtNextKeyframe(os::tickGet() | value);
                // A continue runs on by itself; the lever (all ones) drives the run instead.
                if (value != 0xFFFFFFFF) {
                    ShowRunOnToKeyframe();
                }
            } else if (memo.waitForWhat != WAIT_TAPE_PAUSE) {
                m_pMemoSequencer->Continue();
            }
        }
        memo.waitStatus = WAIT_STATE_RUNNING;
        memo.waitGpi = kNoGpi;
        memo.waitTimecode = TBinaryTime();
    } else {
        memo.waitStatus = WAIT_STATE_WAITING;
        memo.waitGpi = kNoGpi;
        memo.waitTimecode = TBinaryTime();
        if (kind == WAIT_GPI) {
            memo.waitGpi = static_cast<std::uint8_t>(value);
        } else if (kind == WAIT_TIME) {
            memo.waitTimecode = TBinaryTime(value * 2);
        } else if (kind == WAIT_TIME_OF_DAY || kind == WAIT_TIMECODE) {
            // The element hands the time over in its BCD form, the four bytes in memory order. The record
            // keeps the time itself, as every other time it holds, and the answer encodes it once.
            BcdTime bcd{};
            std::memcpy(bcd.data(), &value, bcd.size());
            memo.waitTimecode = TBinaryTime(bcd);
        }
    }
    memo.waitForWhat = kind;
    AnswerPanels(MemoKeyword::Pause,
                 {BytesOf(memo.waitForWhat), BytesOf(memo.waitTimecode.ToBcd()), BytesOf(memo.waitGpi)});
    if (kind == WAIT_USER) {
        InitDefineMemoFromTree();
    }
}

bool CMemo::KwPausePostpone(CVideoObjectMsg& msg)
{
    return msg.IsSet() && Postponed(msg);
}

bool CMemo::KwPauseActuate(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return true;
    }
    ByteReader reader = msg.Reader();
    if (reader.U8() != WAIT_CONTINUE || !reader.Ok()) {
        return true;
    }
    const bool userWaitOnly = msg.GetDataSize() >= 2 && reader.U8() == WAIT_CONTINUE_USER_WAIT_ONLY;
    if (userWaitOnly && Waiting() && m_ptMemo->waitForWhat != WAIT_USER) {
        return false;
    }
    DoWait(WAIT_CONTINUE, 0);
    return true;
}

void CMemo::KwPauseCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.check) {
        return;
    }
    CActuate& actuate = *CActuate::GetInstance();
    const bool init = msg.bfd.andInit;
    m_ptMemo->waitTimecode = TBinaryTime();
    msg.result = actuate.BIndexCheck(m_ptMemo->waitForWhat, WAIT_STOP_AT_NEXT_KEYFRAME, init);
    KwCheckReturn(msg, actuate.BIndexCheck(m_ptMemo->waitStatus, WAIT_STATE_WAITING, init));
    KwCheckReturn(msg, actuate.BEnumCheck(m_ptMemo->waitGpi, kGpiList, init, kNoGpi));
}

void CMemo::KwPauseFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->waitForWhat, m_ptMemo->waitTimecode.ToBcd(), m_ptMemo->waitGpi);
}

// ---- The field tick ----

void CMemo::Tick()
{
    // A request in slices works on the track: the memory's play waits for it, the effects go on.
    if (CFieldSlices::WorksOn(static_cast<const CSeqMemoIfc*>(this))) {
        CalculateEffectsField();
        return;
    }
    if (m_recallPending != 0) {
        const CCommandDelay* const delay = DelayOf(MemoKeyword::Operation);
        if (delay != nullptr && !delay->ExecuteNow()) {
            return;
        }
        m_recallPending = 0;
    }
    if (m_pRecallKeyframe != nullptr) {
        RecallPendingCut();
        // A play begun after the cut was asked for takes its first step over the cut in the same field, so
        // that the bank shows no field of a register that the memory no longer plays.
        if (m_playing == 0) {
            return;
        }
    }
    JogTout();
    PlayStep();
    CalculateEffectsField();
}

void CMemo::CalculateEffectsField()
{
    if (operationPhase > OP_INIT && !m_teMasterLookedUp) {
        m_teMasterLookedUp = true;
        m_pTEMaster = FindObject<CTEMaster>({m_tCdCo.cd, CTEMaster::kCo});
    }
    if (m_pTEMaster != nullptr) {
        m_pTEMaster->fieldCalc(0);
    }
}

// One step of the player in the memory's mode; in AUTO the countdown follows.
void CMemo::PlayStep()
{
    constexpr std::uint32_t kRealTimeWindow = 200;
    constexpr std::uint32_t kKeyframeRunWindow = 0xFFFF;
    TMemo& memo = *m_ptMemo;
    if (m_pMemoSequencer == nullptr) {
        return;
    }
    if (memo.operationMode == OP_MODE_ATL) {
        m_pMemoSequencer->Play();
        return;
    }
    // The player holds the timeline that it plays: a register deleted or moved away from the list meanwhile
    // does not freeze the play half way.
    if (m_playing == 0) {
        return;
    }
    if (memo.operationMode == OP_MODE_CUT || memo.operationMode == OP_MODE_AUTO) {
        m_pMemoSequencer->Play(os::tickGet(), 0, kRealTimeWindow);
    }
    if (memo.operationMode == OP_MODE_AUTO) {
        const int left = 2 * int{memo.autoTime} - static_cast<int>(m_pMemoSequencer->ElapsedTicks());
        memo.countdown = static_cast<std::uint16_t>(left > 0 ? (left + 1) >> 1 : 0);
        SetFeedbackBit(MemoKeyword::Countdown);
    }
    // A run to the next keyframe goes on through the waits of the sequence, which end as they do in a cut;
    // only the halt at a keyframe and a tape pause hold it.
    const bool halted =
        Waiting() && (memo.waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME || memo.waitForWhat == WAIT_TAPE_PAUSE);
    if (memo.operationMode == OP_MODE_FADE && m_stopAtNextKeyframe != 0 && !halted) {
        m_pMemoSequencer->Play(CFixpoint(), os::tickGet(), kKeyframeRunWindow);
    }
}

// ---- The fader, keywords 16 and 68 ----

void CMemo::SetFaderFactor(std::int16_t position)
{
    const bool forward = m_ptMemo->tBarDirection != 0;
    const std::int16_t farEnd = forward ? kFaderEnd : kFaderStart;
    if (position == farEnd) {
        SetFactor(CFixpoint(0xFFFFFFFFU));
        return;
    }
    const auto travelled = static_cast<std::uint32_t>(forward ? position : kFaderEnd - position);
    // A dissolve that began part-way starts from the picture it found there: the rest of the travel takes
    // it on to the register, as the whole travel would have from the picture before the fade. Behind that
    // place the picture holds, a step short of the track's start, where the run would end: the fade ends
    // when the lever reaches its end.
    if (m_fadeOrigin >= 0) {
        const auto origin = static_cast<std::uint32_t>(m_fadeOrigin);
        SetFactor(CFixpoint(travelled > origin ? travelled - origin : 1, kFaderDenominator - origin, 0));
        return;
    }
    SetFactor(CFixpoint(travelled, kFaderDenominator, 0));
}

bool CMemo::KwTBarActuate(CVideoObjectMsg& msg)
{
    // An edit controller drives this memory like a tape machine: the lever is the machine's.
    if (memoHooks.DrivenByVtrEmulation(m_tCdCo)) {
        HandleTBar(msg);
        return false;
    }
    if (!msg.IsSet()) {
        return true;
    }
    TMemo& memo = *m_ptMemo;
    const std::int16_t previous = memo.tBarPosition;
    if (!ActuateValue(msg, PartsOf(msg.keyword))) {
        return false;
    }
    const std::int16_t position = memo.tBarPosition;
    m_leverHeard = true;
    m_lever = position;
    if (IfTrace("KwTBarActuate", "m_faderLock", m_faderLock != 0)) {
        if (memo.operationMode == OP_MODE_FADE) {
            if (AtEnd(position)) {
                m_faderLock = 0;
            }
            return false;
        }
        m_faderLock = 0;
    }
    std::int16_t step = position;
    const bool leaving = (previous == kFaderStart && position < kFaderLeaveWindow) ||
                         (previous == kFaderEnd && position > kFaderEnd - kFaderLeaveWindow);
    if (IfTrace(
            "KwTBarActuate",
            "(previousTBarPosition == 0x0000 && m_ptMemo->tBarPosition < 0x400) || (previousTBarPosition == "
            "0x7fff && m_ptMemo->tBarPosition > 0x7bff)",
            leaving)) {
        SendSelf(MemoKeyword::TBarDirection, {static_cast<std::uint8_t>(previous == kFaderStart ? 1 : 0)});
        if (memo.operationMode == OP_MODE_STOP) {
            SendSelf(MemoKeyword::Operation, {OP_MODE_FADE});
        } else if (memo.operationMode == OP_MODE_FADE) {
            if (Waiting() && memo.waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME) {
                DoWait(WAIT_CONTINUE, 0xFFFFFFFF);
            } else if (m_stopAtNextKeyframe != 0 && m_pMemoSequencer != nullptr) {
                m_pMemoSequencer->StopAtNextKeyframe(0xFFFFFFFF);
            }
        }
        step = previous;
    }
    FadeTo(step);
    if (IfTrace("KwTBarActuate", "m_ptMemo->tBarPosition == 0x0000 || m_ptMemo->tBarPosition == 0x7fff",
                AtEnd(memo.tBarPosition))) {
        SendSelf(MemoKeyword::TBarDirection,
                 {static_cast<std::uint8_t>(memo.tBarPosition == kFaderStart ? 1 : 0)});
    }
    return true;
}

// The lever holds the fade's place in the register, and the state all else that a fade start sets up. A
// fade that halts at the keyframes of a sequence, or waits, has its place in the run, which the state does
// not hold.
bool CMemo::ResumeFade()
{
    TMemo& memo = *m_ptMemo;
    const std::uint8_t type = memo.pgmRegisterType;
    if (m_pMemoSequencer == nullptr || m_pMemoSequencer->GetCurrentTimeline() == nullptr ||
        !IsPlayable(type) || Waiting()) {
        return false;
    }
    const CSequence* const track = m_pMemoSequencer->GetCurrentTrack();
    if (StopsAtNextKeyframe(OP_MODE_FADE) != 0 && track != nullptr && track->PlayedKeyframes(2) >= 2) {
        return false;
    }
    m_playing = 0;
    m_faderLock = 0;
    m_stopAtNextKeyframe = 0;
    m_fadeOrigin = -1;
    const EPlayDirection direction =
        type != REG_TYPE_SNAPSHOT && memo.reverse != 0 ? PLAY_REVERSE : PLAY_FORWARD;
    if (m_pMemoSequencer->PreparePlay(direction, 0) != 0) {
        return false;
    }
    m_playing = 1;
    StartPlayer(OP_MODE_FADE, type);
    // A sequence's place follows from the lever alone. A snapshot dissolves from the picture as it was when
    // the fade began, which is gone: it goes on from the picture as it stands.
    if (type == REG_TYPE_SNAPSHOT) {
        const std::int16_t lever = memo.tBarPosition;
        m_fadeOrigin = memo.tBarDirection != 0 ? lever : kFaderEnd - lever;
    }
    SetFaderFactor(memo.tBarPosition);
    m_pMemoSequencer->Play(Factor(), kFadeWindow);
    return true;
}

// Plays the fade at `step` and then at the lever's position, and ends it at either end.
void CMemo::FadeTo(std::int16_t step)
{
    TMemo& memo = *m_ptMemo;
    const std::int16_t position = memo.tBarPosition;
    while (IfTrace("FadeTo", "m_ptMemo->operationMode == OP_MODE_FADE", memo.operationMode == OP_MODE_FADE)) {
        SetFaderFactor(step);
        if (IsPlayable(memo.pgmRegisterType) && m_pMemoSequencer != nullptr) {
            m_pMemoSequencer->Play(Factor(), kFadeWindow);
        }
        const bool forward = memo.tBarDirection != 0;
        const std::int16_t farEnd = forward ? kFaderEnd : kFaderStart;
        const std::int16_t startEnd = forward ? kFaderStart : kFaderEnd;
        if (step == farEnd || (step == startEnd && step == position)) {
            // A player standing at a keyframe keeps the fade going: back to the one before, or on at the
            // next.
            if (IfTrace("FadeTo", "m_stopAtNextKeyframe && m_pMemoSequencer->StoppedAtKeyframe ()",
                        m_stopAtNextKeyframe != 0 && m_pMemoSequencer != nullptr &&
                            m_pMemoSequencer->StoppedAtKeyframe())) {
                if (step == farEnd) {
                    return;
                }
                m_pMemoSequencer->StopAtPreviousKeyframe();
            } else {
                if (step == farEnd) {
                    ProgramPreset(1, -1);
                }
                SendSelf(MemoKeyword::Operation, {OP_MODE_STOP});
                return;
            }
        }
        if (step == position) {
            return;
        }
        step = position;
    }
}

}  // namespace mixer
