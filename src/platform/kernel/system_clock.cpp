#include "platform/kernel/system_clock.h"

#include "platform/io/console.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/host_events.h"
#include "platform/kernel/scheduler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <utility>

namespace os {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

// Every virtual run begins on 1 June 2020 at noon.
constexpr std::int64_t kVirtualCalendarStart = 1'591'012'800 * kMicrosecondsPerSecond;

std::atomic<std::uint64_t> hostLooks{0};

std::int64_t HostTime(clockid_t clock = CLOCK_MONOTONIC)
{
    hostLooks.fetch_add(1, std::memory_order_relaxed);
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * kNanosecondsPerSecond + now.tv_nsec;
}

// The frame's calendar has no zone, so it starts from what a clock on the host's wall shows.
std::int64_t HostWallClock()
{
    const std::int64_t now = HostTime(CLOCK_REALTIME);
    const std::time_t seconds = now / kNanosecondsPerSecond;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return now / 1000 + local.tm_gmtoff * kMicrosecondsPerSecond;
}

// The host's scheduling of the thread that runs the tasks, before the real clock took it over.
struct HostScheduling
{
    bool taken = false;
    int policy = SCHED_OTHER;
    sched_param param{};
    bool refusalTold = false;
};

// An ordinary host thread that uses the processor for part of every field, as this one does, is woken from
// its sleep only at the host's next scheduling tick once the machine has more work than processors: the host
// has already given it its share. A bare sleeper that does nothing is woken at once, so the fields came a few
// milliseconds late where a bare timer did not. The lowest real-time round-robin priority lets the host
// switch to this thread as soon as its deadline passes, and still keeps it below the host's own real-time
// work. Threads and processes started from it are ordinary again. A host that refuses it leaves the thread
// as it was, and says so once.
void TakeHostScheduling(HostScheduling& saved)
{
    if (saved.taken) {
        return;
    }
    saved.policy = sched_getscheduler(0);
    sched_getparam(0, &saved.param);
    sched_param realTime{};
    realTime.sched_priority = sched_get_priority_min(SCHED_RR);
    if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &realTime) == 0) {
        saved.taken = true;
        HostRealTimeSet(true);
        return;
    }
    if (!std::exchange(saved.refusalTold, true)) {
        logMsg("The host gives the field tick no real-time priority (%s): on a busy host the fields may come "
               "late.\n",
               std::strerror(errno));
    }
}

void GiveBackHostScheduling(HostScheduling& saved)
{
    if (std::exchange(saved.taken, false)) {
        sched_setscheduler(0, saved.policy, &saved.param);
        HostRealTimeSet(false);
    }
}

}  // namespace

SystemClock& SystemClock::Get()
{
    return Immortal<SystemClock>();
}

void SystemClock::Restart(ClockMode mode)
{
    *this = SystemClock();
    m_mode = mode;
    HostScheduling& scheduling = Immortal<HostScheduling>();
    if (IsVirtual()) {
        GiveBackHostScheduling(scheduling);
    } else {
        TakeHostScheduling(scheduling);
    }
    calendarStart = IsVirtual() ? kVirtualCalendarStart : HostWallClock();
    m_lastTickAt = HostTime();
    m_nextTickAt = m_lastTickAt + Period();
}

std::int64_t SystemClock::Period() const
{
    return (kNanosecondsPerSecond + rate - 1) / rate;
}

bool SystemClock::TickIsDue() const
{
    return !IsVirtual() && HostTime() >= m_nextTickAt;
}

std::int64_t SystemClock::HostNow()
{
    return HostTime();
}

void SystemClock::Tick(bool awaited)
{
    const Scheduler::Interrupt interrupt;
    ++m_ticks;
    m_awaited = awaited || IsVirtual();
    m_tickTime += Period();
    m_spun = 0;
    if (!IsVirtual()) {
        // Fields that passed during a stall are gone; running them all at once would help nobody.
        m_lastTickAt = HostTime();
        m_lateness = m_lastTickAt - m_nextTickAt;
        m_nextTickAt += Period();
        if (m_nextTickAt <= m_lastTickAt) {
            m_skipped += static_cast<std::uint64_t>((m_lastTickAt - m_nextTickAt) / Period() + 1);
            m_nextTickAt = m_lastTickAt + Period();
        }
    }

    Scheduler::Get().ExpireWaits();
    for (std::size_t index = 0; index < hooks.size(); ++index) {  // a hook may add another
        hooks[index]();
    }
    FireDueWatchdogs();
    if (userRoutine) {
        userRoutine();
    }
}

void SystemClock::Idle()
{
    PollHost(IsVirtual() ? 0 : std::max<std::int64_t>(m_nextTickAt - HostTime(), 0));
    if (IsVirtual() || TickIsDue()) {
        Tick(true);
    }
}

std::int64_t SystemClock::AfterTick() const
{
    return std::min(IsVirtual() ? m_spun : HostTime() - m_lastTickAt, Period() - 1);
}

void SystemClock::Spin(std::int64_t nanoseconds)
{
    if (IsVirtual()) {
        m_spun += nanoseconds;
        return;
    }
    const std::int64_t end = HostTime() + nanoseconds;
    do {
        Scheduler::Get().Enter();
    } while (HostTime() < end);
}

std::uint64_t sysClkHostLooks()
{
    return hostLooks.load(std::memory_order_relaxed);
}

}  // namespace os
