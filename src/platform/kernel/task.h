// Tasks. The most urgent ready task runs (priority 0 before 255) and keeps the processor until it waits
// or a platform call readies a more urgent one. In every call, task id 0 means the caller.
#pragma once

#include "platform/kernel/status.h"

#include <functional>
#include <string>

namespace os {

using TASK_ID = int;

// Accepted by taskSpawn; every task may use floating point.
inline constexpr int VX_FP_TASK = 0x0008;

inline constexpr int kMostUrgentPriority = 0;
inline constexpr int kLeastUrgentPriority = 255;

// Bits of TASK_DESC::td_status; none is set for a task that is ready.
inline constexpr int TASK_READY = 0x00;
inline constexpr int TASK_SUSPEND = 0x01;
inline constexpr int TASK_PEND = 0x02;
inline constexpr int TASK_DELAY = 0x04;
inline constexpr int TASK_DEAD = 0x08;

// Room for the longest text of taskStatusString and its terminator.
inline constexpr int kTaskStatusTextSize = 12;

struct TASK_DESC
{
    TASK_ID td_id = 0;
    const char* td_name = "";
    int td_priority = 0;
    int td_options = 0;
    int td_status = TASK_READY;
    int td_stackSize = 0;    // bytes really given, which is more than was asked for
    int td_stackHigh = 0;    // most bytes in use at any platform call
    int td_stackMargin = 0;  // the rest
    int td_errorStatus = 0;
    int td_delay = 0;  // ticks left of a delay or time-out
};

// Starts a task and returns its id, or ERROR. A task that is more urgent than the caller runs before this
// returns. The task ends when `entry` returns; an exception that leaves `entry` suspends it.
TASK_ID taskSpawn(const char* name, int priority, int options, int stackSize, std::function<void()> entry);

// The same with arguments: taskSpawn("tGPI", 106, 0, 8000, &CGpi::Run, this).
template <class Entry, class First, class... Rest>
TASK_ID taskSpawn(const char* name, int priority, int options, int stackSize, Entry entry, First first,
                  Rest... rest)
{
    return taskSpawn(name, priority, options, stackSize, [=] { std::invoke(entry, first, rest...); });
}

// Ends a task. Its stack is unwound before this returns, so destructors run (and cannot wait); a
// `catch (...)` in a task must rethrow. Waits while the task holds a SEM_DELETE_SAFE mutex.
STATUS taskDelete(TASK_ID task);
// Ends the task and starts it again from its entry, under the same id.
STATUS taskRestart(TASK_ID task);
STATUS taskSuspend(TASK_ID task);
STATUS taskResume(TASK_ID task);

// Waits for that many ticks; 0 only lets other tasks of the same priority run.
STATUS taskDelay(int ticks);
// Lets a due tick in, and with it any more urgent task. For long loops that make no other platform call.
void taskPreemptionPoint();

STATUS taskPrioritySet(TASK_ID task, int priority);
STATUS taskPriorityGet(TASK_ID task, int* priority);

TASK_ID taskIdSelf();
STATUS taskIdVerify(TASK_ID task);
// Null for an unknown task.
const char* taskName(TASK_ID task);
// ERROR for an unknown name.
TASK_ID taskNameToId(const char* name);
// Beside `errno`, a task may leave a text that says why its latest failure came, for whoever reports the
// failure outward, such as the file server to its client. The first text since the last take is kept: the
// cause comes before its consequences. Take returns it and clears it; it is empty when none was left.
void taskFailureTextSet(const char* text);
std::string taskFailureTextTake();

// Fills `list` and returns the number of ids stored.
int taskIdListGet(TASK_ID list[], int maxTasks);
STATUS taskInfoGet(TASK_ID task, TASK_DESC* description);
// "READY", "PEND", "DELAY", "SUSPEND", "PEND+T", "PEND+S" and so on; `text` holds kTaskStatusTextSize.
STATUS taskStatusString(TASK_ID task, char* text);
bool taskIsSuspended(TASK_ID task);
bool taskIsReady(TASK_ID task);

// Shell commands that programs call too: the table of tasks (0 for all), and one task's call stack.
STATUS taskShow(TASK_ID task);
STATUS tt(TASK_ID task);

// The task lock defers switches; it nests, and is lifted while its holder waits.
STATUS taskLock();
STATUS taskUnlock();

// The interrupt lock defers ticks as well. intUnlock takes what the matching intLock returned.
int intLock();
void intUnlock(int key);
// True inside clock hooks, watchdog routines and host descriptor handlers, which must not wait.
bool intContext();

class TaskLockGuard
{
public:
    TaskLockGuard() { taskLock(); }
    ~TaskLockGuard() { taskUnlock(); }
    TaskLockGuard(const TaskLockGuard&) = delete;
    TaskLockGuard& operator=(const TaskLockGuard&) = delete;
};

class IntLockGuard
{
public:
    IntLockGuard() = default;
    ~IntLockGuard() { intUnlock(m_key); }
    IntLockGuard(const IntLockGuard&) = delete;
    IntLockGuard& operator=(const IntLockGuard&) = delete;

private:
    int m_key = intLock();
};

}  // namespace os
