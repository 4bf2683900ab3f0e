// A long request of the command task, done in slices with a field between two of them, so that the refresh
// of the boards and the field tick keep their time however much an operator built. The request's handler
// opens one for the loop that grows with the show and counts each unit of work:
//
//     CFieldSlices slices(kKeyframesPerSlice, memo);
//     for (...) { ...one keyframe...; slices.Step(); }
//
// Between two slices the lock goes to the tasks more urgent than the command task only. Whatever is less
// urgent (the feedback demon, the loaders, the shell) waits for the request's end, as does every later
// request; the scheduled jobs of the field tick wait too, and the memory that the request works on stops
// playing meanwhile. So the answers and their order stay those of one long request, only later.
//
// Slices are cut only in the command task or a task that serves requests like it (the editor's), holding the
// lock exactly once, in normal operation; anywhere else the loop runs through in one piece. While such a task
// works in slices, the command task waits as well: in a gap only the field work runs. A step that hands the
// lock over keeps the loop's place: between two slices nothing that may change the work's objects runs.
//
// A loop in slices within another one's (a consolidation at the end of a read) counts its units into the
// outer one's, so the two cut one sequence of slices. Used under the video-object lock.
#pragma once

#include "platform/kernel/task.h"

#include <functional>

namespace mixer {

class CFieldSlices
{
public:
    // `unitsPerSlice` units make a slice; `subject` is the object whose own field work waits meanwhile.
    CFieldSlices(int unitsPerSlice, const void* subject);
    ~CFieldSlices();
    CFieldSlices(const CFieldSlices&) = delete;
    CFieldSlices& operator=(const CFieldSlices&) = delete;

    // Counts `units`; after a whole slice, hands the lock over until the next field, where it may.
    void Step(int units = 1);
    // Runs `work`, a wait on the drive that touches no object (a file's copy, sync or removal), with the lock
    // handed over meanwhile as between two slices: where the task that calls it has a request in slices and
    // holds the lock once, or where it may open one for `subject`; anywhere else under the lock.
    static void Outside(const std::function<void()>& work, const void* subject = nullptr);

    // The fields that this request handed over so far.
    int Gaps() const { return m_gaps; }

    // `task` serves requests as the command task does, and may cut its own into slices.
    static void ServesRequests(os::TASK_ID task) { s_requestTask = task; }

    // The requests that worked in slices and are done, since the start. A task that waited for one takes the
    // lock at its next field.
    static unsigned Done() { return s_requests; }

    // True while a request is in slices.
    static bool Busy() { return s_owner != 0; }
    // True while a request works on `subject`.
    static bool WorksOn(const void* subject) { return Busy() && subject != nullptr && subject == s_subject; }
    // Whether `task` has to wait to take the lock: a request is between two slices, and `task` is less
    // urgent than the command task.
    static bool Bars(os::TASK_ID task);

private:
    int m_unitsPerSlice = 0;
    int m_units = 0;
    int m_gaps = 0;
    bool m_slices = false;            // false: runs through in one piece
    CFieldSlices* m_outer = nullptr;  // the loop whose slices this one's units go into

    static inline CFieldSlices* s_active = nullptr;
    static inline unsigned s_requests = 0;
    static inline os::TASK_ID s_requestTask = 0;
    static inline os::TASK_ID s_owner = 0;
    static inline int s_ownerPriority = 0;
    static inline const void* s_subject = nullptr;
};

}  // namespace mixer
