// The big show: requests whose work grows with what an operator built, measured at two sizes that an
// operator can reach. Each measure resets the video lock's hold times, runs one request to its end, and
// reports the longest stretch that anything held the lock meanwhile, and how the lock's work grew from the
// smaller size to the larger. The field refresh waits for the lock, so a stretch is as long as the outputs
// may stand still.
//
//     bench::Costs costs;
//     bench::AtEachSize(1000, 4000, [&](int run, int tracks) {
//         ...
//         costs.Measure("copy of one track", tracks, [&] { Ask(copyOfATrack); });
//     });
//     costs.Report("edit list: ", {"copy of one track"}, "tracks", 1000, 4000);
//
// Each size runs a few times and the least of its runs counts: a row reads the frame's cost, not the host's
// worst moment.
//
// The fixture is the whole application on the virtual clock, so the processor time of a request is all its
// own, and the stretches are timed on the processor time of the thread that runs the tasks;
// BigShowLiveBench repeats the requests on the real clock and counts the field ticks they make late.
#pragma once

#include "support/mixer/frame_test.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// What the video lock cost while a request ran, in seconds.
struct LockCost
{
    double longest = 0;  // the longest stretch that one task held it
    double total = 0;    // all stretches together: the request's work under the lock, and the fields'
};

// No stretch longer than this at the largest size.
inline constexpr double kLongestHold = 2e-3;

// Runs `request` with the video lock's hold times reset, and returns what it cost.
LockCost Timed(const std::function<void()>& request);

// The exponent of the growth from `small` to `large` at those sizes: 1 is linear.
double Growth(int smallSize, double small, int largeSize, double large);
// The exponent that N log N reaches between the two sizes.
double NLogNGrowth(int smallSize, int largeSize);

// Two rows: the longest stretch at the larger size against the budget, and the growth of the lock's whole
// work against N log N. `unit` names what the sizes count ("tracks", "keyframes").
void ReportGrowth(const std::string& measure, const std::string& unit, int smallSize, const LockCost& small,
                  int largeSize, const LockCost& large);

// How often each measure runs at each size: FRAME_BENCH_RUNS, 3 unless set.
int Runs();

// Runs `measure` at the smaller size and then at the larger, and that again as often as Runs() says, so
// that a slow stretch of the host meets one run of a size and not all of them. `run` counts from 0. Stops
// at a fatal failure.
void AtEachSize(int smallSize, int largeSize, const std::function<void(int run, int size)>& measure);

// What each measure cost at each size, the least of all its runs. The host's other work (another process, a
// page fault, caches that another core emptied) only ever adds to a stretch or to the work, so the least run
// tells the frame's own cost; the longest stretch and the work are each the least that any run took.
class Costs
{
public:
    // Takes `cost` in where it is less than what the measure cost at `size` before.
    void Keep(const std::string& measure, int size, const LockCost& cost);
    // Runs `request` timed and keeps what it cost.
    void Measure(const std::string& measure, int size, const std::function<void()>& request);

    // The two rows of each of `measures`, `prefix` before its name. A measure that did not run at both
    // sizes is a row missed.
    void Report(const std::string& prefix, const std::vector<std::string>& measures, const std::string& unit,
                int smallSize, int largeSize) const;

private:
    std::map<std::string, std::map<int, LockCost>> m_costs;
};

}  // namespace bench

namespace mixer {

class BigShowBench : public test::FrameTest
{
protected:
    void SetUp() override;
};

}  // namespace mixer
