// Speed commands, and the road of the device's status and time to the host.
#include "plugins/common/host_data.h"
#include "plugins/video_server/odetics.h"

#include <utility>

namespace vsrv {
namespace {

constexpr std::uint8_t kDiagFromHost = 0x01;
constexpr std::uint8_t kDiagFromPort = 0x04;
constexpr std::uint8_t kDiagOnlyTimes = 0x80;

}  // namespace

RetVal COdetics::MsgFromHost(ByteSpan data)
{
    const bool traced = (diagOut2 & kDiagFromHost) != 0;
    if (traced) {
        LogMessage("\nCOdetics::MsgFromHost", " %02X", data);
    }
    const RetVal result = COdecticsBase::MsgFromHost(data);
    if (result == kBadArgument && traced) {
        logPrintf("\nCOdetics::MsgFromHost illegal KW");
    }
    return result;
}

// The playlist is closed so that a later status cannot start or load another clip. A running list
// is ended at once: the host gets the entries collected so far, marked as the last, and
// HandleClipReturn drops ids that still arrive.
void COdetics::Stop()
{
    COdecticsBase::Stop();
    ClosePlaylist();
    if (m_listRunning) {
        EndListTransfer();
    }
}

// The first byte of the speed picks the command. Fast forward during a playlist means "go to the
// next clip", so it becomes a skip to the preview clip. The speed is kept because the transport
// status sent to the host repeats it.
void COdetics::Shuttle(const HostSpeed& speed)
{
    m_speed = speed;
    if (speed.front() == kRewindSpeed.front()) {
        MsgToPort(cmd::Rewind);
    } else if (speed.front() != kFastForwardSpeed.front()) {
        MsgToPort(
            Compose(IsReverse(speed) ? cmd::ShuttleReverse : cmd::ShuttleForward, ConvSpeedEStoSN(speed)));
    } else if (m_playlist) {
        AutoSkip();
    } else {
        MsgToPort(cmd::FastForward);
    }
}

void COdetics::Variable(const HostSpeed& speed)
{
    m_speed = speed;
    MsgToPort(
        Compose(IsReverse(speed) ? cmd::VariableReverse : cmd::VariableForward, ConvSpeedEStoSN(speed)));
}

RetVal COdetics::MsgFromPort(ByteSpan data)
{
    if ((diagOut2 & kDiagFromPort) != 0) {
        LogMessage("\nCOdetics::MsgFromPort", " %02X", data);
    }
    if (data.size() < kFramingSize) {
        return kBadArgument;
    }
    // Notices are taken out before the checksum test, so they do not add to the error count.
    if (data.front() == kNotice) {
        HandleNotice(ByteReader(data.subspan(1)));
        return kOk;
    }
    if (!HasValidChecksum(data)) {
        ++m_checksumErrors;
    }
    if (GroupOf(data.front()) == Group::SenseReturn) {
        HandleSenseReturn(data);
    } else if (GroupOf(data.front()) == Group::ClipReturn) {
        HandleClipReturn(data);
    }
    return kOk;
}

void COdetics::HandleNotice(ByteReader notice)
{
    switch (notice.Read<Notice>()) {
    case Notice::Connection:
        m_device.connected = notice.U8() != 0;
        if (m_device.connected) {
            TimecodeModePreset(0);
        }
        StatusUpdate(true);
        // After the status: the driver passes a time on only when it changes, and its first one may come
        // while the session is still being set up, so the host hears the times that stand along with the
        // connection; and it hears that the machine is gone before the end of its list, so that it can tell
        // that end from a whole one.
        if (m_device.connected) {
            TcToHost();
        } else {
            GiveUpClipQuestions();
        }
        break;
    case Notice::NoDataReturned:
        NoClipData(notice.Read<Command>());
        break;
    }
}

// A refused duration is passed on as "nothing", so the list goes on without it; a refused id
// request ends the list. Refusals that nobody is waiting for any more are ignored.
void COdetics::NoClipData(const Command& question)
{
    if (IsDurationRequest(question) && (m_listRunning || m_hostDuration)) {
        DurationFromServer(std::nullopt);
    } else if (IsListRequest(question) && m_listRunning) {
        EndListTransfer();
    }
}

// A machine that went away answers nothing more, so the host gets the end of its list now.
void COdetics::GiveUpClipQuestions()
{
    m_hostDuration.reset();
    if (m_listRunning) {
        EndListTransfer();
    }
}

void COdetics::HandleSenseReturn(ByteSpan message)
{
    const auto kind = static_cast<SenseReturn>(message[1]);
    if (Timecode* time = m_device.TimeOf(kind)) {
        DeviceReadings::TakeTime(*time, message);
        TcToHost();
    } else if (kind == SenseReturn::Status) {
        m_device.TakeStatus(message);
        StatusUpdate(false);
    }
}

void COdetics::TcToHost()
{
    // The device gives frames first and the host wants hours first: 01:02:03:04 comes in as 04 03
    // 02 01 and goes out as 01 02 03 04.
    const auto forHost = [](const Timecode& time) { return Reversed(WithoutFlags(time)); };
    const Timecode ltc = forHost(m_device.ltc);
    // Compared as a whole value, not as a bit: with 0x81 the times are not logged.
    if (diagOut2 == kDiagOnlyTimes) {
        LogMessage("\n sony", " %2X", m_device.ltc);
        LogMessage(", compl", " %2X", ltc);
    }
    MsgToHost(
        Compose(HostKind::Device, Topic::Timecodes, ltc, forHost(m_device.vitc), forHost(m_device.timer1)));
}

bool COdetics::DeviceFollowsCommands() const
{
    return m_device.connected && !m_device.Shows(status::Local);
}

// The force argument concerns the flags alone. A hidden stop returns before anything else is
// updated, so m_forceReport stays set for the next state that is shown, and a cue that completed
// meanwhile is still noticed then if the server keeps showing it.
void COdetics::StatusUpdate(bool force)
{
    VtrStatusToHost(force);
    const Letter state = StateOfDevice();
    if (state == Letter::Stop && HidesStop()) {
        return;
    }
    ReportState(state);
    FollowClipProgress();
    m_forceReport = false;
}

void COdetics::VtrStatusToHost(bool force)
{
    const DeviceFlags flags{m_device.connected,
                            m_device.Shows(status::Local),
                            m_device.Shows(status::ServoLock),
                            m_device.Shows(status::EndOfTape),
                            m_device.Shows(status::RecordInhibit),
                            m_device.Shows(status::ReferenceMissing),
                            m_device.Shows(status::TapeOut),
                            m_device.Shows(status::CueComplete)};
    // Here m_state is still the state from the previous update. While it differs from the last
    // command, the flags are repeated with every status, even if unchanged.
    if (force || m_forceReport || flags != m_reportedFlags || m_state != m_lastCommand) {
        m_reportedFlags = flags;
        MsgToHost(Compose(HostKind::Device, Topic::DeviceFlags, flags));
    }
}

// The first rule that matches wins. Winding also sets the speed that is reported.
Letter COdetics::StateOfDevice()
{
    struct Rule
    {
        StatusBit bit;
        Letter state;
        const HostSpeed* speed = nullptr;
    };

    // The order settles statuses with several bits set: Record with Play gives Record, Variable
    // with Play gives Variable, and Still with Play gives Stop. A rule without a speed leaves
    // m_speed at the last value, which HidesStop then compares.
    static constexpr Rule rules[] = {
        {status::Stop, Letter::Stop},
        {status::Variable, Letter::Variable},
        {status::Jog, Letter::Variable},
        {status::Preroll, Letter::Shuttle},
        {status::Still, Letter::Stop},
        {status::Record, Letter::Record},
        {status::Play, Letter::Play},
        {status::FastForward, Letter::Shuttle, &kFastForwardSpeed},
        {status::Rewind, Letter::Shuttle, &kRewindSpeed},
        {status::Shuttle, Letter::Shuttle},
    };
    for (const Rule& rule : rules) {
        if (m_device.Shows(rule.bit)) {
            m_speed = rule.speed != nullptr ? *rule.speed : m_speed;
            return rule.state;
        }
    }
    return Letter::Stop;
}

// With the option on, a stop is reported only if the last command can explain it: stop, play,
// record, or winding that has come to its end. After a step, a variable speed or a shuttle at an
// ordinary speed it is held back.
bool COdetics::HidesStop()
{
    const bool winding =
        m_lastCommand == Letter::Shuttle && (m_speed == kFastForwardSpeed || m_speed == kRewindSpeed);
    const bool stopIsReal = winding || m_lastCommand == Letter::Stop || m_lastCommand == Letter::Play ||
                            m_lastCommand == Letter::Record;
    return OptionHandler().OptionActive(kOptionHideStill) && !stopIsReal;
}

// A server shows stepping as variable speed, and some show both as play.
void COdetics::ReportState(Letter state)
{
    const bool stepping =
        m_lastCommand == Letter::Step && (state == Letter::Variable || state == Letter::Play);
    const bool varying = m_lastCommand == Letter::Variable && state == Letter::Play;
    m_state = stepping || varying ? m_lastCommand : state;
    // An unchanged state is sent again as long as it differs from the last command: after a play
    // command, each status that still shows stop is reported until play appears.
    if (m_forceReport || m_state != m_reportedState || m_state != m_lastCommand) {
        m_reportedState = m_state;
        TmcStatusToHost();
    }
}

void COdetics::TmcStatusToHost()
{
    MsgToHost(Compose(HostKind::Device, Topic::Transport, m_state, m_speed));
}

// Both bits are remembered on each call, because the steps below react to changes. A cue-complete
// bit left over from an earlier clip does not count: it has to go off and come on again.
void COdetics::FollowClipProgress()
{
    const bool wasCued = std::exchange(m_cueComplete, m_device.Shows(status::CueComplete));
    const bool hadPreview = std::exchange(m_previewLoaded, m_device.Shows(status::PreviewInPreset));

    if (m_cueRequested && m_cueComplete && !wasCued) {
        m_cueRequested = false;
        if (m_playlist) {
            // Only a playlist starts by itself; a clip that the host selected stays cued until a
            // play command comes.
            Play();
        }
        ReportLastSelectedID();
        ContinuePlaylist();
    }
    // The server has gone on to the preview clip.
    if (m_playlist && hadPreview && !m_previewLoaded) {
        // Must come before ContinuePlaylist, which overwrites the preview clip with the next line.
        // In a playlist of A and B, B becomes the start clip here, the read then meets the end and
        // closes the file, and B is reported.
        m_startClip = m_previewClip;
        ContinuePlaylist();
        ReportLastSelectedID();
    }
}

}  // namespace vsrv
