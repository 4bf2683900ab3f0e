// A mailbox of the message system, as the router sees it: an address, a receive queue, and a way to tell the
// owner that a message has come. Tasks use the derived CsmMsn.
#pragma once

#include "framework/base/platform.h"
#include "framework/csm/csm_msg_queue.h"

namespace rse {

class CsmNode
{
public:
    enum class EventNoticeType
    {
        None = 0,
        Callback = 1
    };

    // Callbacks run in the sender's task under the task lock, and may only signal.
    using CepCallback = RetVal (*)(std::uint16_t destinationCep);
    using SemaphoreCallback = RetVal (*)(os::SEM_ID semaphore);

    virtual ~CsmNode() = default;

    // Queues the message and gives notice. On failure the message stays with the sender.
    virtual RetVal RcvMsg(CsmMsg* msg);
    virtual RetVal FlushMsgs() { return m_queue.Flush(); }

    // Zero until the node is activated.
    const CsmAddr& GetAddr() const { return m_addr; }

protected:
    CsmAddr m_addr;
    CsmMsgQueue m_queue;
    EventNoticeType m_noticeType = EventNoticeType::None;
    CepCallback m_cepCallback = nullptr;
    SemaphoreCallback m_semaphoreCallback = nullptr;
    os::SEM_ID m_semaphore = nullptr;
};

}  // namespace rse
