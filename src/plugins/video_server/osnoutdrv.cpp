#include "plugins/video_server/osnoutdrv.h"

#include "framework/base/tasks.h"
#include "framework/serial/port_drv.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <utility>

namespace vsrv {
namespace {

constexpr auto NOP = static_cast<std::uint8_t>(PortControl::NOP);

constexpr int kAnswerTicks = 2;
constexpr int kBytePauseTicks = 2;
constexpr int kTimeOutsUntilLost = 6;

// A server may look a while for the next clip, but one that says nothing about its clips for a second will
// not: the list is given up, so that the operator can ask again.
constexpr int kClipAnswerSeconds = 1;

// With a higher count nibble an answer has its length in a byte of its own, unless it is the status.
constexpr std::uint8_t kMaxPlainCount = 9;
constexpr std::size_t kExtendedLengthIndex = 3;
constexpr std::size_t kExtendedFramingSize = 5;

constexpr std::uint8_t kSenseLtc = 0x01;
constexpr std::uint8_t kSenseTimer1 = 0x04;

// When each poll is due on the tick counter.
struct Rhythm
{
    bool IsDue(int tick) const { return tick % period == phase; }

    int period = 1;
    int phase = 0;
};

constexpr int kTickCounterPeriod = 10000;
constexpr Rhythm kStatusPoll{6, 0};
constexpr Rhythm kTimerPoll{20, 4};
constexpr Rhythm kLtcPoll{10, 1};

constexpr std::uint8_t kDiagStatus = 0x01;
std::uint8_t osnoutdrvDiag = 0;
SHELL_VARIABLE(osnoutdrvDiag, "not 0: log the bytes on the 9-pin lines; 1 also the status requests");

}  // namespace

Cosnoutdrv::Cosnoutdrv(std::uint32_t portRef) : CProtocolDrv(portRef, myVersion)
{
    if (PortDrv() != nullptr) {
        ConfigurePort();
        TriggerEnable(true, 1, false);
    }
}

void Cosnoutdrv::ConfigurePort()
{
    PortDrv()->SetPortParam({.parity = kParityOdd,
                             .baudRate = 38400,
                             .open = PortDrv()->GetPortParam().open,
                             .trep = 0,
                             .autoRts = true,
                             .autoCts = true});
    PortDrv()->InitPort(true);
}

int Cosnoutdrv::AddPlugIn(std::uint32_t portRef)
{
    new Cosnoutdrv(portRef);
    return kOk;
}

int Cosnoutdrv::TxMessage(ByteSpan msg)
{
    if (osnoutdrvDiag != 0) {
        LogMessage("\nT", " %2X", msg);
    }
    if (ByteAt(msg, 0) == NOP) {
        return 0;
    }
    const IntLockGuard lock;
    if (m_answerTicksLeft != 0) {
        m_messageHeld = true;
        return kKeepQueued;
    }
    m_answerTicksLeft = kAnswerTicks;
    m_lastCommand = ByteReader(msg).Read<Command>();
    if (IsClipQuestion(m_lastCommand)) {
        m_clipQuestion = m_lastCommand;
        m_clipTicksLeft = kClipAnswerSeconds * os::sysClkRateGet();
    }
    PortDrv()->OutMsgToPort(msg);

    if (GroupOf(m_lastCommand[0]) == Group::TransportControl) {
        if ((osnoutdrvDiag & kDiagStatus) != 0) {
            logPrintf("#TRANSPORT_CONTROL ");
        }
        // The device gets five ticks to act before its status is asked for.
        m_statusRequested = true;
        m_tickCounter = 1;
    }
    return static_cast<int>(msg.size());
}

// Answered or not, the line is free for the message that waits at the port.
void Cosnoutdrv::EndCommand()
{
    m_answerTicksLeft = 0;
    if (std::exchange(m_messageHeld, false)) {
        PortDrv()->MsgToPort(PortControl::NOP);
    }
}

// Only an answer that parses tells that the machine is there: garbage, or half a message, is a miss like
// silence, so that a machine that babbles is not shown connected with a state and a time that stand still.
int Cosnoutdrv::RxBytes(ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        RxByte(byte);
    }
    m_rxTicksLeft = m_rxCount != 0 ? kBytePauseTicks : 0;
    return 0;
}

void Cosnoutdrv::RxByte(std::uint8_t byte)
{
    if (m_rxCount == m_rxBuffer.size()) {
        m_rxCount = 0;
        logPrintf("\nCosnoutdrv::RxBytes receive buf overflow %d", 0);
    }
    if (m_rxCount == 0) {
        const bool plain = CountOf(byte) <= kMaxPlainCount || m_lastCommand == cmd::StatusSense;
        m_expectedSize = plain ? CountOf(byte) + kFramingSize : 0;
    } else if (m_rxCount == kExtendedLengthIndex && m_expectedSize == 0) {
        m_expectedSize = byte + kExtendedFramingSize;
    }
    m_rxBuffer[m_rxCount++] = byte;
    if (m_rxCount == m_expectedSize) {
        HandleAnswer(ByteSpan(m_rxBuffer).first(m_rxCount));
        m_rxCount = 0;
    }
}

void Cosnoutdrv::HandleAnswer(ByteSpan answer)
{
    if (osnoutdrvDiag != 0) {
        LogMessage("\nR", " %2X", answer);
    }
    EndCommand();
    if (!HasValidChecksum(answer)) {
        LogMessage("\nCosnoutdrv::RxBytes wrong checksum\nR", " %2X", answer);
        CountMiss();
        return;
    }
    const Group group = GroupOf(answer[0]);
    if (group != Group::Reply && group != Group::SenseReturn && group != Group::ClipReturn) {
        LogMessage("\nCosnoutdrv::RxBytes msg parsing error\nR", " %2X", answer);
        CountMiss();
        return;
    }
    m_timeOutsInARow = 0;
    m_device.connected = true;
    switch (group) {
    case Group::Reply:
        HandleReply(static_cast<Reply>(answer[1]));
        break;
    case Group::SenseReturn:
        if (IsNews(answer)) {
            PortDrv()->MsgToMta(answer);
        }
        break;
    case Group::ClipReturn:
        m_clipTicksLeft = 0;
        PortDrv()->MsgToMta(answer);
        break;
    default:
        break;
    }
}

void Cosnoutdrv::CountMiss()
{
    m_timeOutsInARow = std::min(m_timeOutsInARow + 1, kTimeOutsUntilLost);
    if (m_timeOutsInARow == kTimeOutsUntilLost) {
        m_device.connected = false;
    }
}

void Cosnoutdrv::HandleReply(Reply reply)
{
    if (reply == Reply::Nak) {
        logPrintf("\nCosnoutdrv::RxBytes NAK");
    }
    if (reply == Reply::Ack || reply == Reply::Nak) {
        NotifyUnknownCommands();
    }
}

// A clip list waits for each answer, so its session must hear that none will come.
void Cosnoutdrv::NotifyUnknownCommands()
{
    if (IsClipQuestion(m_lastCommand)) {
        m_clipTicksLeft = 0;
        NotifyNoData(m_lastCommand);
    }
}

void Cosnoutdrv::NotifyNoData(const Command& question)
{
    PortDrv()->MsgToMta(Compose(kNotice, Notice::NoDataReturned, question));
}

bool Cosnoutdrv::IsNews(ByteSpan senseReturn)
{
    const auto kind = static_cast<SenseReturn>(senseReturn[1]);
    if (Timecode* time = m_device.TimeOf(kind)) {
        return DeviceReadings::TakeTime(*time, senseReturn);
    }
    if (kind == SenseReturn::Status) {
        if ((osnoutdrvDiag & kDiagStatus) != 0) {
            logPrintf("#STATUS_DATA%X ", m_forwardNextStatus);
        }
        const bool changed = m_device.TakeStatus(senseReturn);
        return std::exchange(m_forwardNextStatus, false) || changed;
    }
    return kind != SenseReturn::LtcUserBits && kind != SenseReturn::VitcUserBits;
}

int Cosnoutdrv::Trigger()
{
    if (PortDrv() == nullptr) {
        logPrintf("\nTrigger: portDrvPt==NULL");
        return 0;
    }
    m_tickCounter = (m_tickCounter + 1) % kTickCounterPeriod;
    const bool lineFree = CountDownTimeOuts();
    if (ClipQuestionExpired()) {
        NotifyNoData(m_clipQuestion);
    }
    ReportConnection();
    if (lineFree) {
        Poll();
    }
    return 0;
}

// Tells whether no command is in flight or about to be.
bool Cosnoutdrv::CountDownTimeOuts()
{
    const IntLockGuard lock;
    const bool messageWaits = m_messageHeld;
    if (m_answerTicksLeft > 0 && --m_answerTicksLeft == 0) {
        CountMiss();
        EndCommand();
    }
    if (m_rxTicksLeft > 0 && --m_rxTicksLeft == 0) {
        m_rxCount = 0;
    }
    return m_answerTicksLeft == 0 && !messageWaits;
}

bool Cosnoutdrv::ClipQuestionExpired()
{
    const IntLockGuard lock;
    return m_clipTicksLeft > 0 && --m_clipTicksLeft == 0;
}

// Not at once, because the session is still being set up when the driver starts.
void Cosnoutdrv::ReportConnection()
{
    if (m_reportDelay > 0) {
        --m_reportDelay;
    } else if (m_device.connected != m_reportedConnected) {
        m_reportedConnected = m_device.connected;
        PortDrv()->MsgToMta(Compose(kNotice, Notice::Connection, m_reportedConnected));
    }
}

void Cosnoutdrv::Poll()
{
    if (kStatusPoll.IsDue(m_tickCounter)) {
        StatusSenseCmd();
        if (std::exchange(m_statusRequested, false)) {
            m_forwardNextStatus = true;
        }
        if ((osnoutdrvDiag & kDiagStatus) != 0) {
            logPrintf("#StatusSenseCmd%X ", m_forwardNextStatus);
        }
    } else if (kTimerPoll.IsDue(m_tickCounter)) {
        CurrentTimeSenseCmd(true);
    } else if (kLtcPoll.IsDue(m_tickCounter)) {
        CurrentTimeSenseCmd(false);
    }
}

void Cosnoutdrv::StatusSenseCmd()
{
    SonyMsgToPort(Compose(cmd::StatusSense, DeviceReadings::kStatusBytes));
}

void Cosnoutdrv::CurrentTimeSenseCmd(bool timer)
{
    SonyMsgToPort(Compose(cmd::CurrentTimeSense, timer ? kSenseTimer1 : kSenseLtc));
}

void Cosnoutdrv::SonyMsgToPort(ByteSpan message)
{
    if (const std::optional<Bytes> framed = Framed(message)) {
        PortDrv()->MsgToPort(*framed);
        return;
    }
    logPrintf("\nCBVW75::SonyMsgToPort wrong message size %d (%2X %2X %2X)",
              static_cast<int>(message.size()) + 1, ByteAt(message, 0), ByteAt(message, 1),
              ByteAt(message, 2));
}

}  // namespace vsrv
