// The tasks that wait for one thing; what semaphores, queues, sockets and serial lines are built on.
#pragma once

#include "platform/kernel/status.h"

#include <vector>

namespace os {

struct Task;

// Spreads one time-out over several waits.
class Deadline
{
public:
    explicit Deadline(int timeout);

    // WAIT_FOREVER, or the ticks that are left.
    int Remaining() const;
    bool AllowsWaiting() const { return m_timeout != NO_WAIT; }

private:
    int m_timeout = WAIT_FOREVER;
    std::uint64_t m_start = 0;
};

class WaitQueue
{
public:
    enum class Order
    {
        Fifo,
        Priority
    };

    explicit WaitQueue(Order order = Order::Priority) : m_order(order) {}
    // Waiters return ERROR with S_objLib_OBJ_DELETED.
    ~WaitQueue();
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;

    // OK when woken; else ERROR with `errno` set. The queue may be gone by the time this returns.
    STATUS Wait(int timeout);
    STATUS Wait(const Deadline& deadline);

    // Readies every waiter and switches at once if one is more urgent. Also for interrupt level.
    void WakeAll();

    // For the kernel's own objects: these ready tasks and leave the switch to the caller.
    Task* ReleaseFirst();  // passes over suspended tasks; null when there is no other
    void ReleaseAll(int error = 0);

    // Names the task (or null) that inherits the priority of the waiters.
    void SetHeir(Task* heir);

    const std::vector<Task*>& Waiters() const { return m_waiters; }

private:
    friend class Scheduler;

    Order m_order;
    std::vector<Task*> m_waiters;
    Task* m_heir = nullptr;
};

}  // namespace os
