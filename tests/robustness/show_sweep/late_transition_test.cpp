// The bound that the show sweep holds a run in real time to on a transition that it came to late.
#include "show_sweep.h"

#include <gtest/gtest.h>

namespace mixer::show {
namespace {

// A linear transition of three frames from field 20, field by field as a play that stands shows it, to the
// keyframe after it, which names the sides of the finished transition the other way round. A run that a
// select started came to it a field late (seed 835999877, step 12906): it showed 0 at field 21 and 29126 at
// field 25.
const TransitionSpan kThreeFrames{20, {0, 5461, 10922, 16383, 21845, 27306, 0}};

TEST(ShowSweepLateTransition, ARunMayComeLateAndCatchUpButNeitherStandNorTurnNorFallToNothing)
{
    const struct
    {
        const char* what;
        std::vector<AmountSample> samples;
        bool backwards;
        bool shown;
    } cases[] = {
        {"a field late, as recorded", {{21, 0}, {25, 29126}}, false, true},
        {"on time", {{21, 5461}, {25, 27306}}, false, true},
        {"the keyframe in its own field, either side", {{26, 0}}, false, true},
        {"the keyframe, named the other way round", {{26, 32767}}, false, true},
        {"a field before the transition is not its to judge", {{19, 12345}, {21, 0}}, false, true},
        {"stands still", {{21, 0}, {25, 0}}, false, false},
        {"runs backwards", {{21, 10922}, {25, 5461}}, false, false},
        {"falls to nothing", {{21, 5461}, {25, 0}}, false, false},
        {"ahead in the first half", {{22, 16383}}, false, false},
        {"on time, then as though late: no one delay", {{21, 5461}, {25, 29126}}, false, false},
        {"the keyframe late", {{26, 27306}}, false, false},
        {"backwards, a field late", {{25, 0}, {21, 3640}}, true, true},
        {"backwards, on time", {{25, 27306}, {21, 5461}}, true, true},
        {"backwards, standing still", {{25, 27306}, {21, 27306}}, true, false},
    };
    for (const auto& each : cases) {
        const std::optional<std::string> fault =
            LateTransitionFault(kThreeFrames, each.samples, each.backwards);
        EXPECT_EQ(!fault.has_value(), each.shown) << each.what << ": " << fault.value_or("shown");
    }
}

// A transition of one frame is never squeezed: in its one field between the keyframes it shows what a play
// that stands there shows (seed 4412007, step 7860).
TEST(ShowSweepLateTransition, ATransitionOfOneFrameRunsAsItStands)
{
    const TransitionSpan oneFrame{8, {0, 16383, 0}};
    EXPECT_FALSE(LateTransitionFault(oneFrame, {{9, 16383}}, false));
    EXPECT_FALSE(LateTransitionFault(oneFrame, {{9, 16383}}, true));
    EXPECT_TRUE(LateTransitionFault(oneFrame, {{9, 0}}, false));
    EXPECT_TRUE(LateTransitionFault(oneFrame, {{9, 30000}}, true));
}

// Keyframes stored with the lever part of the way: on a keyframe a run backwards may stand at the far end of
// the transition on its other side, as a tape does, while between them it shows the mixes between.
TEST(ShowSweepLateTransition, OnAKeyframeThatHoldsAMixARunBackwardsMayStandAtTheFarEndOfTheOtherTransition)
{
    const TransitionSpan mixes{40, {8192, 12288, 16384, 20480, 24576}};
    EXPECT_FALSE(LateTransitionFault(mixes, {{44, 24576}, {42, 16384}}, true));
    EXPECT_FALSE(LateTransitionFault(mixes, {{40, 32767}}, true));
    EXPECT_FALSE(LateTransitionFault(mixes, {{40, 8192}}, true));
    EXPECT_TRUE(LateTransitionFault(mixes, {{40, 20480}}, true));
    EXPECT_TRUE(LateTransitionFault(mixes, {{42, 32767}}, true));
}

// A transition into a keyframe that holds the lever part of the way, with another keyframe at the same time
// that holds it at 0 (seed 792555302, step 11707): play that stands shows the second keyframe on the field
// of both, but the transition itself runs on towards the first, 1,385 a field, and an auto run that stands
// inside the last field shows it there, backwards as forward. That transition never comes near an edge.
TEST(ShowSweepLateTransition, InItsLastFieldATransitionRunsOnTowardsItsOwnEndWhateverTheKeyframeShows)
{
    const TransitionSpan ramp{0, {0, 1385, 2771, 4156, 5541, 6927, 8312, 9698, 0}};
    // An S-shaped one from 0 towards 20000, its keyframe showing 0 as well: 19961 at 7.75, where a straight
    // line towards its last field's step would show 20781.
    const TransitionSpan curve{0, {0, 625, 2500, 5625, 10000, 14375, 17500, 19375, 0}, true};
    const struct
    {
        const char* what;
        const TransitionSpan& span;
        std::vector<AmountSample> samples;
        bool backwards;
        bool shown;
    } cases[] = {
        {"backwards in auto, as recorded", ramp, {{7, 10628, 0.672}, {7, 10174, 0.344}}, true, true},
        {"forward in auto", ramp, {{7, 10390, 0.5}}, false, true},
        {"the keyframe that comes last, in its own field", ramp, {{8, 0}}, false, true},
        {"on its way to an edge that it never comes to", ramp, {{7, 17634, 0.344}}, true, false},
        {"standing on its last field", ramp, {{7, 9698, 0.672}}, true, false},
        {"S-shaped, along its curve", curve, {{7, 19961, 0.75}}, false, true},
        {"S-shaped, backwards along its curve", curve, {{7, 19961, 0.75}, {6, 19023, 0.75}}, true, true},
        {"S-shaped, on the straight line past its end", curve, {{7, 20781, 0.75}}, false, false},
    };
    for (const auto& each : cases) {
        const std::optional<std::string> fault = LateTransitionFault(each.span, each.samples, each.backwards);
        EXPECT_EQ(!fault.has_value(), each.shown) << each.what << ": " << fault.value_or("shown");
    }
}

// A transition that leaves the whole amount alone, where only components of their own move: the run shows
// that amount throughout, late or not.
TEST(ShowSweepLateTransition, AnAmountThatTheTransitionLeavesAloneStaysAsItIs)
{
    const TransitionSpan still{24, std::vector<int>(17, 0)};
    EXPECT_FALSE(LateTransitionFault(still, {{34, 0}, {38, 0}}, false));
    const std::optional<std::string> fault = LateTransitionFault(still, {{34, 0}, {38, 5000}}, false);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault,
              "transition amount 5000 at field 38, where a transition of 16 fields from field 24 that "
              "the run came to late shows 0 to 0 (play that stands there shows 0)");
}

// An auto run plays the memory's time at a scale and may stand between two of its fields: there it shows
// what lies between them, and not what either field alone shows.
TEST(ShowSweepLateTransition, ARunInAutoShowsWhatLiesBetweenTwoFields)
{
    EXPECT_FALSE(LateTransitionFault(kThreeFrames, {{21, 8192, 0.5}}, false));
    EXPECT_FALSE(LateTransitionFault(kThreeFrames, {{21, 5461, 0.5}, {23, 19114, 0.5}}, false));
    EXPECT_TRUE(LateTransitionFault(kThreeFrames, {{21, 16383, 0.5}}, false));
    EXPECT_TRUE(LateTransitionFault(kThreeFrames, {{21, 8192, 0.5}, {23, 10922, 0.5}}, false));
    const std::optional<std::string> fault = LateTransitionFault(kThreeFrames, {{22, 27306, 0.25}}, false);
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->starts_with("transition amount 27306 at field 22.250, ")) << *fault;
}

}  // namespace
}  // namespace mixer::show
