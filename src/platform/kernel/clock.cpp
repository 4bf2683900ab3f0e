/*
 * Serves the tick counter, the microsecond timers and the calendar from one SystemClock. Functions
 * that use EnterClock go through the scheduler first, while the others only look at the clock.
 * Setting the ticks or the calendar leaves the clock running as it is and changes only an offset
 * that the readers add.
 */
#include "platform/kernel/clock.h"

#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_clock.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace os {
namespace {

constexpr int kHighestRate = 1000;
constexpr std::int64_t kNanosecondsPerMicrosecond = 1000;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

SystemClock& EnterClock()
{
    Scheduler::Get().Enter();
    return SystemClock::Get();
}

// On the virtual clock a look at the timer takes a microsecond, so that a loop that polls it comes to an end.
SystemClock& EnterTimer()
{
    SystemClock& clock = EnterClock();
    if (clock.IsVirtual()) {
        clock.Spin(kNanosecondsPerMicrosecond);
    }
    return clock;
}

}  // namespace

std::uint32_t tickGet()
{
    const SystemClock& clock = EnterClock();
    return static_cast<std::uint32_t>(clock.Ticks()) + clock.tickOffset;
}
SHELL_COMMAND(tickGet, "the tick counter");

std::uint32_t tickNow()
{
    const SystemClock& clock = SystemClock::Get();
    return static_cast<std::uint32_t>(clock.Ticks()) + clock.tickOffset;
}

void tickSet(std::uint32_t ticks)
{
    SystemClock& clock = EnterClock();
    // Unsigned arithmetic wraps, so the counter can also go back: at 100 ticks, setting 10 stores
    // 2^32 - 90, and the sum in tickGet is 10 again.
    clock.tickOffset = ticks - static_cast<std::uint32_t>(clock.Ticks());
}

int sysClkRateGet()
{
    return EnterClock().rate;
}
SHELL_COMMAND(sysClkRateGet, "ticks a second");

STATUS sysClkRateAnnounce(int fieldRate)
{
    if (fieldRate < 1 || fieldRate > kHighestRate) {
        return failWith(EINVAL);
    }
    EnterClock().rate = fieldRate;
    return OK;
}

int sysClkField()
{
    // Leaves tickOffset out, so tickSet does not disturb the alternation of the fields.
    return static_cast<int>(EnterClock().Ticks() % 2);
}

STATUS sysClkUserConnect(void (*routine)())
{
    EnterClock().userRoutine = routine;
    return OK;
}

std::uint32_t sysUSecAfterTick()
{
    return static_cast<std::uint32_t>(EnterTimer().AfterTick() / kNanosecondsPerMicrosecond);
}

std::uint64_t sysUSecSinceStart()
{
    const SystemClock& clock = EnterTimer();
    return static_cast<std::uint64_t>((clock.TickTime() + clock.AfterTick()) / kNanosecondsPerMicrosecond);
}

// Plain reads, so that a clock hook may call them.
std::uint32_t sysUSecTickLate()
{
    return static_cast<std::uint32_t>(SystemClock::Get().Lateness() / kNanosecondsPerMicrosecond);
}

std::uint64_t sysClkTicksSkipped()
{
    return SystemClock::Get().Skipped();
}

bool sysClkTickAwaited()
{
    return SystemClock::Get().Awaited();
}

// The host's scheduler keeps three figures for each thread: the time it ran, the time it waited on a run
// queue, and its time slices.
std::uint64_t sysUSecHostHeldUp()
{
    if (SystemClock::Get().IsVirtual()) {
        return 0;
    }
    // The global open reads the host's file system; the one in this namespace would take a frame
    // path. The file describes the thread that opens it.
    const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    // Zeroed and read one byte short, so the text is terminated for sscanf.
    char text[128] = {};
    const ssize_t count = ::read(file, text, sizeof text - 1);
    ::close(file);
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    if (count <= 0 || std::sscanf(text, "%llu %llu", &ran, &waited) != 2) {
        return 0;
    }
    // The host counts in nanoseconds: "5000000 42000 17" gives 42.
    return waited / static_cast<unsigned long long>(kNanosecondsPerMicrosecond);
}

std::int64_t sysNSecNow()
{
    const SystemClock& clock = SystemClock::Get();
    return clock.IsVirtual() ? clock.TickTime() + clock.AfterTick() : SystemClock::HostNow();
}

void sysUSecDelay(std::uint32_t microseconds)
{
    // The constant is 64 bits wide, so even the largest argument does not overflow.
    SystemClock::Get().Spin(microseconds * kNanosecondsPerMicrosecond);
}

std::int64_t timeMicroseconds()
{
    const SystemClock& clock = EnterClock();
    return clock.calendarStart + clock.TickTime() / kNanosecondsPerMicrosecond;
}

std::time_t time(std::time_t* result)
{
    const std::time_t now = timeMicroseconds() / kMicrosecondsPerSecond;
    if (result) {
        *result = now;
    }
    return now;
}

void timeSet(std::time_t seconds)
{
    SystemClock& clock = EnterClock();
    // Stores the calendar time at tick time 0. Setting 100 seconds when the ticks stand at 3
    // seconds stores 97,000,000 microseconds, and timeMicroseconds adds the 3 seconds back.
    clock.calendarStart = seconds * kMicrosecondsPerSecond - clock.TickTime() / kNanosecondsPerMicrosecond;
}

std::tm* localtime_r(const std::time_t* seconds, std::tm* result)
{
    // Uses UTC, as timegm does in mktime, so converting there and back gives the same time
    // whatever the host's zone.
    return gmtime_r(seconds, result);
}

std::time_t mktime(std::tm* fields)
{
    return timegm(fields);
}

}  // namespace os
