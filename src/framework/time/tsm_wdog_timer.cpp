#include "framework/time/tsm_wdog_timer.h"

namespace rse {

namespace {

std::uint32_t timerCount = 0;

}  // namespace

TsmWdogTimer::TsmWdogTimer() : m_id(++timerCount) {}

RetVal TsmWdogTimer::Acquire(std::uint32_t delay, Routine routine, os::Arg parameter)
{
    if (m_acquired || routine == nullptr) {
        return kFailed;
    }
    // Claimed first, because another task may run while the watchdog is created.
    m_acquired = true;
    m_watchdog = os::wdCreate();
    if (m_watchdog == nullptr) {
        m_acquired = false;
        return kFailed;
    }
    m_delay = delay;
    m_routine = routine;
    m_parameter = parameter;
    return kOk;
}

RetVal TsmWdogTimer::Release()
{
    if (!m_acquired || os::wdDelete(m_watchdog) != os::OK) {
        return kFailed;
    }
    m_watchdog = {};
    m_delay = 0;
    m_parameter = 0;
    m_routine = nullptr;
    m_acquired = false;
    return kOk;
}

RetVal TsmWdogTimer::Start(std::uint32_t ticks)
{
    if (!m_acquired) {
        return kFailed;
    }
    return os::wdStart(m_watchdog, static_cast<int>(ticks), m_routine, m_parameter) == os::OK ? kOk : kFailed;
}

RetVal TsmWdogTimer::Stop()
{
    return m_acquired && os::wdCancel(m_watchdog) == os::OK ? kOk : kFailed;
}

RetVal TsmWdogTimer::Execute()
{
    if (m_acquired) {
        m_routine(m_parameter);
    }
    return kOk;
}

}  // namespace rse
