#include "mixer/base/time/binary_time.h"
#include "mixer/recall/memories/object/memo_parts.h"

namespace mixer {
namespace {

constexpr std::uint32_t kRegisterSelectShift = 24;
constexpr std::uint32_t kRegisterSelectMask = 0x7F;
constexpr std::uint32_t kTimelineCommandMask = 0x00FFFFFF;

bool IsPlayingMode(std::uint8_t mode)
{
    return mode == OP_MODE_CUT || mode == OP_MODE_AUTO || mode == OP_MODE_FADE;
}

}  // namespace

void CMemo::DriveStop()
{
    m_keepPlayingAfterCue = 0;
    // PENDING(sequences): in CUT under tape control the player's speed becomes 0 and the memory stays in CUT.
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
    // PENDING(sequences): in CUT, AUTO and FADE the player's pause toggles, with normal speed to resume.
}

void CMemo::DrivePlay()
{
    if (m_ptMemo->operationMode == OP_MODE_EDIT) {
        SendSelf(MemoKeyword::Operation, {OP_MODE_STOP});
    }
    m_keepPlayingAfterCue = 0;
    if (m_ptMemo->operationMode == OP_MODE_STOP) {
        SendSelf(MemoKeyword::Reverse, {0});
        SendSelf(MemoKeyword::Operation, {OP_MODE_CUT});
    }
    // PENDING(sequences): in CUT the player plays at normal speed under tape control.
}

void CMemo::DriveVariable(std::int32_t speed)
{
    m_keepPlayingAfterCue = 0;
    if (m_ptMemo->operationMode == OP_MODE_STOP) {
        SendSelf(MemoKeyword::Reverse, {static_cast<std::uint8_t>(speed < 0 ? 1 : 0)});
        SendSelf(MemoKeyword::Operation, {OP_MODE_CUT});
    }
    // PENDING(sequences): in CUT the player's tape time and its speed; the device part's 16.16 speed becomes
    // the player's 24.8 by a shift of 8.
}

void CMemo::DriveShuttle(std::int32_t speed)
{
    DriveVariable(speed);
}

void CMemo::DriveJog(std::int32_t speed)
{
    DriveVariable(speed);
}

void CMemo::DriveStep(std::int32_t /*direction*/)
{
    DriveVariable(0);
    // PENDING(sequences): the player steps on by the low byte of the count, in fields.
}

// A cue halts variable play and moves the player the shortest way round the clock.
void CMemo::DriveTargetSearch(const BcdTime& /*timecode*/)
{
    DriveVariable(0);
    m_keepPlayingAfterCue = 1;
    // PENDING(sequences): the player moves by the difference to the target (CSequencer::TapeCue).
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
