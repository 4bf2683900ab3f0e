// What a bank has done on air is taken as it stands by the check at the next start.
#include "mixer/video/transition/modes/mode_test.h"

namespace test {
namespace {

using namespace mixer;

class TransiRestartTest : public ModeTest
{
protected:
    static bool IsBlack() { return Param().GetCompAmount(Comp::FadeToBlack) == kFull; }
};

TEST_F(TransiRestartTest, AFadeToBlackByCutOrAutoSurvivesARestartWithoutRepair)
{
    Cut(Comp::FadeToBlack);
    ASSERT_TRUE(IsBlack());
    Restart();
    EXPECT_TRUE(IsBlack());

    SetAutoTime(5, Comp::FadeToBlack);
    Auto(Comp::FadeToBlack);
    RunFields(20);
    ASSERT_FALSE(IsBlack());
    Restart();
    EXPECT_FALSE(IsBlack());
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(TransiRestartTest, AFadeToBlackSetHalfWayByItsAmountSurvivesARestartWithoutRepair)
{
    Set(Kw::VCAmount, Comp::FadeToBlack, I16(kFull / 2));
    const Amount half = Param().GetCompAmount(Comp::FadeToBlack);
    ASSERT_GT(half, 0);
    ASSERT_LT(half, kFull);
    Restart();
    EXPECT_EQ(Param().GetCompAmount(Comp::FadeToBlack), half);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// The backgrounds go as a pair: once they run on their own, the bank's transition leaves both of them out.
TEST_F(TransiRestartTest, BackgroundsThatRunOnTheirOwnLeaveTheTransitionTogetherAndARestartKeepsThat)
{
    Set(Kw::PVWMode, int{PVW_AUTOMATIC});
    ASSERT_EQ(Param().GetPreviewMode(), PVW_AUTOMATIC);
    Select({Comp::BgndA, Comp::BgndB, Comp::Key1});
    SetAutoTime(50, Comp::BgndA);
    Auto(Comp::BgndA);
    RunFields(10);
    MoveFader({kFull / 4, kFull / 2});
    Settle();
    const int bits = Param().GetNextTransition();
    EXPECT_EQ(bits & Comp::Bit(Comp::BgndA) ? 1 : 0, bits & Comp::Bit(Comp::BgndB) ? 1 : 0)
        << std::hex << bits;
    const Amount previewA = Param().GetCompAmountPrev(Comp::BgndA);
    const Amount previewB = Param().GetCompAmountPrev(Comp::BgndB);
    Restart();
    EXPECT_EQ(Param().GetCompAmountPrev(Comp::BgndA), previewA);
    EXPECT_EQ(Param().GetCompAmountPrev(Comp::BgndB), previewB);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// Through black, outside layer mode, a background cannot loop through the effect device. A loop that a later
// change of the effect components blocks goes off at once, and a restart finds it as it was left.
TEST_F(TransiRestartTest, ALoopThatTheEffectComponentsBlockGoesOffAtOnceAndARestartKeepsThat)
{
    const auto effects = [&](std::initializer_list<int> components) {
        std::vector<std::uint8_t> flags(VID_COMP_COUNT, 0);
        for (const int comp : components) {
            flags[comp] = 1;
        }
        Set(Kw::CombinedFxComponent, Bytes(flags.begin(), flags.end()));
    };
    Locked([] { Param().SetLayerMode(0); });
    Set(Kw::TransMethod, 0, int{TransMethod::Via});
    ASSERT_EQ(Param().GetMethod(0), TransMethod::Via);
    effects({Comp::Key1});
    Set(Kw::Loop, 1);
    ASSERT_EQ(Param().GetLoop(), 1);

    effects({Comp::BgndA, Comp::Key1});
    EXPECT_EQ(Param().GetLoop(), 0);
    EXPECT_EQ(Told(Kw::Loop), 0);
    Restart();
    EXPECT_EQ(Param().GetLoop(), 0);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// The ramp itself is not kept: the bank stays on the mix where the restart found it, and the next auto runs
// the rest of the way in the whole auto time.
TEST_F(TransiRestartTest, AnAutoThatARestartInterruptsStaysWhereItWasUntilTheNextAuto)
{
    SetAutoTime(100);
    Auto();
    RunFields(100);
    const int level = MixLevel();
    ASSERT_GT(level, kFullLevel / 4);
    ASSERT_LT(level, kFullLevel * 3 / 4);

    // The board showed the field before the one that the state kept.
    Restart();
    const int restarted = MixLevel();
    EXPECT_NEAR(restarted, level, kFullLevel / 200 + 1);
    RunFields(50);
    EXPECT_EQ(MixLevel(), restarted);
    EXPECT_FALSE(HasSwapped());

    Auto();
    RunFields(150);
    EXPECT_GT(MixLevel(), level);
    EXPECT_FALSE(HasSwapped());
    RunFields(60);
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

}  // namespace
}  // namespace test
