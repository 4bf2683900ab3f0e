/*
 * Moves host messages over two message queues, one for each direction, without waiting on them. On
 * the way out, SendHapMsg checks the service state and then either sends the message alone or
 * appends it to the transmit buffer, which Flush later sends as one queue message. On the way in,
 * RetreiveNextHostMsg fills the receive buffer with one queue message, and GetNextMsg hands out
 * the host messages in it, one a call. Those calls must run until null before the next receive,
 * which overwrites the buffer.
 */
#include "framework/host/host_port.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "platform/board/host_queues.h"
#include "platform/kernel/message_queue.h"

namespace rse {

namespace {

constexpr int kTraceEntries = 100;
constexpr int kTraceBytes = 1000;
constexpr int kTraceBytesPerEntry = 15;
constexpr int kBufferLockTicks = 1;
constexpr std::size_t kPackingLimit = wire::kToHostQueueMessageSize - 10;

void ReportTimeout(const TimedLock& lock, int line)
{
    if (!lock.Taken()) {
        logPrintf("\ntrmBufSem timeout %s %d", __FILE_NAME__, line);
    }
}

}  // namespace

HostPort::HostPort() : m_trace(kTraceEntries, kTraceBytes, kTraceBytesPerEntry)
{
    // Reserving a full queue message for both buffers spares the sending path a reallocation.
    m_single.reserve(wire::kToHostQueueMessageSize);
    m_transmitBuffer.reserve(wire::kToHostQueueMessageSize);
    // The column numbers follow the order of the values that TraceMsg writes: time, execution
    // time, session, type and code. A change in one place needs the same change in the other.
    m_trace.InfoFormat(0, " time", " %5d");
    m_trace.InfoFormat(1, " exec", " %5d");
    m_trace.InfoFormat(2, " sess", "  %2d ");
    m_trace.InfoFormat(3, " type", "  %02X ");
    m_trace.InfoFormat(4, " code ", "  %02X  ");
}

RetVal HostPort::HostPortSetup()
{
    os::msgQRseCpID = os::msgQCreate(wire::kToHostQueueDepth, wire::kToHostQueueMessageSize, os::MSG_Q_FIFO);
    if (os::msgQRseCpID == nullptr) {
        os::printf("\n bad luck to create the msg queue");
        return kFailed;
    }
    // PlaceInService copies this flag, so a port whose queue could not be created never comes into
    // service.
    m_connected = true;
    return kOk;
}

RetVal HostPort::CloseConnection()
{
    m_inService = false;
    m_connected = false;
    // The exchange sets the global ID to null before the deletion starts, so a later SendMsgToHost
    // fails at its null test and does not use a deleted queue.
    os::msgQDelete(std::exchange(os::msgQRseCpID, nullptr));
    return kOk;
}

RetVal HostPort::SendHapMsg(HapMsg& msg, Service service, Packing packing)
{
    if (!m_inService && service == Service::Required) {
        logPrintf("\nCan't send msg to Host, NOT in service!");
        return kFailed;
    }
    if (m_collection && packing == Packing::Allowed) {
        Pack(msg);
        TraceMsg(HostDirection::ToHost, msg);
        // Pack has just set m_lastPacked, so the event gets the bytes of this message alone and
        // not the whole buffer.
        MarkHostEvent(HostEvent::Sent, ByteSpan(m_transmitBuffer).subspan(m_lastPacked));
    } else {
        SendMsg(msg);
        MarkHostEvent(HostEvent::Sent);
    }
    return kOk;
}

RetVal HostPort::SendMsg(HapMsg& msg)
{
    msg.SetLastMsg(true);
    m_single.clear();
    msg.AppendTo(m_single);
    SendMsgToHost(m_single);
    TraceMsg(HostDirection::ToHost, msg);
    return kOk;
}

void HostPort::Pack(HapMsg& msg)
{
    const TimedLock lock(trmBufSem, kBufferLockTicks);
    ReportTimeout(lock, __LINE__);
    // A message that would take the buffer over the limit first pushes out what is there, and then
    // starts the next queue message.
    if (m_transmitBuffer.size() + wire::kHapHeaderSize + msg.GetParamSize() > kPackingLimit) {
        logPrintf("\nHostPort::SendHapMsg TrmBufOverflow - send immediatly");
        Flush();
    }
    // Each packed message is marked as having a successor, since it is not known yet which will be
    // the last; Flush corrects the last one.
    msg.SetLastMsg(false);
    // The offset must be taken after a possible Flush and before the append. With messages of 40
    // and 30 bytes it is 0 and then 40.
    m_lastPacked = m_transmitBuffer.size();
    msg.AppendTo(m_transmitBuffer);
}

std::size_t HostPort::SendTrmBuf()
{
    if (!m_collection) {
        return 0;
    }
    const TimedLock lock(trmBufSem, kBufferLockTicks);
    ReportTimeout(lock, __LINE__);
    return Flush();
}

std::size_t HostPort::Flush()
{
    // Without this test the next step would write into an empty buffer. The method does not take
    // the semaphore itself; Pack and SendTrmBuf ask for it before they call.
    if (m_transmitBuffer.empty()) {
        return 0;
    }
    // Clears the mark that Pack set, so that the host stops reading after the last message.
    m_transmitBuffer[m_lastPacked + wire::kHapMoreFollowsOffset] = 0;
    const std::size_t sent = SendMsgToHost(m_transmitBuffer) == kOk ? m_transmitBuffer.size() : 0;
    if (msgFilter.traceToSocket) {
        m_trace.Write("to socket", {Now()}, m_transmitBuffer);
    }
    // The buffer is emptied even if the queue was full; the messages in it are not sent again.
    m_transmitBuffer.clear();
    MarkHostEvent(HostEvent::Flushed);
    return sent;
}

RetVal HostPort::SendMsgToHost(ByteSpan bytes)
{
    PrintQueueMessage(HostDirection::ToHost, bytes);
    if (os::msgQRseCpID == nullptr) {
        return kFailed;
    }
    if (os::msgQSend(os::msgQRseCpID, bytes.data(), bytes.size(), os::NO_WAIT, os::MSG_PRI_NORMAL) !=
        os::OK) {
        PrintLostQueueMessage(bytes.size(), os::msgQRseCpID);
        return kFailed;
    }
    return kOk;
}

bool HostPort::CheckForNewHostMsg() const
{
    if (os::msgQCpRseID == nullptr) {
        return false;
    }
    const int waiting = os::msgQNumMsgs(os::msgQCpRseID);
    if (waiting == os::ERROR) {
        logPrintf("\n*****ERROR:CheckForNewHostMsg::msgQNumMsgs failed!");
    }
    // An error value is negative, so after the log entry it counts as nothing waiting.
    return waiting > 0;
}

std::size_t HostPort::RetreiveNextHostMsg()
{
    if (!CheckForNewHostMsg()) {
        return 0;
    }
    MarkHostEvent(HostEvent::ReceiveBegin);
    const int length =
        os::msgQReceive(os::msgQCpRseID, m_receiveBuffer.data(), m_receiveBuffer.size(), os::NO_WAIT);
    MarkHostEvent(HostEvent::ReceiveEnd);
    m_unread = ByteSpan(m_receiveBuffer).first(length > 0 ? length : 0);
    PrintQueueMessage(HostDirection::FromHost, m_unread);
    return m_unread.size();
}

HapMsg* HostPort::GetNextMsg()
{
    // Taking the unread bytes away first means that each early return drops the rest of the queue
    // message, and the next call gives null.
    ByteReader reader(std::exchange(m_unread, {}));
    const std::optional<wire::HapView> view = wire::ReadHapMessage(reader);
    if (!view) {
        return nullptr;
    }
    if (view->header.headerSize != wire::kHapHeaderSize) {
        logPrintf("\nHostPort::GetNextMsg parsing error - wrong header size %d",
                  static_cast<int>(view->header.headerSize));
        return nullptr;
    }
    m_received.Assign(*view);
    // The rest is kept only while packing is on and the message says that more follow.
    if (m_collection && !m_received.IsLastMsg()) {
        m_unread = reader.Rest();
    }
    TraceMsg(HostDirection::FromHost, m_received);
    MarkHostEvent(HostEvent::Unpacked);
    return &m_received;
}

void HostPort::TraceMsg(HostDirection direction, const HapMsg& msg)
{
    PrintHostMsg(direction, msg);
    if (m_trace.IsEnabled() && msgFilter.Passes(msg)) {
        m_trace.Write(direction == HostDirection::ToHost ? "to Host" : "from Host",
                      {Now(), static_cast<int>(msg.GetTime()), msg.GetSession(),
                       static_cast<int>(msg.GetType()), static_cast<int>(msg.GetCode())},
                      msg.GetParams());
    }
}

}  // namespace rse
