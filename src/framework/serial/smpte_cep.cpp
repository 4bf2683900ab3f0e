#include "framework/serial/smpte_cep.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/serial/port_drv.h"
#include "framework/serial/protocol_drv.h"

#include <algorithm>

namespace rse {

namespace {

constexpr std::size_t kMaxServiceContents = 50;

constexpr std::uint8_t kDiagToPort = 0x01;
constexpr std::uint8_t kDiagFromPort = 0x10;
std::uint8_t serialMtaDiag = 0;

bool IsDriverName(std::string_view name)
{
    const auto first = static_cast<std::uint8_t>(name.empty() ? 0 : name.front());
    return first >= ' ' && first <= 0x7F;
}

}  // namespace

void SetSerialMtaDebug(std::uint8_t level)
{
    serialMtaDiag = level;
}
SHELL_COMMAND(SetSerialMtaDebug, "level  log messages to (0x01) and from (0x10) the serial ports");

std::uint32_t SmpteCep::NumOfActiveCeps = 0;

SmpteCep::SmpteCep(CsmMsn& node, const char* name, std::uint32_t portRef)
    : m_node(node), m_name(name), m_portRef(portRef), m_portDrv(CPortDrv::GetInstance(portRef, this))
{
}

CsmAddr SmpteCep::FirstSubscriber() const
{
    for (const CsmAddr& subscriber : m_subscribers) {
        if (!subscriber.IsNull()) {
            return subscriber;
        }
    }
    return {};
}

bool SmpteCep::HaveThisSubscriber(const CsmAddr& addr) const
{
    return !addr.IsNull() &&
           std::find(m_subscribers.begin(), m_subscribers.end(), addr) != m_subscribers.end();
}

RetVal SmpteCep::AddSubscriber(const CsmAddr& addr)
{
    if (addr.IsNull() || HaveThisSubscriber(addr)) {
        return kBadArgument;
    }
    const auto slot = std::find(m_subscribers.begin(), m_subscribers.end(), CsmAddr());
    if (slot == m_subscribers.end()) {
        logPrintf("\nSmpteCEP:Empty slot not found!");
        return kFailed;
    }
    if (HaveNoSubscriber()) {
        ++NumOfActiveCeps;
    }
    *slot = addr;
    return kOk;
}

RetVal SmpteCep::RemoveSubscriber(const CsmAddr& addr)
{
    if (!HaveThisSubscriber(addr)) {
        return kBadArgument;
    }
    *std::find(m_subscribers.begin(), m_subscribers.end(), addr) = {};
    if (HaveNoSubscriber()) {
        --NumOfActiveCeps;
    }
    return kOk;
}

RetVal SmpteCep::MsgFromPort(std::uint32_t timeStamp, ByteSpan msg)
{
    if (!IsActive()) {
        return kOk;
    }
    if ((serialMtaDiag & kDiagFromPort) != 0) {
        logPrintf("\n%d MsgFromPort", Now());
    }
    return m_node.Post({.dest = FirstSubscriber(), .source = m_addr, .creationTime = timeStamp}, msg);
}

RetVal SmpteCep::ProcessEvent(const CsmMsg& msg)
{
    if (msg.GetType() == CSM_MSG_TYPE_SERIAL_MTA_SERVICE || msg.GetType() == CSM_MSG_TYPE_PORT_SERVICE) {
        DumpCsmMsg(&msg, "HandleServiceMsg");
        return HandleServiceMsg(msg);
    }
    if (!HaveThisSubscriber(msg.GetSourceAddr())) {
        return kOk;
    }
    std::array<std::uint8_t, CPortDrv::kTransmitBufferSize> buffer{};
    const ByteSpan data = msg.GetContents(buffer);
    if ((serialMtaDiag & kDiagToPort) != 0) {
        logPrintf("\n%d MsgToPort len %d", Now(), static_cast<int>(data.size()));
    }
    return m_portDrv != nullptr ? m_portDrv->MsgToPort(data) : kOk;
}

RetVal SmpteCep::HandleServiceMsg(const CsmMsg& msg)
{
    const CsmAddr& sender = msg.GetSourceAddr();
    if (msg.GetCode() == SerialMtaCode::AddSubscriber) {
        return AddSubscriber(sender);
    }
    if (msg.GetCode() == SerialMtaCode::RemoveSubscriber) {
        return RemoveSubscriber(sender);
    }
    if (!HaveThisSubscriber(sender)) {
        return kOk;
    }
    std::array<std::uint8_t, kMaxServiceContents> buffer{};
    ByteReader argument(msg.GetContents(buffer));
    if (msg.GetCode() == SerialMtaCode::AttachDriver) {
        return AttachDriver(argument.Text(argument.Remaining()));
    }
    return m_portDrv != nullptr ? SetParameter(msg.GetCode(), argument) : kOk;
}

RetVal SmpteCep::SetParameter(std::uint32_t code, ByteReader argument)
{
    const std::int32_t value = code == SerialMtaCode::Baudrate ? argument.I32() : argument.U8();
    if (!argument.Ok()) {
        return kFailed;
    }
    const auto byte = static_cast<std::uint8_t>(value);
    switch (code) {
    case SerialMtaCode::Parity:
        m_portDrv->SetParity(byte);
        break;
    case SerialMtaCode::Baudrate:
        m_portDrv->SetBaudrate(value);
        break;
    case SerialMtaCode::Databits:
        m_portDrv->SetDatabits(byte);
        break;
    case SerialMtaCode::Stopbits:
        m_portDrv->SetStopbits(byte);
        break;
    case SerialMtaCode::Trep:
        m_portDrv->SetTrep(byte);
        break;
    default:
        break;
    }
    return kOk;
}

// Any name that is not a known driver's leaves the port without one.
RetVal SmpteCep::AttachDriver(std::string_view name)
{
    const CProtocolDrv::Guard lock;
    CProtocolDrv* basic = IsDriverName(name) ? CProtocolDrv::GetBasicInstance(name) : nullptr;
    if (basic == nullptr) {
        CProtocolDrv::DelPlugIn(m_portRef);
        if (IsDriverName(name)) {
            logPrintf("\nSmpteCep::HandleServiceMsg didn't found protocol drv %s", std::string(name).c_str());
        }
        return kOk;
    }
    if (serialMtaDiag != 0) {
        logPrintf("\nSmpteCep::HandleServiceMsg add plug in portRef %d", static_cast<int>(m_portRef));
    }
    const int result = basic->AddPlugIn(m_portRef);
    if (serialMtaDiag != 0) {
        logPrintf(result == kFailed ? " not successful" : " done");
    }
    return kOk;
}

}  // namespace rse
