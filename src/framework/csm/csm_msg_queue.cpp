#include "framework/csm/csm_msg_queue.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/csm/csm_pool.h"

#include <utility>

namespace rse {

namespace {

bool IsFrom(const CsmMsg& msg, const CsmAddr& source, const CsmAddr& mask)
{
    return ((msg.GetSourceAddr().GetAddr() ^ source.GetAddr()) & mask.GetAddr()) == 0;
}

}  // namespace

CsmMsgQueueEle::~CsmMsgQueueEle()
{
    if (msg != nullptr) {
        msg->Release();
    }
}

bool CsmMsgQueueEle::Acquire()
{
    return !std::exchange(inUse, true);
}

RetVal CsmMsgQueueEle::Release()
{
    inUse = false;
    logPrintf("\nCsmMsgQueueEle::Release");
    return kOk;
}

RetVal CsmMsgQueue::InsertMsg(CsmMsg* msg)
{
    CsmMsgQueueEle* element = GetMsgQueueEleFromPool();
    if (element == nullptr) {
        logPrintf("\n*****ERROR:No more MsgQueue elements available\n");
        return kFailed;
    }
    CsmMsgQueueEle* before = FindLastMsgWithPrioGreater(msg->GetPriority());
    CsmMsgQueueEle* after = before != nullptr ? before->next : m_head;
    element->msg = msg;
    element->previous = before;
    element->next = after;
    (before != nullptr ? before->next : m_head) = element;
    (after != nullptr ? after->previous : m_tail) = element;
    ++m_count;
    return kOk;
}

RetVal CsmMsgQueue::RemoveMsg(CsmMsgQueueEle* element)
{
    if (IsEmpty()) {
        return kFailed;
    }
    if (element == nullptr) {
        return kOk;
    }
    const TaskLockGuard lock;
    (element->previous != nullptr ? element->previous->next : m_head) = element->next;
    (element->next != nullptr ? element->next->previous : m_tail) = element->previous;
    --m_count;
    return ReturnMsgQueueEleToPool(element);
}

CsmMsg* CsmMsgQueue::TakeMsg(CsmMsgQueueEle* element)
{
    if (element == nullptr) {
        return nullptr;
    }
    CsmMsg* msg = element->msg;
    RemoveMsg(element);
    return msg;
}

CsmMsg* CsmMsgQueue::GetNextMsg()
{
    return TakeMsg(FindMsgOldest());
}

CsmMsg* CsmMsgQueue::GetNextMsgFor(const CsmAddr& dest)
{
    const TaskLockGuard lock;
    return TakeMsg(FindMsgForAddr(dest));
}

CsmMsg* CsmMsgQueue::GetNextMsgFrom(const CsmAddr& source, const CsmAddr& mask) const
{
    const CsmMsgQueueEle* element = FindMsgFromAddr(source, mask);
    return element != nullptr ? element->msg : nullptr;
}

RetVal CsmMsgQueue::Flush()
{
    while (CsmMsg* msg = GetNextMsg()) {
        msg->Release();
    }
    return kOk;
}

template <typename Predicate>
CsmMsgQueueEle* CsmMsgQueue::FindFirst(Predicate matches) const
{
    CsmMsgQueueEle* element = m_head;
    while (element != nullptr && !matches(*element->msg)) {
        element = element->next;
    }
    return element;
}

CsmMsgQueueEle* CsmMsgQueue::FindMsg(const CsmMsg* msg) const
{
    return FindFirst([&](const CsmMsg& queued) { return &queued == msg; });
}

CsmMsgQueueEle* CsmMsgQueue::FindMsgForAddr(const CsmAddr& dest) const
{
    return FindFirst([&](const CsmMsg& queued) { return queued.GetDestAddr() == dest; });
}

CsmMsgQueueEle* CsmMsgQueue::FindMsgFromAddr(const CsmAddr& source, const CsmAddr& mask) const
{
    return FindFirst([&](const CsmMsg& queued) { return IsFrom(queued, source, mask); });
}

CsmMsgQueueEle* CsmMsgQueue::FindMsgNotFromAddr(const CsmAddr& source, const CsmAddr& mask) const
{
    return FindFirst([&](const CsmMsg& queued) { return !IsFrom(queued, source, mask); });
}

CsmMsgQueueEle* CsmMsgQueue::FindLastMsgWithPrioGreater(std::uint8_t priority) const
{
    CsmMsgQueueEle* element = m_tail;
    while (element != nullptr && element->msg->GetPriority() < priority) {
        element = element->previous;
    }
    return element;
}

}  // namespace rse
