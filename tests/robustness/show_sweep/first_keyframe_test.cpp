// When the show sweep lets a bank's transition amount after its first keyframe differ from what play shows.
#include "show_sweep.h"

#include "mixer/video/transition/state/transi_components.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mixer::show {
namespace {

// A transition runs into the first keyframe at field 30, on which play shows the mix 7282; the next keyframe
// comes at field 60. Seed 47470003, step 12888: a run in real time took the way into the keyframe as a whole
// from the picture that stood, from 0 to 32767, and stood at 0 at field 40 where play shows 7282.
TEST(ShowSweepFirstKeyframe, AWayIntoTheFirstKeyframeThatRanAsAWholeMayLeaveAnEdgeUntilTheNextKeyframe)
{
    const FirstKeyframe mix{30, 60, true, 7282};
    const struct
    {
        const char* what;
        FirstKeyframe first;
        int field;
        int amount;
        bool onTransition;
        bool may;
    } cases[] = {
        {"0 after the keyframe (as recorded)", mix, 40, VC_AMOUNT_MIN, false, true},
        {"the far edge after the keyframe", mix, 40, VC_AMOUNT_MAX, false, true},
        {"on the keyframe itself", mix, 30, VC_AMOUNT_MIN, false, true},
        {"a mix other than play's, no transition there", mix, 40, 5000, false, false},
        {"on the transition to the next keyframe", mix, 50, 5000, true, true},
        {"ahead of the first keyframe", mix, 20, VC_AMOUNT_MIN, false, false},
        {"on the next keyframe", mix, 60, VC_AMOUNT_MIN, false, false},
        {"after the next keyframe", mix, 70, 5000, true, false},
        {"no keyframe after it", {30, -1, true, 7282}, 500, VC_AMOUNT_MIN, false, true},
        {"a cut into the keyframe", {30, 60, false, 7282}, 40, VC_AMOUNT_MIN, false, false},
        {"play shows 0 on the keyframe, where a whole run ends too",
         {30, 60, true, 0},
         40,
         VC_AMOUNT_MAX,
         false,
         false},
        {"play does not decide the keyframe", {30, 60, true, std::nullopt}, 40, VC_AMOUNT_MIN, false, true},
        {"no keyframe at all", {}, 40, VC_AMOUNT_MIN, false, false},
        // The memory went on to the next keyframe, or beyond, and came back by a play backwards or steps:
        // the stretch shows play's own mix again.
        {"back from the next keyframe, an edge", {30, 60, true, 7282, true}, 40, VC_AMOUNT_MIN, false, false},
        {"back from the next keyframe, on its transition", {30, 60, true, 7282, true}, 50, 5000, true, false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FirstRunMayHaveEndedAtAnEdge(each.first, each.field, each.amount, each.onTransition),
                  each.may)
            << each.what;
    }
}

// A transition of 8 fields from field 0 into a first keyframe that holds the lever part of the way, 11084,
// with another keyframe at the same time that holds it at 0, which play shows there; the picture that stood
// had it at 0. The way into the first keyframe runs towards its own mix, 1,385 a field, and on through its
// last field.
TEST(ShowSweepFirstKeyframe,
     AWayIntoTheFirstKeyframeRunsTowardsItsOwnMixWhereAnotherKeyframeAtItsTimeShowsOne)
{
    const CurveTransition linear{0, 8, false};
    constexpr int kStoodAmount = 0;
    constexpr int kShown = 0;
    const struct
    {
        const char* what;
        std::optional<int> ownMix;
        std::vector<AmountSample> samples;
        bool passes;
    } cases[] = {
        {"on time to the keyframe's own mix", 11084, {{2, 2771}, {4, 5542}}, true},
        {"inside its last field", 11084, {{7, 10390, 0.5}}, true},
        {"on the keyframe, the mix that play shows", 11084, {{8, kShown}}, true},
        {"the keyframe's own mix, not told", std::nullopt, {{2, 2771}, {4, 5542}}, false},
        {"on time to neither mix", 11084, {{2, 5000}, {4, 10000}}, false},
        {"whole, from an edge to the other", 11084, {{2, 8192}, {4, 16384}}, true},
    };
    for (const auto& each : cases) {
        const std::optional<std::string> fault =
            WayFromStoodFault(linear, kStoodAmount, kShown, each.ownMix, each.samples, false);
        EXPECT_EQ(!fault, each.passes) << each.what << ": " << fault.value_or("passes");
    }
}

}  // namespace
}  // namespace mixer::show
