// What each mode does with the bank: via black, independent components, limits, and the repair of a stored
// state.
#include "mixer/video/transition/modes/mode_test.h"

namespace test {
namespace {

using namespace mixer;

class TransiModesTest : public ModeTest
{
protected:
    static int Transition() { return Param().GetTransition(); }
    static int Phase() { return Param().GetBlackPresetPhase(); }
    static int AmountOf(int comp) { return Param().GetCompAmount(comp); }
};

// One stroke: the first half of the travel runs to black, the second half from it.
TEST_F(TransiModesTest, OneStrokeViaBlackPassesBlackInTheMiddle)
{
    Set(Kw::TransMethod, 0, TransMethod::Via);
    ASSERT_EQ(Phase(), BlackPhase::ToBlack);

    struct Step
    {
        int fader;
        int transition;
        int phase;
    };
    const Step steps[] = {
        {16383, 32766, BlackPhase::ToBlack},      //
        {16384, 0, BlackPhase::FromBlack},        // black is passed
        {24575, 16383, BlackPhase::FromBlack},    //
        {16000, 32766, BlackPhase::BackToBlack},  // back across the middle
        {0, 0, BlackPhase::ToBlack},              // at the start again
        {16384, 0, BlackPhase::FromBlack},        //
        {kFull, 0, BlackPhase::Off},              // the end, and the bank at rest
    };
    for (const Step& step : steps) {
        MoveFader({step.fader});
        EXPECT_EQ(Transition(), step.transition) << step.fader;
        EXPECT_EQ(Phase(), step.phase) << step.fader;
    }
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct) << "a method serves one transition";
}

TEST_F(TransiModesTest, MethodCannotChangeInTheMiddleOfAMove)
{
    MoveFader({kFull / 2});
    Set(Kw::TransMethod, 0, TransMethod::Via);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
    EXPECT_EQ(Phase(), BlackPhase::Off);
    MoveFader({kFull});

    Set(Kw::TransPVW, 1);
    Set(Kw::TransMethod, 0, TransMethod::Via2);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct) << "in transition preview";
    Set(Kw::TransPVW, 0);

    Set(Kw::TransMethod, 0, TransMethod::Via2);
    MoveFader({kFull / 2, 0});
    ASSERT_EQ(Phase(), BlackPhase::FromBlack);
    Set(Kw::TransMethod, 0, TransMethod::Via);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Via2) << "at black";
}

// Two strokes take two autos: the first ends at black and the second brings the new picture.
TEST_F(TransiModesTest, AutoViaBlackTakesOneOrTwoRuns)
{
    SetAutoTime(5);
    Set(Kw::TransMethod, 0, TransMethod::Via2);
    Auto();
    RunFields(20);
    EXPECT_EQ(Phase(), BlackPhase::FromBlack);
    EXPECT_EQ(Transition(), 0);
    EXPECT_FALSE(HasSwapped());
    EXPECT_EQ(Background(kFrom), Channel::kMatte);
    EXPECT_FALSE(Param().GetAutoRun());

    Auto();
    RunFields(20);
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(Phase(), BlackPhase::Off);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
    EXPECT_EQ(Background(kFrom), Channel::kProgram);

    Set(Kw::TransMethod, 0, TransMethod::Via);
    Auto();
    RunFields(3);
    EXPECT_EQ(Phase(), BlackPhase::ToBlack);
    RunFields(4);
    EXPECT_EQ(Phase(), BlackPhase::FromBlack);
    RunFields(20);
    EXPECT_FALSE(HasSwapped()) << "swapped back";
    EXPECT_EQ(Phase(), BlackPhase::Off);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
}

// Components 11, 12 and the whole transition have no ramp of their own. A second start cuts a ramp off, and a
// key that was fading in goes back to where it came from.
TEST_F(TransiModesTest, IndependentAutoOfOneComponent)
{
    SetAutoTime(10, Comp::Key1);
    for (const int comp : {Comp::Spare1, Comp::Spare2, Comp::Whole}) {
        SetAutoTime(10, comp);
        Auto(comp);
        RunFields(5);
        EXPECT_EQ(Param().GetDskAutoRun(), 0) << comp;
        EXPECT_EQ(Param().GetCountDown(comp), 0) << comp;
    }

    Auto(Comp::Key1);
    RunFields(5);
    ASSERT_GT(AmountOf(Comp::Key1), 0);
    ASSERT_LT(AmountOf(Comp::Key1), kFull);
    Auto(Comp::Key1);
    Settle();
    EXPECT_EQ(AmountOf(Comp::Key1), 0);
    EXPECT_EQ(Param().GetDskAutoRun(), 0);
    EXPECT_EQ(Told(Kw::Countdown, Comp::Key1), 0);
    EXPECT_FALSE(HasKey(kFrom, 0));

    Auto(Comp::Key1);
    RunFields(30);
    EXPECT_EQ(AmountOf(Comp::Key1), kFull);
    EXPECT_TRUE(HasKey(kFrom, 0));
    Auto(Comp::Key1);
    RunFields(5);
    Auto(Comp::Key1);
    Settle();
    EXPECT_EQ(AmountOf(Comp::Key1), 0) << "a key that fades out is cut off";
    EXPECT_FALSE(HasKey(kFrom, 0));
}

}  // namespace
}  // namespace test
