// One-shot timers. The routine runs at interrupt level, so it may give and send but not wait.
#pragma once

#include "platform/kernel/status.h"

#include <functional>

namespace os {

using WDOG_ID = struct WatchdogHandle*;

WDOG_ID wdCreate();
STATUS wdDelete(WDOG_ID watchdog);
// Calls `routine` after `delay` ticks (at least one). Starting a running watchdog replaces its order.
STATUS wdStart(WDOG_ID watchdog, int delay, std::function<void()> routine);
STATUS wdCancel(WDOG_ID watchdog);
// The watchdogs that exist now, and those of them that are started: what a measure of growth counts.
int wdLiveCount();
int wdStartedCount();

template <class Routine, class Parameter>
STATUS wdStart(WDOG_ID watchdog, int delay, Routine routine, Parameter parameter)
{
    return wdStart(watchdog, delay, [=] { std::invoke(routine, parameter); });
}

}  // namespace os
