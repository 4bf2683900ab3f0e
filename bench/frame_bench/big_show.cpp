/*
 * Times what a request costs under the video lock and judges it by two rows. A cost goes from
 * Timed into the Costs map, which keeps the least seen for each measure and size, and from there
 * through ReportGrowth to the printed rows. AtEachSize drives the runs, so Costs::Report belongs
 * after it has returned. The fixture's SetUp must have chosen the clock of the holds before
 * anything is timed.
 */
#include "big_show.h"

#include "measures.h"

#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "platform/kernel/semaphore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace bench {

// The times are read as soon as `request` returns, so a request that works on in other tasks must
// wait for their end itself.
LockCost Timed(const std::function<void()>& request)
{
    os::semHoldReset(mixer::semMVideoObject);
    request();
    const os::SemHoldTimes times = os::semHoldTimes(mixer::semMVideoObject);
    return {times.longest, times.total};
}

// The slope between two points on logarithmic scales: from 1000 to 4000, a cost that grows
// fourfold gives 1 and one that grows sixteenfold gives 2. The sizes must differ, or the divisor
// is log 1 = 0.
double Growth(int smallSize, double small, int largeSize, double large)
{
    // A time of zero has no logarithm.
    if (small <= 0 || large <= 0) {
        return 0;
    }
    return std::log(large / small) / std::log(static_cast<double>(largeSize) / smallSize);
}

// From 1000 to 4000 this gives about 1.13. The smaller size must be above 1, since 1 * log 1 is 0
// and Growth would then return 0 as the bound.
double NLogNGrowth(int smallSize, int largeSize)
{
    const auto nLogN = [](int n) { return n * std::log(static_cast<double>(n)); };
    return Growth(smallSize, nLogN(smallSize), largeSize, nLogN(largeSize));
}

void ReportGrowth(const std::string& measure, const std::string& unit, int smallSize, const LockCost& small,
                  int largeSize, const LockCost& large)
{
    const std::string at = " (" + std::to_string(largeSize) + " " + unit + ")";
    Report(measure + ", longest hold of the video lock" + at, Milliseconds(large.longest),
           Milliseconds(kLongestHold), large.longest <= kLongestHold);
    const double growth = Growth(smallSize, small.total, largeSize, large.total);
    const double bound = NLogNGrowth(smallSize, largeSize);
    std::array<char, 32> measured{};
    std::snprintf(measured.data(), measured.size(), "N^%.2f", growth);
    std::array<char, 32> target{};
    std::snprintf(target.data(), target.size(), "N^%.2f", bound);
    // The verdict takes the unrounded exponents, so two that both print as N^1.13 can still miss.
    Report(measure + ", growth of the work under the lock from " + std::to_string(smallSize) + " (" +
               Milliseconds(small.total) + ") to " + std::to_string(largeSize) + " " + unit + " (" +
               Milliseconds(large.total) + ")",
           measured.data(), target.data(), growth <= bound);
}

int Runs()
{
    // A setting of zero or less still gives one run.
    return static_cast<int>(std::max(Setting("FRAME_BENCH_RUNS", 3), 1L));
}

void AtEachSize(int smallSize, int largeSize, const std::function<void(int run, int size)>& measure)
{
    const int runs = Runs();
    for (int run = 0; run < runs; ++run) {
        for (const int size : {smallSize, largeSize}) {
            measure(run, size);
            // A fatal assertion inside `measure` returns only from `measure`, so the loop has to
            // look for it.
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

void Costs::Keep(const std::string& measure, int size, const LockCost& cost)
{
    auto [kept, first] = m_costs[measure].try_emplace(size, cost);
    if (!first) {
        // The two minima are independent: runs of 3 ms longest with 25 ms total and 5 ms with 20
        // ms leave 3 ms and 20 ms.
        kept->second.longest = std::min(kept->second.longest, cost.longest);
        kept->second.total = std::min(kept->second.total, cost.total);
    }
}

void Costs::Measure(const std::string& measure, int size, const std::function<void()>& request)
{
    Keep(measure, size, Timed(request));
}

void Costs::Report(const std::string& prefix, const std::vector<std::string>& measures,
                   const std::string& unit, int smallSize, int largeSize) const
{
    for (const std::string& name : measures) {
        const auto sizes = m_costs.find(name);
        // Looks up without inserting, so a measure that never ran stays distinct from one that
        // cost nothing.
        const auto at = [&](int size) -> const LockCost* {
            if (sizes == m_costs.end()) {
                return nullptr;
            }
            const auto found = sizes->second.find(size);
            return found == sizes->second.end() ? nullptr : &found->second;
        };
        const LockCost* small = at(smallSize);
        const LockCost* large = at(largeSize);
        if (small == nullptr || large == nullptr) {
            bench::Report(prefix + name,
                          "not measured at " + std::to_string(small == nullptr ? smallSize : largeSize) +
                              " " + unit,
                          "measured", false);
            continue;
        }
        ReportGrowth(prefix + name, unit, smallSize, *small, largeSize, *large);
    }
}

}  // namespace bench

namespace mixer {

void BigShowBench::SetUp()
{
    // A fatal failure in the lines below ends SetUp, and the test framework then skips the test
    // body.
    FrameTest::SetUp();
    // A stretch counts the frame's own work: on a busy host the processor that another process had meanwhile,
    // or a disk that a file call waited for, says nothing of what the request costs.
    ASSERT_EQ(os::semHoldClockSet(semMVideoObject, os::HoldClock::ThreadProcessor), os::OK);
    // The bank trees that edit lists refer to come with the memory state buffer.
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    // The editor says on the console what it serves: a big show says much.
    ReserveConsole(16 << 20);
}

}  // namespace mixer
