// When the show sweep's goto to a waiting play's time goes on past the wait that holds the play.
#include "show_sweep.h"

#include <gtest/gtest.h>

namespace mixer::show {
namespace {

// A wait at field 20 of the time holds play; the element after it starts at its time, unless named otherwise.
// Seed 207234375, step 6666: a run that a continue had put a field behind its time waited for a time of day
// at 00:00:00:10 ahead of a cut to a keyframe there, and stood at the second field of that frame.
TEST(ShowSweepHeldWait, AGotoToTheTimeOfAWaitingPlayGoesOnThroughWhatTheWaitHoldsBack)
{
    const struct
    {
        const char* what;
        AfterWait after;
        int field;
        bool passes;
    } cases[] = {
        {"a cut to a keyframe there, a field on (as recorded)", {false, 20, 0}, 21, true},
        {"a cut to a keyframe there, at the wait's own field", {false, 20, 0}, 20, true},
        {"a keyframe there, no transition before it", {true, 20, 0}, 20, true},
        {"a transition that a goto a field on has begun", {false, 20, 18}, 21, true},
        {"a transition at its very start", {false, 20, 18}, 20, false},
        {"a keyframe later on", {true, 40, 0}, 21, false},
        {"a cut later on", {false, 22, 0}, 21, false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(GotoPassesWhatTheWaitHolds(each.after, each.field), each.passes) << each.what;
    }
}

}  // namespace
}  // namespace mixer::show
