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

}  // namespace
}  // namespace test
