// The big show: requests whose work grows with what an operator built, measured at two sizes that an
// operator can reach. Each measure resets the video lock's hold times, runs one request to its end, and
// reports the longest stretch that anything held the lock meanwhile, and how the lock's work grew from the
// smaller size to the larger. The field refresh waits for the lock, so a stretch is as long as the outputs
// may stand still.
//
//     const bench::LockCost small = bench::Timed([&] { Ask(copyOfATrack); });
//     ...
//     bench::ReportGrowth("copy of one track", 1000, small, 4000, large);
//
// The fixture is the whole application on the virtual clock, so the processor time of a request is all its
// own; BigShowLiveBench repeats the requests on the real clock and counts the field ticks they make late.
#pragma once

#include "support/mixer/frame_test.h"

#include <functional>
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

}  // namespace bench

namespace mixer {

class BigShowBench : public test::FrameTest
{
protected:
    void SetUp() override;
};

}  // namespace mixer
