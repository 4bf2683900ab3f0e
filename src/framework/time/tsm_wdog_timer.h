// A one-shot timer that the time services lend out by number. Its routine runs at interrupt level and may
// only signal.
#pragma once

#include "framework/base/types.h"
#include "platform/kernel/watchdog.h"

namespace rse {

class TsmWdogTimer
{
public:
    using Routine = int (*)(os::Arg parameter);

    TsmWdogTimer();

    RetVal Acquire(std::uint32_t delay, Routine routine, os::Arg parameter);
    RetVal Release();

    // A second start before expiry restarts the delay.
    RetVal Start() { return Start(m_delay); }
    RetVal Start(std::uint32_t ticks);
    RetVal Stop();

    // Runs the routine now.
    RetVal Execute();

    // 0 while the timer is free.
    std::uint32_t GetId() const { return m_acquired ? m_id : 0; }

private:
    std::uint32_t m_id;
    os::WDOG_ID m_watchdog = nullptr;
    std::uint32_t m_delay = 0;
    os::Arg m_parameter = 0;
    Routine m_routine = nullptr;
    bool m_acquired = false;
};

}  // namespace rse
