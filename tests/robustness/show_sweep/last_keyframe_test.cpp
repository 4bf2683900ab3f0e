// How the show sweep judges a play backwards from the end of a register whose last keyframes leave the
// bank's transition out.
#include "show_sweep.h"

#include "mixer/recall/sequences/elements/element_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mixer::show {
namespace {

constexpr std::uint8_t kBank = Cd::ME1;
constexpr std::uint32_t kMe1 = 1;  // its place among the banks that the steps pick
constexpr int kRegister = 0;
constexpr int kTransitionFrames = 8;
constexpr int kHoldFrames = 10;
constexpr int kStood = 0x1000;

// ME1's register holds a first keyframe with the lever at 0, a transition of 8 frames and a last keyframe
// stored with nothing of the bank in its define memo. Forward play shows the first keyframe's mix through
// the transition and on; a play backwards from the end keeps the mix that stood when it began down to the
// transition, which takes it from there back into the first keyframe. Seed 318861696, step 9007: the sweep
// held such a run to forward play there.
class ShowSweepLastKeyframe : public ShowSweepRun
{
protected:
    void SetUp() override
    {
        ShowSweepRun::SetUp();
        // One play after another on the same life of the application.
        m_endsTheApplication = false;
        const Target lever{kBank, BankCo::Transi, 3};
        panel->Set(lever, test::I16(0));
        RunFields(2);
        panel->Event(At(MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(At(MemoKeyword::Select), 1, kRegister);
        panel->Set(At(MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(4);
        const std::vector<Bytes> total = panel->ReadAll(At(MemoKeyword::TotalObjects));
        ASSERT_FALSE(total.empty());
        const int last = total.front()[0] - 1;
        panel->Set(At(MemoKeyword::CursorIndex), std::uint16_t(last));
        panel->Set(At(MemoKeyword::DefineMemo), 0xFF, 0xFF, 0);
        panel->Set(At(MemoKeyword::AutoTime), std::uint16_t{kTransitionFrames});
        RunFields(2);
        panel->Event(At(MemoKeyword::SequenceObject), std::uint16_t(last), std::uint8_t{1},
                     test::Pack(SeqObjKind::Keyframe, test::U32(kHoldFrames), std::uint16_t{0}));
        RunFields(2);
        panel->Set(At(MemoKeyword::DefineMemo), 0xFF, 0xFF, 1);
        panel->Set(At(MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(panel->ReadAll(At(MemoKeyword::TotalObjects)).front()[0], total.front()[0] + 2);
        panel->Set(lever, test::I16(kStood));
        RunFields(2);
    }

    static Target At(MemoKeyword keyword) { return {kBank, kMemoCo, keyword}; }

    // Plays the steps, which must pass; what the sweep said of them, as its trace prints it.
    std::string Judge(const std::vector<Step>& steps)
    {
        testing::internal::CaptureStdout();
        const std::optional<Finding> finding = Play(steps, {}, 1, [](int) {});
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(finding) << finding->text;
        return said;
    }

    // The bank's transition amount after each of `steps`, and what the sweep said of them.
    std::vector<int> AmountsThrough(const std::vector<Step>& steps, std::string& said)
    {
        std::vector<int> shown;
        for (const Step& step : steps) {
            said += Judge({step});
            Locked([&shown] { shown.push_back(TransitionAmount(kBank)); });
        }
        return shown;
    }
};

TEST_F(ShowSweepLastKeyframe, ARunBackwardsFromTheEndTakesTheWayBackIntoItFromThePictureThatStood)
{
    Step select{Op::Select, {}};
    select.r[1] = kMe1;
    select.r[2] = 1;  // the one register stored
    select.r[3] = 0;  // to program, in real time
    select.r[5] = 1;  // backwards
    select.r[6] = 1;  // not the bank that the other operator edits
    std::string said = Judge({select, FieldsStep(2 * kHoldFrames)});
    // On the transition the mix goes back into the first keyframe's from what stood, where forward play
    // shows 0 throughout; the sweep holds every field of it to a way from the picture that stood.
    const std::vector<int> shown =
        AmountsThrough(std::vector<Step>(kTransitionFrames + 2, FieldsStep(1)), said);
    EXPECT_TRUE(std::ranges::any_of(shown, [](int amount) { return amount != 0; }));
    EXPECT_EQ(shown.back(), 0);
    const std::string judged = "on its way back into the last keyframe that sets its transition shows ";
    std::size_t ways = 0;
    for (std::size_t at = said.find(judged); at != std::string::npos; at = said.find(judged, at + 1)) {
        ++ways;
        EXPECT_NE(said.find(": a way from ", at), std::string::npos);
    }
    EXPECT_GE(ways, static_cast<std::size_t>(kTransitionFrames)) << said;
}

// A transition of 8 fields from field 20 lies behind the last keyframe that sets the bank's transition, on
// which play shows 6000; the keyframes after it leave the transition out, and 12000 stood when the play
// began. Samples of one run, each its field and amount.
TEST(ShowSweepWayBack, APlayBackwardsIntoTheLastKeyframeRunsFromThePictureThatStood)
{
    const CurveTransition linear{20, 8, false};
    constexpr int kStoodAmount = 12000;
    constexpr int kKeyframe = 6000;
    const struct
    {
        const char* what;
        CurveTransition transition;
        std::vector<AmountSample> samples;
        bool backwards;
        bool passes;
    } cases[] = {
        {"from what stood to the keyframe, on time",
         linear,
         {{26, 10500}, {24, 9000}, {22, 7500}},
         true,
         true},
        {"what stood, beyond the transition", linear, {{40, kStoodAmount}, {34, kStoodAmount}}, true, true},
        {"the keyframe's mix beyond the transition, as forward play shows it",
         linear,
         {{34, kKeyframe}},
         true,
         false},
        {"whole, from an edge to the keyframe", linear, {{26, 26075}, {24, 19384}, {22, 12692}}, true, true},
        {"the keyframe's mix all the way, as forward play shows it",
         linear,
         {{27, kKeyframe}, {25, kKeyframe}, {23, kKeyframe}},
         true,
         false},
        {"a jump half way", linear, {{26, 10500}, {24, 20000}}, true, false},
        {"S-shaped, from what stood to the keyframe", {20, 8, true}, {{26, 11250}, {24, 9000}}, true, true},
        {"S-shaped, taken as linear", {20, 8, true}, {{26, 10500}, {22, 7500}}, true, false},
        // Forward, the way into the first keyframe: the keyframe at the transition's end, what stood at its
        // start, and nothing held ahead of it.
        {"forward, from what stood to the keyframe", linear, {{22, 10500}, {26, 7500}}, false, true},
        {"forward, backwards along the curve", linear, {{22, 7500}, {26, 10500}}, false, false},
        {"forward, ahead of the transition", linear, {{10, kKeyframe}}, false, true},
    };
    for (const auto& each : cases) {
        const std::optional<std::string> fault = WayFromStoodFault(
            each.transition, kStoodAmount, kKeyframe, std::nullopt, each.samples, each.backwards);
        EXPECT_EQ(!fault, each.passes) << each.what << ": " << fault.value_or("passes");
    }
}

}  // namespace
}  // namespace mixer::show
