/*
 * Shares one host thread among tasks that each have a fiber, by switching to the front of a ready
 * list sorted by urgency. Platform calls pass through Enter, which lets a due tick in and
 * reschedules. Block takes the caller off the list, and Release puts it back with the result of
 * its wait. Functions such as Release and Suspend only edit the lists; the switch follows in
 * Reschedule. A started task is deleted by an exception thrown on its own stack, and its Task
 * object is kept in m_finished until another stack is running.
 */
#include "platform/kernel/scheduler.h"

#include "platform/io/console.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/host_events.h"
#include "platform/kernel/system_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace os {
namespace {

// The sizes that callers ask for suit the board. Pages that are never touched cost nothing here.
constexpr std::size_t kStackSize = 4 * 1024 * 1024;

// New tasks count up from here, so the first one gets 0x101.
constexpr TASK_ID kRootTaskId = 0x100;

// A destructor that keeps asking to wait is polling for something that cannot happen any more.
constexpr int kMostRefusedWaits = 1000;

// Unwinds a deleted task. Not a std::exception, so that ordinary handlers let it pass.
struct TaskDeleted
{
    TaskDeleted()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_ignore_object(this);  // nobody frees it when the stack is abandoned
#endif
    }
};

// The handler found at construction; OnTerminate passes on to it whatever is not the end of a
// dying task.
std::terminate_handler hostTerminateHandler = nullptr;

}  // namespace

Scheduler::Scheduler() : m_lastId(kRootTaskId)
{
    m_current = m_tasks.emplace_back(std::make_unique<Task>()).get();
    m_current->id = kRootTaskId;
    m_current->name = "tRootTask";
    m_current->fiber = std::make_unique<Fiber>();
    m_current->started = true;
    m_ready.push_back(m_current);
    hostTerminateHandler = std::set_terminate(&OnTerminate);
}

Scheduler& Scheduler::Get()
{
    return Immortal<Scheduler>();
}

Task* Scheduler::Find(TASK_ID id)
{
    if (id == 0) {
        return m_current;
    }
    for (const auto& task : m_tasks) {
        if (task->id == id) {
            return task.get();
        }
    }
    errno = S_objLib_OBJ_ID_ERROR;
    return nullptr;
}

void Scheduler::RestartIds()
{
    // Only with the root task alone, or a number still in use could be given out twice.
    if (m_tasks.size() == 1) {
        m_lastId = kRootTaskId;
    }
}

// Interrupt code runs on the stack of whichever task is current, so that task's errno is kept here
// and put back at the end. The depth is a count, so scopes may nest.
Scheduler::Interrupt::Interrupt() : m_errno(errno)
{
    ++Get().m_interruptDepth;
}

Scheduler::Interrupt::~Interrupt()
{
    --Get().m_interruptDepth;
    errno = m_errno;
}

std::optional<std::int64_t> Scheduler::Enter(std::optional<std::int64_t> now)
{
    if (InInterrupt() || m_current->intLocks > 0 || m_current->dying) {
        return std::nullopt;
    }
    m_current->fiber->NoteDepth();
    SystemClock& clock = SystemClock::Get();
    if (!clock.IsVirtual() && !now) {
        now = SystemClock::HostNow();
    }
    // The draw is made only when no tick is due.
    if ((now && clock.TickIsDueAt(*now)) || StressTickDrawn()) {
        clock.Tick();
        PollHost(0);
        now.reset();
    }
    CollectHostCalls();
    // Once Reschedule returns, this task is current again in any case; only the count shows
    // whether others ran in between, which makes the look at the clock stale.
    const std::uint64_t switches = m_switches;
    Reschedule();
    return m_switches == switches ? now : std::nullopt;
}

// Only the least urgent of the ready tasks is interrupted: the tasks that the tick readies then run to their
// next wait before any further tick can come, so the ticks never outrun the work, and the least urgent task
// always gets on. Which chance it is comes from the seed.
bool Scheduler::StressTickDrawn()
{
    if (m_stressOneIn == 0 || m_ready.empty() || m_ready.back()->priority != m_current->priority) {
        return false;
    }
    return m_stressDraws() % static_cast<unsigned>(m_stressOneIn) == 0;
}

void Scheduler::TakeChance()
{
    if (m_stressOneIn > 0) {
        Enter();
    }
}

void Scheduler::SetStress(std::uint64_t seed, int oneIn)
{
    m_stressOneIn = std::max(oneIn, 0);
    m_stressDraws.seed(seed);
}

void Scheduler::Reschedule()
{
    if (InInterrupt() || m_current->dying) {
        return;
    }
    // Locks hold the processor only while their owner can run; a task that waits or is suspended
    // gives it up in spite of them.
    if (m_current->IsReady() && (m_current->taskLocks > 0 || m_current->intLocks > 0)) {
        return;
    }
    Task& next = AwaitReadyTask();
    if (&next != m_current) {
        SwitchTo(next);
    }
}

Task& Scheduler::AwaitReadyTask()
{
    while (m_ready.empty()) {
        // Idles on the stack of the task that has just stopped. If that task is the first to
        // become ready, Reschedule finds it current and does not switch.
        SystemClock::Get().Idle();
    }
    return *m_ready.front();
}

void Scheduler::MakeCurrent(Task& next)
{
    m_current->savedErrno = errno;
    m_current = &next;
    if (switchHook) {
        switchHook(next);
    }
}

// Returns when `self` gets the processor back, perhaps much later and from a different task than
// `next`.
void Scheduler::SwitchTo(Task& next)
{
    ++m_switches;
    Task& self = *m_current;
    MakeCurrent(next);
    self.fiber->SwitchTo(*next.fiber);

    // The stack may have been woken just to run an errand for another task. It then goes straight
    // back to the lender, as often as that happens, before its own work goes on.
    while (self.errand) {
        std::exchange(self.errand, nullptr)();
        self.fiber->SwitchTo(*std::exchange(self.returnTo, nullptr)->fiber);
    }
    // Now that this stack is running, a task that ended just before can be freed along with its
    // own.
    m_finished.reset();
    // Kill marked this task while it was switched out, so the unwinding starts here. A dying task
    // that is itself deleting another must instead return into Kill.
    if (self.dying && !self.deletingAnother) {
        throw TaskDeleted();
    }
}

// Switches the fiber alone, so m_current stays the caller and the errand runs in its name. The
// task must have started and be switched out in SwitchTo, where the loop picks the errand up.
void Scheduler::RunOn(Task& task, std::function<void()> errand)
{
    task.errand = std::move(errand);
    task.returnTo = m_current;
    m_current->fiber->SwitchTo(*task.fiber);
}

void Scheduler::AddReady(Task& task)
{
    if (!task.IsReady()) {
        return;
    }
    auto place = m_ready.begin();
    // A lower number is more urgent, and a newcomer goes behind its equals: 100 added to 50, 100,
    // 200 lands before 200.
    while (place != m_ready.end() && (*place)->priority <= task.priority) {
        ++place;
    }
    m_ready.insert(place, &task);
}

void Scheduler::RemoveReady(Task& task)
{
    if (const auto place = std::find(m_ready.begin(), m_ready.end(), &task); place != m_ready.end()) {
        m_ready.erase(place);
    }
}

void Scheduler::GoBehindEquals()
{
    RemoveReady(*m_current);
    AddReady(*m_current);
}

// Works the priority out from scratch, so it also falls again: base 100 with waiters at 50 and 120
// gives 50, and 100 once the first has left. A change is passed on to the heir of the queue that
// the task itself waits in, and so along the chain; no change ends it.
void Scheduler::UpdatePriority(Task& task)
{
    int priority = task.basePriority;
    for (const WaitQueue* queue : task.inheritsFrom) {
        for (const Task* waiter : queue->Waiters()) {
            priority = std::min(priority, waiter->priority);
        }
    }
    if (priority == task.priority) {
        return;
    }
    task.priority = priority;
    RemoveReady(task);
    AddReady(task);
    if (task.waitingIn && task.waitingIn->m_heir) {
        UpdatePriority(*task.waitingIn->m_heir);
    }
}

// The wait and its time-out stay in force, and may end meanwhile; AddReady then keeps the task off
// the list until Resume.
void Scheduler::Suspend(Task& task)
{
    task.suspended = true;
    RemoveReady(task);
}

void Scheduler::Resume(Task& task)
{
    if (!std::exchange(task.suspended, false)) {
        return;
    }
    if (task.passedOver) {
        Release(task, kWaitPassedOver);
    } else {
        AddReady(task);
    }
}

int Scheduler::Block(WaitQueue* queue, int timeout)
{
    if (InInterrupt()) {
        return S_intLib_NOT_ISR_CALLABLE;
    }
    Task& self = *m_current;
    if (self.dying) {
        return RefuseWait();
    }

    RemoveReady(self);
    // At tick 500 a time-out of 20 wakes at 520; a negative one sets no limit.
    self.wakeTick = timeout < 0 ? 0 : SystemClock::Get().Ticks() + static_cast<std::uint64_t>(timeout);
    self.waitingIn = queue;
    if (queue) {
        // Must precede UpdatePriority, which reads the waiters to find what the heir inherits.
        queue->m_waiters.push_back(&self);
        if (queue->m_heir) {
            UpdatePriority(*queue->m_heir);
        }
    }
    Reschedule();
    return self.waitResult;
}

int Scheduler::RefuseWait()
{
    if (++m_current->refusedWaits > kMostRefusedWaits) {
        AbandonCurrent();
    }
    // A throw during unwinding would end the process, so a destructor that tries to wait gets an
    // error number instead.
    if (std::uncaught_exceptions() == 0) {
        throw TaskDeleted();  // some handler swallowed the first one
    }
    return S_objLib_OBJ_DELETED;
}

void Scheduler::LeaveQueue(Task& task)
{
    task.wakeTick = 0;
    task.passedOver = false;
    WaitQueue* queue = std::exchange(task.waitingIn, nullptr);
    if (!queue) {
        return;
    }
    // The task must be gone from the waiters before the heir's priority is worked out, or the heir
    // would keep what it inherited from it.
    std::erase(queue->m_waiters, &task);
    if (queue->m_heir) {
        UpdatePriority(*queue->m_heir);
    }
}

void Scheduler::Release(Task& task, int result)
{
    task.waitResult = result;
    LeaveQueue(task);
    // Keeps a task that is already listed from being entered twice.
    RemoveReady(task);
    AddReady(task);
}

void Scheduler::ExpireWaits()
{
    const std::uint64_t now = SystemClock::Get().Ticks();
    for (const auto& task : m_tasks) {
        if (task->wakeTick != 0 && task->wakeTick <= now) {
            // Running out is a failure for a wait in a queue, but the normal end of a plain delay,
            // hence 0.
            Release(*task, task->waitingIn ? S_objLib_OBJ_TIMEOUT : 0);
        }
    }
}

Task& Scheduler::Create(TASK_ID id, const std::string& name, int priority, int options,
                        std::function<void()> entry)
{
    auto task = std::make_unique<Task>();
    task->fiber = std::make_unique<Fiber>(kStackSize, &TaskMain);
    task->id = id != 0 ? id : ++m_lastId;
    // The number is in decimal: task 0x101 without a name becomes "t257".
    task->name = name.empty() ? "t" + std::to_string(task->id) : name;
    task->options = options;
    task->basePriority = priority;
    task->priority = priority;
    task->entry = std::move(entry);
    AddReady(*task);
    return *m_tasks.emplace_back(std::move(task));
}

void Scheduler::TaskMain()
{
    Scheduler& scheduler = Get();
    // A new task starts here and not behind the switch in SwitchTo, so it has to free a finished
    // predecessor itself.
    scheduler.m_finished.reset();
    scheduler.m_current->started = true;
    try {
        scheduler.RunEntry();
    } catch (const TaskDeleted&) {
    }
    scheduler.Finish();
}

// A task that fails stays behind suspended, where task supervision finds it.
void Scheduler::RunEntry()
{
    try {
        m_current->entry();
    } catch (const std::exception& error) {
        ++faultCount;
        logMsg("Task '%s' suspended by an exception: %s\n", m_current->name.c_str(), error.what());
        Suspend(*m_current);
        // Goes on only if somebody resumes the task, which then ends as if its entry had returned.
        Reschedule();
    }
}

void Scheduler::Kill(Task& task)
{
    RemoveReady(task);
    LeaveQueue(task);
    task.suspended = true;
    task.dying = true;
    if (&task == m_current) {
        throw TaskDeleted();
    }
    // A task that never ran has nothing to unwind and no one on its stack, so it is freed at once.
    if (!task.started) {
        Remove(task);
        m_finished.reset();
        return;
    }

    Task& self = *m_current;
    // Finish comes straight back to this task, ahead of any more urgent one, so the deletion is
    // complete when Kill returns.
    task.returnTo = &self;
    self.deletingAnother = true;
    SwitchTo(task);
    self.deletingAnother = false;
}

void Scheduler::Remove(Task& task)
{
    ReleaseMutexesOf(task);
    task.deleters.ReleaseAll();
    RemoveReady(task);
    const auto place = std::ranges::find(m_tasks, &task, &std::unique_ptr<Task>::get);
    std::unique_ptr<Task> removed = std::move(*place);
    m_tasks.erase(place);
    // Not destroyed here, since Finish is still running on this task's stack.
    m_finished = std::move(removed);
}

void Scheduler::Finish()
{
    Task& self = *m_current;
    // Repeated for a task whose entry simply returned and which Kill never marked.
    self.dying = true;
    self.suspended = true;
    // Destroys what the entry captured while the task is still current; being marked as dying, it
    // is refused any wait in those destructors.
    self.entry = nullptr;
    Remove(self);
    Task& next = self.returnTo ? *self.returnTo : AwaitReadyTask();
    MakeCurrent(next);
    self.fiber->LeaveFor(*next.fiber);
}

void Scheduler::AbandonCurrent()
{
    m_current->fiber->Abandon();
    Finish();
}

// A task that was switched out inside a destructor, or any other function that must not throw, cannot be
// unwound beyond it. The runtime calls this then, and the rest of the stack is left as it is.
void Scheduler::OnTerminate()
{
    Scheduler& scheduler = Get();
    if (scheduler.m_current->dying) {
        scheduler.AbandonCurrent();
    }
    if (hostTerminateHandler) {
        hostTerminateHandler();
    }
    // A terminate handler must not return, so this covers a host handler that is absent or comes
    // back.
    std::abort();
}

}  // namespace os
