// The one lock around all video objects, and the other semaphores that the application's tasks share.
// The task set creates them at start-up; before that a guard holds nothing and does no harm.
//
// Three tasks announce that they are waiting for the lock, and a holder with a long run of work hands it over
// between two messages or two answers when it sees such a request.
#pragma once

#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace mixer {

extern os::SEM_ID semMVideoObject;    // recursive
extern os::SEM_ID semMStateBuffer;    // the state-recall buffer
extern os::SEM_ID semMAppModify;      // the application files
extern os::SEM_ID semBStart;          // the start barrier
extern os::SEM_ID semBSignalAppLoad;  // wakes the application loader
extern os::SEM_ID semBCalcTally;      // wakes the tally calculation; created by the tally object

// A handler sets this to have the tally calculated once the present run of messages is through.
extern bool public_TriggerTally;

// Not 0 while an application is being loaded or stored.
extern int global_AppLoadActive;

// The bits of semMVideoObjectRequest. The more urgent the task, the higher its bit.
enum class ELockRequest : std::uint32_t
{
    None = 0,
    Command = 2,
    Periodic = 4,
    HardwareRefresh = 8
};

extern std::uint32_t semMVideoObjectRequest;

// Takes of the lock that have timed out.
extern int semMVideoObject_TakeErrors;

// Waits until all objects and tasks exist. Each task that needs them begins with this.
void PassStartBarrier();

// The tasks that hand the lock over. Each enters its id when it starts.
struct YieldingTasks
{
    os::TASK_ID command = 0;
    os::TASK_ID periodic = 0;
    os::TASK_ID feedbackDemon = 0;
};

extern YieldingTasks yieldingTasks;

// Holds semMVideoObject for a scope:  const VideoLock lock;
class VideoLock
{
public:
    explicit VideoLock(ELockRequest request = ELockRequest::None, int timeout = os::WAIT_FOREVER);
    ~VideoLock();
    VideoLock(const VideoLock&) = delete;
    VideoLock& operator=(const VideoLock&) = delete;

    bool Taken() const { return m_taken; }

private:
    bool m_taken = false;
};

// The same for code that may be called with or without the lock, and that dispatches messages: there the lock
// may be handed over, which needs it held exactly once.
class EnsureVideoLock
{
public:
    EnsureVideoLock();

private:
    std::optional<VideoLock> m_lock;
};

// Hands the lock over, and takes it again, if a task more urgent than `own` has asked for it. The caller must
// hold it exactly once.
void YieldVideoLock(ELockRequest own);

// Gives the lock up for `ticks` and takes it again, as a holder does between two slices of its work. The
// caller must hold it exactly once.
void LeaveVideoLockFor(int ticks);

// Gives the lock up while `work` runs and takes it again. The caller must hold it exactly once, and `work`
// touches nothing that the lock guards.
void LeaveVideoLockWhile(const std::function<void()>& work);

// For a task that works without the lock and is more urgent than some of the tasks that take it: waits, about
// a field at most, until the holder gives the lock up, and gives it straight back. Called between two pieces
// of a long run of work, it lets a less urgent holder that this task put aside finish, and so the periodic
// task that waits behind that holder keeps its field. Nothing happens when nobody, or the caller, holds the
// lock.
void LetVideoLockHolderFinish();

// Takes the lock again after the caller handed it over: while a request of the command task is in slices
// (field_slices.h), a task less urgent than the command task waits for its end first.
void TakeVideoLockAgain();

// How many guards the present holder of the lock has open.
int VideoLockDepth();

// Says on the console that `function` ran in a task that may not hand the lock over.
void ReportNonYieldingTask(const char* function);

}  // namespace mixer
