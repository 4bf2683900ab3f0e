// Which lamps light in which colour, as the panels see them, in the running frame.
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;

constexpr Target Program(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Program};
}

constexpr Target Preset(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Preset};
}

constexpr Target Aux(int aux)
{
    return {kAuxBusCd, aux, AuxKeyword::SetAux};
}

int InputBit(int input)
{
    return TallyPlaces()[FindTallyPlace({Cd::Input, std::uint8_t(input)}, kTallyWholeObject)].bit;
}

class TallyColoursTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        // ME1 is re-entered on the program of the last bank.
        panel->Set(Program(Cd::PP), _TVideoInputNumber{std::uint8_t(IN_PROGRAM_PP + Cd::ME1)});
        panel->Set(Preset(Cd::PP), _TVideoInputNumber{3});
        panel->Set(Program(Cd::ME1), _TVideoInputNumber{7});
        panel->Set(Preset(Cd::ME1), _TVideoInputNumber{8});
    }

    // The array of one colour that the over-all tally object sends.
    Bytes Colour(int colour)
    {
        RunFields(5);
        for (const Bytes& answer : panel->ReadAll(Target{kTallyOverAll, TallyKeyword::TallyOut})) {
            if (answer.size() == 65 && answer[0] == colour) {
                return Bytes(answer.begin() + 1, answer.end());
            }
        }
        ADD_FAILURE() << "no array of colour " << colour;
        return Bytes(64, 0);
    }

    // The bits among `bits` that are set in that colour.
    std::vector<int> Lit(int colour, std::initializer_list<int> bits)
    {
        const Bytes array = Colour(colour);
        std::vector<int> lit;
        for (const int bit : bits) {
            if ((array[bit / 8] >> bit % 8 & 1) != 0) {
                lit.push_back(bit);
            }
        }
        return lit;
    }

    void SeedBitmap(int colour, int place, bool on)
    {
        const std::uint64_t mask = std::uint64_t{1} << place;
        panel->Set(Target{kTallyOverAll, TallyKeyword::TallyInBitmap}, std::uint8_t(colour), mask,
                   on ? mask : 0);
    }
};

TEST_F(TallyColoursTest, AMonitorOnAnAuxBusTakesTheColourOfWhatItShows)
{
    const struct
    {
        int aux;
        int bit;
    } monitors[] = {{1, 56}, {4, 59}, {10, 65}};  // this frame has ten aux buses
    for (const auto& monitor : monitors) {
        panel->Set(Aux(monitor.aux), _TVideoInputNumber{7});
    }
    for (const auto& monitor : monitors) {
        EXPECT_EQ(Lit(TALLY_TYPE_RED, {monitor.bit}), std::vector<int>{monitor.bit}) << "aux " << monitor.aux;
    }

    for (const auto& monitor : monitors) {
        panel->Set(Aux(monitor.aux), _TVideoInputNumber{8});
    }
    const Bytes red = Colour(TALLY_TYPE_RED);
    for (const auto& monitor : monitors) {
        EXPECT_EQ(red[monitor.bit / 8] >> monitor.bit % 8 & 1, 0) << "aux " << monitor.aux;
    }
}

TEST_F(TallyColoursTest, TheSummaryBitsNameTheBanksOnAir)
{
    constexpr int kPpOnAir = 32;
    constexpr int kMe1OnAir = 33;
    constexpr int kMe2OnAir = 34;
    constexpr int kMe3OnAir = 35;
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {kPpOnAir, kMe1OnAir, kMe2OnAir, kMe3OnAir}),
              (std::vector{kPpOnAir, kMe1OnAir}));

    // The banks that this frame lacks are never on air.
    panel->Set(Program(Cd::PP), _TVideoInputNumber{9});
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {kPpOnAir, kMe1OnAir, kMe2OnAir, kMe3OnAir}), std::vector{kPpOnAir});
}

TEST_F(TallyColoursTest, YellowIsWhatTheRedBanksBringOnNext)
{
    // Yellow is calculated along with red, whose seed the frame has from its own index.
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {InputBit(3), InputBit(7), InputBit(8)}), std::vector{InputBit(7)});
    EXPECT_EQ(Lit(TALLY_TYPE_YELLOW, {InputBit(3), InputBit(7), InputBit(8), InputBit(9)}),
              (std::vector{InputBit(3), InputBit(8)}));

    // A bank that is not on air gives no yellow.
    panel->Set(Program(Cd::PP), _TVideoInputNumber{9});
    EXPECT_EQ(Lit(TALLY_TYPE_YELLOW, {InputBit(3), InputBit(7), InputBit(8), InputBit(9)}),
              std::vector{InputBit(3)});
}

TEST_F(TallyColoursTest, GreenIsCalculatedOnlyWhileItHasSeeds)
{
    const int lookAhead = FindTallyPlace({Cd::ME1, BankCo::Transi}, BankOutput::LookAhead);
    ASSERT_LT(lookAhead, kTallySeedCount);
    EXPECT_TRUE(Colour(TALLY_TYPE_GREEN) == Bytes(64, 0));

    SeedBitmap(TALLY_TYPE_GREEN, lookAhead, true);
    EXPECT_EQ(Lit(TALLY_TYPE_GREEN, {InputBit(3), InputBit(7), InputBit(8)}), std::vector{InputBit(8)});

    // The bitmap only changes the places that its mask names.
    SeedBitmap(TALLY_TYPE_GREEN, lookAhead + 1, true);
    EXPECT_EQ(Lit(TALLY_TYPE_GREEN, {InputBit(8)}), std::vector{InputBit(8)});
    SeedBitmap(TALLY_TYPE_GREEN, lookAhead, false);
    EXPECT_TRUE(Lit(TALLY_TYPE_GREEN, {InputBit(3), InputBit(7), InputBit(8)}).empty());
}

// The application area written back whole brings back the tally index that it holds.
TEST_F(TallyColoursTest, TheApplicationAreaBringsItsTallyIndexBack)
{
    const int lookAhead = FindTallyPlace({Cd::ME1, BankCo::Transi}, BankOutput::LookAhead);
    constexpr Target kIndex{kTallyOverAll, TallyKeyword::TallyInIndex};
    panel->Set(kIndex, std::uint8_t{TALLY_TYPE_GREEN}, std::uint8_t(lookAhead), std::uint8_t{1});
    ASSERT_EQ(Lit(TALLY_TYPE_GREEN, {InputBit(8)}), std::vector{InputBit(8)});
    test::TftpPeer client;
    const std::string area = client.Get("/appli_mf.bin").value();
    panel->Set(kIndex, std::uint8_t{TALLY_TYPE_GREEN}, std::uint8_t(lookAhead), std::uint8_t{0});
    ASSERT_TRUE(Lit(TALLY_TYPE_GREEN, {InputBit(8)}).empty());

    ASSERT_TRUE(client.Put("/appli_mf.bin", area));
    EXPECT_EQ(Lit(TALLY_TYPE_GREEN, {InputBit(8)}), std::vector{InputBit(8)});
}

}  // namespace
}  // namespace mixer
