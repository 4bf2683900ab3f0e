// The time services (TSM): the framework's idea of the current video time, and watchdog timers by number.
// The framework does not count time; the host agent sets it from the application's tickles.
#pragma once

#include "framework/time/tsm_clock.h"
#include "framework/time/tsm_wdog_timer.h"

#include <array>

namespace rse {

class TimeServicesMgr
{
public:
    static constexpr int kWdogTimers = 31;

    RetVal Init();
    [[noreturn]] void Run();
    RetVal Shutdown();

    TsmClock& Clock() { return m_clock; }
    std::span<TsmWdogTimer> WdogTimers() { return m_wdogTimers; }

private:
    TsmClock m_clock;
    std::array<TsmWdogTimer, kWdogTimers> m_wdogTimers;
};

void TsmStart();

// Frame 0 until the services run.
const TsmTime* TsmGetCurrSysTime();
std::uint32_t TsmGetCurrSysFrameTime();
RetVal TsmSetSysClock(const TsmTime& time);

// Ticks a second, as the host reported them.
void SetClkRate(std::uint8_t rate);
std::uint8_t GetClkRate();

// Only watchdog timers are offered, so this gives null.
TsmTimer* TsmCreateTimer();

// Gives the number of a free timer, or 0. The calls below give -3 for a number that is not acquired.
std::uint32_t TsmAcquireWdogTimer(std::uint32_t delay, TsmWdogTimer::Routine routine, os::Arg parameter);
RetVal TsmStartWdogTimer(std::uint32_t id);
RetVal TsmStartWdogTimer(std::uint32_t id, std::uint32_t ticks);
RetVal TsmStopWdogTimer(std::uint32_t id);
RetVal TsmReleaseWdogTimer(std::uint32_t id);

// Runs the routine of timer `id` as if it had expired.
RetVal TsmWdogTimerExpired(std::uint32_t id);

}  // namespace rse
