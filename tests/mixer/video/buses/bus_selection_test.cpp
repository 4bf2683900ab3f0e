// Buses from the panel's keyword to the board, to tally and back, in the running frame.
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/hardware/registers/input_patch_panel_tab.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/environment/environment_records.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "support/mixer/ini_sections.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

#include <numeric>

namespace mixer {
namespace {

using test::Bytes;
using test::CrossbarCode;
using test::I16;
using test::OnBoard;
using test::Target;
using test::U32;

// Besides addressing objects, this number indexes logME and is added to IN_PROGRAM_PP to name the
// bank's own output as a source.
constexpr std::uint8_t kBank = Cd::ME1;

constexpr Target Program(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Program};
}

constexpr Target Preset(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Preset};
}

// Aux buses count from 1 here, whereas the register map counts from 0: Aux(3, ...) shows up in
// logAux[2].
constexpr Target Aux(int aux, AuxKeyword keyword)
{
    return {kAuxBusCd, aux, keyword};
}

constexpr Target Input(int input, InputKeyword keyword)
{
    return {Cd::Input, input, keyword};
}

constexpr Target kFieldDominance{kDefaultAppSettings, AppSettingsKeyword::FieldDominance};
// The object number of this rule, kRule.co, is also what a coupling carries in its fourth byte to
// select the table.
constexpr Target kRule{Cd::Substitution, 3, SubstitutionKeyword::SrcSubst};
// A setting that nothing else touches; the trigger commands count it up.
constexpr Target kTriggerCounter{Cd::PP, BankCo::Transi, TransiKeyword::ColorWashSoftness};

// Fixture for driving buses through the panel and observing the result in three places: the
// crosspoint registers, the panel's read-back and the tally lamps. Settings need fields to take
// effect, so tests run some before they look.
class BusSelectionTest : public test::FrameTest
{
protected:
    static TLogCrossbar& Crossbar() { return test::Map().logME[kBank].logCrossbar; }

    // Bit 0 to 2 of the bank's ancillary source; 4 while a change pulse blanks it.
    static int Ancillary() { return test::OnBoardAt(0x28910) & 7; }

    // The setting's value serves as the count, which works because each firing adds exactly one
    // and the tests expect it to begin at zero.
    int TriggersFired(Target counter = kTriggerCounter) { return panel->Read<std::int16_t>(counter); }

    // Stores a complete increment command as the input's trigger, so a firing leaves a visible
    // trace in `counter`. The cut bus event is enabled on kBank alone, so the pre-roll is meant
    // for selections on that bank. Different counters let a test tell which input fired.
    void GivePreRoll(int input, int fields, Target counter = kTriggerCounter)
    {
        panel->Set(Input(input, InputKeyword::TriggerCommand),
                   test::Encode({test::ArgClass::Increment, counter, test::Pack(I16(1))}));
        panel->Set(Input(input, InputKeyword::PrerollDuration), U32(fields));
        panel->Set(Input(input, InputKeyword::TriggerEnable), 1);
        panel->Set(Target{kBank, kMeMiscCo, MeMiscKeyword::EnableCutBusEvent}, 0, 1);
    }

    // The inputs among `inputs` whose lamp has this colour.
    std::vector<int> Lit(int colour, std::initializer_list<int> inputs)
    {
        // Tally needs time to follow a bus change, so callers may ask directly after a selection.
        RunFields(5);
        const std::vector<Bytes> answers = panel->ReadAll(Target{kTallyOverAll, TallyKeyword::TallyOut});
        std::vector<int> lit;
        for (const Bytes& answer : answers) {
            // An answer is one colour byte followed by 64 bytes of lamp bits; other colours and
            // sizes are passed over.
            if (answer.size() != 65 || answer[0] != colour) {
                continue;
            }
            for (const int input : inputs) {
                const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, std::uint8_t(input)}, 0)].bit;
                // Lamp bits run from the lowest bit of each byte: bit 10 is found in answer[2],
                // shifted down by 2. The place belongs to the number asked for, without regard to
                // the patch panel.
                if ((answer[1 + bit / 8] >> bit % 8 & 1) != 0) {
                    lit.push_back(input);
                }
            }
        }
        return lit;
    }
};

TEST_F(BusSelectionTest, AProgramSelectionWaitsForTheDominantFieldPulsesAndIsFedBack)
{
    panel->Set(kFieldDominance, FIELD_1);
    for (const std::uint8_t input : {std::uint8_t{7}, std::uint8_t{9}}) {
        // Brings the clock to field 0 with at least one field run: two from field 0, one from
        // field 1. The selection thus starts in the field in which the switch must not happen.
        RunFields(os::sysClkField() == 0 ? 2 : 1);
        ASSERT_EQ(os::sysClkField(), 0);
        panel->Set(Program(kBank), _TVideoInputNumber{input});
        int fields = 0;
        // The limit of five fields turns a switch that does not come into a failed assertion
        // instead of an endless loop.
        while (OnBoard(Crossbar().programSrc) != CrossbarCode(input) && fields < 5) {
            RunFields(1);
            ++fields;
        }
        ASSERT_LT(fields, 5);
        EXPECT_EQ(os::sysClkField(), 1) << "the crosspoint switched in the other field";
        // The pulse counts down before each copy to the boards: set with the switch, gone two ticks on.
        EXPECT_EQ(Ancillary(), 4);
        RunFields(2);
        EXPECT_NE(Ancillary(), 4);
        EXPECT_EQ(panel->Feedback(Program(kBank)), input);
    }
}

TEST_F(BusSelectionTest, APreRollFiresTheTriggerAtOnceAndSwitchesLater)
{
    // With no dominant field, the delay measured below comes from the pre-roll and not from
    // waiting for a particular field.
    panel->Set(kFieldDominance, FIELD_ANY);
    panel->Set(Program(kBank), _TVideoInputNumber{4});
    GivePreRoll(6, 5);
    RunFields(3);

    panel->Set(Program(kBank), _TVideoInputNumber{6});
    // Read before the test runs another field: the trigger belongs to the selection itself, not to
    // the later switch.
    EXPECT_EQ(TriggersFired(), 1);
    int fields = 0;
    while (OnBoard(Crossbar().programSrc) != CrossbarCode(6) && fields < 20) {
        RunFields(1);
        ++fields;
    }
    // A pre-roll of 5 may take one field more, since the selection can fall anywhere within the
    // current field.
    EXPECT_GE(fields, 5);
    EXPECT_LE(fields, 6);
    EXPECT_EQ(panel->Read(Program(kBank)), 6);
}

TEST_F(BusSelectionTest, OnlyTheSourceThatWillBeTakenFiresItsTrigger)
{
    panel->Set(kFieldDominance, FIELD_ANY);
    panel->Set(Program(kBank), _TVideoInputNumber{5});
    const Target otherCounter{Cd::ME2, BankCo::Transi, TransiKeyword::ColorWashSoftness};
    // Input 1 gets its own counter so that mistaking the step size for a source number would show
    // up there, while input 6 counts in the usual one.
    GivePreRoll(1, 5, otherCounter);
    GivePreRoll(6, 5);
    RunFields(3);

    // A step of one from 5 lands on 6; the raw value 1 is not a source that is taken.
    panel->Increment(Program(kBank), 1);
    EXPECT_EQ(TriggersFired(), 1);
    EXPECT_EQ(TriggersFired(otherCounter), 0);
    RunFields(8);
    EXPECT_EQ(panel->Read(Program(kBank)), 6);

    // The bank's own output is refused, although a search through it would find input 6 again.
    panel->Set(Program(kBank), _TVideoInputNumber{0x70});
    panel->Set(Program(kBank), _TVideoInputNumber{std::uint8_t(IN_PROGRAM_PP + kBank)});
    // Eight fields outlast the pre-roll of 5, so a selection that had merely been delayed would
    // have switched by now.
    RunFields(8);
    EXPECT_EQ(TriggersFired(), 1);
    EXPECT_EQ(TriggersFired(otherCounter), 0);
    EXPECT_EQ(panel->Read(Program(kBank)), 6);
}

TEST_F(BusSelectionTest, ATriggerForAnObjectThatTheFrameLacksIsNotSentButThePreRollStillWaits)
{
    constexpr _TCmdDestObj kMissing{0x55, 0x77};
    // The test means nothing if the object exists, so its absence is confirmed first, with the
    // database read under the lock.
    Locked([] { ASSERT_FALSE(CDataBase::GetInstance()->HasVideoObjectInAppli(kMissing)); });
    panel->Set(kFieldDominance, FIELD_ANY);
    panel->Set(Program(kBank), _TVideoInputNumber{4});
    GivePreRoll(6, 5, Target{kMissing, 1});
    RunFields(3);

    panel->Set(Program(kBank), _TVideoInputNumber{6});
    // Three of the five pre-roll fields have passed, so the old source 4 must still be on; five
    // more bring the total to eight, past the end of the wait.
    RunFields(3);
    EXPECT_EQ(panel->Read(Program(kBank)), 4);
    RunFields(5);
    EXPECT_EQ(panel->Read(Program(kBank)), 6);
}

TEST_F(BusSelectionTest, ShortSourceFormsAreWidenedAndATruncatedOneChangesNothing)
{
    panel->Set(Program(kBank), _TVideoInputNumber{5});
    // A first byte of 0xFF begins the extended form, which needs more than these two bytes, so 5
    // has to stay. The single byte 8 further down is a complete plain number and is filled up with
    // zeros to four bytes.
    panel->Set(Program(kBank), Bytes{0xFF, kBank});
    EXPECT_EQ(panel->Read(Program(kBank)), 5);
    panel->Set(Program(kBank), Bytes{8});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(Program(kBank)), (Bytes{8, 0, 0, 0}));
}

TEST_F(BusSelectionTest, RedFollowsACutAndAReentryAndThePresetIsGreen)
{
    // The last bank shows kBank's output, so whatever kBank has on program is on air through it.
    // Input 7 is therefore red, though no selection on the last bank names it.
    panel->Set(Program(Cd::PP), _TVideoInputNumber{std::uint8_t(IN_PROGRAM_PP + kBank)});
    panel->Set(Preset(Cd::PP), _TVideoInputNumber{3});
    panel->Set(Program(kBank), _TVideoInputNumber{7});
    panel->Set(Preset(kBank), _TVideoInputNumber{8});
    // Black on an aux bus, and a source that has no object of its own.
    panel->Set(Aux(1, AuxKeyword::SetAux), _TVideoInputNumber{kBlackInput});
    panel->Set(Aux(2, AuxKeyword::SetAux), _TVideoInputNumber{0x98});
    // Green starts from the look-ahead of the last bank.
    const int lookAhead = FindTallyPlace({Cd::PP, BankCo::Transi}, BankOutput::LookAhead);
    // Only places below kTallySeedCount can start a tally, so the index is checked before it is
    // used as a seed.
    ASSERT_LT(lookAhead, kTallySeedCount);
    panel->Set(Target{kTallyOverAll, TallyKeyword::TallyInIndex}, TALLY_TYPE_GREEN, lookAhead, 1);
    RunFields(3);
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {3, 7, 8}), std::vector<int>{7});
    // Input 8 is on kBank's preset, but kBank itself is not on the last bank's preset, so green
    // reaches 3 alone.
    EXPECT_EQ(Lit(TALLY_TYPE_GREEN, {3, 7, 8}), std::vector<int>{3});

    // The cut exchanges kBank's program and preset, 7 and 8. Red has to move to 8 through the
    // re-entry, with the last bank's selection unchanged.
    panel->Event(Target{kBank, BankCo::Transi, TransiKeyword::Cut}, Comp::Master);
    RunFields(3);
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {3, 7, 8}), std::vector<int>{8});

    // Taking the last bank off kBank's output breaks the re-entry, so 8 goes dark although it is
    // still on kBank's program.
    panel->Set(Program(Cd::PP), _TVideoInputNumber{9});
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {7, 8, 9}), std::vector<int>{9});
}

TEST_F(BusSelectionTest, AnInputLightsTheLampOfItsConnectorAndAnEmptyPatchNone)
{
    panel->Set(Program(Cd::PP), _TVideoInputNumber{5});
    // Input 5 is now fed from connector 17, and the lamp belongs to the connector: 17 lights and 5
    // stays dark.
    panel->Set(Target{kEnvironmentObject, EnvironmentKeyword::InputPatchPanelSet}, 5, 17);
    panel->Set(Target{kEnvironmentObject, EnvironmentKeyword::InputPatchPanelActivate}, 1);
    EXPECT_EQ(Lit(TALLY_TYPE_RED, {5, 17}), std::vector<int>{17});

    // A stored environment may patch an input to nothing.
    Locked([] {
        std::array<std::uint8_t, 91> table{};
        // The table is indexed by input and holds connectors. It starts as one to one, then entry
        // 5 becomes 0, which stands for no connector.
        std::iota(table.begin(), table.end(), std::uint8_t{0});
        table[5] = 0;
        CInputPatchPanelTab::GetInstance()->SetTable(table.size(), table.data());
    });
    // The table was written directly, not through the panel. Going to 6 and back makes the
    // selection of 5 a real bus change under the new table.
    panel->Set(Program(Cd::PP), _TVideoInputNumber{6});
    panel->Set(Program(Cd::PP), _TVideoInputNumber{5});
    EXPECT_TRUE(Lit(TALLY_TYPE_RED, {5, 17}).empty());
}

TEST_F(BusSelectionTest, ACoupledAuxBusFollowsProgramThroughItsTableAndRefusesALoop)
{
    panel->Set(kRule, _TVideoInputNumber{5}, _TVideoInputNumber{17});
    // The four bytes name the bank, the bus object, the bus within it and the substitution table
    // to pass the source through.
    panel->Set(Aux(3, AuxKeyword::CoupledTo), Bytes{kBank, BankCo::Crossbar, 1, kRule.co});
    panel->Set(Program(kBank), _TVideoInputNumber{5});
    RunFields(3);
    EXPECT_EQ(panel->Read(Aux(3, AuxKeyword::SetAux)), 17);
    EXPECT_EQ(OnBoard(test::Map().logAux[2].src), CrossbarCode(17));
    // Input 6 has no entry in the table and so arrives unchanged, where 5 became 17.
    panel->Set(Program(kBank), _TVideoInputNumber{6});
    RunFields(3);
    EXPECT_EQ(panel->Read(Aux(3, AuxKeyword::SetAux)), 6);

    panel->Set(Aux(4, AuxKeyword::CoupledTo), Bytes{kAuxBusCd, 3, 1, 0});
    // Aux 4 already follows aux 3, so this would close the circle 3, 4, 3. The refusal must leave
    // aux 3 on its earlier coupling to program.
    panel->Set(Aux(3, AuxKeyword::CoupledTo), Bytes{kAuxBusCd, 4, 1, 0});
    EXPECT_EQ(panel->Read<Bytes>(Aux(3, AuxKeyword::CoupledTo)),
              (Bytes{kBank, BankCo::Crossbar, 1, kRule.co}));
    ExpectError("loop");

    // A step is checked where it lands: from aux 4's own coupling one bus on is aux 4 itself.
    panel->Set(Aux(4, AuxKeyword::CoupledTo), Bytes{kAuxBusCd, 3, 1, 0});
    // Added byte by byte, the step turns {kAuxBusCd, 3, 1, 0} into {kAuxBusCd, 4, 1, 0}, so the
    // result has to be checked and not the step.
    panel->Increment(Aux(4, AuxKeyword::CoupledTo), Bytes{0, 1, 0, 0});
    EXPECT_EQ(panel->Read<Bytes>(Aux(4, AuxKeyword::CoupledTo)), (Bytes{kAuxBusCd, 3, 1, 0}));
    ExpectError("parse msg error");
}

TEST_F(BusSelectionTest, AStoredCouplingToNoBusIsDropped)
{
    test::TftpPeer client;
    const test::IniFile file(client.Get("/appli/default/appli.ini").value_or(""));
    // Writing the settings file directly gets a coupling into storage without passing the check
    // that the panel's commands go through; the restart then has to deal with it.
    ASSERT_TRUE(client.Put("/appli/default/appli.ini",
                           file.With({"AUX2", "AuxCoupled"}, "AuxCoupled = \"1 0 1 0\"\r\n")));
    RunFields(5);
    Restart(By::PowerCycle);
    EXPECT_EQ(panel->Read<Bytes>(Aux(2, AuxKeyword::CoupledTo)), (Bytes{0, 0, 0, 0}));
    panel->Set(Program(0), _TVideoInputNumber{5});
    RunFields(3);
    // The check finds one bad setting, and puts the whole bus back to its defaults.
    ExpectError("Clearing Object AUXBUS2");
    ExpectError("9 good, 1 bad");
    ExpectError("VideoObjects bad");
}

TEST_F(BusSelectionTest, PermanentInputsPatchingAndSubstitutionsSurviveARestart)
{
    panel->Set(Aux(5, AuxKeyword::PermanentInput), _TVideoInputNumber{12});
    panel->Set(Target{kEnvironmentObject, EnvironmentKeyword::InputPatchPanelSet}, 5, 17);
    panel->Set(Target{kEnvironmentObject, EnvironmentKeyword::InputPatchPanelActivate}, 1);
    panel->Set(kRule, _TVideoInputNumber{5}, _TVideoInputNumber{17});
    panel->Set(Input(9, InputKeyword::VideoIdent), "VT 1");
    // The changes need time to reach storage before the restart, or the new start would not find
    // them.
    RunSeconds(15);
    Restart();

    EXPECT_EQ(panel->Read(Aux(5, AuxKeyword::PermanentInput)), 12);
    // Nothing has selected a source on aux 5 since the restart, so 12 here comes from the
    // permanent input.
    EXPECT_EQ(panel->Read(Aux(5, AuxKeyword::SetAux)), 12);
    EXPECT_EQ(CInputPatchPanelTab::GetInstance()->GetPhysInput(5), 17);
    // This coupling is made after the restart, so getting 17 for 5 proves that the rule's contents
    // were restored.
    panel->Set(Aux(6, AuxKeyword::CoupledTo), Bytes{kBank, BankCo::Crossbar, 1, kRule.co});
    panel->Set(Program(kBank), _TVideoInputNumber{5});
    RunFields(3);
    EXPECT_EQ(panel->Read(Aux(6, AuxKeyword::SetAux)), 17);
    // Comparing four characters leaves open whether the name comes back padded.
    EXPECT_EQ(panel->Read<std::string>(Input(9, InputKeyword::VideoIdent)).substr(0, 4), "VT 1");
}

TEST_F(BusSelectionTest, AValueShorterThanItsOwnCountChangesNothing)
{
    // A known source on aux 7 exposes a half-applied value: the first short message would
    // otherwise put 5 on the bus.
    panel->Set(Aux(7, AuxKeyword::SetAux), _TVideoInputNumber{9});
    RunFields(3);
    // Each value ends before the data that its count or its type requires. The rule, for instance,
    // has a whole four-byte source 6 but a single byte of the second source.
    const struct
    {
        Target target;
        Bytes value;
    } cases[] = {
        {Aux(7, AuxKeyword::SetExtAux), {3, 5, 0, 0, 0, 6}},
        {Aux(7, AuxKeyword::CoupledTo), {kBank, BankCo::Crossbar, 1}},
        {Target{kVideoStoreObject, VideoStoreKeyword::SetExtAux}, {1, 5}},
        {Target{kAsyncDetectorObject, AsyncKeyword::AsyncInfo}, {146, 1, 2}},
        {Target{kTallyOverAll, TallyKeyword::TallyIn}, {0, 1, 1, 1, 1}},
        {Target{kTallyOverAll, TallyKeyword::TallyInBitmap}, {0, 0xFF, 0xFF}},
        {kRule, {6, 0, 0, 0, 9}},
    };
    for (const auto& [target, value] : cases) {
        // The state is read just before each message, so the comparison needs no knowledge of the
        // defaults.
        const std::vector<Bytes> before = panel->ReadAll(target);
        panel->Set(target, value);
        RunFields(2);
        EXPECT_EQ(panel->ReadAll(target), before) << target;
    }
    EXPECT_EQ(panel->Read(Aux(7, AuxKeyword::SetAux)), 9);
    ExpectError("can't parse TByte substTable");
    ExpectError("parse msg error");
}

TEST_F(BusSelectionTest, TallyBoxesAreHeardOnlyInWholeMessages)
{
    panel->Set(Program(Cd::PP), _TVideoInputNumber{7});
    test::FrameworkPeer framework;
    framework.Connect();
    panel->Set(Target{kTallyCd, 1, TallyKeyword::ControllerPort}, 2);
    test::FrameworkPeer::Session* session = framework.AwaitSession("/tally/tq5162");
    ASSERT_NE(session, nullptr);
    ASSERT_FALSE(session->data.empty());
    EXPECT_EQ(session->data.front().size(), 47u) << "the configuration of the boxes comes first";

    // The type, then three boxes of each colour; the first box of a colour has its inputs.
    const Bytes boxes{6, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    // The type, then the red and the green status: bit 0 is the last bank's program, bit 7 marks it valid.
    Bytes status(31, 0);
    status[0] = 3;
    // Byte 0 is the type, bytes 1 to 15 are red and 16 to 30 green, so this is the first green
    // byte: 0x80 for valid plus 0x01 for the program being on.
    status[1 + 15] = 0x81;
    // Takes its message by value, so the full one stays intact and can be sent afterwards.
    const auto shortened = [](Bytes message) {
        message.pop_back();
        return message;
    };

    // One byte short, the box list must be dropped whole. The complete status that follows then
    // finds no green box to apply to.
    framework.SendData(session->number, shortened(boxes));
    framework.SendData(session->number, status);
    EXPECT_TRUE(Lit(TALLY_TYPE_GREEN, {7}).empty()) << "no box of green is connected";
    // The status is not sent again: the one received earlier takes effect as soon as its box is
    // known.
    framework.SendData(session->number, boxes);
    EXPECT_EQ(Lit(TALLY_TYPE_GREEN, {7}), std::vector<int>{7});

    // Still valid but with the program bit off. Cut short, it must leave the lamp lit; sent whole,
    // it must put it out.
    status[1 + 15] = 0x80;
    framework.SendData(session->number, shortened(status));
    EXPECT_EQ(Lit(TALLY_TYPE_GREEN, {7}), std::vector<int>{7});
    framework.SendData(session->number, status);
    EXPECT_TRUE(Lit(TALLY_TYPE_GREEN, {7}).empty());
}

}  // namespace
}  // namespace mixer
