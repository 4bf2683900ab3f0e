#include "framework/serial/port_diagnostics.h"

#include "framework/base/hex_bytes.h"
#include "framework/base/log.h"
#include "framework/base/msg_trace.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"
#include "platform/kernel/event_log.h"

#include <algorithm>

namespace rse {

namespace {

// Bits of diagStat.
constexpr std::uint8_t kDiagQueued = 0x02;
constexpr std::uint8_t kDiagTransferred = 0x04;
constexpr std::uint8_t kDiagEvents = 0x08;
constexpr std::uint8_t kDiagShort = 0x10;
constexpr std::uint8_t kDiagReceived = 0x20;
constexpr std::uint8_t kDiagDelivered = 0x40;  // also the control codes
constexpr std::uint8_t kDiagCallback = 0x80;

constexpr std::uint8_t kAllPorts = 0xFF;
constexpr std::uint8_t kNoPort = 0xFF;
constexpr std::uint8_t kLastLedPort = 15;
constexpr std::uint16_t kPortLeds = 0x00F0;
constexpr std::size_t kMaxListed = 50;
constexpr std::size_t kMaxSimulated = 54;

// The port reference is added to each event id.
constexpr int kInitBeginEvent = 100;
constexpr int kInitEndEvent = 120;

struct PointInfo
{
    std::uint8_t diagBit;
    std::uint16_t led;
    int event;
    const char* longForm;  // prints tick, port and length, or the first of these
    const char* shortForm;
};

// In the order of PortPoint.
constexpr PointInfo kPoints[] = {
    {kDiagQueued, 0x8000, 140, "\n%d CPortDrv::MsgToPort %d len %d msg: ", "\noP-Queue;%d;%d;"},
    {kDiagTransferred, 0x4000, 180, "\n%d CPortDrv::TransferMsgToPort %d len %d msg: ", "\noP-IoCtl;%d;%d;"},
    {kDiagCallback, 0x2000, 0, " P %d"},
    {kDiagCallback, 0x1000, 0, " G %d"},
    {kDiagReceived, 0x0800, 160, "\n%d CPortDrv::MsgToMta %d msg: ", "\niP-Queue;%d;%d;"},
    {kDiagDelivered, 0, 0, "\n%d CPortDrv::RxTask msg to CEP %d msg ", "\niP-CEP;%d;%d;"},
};

std::uint8_t diagStat = 0;
std::uint8_t diagPort = 0;
bool diagAscii = false;
std::uint8_t msgTracePort = kNoPort;
bool ledDiag = false;
std::uint8_t ledPort = kAllPorts;  // port reference - 1

CMsgTrace MakeTrace()
{
    constexpr int kEntries = 200;
    constexpr int kBytes = 2000;
    constexpr int kBytesPerEntry = 15;
    CMsgTrace trace(kEntries, kBytes, kBytesPerEntry);
    trace.InfoFormat(0, " port ", "  %2d  ");
    trace.InfoFormat(1, " time  ", "%6d ");
    return trace;
}

CMsgTrace msgTrace = MakeTrace();
SHELL_COMMAND_AS(
    "EnablePortTrace", +[] { msgTrace.Enable(); }, "record the port chosen with PortTracePort");
SHELL_COMMAND_AS(
    "DisablePortTrace", +[] { msgTrace.Disable(); }, "stop recording the port");
SHELL_COMMAND_AS(
    "ShowPortTrace", +[] { msgTrace.Show(); }, "print the record of the port");
SHELL_COMMAND_AS(
    "ClearPortTrace", +[] { msgTrace.Clear(); }, "forget the record of the port");

bool IsOn(std::uint8_t bit)
{
    return (diagStat & bit) != 0;
}

bool LedsAreOurs()
{
    return ledDiag && GetLEDTestOutMode() == LedTestMode::PortDriver;
}

// The callback's output is too dense to be of use for more than one port.
bool CallbackTraced(std::uint32_t portRef)
{
    return IsOn(kDiagCallback) && diagPort == portRef;
}

void LogMessage(const PointInfo& point, std::uint32_t portRef, ByteSpan msg)
{
    const ByteSpan listed = msg.first(std::min(msg.size(), kMaxListed));
    if (point.diagBit == kDiagCallback) {
        logPrintf(point.longForm, Now());
        LogBytes(" %02X", listed);
    } else if (IsOn(kDiagShort)) {
        logPrintf(point.shortForm, Now(), portRef);
        LogBytes("%02X", listed);
        logPrintf(";");
    } else {
        logPrintf(point.longForm, Now(), portRef, static_cast<int>(msg.size()));
        for (const std::uint8_t byte : listed) {
            if (diagAscii && point.diagBit == kDiagTransferred) {
                logPrintf("%c", byte == '\t' ? ',' : byte);
            } else {
                logPrintf("%02X ", byte);
            }
        }
    }
    if (listed.size() < msg.size()) {
        logPrintf(" ??? ");
    }
}

bool IsLogged(const PointInfo& point, std::uint32_t portRef)
{
    if (point.diagBit == kDiagCallback) {
        return CallbackTraced(portRef);
    }
    return IsOn(point.diagBit) && (diagPort == portRef || diagPort == kAllPorts);
}

const char* NameOf(PortControl control)
{
    switch (control) {
    case PortControl::NOP:
        return "NOP";
    case PortControl::TX_MESSAGE_DOES_NOT_SEND:
        return "TX_MESSAGE_DOES_NOT_SEND";
    case PortControl::TX_MESSAGE_SENDS:
        return "TX_MESSAGE_SENDS";
    case PortControl::TX_MESSAGE_CLEAR_TIMEOUT:
        return "TX_MESSAGE_CLEAR_TIMEOUT";
    }
    return "?";
}

// Protocol drivers count on not being interrupted while they receive.
void SimulateEvent(std::uint8_t port, os::SerialCode event, ByteBuffer bytes)
{
    os::DevDrvrParam block{.portRef = port,
                           .code = event,
                           .data = bytes.data(),
                           .length = static_cast<std::int32_t>(bytes.size())};
    const TaskLockGuard noSwitch;
    const IntLockGuard noTick;
    CPortDrv::PortDrvCallback(&block);
}

}  // namespace

PortActivity::PortActivity(PortPoint point, std::uint32_t portRef, ByteSpan msg)
{
    const PointInfo& info = kPoints[static_cast<int>(point)];
    m_led = info.led;
    if (m_led != 0 && LedsAreOurs() && (ledPort == portRef - 1 || ledPort == kAllPorts)) {
        LEDTestOut(kPortLeds, static_cast<std::uint16_t>((((portRef - 1) << 4) & kPortLeds) | m_led));
    }
    if (info.event != 0 && IsOn(kDiagEvents)) {
        os::wvEvent(info.event + static_cast<int>(portRef));
    }
    if (IsLogged(info, portRef)) {
        LogMessage(info, portRef, msg);
    }
}

PortActivity::~PortActivity()
{
    if (LedsAreOurs()) {
        LEDTestOut(m_led, 0);
    }
}

bool PortErrorsWanted()
{
    return diagStat != 0;
}

void MarkPortInit(std::uint32_t portRef, bool begin)
{
    if (IsOn(kDiagEvents)) {
        const std::string_view text = begin ? "INIT" : "end";
        os::wvEvent((begin ? kInitBeginEvent : kInitEndEvent) + static_cast<int>(portRef), text.data(),
                    text.size());
    }
}

void LogPortControl(std::uint32_t portRef, PortControl control)
{
    if (IsOn(kDiagDelivered)) {
        logPrintf("CPortDrv::MsgToPort (port:%d) %s received.\n", static_cast<int>(portRef), NameOf(control));
    }
}

void LogLineEvent(std::uint32_t portRef, os::SerialCode event)
{
    if (!CallbackTraced(portRef)) {
        return;
    }
    switch (event) {
    case os::SerialCode::BreakReceived:
        logPrintf(" B %d", Now());
        break;
    case os::SerialCode::ParityError:
        logPrintf(" PA %d", Now());
        break;
    case os::SerialCode::FramingError:
        logPrintf(" FA %d", Now());
        break;
    case os::SerialCode::Overrun:
        logPrintf(" OV %d", Now());
        break;
    default:
        logPrintf(" ?");
        break;
    }
}

void TracePortMsg(const char* label, std::uint32_t portRef, ByteSpan msg)
{
    if (portRef == msgTracePort) {
        msgTrace.Write(label, {static_cast<int>(portRef), Now()}, msg);
    }
}

void PortTracePort(std::uint8_t port)
{
    msgTracePort = port;
}
SHELL_COMMAND(PortTracePort, "port  choose the port that EnablePortTrace records");

void SetPortDrvDiag(std::uint8_t mode, std::uint8_t port, bool ascii)
{
    os::printf("\n mode:\n  bit1 - Msg to Port queue entry\n  bit2 - Msg to Port (IOCTL)\n  bit3 - wvevents"
               "\n  bit4 - short output\n  bit5 - Msg to MTA queue entry\n  bit6 - Msg to MTA"
               "\n  bit7 - ISR callback outputs");
    os::printf("\n port:\n  0 = off\n  0xff = all ports\n  1..15 = port filter");
    diagPort = port;
    diagAscii = ascii;
    diagStat = mode;
    os::printf("logPrint is enabled ");
    logPrintEnable();
    if (IsOn(kDiagEvents)) {
        os::printf("\n\nevent numbers: \n100+port = init port start\n120+port = init port end"
                   "\n140+port = MsgToPort\n160+port = MsgToMta\n180+port = TransferMsgToPort\n");
    }
}
SHELL_COMMAND(SetPortDrvDiag, "mode, port, ascii  log the traffic of the serial ports");

void PortDrvLEDDiag(bool on, std::uint8_t port)
{
    os::printf("\nPortDrvLEDDiag(sw,port)\n  sw: 0=off,1=on\n  port: 1...15, else all ports\n");
    if (on) {
        BeginLedTest(LedTestMode::PortDriver);
        os::printf("\n+-TOP LED-----------------------+---------------+-----------+-----------+"
                   "\n|  Msg   |Tranfer|Callb.|Callb. | Msg  | -- X --|   PORT-1  | --- X --- |"
                   "\n| to Port|to Port| Put  |RxBytes|to Mta|  |  |  |  |  |  |  |  |  |  |  |"
                   "\n+-------------------------------+---------------+-----------+-----------+");
    } else {
        SetLEDTestOutMode(LedTestMode::Off);
    }
    ledDiag = on;
    ledPort = port >= 1 && port <= kLastLedPort ? static_cast<std::uint8_t>(port - 1) : kAllPorts;
}
SHELL_COMMAND(PortDrvLEDDiag, "on, port  show the activity of a serial port on the LEDs");

void SimulateCmdFromPort(std::uint8_t port, const char* text)
{
    constexpr std::string_view kBreak = "BREAK";
    std::string_view rest = text != nullptr ? text : "";
    if (const std::size_t position = rest.find(kBreak); position != std::string_view::npos) {
        rest.remove_prefix(position + kBreak.size());
        SimulateEvent(port, os::SerialCode::BreakReceived, {});
    }
    std::vector<std::uint8_t> bytes = ParseHexBytes(rest, kMaxSimulated);
    if (!bytes.empty()) {
        SimulateEvent(port, os::SerialCode::Received, bytes);
    }
}
SHELL_COMMAND(SimulateCmdFromPort, "port, \"[BREAK] hex bytes\"  act as if the port had received them");

void SimulateCmdToPort(std::uint8_t port, const char* text)
{
    const std::vector<std::uint8_t> bytes = ParseHexBytes(text != nullptr ? text : "", kMaxSimulated);
    CPortDrv* driver = CPortDrv::GetInstance(port);
    if (driver != nullptr && !bytes.empty()) {
        driver->MsgToPort(bytes);
    }
}
SHELL_COMMAND(SimulateCmdToPort, "port, \"hex bytes\"  queue them for transmission");

}  // namespace rse
