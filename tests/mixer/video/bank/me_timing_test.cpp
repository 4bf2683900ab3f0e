/*
 * Checks which of two banks is timed later when one shows the other's output. The bank that takes
 * the other must come last, so a switch that would close a circle is refused. The tests switch
 * buses from the panel or ask CMeTiming directly, then compare the timer registers of both banks.
 */
#include "mixer/video/bank/me_timing.h"

#include "bank_test.h"
#include "mixer/video/bank/control/me_ctrl_state.h"
#include "mixer/video/sources/input_keywords.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

constexpr std::uint8_t kPpOutput = IN_PROGRAM_PP;
constexpr std::uint8_t kMe1Output = IN_PROGRAM_PP + 1;

class BankTimingTest : public BankTest
{
protected:
    static void ExpectLateBank(int late)
    {
        for (const int bank : {Cd::PP, Cd::ME1}) {
            for (const auto& timer : test::Map().logME[bank].logAutoTimer.timer) {
                EXPECT_EQ(test::OnBoard(timer.rwTimeZone), bank == late ? 0x121 : 0x31) << "bank " << bank;
            }
        }
    }

    static bool Determine(int bank, int bus, std::uint8_t input, bool check)
    {
        bool possible = false;
        Locked([&] { possible = CMeTiming::GetInstance()->DetermineMeTiming(bank, bus, {input}, check); });
        return possible;
    }
};

TEST_F(BankTimingTest, TheBankThatTakesTheOtherComesLastAndCannotBeTakenBack)
{
    ExpectLateBank(Cd::PP);
    Switch(ProgramBus(1), kPpOutput);
    ExpectLateBank(Cd::ME1);

    // Each bus gets 2 first, so that a refused switch shows as the 2 still standing.
    for (const Target bus : {ProgramBus(0), PresetBus(0), Keyer(0, 3, KeyKeyword::FillSource)}) {
        Switch(bus, 2);
        Switch(bus, kMe1Output);
        EXPECT_EQ(panel->Read(bus), 2) << bus;
    }
    Restart();
    ExpectLateBank(Cd::ME1);

    Switch(ProgramBus(1), 3);
    ExpectLateBank(Cd::PP);
    Switch(ProgramBus(0), kMe1Output);
    EXPECT_EQ(panel->Read(ProgramBus(0)), kMe1Output);
}

TEST_F(BankTimingTest, ACheckLeavesNoTraceAndSeesThroughAVirtualInput)
{
    // The first two requests together would close a circle; both are possible because a check
    // stores nothing.
    EXPECT_TRUE(Determine(1, BankBus::Program, kPpOutput, true));
    EXPECT_TRUE(Determine(0, BankBus::Program, kMe1Output, true));
    EXPECT_FALSE(Determine(1, BankBus::Program, kMe1Output, true));

    panel->Set({Cd::Input, IN_FIRST_VIRTUAL, InputKeyword::RealInput}, kMe1Output);
    EXPECT_FALSE(Determine(1, BankBus::Program, IN_FIRST_VIRTUAL, true));
    Settle();
    ExpectLateBank(Cd::PP);
}

TEST_F(BankTimingTest, AForcedCircleKeepsTheOrderUntilItIsBroken)
{
    EXPECT_TRUE(Determine(1, BankBus::Key(0), kPpOutput, false));
    // This closes the circle and is still let through, while the next bus is refused.
    EXPECT_TRUE(Determine(0, BankBus::Special2, kMe1Output, false));
    EXPECT_FALSE(Determine(0, BankBus::Special1, kMe1Output, false));
    EXPECT_TRUE(TMeCtrlState::common.trsBit);
    EXPECT_THAT(Shell("ShowState \"METIMING\""), HasSubstr("actual timing invalid"));
    Settle();
    ExpectLateBank(Cd::ME1);

    // Bank 0 still takes ME1 on Special2, so PP becomes the late bank once ME1 lets go of it.
    EXPECT_TRUE(Determine(1, BankBus::Key(0), 1, false));
    EXPECT_FALSE(TMeCtrlState::common.trsBit);
    Settle();
    ExpectLateBank(Cd::PP);
}

}  // namespace
}  // namespace mixer
