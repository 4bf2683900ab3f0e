// The host agent's access to the two queues that link the framework with the switcher application. It never
// waits for either queue. If the host has asked for it, outgoing messages are packed into one queue message a
// tick. Only the agent's task uses the port.
#pragma once

#include "framework/base/msg_trace.h"
#include "framework/base/semaphores.h"
#include "framework/host/host_diagnostics.h"

namespace rse {

class HostPort
{
public:
    enum class Service
    {
        Required,
        Waived
    };
    enum class Packing
    {
        Allowed,
        Bypassed
    };

    HostPort();

    // Creates and deletes the queue to the host.
    RetVal OpenConnection() { return HostPortSetup(); }
    RetVal CloseConnection();

    void PlaceInService() { m_inService = m_connected; }
    void RemoveFromService() { m_inService = false; }
    void SetHostMsgCollection(bool on) { m_collection = on; }
    bool IsCollecting() const { return m_collection; }

    // Gives -1 only when the port is not in service; a message that finds the queue full is lost.
    RetVal SendHapMsg(HapMsg& msg, Service service, Packing packing);

    // At once, as a queue message of its own, in or out of service.
    RetVal SendMsg(HapMsg& msg);

    // Sends what has been packed; gives the number of bytes.
    std::size_t SendTrmBuf();

    // Takes one queue message; gives its length, or 0 if none was waiting.
    std::size_t RetreiveNextHostMsg();

    // Its next host message, valid until the next call; null when there is no further one.
    HapMsg* GetNextMsg();

    CMsgTrace& Trace() { return m_trace; }

private:
    RetVal HostPortSetup();
    bool CheckForNewHostMsg() const;
    RetVal SendMsgToHost(ByteSpan bytes);
    void Pack(HapMsg& msg);
    std::size_t Flush();
    void TraceMsg(HostDirection direction, const HapMsg& msg);

    bool m_connected = false;
    bool m_inService = false;
    bool m_collection = false;

    std::array<std::uint8_t, wire::kToHostQueueMessageSize> m_receiveBuffer{};
    ByteSpan m_unread;
    HapMsg m_received;

    std::vector<std::uint8_t> m_single;
    std::vector<std::uint8_t> m_transmitBuffer;
    std::size_t m_lastPacked = 0;  // offset of the last message in the transmit buffer
    BinSemaphore trmBufSem{Queueing::Priority};

    CMsgTrace m_trace;
};

}  // namespace rse
