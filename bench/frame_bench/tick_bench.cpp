// The platform alone on the real clock: how late the field tick comes to a frame that waits for it, beside a
// bare host timer in the same process and the same windows. A task of the frame works part of every field
// without a platform call, as the refresh and the requests do, and an ordinary host thread beside it works
// the same share of each of its own fields: that one shows how the host treats a thread that uses the
// processor, where the bare timer shows how it treats one that only sleeps. Only the ticks that every task
// waited for count here, since the host's waking of the frame is all that can make them late.

#include "live.h"
#include "measures.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {
namespace {

std::vector<double> awaitedLateness;
bool recordingTicks = false;

double HostSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Works `seconds` on the host's clock without a platform call.
void Work(double seconds)
{
    const double end = HostSeconds() + seconds;
    while (HostSeconds() < end) {
    }
}

std::string Load()
{
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = 0;
        }
        std::fclose(file);
    }
    char text[32];
    std::snprintf(text, sizeof text, "load %.1f", load);
    return text;
}

double Latest(const std::vector<double>& lateness)
{
    return lateness.empty() ? 0 : *std::ranges::max_element(lateness);
}

class TickBench : public test::PlatformTest
{
protected:
    TickBench()
    {
        m_config.clock = os::ClockMode::Real;
        m_config.address = kFrameAddress;
    }

    void SetUp() override
    {
        PlatformTest::SetUp();
        awaitedLateness.reserve(100'000);
        os::clockHookAdd([] {
            if (recordingTicks && os::sysClkTickAwaited()) {
                awaitedLateness.push_back(os::sysUSecTickLate() * 1e-6);
            }
        });
    }

    // Rows for `seconds` of fields in which a task works `share` of each field, then waits for the next.
    static void Measure(const std::string& what, int seconds, double share)
    {
        const double period = 1.0 / os::sysClkRateGet();
        bool stop = false;
        bool stopped = false;
        os::taskSpawn("tFieldWork", 100, 0, 0, [&stop, &stopped, period, share] {
            while (!stop) {
                os::taskDelay(1);
                Work(period * share);
            }
            stopped = true;
        });
        os::taskDelay(os::sysClkRateGet());

        awaitedLateness.clear();
        const std::uint64_t skippedBefore = os::sysClkTicksSkipped();
        const std::string loadBefore = Load();
        BareTimer bare(os::sysClkRateGet());
        BareTimer working(os::sysClkRateGet(), share);
        recordingTicks = true;
        os::taskDelay(seconds * os::sysClkRateGet());
        recordingTicks = false;
        const std::vector<double> bareLateness = bare.Stop();
        const std::vector<double> workingLateness = working.Stop();
        const std::uint64_t skipped = os::sysClkTicksSkipped() - skippedBefore;
        stop = true;
        while (!stopped) {
            os::taskDelay(1);
        }

        const std::string loads = loadBefore + " to " + Load();
        const double frame99 = Percentile(awaitedLateness, 0.99);
        const double bare99 = Percentile(bareLateness, 0.99);
        Report("awaited tick lateness p99, " + what + " (" + std::to_string(awaitedLateness.size()) +
                   " ticks; bare timer " + Milliseconds(bare99) + ", a host thread that works as much " +
                   Milliseconds(Percentile(workingLateness, 0.99)) + "; " + loads + ")",
               Milliseconds(frame99), "bare + 0.5 ms", frame99 <= bare99 + 0.5e-3);
        const double frameLatest = Latest(awaitedLateness);
        const double bareLatest = Latest(bareLateness);
        Report("awaited tick lateness, latest, " + what + " (bare timer " + Milliseconds(bareLatest) +
                   ", a host thread that works as much " + Milliseconds(Latest(workingLateness)) + "; " +
                   loads + ")",
               Milliseconds(frameLatest), "bare + 0.5 ms", frameLatest <= bareLatest + 0.5e-3);
        Report("ticks skipped, " + what, std::to_string(skipped), "0", skipped == 0);
    }
};

TEST_F(TickBench, AnAwaitedTickComesAsSoonAsABareTimer)
{
    const int seconds = static_cast<int>(Setting("FRAME_BENCH_SECONDS", 10));
    Measure("idle", seconds, 0);
    Measure("a task working a quarter of each field", seconds, 0.25);
    Measure("a task working half of each field", seconds, 0.5);
}

}  // namespace
}  // namespace bench
