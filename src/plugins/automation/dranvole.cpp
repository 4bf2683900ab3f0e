// The session's life, and the state of its link.
#include "plugins/automation/dranvole.h"

#include "framework/apps/basic_app_ifc.h"
#include "plugins/automation/dranvole_drv.h"
#include "plugins/common/host_data.h"

#include <algorithm>
#include <cstdarg>
#include <utility>

namespace automation {
namespace {

// Lets the messages that are on their way to the port get there.
constexpr int kTicksBeforeDeletion = 2;

constexpr RetVal kWrongSize = -4;

std::uint8_t diagTick = 0;

// 1 asks the switcher for its urgent feedback daemon.
std::uint8_t usedFDPrio = 0;

SHELL_COMMAND_AS(
    "rb7176Diag", +[](std::uint8_t bits) { CDranvole::diagOut = bits; },
    "bits  log automation messages: 0x10 from the host, 0x20 to the port, 0x40 from the port");
SHELL_COMMAND_AS(
    "rb7176DiagTick", +[](std::uint8_t on) { diagTick = on; }, "on  log the tick of automation messages");
SHELL_COMMAND_AS(
    "UseFDHigh", +[] { usedFDPrio = 1; }, "give the next automation link urgent feedback");
SHELL_COMMAND_AS(
    "UseFDNormal", +[] { usedFDPrio = 0; }, "give the next automation link normal feedback");
SHELL_COMMAND_AS(
    "SetAutoCtrlMsgDiag", +[](int level) { wire::SetAutoCtrlMsgDiag(level, os::print); },
    "level  1 errors, 3 every segment of the automation control messages");

void TraceTick(const char* operation)
{
    if (diagTick != 0) {
        logPrintf("CDranvole::%s - tick: %lx\n", operation, static_cast<unsigned long>(os::tickGet()));
    }
}

}  // namespace

// Every result other than kOk, such as kFailed for an empty message, reaches the message class as
// ceInternalError.
wire::CGCMEnum::TRetVal CDranvoleToHostMsg::Send()
{
    return m_session.MsgToHost(GetMessage()) == kOk ? ceOk : ceInternalError;
}

// One common bit is enough to log. With diagOut at 0x10, host messages and kDiagAny texts appear,
// but messages to the port (0x20) do not. The text is formatted only after this test.
void CDranvole::Trace(std::uint8_t bits, const char* format, ...)
{
    if ((diagOut & bits) == 0) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    logBufferEntry(os::vformat(format, arguments).c_str());
    va_end(arguments);
}

void CDranvole::TraceBytes(std::uint8_t bits, const char* heading, ByteSpan bytes)
{
    if ((diagOut & bits) != 0) {
        LogMessage(heading, " %02x", bytes, "\n");
    }
}

// Takes the first free entry of the table. The object remembers its index, so that DelInstance can
// free the same entry.
CBasicAppObj* CDranvole::GetInstance()
{
    const auto slot = std::ranges::find(m_pTheInstance, nullptr);
    if (slot == m_pTheInstance.end()) {
        logPrintf(" can not create Dranvole instance");
        return nullptr;
    }
    *slot = new CDranvole(static_cast<int>(slot - m_pTheInstance.begin()));
    return *slot;
}

// The order matters: the session is deactivated, messages get time to drain, and the entry is
// freed while m_slot can still be read. Neither this method nor its caller may touch the object
// afterwards.
void CDranvole::DelInstance()
{
    Deactivate();
    os::taskDelay(kTicksBeforeDeletion);
    m_pTheInstance[m_slot] = nullptr;
    delete this;
}

void CDranvole::SetNew()
{
    CBasicAppObj::SetNew();
    Trace(kDiagAny, "\nDranvole: instance %d started.\n", m_slot);
    // Marks the link as down at each activation, so that the next Initialised notice opens the
    // host connection again.
    m_linkUp = false;
    SendInitRequestToPort();
}

RetVal CDranvole::SetPort(const char* name)
{
    m_portName = name;
    return kOk;
}

const char* CDranvole::GetProtocol() const
{
    return myVersion;
}

// Automation messages are passed on whole, with their kind in front, while configuration loses it.
// Other kinds up to Device are ignored silently, and the result is kOk even for an illegal kind.
RetVal CDranvole::MsgFromHost(ByteSpan data)
{
    TraceTick("MsgFromHost");
    TraceBytes(kDiagFromHost, "CDranvole::MsgFromHost", data);
    const auto kind = ByteReader(data).Read<HostKind>();
    if (kind == HostKind::Automation) {
        CallCommand(data);
    } else if (kind == HostKind::Configuration) {
        CallConfiguration(data.subspan(sizeof kind));
    } else if (kind > HostKind::Device) {
        Trace(kDiagAny, "\nCDranvole::MsgFromHost illegal SessRqst");
    }
    return kOk;
}

void CDranvole::CallConfiguration(ByteSpan data)
{
    if (ByteAt(data, 0) == kPortSettings) {
        // The type byte stays in front of the settings sent to the port.
        MsgToPort(data);
    } else {
        Trace(kDiagAny, "CDranvole::CallConfiguration: invalid command type\n");
    }
}

// The first byte separates the driver's notices about the link from protocol blocks. A block that
// TakeCommand does not accept goes no further and gives kFailed.
RetVal CDranvole::MsgFromPort(ByteSpan data)
{
    TraceBytes(kDiagFromPort, "CDranvole::MsgFromPort:", data);
    if (ByteAt(data, 0) == kNotice) {
        CallPrivateMsgFromPort(data);
        return kOk;
    }
    CMsgDranvole block;
    if (const FrameResult result = block.TakeCommand(data); result != FrameResult::Done) {
        Trace(kDiagAny, "CDranvole::MsgFromPort TakeCommand error %d", static_cast<int>(result));
        return kFailed;
    }
    CallProtocolMsgFromPort(block);
    return kOk;
}

RetVal CDranvole::MsgToPort(ByteSpan data)
{
    TraceTick("MsgToPort");
    TraceBytes(kDiagToPort, "CDranvole::MsgToPort:", data);
    if (data.empty()) {
        Trace(kDiagAny, "CDranvole::MsgToPort wrong message size %d (%2X %2X %2X)", 0, 0, 0, 0);
        return kWrongSize;
    }
    return m_basicAppIfc->SendMessageToPort(this, data);
}

RetVal CDranvole::MsgToHost(ByteSpan data)
{
    TraceBytes(kDiagAny, "CDranvole::MsgToHost:", data);
    return data.empty() ? kFailed : m_basicAppIfc->SendMessageToHost(this, data);
}

void CDranvole::CallPrivateMsgFromPort(ByteSpan notice)
{
    TraceBytes(kDiagNotices, "CDranvole::CallPrivateMsgFromPort:", notice);
    // Only a notice with zero in its second byte carries a link status that is acted on; the
    // status is the third byte.
    if (ByteAt(notice, 1) != 0) {
        return;
    }
    switch (static_cast<LinkStatus>(ByteAt(notice, 2))) {
    case LinkStatus::Initialised:
        // exchange returns the old state, so the host hears only of a change from down to up. A
        // repeated Initialised notice does not open the connection twice.
        if (!std::exchange(m_linkUp, true)) {
            OpenHostConnection();
        }
        break;
    case LinkStatus::TransmitTimeOut:
    case LinkStatus::ReceiveTimeOut:
        if (std::exchange(m_linkUp, false)) {
            CloseHostConnection();
        }
        // Sent on every time-out, also when the link was already down, so each further time-out
        // makes another attempt. The host is told only of the first.
        SendInitRequestToPort();
        break;
    case LinkStatus::NakReceived:
        break;
    case LinkStatus::InvalidAcknowledge:
        Trace(kDiagAny, "\n CDranvole::CallPrivate: Invalid acknowlegde\n");
        break;
    }
}

void CDranvole::SendInitRequestToPort()
{
    CMsgDranvole request;
    request.BuildInitRequest();
    MsgToPort(request.GetMsg());
}

void CDranvole::OpenHostConnection()
{
    // The priority is read at this moment, so UseFDHigh and UseFDNormal have no effect on a
    // connection that is already open.
    SendSystemCommandToHost(ceInitRequest, BytesOf(usedFDPrio));
    SendSystemCommandToHost(ceRequestComplete);
}

void CDranvole::CloseHostConnection()
{
    SendSystemCommandToHost(ceReleaseComplete);
    SendSystemCommandToHost(ceReleaseRequest);
}

// Each command goes out as a message of its own with a single segment. m_toHost is released first,
// so a message still being built there must be sent before this is called.
void CDranvole::SendSystemCommandToHost(TSystemCmdCode code, ByteSpan parameters)
{
    m_toHost.Release();
    m_toHost.NewSegment();
    m_toHost.Segment().BuildSystemCommand(code, parameters);
    m_toHost.CompleteSegment();
    m_toHost.Send();
}

}  // namespace automation
