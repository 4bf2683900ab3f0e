#include "big_show.h"

#include "measures.h"

#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "platform/kernel/semaphore.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace bench {

LockCost Timed(const std::function<void()>& request)
{
    os::semHoldReset(mixer::semMVideoObject);
    request();
    const os::SemHoldTimes times = os::semHoldTimes(mixer::semMVideoObject);
    return {times.longest, times.total};
}

double Growth(int smallSize, double small, int largeSize, double large)
{
    if (small <= 0 || large <= 0) {
        return 0;
    }
    return std::log(large / small) / std::log(static_cast<double>(largeSize) / smallSize);
}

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
    Report(measure + ", growth of the work under the lock from " + std::to_string(smallSize) + " (" +
               Milliseconds(small.total) + ") to " + std::to_string(largeSize) + " " + unit + " (" +
               Milliseconds(large.total) + ")",
           measured.data(), target.data(), growth <= bound);
}

}  // namespace bench

namespace mixer {

void BigShowBench::SetUp()
{
    FrameTest::SetUp();
    // The bank trees that edit lists refer to come with the memory state buffer.
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    // The editor says on the console what it serves: a big show says much.
    ReserveConsole(16 << 20);
}

}  // namespace mixer
