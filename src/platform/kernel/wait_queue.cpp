/*
 * Keeps the tasks that wait for one thing and leaves the switching to the scheduler. Wait blocks
 * for what is left of a Deadline; the result is 0 for a wake-up, or an error code that Wait puts
 * into `errno`. ReleaseFirst and ReleaseAll only ready tasks, so their caller must reschedule, as
 * WakeAll does.
 */
#include "platform/kernel/wait_queue.h"

#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_clock.h"

#include <utility>

namespace os {

Deadline::Deadline(int timeout) : m_timeout(timeout), m_start(SystemClock::Get().Ticks()) {}

int Deadline::Remaining() const
{
    if (m_timeout < 0) {
        return WAIT_FOREVER;
    }
    const std::uint64_t passed = SystemClock::Get().Ticks() - m_start;
    // With a time-out of 10, 4 ticks passed leave 6, and 12 leave 0. The result must not drop
    // below 0, since a negative one means waiting forever.
    return std::cmp_less(passed, m_timeout) ? m_timeout - static_cast<int>(passed) : 0;
}

WaitQueue::~WaitQueue()
{
    ReleaseAll(S_objLib_OBJ_DELETED);
    SetHeir(nullptr);
}

STATUS WaitQueue::Wait(int timeout)
{
    return Wait(Deadline(timeout));
}

STATUS WaitQueue::Wait(const Deadline& deadline)
{
    const int timeout = deadline.Remaining();
    if (timeout == NO_WAIT) {
        // A real time-out that is used up reports a time-out; NO_WAIT from the start reports that
        // the object is unavailable.
        return failWith(deadline.AllowsWaiting() ? S_objLib_OBJ_TIMEOUT : S_objLib_OBJ_UNAVAILABLE);
    }
    const int result = Scheduler::Get().Block(this, timeout);
    return result == 0 || result == kWaitPassedOver ? OK : failWith(result);
}

void WaitQueue::WakeAll()
{
    if (m_waiters.empty()) {
        return;
    }
    ReleaseAll();
    Scheduler::Get().Reschedule();
}

Task* WaitQueue::ReleaseFirst()
{
    Task* first = nullptr;
    // The strict comparison keeps the earlier of two equals: in priority order, waiters of 50, 20
    // and 20 give the second.
    for (Task* waiter : m_waiters) {
        if (waiter->suspended) {
            waiter->passedOver = true;
        } else if (!first || (m_order == Order::Priority && waiter->priority < first->priority)) {
            first = waiter;
        }
    }
    if (first) {
        Scheduler::Get().Release(*first, 0);
    }
    return first;
}

void WaitQueue::ReleaseAll(int error)
{
    while (!m_waiters.empty()) {
        Scheduler::Get().Release(*m_waiters.front(), error);
    }
}

void WaitQueue::SetHeir(Task* heir)
{
    // The queue leaves the previous heir's list before UpdatePriority runs, so that priority is
    // worked out without these waiters.
    if (Task* previous = std::exchange(m_heir, heir)) {
        std::erase(previous->inheritsFrom, this);
        Scheduler::Get().UpdatePriority(*previous);
    }
    if (heir) {
        heir->inheritsFrom.push_back(this);
        Scheduler::Get().UpdatePriority(*heir);
    }
}

}  // namespace os
