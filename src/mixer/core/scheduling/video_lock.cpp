#include "mixer/core/scheduling/video_lock.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "platform/io/console.h"

#include <utility>

namespace mixer {

os::SEM_ID semMVideoObject = nullptr;
os::SEM_ID semMStateBuffer = nullptr;
os::SEM_ID semMAppModify = nullptr;
os::SEM_ID semBStart = nullptr;
os::SEM_ID semBSignalAppLoad = nullptr;
os::SEM_ID semBCalcTally = nullptr;

bool public_TriggerTally = false;
int global_AppLoadActive = 0;
std::uint32_t semMVideoObjectRequest = 0;
int semMVideoObject_TakeErrors = 0;
YieldingTasks yieldingTasks;

namespace {

// The guards that the holder has open; whoever hands the lock over keeps its own count meanwhile.
int s_depth = 0;

// How long a task that works without the lock waits for a holder to finish: one whole field at least.
constexpr int kHolderFinishTicks = 2;

// A task that waits for a request in slices to end, or for the tasks that such a request kept out to have
// their turns, does not wait for the lock meanwhile: a holder that offered the lock to its request would
// give it to nobody and take it straight back, at every offer of a long walk. The request stands again
// once the task asks for the lock itself.
class Withdrawal
{
public:
    explicit Withdrawal(ELockRequest request) : m_bit(static_cast<std::uint32_t>(request))
    {
        semMVideoObjectRequest &= ~m_bit;
    }
    ~Withdrawal() { semMVideoObjectRequest |= m_bit; }
    Withdrawal(const Withdrawal&) = delete;
    Withdrawal& operator=(const Withdrawal&) = delete;

private:
    std::uint32_t m_bit = 0;
};

// The lock, past the gap of a request in slices. False only when a finite timeout ran out: a task that is
// kept out waits as long as it would for a holder. A task that serves requests lets the tasks that the last
// one kept out go first, where it waits for the lock without a timeout.
bool TakePastSlices(int timeout, ELockRequest request = ELockRequest::None)
{
    const os::TASK_ID self = os::taskIdSelf();
    int left = timeout;
    for (;;) {
        if (os::semTake(semMVideoObject, left) != os::OK) {
            return false;
        }
        const bool barred = CFieldSlices::Bars(self);
        const bool owes = !barred && timeout == os::WAIT_FOREVER && CFieldSlices::OwesTurn(self);
        if (!barred && !owes) {
            CFieldSlices::HadTurn(self);
            return true;
        }
        // Only a task that asks until it has the lock waits for its turn.
        const bool waits = barred && timeout == os::WAIT_FOREVER;
        if (waits) {
            CFieldSlices::KeptOut(self);
        }
        os::semGive(semMVideoObject);
        if (left == os::NO_WAIT) {
            return false;
        }
        const Withdrawal withdrawn(request);
        if (owes) {
            CFieldSlices::AwaitTurns();
        } else if (waits) {
            CFieldSlices::AwaitEnd();
        } else {
            os::taskDelay(1);
        }
        if (left != os::WAIT_FOREVER && --left == 0) {
            return false;
        }
    }
}

// A scope, so that a task that is deleted while it waits takes its request back.
class Announcement
{
public:
    explicit Announcement(ELockRequest request) : m_bit(static_cast<std::uint32_t>(request))
    {
        semMVideoObjectRequest |= m_bit;
    }
    ~Announcement() { semMVideoObjectRequest &= ~m_bit; }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

private:
    std::uint32_t m_bit = 0;
};

}  // namespace

VideoLock::VideoLock(ELockRequest request, int timeout)
{
    const Announcement announcement(request);
    if (semMVideoObject == nullptr) {
        return;
    }
    // A holder takes it again at once, however a request of the command task stands.
    if (os::semOwner(semMVideoObject) == os::taskIdSelf()) {
        m_taken = os::semTake(semMVideoObject, timeout) == os::OK;
    } else {
        m_taken = TakePastSlices(timeout, request);
    }
    if (m_taken) {
        ++s_depth;
    } else if (!CFieldSlices::Busy()) {
        ++semMVideoObject_TakeErrors;
    }
}

VideoLock::~VideoLock()
{
    // A task deleted while it had the lock handed over, between two slices or around a wait, does not hold
    // it when it is unwound to here: the count is the next holder's.
    if (m_taken && os::semOwner(semMVideoObject) == os::taskIdSelf()) {
        --s_depth;
        os::semGive(semMVideoObject);
    }
}

void LeaveVideoLockFor(int ticks)
{
    const int depth = std::exchange(s_depth, 0);
    os::semGive(semMVideoObject);
    os::taskDelay(ticks);
    TakeVideoLockAgain();
    s_depth = depth;
}

void LeaveVideoLockWhile(const std::function<void()>& work)
{
    const int depth = std::exchange(s_depth, 0);
    os::semGive(semMVideoObject);
    work();
    TakeVideoLockAgain();
    s_depth = depth;
}

void LetVideoLockHolderFinish()
{
    if (semMVideoObject == nullptr) {
        return;
    }
    const int owner = os::semOwner(semMVideoObject);
    if (owner == 0 || owner == os::taskIdSelf()) {
        return;
    }
    // The queue goes by urgency, so a more urgent task that waits has its turn first. The wait is bounded:
    // a holder that waits for this task's work itself is only put aside again.
    if (os::semTake(semMVideoObject, kHolderFinishTicks) == os::OK) {
        os::semGive(semMVideoObject);
    }
}

void TakeVideoLockAgain()
{
    TakePastSlices(os::WAIT_FOREVER);
}

int VideoLockDepth()
{
    return s_depth;
}

EnsureVideoLock::EnsureVideoLock()
{
    if (os::semOwner(semMVideoObject) != os::taskIdSelf()) {
        m_lock.emplace();
    }
}

// The barrier is given once, and each task that passes opens it for the next.
void PassStartBarrier()
{
    os::semTake(semBStart, os::WAIT_FOREVER);
    os::semGive(semBStart);
}

void YieldVideoLock(ELockRequest own)
{
    if (semMVideoObjectRequest <= static_cast<std::uint32_t>(own)) {
        return;
    }
    // The give may let a more urgent task in at once, with guards of its own.
    const int depth = std::exchange(s_depth, 0);
    if (os::semGive(semMVideoObject) != os::OK) {
        s_depth = depth;
        SYSTEM_ERROR("Give/Take error of semMVideoObject / secured state NONE");
        return;
    }
    if (os::semGive(semMVideoObject) == os::OK) {
        SYSTEM_ERROR("Give/Take error of semMVideoObject / secured state TWICE");
    }
    TakeVideoLockAgain();
    s_depth = depth;
}

void ReportNonYieldingTask(const char* function)
{
    os::printf("\n%s TID=%08x", function, os::taskIdSelf());
}

}  // namespace mixer
