/*
 * Drives simulated GPI contacts and checks what the frame does with them. A test sets an input's
 * command or function, edge and enable through panel messages, changes the contact levels in the
 * simulated controller and runs some fields so that the change can take effect. The outcome is
 * then read back as a program source, a transition position, a count of lit tally seeds or an
 * application setting. Because the result is polled, tests put the program bus back to source 3
 * before a step, so that a 5 afterwards can only come from that step.
 */
#include "mixer/devices/gpi/gpi.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/gpi/gpi_functions.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_mf.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/sim/controller.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;

constexpr Target Gpi(GpiKeyword keyword, int input = 1)
{
    return {kGpiCd, input, keyword};
}

constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kTransition{Cd::PP, BankCo::Transi, TransiKeyword::Transition};

// Selects source 5 on the program bus of ME1, as a panel sends it.
const Bytes kSelectFive{0x24, Cd::ME1, BankCo::Crossbar, static_cast<std::uint8_t>(CrossbarKeyword::Program),
                        5};

class GpiTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        RunFields(2);
    }

    // The mask replaces the levels of the whole set of inputs: bit 0 is input 1, so Level(2)
    // closes input 2 and opens input 1. The three fields give the change time to be acted on
    // before the caller reads a result.
    static void Level(std::uint32_t levels)
    {
        os::sim::Controller().gpiLevels = levels;
        RunFields(3);
    }

    // Enable is sent last, so an input that was disabled goes live only once its command and edge
    // are in place.
    void Arm(const Bytes& command, std::uint8_t edge)
    {
        panel->Set(Gpi(GpiKeyword::Command), command);
        panel->Set(Gpi(GpiKeyword::Edge), edge);
        panel->Set(Gpi(GpiKeyword::Enable), 1);
    }

    std::uint8_t Program() { return panel->Read<Bytes>(kProgram).at(0); }
};

// A tally command that lights every seed of the red bitmap of tally 1 while the input is active.
Bytes TallyCommand()
{
    // The low five bits of the first byte count the bytes behind it: 0x34 & 0x1F = 20, which is
    // the four address bytes plus two bitmaps of eight. Changing a bitmap's length means changing
    // this header too.
    Bytes tally{0x34, 0x18, 0x01, static_cast<std::uint8_t>(TallyKeyword::TallyInBitmap), 0};
    tally.insert(tally.end(), 8, 0xFF);
    tally.insert(tally.end(), 8, 0x00);
    return tally;
}

// How many seeds of tally 1's red bitmap are lit.
int LitSeeds()
{
    int lit = 0;
    test::FrameTest::Locked([&lit] {
        for (const std::uint8_t seed : CTallyMf::GetInstance()->GetTallyInPtr(1)->tallyIntern[0]) {
            lit += seed != 0 ? 1 : 0;
        }
    });
    return lit;
}

TEST_F(GpiTest, ARisingInputFiresItsCommandOnceAndAFallingOneNothing)
{
    Arm(kSelectFive, TEnvGpi::Rising);
    panel->Set(kProgram, 3);
    Level(1);
    EXPECT_EQ(Program(), 5);

    // Source 3 is set while the contact stays closed, so a second firing would show up as 5.
    panel->Set(kProgram, 3);
    RunFields(5);
    EXPECT_EQ(Program(), 3) << "a held input fires once";
    Level(0);
    EXPECT_EQ(Program(), 3);
    Level(1);
    EXPECT_EQ(Program(), 5);
}

TEST_F(GpiTest, EitherEdgeFiresOnEveryChangeAndDisabledInputsOnNone)
{
    Arm(kSelectFive, TEnvGpi::Either);
    Level(1);
    panel->Set(kProgram, 3);
    Level(0);
    EXPECT_EQ(Program(), 5);

    panel->Set(Gpi(GpiKeyword::Enable), 0);
    panel->Set(kProgram, 3);
    Level(1);
    Level(0);
    EXPECT_EQ(Program(), 3);

    // A trigger from a panel asks neither edge nor enable.
    panel->Event(Gpi(GpiKeyword::Trigger));
    RunFields(2);
    EXPECT_EQ(Program(), 5);
}

TEST_F(GpiTest, AnInputStartsTheAutoTransitionOfItsBank)
{
    // No edge is set here, so the input works with the one it already has.
    panel->Set(Gpi(GpiKeyword::Function, 2), std::uint16_t{GpiFunction::FirstTransition});
    panel->Set(Gpi(GpiKeyword::Enable, 2), 1);
    EXPECT_EQ(panel->Read<std::uint16_t>(Gpi(GpiKeyword::Function, 2)), GpiFunction::FirstTransition);
    Level(2);
    RunFields(5);
    EXPECT_GT(panel->Read<std::int16_t>(kTransition), 0);
}

TEST_F(GpiTest, OnlyAWholeCommandIsStoredAndAFunctionClearsIt)
{
    Arm(kSelectFive, TEnvGpi::Rising);
    const struct
    {
        Bytes value;
        Bytes stored;
    } cases[] = {
        {{0x24, 1, 1, 1}, kSelectFive},  // one byte short of what its header says
        {{0x3F, 1, 1, 1, 5}, kSelectFive},
        {{0x23, 1, 1, 1}, {0x23, 1, 1, 1}},
        {{}, {0}},
    };
    for (const auto& row : cases) {
        panel->Set(Gpi(GpiKeyword::Command), row.value);
        if (!row.value.empty() && (row.value[0] & 0x1F) == 0x1F) {
            ExpectError("ActuateCommand() \"FALSE\"");
        }
        EXPECT_EQ(panel->Read<Bytes>(Gpi(GpiKeyword::Command)), row.stored);
        // Puts the known command back, since the accepted rows overwrite it and the refused ones
        // are recognised by its survival.
        panel->Set(Gpi(GpiKeyword::Command), kSelectFive);
    }

    panel->Set(Gpi(GpiKeyword::Function), std::uint16_t{GpiFunction::FirstMemory});
    EXPECT_EQ(panel->Read<Bytes>(Gpi(GpiKeyword::Command)), Bytes{0});
}

TEST_F(GpiTest, TheTableHoldsEveryFunctionOnce)
{
    EXPECT_EQ(class_funcRange[3], 0x100);
    EXPECT_EQ(class_funcRange[13], 0x10E);
    EXPECT_EQ(class_funcRange[58], 0x1000);
    EXPECT_EQ(class_funcRange[63], 0x1010);
    // The index counts from one: 0x1010 sits in slot 63 and yields 64. That leaves 0 free to say
    // that a function is not in the table, as for 0x10B.
    EXPECT_EQ(GetIndexByValue(GpiFunction::StoredCommand), 1u);
    EXPECT_EQ(GetIndexByValue(0x1010), 64u);
    EXPECT_EQ(GetIndexByValue(0x10B), 0u);
    // The last byte here is the low byte of the function, 0x0D = 13, and 0xE4 & 0x1F = 4 matches
    // the four bytes behind the header.
    EXPECT_EQ(GpiTableCommand(0x30D, 1), (std::array<std::uint8_t, 5>{0xE4, 2, 0x08, 0x05, 13}));
    EXPECT_EQ(GpiTableCommand(0x1010, 1), (std::array<std::uint8_t, 5>{0x24, 0x1E, 1, 0x02, 0x02}));
    EXPECT_EQ(GpiTableCommand(0x10B, 1), std::nullopt);
}

// The old tally command goes out once with the input shown inactive; what takes its place waits for the
// input's next change, as it would after any other command.
TEST_F(GpiTest, AnActiveInputThatGivesUpItsTallyCommandFiresNothingUntilItsNextEdge)
{
    const Bytes tally = TallyCommand();
    const auto armTally = [&] {
        Arm(tally, TEnvGpi::Rising);
        Level(1);
        panel->Set(kProgram, 3);
    };
    // The contact goes from open to closed here. At the second call it is closed already, so the
    // tally command arrives at an active input without a new edge.
    armTally();
    panel->Set(Gpi(GpiKeyword::Command), kSelectFive);
    RunFields(5);
    EXPECT_EQ(Program(), 3) << "a new command";
    Level(0);
    Level(1);
    EXPECT_EQ(Program(), 5);

    armTally();
    panel->Set(Gpi(GpiKeyword::Function), std::uint16_t{GpiFunction::FirstTransition});
    RunFields(5);
    EXPECT_EQ(panel->Read<std::int16_t>(kTransition), 0) << "a function";
}

// A function that follows the level takes up the closed contact at once when it replaces a tally command.
TEST_F(GpiTest, AStaticFunctionThatReplacesATallyCommandFollowsTheClosedContact)
{
    Arm(TallyCommand(), TEnvGpi::Rising);
    Level(1);
    const auto wide = [] {
        // Starting from -1 keeps a read that never took place apart from a setting of 0.
        int value = -1;
        Locked([&] { value = FindAppSet(FindObject<CGPI>({kGpiCd, 1})->GetApplication())->Format16To9; });
        return value;
    };
    ASSERT_EQ(wide(), 0);
    panel->Set(Gpi(GpiKeyword::Function), std::uint16_t{GpiFunction::AppSetting});
    RunFields(5);
    EXPECT_EQ(LitSeeds(), 0);
    EXPECT_EQ(wide(), 1) << "the contact is closed";
    // The edge is still Rising from Arm, yet opening the contact must clear the setting, because
    // this function follows the level.
    Level(0);
    EXPECT_EQ(wide(), 0);
}

// An application file that gives the input another command puts out the lamps of the old one.
TEST_F(GpiTest, AnApplicationLoadThatReplacesATallyCommandLeavesNoLampLit)
{
    test::TftpPeer client;
    panel->Set(Gpi(GpiKeyword::Command), kSelectFive);
    // The file has to be fetched while the plain command is stored; after Arm it could hold the
    // tally command, and loading it would replace nothing.
    const std::optional<std::string> file = client.Get("/appli/default/appli.ini");
    ASSERT_TRUE(file.has_value());

    Arm(TallyCommand(), TEnvGpi::Rising);
    Level(1);
    // Without lit lamps at this point, the final count of zero would prove nothing.
    ASSERT_GT(LitSeeds(), 0);
    ASSERT_TRUE(client.Put("/appli/default/appli.ini", *file));
    RunFields(5);
    EXPECT_EQ(panel->Read<Bytes>(Gpi(GpiKeyword::Command)), kSelectFive);
    EXPECT_EQ(LitSeeds(), 0);
}

TEST_F(GpiTest, TheEdgeSurvivesARestartAndTheFileHoldsIt)
{
    panel->Set(Gpi(GpiKeyword::Edge, 3), TEnvGpi::Falling);
    panel->Set(Gpi(GpiKeyword::Name, 3), "Door");
    RunSeconds(3);
    // The match spans the line break, so Edge must be the first entry of its section.
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"), testing::HasSubstr("[GPI3]\r\nEdge=Falling\r\n"));
    Restart(By::Stop);
    EXPECT_EQ(panel->Read(Gpi(GpiKeyword::Edge, 3)), TEnvGpi::Falling);
    EXPECT_EQ(panel->Read<std::string>(Gpi(GpiKeyword::Name, 3)), "Door");
}

}  // namespace
}  // namespace mixer
