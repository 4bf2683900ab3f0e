// How far the tally walk goes through the objects of the running frame.
#include "mixer/base/logging/debug_output.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/keyer/key_state.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_mf.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::Target;

constexpr int kFirstKeyComponent = 3;

class TallyWalkTest : public test::FrameTest
{
protected:
    // Keyer `keyer` (0 to 3) of the program bank on air, its fill a wash from the first special bus.
    void KeyFromSpecialBus(int keyer)
    {
        const _TCmdDestObj key{Cd::PP, static_cast<std::uint8_t>(BankCo::Key1 + keyer)};
        panel->Set({key, KeyKeyword::FillMatte}, test::I16(1));
        panel->Set({key, KeyKeyword::ColFillFloat}, test::I16(KeyGenSource::SpecialBus1));
        panel->Event({Cd::PP, BankCo::Transi, TransiKeyword::Cut}, kFirstKeyComponent + keyer);
        RunFields(5);
    }

    // How often one calculation walks from the program bank's first special bus into its source, as the
    // tally's trace tells: a walk through an object without a place of its own is traced as not known.
    static int SpecialBusWalks()
    {
        CTallyMf& tally = *CTallyMf::GetInstance();
        DebugInit();
        TakeConsole();
        tally.SetDebugLevel(1);
        tally.SetDebug(0x10);
        Shell("CalcTally");
        RunFields(5);
        tally.SetDebugLevel(0);
        const std::string trace = TakeConsole();
        const std::string visit = "object 6000 / kw ff not known";
        int visits = 0;
        for (std::size_t at = trace.find(visit); at != std::string::npos; at = trace.find(visit, at + 1)) {
            ++visits;
        }
        return visits;
    }

    bool IsRed(int input)
    {
        RunFields(5);
        const test::Bytes red = panel->Read<test::Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
        const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, static_cast<std::uint8_t>(input)}, 0)].bit;
        return red.size() > static_cast<std::size_t>(1 + bit / 8) && (red[1 + bit / 8] >> bit % 8 & 1) != 0;
    }
};

// The bus is known to the tally under its input keyword, and walked as the object as a whole: each keyer
// that shows it reaches it, and only the first walks on into its source.
TEST_F(TallyWalkTest, ASpecialBusThatSeveralKeyersShowIsWalkedOnceAPass)
{
    panel->Set({Cd::PP, kSpecBus1Co, SpecBusKeyword::Input}, _TVideoInputNumber{12});
    KeyFromSpecialBus(0);
    const int oneKeyer = SpecialBusWalks();
    ASSERT_GT(oneKeyer, 0);

    KeyFromSpecialBus(1);
    EXPECT_EQ(SpecialBusWalks(), oneKeyer);
    EXPECT_TRUE(IsRed(12)) << "the bus's source";
}

}  // namespace
}  // namespace mixer
