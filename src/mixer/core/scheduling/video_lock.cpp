#include "mixer/core/scheduling/video_lock.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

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
    m_taken = os::semTake(semMVideoObject, timeout) == os::OK;
    if (!m_taken && semMVideoObject != nullptr) {
        ++semMVideoObject_TakeErrors;
    }
}

VideoLock::~VideoLock()
{
    if (m_taken) {
        os::semGive(semMVideoObject);
    }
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
    if (os::semGive(semMVideoObject) != os::OK) {
        SYSTEM_ERROR("Give/Take error of semMVideoObject / secured state NONE");
        return;
    }
    if (os::semGive(semMVideoObject) == os::OK) {
        SYSTEM_ERROR("Give/Take error of semMVideoObject / secured state TWICE");
    }
    os::semTake(semMVideoObject, os::WAIT_FOREVER);
}

void ReportNonYieldingTask(const char* function)
{
    os::printf("\n%s TID=%08x", function, os::taskIdSelf());
}

}  // namespace mixer
