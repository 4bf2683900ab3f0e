// A long request of the command task, done in slices with a field between two of them, so that the refresh
// of the boards and the field tick keep their time however much an operator built. The request's handler
// opens one for the loop that grows with the show and counts each unit of work:
//
//     CFieldSlices slices(kKeyframesPerSlice, memo);
//     for (...) { ...one keyframe...; slices.Step(); }
//
// Between two slices the lock goes to the field's own work only: the refresh, the field tick and the link's
// flush, each of which holds a `FieldWork` for its loop. Every other task that takes the lock waits for the
// request's end, however urgent: the command task, the feedback demon, the loaders, the shell and the file
// server. The scheduled jobs of the field tick wait too, and the memory that the request works on stops
// playing meanwhile. So the answers and their order stay those of one long request, only later, and between
// two slices nothing that may change the work's objects runs.
//
// Slices are cut only in the command task, a task that serves requests like it (the editor's) or the
// application loader's, holding the lock exactly once, in normal operation, and never inside a destructor
// (`InOnePiece`): a task deleted in a gap is unwound from there, which a destructor cannot be. Anywhere else
// the loop runs through in one piece.
// A request whose task went in a gap without being unwound to it is over: nothing waits for it any longer.
//
// A loop in slices within another one's (a consolidation at the end of a read) counts its units into the
// outer one's, so the two cut one sequence of slices. Used under the video-object lock.
#pragma once

#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace mixer {

class CFieldSlices
{
public:
    // `unitsPerSlice` units make a slice; `subject` is the object whose own field work waits meanwhile.
    CFieldSlices(int unitsPerSlice, const void* subject);
    ~CFieldSlices();
    CFieldSlices(const CFieldSlices&) = delete;
    CFieldSlices& operator=(const CFieldSlices&) = delete;

    // Counts `units`; after a whole slice, hands the lock over until the next field, where it may. A slice is
    // whole at its count of units, or once it has run for `kSliceNanoseconds`: on a busy host the same units
    // take longer, and the field's refresh waits for the slice all the same.
    void Step(int units = 1);
    static constexpr std::int64_t kSliceNanoseconds = 1'000'000;
    // How many units go between two looks at the clock.
    static constexpr int kUnitsPerLook = 16;
    // Runs `work`, a wait on the drive that touches no object (a file's copy, sync or removal), with the lock
    // handed over meanwhile as between two slices: where the task that calls it has a request in slices and
    // holds the lock once, or where it may open one for `subject`; anywhere else under the lock.
    static void Outside(const std::function<void()>& work, const void* subject = nullptr);

    // The fields that this request handed over so far.
    int Gaps() const { return m_gaps; }

    // `task` serves requests as the command task does, and may cut its own into slices.
    static void ServesRequests(os::TASK_ID task) { s_requestTask = task; }
    // `task` loads applications, and may cut the long steps of a load into slices; 0 for none.
    static void LoadsApplications(os::TASK_ID task) { s_loaderTask = task; }

    // The requests that worked in slices and are done, since the start. A task that waited for one takes the
    // lock at its next field.
    static unsigned Done() { return s_requests; }

    // True while a request is in slices.
    static bool Busy();
    // True while a request works on `subject`, or holds it still as below.
    static bool WorksOn(const void* subject)
    {
        return Busy() && subject != nullptr && (subject == s_subject || subject == s_heldUntilDone);
    }
    // Called by the request's own task: from now on `subject` waits in the gaps too, until the request
    // tells `Reached(mark)` or ends. A hold that runs already stays as it is; true where this call made one.
    static bool HoldUntil(const void* subject, const void* mark);
    static void Reached(const void* mark);
    // Whether `task` has to wait to take the lock: a request is between two slices, and `task` is neither
    // the request's own nor one of the field's work.
    static bool Bars(os::TASK_ID task);
    // A task that a request kept out has its turn before the task that serves requests begins the next one,
    // which would otherwise be in slices again when the one kept out looks next: `KeptOut` notes that `task`
    // waits, `OwesTurn` whether `task`, one that serves requests, is to let such a task take the lock first,
    // and `HadTurn` that `task` took it. A task that stops asking is waited for for `kTurnTicks` at most.
    static void KeptOut(os::TASK_ID task);
    static bool OwesTurn(os::TASK_ID task);
    static void HadTurn(os::TASK_ID task);
    static constexpr std::uint32_t kTurnTicks = 2;
    // The waits of the two, without the lock: a task kept out until the request ends or the next field, and
    // one that owes a turn until those kept out have had the lock or the next field. Neither waits longer.
    static void AwaitEnd();
    static void AwaitTurns();

    // For an orderly stop, before the tasks are deleted: from then on no request goes in slices, and one
    // that is in slices goes on in one piece. Waits until it has ended, for `ticks` at most; false if it has
    // not. Slices come back with `ResumeAfterStop`, when the tasks are started again.
    static bool EndForStop(int ticks);
    static void ResumeAfterStop();

    // Held by a task for the loop that does the field's own work: it runs between two slices. It touches
    // nothing that a request in slices works on.
    class FieldWork
    {
    public:
        FieldWork();
        ~FieldWork();
        FieldWork(const FieldWork&) = delete;
        FieldWork& operator=(const FieldWork&) = delete;

    private:
        os::TASK_ID m_task = 0;
        os::SEM_ID m_mark = nullptr;
    };

    // Held by a destructor that may reach a loop in slices, or over work that no field may see halfway:
    // meanwhile the task's loops run through in one piece, and no step hands the lock over, not even one of
    // a request that it runs within.
    class InOnePiece
    {
    public:
        InOnePiece();
        ~InOnePiece();
        InOnePiece(const InOnePiece&) = delete;
        InOnePiece& operator=(const InOnePiece&) = delete;

    private:
        os::TASK_ID m_task = 0;
    };

private:
    // Whether the calling task may hand the lock over now.
    static bool MayCut();
    // Forgets a request whose task is gone.
    static void LetGo();

    // Whether the slice under way has run for its time, looked at every `kUnitsPerLook` units.
    bool RanItsTime(int units);
    // A slice begins when the request has the lock again.
    static void BeginSlice();
    static std::int64_t SliceBegan();

    int m_unitsPerSlice = 0;
    int m_units = 0;
    int m_unitsSinceLook = 0;
    std::int64_t m_sliceBegan = 0;  // on sysNSecNow's clock
    int m_gaps = 0;
    bool m_slices = false;            // false: runs through in one piece
    CFieldSlices* m_outer = nullptr;  // the loop whose slices this one's units go into

    static inline CFieldSlices* s_active = nullptr;
    static inline unsigned s_requests = 0;
    static inline os::TASK_ID s_requestTask = 0;
    static inline os::TASK_ID s_loaderTask = 0;
    static inline os::TASK_ID s_owner = 0;
    static inline const void* s_subject = nullptr;
    static inline const void* s_heldUntilDone = nullptr;  // what waits until the request is past `s_heldMark`
    static inline const void* s_heldMark = nullptr;
    // Held by the request's task while it is in slices; the platform frees it with a task that goes.
    static inline os::SEM_ID s_ownerMark = nullptr;
    static inline bool s_stopping = false;
    struct Waiter
    {
        os::TASK_ID task = 0;
        unsigned done = 0;       // the requests done when it was last kept out
        std::uint32_t tick = 0;  // and when that was
    };
    static inline std::vector<Waiter> s_waiters;
    // Flushed at the end of a request, and when the last task kept out has had the lock.
    static inline os::SEM_ID s_ended = nullptr;
    static inline os::SEM_ID s_turnsTaken = nullptr;
    static bool AnyOwed();
    static void Signal(os::SEM_ID signal);
    static void AwaitSignal(os::SEM_ID& signal);
    // The tasks of the field's work, each with a mark that it holds as long as it lives.
    static inline std::vector<std::pair<os::TASK_ID, os::SEM_ID>> s_fieldWork;
    static inline std::vector<os::TASK_ID> s_inOnePiece;
};

}  // namespace mixer
