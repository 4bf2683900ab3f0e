// The receive queue of a node: higher priorities first, and in order of arrival within a priority.
// It links pooled elements and never copies a message. Storing relies on the router's task lock.
#pragma once

#include "framework/csm/csm_msg.h"

namespace rse {

struct CsmMsgQueueEle
{
    CsmMsgQueueEle() = default;
    CsmMsgQueueEle(const CsmMsgQueueEle&) = delete;
    CsmMsgQueueEle& operator=(const CsmMsgQueueEle&) = delete;
    ~CsmMsgQueueEle();

    bool Acquire();
    RetVal Release();

    bool inUse = false;
    CsmMsg* msg = nullptr;
    CsmMsgQueueEle* previous = nullptr;
    CsmMsgQueueEle* next = nullptr;
};

class CsmMsgQueue
{
public:
    CsmMsgQueue() = default;
    CsmMsgQueue(const CsmMsgQueue&) = delete;
    CsmMsgQueue& operator=(const CsmMsgQueue&) = delete;
    ~CsmMsgQueue() { Flush(); }

    // Gives -1 when no element is free.
    RetVal StoreMsg(CsmMsg* msg) { return InsertMsg(msg); }

    // These take the message out of the queue; null if there is none.
    CsmMsg* GetNextMsg();
    CsmMsg* GetNextMsgFor(const CsmAddr& dest);
    CsmMsg* TakeMsg(CsmMsgQueueEle* element);

    // These leave it queued. Source addresses are compared under `mask`.
    CsmMsg* GetNextMsgFrom(const CsmAddr& source, const CsmAddr& mask) const;
    CsmMsg* PeekNextMsg() const { return m_head != nullptr ? m_head->msg : nullptr; }

    CsmMsgQueueEle* FindMsg(const CsmMsg* msg) const;
    CsmMsgQueueEle* FindMsgOldest() const { return m_head; }
    CsmMsgQueueEle* FindMsgForAddr(const CsmAddr& dest) const;
    CsmMsgQueueEle* FindMsgFromAddr(const CsmAddr& source, const CsmAddr& mask) const;
    CsmMsgQueueEle* FindMsgNotFromAddr(const CsmAddr& source, const CsmAddr& mask) const;

    // The last element whose priority is at least `priority`.
    CsmMsgQueueEle* FindLastMsgWithPrioGreater(std::uint8_t priority) const;

    // Unlinks the element and returns it to the pool. Its message stays held.
    RetVal RemoveMsg(CsmMsgQueueEle* element);

    // Releases every queued message.
    RetVal Flush();

    bool IsEmpty() const { return m_head == nullptr; }
    std::uint32_t GetNumOfMsgs() const { return m_count; }

private:
    RetVal InsertMsg(CsmMsg* msg);

    template <typename Predicate>
    CsmMsgQueueEle* FindFirst(Predicate matches) const;

    CsmMsgQueueEle* m_head = nullptr;
    CsmMsgQueueEle* m_tail = nullptr;
    std::uint32_t m_count = 0;
};

}  // namespace rse
