// When the show sweep's goto to a waiting play's time goes on past the wait that holds the play, and how far
// an auto run is judged before a wait holds it.
#include "show_sweep.h"

#include <gtest/gtest.h>

namespace mixer::show {
namespace {

// A wait at field 20 of the time holds play; the element after it starts at its time, unless named otherwise.
// Seed 207234375, step 6666: a run that a continue had put a field behind its time waited for a time of day
// at 00:00:00:10 ahead of a cut to a keyframe there, and stood at the second field of that frame. Seed
// 304417206, step 10800: a run waited for a time of day at 00:00:00:23 ahead of a transition of one frame
// there, which a goto to that time began, with the keyframe after it on air or program and preset swapped;
// seed 925514473, step 16941 with reverse runs: a cut waited for a timecode at 00:00:00:06 ahead of a
// transition of one frame there, on its first keyframe, where a goto there showed the next keyframe's buses.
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
        {"a transition at its very start, which a goto there prepares", {false, 20, 18}, 20, true},
        {"a transition that starts a field on", {false, 21, 18}, 20, false},
        {"a keyframe later on", {true, 40, 0}, 21, false},
        {"a cut later on", {false, 22, 0}, 21, false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(GotoPassesWhatTheWaitHolds(each.after, each.field), each.passes) << each.what;
    }
}

// An auto run is judged until it comes to a wait in its own direction. The track holds a wait of 10 fields at
// field 20 and one of none at field 50, unless named otherwise.
TEST(ShowSweepHeldWait, AnAutoRunIsJudgedOnlyUntilItComesToAWaitInItsOwnDirection)
{
    const std::vector<WaitSpan> two{{20, 10, false}, {50, 0, false}};
    const struct
    {
        const char* what;
        std::vector<WaitSpan> waits;
        double position;
        bool backwards;
        bool judged;
    } cases[] = {
        {"forward, ahead of the first wait", two, 19.75, false, true},
        {"forward, at the first wait's start", two, 20.0, false, false},
        {"forward, past the first wait and ahead of the second", two, 40.0, false, false},
        {"backwards, past the last wait", two, 50.25, true, true},
        {"backwards, at the last wait", two, 50.0, true, false},
        {"backwards, between the two waits", two, 40.0, true, false},
        {"backwards, just past the end of a wait of 10 fields", {{20, 10, false}}, 30.5, true, true},
        {"backwards, inside the wait's time", {{20, 10, false}}, 30.0, true, false},
        {"backwards, where a wait lies in a loop", {{20, 10, true}}, 80.0, true, false},
        {"forward, where a wait lies in a loop", {{20, 10, true}}, 10.0, false, true},
        {"no wait at all", {}, 10.0, true, true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(AutoRunAheadOfItsWaits(each.waits, each.position, each.backwards), each.judged)
            << each.what;
    }
}

// An auto run of 60 fields, sampled twice. One that stands inside its time through two fields or more that
// its memory played, while its mode and tape status say that it plays, has frozen on air (seed 5204 at step
// 19699: a change of the auto time had stopped it). The fields in which a request in slices held its play
// still do not count, wherever the hold began or ended between the samples.
TEST(ShowSweepHeldWait, AnAutoRunThatStandsInsideItsTimeHasFrozen)
{
    const struct
    {
        const char* what;
        double position;
        bool backwards;
        std::uint64_t played;
        double moved;
        bool frozen;
    } cases[] = {
        {"forward, standing at its start", 0.0, false, 2, 0.0, true},
        {"backwards, standing part of the way", 37.5, true, 10, 0.0, true},
        {"forward, moving", 20.0, false, 2, 2.7, false},
        {"forward, standing one field", 20.0, false, 1, 0.0, false},
        {"forward, at its end", 60.0, false, 5, 0.0, false},
        {"backwards, at its start", 0.0, true, 5, 0.0, false},
        {"held by a request in slices through every field", 20.0, false, 0, 0.0, false},
        {"held through all fields but one", 20.0, false, 1, 0.0, false},
        {"standing two fields that it played around a hold", 20.0, false, 2, 0.0, true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(AutoRunHasFrozen(each.position, 60, each.backwards, each.played, each.moved), each.frozen)
            << each.what;
    }
    EXPECT_FALSE(AutoRunHasFrozen(20.0, kNone, false, 5, 0.0)) << "a run with no end of its time";
    EXPECT_EQ(SlicedFields::Played({100, 7}, {106, 11}), 2U) << "six fields, four of them held";
    EXPECT_EQ(SlicedFields::Played({100, 7}, {100, 7}), 0U);
}

}  // namespace
}  // namespace mixer::show
