/*
 * Turns channel messages from the panels and direct calls from other objects into channel state,
 * then has the channel driver write that state to the recorder. A typical handler takes a set into
 * m_state, corrects it when a check is asked for, answers with the number that stands, and calls
 * the driver only when the message asks for a drive. Still numbers pass through the shared store
 * m_pcRamRecCommon, which maps them to hardware slots and carries loads and records over to the
 * related channel. State must be complete before the drive calls, and the settings go out before a
 * record command, because the driver works from that same state.
 */
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/ram_recorder/ram_rec_numbers.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Kw = RamRecChannelKeyword;

constexpr std::uint8_t kMaxReadOut = 3;
constexpr std::uint8_t kMaxPlayMode = 5;
constexpr std::uint16_t kMaxLoadClip = 99;
constexpr std::uint8_t kMaxBreakOut = 3;
// In this mode a still load on a channel that already shows the still clip leaves that channel's
// own still alone, and KwRecordStill loads the settings without sending a record command of its
// own.
constexpr std::uint8_t kKeyModeStepOwn = 2;
// In this mode a change of the still read-out also reloads the active still into the related
// channel.
constexpr std::uint8_t kKeyModePaired = 1;
// Feedback polls, one a field, that a still recorded for the store holds the transport for at most: the
// recorder takes a command within a field, and the still takes two.
constexpr std::uint8_t kStillRecordPolls = 50;

// The flag bits of a timecode that a cleared one keeps: the second field of seconds, those of frames.
BcdTime KeepFlags(const BcdTime& time)
{
    // Hours and minutes go to zero and so do the digits of seconds and frames, so 01:02:03:04
    // becomes 00:00:00:00 with its flag bits still in bytes 2 and 3.
    return {0, 0, static_cast<std::uint8_t>(time[2] & kBcdSecondField),
            static_cast<std::uint8_t>(time[3] & ~kBcdFramesMask)};
}

// A timecode as the panels send it: four BCD bytes whose flag bits are dropped on the way in.
class Timecode final : public KeywordValue
{
public:
    // Holds a reference to the channel's member, so the object must not outlive it; the handlers
    // build one as a temporary for a single Handle call.
    Timecode(BcdTime& member, bool defaultsToOneSecond) : m_member(member), m_oneSecond(defaultsToOneSecond)
    {
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const override
    {
        ByteReader reader = msg.Reader();
        const ByteSpan bytes = reader.Bytes(4);
        if (!reader.Ok()) {
            return false;
        }
        // The bytes arrive as hours, minutes, seconds, frames. Masking comes before the validity
        // test, so a stray flag bit cannot make a good time fail.
        const BcdTime time{static_cast<std::uint8_t>(bytes[0] & kBcdHoursMask),
                           static_cast<std::uint8_t>(bytes[1] & kBcdMinutesMask),
                           static_cast<std::uint8_t>(bytes[2] & kBcdSecondsMask),
                           static_cast<std::uint8_t>(bytes[3] & kBcdFramesMask)};
        // The start-up check clears a time that is no time, so a set does not take one.
        if (!TBinaryTime(time).IsValid()) {
            // Nothing has been written yet, so a refused time leaves the member as it was.
            return false;
        }
        m_member = time;
        return true;
    }

    // Although const, this writes through the reference. Only a member that defaults to one second
    // is overwritten on init, with 00:00:01:00; for the others init makes no difference, and a
    // valid time stays while an invalid one is zeroed and reported as CHK_NOK.
    int Check(bool init) const override
    {
        if (init && m_oneSecond) {
            m_member = TBinaryTime(0, 0, 1, 0).ToBcd();
            return CHK_INIT_OK;
        }
        if (TBinaryTime(m_member).IsValid()) {
            return CHK_OK;
        }
        m_member = {};
        return CHK_NOK;
    }

    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override
    {
        // The stored bytes go out unmasked, so flag bits that KeepFlags preserved are part of the
        // answer.
        owner.Answer(msg, m_member);
    }

private:
    BcdTime& m_member;
    bool m_oneSecond = false;
};

}  // namespace

void CRamRecChannel::KwSource(CVideoObjectMsg& msg)
{
    Handle(msg, Source{m_state->source},
           {.after =
                [this] {
                    public_TriggerTally = true;
                    if (m_pcRamRecCommon != nullptr) {
                        // The store learns of the source in the after step, apart from the drive
                        // step that writes to the recorder and raises the crosspoint event.
                        m_pcRamRecCommon->SetRelatedRamInput(m_tCdCo.co, m_state->source);
                    }
                },
            .drive =
                [this] {
                    m_pcRamRecChannelDrv->DriveSource();
                    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co,
                            m_state->source.Packed());
                }});
}

// Sets the source without a message. Unlike KwSource it does not call SetRelatedRamInput, so the
// change is not passed on to the store from here.
void CRamRecChannel::SetInput(const _TVideoInputNumber& source)
{
    m_state->source = source;
    SetFeedbackBit(Kw::Source);
    m_pcRamRecChannelDrv->DriveSource();
    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co, m_state->source.Packed());
}

void CRamRecChannel::KwReadOutStill(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_state->readOutStill, kMaxReadOut, kMaxReadOut},
           {.after =
                [this] {
                    if (m_pcRamRecCommon == nullptr) {
                        return;
                    }
                    m_pcRamRecCommon->SetRelatedReadOut(m_tCdCo.co, m_state->readOutStill);
                    if (KeyMode() == kKeyModePaired) {
                        m_pcRamRecCommon->LoadRelatedChannel(m_tCdCo.co, m_state->activeStillId);
                        // The key index follows the still just sent to the related channel, so
                        // both name the same picture.
                        m_keyStillIdx = m_state->activeStillId;
                    }
                },
            .drive = [this] { m_pcRamRecChannelDrv->DriveReadOutStill(); }});
}

// Direct counterpart of KwReadOutStill that leaves the store and the related channel alone. A mode
// above 3 is dropped with no feedback and no drive.
void CRamRecChannel::SetReadOut(std::uint8_t mode)
{
    if (mode > kMaxReadOut) {
        return;
    }
    m_state->readOutStill = mode;
    SetFeedbackBit(Kw::ReadOutStill);
    m_pcRamRecChannelDrv->DriveReadOutStill();
}

void CRamRecChannel::KwReadOutPlay(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_state->readOutPlay, kMaxReadOut, kMaxReadOut},
           [this] { m_pcRamRecChannelDrv->DriveReadOutPlay(); });
}

void CRamRecChannel::KwPlayMode(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_state->playMode, kMaxPlayMode}, [this] { m_pcRamRecChannelDrv->DrivePlayMode(); });
}

void CRamRecChannel::KwPlayOffset(CVideoObjectMsg& msg)
{
    Handle(msg, Timecode{m_state->playOffset, false}, [this] { m_pcRamRecChannelDrv->DrivePlayOffset(); });
}

void CRamRecChannel::KwPlayLoopCount(CVideoObjectMsg& msg)
{
    Handle(msg, WordIndex{m_state->playLoopCount, 0xFFFF, 1},
           [this] { m_pcRamRecChannelDrv->DrivePlayLoopCount(); });
}

void CRamRecChannel::KwRecordClip(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (NumberBeyond(msg, kRamRecLastClip)) {
        // A number out of range changes nothing and records nothing; the message is only marked
        // for feedback.
        CVideoObject::MarkFeedback(msg);
        return;
    }
    Handle(msg, WordIndex{m_state->activeClipId, kRamRecLastClip, 1},
           {.alsoMarks = {Kw::LoadStill, Kw::LoadClip, Kw::PlayMode, Kw::PlayOffset, Kw::PlayLoopCount,
                          Kw::RecordLen, Kw::ReadOutStill},
            .drive = [this] {
                // The clip number must reach the command area before the record command, which
                // records into the clip selected there.
                m_pcRamRecChannelDrv->DriveClipID();
                DriveRecordId();
            }});
}

void CRamRecChannel::DriveRecordId()
{
    // The speed is set in the transport control first, since the Transport call here passes only
    // the command.
    ptVtrCtl->setSpeed = kVtrNormalSpeed;
    Transport(RamRecCommand::RecordIntoClip);
}

void CRamRecChannel::KwRecordLen(CVideoObjectMsg& msg)
{
    // The true flag makes an initialised record length one second rather than zero.
    Handle(msg, Timecode{m_state->recordLen, true}, [this] { m_pcRamRecChannelDrv->DriveRecordLen(); });
}

void CRamRecChannel::KwLoadClip(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        // A step goes on from the clip that stands.
        std::uint16_t clip = m_state->activeClipId;
        // The number is applied to a local copy, so a failed parse or a clip missing from the list
        // leaves the active clip untouched. Either case ends the handler before the answer and the
        // drive.
        const bool given = WordIndex{clip, kMaxLoadClip}.Apply(msg, m_tCdCo);
        if (!given || !CheckInList(clip)) {
            os::printf("CRamRecChannel::KwLoadClip: no clip %#x\n", clip);
            return;
        }
        // The clip has passed the list check by now, which is what allows it to index the metadata
        // in the next step.
        m_state->activeClipId = clip;
        const TRamRecClipRecord& record = m_pMeta->clips[clip];
        m_state->playMode = static_cast<std::uint8_t>(record.mode & 0xFF);
        // The record holds wider fields than the channel state, so only the low bits are taken: a
        // loopCount of 0x10005 arrives as 5.
        m_state->playLoopCount = static_cast<std::uint16_t>(record.loopCount & 0xFFFF);
        m_state->readOutPlay = static_cast<std::uint8_t>((record.options & TRamRecClipRecord::kPlayReadOut) >>
                                                         TRamRecClipRecord::kPlayReadOutShift);
        // The offset and the cue mark of the previous clip would point into the wrong material, so
        // both restart at zero and keep only their flag bits.
        m_state->playOffset = KeepFlags(m_state->playOffset);
        m_state->vtrCtl.cueUpMark = KeepFlags(m_state->vtrCtl.cueUpMark);
        CVideoObject::MarkFeedback(
            msg, {Kw::LoadClip, Kw::PlayMode, Kw::PlayOffset, Kw::PlayLoopCount, Kw::ReadOutPlay});
    }
    if (msg.bfd.check) {
        // Recorded clips may lie above the loadable 99, and the start-up check keeps them.
        const bool valid =
            m_state->activeClipId <= kRamRecLastClip || m_state->activeClipId == kRamRecStillClip;
        // Init takes precedence over validity in the result. Both an init and an invalid number
        // end on clip 1, while the still clip's number passes although it is not a loadable one.
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : valid ? CHK_OK : CHK_NOK;
        if (msg.bfd.andInit || !valid) {
            m_state->activeClipId = 1;
        }
    }
    // Answered after the check, so the panels hear the corrected number.
    Answer(msg, m_state->activeClipId);
    if (msg.bfd.drive) {
        // These calls send the settings copied from the clip's record along with the clip number,
        // so the recorder does not play the new clip with the old one's settings. The record
        // length is not among them, unlike in DriveLoadedStill.
        DriveTargetSearch(m_state->vtrCtl.cueUpMark);
        m_pcRamRecChannelDrv->DriveClipID();
        m_pcRamRecChannelDrv->DrivePlayOffset();
        m_pcRamRecChannelDrv->DrivePlayMode();
        m_pcRamRecChannelDrv->DrivePlayLoopCount();
        m_pcRamRecChannelDrv->DriveReadOutPlay();
    }
}

// A still is two fields of the still clip: slot h lies at field 2h.
void CRamRecChannel::SetLoadStillParameter(std::uint16_t slot)
{
    // Slot 7, for example, gives field 14. A slot past the last one, as can come from a lookup
    // that found none, falls back to field 0.
    const std::uint32_t field = slot <= kRamRecLastStill ? 2U * slot : 0;
    m_state->vtrCtl.cueUpMark = TBinaryTime(field).ToBcd();
    m_state->playOffset = KeepFlags(m_state->playOffset);
    // Without metadata the play mode, loop count and read-out keep their previous values; the cue
    // mark and the record length are set regardless.
    if (m_pMeta != nullptr) {
        m_state->playMode = 0;
        m_state->playLoopCount = 1;
        // Metadata is indexed by the still number while the cue mark comes from the slot, so
        // callers must set activeStillId before calling this function.
        const std::uint16_t still = m_state->activeStillId;
        if (still <= kRamRecLastStill) {
            m_state->readOutPlay =
                static_cast<std::uint8_t>(m_pMeta->stills[still].options & TRamRecClipRecord::kStillReadOut);
        }
    }
    // The record length is two fields, exactly one still, so a record command that follows cannot
    // be set up to run into the next slot.
    m_state->recordLen = TBinaryTime(std::uint32_t{2}).ToBcd();
}

// Sends what SetLoadStillParameter prepared, so it has to run after that function and after the
// clip and still numbers are set.
void CRamRecChannel::DriveLoadedStill()
{
    DriveTargetSearch(m_state->vtrCtl.cueUpMark);
    m_pcRamRecChannelDrv->DriveClipID();
    m_pcRamRecChannelDrv->DrivePlayOffset();
    m_pcRamRecChannelDrv->DrivePlayMode();
    m_pcRamRecChannelDrv->DrivePlayLoopCount();
    m_pcRamRecChannelDrv->DriveReadOutStill();
    m_pcRamRecChannelDrv->DriveRecordLen();
}

// A still number that the store refuses (an empty still, or no slot to record into) leaves the one that
// stands, and that is the number the panels hear back.
void CRamRecChannel::KwLoadStill(CVideoObjectMsg& msg)
{
    // Stays false unless a set was accepted, so a refused still or a plain query is answered
    // without touching the recorder.
    bool load = false;
    if (msg.IsSet()) {
        std::uint16_t still = m_state->activeStillId;
        if (!WordIndex{still, kRamRecLastStill, 1}.Apply(msg, m_tCdCo)) {
            return;
        }
        // Marked before the store is asked, so that a refusal still produces an answer.
        CVideoObject::MarkFeedback(msg);
        load = TakeLoadedStill(msg, still);
    }
    std::uint16_t still = m_state->activeStillId;
    if (msg.bfd.check) {
        msg.result = WordIndex{still, kRamRecLastStill, 1}.Check(msg.bfd.andInit);
        // With checkStored set, the checked number goes only into the answer; otherwise it is
        // written back to the state as well.
        if (!msg.bfd.checkStored) {
            m_state->activeStillId = still;
        }
    }
    Answer(msg, still);
    if (load && msg.bfd.drive) {
        DriveLoadedStill();
    }
}

bool CRamRecChannel::TakeLoadedStill(const CVideoObjectMsg& msg, std::uint16_t still)
{
    if (m_pcRamRecCommon == nullptr) {
        return true;
    }
    // The store is asked before any state changes, so a refusal needs no undoing.
    const std::uint16_t slot = m_pcRamRecCommon->GetRelatedHWStill(still);
    if (slot == kRamRecNone) {
        return false;
    }
    CVideoObject::MarkFeedback(msg, {Kw::LoadClip, Kw::PlayMode, Kw::PlayOffset, Kw::PlayLoopCount,
                                     Kw::RecordLen, Kw::ReadOutStill});
    // Set in every key mode, even when the channel's own still stays where it is.
    m_keyStillIdx = still;
    // In key mode 2 a channel that shows a still already steps only its partner.
    if (m_state->activeClipId != kRamRecStillClip || KeyMode() != kKeyModeStepOwn) {
        m_state->activeClipId = kRamRecStillClip;
        m_state->activeStillId = still;
        SetLoadStillParameter(slot);
    }
    m_pcRamRecCommon->LoadRelatedChannel(m_tCdCo.co, still);
    return true;
}

void CRamRecChannel::KwRecordStill(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (NumberBeyond(msg, kRamRecLastStill)) {
        CVideoObject::MarkFeedback(msg);
        return;
    }
    // A stored number beyond the last still counts as 0, so steps and answers start from a number
    // in range.
    const auto standing = [this] {
        return m_state->activeStillId <= kRamRecLastStill ? m_state->activeStillId.Get() : std::uint16_t{0};
    };
    bool record = false;
    if (msg.IsSet()) {
        std::uint16_t still = standing();
        if (!WordIndex{still, kRamRecLastStill, 1}.Apply(msg, m_tCdCo)) {
            return;
        }
        CVideoObject::MarkFeedback(msg);
        record = TakeRecordedStill(msg, still);
    }
    std::uint16_t still = standing();
    if (msg.bfd.check) {
        // The check works on a local copy and does not write to activeStillId, unlike the one in
        // KwLoadStill.
        msg.result = WordIndex{still, kRamRecLastStill, 1}.Check(msg.bfd.andInit);
    }
    Answer(msg, still);
    if (record && msg.bfd.drive) {
        // Clip, position and length go out first, so the record command finds them in place. In
        // key mode 2 the channel stops after loading, and the record for the related channel has
        // already been requested through RecordRelatedStill.
        DriveLoadedStill();
        if (KeyMode() != kKeyModeStepOwn) {
            DriveRecord();
        }
    }
}

bool CRamRecChannel::TakeRecordedStill(const CVideoObjectMsg& msg, std::uint16_t still)
{
    if (m_pcRamRecCommon == nullptr) {
        return false;
    }
    const std::uint16_t slot = m_pcRamRecCommon->GetHWStill(still);
    const bool ownSteps = KeyMode() == kKeyModeStepOwn;
    // In key mode 2 only a still that has its fill records its key.
    if (slot == kRamRecNone || (ownSteps && m_pcRamRecCommon->GetRelatedHWStill(still) == kRamRecNone)) {
        // Both lookups come before the first change, so a refused record leaves the channel and
        // the store's slot assignment as they were.
        return false;
    }
    CVideoObject::MarkFeedback(msg, {Kw::LoadClip, Kw::PlayMode, Kw::PlayOffset, Kw::PlayLoopCount,
                                     Kw::RecordLen, Kw::ReadOutStill, Kw::LoadStill});
    m_state->activeClipId = kRamRecStillClip;
    m_state->activeStillId = still;
    m_keyStillIdx = still;
    SetLoadStillParameter(slot);
    // The slot is assigned to the still only once the refusals are past, and before the related
    // channel is told to record.
    m_pcRamRecCommon->SetHWStill(still, slot);
    m_pcRamRecCommon->RecordRelatedStill(m_tCdCo.co, still);
    return true;
}

// Loads a still without a message. It does not pass the still on through LoadRelatedChannel, as
// TakeLoadedStill does, so a load that comes in here stays on this channel.
void CRamRecChannel::LoadStill(std::uint16_t still)
{
    if (still > kRamRecLastStill || m_pcRamRecCommon == nullptr) {
        return;
    }
    m_state->activeClipId = kRamRecStillClip;
    m_state->activeStillId = still;
    SetLoadStillParameter(m_pcRamRecCommon->GetKeyHWStill(still));
    SetFeedbackBits({Kw::LoadStill, Kw::LoadClip, Kw::PlayMode, Kw::PlayOffset, Kw::PlayLoopCount,
                     Kw::RecordLen, Kw::ReadOutStill});
    DriveLoadedStill();
}

void CRamRecChannel::RecordStill(std::uint16_t still)
{
    if (still > kRamRecLastStill) {
        return;
    }
    // Only a recorder that reports its state tells when the still has begun.
    m_stillRecording = m_pcRamRecChannelDrv->ReportsState() ? 1 : 0;
    // The poll count starts afresh with each still and is set before the command goes out, so time
    // left over from an earlier still does not shorten the wait.
    m_stillRecordWait = kStillRecordPolls;
    LoadStill(still);
    Transport(RamRecCommand::Record);
}

// A channel that shows the deleted picture lets go of it, as of a deleted clip: it shows no still from then
// on, and the panels hear so.
void CRamRecChannel::DeleteActiveStill(std::uint16_t slot)
{
    if (m_state->activeClipId != kRamRecStillClip || slot > kRamRecLastStill) {
        return;
    }
    // The argument is a hardware slot, not a still number, so the match is made on position: slot
    // 7 concerns this channel only if its cue mark stands at field 14.
    if (TBinaryTime(std::uint32_t{2U * slot}) != TBinaryTime(m_state->vtrCtl.cueUpMark)) {
        return;
    }
    if (m_state->vtrCtl.tmcState != 0) {
        m_pcRamRecChannelDrv->DriveOptionOutBlack(1);
    }
    // Clip 0 stands for nothing loaded. activeStillId keeps its number, so later steps go on from
    // there.
    m_state->activeClipId = 0;
    m_pcRamRecChannelDrv->DriveClipID();
    SetFeedbackBits({Kw::LoadClip, Kw::LoadStill});
}

// Lets go of the clip only if the channel stands on it. Unlike DeleteActiveStill, it does not
// touch the black output option.
void CRamRecChannel::DeleteActiveClip(std::uint16_t clip)
{
    if (m_state->activeClipId != clip) {
        return;
    }
    m_state->activeClipId = 0;
    m_pcRamRecChannelDrv->DriveClipID();
    SetFeedbackBit(Kw::LoadClip);
}

void CRamRecChannel::KwStillDelete(CVideoObjectMsg& msg)
{
    if (NumberBeyond(msg, kRamRecLastStill)) {
        CVideoObject::MarkFeedback(msg);
        return;
    }
    if (msg.IsSet() && m_pcRamRecCommon != nullptr) {
        ByteReader reader = msg.Reader();
        // The number is read straight from the message, so there is no stepping from a standing
        // value here.
        const std::uint16_t still = reader.U16();
        if (!reader.Ok()) {
            return;
        }
        // This only notes the number in the store; the store acts on it in the drive step below,
        // through DriveDeletedStill.
        m_pcRamRecCommon->SetDeletedStill(still);
        CVideoObject::MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // The number lives in the store and not in the channel, so a channel without a store answers
    // 0.
    const std::uint16_t deleted = m_pcRamRecCommon != nullptr ? m_pcRamRecCommon->GetDeletedStill() : 0;
    Answer(msg, deleted);
    if (msg.bfd.drive && m_pcRamRecCommon != nullptr) {
        m_pcRamRecCommon->DriveDeletedStill(m_tCdCo.co);
    }
}

void CRamRecChannel::KwFreeNumOfFields(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        // The value cannot be set: a set changes nothing and merely asks for the current
        // recordLenMax.
        CVideoObject::MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_volatile.recordLenMax);
}

void CRamRecChannel::KwPlayPositioner(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->positioner}, [this] { m_pcRamRecChannelDrv->DrivePlayPositioner(); });
}

void CRamRecChannel::KwHoldPosition(CVideoObjectMsg& msg)
{
    if (msg.argumentClass != AC_ANSWER) {
        // There is no drive step, so the flag is only kept in the state and nothing is sent to the
        // recorder from here.
        Handle(msg, Flag{m_state->holdPosition});
    }
}

void CRamRecChannel::KwSavePlayPosition(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_EVENT) {
        HandleCommand(msg, {}, [this] { m_pcRamRecChannelDrv->DriveSavePlayPosition(); });
    }
}

void CRamRecChannel::KwBounce(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->bounce}, [this] { m_pcRamRecChannelDrv->DriveBounce(); });
}

void CRamRecChannel::KwBreakOutPreSelect(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_state->breakOutPreSelect, kMaxBreakOut},
           {.afterCheck = [this] { m_volatile.breakOut = 0; }});
}

void CRamRecChannel::KwBreakOut(CVideoObjectMsg& msg)
{
    // Lets through events, feedback requests and checks; other messages end here.
    if (msg.argumentClass != AC_EVENT && !msg.AnyFeedback() && !msg.bfd.check) {
        return;
    }
    const std::uint8_t preselection = m_state->breakOutPreSelect;
    // With preselection 0 there is nothing to break out, and the handler returns without even an
    // answer.
    if (preselection < 1 || preselection > kMaxBreakOut) {
        return;
    }
    if (msg.IsSet() && msg.argumentClass == AC_EVENT) {
        // The value comes from the preselection and not from the message: an event with
        // preselection 2 sets breakOut to 2.
        m_volatile.breakOut = preselection;
        CVideoObject::MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_volatile.breakOut);
    if (msg.bfd.drive) {
        m_pcRamRecChannelDrv->DriveBreakOut();
    }
}

// Turning the static key off hands the record length on to the next channel.
void CRamRecChannel::KwStaticKey(CVideoObjectMsg& msg)
{
    const bool isSet = Handle(msg, Flag{m_state->staticKey});
    // Only a set that leaves the key off goes on; queries, checks and switching it on stop here.
    if (!isSet || m_state->staticKey != 0) {
        return;
    }
    CVideoObjectMsg length;
    length.argumentClass = AC_ABSOLUTE;
    // Same cd, next co: channel 2 hands its length to channel 3.
    length.tCdCo = {m_tCdCo.cd, static_cast<std::uint8_t>(m_tCdCo.co + 1)};
    length.keyword = static_cast<std::uint8_t>(Kw::RecordLen);
    length.data = m_state->recordLen;
    length.bfd.actuate = true;
    length.bfd.drive = true;
    // If no object stands at the next number, as after the last channel, the length is simply not
    // handed on.
    if (auto* next = FindObject<CVideoObject>(length.tCdCo)) {
        next->ParseMessage(length);
    }
}

}  // namespace mixer
