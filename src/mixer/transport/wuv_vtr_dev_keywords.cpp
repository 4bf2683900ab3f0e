/*
 * Turns the transport, mark and clip keywords into changes of the shared state block and calls on
 * the device class. Most handlers work in one order: a set reads its argument and acts, a check
 * tests the stored value, and the stored value is then answered. KwTMC stores a command and RunTmc
 * starts its motion; after that the lever and the track ball steer the motion for as long as
 * tmcState names theirs and no cue-up runs. The clip handlers share one busy flag instead and
 * answer the sender with a result byte.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/transport/wuv_vtr_dev.h"

namespace mixer {
namespace {

// The lever uses only the half of the 16-bit range from 0 up, so direction never comes from its
// sign.
constexpr Range kLever{0, 0x7FFF};
// The track ball is signed: below 0 it jogs backwards. Its check takes every value that the set stores.
constexpr Range kTrackBall{INT16_MIN, INT16_MAX};
// Each track-ball message in jog reloads the time-out with this count, which JogTout runs down
// field by field.
constexpr std::uint8_t kTmcTrackBallTimeout = 4;

// The clip keywords' result byte.
enum ClipResult : std::uint8_t
{
    CLIP_DONE = 0,
    CLIP_NOT_AVAILABLE = 1,
    CLIP_BUSY = 2,
};

// Longer names are selected but not echoed.
constexpr std::size_t kLongestEchoedClipName = 119;

// The clip answers go out under the keyword of their request with the class AC_ANSWER. Leaving
// that class out here keeps an incoming answer from being taken for a new request and answered
// again.
bool Acts(const CVideoObjectMsg& msg)
{
    return msg.bfd.actuate && msg.argumentClass != AC_ANSWER;
}

// The length-prefixed name behind the first argument byte.
std::string_view ClipName(const CVideoObjectMsg& msg)
{
    // With the bytes 0, 3, 'A', 'B', 'C' the first is skipped and the name is "ABC". The result is
    // a view, not a string of its own, so a device class that needs the name after its call must
    // copy it.
    ByteReader reader = msg.Reader();
    reader.Skip(1);
    return reader.CountedText();
}

CActuate& Actuator()
{
    return *CActuate::GetInstance();
}

}  // namespace

void CWuvVtrDev::KwTMC(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        // The actuator works out the new state from the value and the argument class. The code
        // below therefore runs tmcState and not the received value, which need not be the command
        // itself.
        Actuator().BIndex(ptVtrCtl->tmcState, value, msg.argumentClass, Range{0, VTRCTL_LAST});
        // A new command ends a running cue-up and clears the old motion flags. This has to come
        // before RunTmc, which sets the flag again for jog or reverse play.
        EndCueUp();
        m_jogActive = 0;
        m_revPlay = 0;
        if (SessionIsReady(m_deviceIndex)) {
            RunTmc(ptVtrCtl->tmcState);
        } else {
            // Without a ready session no Drive operation is called. The state falls back to stop,
            // so the feedback does not show panels a motion that was never started.
            ptVtrCtl->tmcState = VTRCTL_STOP;
        }
        MarkFeedback(msg, {VtrKeyword::VtrState, VtrKeyword::Tmc});
    }
    if (msg.bfd.check) {
        msg.result = Actuator().BIndexCheck(ptVtrCtl->tmcState, VTRCTL_LAST, msg.bfd.andInit);
    }
    m_owner.Answer(msg, ptVtrCtl->tmcState);
}

// There is no message here, so the state is written directly and the feedback is set without a
// sender. The steps otherwise follow a stop through KwTMC, except that the session is not asked
// and a cue-up is left alone.
void CWuvVtrDev::StopTransport()
{
    ptVtrCtl->tmcState = VTRCTL_STOP;
    m_jogActive = 0;
    m_revPlay = 0;
    RunTmc(VTRCTL_STOP);
    SetFeedback({VtrKeyword::VtrState, VtrKeyword::Tmc});
}

// Records the commanded speed before each Drive call, so that the device class can already read it
// through GetSetSpeed inside the call. Pause leaves the speed as it was, and an unknown command
// does nothing.
void CWuvVtrDev::RunTmc(std::uint8_t command)
{
    switch (command) {
    case VTRCTL_STOP:
        m_setSpeed = 0;
        DriveStop();
        break;
    case VTRCTL_PLAY:
        m_setSpeed = kVtrNormalSpeed;
        DrivePlay();
        break;
    case VTRCTL_REV_PLAY:
        m_setSpeed = -kVtrNormalSpeed;
        // Reverse play goes to DriveVariable unless the device class overrides DriveRevPlay. This
        // flag is then what tells it from a variable-speed command.
        m_revPlay = 1;
        DriveRevPlay(m_setSpeed);
        break;
    case VTRCTL_FAST_FORWARD:
        m_setSpeed = kVtrWindSpeed;
        DriveShuttle(m_setSpeed);
        break;
    case VTRCTL_REWIND:
        m_setSpeed = -kVtrWindSpeed;
        DriveShuttle(m_setSpeed);
        break;
    case VTRCTL_STILL:
        m_setSpeed = 0;
        DriveStill(0);
        break;
    case VTRCTL_SHUTTLE:
        // Shuttle and variable start at once from the stored lever position, which KwTBar keeps up
        // to date in the other states too.
        m_setSpeed = ConvSpeed(ptVtrCtl->tbar, VTRCTL_SHUTTLE);
        DriveShuttle(m_setSpeed);
        break;
    case VTRCTL_JOG:
        // A jog starts at rest with no time-out loaded; the first track-ball message in this state
        // brings both speed and time-out.
        m_setSpeed = 0;
        m_jogTimeout = 0;
        m_jogActive = 1;
        DriveJog(0);
        break;
    case VTRCTL_VARIABLE:
        m_setSpeed = ConvSpeed(ptVtrCtl->tbar, VTRCTL_VARIABLE);
        DriveVariable(m_setSpeed);
        break;
    case VTRCTL_RECORD:
        m_setSpeed = kVtrNormalSpeed;
        DriveRecord();
        break;
    case VTRCTL_PAUSE:
        DrivePause();
        break;
    case VTRCTL_STEP_FORWARD:
        m_setSpeed = 0;
        DriveStep(1);
        break;
    case VTRCTL_STEP_BACK:
        m_setSpeed = 0;
        DriveStep(-1);
        break;
    case VTRCTL_DELAY_LINE:
        m_setSpeed = 0;
        DriveDelayLine();
        break;
    case VTRCTL_RECORD_NEW_CLIP:
        m_setSpeed = kVtrNormalSpeed;
        DriveRecordNewClip();
        break;
    case VTRCTL_TRIM_CLIP:
        m_setSpeed = 0;
        DriveTrimClip();
        break;
    case VTRCTL_TRIM_IN_CLIP:
        m_setSpeed = 0;
        DriveTrimInClip();
        break;
    default:
        break;
    }
}

void CWuvVtrDev::EndCueUp()
{
    // Feedback goes out only if a cue-up was running, so KwTMC can call this for every command
    // without sending needless goto messages.
    if (m_cueUp != 0) {
        m_cueUp = 0;
        SetFeedback({VtrKeyword::Goto});
    }
}

// Any value toggles.
void CWuvVtrDev::KwStandBy(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        // The message's value is not read, so a set that arrives twice brings the old state back.
        ptVtrCtl->standby = ptVtrCtl->standby != 0 ? 0 : 1;
        DriveReady(ptVtrCtl->standby);
        MarkFeedback(msg, {VtrKeyword::StandBy});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    m_owner.Answer(msg, ptVtrCtl->standby);
}

void CWuvVtrDev::KwTrackBall(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::int16_t value = reader.I16();
        if (!reader.Ok()) {
            return;
        }
        ptVtrCtl->trackBall = value;
        // The position is stored in any state, but it moves the machine only in jog and outside a
        // cue-up, so that a touch of the ball does not disturb a search.
        if (m_cueUp == 0 && ptVtrCtl->tmcState == VTRCTL_JOG) {
            const std::int32_t speed = ConvSpeed(value, VTRCTL_JOG);
            // The time-out is reloaded even when the speed is unchanged, so steady turning keeps
            // the jog alive. The device hears only real changes of speed.
            m_jogTimeout = kTmcTrackBallTimeout;
            if (speed != m_setSpeed) {
                m_setSpeed = speed;
                DriveJog(speed);
            }
        }
        MarkFeedback(msg, {VtrKeyword::TrackBall, VtrKeyword::VtrState});
    }
    if (msg.bfd.check) {
        msg.result = Actuator().AnalogCheck(ptVtrCtl->trackBall, kTrackBall, msg.bfd.andInit);
    }
    m_owner.Answer(msg, ptVtrCtl->trackBall);
}

void CWuvVtrDev::KwTBar(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::int16_t value = reader.I16();
        if (!reader.Ok()) {
            return;
        }
        const AnalogAddress address{m_cmdDest, static_cast<std::uint8_t>(VtrKeyword::TBar), -1,
                                    &msg.senderAddr};
        // Unless the actuator reports the value as applied, the handler ends here without drive,
        // feedback or answer. Once applied, tbar holds the result, and the speeds below are taken
        // from it and not from the message.
        if (Actuator().Analog(address, ptVtrCtl->tbar, value, msg.argumentClass, kLever) !=
            AnalogStatus::Applied) {
            return;
        }
        if (m_cueUp == 0 && ptVtrCtl->tmcState == VTRCTL_SHUTTLE) {
            m_setSpeed = ConvSpeed(ptVtrCtl->tbar, VTRCTL_SHUTTLE);
            DriveShuttle(m_setSpeed);
        } else if (m_cueUp == 0 && ptVtrCtl->tmcState == VTRCTL_VARIABLE) {
            m_setSpeed = ConvSpeed(ptVtrCtl->tbar, VTRCTL_VARIABLE);
            DriveVariable(m_setSpeed);
        }
        MarkFeedback(msg, {VtrKeyword::TBar, VtrKeyword::VtrState});
    }
    if (msg.bfd.check) {
        msg.result = Actuator().AnalogCheck(ptVtrCtl->tbar, kLever, msg.bfd.andInit);
    }
    m_owner.Answer(msg, ptVtrCtl->tbar);
}

void CWuvVtrDev::StartCueUp(const BcdTime& target)
{
    // The flag and the block are set before the search starts. A device class that ends the cue-up
    // inside DriveTargetSearch would otherwise have its result overwritten. tmcState keeps the
    // last command.
    m_cueUp = 1;
    ptVtrCtl->cueUpDone = 0;
    ptVtrCtl->cueUpMark = MaskTimecode(target);
    DriveTargetSearch(target);
}

void CWuvVtrDev::KwGoto(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const auto target = static_cast<GotoTarget>(reader.U8());
        if (!reader.Ok()) {
            return;
        }
        // A goto to a mark that is not valid starts nothing, but the feedback still goes out and
        // shows the unchanged cue-up state.
        if (target == GotoTarget::InMark && ptVtrCtl->inMarkValid != 0) {
            StartCueUp(ptVtrCtl->inMark);
        } else if (target == GotoTarget::OutMark && ptVtrCtl->outMarkValid != 0) {
            StartCueUp(ptVtrCtl->outMark);
        } else if (target == GotoTarget::Timecode) {
            // A target that is no time is checked as a mark is, and not taken: the old target stands.
            const BcdTime time = reader.Read<BcdTime>();
            if (!reader.Ok() || !TBinaryTime(MaskTimecode(time)).IsValid()) {
                return;
            }
            StartCueUp(MaskTimecode(time));
        }
        MarkFeedback(msg, {VtrKeyword::Goto});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    m_owner.Answer(msg, m_cueUp, ptVtrCtl->cueUpMark);
}

void CWuvVtrDev::KwInMark(CVideoObjectMsg& msg)
{
    KwMark(msg, ptVtrCtl->inMarkValid, ptVtrCtl->inMark);
    // The drive comes after KwMark, so the device receives the mark as the set and the check have
    // left it.
    if (msg.bfd.drive) {
        DriveMarkIn(ptVtrCtl->inMark);
    }
}

void CWuvVtrDev::KwOutMark(CVideoObjectMsg& msg)
{
    KwMark(msg, ptVtrCtl->outMarkValid, ptVtrCtl->outMark);
    if (msg.bfd.drive) {
        DriveMarkOut(ptVtrCtl->outMark);
    }
}

// Serves both marks: the caller passes the fields, and the feedback goes out under the keyword of
// the message. Clearing drops only the validity and keeps the time. The current time comes from
// the block's tc, so that mode needs no further argument bytes.
void CWuvVtrDev::KwMark(CVideoObjectMsg& msg, std::uint8_t& valid, BcdTime& mark)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const auto mode = static_cast<MarkMode>(reader.U8());
        if (!reader.Ok()) {
            return;
        }
        // A mark that is no time would be cleared by the next start's check: it is not taken.
        if (mode == MarkMode::CurrentTime || mode == MarkMode::Timecode) {
            const BcdTime time = mode == MarkMode::Timecode ? reader.Read<BcdTime>() : ptVtrCtl->tc;
            if (!reader.Ok() || !TBinaryTime(MaskTimecode(time)).IsValid()) {
                return;
            }
            mark = MaskTimecode(time);
            valid = 1;
        } else if (mode == MarkMode::Clear) {
            valid = 0;
        }
        MarkFeedback(msg, {static_cast<VtrKeyword>(msg.keyword)});
    }
    if (msg.bfd.check) {
        msg.result = Actuator().BoolCheck(valid, msg.bfd.andInit);
        // A stored mark that is no time overrides the result of the validity check: both fields
        // are reset and the result is CHK_NOK, even if the validity byte alone was in order.
        if (!TBinaryTime(mark).IsValid()) {
            mark = {};
            valid = 0;
            msg.result = CHK_NOK;
        }
    }
    m_owner.Answer(msg, valid, mark);
}

void CWuvVtrDev::KwAutoCue(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        Actuator().Bool(ptVtrCtl->autoCue, value, msg.argumentClass);
        MarkFeedback(msg, {VtrKeyword::AutoCue});
    }
    if (msg.bfd.check) {
        msg.result = Actuator().BoolCheck(ptVtrCtl->autoCue, msg.bfd.andInit, 1);
    }
    m_owner.Answer(msg, ptVtrCtl->autoCue);
}

void CWuvVtrDev::KwVtrState(CVideoObjectMsg& msg)
{
    // A set carries no value to store here; it only asks for the state to be sent.
    if (msg.IsSet()) {
        MarkFeedback(msg, {VtrKeyword::VtrState});
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        if (msg.bfd.andInit) {
            std::ranges::fill(ptVtrCtl->VtrState(), std::uint8_t{0});
        }
    }
    if (msg.AnyFeedback()) {
        // The commanded speed lives outside the block and is copied in just before sending. After
        // a check that clears the block, the answer therefore still carries the current speed.
        ptVtrCtl->setSpeed = m_setSpeed;
        m_owner.Answer(msg, ptVtrCtl->VtrState());
    }
}

bool CWuvVtrDev::ClipsAvailable() const
{
    // The prefix test respects case: "bvw" with any ending has no clips, while "BVW" would count
    // as a clip protocol.
    const std::string_view type = GetProtocolType();
    return !type.empty() && !type.starts_with("bvw");
}

// A request that the device cannot be given, while its session is not ready, would never be answered: the
// panel hears "not available" at once.
bool CWuvVtrDev::ClipRequestsTaken()
{
    return ClipsAvailable() && SessionIsReady(m_deviceIndex);
}

void CWuvVtrDev::AnswerSender(const CVideoObjectMsg& msg, std::initializer_list<ByteSpan> value)
{
    // The flags are changed on a copy, so the caller's message keeps its own routing for the check
    // that follows.
    CVideoObjectMsg toSender = msg;
    toSender.bfd.feedbackUnicast = true;
    toSender.bfd.feedbackMulticast = false;
    m_owner.SendAnswer(toSender, AC_ANSWER, msg.keyword, value);
}

// A session that cannot take the request would never end it, and every later one would be busy.
void CWuvVtrDev::KwGetAllFileID(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        std::uint8_t result = CLIP_NOT_AVAILABLE;
        if (m_fileRequestBusy != 0) {
            result = CLIP_BUSY;
        } else if (ClipRequestsTaken()) {
            // The flag is set and the result sent before GetFileID, so a device class may end the
            // request inside that call and the panel hears the result before the list. Until
            // EndFileRequest is called, further list, duration, start and active-file requests are
            // answered with busy.
            m_fileRequestBusy = 1;
            m_requesterAddr = msg.senderAddr.sin_addr.s_addr;
            result = CLIP_DONE;
        }
        AnswerSender(msg, {BytesOf(result)});
        if (result == CLIP_DONE) {
            GetFileID();
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// The device class sends the list; one that comes in is nobody's business here.
void CWuvVtrDev::KwFileID(CVideoObjectMsg& msg)
{
    KwDefault(msg);
}

void CWuvVtrDev::KwDuration(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        if (m_fileRequestBusy != 0) {
            AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_BUSY})});
        } else if (ClipRequestsTaken()) {
            // The address is stored before the call so that GetDuration can already read it. An
            // accepted request gets no result byte here.
            m_requesterAddr = msg.senderAddr.sin_addr.s_addr;
            GetDuration(ClipName(msg));
        } else {
            AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_NOT_AVAILABLE})});
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CWuvVtrDev::KwStartFile(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        if (m_fileRequestBusy != 0) {
            AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_BUSY})});
        } else if (ClipRequestsTaken()) {
            const std::string_view name = ClipName(msg);
            m_requesterAddr = msg.senderAddr.sin_addr.s_addr;
            GetStartFile(name);
            // "ABC" is echoed as 0, 3, 'A', 'B', 'C'. A name of 119 characters is still echoed;
            // one of 120 is passed to GetStartFile but gets no answer here. The limit also keeps
            // the length within its one byte.
            if (name.size() <= kLongestEchoedClipName) {
                const auto length = static_cast<std::uint8_t>(name.size());
                const ByteSpan text(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
                AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_DONE}), BytesOf(length), text});
            }
        } else {
            AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_NOT_AVAILABLE})});
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CWuvVtrDev::KwActiveFilename(CVideoObjectMsg& msg)
{
    if (Acts(msg)) {
        if (m_fileRequestBusy != 0) {
            AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_BUSY})});
        } else if (ClipRequestsTaken()) {
            m_requesterAddr = msg.senderAddr.sin_addr.s_addr;
            GetActiveFile();
        } else {
            AnswerSender(msg, {BytesOf(std::uint8_t{CLIP_NOT_AVAILABLE})});
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CWuvVtrDev::KwIsFileHandling(CVideoObjectMsg& msg)
{
    if (Acts(msg)) {
        // This asks only whether the protocol has clips, so it is answered even while a list is
        // running or the session is not ready. Note the sense of the byte: 0 means that clips are
        // handled, 1 that they are not.
        const std::uint8_t result = ClipsAvailable() ? CLIP_DONE : CLIP_NOT_AVAILABLE;
        AnswerSender(msg, {BytesOf(result)});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

}  // namespace mixer
