// What a VTR control's plug-in reports: the machine's flags, timecodes and motion go into the operational
// block; clip answers go to the panel that asked for them; option answers are stored.
#include <utility>
#include <vector>

#include "mixer/base/bytes.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/devices/vtr_control/vtr_ctl.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

enum class ReportKind : std::uint8_t
{
    Device = 0x03,
    Options = 0x09,
};

enum class DeviceReport : std::uint8_t
{
    ClipAnswer = 0x00,
    Flags = 0x01,
    Timecodes = 0x02,
    Transport = 0x03,
};

// What the machine executes, by the letter of its command.
enum class Motion : std::uint8_t
{
    Stop = 0x41,
    Variable = 0x42,
    Play = 0x43,
    Shuttle = 0x46,
    Record = 0x4B,
};

enum class ClipAnswer : std::uint8_t
{
    List = 0x50,
    Duration = 0x52,
    StartResult = 0x53,
    ActiveClip = 0x54,
};

// The first byte of a winding speed: full speed forward and backward.
constexpr std::uint8_t kFastForwardSpeed = 0x7F;
constexpr std::uint8_t kRewindSpeed = 0x80;
constexpr std::size_t kTracedBytes = 6;

// The duration of a clip comes frames first; the panels read it hours first, without the flag bits.
BcdTime HoursFirst(const BcdTime& framesFirst)
{
    return CWuvVtrDev::MaskTimecode({framesFirst[3], framesFirst[2], framesFirst[1], framesFirst[0]});
}

void AppendName(std::vector<std::uint8_t>& answer, std::string_view name)
{
    answer.push_back(static_cast<std::uint8_t>(name.size()));
    answer.insert(answer.end(), name.begin(), name.end());
}

void AppendTime(std::vector<std::uint8_t>& answer, const BcdTime& time)
{
    answer.insert(answer.end(), time.begin(), time.end());
}

}  // namespace

void CVtrCtl::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    if (Traces(1)) {
        std::array<std::uint8_t, kTracedBytes> shown{};
        std::copy_n(data.begin(), std::min(data.size(), shown.size()), shown.begin());
        os::printf("CVtrCtl::SessionMsgCallback: %02x %02x %02x %02x %02x %02x\n", shown[0], shown[1],
                   shown[2], shown[3], shown[4], shown[5]);
    }
    if (typeId != kSession) {
        return;
    }
    ByteReader reader(data);
    const auto kind = static_cast<ReportKind>(reader.U8());
    if (!reader.Ok()) {
        return;
    }
    if (kind == ReportKind::Options) {
        m_options.Receive(data);
        return;
    }
    if (kind != ReportKind::Device) {
        return;
    }
    switch (static_cast<DeviceReport>(reader.U8())) {
    case DeviceReport::Flags:
        TakeFlags(reader);
        break;
    case DeviceReport::Timecodes:
        TakeTimecodes(reader);
        break;
    case DeviceReport::Transport:
        TakeTransport(reader);
        break;
    case DeviceReport::ClipAnswer:
        TakeClipAnswer(reader);
        break;
    }
}

void CVtrCtl::TakeFlags(ByteReader reader)
{
    const auto flags = reader.Read<std::array<std::uint8_t, 8>>();
    if (!reader.Ok()) {
        return;
    }
    TVtrCtlOperational& block = *ptVtrCtl;
    block.connected = flags[0];
    block.local = flags[1];
    block.locked = flags[2];
    block.eot = flags[3];
    block.recordInhibit = flags[4];
    block.referenceMissing = flags[5];
    block.cassetteOut = flags[6];
    block.cueUpDone = flags[7];
    SetFeedbackBit(VtrKeyword::VtrState);
    // A machine that went away in the middle of a clip list may never send its last part: the request is
    // given up, so that the next one is not refused as busy for as long as the session lasts, and the panel
    // that asked hears that its list is not whole. Nor does the machine report the end of a goto, which would
    // keep the levers from driving it once it is back.
    if (block.connected == 0) {
        GiveUpFileRequest(ListCut::MachineGone);
        EndCueUp();
    }
}

// A plug-in that reports one time gives it for all three; one that reports the time code, the vertical-
// interval time code and the timer, each hours first, gives each its own.
void CVtrCtl::TakeTimecodes(ByteReader reader)
{
    const auto tc = reader.Read<BcdTime>();
    if (!reader.Ok()) {
        return;
    }
    TVtrCtlOperational& block = *ptVtrCtl;
    block.tc = tc;
    block.vitc = tc;
    block.tt = tc;
    const auto vitc = reader.Read<BcdTime>();
    const auto timer = reader.Read<BcdTime>();
    if (reader.Ok()) {
        block.vitc = vitc;
        block.tt = timer;
    }
    SetFeedbackBit(VtrKeyword::VtrState);
}

// What the machine does after it acted: the motion the panels see, read against the command that was given.
void CVtrCtl::TakeTransport(ByteReader reader)
{
    const auto motion = static_cast<Motion>(reader.U8());
    const auto speed = reader.Read<std::array<std::uint8_t, 3>>();
    if (!reader.Ok()) {
        return;
    }
    const std::uint32_t top = speed[0] >= 0x80 ? 0xFF000000U : 0;
    const auto signedSpeed = static_cast<std::int32_t>(top | std::uint32_t{speed[0]} << 16 |
                                                       std::uint32_t{speed[1]} << 8 | speed[2]);
    TVtrCtlOperational& block = *ptVtrCtl;
    block.speed = signedSpeed;
    switch (motion) {
    case Motion::Stop:
        block.tmcState = VTRCTL_STOP;
        ClearMotionFlags();
        break;
    case Motion::Variable:
        if (JogActive()) {
            block.tmcState = VTRCTL_JOG;
        } else if (RevPlayActive() && signedSpeed == -kVtrNormalSpeed) {
            block.tmcState = VTRCTL_REV_PLAY;
        } else {
            block.tmcState = VTRCTL_VARIABLE;
        }
        break;
    case Motion::Play:
        block.tmcState = VTRCTL_PLAY;
        ClearMotionFlags();
        break;
    case Motion::Shuttle:
        if (CueUpInProgress()) {
            block.tmcState = VTRCTL_SHUTTLE;
        } else if (speed[0] == kFastForwardSpeed) {
            block.tmcState = VTRCTL_FAST_FORWARD;
        } else if (speed[0] == kRewindSpeed) {
            block.tmcState = VTRCTL_REWIND;
        } else {
            block.tmcState = VTRCTL_SHUTTLE;
        }
        ClearMotionFlags();
        break;
    case Motion::Record:
        block.tmcState = VTRCTL_RECORD;
        ClearMotionFlags();
        break;
    }
    SetFeedbackBits({VtrKeyword::VtrState, VtrKeyword::Tmc});
    // A machine that cues winds; anything else means that the goto is over.
    if (CueUpInProgress() && motion != Motion::Shuttle) {
        EndCueUp();
    }
}

void CVtrCtl::TakeClipAnswer(ByteReader reader)
{
    const auto answer = static_cast<ClipAnswer>(reader.U8());
    if (!reader.Ok() || RequesterAddress() == 0) {
        return;
    }
    std::vector<std::uint8_t> value;
    switch (answer) {
    case ClipAnswer::List: {
        const std::uint8_t count = reader.U8();
        const std::uint8_t more = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        value = {0, more};
        std::uint8_t whole = 0;
        for (; whole < count; ++whole) {
            const std::string_view name = reader.CountedText();
            const auto length = reader.Read<BcdTime>();
            if (!reader.Ok()) {
                break;
            }
            AppendName(value, name);
            AppendTime(value, HoursFirst(length));
        }
        value[0] = whole;
        AnswerRequester(VtrKeyword::FileID, value);
        if (more == 0) {
            EndFileRequest();
            TellListCutShort();
        }
        return;
    }
    case ClipAnswer::Duration: {
        const std::string_view name = reader.CountedText();
        const auto duration = reader.Read<BcdTime>();
        if (!reader.Ok()) {
            return;
        }
        value = {0};
        AppendName(value, name);
        AppendTime(value, HoursFirst(duration));
        AnswerRequester(VtrKeyword::Duration, value);
        return;
    }
    case ClipAnswer::StartResult: {
        const std::uint8_t result = reader.U8();
        if (reader.Ok()) {
            AnswerRequester(VtrKeyword::StartFile, BytesOf(result));
        }
        return;
    }
    case ClipAnswer::ActiveClip: {
        const std::string_view name = reader.CountedText();
        if (!reader.Ok()) {
            return;
        }
        value = {0};
        AppendName(value, name);
        AnswerRequester(VtrKeyword::ActiveFilename, value);
        return;
    }
    }
}

// Ends a clip list that is still on its way; the panel that asked is told at once, since the machine or the
// session that would send the rest is gone. A part that still comes goes to that panel as before.
void CVtrCtl::GiveUpFileRequest(ListCut why)
{
    if (!FileRequestBusy()) {
        return;
    }
    EndFileRequest();
    m_listCut = why;
    TellListCutShort();
}

// A list that ended early looks whole on the wire, so the panel that asked is told that it is not.
void CVtrCtl::TellListCutShort()
{
    const ListCut why = std::exchange(m_listCut, ListCut::No);
    if (why == ListCut::No || RequesterAddress() == 0) {
        return;
    }
    const char* text = "The clip list was cut short by a stop. Ask again for all clips.";
    if (why == ListCut::MachineGone) {
        text = "The clip list was cut short: the machine went away. Ask again for all clips.";
    } else if (why == ListCut::SessionEnded) {
        text = "The clip list was cut short: the session ended. Ask again for all clips.";
    }
    CWarningDialog dialog;
    dialog.New(0, "USER INFO", "Clip list", text);
    dialog.Execute(RequesterAddress());
}

void CVtrCtl::AnswerRequester(Keyword keyword, ByteSpan value)
{
    if (m_pCommandSender == nullptr || RequesterAddress() == 0) {
        return;
    }
    if (m_pCommandSender->New(AC_ANSWER, m_tCdCo, keyword, value)) {
        m_pCommandSender->DoSendTo(RequesterAddress());
    }
}

}  // namespace mixer
