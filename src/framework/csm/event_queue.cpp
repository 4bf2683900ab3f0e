#include "framework/csm/event_queue.h"

#include "framework/base/tasks.h"
#include "framework/time/time_services.h"

namespace rse {

RetVal EventQueue::PostEvent(TaskEvent::Type type, std::uint16_t id)
{
    return PostEvent({.type = type, .id = id, .time = *TsmGetCurrSysTime()});
}

RetVal EventQueue::PostEvent(const TaskEvent& event)
{
    {
        const TaskLockGuard lock;
        if (m_count == kSlots) {
            return kFailed;
        }
        m_events[(m_readIndex + m_count) % kSlots] = event;
        ++m_count;
    }
    return m_posted.Give();
}

RetVal EventQueue::PopNextEvent(TaskEvent& event)
{
    const TaskLockGuard lock;
    if (m_count == 0) {
        return kFailed;
    }
    event = m_events[m_readIndex];
    m_readIndex = (m_readIndex + 1) % kSlots;
    --m_count;
    return kOk;
}

void EventQueue::Flush()
{
    const TaskLockGuard lock;
    m_count = 0;
    m_readIndex = 0;
    m_posted.Init();
}

RetVal EventNotice::PostEvent()
{
    ++m_count;
    return m_posted.Give();
}

bool EventNotice::EventAvail(std::uint32_t timeout)
{
    if (m_posted.Take(timeout) != kOk) {
        return false;
    }
    --m_count;
    return true;
}

}  // namespace rse
