// The source of ticks, real or virtual, and what happens at each. Private to the platform.
#pragma once

#include "platform/kernel/clock.h"
#include "platform/kernel/lifecycle.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace os {

class SystemClock
{
public:
    static SystemClock& Get();

    // Begins a run: no hooks, tick 0, the default rate.
    void Restart(ClockMode mode);

    bool IsVirtual() const { return m_mode == ClockMode::Virtual; }
    bool TickIsDue() const;
    // The same at the host's time `now`, taken a moment ago (HostNow).
    bool TickIsDueAt(std::int64_t now) const { return !IsVirtual() && now >= m_nextTickAt; }
    // The host's monotonic time in nanoseconds. Each look is counted (sysClkHostLooks).
    static std::int64_t HostNow();
    // The clock interrupt; `awaited` when every task waited for it.
    void Tick(bool awaited = false);
    // For when every task waits: returns after the next tick or host event.
    void Idle();

    // Never set back, unlike tickGet.
    std::uint64_t Ticks() const { return m_ticks; }
    // The length of all those ticks, in nanoseconds.
    std::int64_t TickTime() const { return m_tickTime; }
    // Nanoseconds since the last tick; less than one period.
    std::int64_t AfterTick() const;
    void Spin(std::int64_t nanoseconds);
    // Real clock: how long after its due time the last tick came in, and the fields that a stall swallowed.
    std::int64_t Lateness() const { return m_lateness; }
    std::uint64_t Skipped() const { return m_skipped; }
    bool Awaited() const { return m_awaited; }

    int rate = kDefaultClockRate;
    std::uint32_t tickOffset = 0;    // tickGet less Ticks
    std::int64_t calendarStart = 0;  // microseconds of calendar time at tick 0
    std::deque<std::function<void()>> hooks;
    void (*userRoutine)() = nullptr;

private:
    std::int64_t Period() const;

    ClockMode m_mode = ClockMode::Virtual;
    std::uint64_t m_ticks = 0;
    std::int64_t m_tickTime = 0;
    std::int64_t m_lastTickAt = 0;  // real clock: the host's monotonic time
    std::int64_t m_nextTickAt = 0;
    std::int64_t m_lateness = 0;
    std::uint64_t m_skipped = 0;
    bool m_awaited = true;
    std::int64_t m_spun = 0;  // virtual clock: time spent in Spin since the last tick
};

// Runs the routines of the watchdogs that are due. Defined with the watchdogs.
void FireDueWatchdogs();

}  // namespace os
