/*
 * Keeps binary, counting and mutex semaphores as one class in a handle table, and every public
 * call looks its id up there. A take either succeeds at once or blocks in the semaphore's wait
 * queue. A give passes the semaphore straight to a released waiter, so the count rises only when
 * nobody was released. Each change of a mutex's owner goes through SetOwner, which keeps delete
 * guards, priority inheritance and hold times in step. Entering the scheduler can let other tasks
 * run, so a semaphore found before that must be looked up again.
 */
#include "platform/kernel/semaphore.h"

#include "platform/io/console.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_clock.h"
#include "platform/shell/command.h"

#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>
#include <utility>

namespace os {
namespace {

// A look at the host's clock that the caller took a moment ago, if it took one.
using Look = std::optional<std::int64_t>;

class Semaphore
{
public:
    enum class Kind
    {
        // Describe uses these values as indexes into its names, so the order of the two lists must
        // agree.
        Binary,
        Counting,
        Mutex
    };

    Semaphore(Kind kind, int options, int count)
        : waiters(options & SEM_Q_PRIORITY ? WaitQueue::Order::Priority : WaitQueue::Order::Fifo),
          m_kind(kind), m_options(options), m_count(count)
    {
    }

    // Deleting a mutex that is still held must take its delete guard back from the owner, or a
    // task waiting to delete that owner would wait on.
    ~Semaphore() { SetOwner(nullptr); }

    bool IsMutex() const { return m_kind == Kind::Mutex; }
    const Task* Owner() const { return m_owner; }

    // For a mutex, success means that the taker owns it afterwards, whether it was free or already
    // the taker's. The other kinds have no owner: a count of 1 becomes 0 and the next take fails.
    bool TryTake(Task& taker, Look now = std::nullopt)
    {
        if (!IsMutex()) {
            if (m_count <= 0) {
                return false;
            }
            --m_count;
            return true;
        }
        // A repeated take by the owner only deepens the count, from 1 to 2 for example, and needs
        // as many gives. SetOwner is not called, so the hold under way goes on.
        if (m_owner == &taker) {
            ++m_count;
        } else if (!m_owner) {
            SetOwner(&taker, now);
        }
        return m_owner == &taker;
    }

    // The look at the clock that the hold times took, if they took one.
    Look Give()
    {
        // Expects the caller to own the mutex, which semGive checks. With a count of 2 the first
        // give leaves 1 and the owner stays; the second reaches 0 and passes the mutex on.
        if (IsMutex()) {
            if (--m_count == 0) {
                return PassOn();
            }
        } else if (!waiters.ReleaseFirst() && m_count < (m_kind == Kind::Binary ? 1 : INT_MAX)) {
            ++m_count;
        }
        return std::nullopt;
    }

    // Ends the ownership whatever the count. The released waiter becomes the owner with a count of
    // 1; without one the mutex is free at 0.
    Look PassOn() { return SetOwner(waiters.ReleaseFirst()); }

    SemHoldTimes HoldTimes() const { return m_holds; }
    // On the host's monotonic clock, where the hold clock is that clock.
    std::optional<std::int64_t> HeldSince() const
    {
        if (m_owner == nullptr || m_holdClock != HoldClock::Monotonic) {
            return std::nullopt;
        }
        return m_heldSince;
    }
    void ResetHoldTimes()
    {
        // Moves the start of a hold under way to the present, so the time before the reset is in
        // neither the old nor the new figures. With no owner, the next take overwrites the start.
        m_holds = {};
        m_heldSince =
            m_holdClock == HoldClock::ThreadProcessor ? ThreadProcessorNow() : SystemClock::HostNow();
    }
    void SetHoldClock(HoldClock clock)
    {
        // The clock changes first because the reset reads the new one. A start left over from the
        // other clock would make the next difference meaningless.
        m_holdClock = clock;
        ResetHoldTimes();
    }

    std::string Describe() const
    {
        static constexpr const char* kKindNames[] = {"binary", "counting", "mutex"};
        std::string text = format("%s, count %d", kKindNames[static_cast<int>(m_kind)], m_count);
        if (m_owner) {
            text += ", owner " + m_owner->name;
        }
        for (const Task* waiter : waiters.Waiters()) {
            text += format("\n  waiting: %s (%d)", waiter->name.c_str(), waiter->priority);
        }
        return text;
    }

    // Public because semTake and semFlush wait and wake on the queue directly.
    WaitQueue waiters;

private:
    // The steps before the assignment still need the old owner in m_owner, to drop its guard and
    // to time its hold. Returns the look at the host's clock, taken here or passed in, so that
    // semGive can reuse it.
    Look SetOwner(Task* owner, Look now = std::nullopt)
    {
        if (m_options & SEM_DELETE_SAFE) {
            // The guards count the delete-safe mutexes that a task owns. A task with two of them
            // stays protected after giving one; only the change from 1 to 0 wakes the tasks
            // waiting to delete it.
            if (m_owner && --m_owner->deleteGuards == 0) {
                m_owner->deleters.ReleaseAll();
            }
            if (owner) {
                ++owner->deleteGuards;
            }
        }
        if (m_options & SEM_INVERSION_SAFE) {
            waiters.SetHeir(owner);
        }
        if (owner != m_owner && IsMutex()) {
            now = m_holdClock == HoldClock::ThreadProcessor ? TimeHoldOnTheProcessor(owner, now)
                                                            : TimeHold(owner, now);
        }
        m_owner = owner;
        m_count = owner ? 1 : 0;
        return now;
    }

    // One look at the clock for each change of owner, or none where the call took one as it entered.
    std::int64_t TimeHold(const Task* owner, Look look)
    {
        constexpr double kNanosecondsPerSecond = 1e9;
        // One reading serves both ends of a handover, so no time falls between two owners. A hold
        // from 2,000,000,000 to 2,500,000,000 adds 0.5 seconds and one stretch.
        const std::int64_t now = look ? *look : SystemClock::HostNow();
        if (m_owner) {
            const double held = static_cast<double>(now - m_heldSince) / kNanosecondsPerSecond;
            m_holds.longest = std::max(m_holds.longest, held);
            m_holds.total += held;
            ++m_holds.stretches;
        }
        if (owner) {
            m_heldSince = now;
        }
        return now;
    }

    // The processor time of the host thread that runs the tasks, in nanoseconds.
    static std::int64_t ThreadProcessorNow()
    {
        constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    }

    // The same on the thread's processor time. It takes no look at the host's clock, so the caller's look,
    // if it took one, is passed on as it was.
    Look TimeHoldOnTheProcessor(const Task* owner, Look look)
    {
        constexpr double kNanosecondsPerSecond = 1e9;
        const std::int64_t now = ThreadProcessorNow();
        if (m_owner) {
            // A reading below the start counts as a stretch of zero length, so the total never
            // falls.
            const double held =
                static_cast<double>(std::max<std::int64_t>(now - m_heldSince, 0)) / kNanosecondsPerSecond;
            m_holds.longest = std::max(m_holds.longest, held);
            m_holds.total += held;
            ++m_holds.stretches;
        }
        if (owner) {
            m_heldSince = now;
        }
        return look;
    }

    Kind m_kind;
    int m_options = 0;
    int m_count = 0;  // of a mutex: how often its owner has taken it
    Task* m_owner = nullptr;
    HoldClock m_holdClock = HoldClock::Monotonic;
    std::int64_t m_heldSince = 0;  // on the hold clock, in nanoseconds
    SemHoldTimes m_holds;
};

using Semaphores = HandleTable<SEM_ID, Semaphore>;

const Service kService{Stage::Kernel, nullptr, [] { Immortal<Semaphores>().Clear(); }};

SEM_ID Create(Semaphore::Kind kind, int options, int count)
{
    return Immortal<Semaphores>().Add(std::make_unique<Semaphore>(kind, options, count));
}

// Looks the id up after entering, since a task that runs meanwhile may delete the semaphore.
Semaphore* EnterAndFind(SEM_ID id)
{
    Scheduler::Get().Enter();
    return Immortal<Semaphores>().Find(id);
}

}  // namespace

// Any initial state other than SEM_EMPTY counts as full.
SEM_ID semBCreate(int options, int initialState)
{
    return Create(Semaphore::Kind::Binary, options, initialState == SEM_EMPTY ? 0 : 1);
}

// A negative initial count becomes 0.
SEM_ID semCCreate(int options, int initialCount)
{
    return Create(Semaphore::Kind::Counting, options, std::max(initialCount, 0));
}

SEM_ID semMCreate(int options)
{
    return Create(Semaphore::Kind::Mutex, options, 0);
}

STATUS semDelete(SEM_ID id)
{
    // The id is gone before Enter gives other tasks a chance to run, so none of them can find the
    // semaphore any more.
    const STATUS status = Immortal<Semaphores>().Remove(id);
    Scheduler::Get().Enter();
    return status;
}

int semLiveCount()
{
    return static_cast<int>(Immortal<Semaphores>().Count());
}

STATUS semTake(SEM_ID id, int timeout)
{
    Scheduler& scheduler = Scheduler::Get();
    // The first take's hold begins at the look that entering took; one after a wait looks again.
    Look entered = scheduler.Enter();
    Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    Task& self = scheduler.Current();
    // Made once, before the loop, so that repeated waits share one time-out instead of starting it
    // afresh.
    const Deadline deadline(timeout);
    // The semaphore may have been deleted during a wait, so each round finds it again by its id.
    for (; semaphore; semaphore = Immortal<Semaphores>().Find(id)) {
        // A mutex needs an owning task, which an interrupt is not. The other kinds may be taken
        // here.
        if (semaphore->IsMutex() && scheduler.InInterrupt()) {
            return failWith(S_intLib_NOT_ISR_CALLABLE);
        }
        if (semaphore->TryTake(self, std::exchange(entered, std::nullopt))) {
            return OK;
        }
        if (semaphore->waiters.Wait(deadline) == ERROR) {
            return ERROR;
        }
        // Only a waiter that was passed over tries again. After a handover this task already owns
        // the mutex with a count of 1, and another TryTake would make it 2, so a single give would
        // no longer free it.
        if (self.waitResult != kWaitPassedOver) {
            return OK;  // the giver has handed it over
        }
    }
    return ERROR;
}

STATUS semGive(SEM_ID id)
{
    Scheduler& scheduler = Scheduler::Get();
    // Unlike semTake, the give is done before entering the scheduler, so the semaphore found here
    // is still the one given.
    Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    if (!semaphore) {
        return ERROR;
    }
    if (semaphore->IsMutex() && (scheduler.InInterrupt() || semaphore->Owner() != &scheduler.Current())) {
        return failWith(S_semLib_INVALID_OPERATION);
    }
    // The look that ended the hold lets the tick in as well.
    scheduler.Enter(semaphore->Give());
    return OK;
}

STATUS semFlush(SEM_ID id)
{
    Semaphore* semaphore = EnterAndFind(id);
    if (!semaphore) {
        return ERROR;
    }
    if (semaphore->IsMutex()) {
        // A mutex has one owner at a time, so its waiters cannot all be let through together.
        return failWith(S_semLib_INVALID_OPERATION);
    }
    semaphore->waiters.WakeAll();
    return OK;
}

int semOwner(SEM_ID id)
{
    const Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    // Gives 0 for an unknown id, a free mutex and the kinds that have no owner.
    return semaphore && semaphore->Owner() ? semaphore->Owner()->id : 0;
}

SemHoldTimes semHoldTimes(SEM_ID id)
{
    const Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    // A hold under way is not in the figures until its owner gives the mutex up. An unknown id
    // gives zeros.
    return semaphore ? semaphore->HoldTimes() : SemHoldTimes{};
}

STATUS semHoldReset(SEM_ID id)
{
    Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    if (!semaphore || !semaphore->IsMutex()) {
        return ERROR;
    }
    semaphore->ResetHoldTimes();
    return OK;
}

STATUS semHoldClockSet(SEM_ID id, HoldClock clock)
{
    Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    if (!semaphore || !semaphore->IsMutex()) {
        return ERROR;
    }
    semaphore->SetHoldClock(clock);
    return OK;
}

STATUS semHeldSince(SEM_ID id, std::int64_t& since)
{
    const Semaphore* semaphore = Immortal<Semaphores>().Find(id);
    // On every ERROR path `since` keeps the caller's value.
    if (!semaphore || !semaphore->IsMutex() || SystemClock::Get().IsVirtual()) {
        return ERROR;
    }
    const std::optional<std::int64_t> held = semaphore->HeldSince();
    if (!held) {
        return ERROR;
    }
    since = *held;
    return OK;
}

STATUS semShow(SEM_ID id)
{
    const Semaphore* semaphore = EnterAndFind(id);
    if (!semaphore) {
        return ERROR;
    }
    printf("Semaphore %p: %s\n", static_cast<void*>(id), semaphore->Describe().c_str());
    return OK;
}
SHELL_COMMAND(semShow, "id  state and waiters of a semaphore");

// Passes on each mutex that the task owns, however often it took it. Give would only lower a count
// of 3 to 2 and leave the task as owner.
void ReleaseMutexesOf(Task& task)
{
    Immortal<Semaphores>().ForEach([&task](Semaphore& semaphore) {
        if (semaphore.Owner() == &task) {
            semaphore.PassOn();
        }
    });
}

}  // namespace os
