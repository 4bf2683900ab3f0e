// The system clock: one tick a video field. Calendar time follows the tick.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>
#include <ctime>

namespace os {

inline constexpr int kDefaultClockRate = 50;

std::uint32_t tickGet();
// The same as a plain read, for a loop that reads it for each of thousands of items: it lets no due tick in,
// and so takes no look at the host's clock. A tick that is due comes in at the task's next platform call.
std::uint32_t tickNow();
// Changes what tickGet counts from; delays and time-outs that are running keep their length.
void tickSet(std::uint32_t ticks);

// Ticks a second.
int sysClkRateGet();
// Follows a change of the video standard. ERROR for a rate outside 1 to 1000.
STATUS sysClkRateAnnounce(int fieldRate);
// 0 and 1 in turn.
int sysClkField();

// The application's routine for every clock interrupt; null removes it.
STATUS sysClkUserConnect(void (*routine)());

// Microseconds since the last tick.
std::uint32_t sysUSecAfterTick();
// Microseconds since the platform started; never set back.
std::uint64_t sysUSecSinceStart();
// Real clock: microseconds by which the last tick came after its due time, and the ticks that were dropped
// because the host stalled for a whole field or more. Both stay 0 on the virtual clock.
std::uint32_t sysUSecTickLate();
std::uint64_t sysClkTicksSkipped();
// Real clock: whether the last tick came in while every task waited, so that only the host's waking of the
// frame could make it late, rather than at a platform call of a task that ran past its due time. True on the
// virtual clock.
bool sysClkTickAwaited();
// Real clock: microseconds for which the host, since the platform started, kept the thread that runs the
// tasks waiting for a processor while it had work, as far as the host tells (0 where it does not). A stretch
// that grows by about as much as the time went on was the host's, not the frame's. 0 on the virtual clock.
std::uint64_t sysUSecHostHeldUp();
// How often the kernel has looked at the host's clock since the process began, on any thread: the real clock
// looks at every platform call, to let a due tick in, and a mutex's hold times look when its owner changes.
// A figure for the bench; plain reads, so that a clock hook may call it.
std::uint64_t sysClkHostLooks();
// Nanoseconds on the clock that the ticks follow, as a plain read that lets no tick in: the host's
// monotonic clock on the real clock (one look at it), and on the virtual clock the time of the ticks so far
// and what was spun since the last one. For code that bounds a stretch of its own work by its length.
std::int64_t sysNSecNow();
// Spins without giving up the processor. The virtual clock only counts the time.
void sysUSecDelay(std::uint32_t microseconds);

// The frame's calendar, which knows no time zone. Setting it never touches the host's.
std::time_t time(std::time_t* result = nullptr);
void timeSet(std::time_t seconds);
std::int64_t timeMicroseconds();
std::tm* localtime_r(const std::time_t* seconds, std::tm* result);
std::time_t mktime(std::tm* fields);

}  // namespace os
