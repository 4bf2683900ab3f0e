/*
 * Drives the task kernel from a test body that is itself the least urgent task. A lower number is
 * more urgent, so a task spawned at 50 or 100 runs at once, up to its first wait or its end,
 * before the test's next line. Tasks leave their marks in one shared string, and the test then
 * gives semaphores, sends messages or lets fields pass and compares that string, tick counts or
 * kernel queries. The expected values therefore depend on the exact order of spawns, gives and
 * delays, and moving one statement changes them.
 */
#include "platform/io/io.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/message_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/switch_chance.h"
#include "platform/kernel/task.h"
#include "platform/kernel/watchdog.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace os {
namespace {

using testing::HasSubstr;

class TaskTest : public test::PlatformTest
{
protected:
    // Because the new task is more urgent than the test, whatever it does before its first wait
    // has happened when this returns, unless the test holds a lock.
    static TASK_ID Spawn(const char* name, int priority, std::function<void()> body)
    {
        return taskSpawn(name, priority, 0, 2000, std::move(body));
    }

    static std::string Status(TASK_ID task)
    {
        // The text is preset, so a task that no longer exists reads as "gone" when the kernel
        // writes no status for it.
        char text[kTaskStatusTextSize] = "gone";
        taskStatusString(task, text);
        return text;
    }

    // This is the priority in force, inheritance included: a task spawned at 200 can read 40 while
    // a more urgent one waits for its mutex.
    static int Priority(TASK_ID task)
    {
        TASK_DESC description;
        taskInfoGet(task, &description);
        return description.td_priority;
    }

    // A task that takes the semaphore once and then notes its name.
    TASK_ID SpawnTaker(const char* name, int priority, SEM_ID semaphore)
    {
        // A take that fails, as when the semaphore is deleted under the waiter, notes "!" instead.
        // The lambda keeps the pointer and not the text, so the name must outlive the task; string
        // literals do.
        return Spawn(name, priority,
                     [=, this] { m_order += semTake(semaphore, WAIT_FOREVER) == OK ? name : "!"; });
    }

    // Compared as a whole, it shows both who ran and in which order.
    std::string m_order;
};

// With both locks held, releasing one is not enough: the string stays empty until intUnlock. Then
// a and b go before c, although c was spawned first.
TEST_F(TaskTest, MostUrgentRunsFirstAndLocksDeferTheSwitch)
{
    taskLock();
    const int key = intLock();
    Spawn("c", 100, [this] { m_order += 'c'; });
    Spawn("a", 50, [this] {
        m_order += 'a';
        // A delay of 0 waits for no tick but puts the task behind b, its equal in priority. That
        // gives "ab", then "A", and c last.
        taskDelay(0);
        m_order += 'A';
    });
    Spawn("b", 50, [this] { m_order += 'b'; });
    taskUnlock();
    EXPECT_EQ(m_order, "");
    intUnlock(key);
    EXPECT_EQ(m_order, "abAc");
}

// The less urgent l starts waiting first, so the two options must give opposite results: arrival
// order gives "lh", urgency gives "hl".
TEST_F(TaskTest, SemaphoreServesItsWaitersInTheChosenOrder)
{
    for (const auto& [options, expected] : {std::pair{SEM_Q_FIFO, "lh"}, {SEM_Q_PRIORITY, "hl"}}) {
        m_order.clear();
        const SEM_ID semaphore = semBCreate(options, SEM_EMPTY);
        SpawnTaker("l", 100, semaphore);
        SpawnTaker("h", 50, semaphore);
        semGive(semaphore);
        // One give releases one waiter; the other stays pending until the second give.
        EXPECT_EQ(m_order.size(), 1u);
        semGive(semaphore);
        EXPECT_EQ(m_order, expected);
    }
}

// The suspended s is more urgent than w and came first, yet the first give must go to w.
TEST_F(TaskTest, GivePassesOverASuspendedWaiter)
{
    const SEM_ID semaphore = semCCreate(SEM_Q_PRIORITY, 0);
    const TASK_ID suspended = SpawnTaker("s", 50, semaphore);
    SpawnTaker("w", 100, semaphore);
    taskSuspend(suspended);
    EXPECT_EQ(Status(suspended), "PEND+S");

    semGive(semaphore);
    EXPECT_EQ(m_order, "w");
    // Now s is the sole waiter and still suspended, so the give stays in the count, where the
    // test's NO_WAIT take finds it.
    semGive(semaphore);
    EXPECT_EQ(semTake(semaphore, NO_WAIT), OK);
    // This count is left over for s, which takes it as soon as it is resumed.
    semGive(semaphore);
    taskResume(suspended);
    EXPECT_EQ(m_order, "ws");
}

TEST_F(TaskTest, MisuseOfSemaphoresIsAPlainError)
{
    const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY);
    EXPECT_EQ(semTake(nullptr, WAIT_FOREVER), ERROR);
    // Nobody has taken the mutex yet, so there is no hold to give back.
    EXPECT_EQ(semGive(mutex), ERROR);

    // Two takes by the owner need two gives. After the one give below, the test still owns the
    // mutex and w goes on waiting, which is why the string is still empty.
    semTake(mutex, WAIT_FOREVER);
    semTake(mutex, WAIT_FOREVER);
    Spawn("thief", 50, [mutex] { EXPECT_EQ(semGive(mutex), ERROR); });
    SpawnTaker("w", 50, mutex);
    semGive(mutex);
    EXPECT_EQ(m_order, "");

    // Deletion ends the wait of w with an error, noted as "!".
    semDelete(mutex);
    EXPECT_EQ(m_order, "!");
    // The new semaphore is full, so a stale id that reached it would succeed with NO_WAIT. The old
    // id has to be refused although its slot is in use again.
    semBCreate(SEM_Q_FIFO, SEM_FULL);  // takes over the slot
    EXPECT_EQ(semTake(mutex, NO_WAIT), ERROR);
    EXPECT_EQ(errno, S_objLib_OBJ_ID_ERROR);
}

// A stretch runs from an owner's first take to its last give, recursive takes inside it and a hand-over
// ending one; the busy wait stands for work done under the lock.
TEST_F(TaskTest, AMutexTimesTheStretchesItIsHeld)
{
    const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY);
    // The second take and first give lie inside the stretch: two calls make four takes but count
    // as two stretches.
    const auto holdFor = [mutex](std::chrono::microseconds work) {
        semTake(mutex, WAIT_FOREVER);
        semTake(mutex, WAIT_FOREVER);
        const auto until = std::chrono::steady_clock::now() + work;
        while (std::chrono::steady_clock::now() < until) {
        }
        semGive(mutex);
        semGive(mutex);
    };
    holdFor(std::chrono::microseconds(3000));
    holdFor(std::chrono::microseconds(200));
    SemHoldTimes times = semHoldTimes(mutex);
    EXPECT_EQ(times.stretches, 2u);
    EXPECT_GE(times.longest, 3e-3);
    // The total is the sum of both stretches, at least 3.0 + 0.2 = 3.2 ms, so it must exceed the
    // longest.
    EXPECT_LT(times.longest, times.total);
    EXPECT_GE(times.total, 3.2e-3);

    EXPECT_EQ(semHoldReset(mutex), OK);
    EXPECT_EQ(semHoldTimes(mutex).stretches, 0u);
    const auto before = std::chrono::steady_clock::now();
    semTake(mutex, WAIT_FOREVER);
    // The waiter blocks at once, and the give below hands the mutex straight to it. It never gives
    // the mutex back, yet its stretch is counted once its task has ended.
    SpawnTaker("w", 50, mutex);
    semGive(mutex);
    times = semHoldTimes(mutex);
    const std::chrono::duration<double> span = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(times.stretches, 2u) << "the test's stretch and the waiter's, which took it over";
    // Both lie inside what was timed here, however long a busy host made it, and the earlier ones are gone.
    EXPECT_LE(times.total, span.count());

    // Hold times belong to mutexes, so a binary semaphore is refused. A deleted mutex reads as no
    // stretches.
    EXPECT_EQ(semHoldReset(semBCreate(SEM_Q_FIFO, SEM_FULL)), ERROR);
    semDelete(mutex);
    EXPECT_EQ(semHoldTimes(mutex).stretches, 0u);
}

// On the processor clock a stretch holds the work done in it and leaves out what the host took meanwhile: a
// sleep of the host thread stands for another process on the processor or a disk that a call waited for.
TEST_F(TaskTest, AMutexTimedOnTheProcessorLeavesOutWhatTheHostTookFromAStretch)
{
    const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY);
    // Processor time of the calling host thread in seconds, which stands still while that thread
    // sleeps.
    const auto processor = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    // The spin ends by processor time, so the work is done in full even on a busy host. The sleep
    // comes before the give and so lies inside the stretch.
    const auto hold = [&](double work, std::chrono::milliseconds sleep) {
        semTake(mutex, WAIT_FOREVER);
        const double until = processor() + work;
        while (processor() < until) {
        }
        std::this_thread::sleep_for(sleep);
        semGive(mutex);
    };
    // The clock is changed in the middle of a hold, which must neither lose the running stretch
    // nor count it twice.
    semTake(mutex, WAIT_FOREVER);
    EXPECT_EQ(semHoldClockSet(mutex, HoldClock::ThreadProcessor), OK);
    semGive(mutex);
    EXPECT_EQ(semHoldTimes(mutex).stretches, 1u) << "the change starts the count again, from then";
    EXPECT_EQ(semHoldReset(mutex), OK);
    hold(3e-3, std::chrono::milliseconds(40));
    SemHoldTimes times = semHoldTimes(mutex);
    EXPECT_EQ(times.stretches, 1u);
    EXPECT_GE(times.longest, 3e-3) << "the work done under the lock";
    // The bound lies between the 3 ms of work and the 43 ms or more that the whole stretch lasts.
    EXPECT_LT(times.longest, 30e-3) << "not the sleep";

    EXPECT_EQ(semHoldClockSet(mutex, HoldClock::Monotonic), OK);
    EXPECT_EQ(semHoldTimes(mutex).stretches, 0u);
    // With no work to do, the stretch is nearly all sleep, which the monotonic clock must show as
    // at least 40 ms.
    hold(0, std::chrono::milliseconds(40));
    EXPECT_GE(semHoldTimes(mutex).longest, 40e-3) << "the host's clock counts the sleep";

    EXPECT_EQ(semHoldClockSet(semBCreate(SEM_Q_FIFO, SEM_FULL), HoldClock::ThreadProcessor), ERROR);
    semDelete(mutex);
    EXPECT_EQ(semHoldClockSet(mutex, HoldClock::ThreadProcessor), ERROR);
}

// The chain is high waiting for outer, held by middle, which waits for inner, held by low. The 40
// of high must pass through middle to low, although high and low share no mutex.
TEST_F(TaskTest, OwnerInheritsPriorityAlongAChainUntilTheWaiterGivesUp)
{
    const SEM_ID inner = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE);
    const SEM_ID outer = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE);
    const TASK_ID low = Spawn("low", 200, [inner] {
        const SemGuard held(inner);
        taskDelay(100);
    });
    Spawn("middle", 150, [=] {
        const SemGuard first(outer);
        const SemGuard second(inner);
    });
    // After five ticks high gives up. Then low falls back to 150 and not to its own 200, because
    // middle still waits for inner. Its delay of 100 keeps low holding inner past that point.
    Spawn("high", 40, [outer] { EXPECT_EQ(semTake(outer, 5), ERROR); });

    EXPECT_EQ(Priority(low), 40);
    RunFields(5);
    EXPECT_EQ(Priority(low), 150);
}

TEST_F(TaskTest, QueueKeepsOrderBlocksWhenFullAndNamesItsTimeOuts)
{
    const MSG_Q_ID queue = msgQCreate(2, 4, MSG_Q_FIFO);
    char text[8] = "";
    // An empty queue fails at once with NO_WAIT and after three ticks with a wait of 3, and each
    // failure has its own errno.
    EXPECT_EQ(msgQReceive(queue, text, sizeof text, NO_WAIT), ERROR);
    EXPECT_EQ(errno, 0x3D0002);
    EXPECT_EQ(msgQReceive(queue, text, sizeof text, 3), ERROR);
    EXPECT_EQ(errno, 0x3D0004);
    EXPECT_EQ(tickGet(), 3u);
    // Five bytes exceed the queue's limit of four. That fails at once even with WAIT_FOREVER,
    // since waiting could never make the message fit.
    EXPECT_EQ(msgQSend(queue, "large", 5, WAIT_FOREVER, MSG_PRI_NORMAL), ERROR);

    // The urgent "a" goes in front of "b" and fills both places, so the sender blocks on "cut" and
    // two messages are counted.
    Spawn("sender", 50, [queue] {
        msgQSend(queue, "b", 1, WAIT_FOREVER, MSG_PRI_NORMAL);
        msgQSend(queue, "a", 1, WAIT_FOREVER, MSG_PRI_URGENT);
        msgQSend(queue, "cut", 3, WAIT_FOREVER, MSG_PRI_NORMAL);
    });
    EXPECT_EQ(msgQNumMsgs(queue), 2);
    // Receiving "a" makes room, and the sender adds "cut" behind "b". The one-byte limit cuts that
    // to "c", and the zeroed rest of the buffer ends the string.
    while (msgQReceive(queue, text, 1, NO_WAIT) == 1)
        m_order += text;
    EXPECT_EQ(m_order, "abc");
}

// A full queue counts the sends that gave up on it, whether at once or after a wait; a message too long for
// it is no send that the queue refused for want of room.
TEST_F(TaskTest, AFullQueueCountsTheSendsThatGaveUp)
{
    const MSG_Q_ID queue = msgQCreate(1, 4, MSG_Q_FIFO);
    EXPECT_EQ(msgQNumRefused(queue), 0);
    // This fills the single place and nobody receives, so "b" gives up at once and "c" after two
    // ticks, which makes two refusals.
    EXPECT_EQ(msgQSend(queue, "a", 1, NO_WAIT, MSG_PRI_NORMAL), OK);
    EXPECT_EQ(msgQSend(queue, "b", 1, NO_WAIT, MSG_PRI_NORMAL), ERROR);
    EXPECT_EQ(msgQSend(queue, "c", 1, 2, MSG_PRI_NORMAL), ERROR);
    EXPECT_EQ(msgQSend(queue, "large", 5, NO_WAIT, MSG_PRI_NORMAL), ERROR);
    EXPECT_EQ(msgQNumRefused(queue), 2);
    msgQDelete(queue);
    EXPECT_EQ(msgQNumRefused(queue), ERROR);
}

TEST_F(TaskTest, DeletionUnwindsTheStack)
{
    const auto owned = std::make_shared<int>();
    const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY);
    // Owns a reference and a mutex in locals, so both are released just when the stack is unwound.
    // The catch-all would keep an ordinary exception from ending the loop.
    const auto body = [&] {
        const auto copy = owned;
        const SemGuard held(mutex);
        for (;;) {
            try {
                taskDelay(10);
            } catch (...) {
                taskDelay(1);  // swallowing the deletion does not help
            }
        }
    };
    const TASK_ID task = Spawn("victim", 50, body);
    // Restarting must unwind the first run before the second begins: the count is 2 and not 3, and
    // the new run could take the mutex again.
    EXPECT_EQ(taskRestart(task), OK);
    EXPECT_EQ(owned.use_count(), 2);
    EXPECT_EQ(semOwner(mutex), task);

    EXPECT_EQ(taskDelete(task), OK);
    EXPECT_EQ(owned.use_count(), 1);
    EXPECT_EQ(semOwner(mutex), 0);
    EXPECT_EQ(Status(task), "gone");

    // Task 0 means the caller. The call does not return, so no "!" is noted.
    Spawn("self", 50, [this] {
        taskDelete(0);
        m_order += '!';
    });
    EXPECT_EQ(m_order, "");
}

// The body ends at once, so the task is already waiting in the destructor when it is deleted.
// Destructors are noexcept by default, so an exception leaving this one would terminate the
// process; the deletion has to get past the wait without that.
TEST_F(TaskTest, TaskThatWaitsInsideADestructorCanBeDeleted)
{
    struct Sleeper
    {
        ~Sleeper() { taskDelay(1000); }
    };
    const TASK_ID task = Spawn("victim", 50, [] {
        const std::string owned(100, 'x');
        const Sleeper sleeper;
    });
    EXPECT_EQ(taskDelete(task), OK);
    EXPECT_EQ(Status(task), "gone");
}

// taskDelete blocks until the owner gives the mutex at tick 7. It does not wait for the following
// delay of 100, which would end at 107.
TEST_F(TaskTest, DeleteSafeMutexHoldsDeletionBack)
{
    const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY | SEM_DELETE_SAFE);
    const TASK_ID task = Spawn("owner", 50, [mutex] {
        semTake(mutex, WAIT_FOREVER);
        taskDelay(7);
        semGive(mutex);
        taskDelay(100);
    });
    EXPECT_EQ(taskDelete(task), OK);
    EXPECT_EQ(tickGet(), 7u);
}

// Both tasks wait inside a catch handler at the same time, so the errno and the exception being
// handled must be switched with them. Task 1 wakes first and notes "11", then task 2 notes "22".
TEST_F(TaskTest, ErrnoAndExceptionsBelongToTheTask)
{
    for (const int number : {1, 2}) {
        Spawn("thrower", 50, [this, number] {
            try {
                try {
                    throw number;
                } catch (int) {
                    errno = number;
                    taskDelay(number);
                    m_order += std::to_string(errno);
                    // The bare rethrow takes the exception from the C++ runtime's per-thread
                    // state, so it would find the other task's if that state were shared.
                    throw;
                }
            } catch (int caught) {
                m_order += std::to_string(caught);
            }
        });
    }
    RunFields(2);
    EXPECT_EQ(m_order, "1122");
}

// An exception that leaves the body suspends the task instead of removing it, so its descriptor
// can still be read and the shell still lists it.
TEST_F(TaskTest, FailedTaskStaysSuspendedForSupervision)
{
    const TASK_ID task = Spawn("tFaulty", 50, [] { throw std::runtime_error("broken"); });
    TASK_DESC description;
    ASSERT_EQ(taskInfoGet(task, &description), OK);
    EXPECT_EQ(description.td_status, TASK_SUSPEND);
    // The margin is larger than the 2000 that Spawn asks for, so the real stack is larger than the
    // one requested.
    EXPECT_GT(description.td_stackMargin, 5000);
    EXPECT_LT(description.td_stackMargin, description.td_stackSize);
    EXPECT_THAT(TakeConsole(), HasSubstr("broken"));
    EXPECT_THAT(Shell("i"), testing::ContainsRegex("tFaulty .* 50  SUSPEND"));
    EXPECT_EQ(taskFaultCount(), 1);
    PowerCycle();
}

// Kept out of line so that it has a frame of its own to be named in the trace. The increment after
// the delay also keeps that call from becoming a tail jump that would drop the frame.
[[gnu::noinline]] void WaitInAKnownPlace(int* wakes)
{
    taskDelay(5);
    ++*wakes;
}

TEST_F(TaskTest, TraceShowsWhereAnotherTaskWaitsAndLeavesItThere)
{
    int wakes = 0;
    taskSpawn("tWaiter", 50, 0, 2000, &WaitInAKnownPlace, &wakes);
    EXPECT_THAT(Shell("tt tWaiter"), HasSubstr("WaitInAKnownPlace"));
    // Tracing must not end the wait; the task wakes after its full five fields.
    EXPECT_EQ(wakes, 0);
    RunFields(5);
    EXPECT_EQ(wakes, 1);
}

TEST_F(TaskTest, WatchdogFiresOnceAtInterruptLevel)
{
    const WDOG_ID watchdog = wdCreate();
    const SEM_ID fired = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    // Starting the same watchdog again before it fires replaces both the time and the routine.
    wdStart(watchdog, 2, [] { FAIL() << "was replaced"; });
    wdStart(watchdog, 4, [fired] {
        // The routine runs at interrupt level, where waiting is refused, while giving a semaphore
        // is allowed.
        EXPECT_EQ(taskDelay(1), ERROR);
        semGive(fired);
    });
    EXPECT_EQ(semTake(fired, 100), OK);
    EXPECT_EQ(tickGet(), 4u);

    // Cancelled before its tick, it gives nothing, so the take runs out after 100 ticks.
    wdStart(watchdog, 1, &semGive, fired);
    wdCancel(watchdog);
    EXPECT_EQ(semTake(fired, 100), ERROR);
}

// Three fields would be enough for the bystander to note "b". Neither that nor the resetter's "r"
// may appear: platformReset does not return to its caller, and the other tasks stop.
TEST_F(TaskTest, ResetHaltsTheOtherTasks)
{
    Spawn("bystander", 100, [this] {
        taskDelay(1);
        m_order += 'b';
    });
    Spawn("resetter", 50, [this] {
        platformReset();
        m_order += 'r';
    });
    RunFields(3);
    EXPECT_TRUE(ResetRequested());
    EXPECT_EQ(m_order, "");
    Reset();
    EXPECT_FALSE(ResetRequested());
    EXPECT_EQ(taskNameToId("bystander"), ERROR);
}

// Each run starts from a power cycle, so that ticks and tasks left by the first cannot alter the
// second.
TEST_F(TaskTest, SameScenarioGivesTheSameSwitches)
{
    const auto run = [this] {
        PowerCycle();
        std::vector<std::string> switches;
        taskSwitchHookSet([&switches](const std::string& name) { switches.push_back(name); });
        const MSG_Q_ID queue = msgQCreate(2, 1, MSG_Q_PRIORITY);
        const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE);
        // Priorities 60, 61 and 62 get one sender and one receiver each, for example indexes 0 and
        // 3 at 60. Timed waits on mutex and queue then mix time-outs, hand-overs and inheritance.
        for (int index = 0; index < 6; ++index) {
            Spawn(nullptr, 60 + index % 3, [=] {
                // The guard is released at the end of the loop body, before the delay in the loop
                // header, so no task sleeps there with the mutex held. It is held during the queue
                // wait.
                for (char byte = 0;; taskDelay(index % 2 + 1)) {
                    const SemGuard held(mutex, 3);
                    index % 2 ? msgQSend(queue, &byte, 1, 2, MSG_PRI_NORMAL)
                              : msgQReceive(queue, &byte, 1, 2);
                }
            });
        }
        RunFields(200);
        // The hook refers to a local of this lambda, so it must be gone before the lambda returns.
        taskSwitchHookSet(nullptr);
        return switches;
    };
    const std::vector<std::string> first = run();
    // Shows that the comparison below is made on a long list and not on two empty ones.
    EXPECT_GT(first.size(), 200u);
    EXPECT_EQ(run(), first);
}

// In the stress mode a tick may come at any platform call or chance of the least urgent ready task. A task
// that waits for the next field then breaks into the middle of the work, at places that the seed picks, and
// the work still ends.
TEST_F(TaskTest, TheStressModeLetsAFieldInAtTheChancesThatTheSeedPicks)
{
    // Marks each step of the work with a dot and each field with a bar, so the string shows where
    // the fields broke in.
    const auto run = [this](std::uint64_t seed, int oneIn) {
        PowerCycle();
        std::string trace;
        Spawn("field", 40, [&trace] {
            for (;;) {
                taskDelay(1);
                trace += '|';
            }
        });
        // Set after the spawn, when the field task is already waiting for its first tick.
        taskSwitchStressSet(seed, oneIn);
        for (int step = 0; step < 200; ++step) {
            trace += '.';
            taskSwitchChance();
        }
        taskSwitchStressSet(0, 0);
        return trace;
    };
    const std::string calm = run(1, 0);
    EXPECT_EQ(calm, std::string(200, '.')) << "without the stress mode nothing breaks in";

    const std::string everyTime = run(1, 1);
    EXPECT_EQ(std::ranges::count(everyTime, '|'), 200) << "a field at every chance";
    const std::string some = run(7, 5);
    EXPECT_EQ(std::ranges::count(some, '.'), 200) << "the work ends";
    // One chance in five would let in about 40 fields over 200 steps; the bounds leave wide room
    // for what a seed picks.
    EXPECT_GT(std::ranges::count(some, '|'), 10);
    EXPECT_LT(std::ranges::count(some, '|'), 100);
    EXPECT_EQ(run(7, 5), some) << "one seed, one run";
    EXPECT_NE(run(8, 5), some);
}

}  // namespace
}  // namespace os
