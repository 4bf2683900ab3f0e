#include "mixer/core/scheduling/field_slices.h"

#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"

#include <algorithm>

namespace mixer {

CFieldSlices::CFieldSlices(int unitsPerSlice, const void* subject) : m_unitsPerSlice(unitsPerSlice)
{
    const os::TASK_ID self = os::taskIdSelf();
    // A request within a request (one that a handler sends on) is sliced by the outer one, if at all.
    if (s_owner != 0) {
        if (self == s_owner && s_active != nullptr) {
            m_outer = s_active;
            s_active = this;
        }
        return;
    }
    int priority = 0;
    const bool requests = self != 0 && (self == yieldingTasks.command || self == s_requestTask);
    m_slices = unitsPerSlice > 0 && subject != nullptr && requests && operationPhase == OP_NORMAL &&
               os::semOwner(semMVideoObject) == self && VideoLockDepth() == 1 &&
               os::taskPriorityGet(self, &priority) == os::OK;
    if (m_slices) {
        // Another task's request: the command task waits for it too.
        int command = 0;
        if (self != yieldingTasks.command && yieldingTasks.command != 0 &&
            os::taskPriorityGet(yieldingTasks.command, &command) == os::OK) {
            priority = std::min(priority, command);
        }
        s_owner = self;
        s_ownerPriority = priority;
        s_subject = subject;
        s_active = this;
    }
}

CFieldSlices::~CFieldSlices()
{
    if (m_slices) {
        ++s_requests;
        s_owner = 0;
        s_subject = nullptr;
        s_active = nullptr;
    } else if (m_outer != nullptr) {
        s_active = m_outer;
    }
}

void CFieldSlices::Step(int units)
{
    if (m_outer != nullptr) {
        m_outer->Step(units);
        return;
    }
    if (!m_slices) {
        return;
    }
    m_units += units;
    if (m_units < m_unitsPerSlice) {
        return;
    }
    m_units = 0;
    ++m_gaps;
    LeaveVideoLockFor(1);
}

void CFieldSlices::Outside(const std::function<void()>& work, const void* subject)
{
    const os::TASK_ID self = os::taskIdSelf();
    if (s_owner == 0) {
        const CFieldSlices request(1, subject);
        if (request.m_slices) {
            LeaveVideoLockWhile(work);
        } else {
            work();
        }
        return;
    }
    if (s_owner != self || os::semOwner(semMVideoObject) != self || VideoLockDepth() != 1) {
        work();
        return;
    }
    LeaveVideoLockWhile(work);
}

bool CFieldSlices::Bars(os::TASK_ID task)
{
    if (s_owner == 0 || task == s_owner) {
        return false;
    }
    if (task == yieldingTasks.command) {
        return true;
    }
    int priority = 0;
    return os::taskPriorityGet(task, &priority) == os::OK && priority > s_ownerPriority;
}

}  // namespace mixer
