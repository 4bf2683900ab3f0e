/*
 * Translates between the messages of an editor plug-in and the keywords of a tape device.
 * SessionMsgCallback splits what the plug-in sends into tape motions and requests, and both reach
 * the device through SendToDevice. Feedback from the device arrives in SendMessage, which updates
 * the status and reports it to the session. TickTrigger drives the timecode delay line and a
 * simulated preroll; while that preroll runs, its timecode stands in for the device's. The paths
 * meet in m_lastTmc, the motion in force, and m_lastTmcSent, the motion last reported, so a change
 * to one path has to keep both in step.
 */
#include "mixer/devices/vtr_emulation/vtr_emulation.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "platform/kernel/clock.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace mixer {
namespace {

constexpr std::uint8_t Kw(VtrKeyword keyword)
{
    return static_cast<std::uint8_t>(keyword);
}

constexpr std::uint8_t kTapeMotion = Kw(VtrKeyword::Tmc);
constexpr std::uint8_t kTrackBall = Kw(VtrKeyword::TrackBall);
constexpr std::uint8_t kTBar = Kw(VtrKeyword::TBar);
constexpr std::uint8_t kGoto = Kw(VtrKeyword::Goto);
constexpr std::uint8_t kInMark = Kw(VtrKeyword::InMark);
constexpr std::uint8_t kOutMark = Kw(VtrKeyword::OutMark);
constexpr std::uint8_t kVtrState = Kw(VtrKeyword::VtrState);
// As a play delay this value switches the simulated preroll off, and a cue in hour 23 then goes to
// the device like any other.
constexpr std::uint8_t kNoPreroll = 99;
constexpr std::uint32_t kEditLead = 4;  // ticks by which an edit's time already lies ahead of the device

// A message between the emulation and its plug-in: kMessage, its kind, its code, its arguments.
constexpr std::uint8_t kMessage = 3;
constexpr std::uint8_t kCommand = 1;  // the code is a tape motion (ETmcCommand)
constexpr std::uint8_t kRequest = 2;
constexpr std::uint8_t kReport = 3;  // from the emulation only

// The requests of the plug-in; the in and out marks go back to it under the same codes.
namespace EditorRequest {
constexpr std::uint8_t Cue = 1;
constexpr std::uint8_t InMark = 4;
constexpr std::uint8_t OutMark = 5;
constexpr std::uint8_t InPoint =
    13;  // the argument 0 clears the device's mark, another sets the last one reported
constexpr std::uint8_t OutPoint = 14;
constexpr std::uint8_t EditEnable = 16;
constexpr std::uint8_t EditOn = 17;
constexpr std::uint8_t EditOff = 18;
}  // namespace EditorRequest

// What the emulation reports to the plug-in.
namespace EditorReport {
constexpr std::uint8_t Status = 3;
constexpr std::uint8_t TapeMotion = 4;
}  // namespace EditorReport

constexpr std::uint8_t Byte(GotoTarget target)
{
    return static_cast<std::uint8_t>(target);
}

constexpr std::uint8_t Byte(MarkMode mode)
{
    return static_cast<std::uint8_t>(mode);
}

// The plug-in sends frames first and hours last, while a VtrEmuTimecode starts with the hours. The
// bytes 05 10 30 01 become 01:30:10:05. The caller checks that there are at least four bytes.
VtrEmuTimecode FromWire(ByteSpan bytes)
{
    return {bytes[3], bytes[2], bytes[1], bytes[0]};
}

}  // namespace

void CVtrEmulation::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    // The trace comes before the checks below, so a message that is then ignored still shows up in
    // it.
    if (VETraces(m_tCdCo.co) && VEBufCat("\nVEMsg: ")) {
        for (const std::uint8_t byte : data) {
            // Room for two hex digits, the space and the terminator.
            std::array<char, 4> text{};
            std::snprintf(text.data(), text.size(), "%02x ", byte);
            if (!VEBufCat(text.data())) {
                break;
            }
        }
        VEBufCat("\n");
    }
    // Three bytes are the least a message can have: the checks and the dispatch below read indexes
    // 0 to 2. The arguments after them may be empty, and each handler checks their count itself.
    if (typeId != 0 || m_pRequestIfc == nullptr || m_pOperational->enable == 0 || data.size() < 3 ||
        data[0] != kMessage) {
        return;
    }
    if (data[1] == kCommand) {
        HandleCommand(data[2], data.subspan(3), message);
    } else if (data[1] == kRequest) {
        HandleRequest(data[2], data.subspan(3), message);
    }
}

// Sends one keyword now or queues it for a tick. With first set, the message alone decides: its
// own time if it has one, otherwise at once with this object as the last argument; executeAt and
// timed are not looked at, and nothing is traced. Without first, timed puts executeAt in place of
// the message's time.
void CVtrEmulation::SendToDevice(std::uint8_t keyword, ByteSpan data, const HapContent& message, bool first,
                                 std::uint32_t executeAt, bool timed)
{
    const _TCmdDestObj device{m_device.cd, m_device.co};
    if (first) {
        if (message.executionTime) {
            m_pRequestIfc->SendCommandEx(message.time, device, Keyword{keyword}, data, nullptr);
        } else {
            m_pRequestIfc->SendCommand(device, Keyword{keyword}, data, this);
        }
        return;
    }
    // Affects the trace text only: a stop put off to a later tick is marked (PR).
    const bool delayedStop = timed && keyword == kTapeMotion && !data.empty() && data[0] == VTRCTL_STOP;
    const std::uint32_t at = timed ? executeAt : message.time;
    if (timed || message.executionTime) {
        m_pRequestIfc->SendCommandEx(at, device, Keyword{keyword}, data, nullptr);
    } else {
        m_pRequestIfc->SendCommand(device, Keyword{keyword}, data, nullptr);
    }
    if (!VETraces(m_tCdCo.co)) {
        return;
    }
    // The execution time, and in brackets how many ticks ahead of now it lies.
    const std::uint32_t now = os::tickGet();
    const int field = os::sysClkField();
    std::array<char, 96> line{};
    // The unsigned difference at - now, read as signed, stays right when the tick counter wraps,
    // and is negative for a time already past.
    if (timed || message.executionTime) {
        std::snprintf(line.data(), line.size(),
                      delayedStop ? "  tick %u, field: %d, exec time %u (%d) (PR)\n"
                                  : "  tick %u, field: %d, exec time %u (%d)\n",
                      now, field, at, static_cast<int>(at - now));
    } else {
        std::snprintf(line.data(), line.size(), "  tick %u, field: %d\n", now, field);
    }
    VEBufCat(line.data());
}

// Carries out a tape motion. While the preroll is simulated, play and variable only change the
// simulated speed, and the motion itself reaches the device later from TickTrigger. Otherwise the
// motion goes to the device, and m_lastTmc records it for the feedback path.
void CVtrEmulation::HandleCommand(std::uint8_t code, ByteSpan arguments, const HapContent& message)
{
    const bool withArguments = arguments.size() >= 2;
    const ByteSpan two = withArguments ? arguments.first(2) : ByteSpan{};
    const std::array<std::uint8_t, 1> motion{code};
    if (m_preroll.Running()) {
        switch (code) {
        // This break leaves the inner switch only: the stop goes on to the switch below, which
        // also sends it to the device.
        case VTRCTL_STOP:
            m_preroll.End();
            break;
        case VTRCTL_PLAY:
            m_preroll.SetSpeed(CPrerollSimulation::kPlaySpeed);
            m_lastTmc = VTRCTL_PLAY;
            return;
        case VTRCTL_VARIABLE:
            if (!withArguments) {
                return;
            }
            SendToDevice(kTBar, two, message, true, 0, false);
            // The speed comes low byte first: 0x34 0x12 is 0x1234.
            m_preroll.SetSpeed(ConvertSpeed(static_cast<std::uint16_t>(two[0] | two[1] << 8)));
            m_lastTmc = VTRCTL_VARIABLE;
            return;
        // Other motions are dropped while the preroll runs.
        default:
            return;
        }
    }
    switch (code) {
    case VTRCTL_STOP:
        // Comes before the stop itself: a play still queued for a later tick would otherwise start
        // the tape again after it.
        TakeBackQueuedPlay();
        m_lastTmc = VTRCTL_STOP;
        // With a field correction the stop is put off by as many ticks: an offset of 3 at tick
        // 1000 stops the device at 1003. Until the device reports the stop, m_stopPending keeps
        // further timecodes from the delay line.
        if (m_correction.fldOffset != 0) {
            m_stopPending = 1;
            SendToDevice(kTapeMotion, motion, message, false,
                         os::tickGet() + static_cast<std::uint32_t>(m_correction.fldOffset), true);
        } else {
            SendToDevice(kTapeMotion, motion, message, false, 0, false);
        }
        return;
    case VTRCTL_PLAY: {
        m_lastTmc = VTRCTL_PLAY;
        // The play field is compared with the clock's field reading as it stands.
        const bool align = (m_playField == 0 || m_playField == 1) && os::sysClkField() != m_playField;
        // If the clock is not on the play field, the play is timed for the next tick; otherwise it
        // goes out as the message asks. With a play field of 1 and the clock on 0 at tick 1000, it
        // runs at 1001. A play field other than 0 or 1 turns the alignment off.
        SendToDevice(kTapeMotion, motion, message, false, os::tickGet() + 1, align);
        return;
    }
    case VTRCTL_FAST_FORWARD:
    case VTRCTL_REWIND:
        m_lastTmc = code;
        SendToDevice(kTapeMotion, motion, message, false, 0, false);
        return;
    case VTRCTL_STILL:
    case VTRCTL_RECORD:
    case VTRCTL_PAUSE:
        // m_lastTmc stays as it was. A record enters it only when the device reports one to
        // SendMessage.
        SendToDevice(kTapeMotion, motion, message, false, 0, false);
        return;
    case VTRCTL_SHUTTLE:
    case VTRCTL_VARIABLE:
        if (!withArguments) {
            return;
        }
        // The speed goes ahead of the motion, so that the device has it when the motion begins.
        SendToDevice(kTBar, two, message, true, 0, false);
        SendToDevice(kTapeMotion, motion, message, false, 0, false);
        m_lastTmc = code;
        return;
    case VTRCTL_JOG:
        if (!withArguments) {
            return;
        }
        // A jog takes the opposite order: the motion first, then the track ball movement that
        // applies to it.
        SendToDevice(kTapeMotion, motion, message, true, 0, false);
        SendToDevice(kTrackBall, two, message, false, 0, false);
        m_lastTmc = VTRCTL_JOG;
        return;
    default:
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::SessionMsgCallback: unknown command.\n");
        }
        return;
    }
}

// Carries out a request of the plug-in. Requests with too few arguments are ignored without a
// reply, and an edit works only with a timed message and after EditEnable has set a nonzero value.
void CVtrEmulation::HandleRequest(std::uint8_t code, ByteSpan arguments, const HapContent& message)
{
    switch (code) {
    case EditorRequest::Cue: {
        if (arguments.size() < 4) {
            return;
        }
        const VtrEmuTimecode cue = FromWire(arguments);
        // A cue that is no time moves nothing, nor does it set up a preroll.
        if (!TBinaryTime(CWuvVtrDev::MaskTimecode(cue)).IsValid()) {
            return;
        }
        // A cue in hour 23, BCD 0x23, is a simulated one: the preroll takes the cue time, and the
        // device is sent to 00:00:00:00 instead. So 23:59:55:00 starts a simulation, unless the
        // play delay is kNoPreroll, while 01:00:00:00 goes to the device as it is.
        if (cue[0] == 0x23 && m_playDelay != kNoPreroll) {
            m_preroll.SetUp(cue);
            const std::array<std::uint8_t, 5> start{Byte(GotoTarget::Timecode), 0, 0, 0, 0};
            SendToDevice(kGoto, start, message, false, 0, false);
        } else {
            const std::array<std::uint8_t, 5> go{Byte(GotoTarget::Timecode), cue[0], cue[1], cue[2], cue[3]};
            SendToDevice(kGoto, go, message, false, 0, false);
        }
        return;
    }
    case EditorRequest::InMark:
    case EditorRequest::OutMark: {
        const std::uint8_t keyword = code == EditorRequest::InMark ? kInMark : kOutMark;
        // Four bytes set the mark to that time, and no bytes set it to the current time. One to
        // three bytes do nothing.
        if (arguments.size() >= 4) {
            const VtrEmuTimecode mark = FromWire(arguments);
            const std::array<std::uint8_t, 5> set{Byte(MarkMode::Timecode), mark[0], mark[1], mark[2],
                                                  mark[3]};
            SendToDevice(keyword, set, message, false, 0, false);
        } else if (arguments.empty()) {
            const std::array<std::uint8_t, 1> current{Byte(MarkMode::CurrentTime)};
            SendToDevice(keyword, current, message, false, 0, false);
        }
        return;
    }
    case EditorRequest::InPoint:
    case EditorRequest::OutPoint: {
        if (arguments.empty()) {
            return;
        }
        const std::uint8_t keyword = code == EditorRequest::InPoint ? kInMark : kOutMark;
        // The point is the one SendMessage stored from the device's last report of a set mark,
        // already with the hours first.
        const VtrEmuTimecode& point = code == EditorRequest::InPoint ? m_inPoint : m_outPoint;
        if (arguments[0] == 0) {
            const std::array<std::uint8_t, 1> clear{Byte(MarkMode::Clear)};
            SendToDevice(keyword, clear, message, false, 0, false);
        } else {
            const std::array<std::uint8_t, 5> set{Byte(MarkMode::Timecode), point[0], point[1], point[2],
                                                  point[3]};
            SendToDevice(keyword, set, message, false, 0, false);
        }
        return;
    }
    case EditorRequest::EditEnable:
        if (!arguments.empty()) {
            m_editEnable = arguments[0];
        }
        return;
    case EditorRequest::EditOn:
        EditOn(message);
        return;
    case EditorRequest::EditOff:
        EditOff(message);
        return;
    default:
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::SessionMsgCallback: unknown command.\n");
        }
        return;
    }
}

// An edit on starts the recording at the time that the editor gives, moved by the record-on delay; it needs
// a timed message and edits enabled.
void CVtrEmulation::EditOn(const HapContent& message)
{
    if (!message.executionTime || m_editEnable == 0) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::SessionMsgCallback: EditOn not executed!\n");
        }
        return;
    }
    // Lets the next edit off through; without it EditOff does nothing.
    m_recordPending = 1;
    // The lead is taken off because the editor's time already includes it: a message time of 1000
    // with a delay of 2 records at 998. Unsigned arithmetic also lets a negative delay move the
    // time back.
    const std::uint32_t at = message.time + static_cast<std::uint32_t>(m_recOnDelay) - kEditLead;
    m_preroll.SetRecordTick(at);
    // A queued play that does not come before the record is only traced; the record is sent all
    // the same.
    if (m_preroll.PlayQueued() && m_preroll.PlayTick() >= at && Traces(1)) {
        DebugPrint("CVtrEmulation: EditOn - error: psPlay (%d) after record (%d)!\n", m_preroll.PlayTick(),
                   at);
    }
    const std::array<std::uint8_t, 1> record{VTRCTL_RECORD};
    SendToDevice(kTapeMotion, record, message, false, at, true);
}

// An edit off goes back to play at the editor's time, moved by the record-off delay, after an edit on.
void CVtrEmulation::EditOff(const HapContent& message)
{
    if (!message.executionTime || m_editEnable == 0) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::SessionMsgCallback: EditOff not executed!\n");
        }
        return;
    }
    if (m_recordPending == 0) {
        return;
    }
    // Cleared before the play is sent, so that a second edit off without a new edit on has no
    // effect.
    m_recordPending = 0;
    const std::array<std::uint8_t, 1> play{VTRCTL_PLAY};
    SendToDevice(kTapeMotion, play, message, false,
                 message.time + static_cast<std::uint32_t>(m_recOffDelay) - kEditLead, true);
    m_lastTmc = VTRCTL_PLAY;
}

// The dispatcher cannot take a queued command back, so a stop follows the play in its tick; the dispatcher
// runs the commands of one tick in the order they came.
void CVtrEmulation::TakeBackQueuedPlay()
{
    if (m_pRequestIfc == nullptr || !m_preroll.PlayQueued()) {
        return;
    }
    const std::uint32_t due = m_preroll.PlayTick();
    // Forgotten before the test below, so that a second stop finds nothing queued, whether or not
    // the play has run.
    m_preroll.ForgetQueuedPlay();
    // The signed difference holds across a wrap of the tick counter: due 0xFFFFFFFE at tick 1
    // gives -3, which is past. A play due in the current tick gives 0 and still gets its stop.
    if (static_cast<std::int32_t>(due - os::tickGet()) < 0) {
        return;  // it has run: the device plays as the editor asked
    }
    const std::array<std::uint8_t, 1> stop{VTRCTL_STOP};
    m_pRequestIfc->SendCommandEx(due, {m_device.cd, m_device.co}, Keyword{kTapeMotion}, stop, nullptr);
}

// Reports the status word, low byte first, and only when it differs from the last one sent.
// Callers can therefore call it after each SetStatusBit without flooding the session.
void CVtrEmulation::SendVtrStateToSession()
{
    if (m_vtrStatus == m_lastStatusSent) {
        return;
    }
    m_lastStatusSent = m_vtrStatus;
    const std::uint32_t s = m_vtrStatus;
    const std::array<std::uint8_t, 7> message{kMessage,
                                              kReport,
                                              EditorReport::Status,
                                              static_cast<std::uint8_t>(s),
                                              static_cast<std::uint8_t>(s >> 8),
                                              static_cast<std::uint8_t>(s >> 16),
                                              static_cast<std::uint8_t>(s >> 24)};
    SessionMsg(0, message);
}

void CVtrEmulation::SendTapeMotionStateToSession(std::uint8_t state)
{
    // The motion goes out as a bit mask: state 3 gives 8, sent as 08 00 00 00. A state of 32 or
    // more would shift past the word, so it gives no bit at all.
    const std::uint32_t bits = state < 32 ? 1u << state : 0;
    if (bits == m_lastMotionSent) {
        return;
    }
    m_lastMotionSent = bits;
    const std::array<std::uint8_t, 7> message{kMessage,
                                              kReport,
                                              EditorReport::TapeMotion,
                                              static_cast<std::uint8_t>(bits),
                                              static_cast<std::uint8_t>(bits >> 8),
                                              static_cast<std::uint8_t>(bits >> 16),
                                              static_cast<std::uint8_t>(bits >> 24)};
    SessionMsg(0, message);
}

void CVtrEmulation::SendMark(std::uint8_t which, const VtrEmuTimecode& tc)
{
    // Back to the wire order, frames first, the reverse of FromWire. The message kind is kRequest,
    // so the plug-in gets the mark under the code it uses itself.
    const std::array<std::uint8_t, 7> message{kMessage, kRequest, which, tc[3], tc[2], tc[1], tc[0]};
    SessionMsg(0, message);
}

// Passes a timecode, from the device or from the simulated preroll, to the delay line with the
// field correction applied. An unchanged timecode is dropped unless force is set, as it is for the
// last one at a stop.
void CVtrEmulation::SendTimecodeToSession(VtrEmuTimecode timecode, bool force)
{
    for (std::uint8_t& byte : timecode) {
        // The top bit is no part of a BCD digit pair, and would spoil the comparison with
        // m_lastTc.
        byte &= 0x7F;
    }
    if (timecode == m_lastTc && !force) {
        return;
    }
    const bool playing = m_lastTmc == VTRCTL_PLAY || m_lastTmc == VTRCTL_RECORD;
    // A timecode that gets this far during play or record is what sets the playing bit; the
    // command alone does not.
    if (playing) {
        SetStatusBit(kPlayingBit, true);
        SendVtrStateToSession();
    }
    VtrEmuTimecode reported = timecode;
    // Only play and variable are corrected; in other motions, record among them, the timecode goes
    // out as it came.
    if (m_correction.fldOffset != 0 && (m_lastTmc == VTRCTL_PLAY || m_lastTmc == VTRCTL_VARIABLE)) {
        CPrerollSimulation clock;
        clock.SetRate(m_fps);
        clock.SetUp(timecode);
        // The simulation serves here as a converter from timecode to a count of fields. At an
        // m_fps of 50, 10:00:00:00 is 1800000, and an offset of 3 makes it 1800003, reported as
        // 10:00:00:01.
        const std::int32_t fields = clock.Position() + m_correction.fldOffset;
        // m_fps counts fields, so a day at 50 has 4320000 of them. An offset of -2 at midnight
        // gives 4319998, which is 23:59:59:24.
        const std::int32_t day = 24 * 3600 * m_fps;
        clock.SetUp({0, 0, 0, 0});
        // Forward from the start of the day by the shifted count, wrapping at midnight.
        const std::int32_t wrapped = ((fields % day) + day) % day;
        const std::int32_t perHour = 3600 * m_fps;
        const std::int32_t perMinute = 60 * m_fps;
        // Packs a value below 100 into two BCD digits: 59 becomes 0x59.
        const auto bcd = [](std::int32_t v) { return static_cast<std::uint8_t>((v / 10) << 4 | v % 10); };
        // Two fields make a frame, so the remainder within the second is halved for the frame
        // number.
        reported = {bcd(wrapped / perHour), bcd(wrapped % perHour / perMinute),
                    bcd(wrapped % perMinute / m_fps), bcd(wrapped % m_fps / 2)};
    }
    if (m_stopPending == 0) {
        m_delayLine.QueueOrSend(os::tickGet(), reported);
    }
    // Keeps the timecode before the correction, since that is what the next one is compared with.
    // It is stored even when a pending stop held the report back.
    m_lastTc = timecode;
}

// Takes a message from the device and turns it into status, motion, mark and timecode reports.
// Messages too short for their keyword or values are dropped.
void CVtrEmulation::SendMessage(ByteSpan message)
{
    if (message.size() < 4) {
        return;
    }
    constexpr std::uint8_t kLengthBits = 0x1F;
    // When the low five bits of the first byte are all set, the header is two bytes longer. A
    // first byte of 0x3F puts the keyword at index 5, one of 0x24 at index 3.
    const bool longForm = (message[0] & kLengthBits) == kLengthBits;
    const std::size_t at = longForm ? 5 : 3;
    if (message.size() <= at) {
        return;
    }
    const std::uint8_t keyword = message[at];
    const ByteSpan values = message.subspan(at + 1);
    const VideoLock lock;
    // During the simulated preroll the device's own feedback would contradict the simulated
    // timecode, so it is ignored, except for a record, which has to reach the session.
    if (m_preroll.Running()) {
        if (keyword == kTapeMotion && !values.empty() && values[0] == VTRCTL_RECORD) {
            m_lastTmc = VTRCTL_RECORD;
            if (m_lastTmcSent != VTRCTL_RECORD) {
                SendTapeMotionStateToSession(VTRCTL_RECORD);
                m_lastTmcSent = VTRCTL_RECORD;
            }
        }
        return;
    }
    if (values.empty()) {
        return;
    }
    switch (keyword) {
    case kTapeMotion: {
        const std::uint8_t v = values[0];
        // Any tape motion feedback clears the playing bit unless play or record is in force.
        if (m_lastTmc != VTRCTL_PLAY && m_lastTmc != VTRCTL_RECORD) {
            SetStatusBit(kPlayingBit, false);
            SendVtrStateToSession();
        }
        if (v == VTRCTL_STOP) {
            // A stop reported during shuttle, jog or variable is not taken as the end of that
            // motion, which stays in force until another command replaces it.
            if (m_lastTmc == VTRCTL_SHUTTLE || m_lastTmc == VTRCTL_JOG || m_lastTmc == VTRCTL_VARIABLE) {
                return;
            }
            // Has to be cleared before the next call, or the final timecode would be held back
            // with the others. The call is forced because that timecode may equal the last one.
            m_stopPending = 0;
            SendTimecodeToSession(m_curTc, true);
            m_lastTmc = m_lastTmcSent = VTRCTL_STOP;
            SendTapeMotionStateToSession(VTRCTL_STOP);
            return;
        }
        if (v == VTRCTL_RECORD) {
            m_lastTmc = VTRCTL_RECORD;
        }
        // What is reported is the motion in force, not the value the device sent; that value
        // counts only for stop and record.
        if (m_lastTmcSent != m_lastTmc) {
            SendTapeMotionStateToSession(m_lastTmc);
            m_lastTmcSent = m_lastTmc;
        }
        return;
    }
    case kTBar:
        // Feedback on the speed also confirms the motion it belongs to, so a motion not yet
        // reported goes out here.
        if (m_lastTmcSent != m_lastTmc) {
            SendTapeMotionStateToSession(m_lastTmc);
            m_lastTmcSent = m_lastTmc;
        }
        return;
    case kGoto:
        // 1 means the device is cued up, 0 that it is not; other values leave the bit alone.
        if (values[0] <= 1) {
            SendCueUpToSession(values[0] == 1);
        }
        return;
    case kInMark:
    case kOutMark: {
        const bool in = keyword == kInMark;
        // A mark counts as set only with mode 1 and all four time bytes. Anything else clears its
        // status bit but leaves the stored point, which InPoint and OutPoint can set again.
        const bool set = values[0] == 1 && values.size() >= 5;
        if (set) {
            VtrEmuTimecode& point = in ? m_inPoint : m_outPoint;
            std::memcpy(point.data(), values.data() + 1, 4);
            SendMark(in ? EditorRequest::InMark : EditorRequest::OutMark, point);
        }
        SetStatusBit(in ? kInMarkBit : kOutMarkBit, set);
        SendVtrStateToSession();
        return;
    }
    case kVtrState:
        // The timecode takes bytes 4 to 7 of the values, hence at least 8. m_curTc also supplies
        // the final timecode that a stop sends.
        if (values.size() >= 8) {
            std::memcpy(m_curTc.data(), values.data() + 4, 4);
            SendTimecodeToSession(m_curTc, false);
        }
        return;
    default:
        return;
    }
}

void CVtrEmulation::SendCueUpToSession(bool cued)
{
    SetStatusBit(kCuedUpBit, cued);
    SendVtrStateToSession();
}

// Sends what is due in the delay line, then advances a running preroll by one step and carries out
// what that step asks for. The order matters to the session: cue and motion changes go out before
// the timecode that belongs to them.
void CVtrEmulation::TickTrigger()
{
    const std::uint32_t now = os::tickGet();
    m_delayLine.LookAndSend(now);
    if (!m_preroll.Running()) {
        return;
    }
    const CPrerollSimulation::Step step = m_preroll.Tick(now, m_lastTmc, m_playDelay);
    if (step.cueUp) {
        SendCueUpToSession(true);
    }
    if (step.moving) {
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::preroll simulation start\n");
        }
        SendCueUpToSession(false);
    }
    if (step.sendMotion) {
        SendTapeMotionStateToSession(m_lastTmc);
        m_lastTmcSent = m_lastTmc;
    }
    if (step.clearPlaying) {
        SetStatusBit(kPlayingBit, false);
        SendVtrStateToSession();
    }
    if (step.queuePlay && m_pRequestIfc != nullptr) {
        // The motion is the one in force, so a variable given during the preroll is queued as
        // variable, not as play.
        const std::array<std::uint8_t, 1> motion{m_lastTmc};
        m_pRequestIfc->SendCommandEx(step.playTick, {m_device.cd, m_device.co}, Keyword{kTapeMotion}, motion,
                                     nullptr);
        if (Traces(1)) {
            DebugPrint("CVtrEmulation::TickTrigger: Play queued to %d (%d)!\n", step.playTick, now);
        }
    }
    if (step.report) {
        // Takes the same way as a timecode from the device, so the test for repeats, the field
        // correction and the delay line apply here too.
        SendTimecodeToSession(step.timecode, false);
    }
}

}  // namespace mixer
