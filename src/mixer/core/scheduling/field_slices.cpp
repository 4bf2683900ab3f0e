#include "mixer/core/scheduling/field_slices.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <utility>

namespace mixer {

namespace {

bool Holds(const std::vector<os::TASK_ID>& tasks, os::TASK_ID task)
{
    return std::ranges::find(tasks, task) != tasks.end();
}

template <class Entry, class Match>
void DropOne(std::vector<Entry>& entries, const Match& match)
{
    if (const auto place = std::ranges::find(entries, match); place != entries.end()) {
        entries.erase(place);
    }
}

// The lock goes to the field's work meanwhile; the request's answers still go where they went before.
template <class HandOver>
void InTheGap(const HandOver& handOver)
{
    if (CMsgDispatcher* dispatcher = CMsgDispatcher::FindInstance()) {
        dispatcher->KeepAnswerDestination();
    }
    handOver();
    if (CMsgDispatcher* dispatcher = CMsgDispatcher::FindInstance()) {
        dispatcher->ReturnToAnswerDestination();
    }
}

}  // namespace

CFieldSlices::CFieldSlices(int unitsPerSlice, const void* subject) : m_unitsPerSlice(unitsPerSlice)
{
    const os::TASK_ID self = os::taskIdSelf();
    // A request within a request (one that a handler sends on) is sliced by the outer one, if at all.
    if (Busy()) {
        if (self == s_owner && s_active != nullptr && MayCut()) {
            m_outer = s_active;
            s_active = this;
        }
        return;
    }
    const bool requests =
        self != 0 && (self == yieldingTasks.command || self == s_requestTask || self == s_loaderTask);
    m_slices = unitsPerSlice > 0 && subject != nullptr && requests && operationPhase == OP_NORMAL &&
               MayCut() && os::semOwner(semMVideoObject) == self && VideoLockDepth() == 1;
    if (!m_slices) {
        return;
    }
    // The mark says for how long the task lives: one that goes without passing through the end of its
    // request leaves no request behind.
    s_ownerMark = os::semMCreate(os::SEM_Q_PRIORITY);
    if (s_ownerMark == nullptr || os::semTake(s_ownerMark, os::NO_WAIT) != os::OK) {
        os::semDelete(std::exchange(s_ownerMark, nullptr));
        m_slices = false;
        return;
    }
    s_owner = self;
    s_subject = subject;
    s_active = this;
    m_sliceBegan = SliceBegan();
}

CFieldSlices::~CFieldSlices()
{
    if (m_slices) {
        if (s_owner == os::taskIdSelf()) {
            ++s_requests;
            s_owner = 0;
            s_subject = nullptr;
            s_heldUntilDone = nullptr;
            s_heldMark = nullptr;
            s_active = nullptr;
            os::semGive(s_ownerMark);
            os::semDelete(std::exchange(s_ownerMark, nullptr));
            Signal(s_ended);
        }
    } else if (m_outer != nullptr && s_active == this) {
        s_active = m_outer;
    }
}

bool CFieldSlices::MayCut()
{
    return !s_stopping && !Holds(s_inOnePiece, os::taskIdSelf());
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
    if (m_units < m_unitsPerSlice && !RanItsTime(units)) {
        return;
    }
    m_units = 0;
    m_unitsSinceLook = 0;
    // At a stop, inside a destructor that the loop reached, or where a caller on the way took the lock once
    // more (a hand-over would not let it go), the rest goes in one piece.
    if (!MayCut() || VideoLockDepth() != 1 || os::semOwner(semMVideoObject) != os::taskIdSelf()) {
        m_sliceBegan = os::sysNSecNow();
        return;
    }
    ++m_gaps;
    InTheGap([] { LeaveVideoLockFor(1); });
    m_sliceBegan = SliceBegan();
}

// The refresh has waited since the task took the lock, which may be well before the loop began: the work
// of the request that came before it counts into its first slice.
std::int64_t CFieldSlices::SliceBegan()
{
    std::int64_t taken = 0;
    return os::semHeldSince(semMVideoObject, taken) == os::OK ? taken : os::sysNSecNow();
}

bool CFieldSlices::RanItsTime(int units)
{
    m_unitsSinceLook += units;
    if (m_unitsSinceLook < kUnitsPerLook) {
        return false;
    }
    m_unitsSinceLook = 0;
    return os::sysNSecNow() - m_sliceBegan >= kSliceNanoseconds;
}

void CFieldSlices::BeginSlice()
{
    CFieldSlices* request = s_active;
    while (request != nullptr && request->m_outer != nullptr) {
        request = request->m_outer;
    }
    if (request != nullptr) {
        request->m_unitsSinceLook = 0;
        request->m_sliceBegan = SliceBegan();
    }
}

void CFieldSlices::Outside(const std::function<void()>& work, const void* subject)
{
    const os::TASK_ID self = os::taskIdSelf();
    if (!Busy()) {
        const CFieldSlices request(1, subject);
        if (request.m_slices) {
            InTheGap([&] { LeaveVideoLockWhile(work); });
        } else {
            work();
        }
        return;
    }
    if (s_owner != self || !MayCut() || os::semOwner(semMVideoObject) != self || VideoLockDepth() != 1) {
        work();
        return;
    }
    InTheGap([&] { LeaveVideoLockWhile(work); });
    BeginSlice();
}

bool CFieldSlices::Busy()
{
    if (s_owner == 0) {
        return false;
    }
    if (os::semOwner(s_ownerMark) == s_owner) {
        return true;
    }
    LetGo();
    return false;
}

// The task went between two slices and was not unwound to the request's end (switched out in a destructor,
// its stack is left as it was), or was started again. Whatever waited for the request goes on.
void CFieldSlices::LetGo()
{
    const os::TASK_ID owner = std::exchange(s_owner, 0);
    ++s_requests;
    s_subject = nullptr;
    s_active = nullptr;
    os::semDelete(std::exchange(s_ownerMark, nullptr));
    Signal(s_ended);
    SYSTEM_ERROR("task %#x went in the middle of a request in slices\n", static_cast<unsigned>(owner));
}

bool CFieldSlices::Bars(os::TASK_ID task)
{
    if (!Busy() || task == s_owner) {
        return false;
    }
    return std::ranges::none_of(s_fieldWork, [task](const std::pair<os::TASK_ID, os::SEM_ID>& entry) {
        return entry.first == task && os::semOwner(entry.second) == task;
    });
}

void CFieldSlices::KeptOut(os::TASK_ID task)
{
    const Waiter now{.task = task, .done = s_requests, .tick = os::tickGet()};
    for (Waiter& waiter : s_waiters) {
        if (waiter.task == task) {
            waiter = now;
            return;
        }
    }
    s_waiters.push_back(now);
}

bool CFieldSlices::OwesTurn(os::TASK_ID task)
{
    // Asked at every take of the lock: the clock is looked at only where a task waits for its turn.
    if (s_waiters.empty()) {
        return false;
    }
    const std::uint32_t now = os::tickGet();
    std::erase_if(s_waiters, [now](const Waiter& waiter) { return now - waiter.tick > kTurnTicks; });
    if (s_waiters.empty() || s_stopping || (Busy() && task == s_owner)) {
        return false;
    }
    const bool servesRequests =
        task != 0 && (task == yieldingTasks.command || task == s_requestTask || task == s_loaderTask);
    if (!servesRequests) {
        return false;
    }
    // A task that the same request kept out is one of those that wait, and goes as they go.
    const auto own = std::ranges::find(s_waiters, task, &Waiter::task);
    const unsigned ownDone = own != s_waiters.end() ? own->done : s_requests;
    // Only a request that has ended since owes a turn: one kept out by a request that runs now waits for it.
    return std::ranges::any_of(s_waiters, [task, ownDone](const Waiter& waiter) {
        return waiter.task != task && waiter.done != s_requests && waiter.done != ownDone;
    });
}

void CFieldSlices::HadTurn(os::TASK_ID task)
{
    if (s_waiters.empty()) {
        return;
    }
    std::erase_if(s_waiters, [task](const Waiter& waiter) { return waiter.task == task; });
    if (!AnyOwed()) {
        Signal(s_turnsTaken);
    }
}

bool CFieldSlices::AnyOwed()
{
    return std::ranges::any_of(s_waiters, [](const Waiter& waiter) { return waiter.done != s_requests; });
}

void CFieldSlices::AwaitEnd()
{
    AwaitSignal(s_ended);
}

void CFieldSlices::AwaitTurns()
{
    AwaitSignal(s_turnsTaken);
}

void CFieldSlices::Signal(os::SEM_ID signal)
{
    if (signal != nullptr) {
        os::semFlush(signal);
    }
}

// A signal that the platform no longer knows (one made before it was started again) is made anew.
void CFieldSlices::AwaitSignal(os::SEM_ID& signal)
{
    if (signal == nullptr) {
        signal = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    }
    if (signal != nullptr && os::semTake(signal, 1) == os::OK) {
        return;
    }
    if (signal == nullptr || os::errnoGet() != os::S_objLib_OBJ_TIMEOUT) {
        signal = nullptr;
        os::taskDelay(1);
    }
}

bool CFieldSlices::EndForStop(int ticks)
{
    s_stopping = true;
    // The stop may come from the request's own task: it is not in a gap then.
    for (int waited = 0; Busy() && s_owner != os::taskIdSelf(); ++waited) {
        if (waited >= ticks) {
            return false;
        }
        os::taskDelay(1);
    }
    return true;
}

void CFieldSlices::ResumeAfterStop()
{
    s_stopping = false;
    // What a reset halted in the middle of a request is gone with the application.
    if (s_owner != 0 && os::semOwner(s_ownerMark) != s_owner) {
        s_owner = 0;
        s_subject = nullptr;
        s_heldUntilDone = nullptr;
        s_heldMark = nullptr;
        s_active = nullptr;
        os::semDelete(std::exchange(s_ownerMark, nullptr));
    }
}

// The mark tells a task that holds one from another that got its id after it went.
CFieldSlices::FieldWork::FieldWork() : m_task(os::taskIdSelf()), m_mark(os::semMCreate(os::SEM_Q_PRIORITY))
{
    std::erase_if(s_fieldWork, [](const std::pair<os::TASK_ID, os::SEM_ID>& entry) {
        return os::semOwner(entry.second) != entry.first;
    });
    if (m_mark != nullptr && os::semTake(m_mark, os::NO_WAIT) == os::OK) {
        s_fieldWork.emplace_back(m_task, m_mark);
    }
}

CFieldSlices::FieldWork::~FieldWork()
{
    DropOne(s_fieldWork, std::pair{m_task, m_mark});
    os::semGive(m_mark);
    os::semDelete(m_mark);
}

bool CFieldSlices::HoldUntil(const void* subject, const void* mark)
{
    if (subject == nullptr || mark == nullptr || !Busy() || s_owner != os::taskIdSelf() ||
        s_heldMark != nullptr) {
        return false;
    }
    s_heldUntilDone = subject;
    s_heldMark = mark;
    return true;
}

void CFieldSlices::Reached(const void* mark)
{
    if (mark != nullptr && mark == s_heldMark && s_owner == os::taskIdSelf()) {
        s_heldUntilDone = nullptr;
        s_heldMark = nullptr;
    }
}

CFieldSlices::InOnePiece::InOnePiece() : m_task(os::taskIdSelf())
{
    s_inOnePiece.push_back(m_task);
}

CFieldSlices::InOnePiece::~InOnePiece()
{
    DropOne(s_inOnePiece, m_task);
}

}  // namespace mixer
