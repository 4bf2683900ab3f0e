// An area put in place whole over TFTP leaves every object showing and driving what a start from the same
// files shows and drives: the area as it was kept, and the environment file as it was kept with it.
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/stream.h"
#include "platform/sim/controller.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mixer {
namespace {

using test::Target;
using test::TestPanel;

constexpr char kApplicationArea[] = "/appli_mf.bin";
constexpr char kEnvironmentArea[] = "/envir_mf.bin";
constexpr Target kRule{Cd::Substitution, 3, SubstitutionKeyword::SrcSubst};
constexpr char kSettingsFile[] = "/ramdisk/environ.ini";
constexpr char kVideoArea[] = "/state_mf.bin";
constexpr Target kBankFormat{Cd::PP, kMeMiscCo, MeMiscKeyword::Format16To9};
constexpr Target kWipeFormat{Cd::PP, BankCo::Wipe1, WipeKeyword::Format16To9};

constexpr Target Gpo(GpoKeyword keyword)
{
    return {kGpoCd, 1, keyword};
}

constexpr Target Dve(ExtDveKeyword keyword)
{
    return {kExtDveCd, 1, keyword};
}

constexpr Target Aux(std::uint8_t co, AuxKeyword keyword = AuxKeyword::SetAux)
{
    return {0x10, co, keyword};
}

void Select(TestPanel& panel, Target target, std::uint8_t input)
{
    panel.Set(target, input, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
}

// What a bus that uses substitution table 3 takes when it is asked for `input`.
int Substituted(std::uint8_t input)
{
    int taken = -1;
    test::FrameTest::Locked([&] {
        CActuate& actuator = *CActuate::GetInstance();
        actuator.SetSubstitutionTables(test::Bytes{kRule.co, 0, 0, 0, 0, 0, 0, 0, 0});
        _TVideoInputNumber bus{2};
        taken = actuator.InputNumber(bus, {input}, AC_ABSOLUTE).input;
    });
    return taken;
}

// Whether the red tally that the over-all tally object sends lights the input.
bool LitRed(TestPanel& panel, int input)
{
    test::FrameTest::RunFields(5);
    const int bit =
        TallyPlaces()[FindTallyPlace({Cd::Input, static_cast<std::uint8_t>(input)}, kTallyWholeObject)].bit;
    for (const test::Bytes& answer : panel.ReadAll(Target{kTallyOverAll, TallyKeyword::TallyOut})) {
        if (answer.size() == 65 && answer[0] == TALLY_TYPE_RED) {
            return (answer[1 + bit / 8] >> bit % 8 & 1) != 0;
        }
    }
    ADD_FAILURE() << "no red tally";
    return false;
}

// What the area keeps, what the frame has moved on to when the area comes back, and what shows the
// difference.
struct Case
{
    const char* name;
    const char* area;
    std::function<void(TestPanel&)> kept;
    std::function<void(TestPanel&)> changed;
    std::function<std::vector<int>(TestPanel&)> shown;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const Case kCases[] = {
    {"TheRulesOfASubstitutionTable", kApplicationArea,
     [](TestPanel& panel) { panel.Set(kRule, _TVideoInputNumber{5}, _TVideoInputNumber{17}); },
     [](TestPanel& panel) {
         panel.Set(kRule, _TVideoInputNumber{5}, _TVideoInputNumber{5});
         panel.Set(kRule, _TVideoInputNumber{6}, _TVideoInputNumber{18});
     },
     [](TestPanel&) {
         return std::vector<int>{Substituted(5), Substituted(6)};
     }},
    // A start closes or opens a static output as its idle level says, whatever it was left at.
    {"TheIdleLevelOfAStaticOutput", kEnvironmentArea,
     [](TestPanel& panel) {
         panel.Set(Gpo(GpoKeyword::Enable), 1);
         panel.Set(Gpo(GpoKeyword::Shape), 1);
         panel.Set(Gpo(GpoKeyword::IdleState), 1);
     },
     [](TestPanel& panel) { panel.Set(Gpo(GpoKeyword::IdleState), 0); },
     [](TestPanel& panel) {
         test::FrameTest::RunFields(2);
         return std::vector<int>{static_cast<int>(os::sim::Controller().gpoLevels & 1),
                                 panel.Read(Gpo(GpoKeyword::Status))};
     }},
    // Whether the fill of the external effects device reaches the aux bus that the area gives it, or the one
    // that it had meanwhile.
    {"TheAuxBusesOfAnExternalEffectsDevice", kEnvironmentArea,
     [](TestPanel& panel) { panel.Set(Dve(ExtDveKeyword::AuxBusVideo1), std::uint8_t{5}); },
     [](TestPanel& panel) { panel.Set(Dve(ExtDveKeyword::AuxBusVideo1), std::uint8_t{9}); },
     [](TestPanel& panel) {
         std::vector<int> shown;
         for (const std::uint8_t fill : {3, 4}) {
             Select(panel, Dve(ExtDveKeyword::Fill), fill);
             test::FrameTest::RunFields(3);
             shown.push_back(panel.Read<test::Bytes>(Aux(5)).at(0) == fill);
             shown.push_back(panel.Read<test::Bytes>(Aux(9)).at(0) == fill);
         }
         return shown;
     }},
    // The inputs note which of them carry the returns of the external effects device, and pass their tally on
    // to the sources of its sends.
    {"TheReturnsOfAnExternalEffectsDevice", kEnvironmentArea,
     [](TestPanel& panel) {
         panel.Set(Dve(ExtDveKeyword::AuxBusVideo1), std::uint8_t{5});
         panel.Set(Dve(ExtDveKeyword::VideoIn), std::uint8_t{10});
         Select(panel, Dve(ExtDveKeyword::Fill), 3);
         Select(panel, {Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, 10);
     },
     [](TestPanel& panel) { panel.Set(Dve(ExtDveKeyword::VideoIn), std::uint8_t{12}); },
     [](TestPanel& panel) {
         return std::vector<int>{LitRed(panel, 10), LitRed(panel, 3)};
     }},
    // A bank keeps a copy of its application's picture format beside its own settings, and its wipes draw
    // their patterns for it. A start takes the format from the application again, whatever the copy says;
    // nothing needs to move meanwhile for the copy in the area to be the wrong one.
    {"TheFormatThatABankTakesFromItsApplication", kVideoArea,
     [](TestPanel& panel) { panel.Set(kBankFormat, std::uint8_t{1}); }, [](TestPanel&) {},
     [](TestPanel& panel) {
         return std::vector<int>{panel.Read(kBankFormat), panel.Read(kWipeFormat),
                                 test::OnBoard(test::Map().logME[0].logWipe.wipeRotation.rotCoeffE[0])};
     }},
};

class AreaWriteBackTest : public test::FrameTest, public testing::WithParamInterface<Case>
{
};

TEST_P(AreaWriteBackTest, ShowsWhatAStartFromTheSameFilesShows)
{
    const Case& c = GetParam();
    test::TftpPeer client;
    c.kept(*panel);
    // The environment file is written a moment after the last change.
    RunSeconds(3);
    const std::string area = client.Get(c.area).value();
    // A frame whose environment never changed has no such file yet.
    const std::optional<std::string> settings = os::readFile(kSettingsFile);
    c.changed(*panel);
    RunSeconds(3);
    const std::vector<int> meanwhile = c.shown(*panel);

    ASSERT_TRUE(client.Put(c.area, area));
    RunFields(3);
    const std::vector<int> written = c.shown(*panel);

    if (settings) {
        WriteFile(kSettingsFile, *settings);
    }
    Restart();
    const std::vector<int> started = c.shown(*panel);
    EXPECT_NE(started, meanwhile) << "the case shows no difference";
    EXPECT_EQ(written, started);
}

INSTANTIATE_TEST_SUITE_P(Objects, AreaWriteBackTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace mixer
