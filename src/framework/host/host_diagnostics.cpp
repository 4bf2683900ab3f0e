#include "framework/host/host_diagnostics.h"

#include "framework/base/log.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"
#include "platform/kernel/event_log.h"

namespace rse {

HostMsgFilter msgFilter;

int extTest = 0;
SHELL_VARIABLE(extTest, "1 makes the host agent build every message in its pool");

namespace {

// Bits of hostMsgDiag.
constexpr std::uint8_t kPrintSent = 0x01;
constexpr std::uint8_t kPrintSentBytes = 0x02;
constexpr std::uint8_t kPrintQueueMessages = 0x04;
constexpr std::uint8_t kPrintReceived = 0x10;
constexpr std::uint8_t kPrintReceivedBytes = 0x20;
constexpr std::uint8_t kTimingEvents = 0x40;
constexpr std::uint8_t kShortForm = 0x80;

std::uint8_t hostMsgDiag = 0;
SHELL_VARIABLE(hostMsgDiag, "see SetHostDiag");

bool hostMsgAscii = false;
SHELL_VARIABLE(hostMsgAscii, "print queue messages to the host as text");

bool ledDiag = false;

bool IsOn(std::uint8_t bit)
{
    return (hostMsgDiag & bit) != 0;
}

const char* Preposition(HostDirection direction)
{
    return direction == HostDirection::ToHost ? "to" : "from";
}

}  // namespace

bool HostMsgFilter::Passes(const HapMsg& msg) const
{
    return (session == 0 || session == msg.GetSession()) &&
           (type == wire::HapType::None || type == msg.GetType());
}

void MarkHostEvent(HostEvent event, ByteSpan data)
{
    if (IsOn(kTimingEvents)) {
        os::wvEvent(static_cast<int>(event), data.data(), data.size());
    }
}

void PrintHostMsg(HostDirection direction, const HapMsg& msg)
{
    const bool sent = direction == HostDirection::ToHost;
    if (!IsOn(sent ? kPrintSent : kPrintReceived) || !msgFilter.Passes(msg)) {
        return;
    }
    const bool withBytes = IsOn(sent ? kPrintSentBytes : kPrintReceivedBytes);
    if (IsOn(kShortForm)) {
        logPrintf(sent ? "\noH;%d;" : "\niH;%d;", Now());
        if (withBytes) {
            LogBytes("%02X", msg.GetParams());
            logPrintf(";");
        }
        return;
    }
    logPrintf("\n%d %s Host: id %X sess %d type %X code %X", Now(), Preposition(direction), msg.GetId(),
              msg.GetSession(), static_cast<unsigned>(msg.GetType()), static_cast<unsigned>(msg.GetCode()));
    if (withBytes) {
        logPrintf(" msgSize: %d msg:", static_cast<int>(msg.GetParamSize()));
        LogBytes(" %02X", msg.GetParams());
    }
}

void PrintQueueMessage(HostDirection direction, ByteSpan bytes)
{
    if (!IsOn(kPrintQueueMessages)) {
        return;
    }
    logPrintf("\n%d%s socket: %d msg:", Now(), Preposition(direction), static_cast<int>(bytes.size()));
    const bool asText = hostMsgAscii && direction == HostDirection::ToHost;
    for (const std::uint8_t byte : bytes) {
        logPrintf(asText && byte >= '0' && byte <= 'z' ? "%c" : " %02X", byte);
    }
}

void PrintLostQueueMessage(std::size_t length, const void* queue)
{
    if (hostMsgDiag != 0) {
        logPrintf("\n*****ERROR:RSE_CP SendMsg (len: %d) to Host (id: %d)", static_cast<int>(length),
                  static_cast<int>(ShortAddress(queue)));
    }
}

void BlinkHostLed(std::uint32_t tick)
{
    constexpr std::uint16_t kTopLed = 0x8000;
    if (ledDiag) {
        LEDTestOut(kTopLed, tick % 10 == 0 ? kTopLed : 0);
    }
}

void SetHostDiag(std::uint8_t mode)
{
    os::printf(
        "\n bit0,1 = messages to host (0xX3 = detailed)\n bit2   = complete socket messages"
        "\n bit4,5 = messages from host (0x3X = detailed)\n\n bit6   = wvEvents\n\n bit7   = short output");
    hostMsgDiag = mode;
    logPrintEnable();
}
SHELL_COMMAND(SetHostDiag, "mode  print the messages of the host link");

void SetHostDiagFilter(int session, wire::HapType type, bool traceToSocket)
{
    os::printf("\n session (0=no filter), HAP type (0 = no filter), Trace msg to socket (bool)");
    msgFilter = {session, type, traceToSocket};
}
SHELL_COMMAND(SetHostDiagFilter, "session, type, socket  limit the prints and the trace of the host link");

void HostMtaLEDDiag(bool on)
{
    ledDiag = on;
    if (!on) {
        SetLEDTestOutMode(LedTestMode::Off);
        return;
    }
    BeginLedTest(LedTestMode::HostMta);
    os::printf("\n+-TOP LED-----------------------+---------------+-----------+-----------+"
               "\n|tick mod|       |      |       |      | -- X --|           | --- X --- |"
               "\n|10 == 0 |       |      |       |      |  |  |  |  |  |  |  |  |  |  |  |"
               "\n+-------------------------------+---------------+-----------+-----------+");
}
SHELL_COMMAND(HostMtaLEDDiag, "on  show the host agent's tick on the LEDs");

}  // namespace rse
