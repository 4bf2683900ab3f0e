// The serial transport agent: the task "tSerialMta" with one node, on which each serial port has its end
// point.
#pragma once

#include "framework/base/semaphores.h"
#include "framework/csm/event_queue.h"
#include "framework/serial/smpte_cep.h"

#include <memory>

namespace rse {

class SerialMta
{
public:
    // The seventh end point has no port behind it.
    static constexpr std::uint32_t kEndPoints = 7;

    RetVal Init();
    void Run();
    RetVal Shutdown();

    // Test messages, sent through the agent's node.
    RetVal SendSerialMtaTestResponseMsg(const CsmAddr& dest, const CsmAddr& source);
    RetVal SendQor200XptMsg(const CsmAddr& dest, const CsmAddr& source);

    // For a consumer that would rather have an event than a message.
    RetVal PostUpStrmRcvdMsgEvent(std::uint16_t cep);
    EventQueue& Events() { return m_events; }

private:
    RetVal EventLoop();
    void Dispatch(const CsmMsg& msg);
    static RetVal NewMsgEvent(std::uint16_t cep);

    bool m_running = true;
    CsmMsn m_node;
    std::vector<std::unique_ptr<SmpteCep>> m_ceps;
    CountingSemaphore m_arrived{Queueing::Priority, 0};
    EventQueue m_events;
    std::uint8_t m_testBank = 1;
    std::uint8_t m_testCrosspoint = 1;
};

// Null until the task has started.
extern SerialMta* Serial_mta_pt;

os::TASK_ID SerialMtaStart();

}  // namespace rse
