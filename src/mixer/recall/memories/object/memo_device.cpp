#include "mixer/base/time/binary_time.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"

namespace mixer {
namespace {

constexpr int kNormalTapeSpeed = 0x100;
constexpr int kSpeedShift = 8;
constexpr std::int64_t kStepMask = 0xFF;

constexpr std::uint32_t kRegisterSelectShift = 24;
constexpr std::uint32_t kRegisterSelectMask = 0x7F;
constexpr std::uint32_t kTimelineCommandMask = 0x00FFFFFF;

bool IsPlayingMode(std::uint8_t mode)
{
    return mode == OP_MODE_CUT || mode == OP_MODE_AUTO || mode == OP_MODE_FADE;
}

}  // namespace

void CMemo::KwDefault(CVideoObjectMsg& msg)
{
    const std::uint8_t before = m_ptMemo->vtrCtl.tmcState;
    CMemoBase::KwDefault(msg);
    if (msg.keyword == static_cast<std::uint8_t>(VtrKeyword::Tmc) && msg.IsSet()) {
        SettleTapeStatus(before);
    }
}

// The device part writes a tape command into the tape status before it hands the command on. What the memory
// then did decides the status: a play follows the player's speed, and a memory that moved nothing (stopped,
// editing, fading, or handed a command that it has no use for) keeps the status it had, stopped where it was
// stopped, and shows no pause or recording that is not there.
void CMemo::SettleTapeStatus(std::uint8_t before)
{
    TMemo& memo = *m_ptMemo;
    if ((memo.operationMode == OP_MODE_CUT || memo.operationMode == OP_MODE_AUTO) &&
        m_pMemoSequencer != nullptr) {
        m_pMemoSequencer->ReportTapeStatus();
        return;
    }
    const std::uint8_t status = memo.vtrCtl.tmcState;
    if (status != before && status != VTRCTL_STOP && status != VTRCTL_JOG) {
        memo.vtrCtl.tmcState = before;
        SetFeedbackBit(VtrKeyword::Tmc);
    }
}

void CMemo::DriveStop()
{
    m_keepPlayingAfterCue = 0;
    if (m_ptMemo->operationMode == OP_MODE_CUT && TapeControl()) {
        m_pMemoSequencer->TapeSpeed(0, 0);
        return;
    }
    DriveStopFromTimeline();
}

void CMemo::DriveStopFromTimeline()
{
    m_keepPlayingAfterCue = 0;
    if (IsPlayingMode(m_ptMemo->operationMode)) {
        SendSelf(MemoKeyword::Operation, {OP_MODE_STOP});
    }
}

void CMemo::DrivePause()
{
    if (IsPlayingMode(m_ptMemo->operationMode) && m_pMemoSequencer != nullptr) {
        m_pMemoSequencer->TapePause(m_ptMemo->reverse != 0 ? -kNormalTapeSpeed : kNormalTapeSpeed);
    }
}

// A start from stop plays the preset register in CUT, the way the tape runs. A start that plays nothing (an
// empty preset, a bank that another memory plays, a snapshot that is only cut) leaves the direction switch as
// the operator set it.
void CMemo::StartTapePlay(std::uint8_t reverse)
{
    const std::uint8_t before = m_ptMemo->reverse;
    SendSelf(MemoKeyword::Reverse, {reverse});
    SendSelf(MemoKeyword::Operation, {OP_MODE_CUT});
    if (m_ptMemo->operationMode != OP_MODE_CUT && m_ptMemo->reverse != before) {
        SendSelf(MemoKeyword::Reverse, {before});
    }
}

void CMemo::DrivePlay()
{
    if (m_ptMemo->operationMode == OP_MODE_EDIT) {
        SendSelf(MemoKeyword::Operation, {OP_MODE_STOP});
    }
    m_keepPlayingAfterCue = 0;
    const bool started = m_ptMemo->operationMode == OP_MODE_STOP;
    if (started) {
        StartTapePlay(0);
    }
    // A play started here is under tape control; one already running keeps its control as it is.
    if (m_ptMemo->operationMode == OP_MODE_CUT && m_pMemoSequencer != nullptr) {
        m_pMemoSequencer->TapeSpeed(kNormalTapeSpeed, started ? 1 : 0);
    }
}

void CMemo::DriveVariable(std::int32_t speed)
{
    m_keepPlayingAfterCue = 0;
    const bool started = m_ptMemo->operationMode == OP_MODE_STOP;
    if (started) {
        StartTapePlay(speed < 0 ? 1 : 0);
    }
    if (m_ptMemo->operationMode != OP_MODE_CUT || m_pMemoSequencer == nullptr) {
        return;
    }
    // The device part's 16.16 speed is the player's 24.8.
    const int playerSpeed = speed >> kSpeedShift;
    // The start of play told the tape time it starts from (`PlayTimeline`).
    m_pMemoSequencer->TapeSpeed(playerSpeed, started ? 1 : 0);
}

void CMemo::DriveShuttle(std::int32_t speed)
{
    DriveVariable(speed);
}

void CMemo::DriveJog(std::int32_t speed)
{
    DriveVariable(speed);
}

// A step moves by up to 255 fields, back for a negative count: the device part's step back is -1.
void CMemo::DriveStep(std::int32_t direction)
{
    DriveVariable(0);
    if (m_pMemoSequencer == nullptr) {
        return;
    }
    const std::int64_t count = direction;
    const auto fields = static_cast<int>((count < 0 ? -count : count) & kStepMask);
    m_pMemoSequencer->TapeStep(count < 0 ? -fields : fields);
}

// A cue halts variable play and moves the player the shortest way round the clock. Only a player that runs
// as a tape moves to the cue: one that a lever fades, that an edit holds, that the edit-list editor steps or
// that could not be started stays where it is, and the goto ends there without being reported as reached.
void CMemo::DriveTargetSearch(const BcdTime& timecode)
{
    const bool wasStopped = m_ptMemo->operationMode == OP_MODE_STOP;
    DriveVariable(0);
    const std::uint8_t mode = m_ptMemo->operationMode;
    if ((mode != OP_MODE_CUT && mode != OP_MODE_AUTO) || m_pMemoSequencer == nullptr ||
        !m_pMemoSequencer->TapeMode()) {
        EndCueUp();
        return;
    }
    m_keepPlayingAfterCue = 1;
    const auto target = static_cast<std::int64_t>(TBinaryTime(timecode).Fields());
    const auto current = static_cast<std::int64_t>(TBinaryTime(m_ptMemo->vtrCtl.tc).Fields());
    const std::int64_t half = static_cast<std::int64_t>(TBinaryTime(12, 0, 0, 0).Fields());
    std::int64_t distance = wasStopped ? target : target - current;
    if (distance > half) {
        distance -= 2 * half;
    } else if (distance < -half) {
        distance += 2 * half;
    }
    m_pMemoSequencer->TapeCue(static_cast<int>(distance));
    m_ptMemo->vtrCtl.cueUpDone = 1;
    SetFeedbackBit(VtrKeyword::VtrState);
}

void CMemo::TimelineTMC(std::uint32_t command, const TBinaryTime& value)
{
    const std::uint32_t reg = command >> kRegisterSelectShift;
    if (reg != 0) {
        SendSelf(MemoKeyword::Select, {MEMO_PRESET, static_cast<std::uint8_t>(reg & kRegisterSelectMask)});
    }
    CWuvVtrDev::TimelineTMC(command & kTimelineCommandMask, value);
}

bool CMemo::GetTimecode(TBinaryTime& out, VtrTime which) const
{
    if (which == VtrTime::Current && m_ptMemo->operationMode == OP_MODE_STOP) {
        out = TBinaryTime();
        return true;
    }
    return CWuvVtrDev::GetTimecode(out, which);
}

}  // namespace mixer
