// Semaphores that own their platform object. They add no locking of their own.
#pragma once

#include "framework/base/platform.h"
#include "framework/base/types.h"

namespace rse {

// The order in which waiting tasks are served.
enum class Queueing
{
    Fifo,
    Priority
};

class Semaphore
{
public:
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    RetVal Give();
    os::SEM_ID GetSemRef() const { return m_id; }

    // Waits at most `ticks`, which may be 0, and tells whether it got the semaphore.
    bool TryTake(int ticks);

protected:
    explicit Semaphore(os::SEM_ID id) : m_id(id) {}
    ~Semaphore();

private:
    os::SEM_ID m_id;
};

class BinSemaphore : public Semaphore
{
public:
    enum class State
    {
        Empty,
        Full
    };

    explicit BinSemaphore(Queueing queueing = Queueing::Fifo, State state = State::Full);

    // 0 ticks waits without limit. The result does not tell a time-out; TryTake does.
    RetVal Take(std::uint32_t ticks = 0);

private:
    bool m_taken = false;
};

class CountingSemaphore : public Semaphore
{
public:
    explicit CountingSemaphore(Queueing queueing = Queueing::Fifo, int count = 1);

    RetVal Take();

    // Unlike BinSemaphore, 0 ticks does not wait at all.
    RetVal Take(std::uint32_t ticks);

    // Brings the count to 0.
    RetVal Init();
};

// Holds a semaphore for a scope, if it could be had in time.
class TimedLock : public os::SemGuard
{
public:
    TimedLock(Semaphore& semaphore, int ticks) : SemGuard(semaphore.GetSemRef(), ticks) {}
};

// Event-notice callback for a node whose task waits on a semaphore.
RetVal GiveSemaphore(os::SEM_ID semaphore);

}  // namespace rse
