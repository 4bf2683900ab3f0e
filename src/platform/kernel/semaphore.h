// Binary, counting and recursive mutex semaphores. An id is a handle, never a pointer to follow: using a
// null or deleted one is a plain ERROR.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>

namespace os {

using SEM_ID = struct SemaphoreHandle*;

inline constexpr int SEM_Q_FIFO = 0x00;
inline constexpr int SEM_Q_PRIORITY = 0x01;
inline constexpr int SEM_DELETE_SAFE = 0x04;     // mutex: the owner cannot be deleted
inline constexpr int SEM_INVERSION_SAFE = 0x08;  // mutex: the owner inherits the priority of its waiters

inline constexpr int SEM_EMPTY = 0;
inline constexpr int SEM_FULL = 1;

SEM_ID semBCreate(int options, int initialState);
SEM_ID semCCreate(int options, int initialCount);
SEM_ID semMCreate(int options);
// Waiters return ERROR with S_objLib_OBJ_DELETED.
STATUS semDelete(SEM_ID semaphore);
// The semaphores that exist now, of every kind: what a measure of growth counts.
int semLiveCount();

// ERROR with S_objLib_OBJ_UNAVAILABLE (NO_WAIT) or S_objLib_OBJ_TIMEOUT when it is not to be had.
STATUS semTake(SEM_ID semaphore, int timeout);
// Hands over to the first waiter that is not suspended. ERROR for a mutex that the caller does not own.
STATUS semGive(SEM_ID semaphore);
// Releases every waiter and leaves the state as it is. Not for mutexes.
STATUS semFlush(SEM_ID semaphore);

// The id of the task that owns a mutex, or 0.
int semOwner(SEM_ID mutex);
// How long a mutex has been held since its last reset, in seconds of its hold clock (below): the
// longest stretch from one task's first take to its last give, the sum of the stretches, and their count.
// A stretch ends when the owner gives the mutex up, whether it hands it over between two messages or at the
// end of its work, so a yield splits it. Only owners' takes and gives are timed, never a recursive take.
struct SemHoldTimes
{
    double longest = 0;
    double total = 0;
    std::uint64_t stretches = 0;
};
SemHoldTimes semHoldTimes(SEM_ID mutex);
// Starts the count again; a stretch under way counts from now.
STATUS semHoldReset(SEM_ID mutex);
// The clock that times a mutex's stretches. The processor time of the host thread that runs the tasks
// leaves out what the host took from a stretch: the processor given to another process meanwhile, or a disk
// that a file call made in place waited for. Every task runs on that one thread, so a stretch still holds
// all the work that the tasks did in it. Monotonic unless set; a change starts the count again.
enum class HoldClock
{
    Monotonic,
    ThreadProcessor
};
STATUS semHoldClockSet(SEM_ID mutex, HoldClock clock);
// When the present owner took the mutex, on sysNSecNow's clock (clock.h): the look that its take took. Only
// the real clock with the monotonic hold clock knows it; ERROR elsewhere, or when nobody holds it.
STATUS semHeldSince(SEM_ID mutex, std::int64_t& since);

// Prints kind, state and waiters.
STATUS semShow(SEM_ID semaphore);

// Holds a semaphore for a scope.
class SemGuard
{
public:
    explicit SemGuard(SEM_ID semaphore, int timeout = WAIT_FOREVER)
        : m_semaphore(semaphore), m_taken(semTake(semaphore, timeout) == OK)
    {
    }
    ~SemGuard()
    {
        if (m_taken) {
            semGive(m_semaphore);
        }
    }
    SemGuard(const SemGuard&) = delete;
    SemGuard& operator=(const SemGuard&) = delete;

    bool Taken() const { return m_taken; }

private:
    SEM_ID m_semaphore = nullptr;
    bool m_taken = false;
};

}  // namespace os
