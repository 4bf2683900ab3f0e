// The shell command ScheduleTest: jobs that do nothing but print, to watch the scheduler on a running frame.

#include "mixer/core/scheduling/tick_scheduler.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

// The first case enters this many jobs at once, more than the 20 elements that the scheduler
// starts with, so on an otherwise idle scheduler it also makes the pool grow.
constexpr int kManyJobs = 25;
constexpr int kPeriodSeconds = 10;
constexpr int kRunsBeforeSelfStop = 10;

struct PeriodicTrial
{
    // Empty while the job isn't running: Start fills it, and a stop from the shell or from the job
    // itself empties it again.
    JobId id;
    int counter = 0;
};

PeriodicTrial s_atOnce;
PeriodicTrial s_afterPeriod;
PeriodicTrial s_selfStopping;
PeriodicTrial s_stoppable;

CTickScheduler& Scheduler()
{
    return *CTickScheduler::GetInstance();
}

// Converts to the scheduler's unit: at 100 ticks a second, 5 seconds give 500 ticks.
std::uint32_t Seconds(int seconds)
{
    return seconds * os::sysClkRateGet();
}

// The arguments are printed in hexadecimal, so the p1 of 999 in case 10 shows as 3e7.
void PrintRun(const char* name, int p1, int p2, const char* more = "")
{
    os::printf("%s\t%8x p1=%8x p2=%8x p3=%8x%s\n", name, CTickScheduler::TickGet(), p1, p2, 0, more);
}

void CountRun(const char* name, PeriodicTrial& trial)
{
    PrintRun(name, 0, 0, os::format(" counter=%x", ++trial.counter).c_str());
    if (trial.counter >= kRunsBeforeSelfStop) {
        // Stopping from inside the run only marks the job; the scheduler's pass takes it out after
        // this call returns. The tenth run prints counter=a, and the emptied id lets the trial be
        // started again.
        Scheduler().StopBlink(trial.id);
    }
}

void TestFunc1(int p1)
{
    PrintRun(__func__, p1, 0);
}

void TestFunc2(int p1, int p2)
{
    PrintRun(__func__, p1, p2);
}

void TestFunc3()
{
    CountRun(__func__, s_selfStopping);
}

void TestFunc4()
{
    CountRun(__func__, s_stoppable);
}

template <auto Function>
int Once(std::uint32_t ticks, int p1, int p2 = 0)
{
    // The id is dropped, so a job entered here can't be stopped and simply runs out.
    JobId unused;
    return Scheduler().ScheduleFunctionAfter<Function>(ticks, unused, p1, p2);
}

void TestFunc5(int runsLeft, int ticks)
{
    PrintRun(__func__, runsLeft, ticks);
    // Each run enters its successor as a new job while its own element is still in the queue.
    // Starting with 100, it runs for 100 down to 0, which makes 101 runs and 100 re-schedules.
    if (runsLeft > 0 && Once<&TestFunc5>(ticks, runsLeft - 1, ticks) != os::OK) {
        os::printf("%s: Re-Schedule failed\n", __func__);
    }
}

void Repeat(int count, int (*schedule)(int number))
{
    int failures = 0;
    for (int number = 1; number <= count; ++number) {
        failures += schedule(number) != os::OK ? 1 : 0;
    }
    os::printf(" Failed %d times\n", failures);
}

int FromTable(int number)
{
    constexpr std::array kSeconds{5, 60, 50, 40, 30, 20, 10};
    // The remainder keeps the index in the table of seven: number 1 gives 60 seconds, 7 gives 5,
    // and 25 gives 30.
    const int seconds = kSeconds[number % kSeconds.size()];
    return Once<&TestFunc2>(Seconds(seconds), number, seconds);
}

template <auto Function>
void Start(PeriodicTrial& trial, FirstRun first, int p1 = 0)
{
    if (trial.id) {
        os::printf(" Periodic Job already running.\n");
        return;
    }
    // Reset before the job is entered, so that even its first run counts from zero.
    trial.counter = 0;
    // A function without parameters, such as TestFunc3, simply ignores p1. On failure the id stays
    // empty, so another start is possible.
    if (Scheduler().RunFunctionBlink<Function>(Seconds(kPeriodSeconds), trial.id, first, p1) != os::OK) {
        os::printf(" Failed\n");
    }
}

void Stop(PeriodicTrial& trial, const char* notRunning)
{
    // The id is tested first because StopBlink reports success for an empty one.
    if (!trial.id || Scheduler().StopBlink(trial.id) != os::OK) {
        os::print(notRunning);
    }
    // StopBlink leaves the id filled when the job has already ended; emptying it here lets Start
    // work again.
    trial.id = {};
}

struct Trial
{
    int number = 0;
    const char* help = "";
    void (*start)() = nullptr;
};

// clang-format off
constexpr Trial kTrials[]{
    {1, "TestFunc1() 25 times. ticks = n * 5 sec, p1 = n",
     [] { Repeat(kManyJobs, [](int n) { return Once<&TestFunc1>(Seconds(5 * n), n); }); }},
    {2, "TestFunc2() 5 times. ticks = n * 1 min, p1 = n",
     [] { Repeat(5, [](int n) { return Once<&TestFunc2>(Seconds(60 * n), n); }); }},
    {3, "TestFunc2() 25 times. ticks = from table, p1 = n p1 = seconds",
     [] { Repeat(kManyJobs, FromTable); }},
    {4, "TestFunc5() with self re-scheduleing 100 times, 10 ticks each",
     [] { Repeat(1, [](int) { return Once<&TestFunc5>(10, 100, 10); }); }},
    {10, "TestFunc1() asap. Periodically ticks = 10 sec, p1 = 999",
     [] { Start<&TestFunc1>(s_atOnce, FirstRun::NextTick, 999); }},
    {11, "stops 10",
     [] { Stop(s_atOnce, " Periodic Job was not started.\n"); }},
    {20, "TestFunc1() after ticks. Periodically ticks = 10 sec, p1 = 555",
     [] { Start<&TestFunc1>(s_afterPeriod, FirstRun::AfterPeriod, 555); }},
    {21, "stops 20",
     [] { Stop(s_afterPeriod, " Periodic Job not started.\n"); }},
    {30, "TestFunc3() after ticks. ticks = 10 sec, selfstop after 10 executions",
     [] { Start<&TestFunc3>(s_selfStopping, FirstRun::AfterPeriod); }},
    {40, "TestFunc4() after ticks. ticks = 10 sec, selfstop after 10 executions",
     [] { Start<&TestFunc4>(s_stoppable, FirstRun::AfterPeriod); }},
    {41, "stops TestFunc4()",
     [] { Stop(s_stoppable, " Periodic Job not started.\n"); }},
};
// clang-format on

void ScheduleTest(int number)
{
    const Trial* trial = std::ranges::find(kTrials, number, &Trial::number);
    if (trial == std::end(kTrials)) {
        os::printf("%s Test Help\n", __func__);
        for (const Trial& row : kTrials) {
            os::printf("%s%3d - %s\n", __func__, row.number, row.help);
        }
        return;
    }
    trial->start();
    // Shows the list after the change. A job just stopped can still appear, in state 2, until the
    // next pass removes it.
    Scheduler().OnShowState();
}
SHELL_COMMAND(ScheduleTest, "n  enter test jobs into the tick scheduler; 0 lists the cases");

}  // namespace
}  // namespace mixer
