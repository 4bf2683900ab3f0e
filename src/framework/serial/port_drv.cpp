#include "framework/serial/port_drv.h"

#include "framework/base/log.h"
#include "framework/base/semaphores.h"
#include "framework/base/tasks.h"
#include "framework/serial/port_diagnostics.h"
#include "framework/serial/protocol_drv.h"
#include "framework/serial/smpte_cep.h"

#include <algorithm>

namespace rse {

using os::SerialCode;

namespace {

constexpr TaskSpec kTxTask{"tPortDrvTx", 32, 10000};
constexpr TaskSpec kRxTask{"tPortDrvRx", 31, 10000};

constexpr int kTransmitEntries = 5;
constexpr int kTransmitEntrySize = 512;
constexpr int kReceiveEntries = 20;
constexpr int kReceiveEntrySize = 1024;

// A transfer that outlasts this many wake-ups of the transmit task is given up.
constexpr int kMaxBusyWakeUps = 5;

// The board wants this pause between requests.
constexpr std::uint32_t kSettleMicroseconds = 1000;

// Larger frames have further ports, whose line drivers stay off.
constexpr std::uint32_t kLastDrivenPort = 10;

std::array<CPortDrv*, kSerialPorts> allInstances{};
BinSemaphore* txTaskSem = nullptr;
BinSemaphore* rxTaskSem = nullptr;

bool IsPortRef(std::uint32_t portRef, const char* operation)
{
    const bool valid = portRef >= 1 && portRef <= kSerialPorts;
    if (!valid && PortErrorsWanted()) {
        os::printf("\nCPortDrv::%s illigal portRef %d", operation, static_cast<int>(portRef));
    }
    return valid;
}

void ShowPortDrv()
{
    CPortDrv::ShowStatus();
}
SHELL_COMMAND(ShowPortDrv, "list the serial ports with their protocol drivers");

}  // namespace

CPortDrv::CPortDrv(std::uint32_t portRef, SmpteCep* cep)
    : m_portRef(portRef), m_cep(cep), m_transmitQueue(kTransmitEntries, kTransmitEntrySize),
      m_receiveQueue(kReceiveEntries, kReceiveEntrySize)
{
}

CPortDrv* CPortDrv::GetInstance(std::uint32_t portRef, SmpteCep* cep)
{
    if (!IsPortRef(portRef, "GetInstance")) {
        return nullptr;
    }
    CPortDrv*& port = allInstances[portRef - 1];
    if (port == nullptr) {
        if (txTaskSem == nullptr) {
            StartTasks();
        }
        port = new CPortDrv(portRef, cep);
        port->InitPort(true);
    }
    return port;
}

CPortDrv* CPortDrv::GetInstance(std::uint32_t portRef)
{
    return IsPortRef(portRef, "GetInstance") ? allInstances[portRef - 1] : nullptr;
}

void CPortDrv::StartTasks()
{
    txTaskSem = new BinSemaphore(Queueing::Fifo, BinSemaphore::State::Empty);
    rxTaskSem = new BinSemaphore(Queueing::Fifo, BinSemaphore::State::Empty);
    if (SpawnTask(kTxTask, TxTask) == os::ERROR) {
        os::printf("\nCPortDrv: can not spawn PortDrvTxTask !!!\n\r");
    }
    if (SpawnTask(kRxTask, RxTask) == os::ERROR) {
        os::printf("\nCPortDrv: can not spawn PortDrvRxTask !!!\n\r");
    }
}

RetVal CPortDrv::InitPort(bool open)
{
    MarkPortInit(m_portRef, true);
    os::sysUSecDelay(kSettleMicroseconds);
    if (open) {
        Open();
        Configure();
    } else if (m_param.open) {
        Request(SerialCode::Close);
        m_param.open = false;
    }
    os::sysUSecDelay(kSettleMicroseconds);
    MarkPortInit(m_portRef, false);
    return kOk;
}

void CPortDrv::Open()
{
    if (!m_param.open) {
        m_param.open = true;
        RequestAndSettle(SerialCode::Open);
        RequestAndSettle(SerialCode::SetCallback);
    }
}

void CPortDrv::Configure()
{
    const bool driven = m_portRef <= kLastDrivenPort;
    RequestAndSettle(SerialCode::SetBusController, m_param.trep == 0);
    RequestAndSettle(SerialCode::SetBreakDetection, m_param.rxBreak);
    RequestAndSettle(SerialCode::EnableReceiver, driven);
    RequestAndSettle(SerialCode::EnableTransmitter, driven);
    RequestAndSettle(SerialCode::SetBaudRate, m_param.baudRate);
    RequestAndSettle(SerialCode::SetDataBits, m_param.dataBits);
    RequestAndSettle(SerialCode::SetStopBits, m_param.stopBits);
    RequestAndSettle(SerialCode::SetParity, m_param.parity & 0x0F);
    if (const int extraParity = m_param.parity >> 4; extraParity != 0) {
        Request(SerialCode::SetExtraParity, extraParity);
    }
}

void CPortDrv::Request(SerialCode code, std::int32_t value)
{
    os::DevDrvrParam block{.portRef = static_cast<std::int32_t>(m_portRef), .code = code, .value = value};
    if (code == SerialCode::SetCallback) {
        block.callback = PortDrvCallback;
    }
    block.more = code == SerialCode::Transmit || code == SerialCode::TransmitWithBreak;
    os::ObjIoctl(&block);
}

void CPortDrv::RequestAndSettle(SerialCode code, std::int32_t value)
{
    Request(code, value);
    os::sysUSecDelay(kSettleMicroseconds);
}

RetVal CPortDrv::MsgToPort(ByteSpan msg)
{
    const PortActivity activity(PortPoint::MsgToPort, m_portRef, msg);
    if (msg.empty()) {
        return kFailed;
    }
    const bool queued = m_transmitQueue.WriteMsg(msg) != 0;
    if (!queued && PortErrorsWanted()) {
        logPrintf("\nCPortDrv::MsgToPort port %d trmQueue full", static_cast<int>(m_portRef));
    }
    // Also when the queue is full: nothing else may be left to offer its held message again.
    txTaskSem->Give();
    return queued ? kOk : kFailed;
}

RetVal CPortDrv::MsgToPort(PortControl control)
{
    const PortActivity activity(PortPoint::MsgToPort, m_portRef, {});
    LogPortControl(m_portRef, control);
    switch (control) {
    case PortControl::NOP:
        return txTaskSem->Give();
    case PortControl::TX_MESSAGE_DOES_NOT_SEND:
        m_txMessageDoesNotSend = true;
        return kOk;
    case PortControl::TX_MESSAGE_SENDS:
        m_txMessageDoesNotSend = false;
        return kOk;
    case PortControl::TX_MESSAGE_CLEAR_TIMEOUT:
        m_transmitReady = true;
        return kOk;
    }
    return kFailed;
}

void CPortDrv::TxTask()
{
    for (;;) {
        txTaskSem->Take();
        for (CPortDrv* port : allInstances) {
            if (port != nullptr) {
                port->PassNextMsg();
            }
        }
    }
}

// One message for each wake-up.
void CPortDrv::PassNextMsg()
{
    if (!m_transmitReady && !m_txMessageDoesNotSend) {
        if (++m_busyWakeUps > kMaxBusyWakeUps) {
            if (PortErrorsWanted()) {
                logPrintf("\nCPortDrv::TxTask - trmReady timout portId %d", static_cast<int>(m_portRef - 1));
            }
            m_transmitReady = true;
            m_busyWakeUps = 0;
            txTaskSem->Give();
        }
        return;
    }
    m_busyWakeUps = 0;
    const ByteSpan msg = m_transmitQueue.ReadNextMsg();
    if (msg.empty() || !OfferToProtocol(msg)) {
        return;
    }
    m_transmitQueue.ReleaseMsg();

    // A message that started no transfer brings no wake-up for the one behind it.
    if (!m_transmitQueue.IsEmpty() && (m_transmitReady || m_txMessageDoesNotSend)) {
        txTaskSem->Give();
    }
}

// False if the protocol driver wants the message kept for later. Without a driver it goes out as it is.
bool CPortDrv::OfferToProtocol(ByteSpan msg)
{
    {
        const CProtocolDrv::Guard lock;
        if (CProtocolDrv* protocol = CProtocolDrv::GetInstance(m_portRef)) {
            return protocol->TxMessage(msg) != CProtocolDrv::kKeepQueued;
        }
    }
    OutMsgToPort(msg);
    return true;
}

RetVal CPortDrv::TransferMsgToPort(ByteSpan msg, bool withBreak)
{
    const PortActivity activity(PortPoint::Transfer, m_portRef, msg);
    if (!m_transmitReady) {
        if (PortErrorsWanted()) {
            logPrintf("\nPortDrv::OutMsgToPort trmBuf is not ready - lost message");
        }
        return kFailed;
    }
    m_transmitReady = false;
    if (msg.size() > kTransmitBufferSize) {
        logPrintf("\n%d CPortDrv::TransferMsgToPort trmBuf overflow", Now());
        msg = msg.first(kTransmitBufferSize);
    }
    TracePortMsg("to port", m_portRef, msg);
    std::copy(msg.begin(), msg.end(), m_transmitBuffer.begin());
    m_untransmitted = ByteSpan(m_transmitBuffer).first(msg.size());
    Request(withBreak ? SerialCode::TransmitWithBreak : SerialCode::Transmit);
    return kOk;
}

int CPortDrv::PortDrvCallback(os::DevDrvrParam* block)
{
    const auto portRef = static_cast<std::uint32_t>(block->portRef);
    if (IsPortRef(portRef, "PortDrvCallback")) {
        if (CPortDrv* port = allInstances[portRef - 1]) {
            port->HandleEvent(*block);
            return kOk;
        }
        logPrintf("\nCPortDrv::PortDrvCallback no object for given port");
    }
    block->length = 0;
    block->more = 0;
    return kFailed;
}

void CPortDrv::HandleEvent(os::DevDrvrParam& block)
{
    CProtocolDrv* protocol = CProtocolDrv::GetInstance(m_portRef);
    switch (block.code) {
    case SerialCode::TransmitterReady:
        FeedTransmitter(block);
        break;
    case SerialCode::Received: {
        const ByteSpan bytes(block.data, std::max(block.length, 0));
        const PortActivity activity(PortPoint::ReceiveCallback, m_portRef, bytes);
        if (protocol != nullptr) {
            protocol->RxBytes(bytes);
        }
        break;
    }
    case SerialCode::BreakReceived:
        LogLineEvent(m_portRef, block.code);
        if (protocol != nullptr) {
            protocol->RxBreak();
        }
        break;
    case SerialCode::ParityError:
    case SerialCode::FramingError:
    case SerialCode::Overrun:
        LogLineEvent(m_portRef, block.code);
        break;
    default:
        LogLineEvent(m_portRef, block.code);
        block.length = 0;
        block.more = 0;
        break;
    }
}

void CPortDrv::FeedTransmitter(os::DevDrvrParam& block)
{
    const ByteSpan bytes =
        m_untransmitted.first(std::min<std::size_t>(std::max(block.length, 0), m_untransmitted.size()));
    const PortActivity activity(PortPoint::TransmitCallback, m_portRef, bytes);
    std::copy(bytes.begin(), bytes.end(), block.data);
    m_untransmitted = m_untransmitted.subspan(bytes.size());
    block.code = SerialCode::Transmit;
    block.length = static_cast<std::int32_t>(bytes.size());
    block.more = !m_untransmitted.empty();
    if (m_untransmitted.empty()) {
        m_transmitReady = true;
        txTaskSem->Give();
    }
}

RetVal CPortDrv::MsgToMta(ByteSpan msg)
{
    const PortActivity activity(PortPoint::MsgToMta, m_portRef, msg);
    TracePortMsg("to mta", m_portRef, msg);
    return m_receiveQueue.WriteMsg(msg) != 0 ? rxTaskSem->Give() : kFailed;
}

void CPortDrv::RxTask()
{
    for (;;) {
        rxTaskSem->Take();
        for (CPortDrv* port : allInstances) {
            if (port != nullptr) {
                port->DeliverReceived();
            }
        }
    }
}

void CPortDrv::DeliverReceived()
{
    while (!m_receiveQueue.IsEmpty()) {
        if (m_cep != nullptr) {
            const ByteSpan msg = m_receiveQueue.ReadNextMsg();
            const PortActivity activity(PortPoint::ToCep, m_portRef, msg);
            m_cep->MsgFromPort(m_receiveQueue.TimeGet(), msg);
        }
        m_receiveQueue.ReleaseMsg();
    }
}

void CPortDrv::ShowStatus()
{
    os::printf("\n\nprotDrvPt cepPt portRef protName");
    const CProtocolDrv::Guard lock;
    for (const CPortDrv* port : allInstances) {
        if (port != nullptr) {
            const char* name = CProtocolDrv::GetName(port->m_portRef);
            os::printf("\n%p   %p   %2d  %s", static_cast<void*>(CProtocolDrv::GetInstance(port->m_portRef)),
                       static_cast<void*>(port->m_cep), static_cast<int>(port->m_portRef),
                       name != nullptr ? name : "");
        }
    }
}

}  // namespace rse
