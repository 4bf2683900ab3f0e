/*
 * Keeps one-shot timers in a handle table and runs their routines once their tick has come.
 * wdStart stores a due tick and a routine, and FireDueWatchdogs compares the tick with the clock;
 * a null routine marks a watchdog that is stopped.
 */
#include "platform/kernel/watchdog.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_clock.h"

#include <utility>

namespace os {
namespace {

struct Watchdog
{
    std::uint64_t dueTick = 0;
    std::function<void()> routine;  // null while it is not running
};

using Watchdogs = HandleTable<WDOG_ID, Watchdog>;

const Service kService{Stage::Kernel, nullptr, [] { Immortal<Watchdogs>().Clear(); }};

}  // namespace

WDOG_ID wdCreate()
{
    return Immortal<Watchdogs>().Add(std::make_unique<Watchdog>());
}

STATUS wdDelete(WDOG_ID id)
{
    return Immortal<Watchdogs>().Remove(id);
}

STATUS wdStart(WDOG_ID id, int delay, std::function<void()> routine)
{
    Watchdog* watchdog = Immortal<Watchdogs>().Find(id);
    if (!watchdog) {
        return ERROR;
    }
    // A delay of 0 or less counts as 1: started at tick 100, the watchdog is due at 101.
    watchdog->dueTick = SystemClock::Get().Ticks() + static_cast<std::uint64_t>(std::max(delay, 1));
    watchdog->routine = std::move(routine);
    Scheduler::Get().Enter();
    return OK;
}

STATUS wdCancel(WDOG_ID id)
{
    // The null routine stops the watchdog; FireDueWatchdogs then ignores the due tick stored with
    // it.
    return wdStart(id, 0, nullptr);
}

int wdLiveCount()
{
    return static_cast<int>(Immortal<Watchdogs>().Count());
}

int wdStartedCount()
{
    int started = 0;
    Immortal<Watchdogs>().ForEach(
        [&started](const Watchdog& watchdog) { started += watchdog.routine ? 1 : 0; });
    return started;
}

void FireDueWatchdogs()
{
    const std::uint64_t now = SystemClock::Get().Ticks();
    Immortal<Watchdogs>().ForEach([now](Watchdog& watchdog) {
        if (watchdog.routine && watchdog.dueTick <= now) {
            // The routine is taken out before it is called, so it may start its own watchdog again
            // without the new order being wiped afterwards.
            std::exchange(watchdog.routine, nullptr)();
        }
    });
}

}  // namespace os
