/*
 * Keeps the jobs in a queue in order of entry, and spare elements in a pool beside it. Entering a
 * job moves an element from the pool to the end of the queue; the pass on each field tick runs
 * what is due and moves ended or stopped elements back. Stopping only marks an element, which is
 * why a job may stop itself or another one in the middle of a pass. The clock interrupt does no
 * more than advance the tick count that the pass compares with.
 */
#include "mixer/core/scheduling/tick_scheduler.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/version.h"
#include "mixer/core/scheduling/field_slices.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <new>
#include <utility>

namespace mixer {
namespace {

constexpr int kInitialElements = 20;
constexpr int kGrowthElements = 10;

constexpr std::uint32_t kDebugJobs = 0x10;
// The levels add up: level 2 traces the calls as well as the runs, and level 3 the pool's growth
// too. Nothing is traced unless the kDebugJobs flag is set as well.
constexpr std::uint32_t kLevelRuns = 1;
constexpr std::uint32_t kLevelCalls = 2;
constexpr std::uint32_t kLevelPool = 3;

// Incremented before use, so the first job gets 1 and 0 remains the mark of an empty id.
std::uint64_t s_lastSerial = 0;

const char* OwnerName(const Listener& job)
{
    return job.object != nullptr ? job.object->GetName() : "Classless";
}

}  // namespace

CTickScheduler::CTickScheduler()
{
    // The pool is filled before the field tick and the clock are connected.
    if (AllocateElements(kInitialElements) < kInitialElements) {
        SYSTEM_ERROR("Not all required elements allocated\n");
    }
    Listen<&CTickScheduler::Execute>(SystemEvent::FieldTick, this);
    os::sysClkUserConnect(&TickForScheduler);
}

CTickScheduler::~CTickScheduler()
{
    os::sysClkUserConnect(nullptr);
    StopListening<&CTickScheduler::Execute>(SystemEvent::FieldTick, this);
}

bool CTickScheduler::Traces(std::uint32_t level) const
{
    return m_debugLevel >= level && Debugs(kDebugJobs);
}

int CTickScheduler::AllocateElements(int count)
{
    int obtained = count;
    try {
        // All or nothing: a list that fails to grow is left as it was. Elements already in use
        // keep their addresses.
        m_free.resize(m_free.size() + count);
    } catch (const std::bad_alloc&) {
        obtained = 0;
    }
    if (Traces(kLevelPool)) {
        os::printf("\n%#x:%s:req=%d,c=%d", vTicks, __func__, count, obtained);
    }
    return obtained;
}

bool CTickScheduler::HaveFreeElement()
{
    if (m_free.empty() && AllocateElements(kGrowthElements) < kGrowthElements) {
        SYSTEM_ERROR("Not all Elements Allocated");
    }
    if (!m_free.empty()) {
        return true;
    }
    ++m_outOfResourcesCounter;
    // Only the first refusal of a shortage reports this error, while the counter takes each one.
    // The flag is cleared when an element returns to the pool.
    if (!std::exchange(m_outOfResources, true)) {
        SYSTEM_ERROR("Out Of Resources");
    }
    return false;
}

int CTickScheduler::Enter(const SJoblistElement& element, JobId& id)
{
    if (Traces(kLevelCalls)) {
        os::printf("\n%#x:%s:", vTicks, element.periodic ? "RunBlink" : "ScheduleAfter");
    }
    // Checked before the id is touched, so a refused job leaves the caller's id unchanged.
    if (!HaveFreeElement()) {
        return os::ERROR;
    }
    // An id still naming a running job is overwritten; that job goes on, but can no longer be
    // stopped through it.
    id.m_serial = ++s_lastSerial;
    m_queue.splice(m_queue.end(), m_free, m_free.begin());
    // Overwrites what the element's last job left, including its Cancelled state. The copy brings
    // an empty id, so the real one is set afterwards.
    m_queue.back() = element;
    m_queue.back().id = id;
    m_maxScheduled = std::max(m_maxScheduled, m_queue.size());
    return os::OK;
}

CTickScheduler::SJoblistElement* CTickScheduler::Find(JobId id)
{
    const auto element = std::ranges::find(m_queue, id, &SJoblistElement::id);
    return element != m_queue.end() ? &*element : nullptr;
}

int CTickScheduler::StopBlink(JobId& id)
{
    if (Traces(kLevelCalls)) {
        os::printf("\n%#x:%s:%s", vTicks, __func__, id ? "" : "pNode==NULL");
    }
    if (!id) {
        return os::OK;
    }
    SJoblistElement* element = Find(id);
    if (element == nullptr) {
        return os::ERROR;
    }
    // The element stays in the queue until the pass reaches it, since the job may be running at
    // this moment.
    element->state = EState::Cancelled;
    id = {};
    return os::OK;
}

int CTickScheduler::Retrigger(JobId id)
{
    SJoblistElement* element = Find(id);
    if (element == nullptr) {
        return os::ERROR;
    }
    // A job of 50 ticks entered at 100 and retriggered at 130 is due at 180. From inside the job
    // this also holds, because Run moves the start before the call.
    element->startTick = vTicks;
    return os::OK;
}

// Only this takes elements out of the queue, so the walk keeps its place whatever the jobs do.
void CTickScheduler::Execute()
{
    // Jobs are mostly held commands: they wait for a request in slices, and then catch up.
    if (CFieldSlices::Busy()) {
        return;
    }
    // A job entered by a running one is appended, so this same walk still reaches it.
    for (auto element = m_queue.begin(); element != m_queue.end();) {
        if (element->state == EState::Cancelled && Traces(kLevelRuns)) {
            os::printf("\n%#x:%s: CANCEL p=%p", vTicks, __func__, static_cast<void*>(&*element));
        }
        // The unsigned difference survives the wrap of the counter: a start of 0xFFFFFFF0 and a
        // count of 0x10 give 0x20 elapsed ticks.
        if (element->state == EState::Idle && vTicks - element->startTick >= element->ticks) {
            Run(*element);
        }

        // Steps on before the splice, as the element then belongs to the pool and its iterator
        // would lead through that list.
        const auto done = element++;
        if (done->state == EState::Cancelled) {
            m_free.splice(m_free.begin(), m_queue, done);
            m_outOfResources = false;
        }
    }
}

void CTickScheduler::Run(SJoblistElement& element)
{
    element.state = EState::Running;
    if (Traces(kLevelRuns)) {
        os::printf("\n%#x:%s: EXEC p=%p at=%#x now=%#x tsb=%#x ticks=%#x", vTicks, "Execute",
                   static_cast<void*>(&element), element.startTick + element.ticks, vTicks, element.startTick,
                   element.ticks);
        os::printf("\n%#x:%s: F o=%s", vTicks, "ExecTheJob", OwnerName(element.job));
    }

    // A job that has fallen behind runs once a pass until it has caught up.
    element.startTick += element.ticks;
    // A stop by another task may have changed the state since it was set above; the job is then
    // not called.
    if (element.state == EState::Running) {
        element.job.call(element.job.target, element.arguments);
    }
    // A one-shot job ends as Cancelled, which makes the pass recycle it. A periodic one becomes
    // Idle again unless it was stopped during its run.
    element.state = element.periodic && element.state == EState::Running ? EState::Idle : EState::Cancelled;
}

std::string CTickScheduler::Describe(const SJoblistElement& element)
{
    const auto& [p1, p2, p3] = element.arguments;
    return os::format("%8x %8x %1d %1d F %10s p1=%8x p2=%8x p3=%8x func=%p\n", element.startTick,
                      element.ticks, element.periodic, static_cast<int>(element.state),
                      OwnerName(element.job), p1.As<unsigned>(), p2.As<unsigned>(), p3.As<unsigned>(),
                      reinterpret_cast<void*>(element.job.call));
}

bool CTickScheduler::OnShowState()
{
    // Put together in one go and printed afterwards, so that no job is held up or refused meanwhile.
    std::string text;
    {
        const os::TaskLockGuard lock;
        text += os::format("\n%s %s compiled %s\n", GetName(), GetVersion(), kVersionRecord.creationDate);
        // With three jobs on a fresh pool this prints 20 allocated and 3 scheduled, and the last
        // line of the text counts the 17 spare ones.
        text += os::format("Allocated: %zu. Scheduled: %zu. MaxScheduled: %zu\n",
                           m_queue.size() + m_free.size(), m_queue.size(), m_maxScheduled);
        text += os::format("OutofResourcesCounter: %d. OutofResources : %d. deleting %d\n",
                           m_outOfResourcesCounter, m_outOfResources, 0);
        text += os::format("now = %#x. vTicks = %#x\n", 0, vTicks);
        text += os::format("Job List:\nNo. %8s %8s P E T\n", "started", "ticks");
        for (int number = 0; const SJoblistElement& element : m_queue) {
            text += os::format("%2d. %s", number++, Describe(element).c_str());
        }
        text += os::format("counted %zu Elements.\n", m_free.size());
    }
    os::print(text);
    return true;
}

}  // namespace mixer
