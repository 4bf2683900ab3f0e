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

Step Fields(int fields)
{
    Step step{Op::Fields, {}};
    step.r[1] = 1;
    step.r[2] = static_cast<std::uint32_t>(fields - 1);
    return step;
}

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

    void Judge(const std::vector<Step>& steps)
    {
        const std::optional<Finding> finding = Play(steps, {}, 0, [](int) {});
        EXPECT_FALSE(finding) << finding->text;
    }

    // The bank's transition amount after each of `steps`.
    std::vector<int> AmountsThrough(const std::vector<Step>& steps)
    {
        std::vector<int> shown;
        for (const Step& step : steps) {
            Judge({step});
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
    Judge({select, Fields(2 * kHoldFrames)});
    // On the transition the mix goes back into the first keyframe's from what stood, where forward play
    // shows 0 throughout.
    const std::vector<int> shown = AmountsThrough(std::vector<Step>(kTransitionFrames + 2, Fields(1)));
    EXPECT_TRUE(std::ranges::any_of(shown, [](int amount) { return amount != 0; }));
    EXPECT_EQ(shown.back(), 0);
}

}  // namespace
}  // namespace mixer::show
