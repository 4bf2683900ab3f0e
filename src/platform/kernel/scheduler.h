// Decides which task runs. Private to the platform. There is one host thread, so nothing here takes a lock.
//
// The host thread's own stack is the root task, which always exists: kernel calls work before the platform
// has started and after it has stopped. There is no idle task; the last task to wait does the idling.
#pragma once

#include "platform/kernel/fiber.h"
#include "platform/kernel/task.h"
#include "platform/kernel/wait_queue.h"

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace os {

// The result of a wait that a give passed over while the task was suspended: look again.
inline constexpr int kWaitPassedOver = -1;

struct Task
{
    TASK_ID id = 0;
    std::string name;
    int options = 0;
    int basePriority = kLeastUrgentPriority;
    int priority = kLeastUrgentPriority;  // with what it inherits
    std::function<void()> entry;
    std::unique_ptr<Fiber> fiber;
    bool started = false;

    bool suspended = false;
    WaitQueue* waitingIn = nullptr;
    std::uint64_t wakeTick = 0;  // 0 without a delay or time-out
    int waitResult = 0;
    bool passedOver = false;

    int taskLocks = 0;
    int intLocks = 0;
    std::vector<WaitQueue*> inheritsFrom;  // the queues of its inversion-safe mutexes
    int deleteGuards = 0;                  // its delete-safe mutexes
    WaitQueue deleters;

    bool dying = false;
    int refusedWaits = 0;
    bool deletingAnother = false;
    Task* returnTo = nullptr;  // the task that lent it the processor, to unwind or to run `errand`
    std::function<void()> errand;

    int savedErrno = 0;
    std::string failureText;
    std::array<int, 3> stdFds{0, 1, 2};
    int scriptDepth = 0;
    bool scriptAborted = false;

    bool IsReady() const { return !suspended && !waitingIn && wakeTick == 0; }
};

class Scheduler
{
public:
    Scheduler();
    static Scheduler& Get();

    Task& Current() { return *m_current; }
    Task& Root() { return *m_tasks.front(); }
    // 0 is the caller. Null, with `errno` set, for an unknown id.
    Task* Find(TASK_ID id);
    const std::vector<std::unique_ptr<Task>>& Tasks() const { return m_tasks; }

    // The first thing in a platform call: lets a due tick in, and any more urgent task. The real clock looks
    // at the host's time for that, unless the call gives it a look it took a moment ago (`now`, HostNow).
    // Returns the look where nothing ran after it but this call: no tick and no other task came in.
    std::optional<std::int64_t> Enter(std::optional<std::int64_t> now = std::nullopt);
    // Switches to the most urgent ready task, unless a lock or the interrupt level defers that.
    void Reschedule();

    // These leave the switch to the caller. `id` is 0 for a new one.
    Task& Create(TASK_ID id, const std::string& name, int priority, int options, std::function<void()> entry);
    void Resume(Task& task);
    void Suspend(Task& task);
    void Release(Task& task, int result);
    void UpdatePriority(Task& task);
    void GoBehindEquals();
    void ExpireWaits();

    // Waits in a queue (null for a plain delay) and returns 0 or an error number.
    int Block(WaitQueue* queue, int timeout);

    // Unwinds a task and removes it. For the caller's own task it does not return.
    void Kill(Task& task);
    // Runs `errand` on top of another task's stack without waking the task.
    void RunOn(Task& task, std::function<void()> errand);
    // Numbers new tasks from the beginning again, so that runs can be compared.
    void RestartIds();

    bool InInterrupt() const { return m_interruptDepth > 0; }

    // The scope of code that runs at interrupt level.
    class Interrupt
    {
    public:
        Interrupt();
        ~Interrupt();

    private:
        int m_errno;
    };

    // Lets a tick in now, where a loaded machine could have let it in, when the test's stress mode draws it.
    void TakeChance();
    void SetStress(std::uint64_t seed, int oneIn);

    std::function<void(const Task&)> switchHook;
    int faultCount = 0;

private:
    static void TaskMain();
    static void OnTerminate();
    void RunEntry();
    [[noreturn]] void Finish();
    [[noreturn]] void AbandonCurrent();
    int RefuseWait();
    bool StressTickDrawn();

    void AddReady(Task& task);
    void RemoveReady(Task& task);
    void LeaveQueue(Task& task);
    Task& AwaitReadyTask();
    void SwitchTo(Task& next);
    void MakeCurrent(Task& next);
    void Remove(Task& task);

    std::vector<std::unique_ptr<Task>> m_tasks;
    std::vector<Task*> m_ready;  // most urgent first; the running task is among them
    Task* m_current = nullptr;
    std::uint64_t m_switches = 0;      // of the processor from one task to another
    std::unique_ptr<Task> m_finished;  // kept until the processor has left its stack
    TASK_ID m_lastId = 0;
    int m_interruptDepth = 0;
    int m_stressOneIn = 0;  // 0 while the stress mode is off
    std::mt19937_64 m_stressDraws;
};

// Gives up the mutexes of a task that is ending. Defined with the semaphores.
void ReleaseMutexesOf(Task& task);

}  // namespace os
