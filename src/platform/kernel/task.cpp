/*
 * Carries out the task calls on top of the scheduler. Most calls enter the scheduler first, then
 * find the task by its id, and those that change which task should run end by rescheduling.
 * Deleting and restarting first wait until no delete guard, such as that of a delete-safe mutex,
 * protects the task. A task found before a wait or a switch may be gone afterwards, so it is
 * looked up again.
 */
#include "platform/kernel/task.h"

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/switch_chance.h"
#include "platform/kernel/system_clock.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <utility>

namespace os {
namespace {

// Entering comes before any lookup, because other tasks may run in it and end the task that was
// found.
Scheduler& EnterKernel()
{
    Scheduler& scheduler = Scheduler::Get();
    scheduler.Enter();
    return scheduler;
}

bool IsPriority(int priority)
{
    return priority >= kMostUrgentPriority && priority <= kLeastUrgentPriority;
}

// The bits combine: a suspended task that waits in a queue with a time-out has all three.
int StatusOf(const Task& task)
{
    return (task.suspended ? TASK_SUSPEND : 0) | (task.waitingIn ? TASK_PEND : 0) |
           (task.wakeTick != 0 ? TASK_DELAY : 0);
}

// Waits until nothing protects the task from deletion. Null when it has gone or cannot be deleted.
Task* AwaitDeletable(Scheduler& scheduler, TASK_ID id)
{
    // The task may have ended, or gained a new guard, while this one waited, so every round starts
    // from the id.
    while (Task* task = scheduler.Find(id)) {
        // An interrupt cannot wait, and the root task is never deleted. These cases fail at once
        // with EPERM, whatever the guards say.
        if (scheduler.InInterrupt() || task == &scheduler.Root() || task->dying || task->deletingAnother) {
            errno = EPERM;
            return nullptr;
        }
        // After a reset the task is halted for good, and would never give its mutexes back.
        const bool halted = platformStopRequest() == StopRequest::Reset;
        // A task that deletes itself does not wait for its own guards, since while it waits it
        // could not give its mutexes back.
        if (task->deleteGuards == 0 || halted || task == &scheduler.Current()) {
            return task;
        }
        if (task->deleters.Wait(WAIT_FOREVER) == ERROR) {
            return nullptr;
        }
    }
    return nullptr;
}

// Applies a change and reschedules, as the change may alter which task should run. A dying task is
// left as it is, yet the call still returns OK.
template <class Change>
STATUS ChangeTask(TASK_ID id, Change change)
{
    Scheduler& scheduler = EnterKernel();
    Task* task = scheduler.Find(id);
    if (!task) {
        return ERROR;
    }
    if (!task->dying) {
        change(scheduler, *task);
    }
    scheduler.Reschedule();
    return OK;
}

}  // namespace

TASK_ID taskSpawn(const char* name, int priority, int options, int, std::function<void()> entry)
{
    Scheduler& scheduler = EnterKernel();
    if (!IsPriority(priority)) {
        return failWith(S_taskLib_ILLEGAL_PRIORITY);
    }
    if (!entry) {
        return failWith(EINVAL);
    }

    // Kept in a local variable because the new task may run, and even end, during Reschedule.
    TASK_ID id = ERROR;
    // Running out of memory becomes an ordinary error return, so callers need not catch anything.
    try {
        id = scheduler.Create(0, name ? name : "", priority, options, std::move(entry)).id;
    } catch (const std::bad_alloc&) {
        return failWith(ENOMEM);
    }
    scheduler.Reschedule();
    return id;
}

STATUS taskDelete(TASK_ID id)
{
    Scheduler& scheduler = EnterKernel();
    Task* task = AwaitDeletable(scheduler, id);
    if (!task) {
        return ERROR;
    }
    scheduler.Kill(*task);
    scheduler.Reschedule();
    return OK;
}

// The new task takes its name, options and entry from the old one, which must therefore still
// exist when Create runs. It starts with the base priority, so one inherited through a mutex is
// not carried over.
STATUS taskRestart(TASK_ID id)
{
    Scheduler& scheduler = EnterKernel();
    Task* task = AwaitDeletable(scheduler, id);
    if (!task) {
        return ERROR;
    }
    // No switch happens until the old one has gone, so nobody sees the id twice.
    scheduler.Create(task->id, task->name, task->basePriority, task->options, task->entry);
    scheduler.Kill(*task);
    scheduler.Reschedule();
    return OK;
}

STATUS taskSuspend(TASK_ID id)
{
    return ChangeTask(id, [](Scheduler& scheduler, Task& task) { scheduler.Suspend(task); });
}

STATUS taskResume(TASK_ID id)
{
    return ChangeTask(id, [](Scheduler& scheduler, Task& task) { scheduler.Resume(task); });
}

STATUS taskDelay(int ticks)
{
    Scheduler& scheduler = EnterKernel();
    // A delay of 0 is a yield: the caller goes behind the ready tasks of its own priority and does
    // not block.
    if (ticks == 0) {
        scheduler.GoBehindEquals();
        scheduler.Reschedule();
        return OK;
    }
    // A negative delay waits INT_MAX ticks. Block returns 0 when the delay simply ran out,
    // otherwise the error number to report.
    const int result = scheduler.Block(nullptr, ticks < 0 ? INT_MAX : ticks);
    return result == 0 ? OK : failWith(result);
}
SHELL_COMMAND(taskDelay, "ticks  wait");

void taskPreemptionPoint()
{
    // Entering is the whole effect: it gives a due tick and other tasks their chance.
    EnterKernel();
}

void taskSwitchChance()
{
    Scheduler::Get().TakeChance();
}

STATUS taskPrioritySet(TASK_ID id, int priority)
{
    if (!IsPriority(priority)) {
        return failWith(S_taskLib_ILLEGAL_PRIORITY);
    }
    // Only the base priority is set directly; UpdatePriority then settles the one in force, which
    // inheritance may keep different.
    return ChangeTask(id, [priority](Scheduler& scheduler, Task& task) {
        task.basePriority = priority;
        scheduler.UpdatePriority(task);
    });
}
SHELL_COMMAND(taskPrioritySet, "task, priority  change a task's priority");

// Not the inherited priority: callers set what they read here again later.
STATUS taskPriorityGet(TASK_ID id, int* priority)
{
    const Task* task = EnterKernel().Find(id);
    if (!task) {
        return ERROR;
    }
    *priority = task->basePriority;
    return OK;
}

TASK_ID taskIdSelf()
{
    return Scheduler::Get().Current().id;
}

STATUS taskIdVerify(TASK_ID id)
{
    return EnterKernel().Find(id) ? OK : ERROR;
}

const char* taskName(TASK_ID id)
{
    // The name belongs to the task, so the pointer must not be used after the task has gone.
    const Task* task = Scheduler::Get().Find(id);
    return task ? task->name.c_str() : nullptr;
}

void taskFailureTextSet(const char* text)
{
    std::string& kept = Scheduler::Get().Current().failureText;
    // The first text stays until taskFailureTextTake empties it, so a later failure does not hide
    // the earlier one.
    if (kept.empty() && text != nullptr) {
        kept = text;
    }
}

std::string taskFailureTextTake()
{
    return std::exchange(Scheduler::Get().Current().failureText, {});
}

// When several tasks share a name, the first in the scheduler's list is found. A null name matches
// none.
TASK_ID taskNameToId(const char* name)
{
    for (const auto& task : EnterKernel().Tasks()) {
        if (name && task->name == name) {
            return task->id;
        }
    }
    return failWith(S_taskLib_NAME_NOT_FOUND);
}

// Tasks beyond maxTasks are left out, and the result counts the ids written, not the tasks that
// exist.
int taskIdListGet(TASK_ID list[], int maxTasks)
{
    int count = 0;
    for (const auto& task : EnterKernel().Tasks()) {
        if (count < maxTasks) {
            list[count++] = task->id;
        }
    }
    return count;
}

// The name in the description points into the task and lasts no longer than it does. The running
// task's error number is read from `errno` itself, the others' from their saved copy. The delay is
// what remains: with a wake tick of 120 at tick 100 it is 20.
STATUS taskInfoGet(TASK_ID id, TASK_DESC* description)
{
    Scheduler& scheduler = EnterKernel();
    const Task* task = scheduler.Find(id);
    if (!task) {
        return ERROR;
    }

    // A stack size beyond the range of int is reported as INT_MAX.
    const auto size = static_cast<int>(std::min<std::size_t>(task->fiber->StackSize(), INT_MAX));
    const auto used = static_cast<int>(task->fiber->DeepestUse());
    *description = {
        .td_id = task->id,
        .td_name = task->name.c_str(),
        .td_priority = task->priority,
        .td_options = task->options,
        .td_status = StatusOf(*task),
        .td_stackSize = size,
        .td_stackHigh = used,
        .td_stackMargin = size - used,
        .td_errorStatus = task == &scheduler.Current() ? errno : task->savedErrno,
        .td_delay = task->wakeTick == 0 ? 0 : static_cast<int>(task->wakeTick - SystemClock::Get().Ticks()),
    };
    return OK;
}

STATUS taskStatusString(TASK_ID id, char* text)
{
    // By the suspend, pend and delay bits.
    static constexpr const char* kTexts[] = {"READY", "SUSPEND", "PEND",   "PEND+S",
                                             "DELAY", "DELAY+S", "PEND+T", "PEND+S+T"};
    const Task* task = EnterKernel().Find(id);
    if (!task) {
        return ERROR;
    }
    // The status is itself the index, so pend and delay together choose "PEND+T". The caller's
    // buffer must hold kTaskStatusTextSize characters.
    std::snprintf(text, kTaskStatusTextSize, "%s", kTexts[StatusOf(*task)]);
    return OK;
}

bool taskIsSuspended(TASK_ID id)
{
    const Task* task = EnterKernel().Find(id);
    return task && task->suspended;
}

bool taskIsReady(TASK_ID id)
{
    const Task* task = EnterKernel().Find(id);
    return task && task->IsReady();
}

STATUS taskLock()
{
    // The lock counts only after entering, so a switch that is already due can still happen first.
    ++EnterKernel().Current().taskLocks;
    return OK;
}

STATUS taskUnlock()
{
    Task& self = Scheduler::Get().Current();
    // Locks nest, and an unlock without a lock changes nothing. The count falls before entering,
    // so that a switch held back by the last lock can happen in this call.
    if (self.taskLocks > 0) {
        --self.taskLocks;
    }
    EnterKernel();
    return OK;
}

int intLock()
{
    // Returns the count from before, as the key for intUnlock. Nested calls get 0 and then 1.
    return Scheduler::Get().Current().intLocks++;
}

void intUnlock(int key)
{
    // Restores the count instead of lowering it, so keys go back in reverse order: key 1 leaves
    // the outer lock in force and key 0 ends it. Entering afterwards lets in what the lock held
    // back.
    Scheduler::Get().Current().intLocks = key;
    EnterKernel();
}

bool intContext()
{
    return Scheduler::Get().InInterrupt();
}

}  // namespace os
