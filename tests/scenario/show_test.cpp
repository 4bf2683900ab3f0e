// A short show, played through one panel from connecting to loading the stored application after a restart.
// Each step is checked where an operator and the studio would see it: feedback, tally and the boards.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/system/system_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/sources/source_numbers.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/wipe/generator/wipe_wash.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/net/inet.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

#include <set>

namespace mixer {
namespace {

using test::CrossbarCode;
using test::I16;
using test::OnBoard;
using test::Target;
using test::U16;
using testing::ElementsAre;
using testing::IsEmpty;

using Sources = std::set<int>;

constexpr std::uint8_t kMe1Output = IN_PROGRAM_PP + Cd::ME1;
constexpr int kFull = VC_AMOUNT_MAX;

constexpr Target Transi(int bank, TransiKeyword keyword)
{
    return {bank, BankCo::Transi, keyword};
}

constexpr Target Program(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Program};
}

constexpr Target Preset(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Preset};
}

constexpr Target Name(int input)
{
    return {Cd::Input, input, InputKeyword::VideoIdent};
}

constexpr int kKeyer = 1;
constexpr Target Keyer(KeyKeyword keyword)
{
    return {Cd::PP, BankCo::Key1 + kKeyer, keyword};
}

constexpr Target Aux(AuxKeyword keyword)
{
    return {kAuxBusCd, 1, keyword};
}

constexpr Target kStore{kAppControl, AppControlKeyword::StoreApplication};
constexpr Target kStored{kAppControl, AppControlKeyword::StoreAppliReady};
constexpr Target kLoaded{kAppControl, AppControlKeyword::LoadAppliReady};

class ShowTest : public test::FrameTest
{
protected:
    void TearDown() override
    {
        server.reset();
        FrameTest::TearDown();
    }

    // Until a switch that waits for the dominant field has reached the boards and the panels.
    static void Settle() { RunFields(3); }

    void Switch(Target bus, std::uint8_t input)
    {
        panel->Set(bus, _TVideoInputNumber{input});
        Settle();
    }

    void Cut(int bank, int comp = Comp::Master)
    {
        panel->Event(Transi(bank, TransiKeyword::Cut), comp);
        Settle();
    }

    // Runs an auto of `frames` to its end.
    void Auto(int bank, int frames, int comp = Comp::Master)
    {
        panel->Set(Transi(bank, TransiKeyword::AutoTime), comp, U16(frames));
        panel->Event(Transi(bank, TransiKeyword::StartAuto), comp);
        RunFields(2 * frames + 6);
    }

    void Fader(int bank, int position)
    {
        panel->Set(Transi(bank, TransiKeyword::Fader), I16(position));
        Settle();
    }

    // The inputs among the first twenty that have a red tally.
    Sources OnAir()
    {
        RunFields(6);
        const test::Bytes red = panel->Read<test::Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
        Sources inputs;
        for (int input = 1; input <= 20; ++input) {
            const int bit =
                TallyPlaces().at(FindTallyPlace({Cd::Input, static_cast<std::uint8_t>(input)}, 0)).bit;
            if ((red.at(1 + bit / 8) >> bit % 8 & 1) != 0) {
                inputs.insert(input);
            }
        }
        return inputs;
    }

    static TLogME& Bank(int bank) { return test::Map().logME[bank]; }

    static bool HasKey(int bank, int keyer)
    {
        return !BFD_MIXER_Control_02{OnBoard(Bank(bank).logTransi.timeslice[0].ctrl_02)}.GetMixerBypass(
            keyer);
    }

    // The share of the incoming picture in the transition's mix, 0 to 1024.
    static int MixLevel(int bank)
    {
        const auto* control = Bank(bank).logWipe.wash[TLogWipe::kTrans].control[1];
        return BFD_WIPE_WashControl{OnBoard(control)}.value;
    }

    static CWipeWash::eMode WashMode(int bank, int unit)
    {
        const auto* control = Bank(bank).logWipe.wash[TLogWipe::kTrans].control[unit];
        return static_cast<CWipeWash::eMode>(BFD_WIPE_WashControl{OnBoard(control)}.mode.Get());
    }

    static int WashOffset(int bank, int unit)
    {
        return static_cast<std::int16_t>(OnBoard(Bank(bank).logWipe.wash[TLogWipe::kTrans].offset[unit]));
    }

    // The text of the report that ends a store or a load, empty after a success.
    std::string Outcome(Target report)
    {
        const auto message = panel->Await(report, 3000);
        if (!message) {
            return "no report";
        }
        ByteReader reader(message->value);
        reader.Skip(sizeof(std::uint32_t) + 1);
        return std::string(reader.CountedText());
    }

    std::unique_ptr<test::TftpPeer> server;
};

TEST_F(ShowTest, AShowFromConnectingToLoadingTheStoredApplication)
{
    // Connect, and name the cameras.
    const test::Bytes acknowledgement = panel->Connect();
    EXPECT_FALSE(acknowledgement.empty());
    panel->GoToNormalOperation();
    EXPECT_TRUE(panel->Await({kSystemObject, SystemKeyword::BoardSerialNumber}));
    for (const auto& [input, name] :
         {std::pair{3, "CAM1"}, {5, "CAM2"}, {7, "CG"}, {9, "VTR"}, {10, "CAM3"}}) {
        panel->Set(Name(input), name);
        EXPECT_EQ(panel->Feedback<std::string>(Name(input)), name);
    }

    // Camera 1 on air, camera 2 waiting.
    Switch(Program(Cd::PP), 3);
    Switch(Preset(Cd::PP), 5);
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.programSrc), CrossbarCode(3));
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.presetSrc), CrossbarCode(5));
    EXPECT_EQ(OnAir(), Sources{3});

    // A cut swaps the buses.
    Cut(Cd::PP);
    EXPECT_EQ(panel->Feedback(Program(Cd::PP)), 5);
    EXPECT_EQ(panel->Feedback(Preset(Cd::PP)), 3);
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.programSrc), CrossbarCode(5));
    EXPECT_EQ(OnAir(), Sources{5});

    // A mix by the fader shows both on the way, and the new one alone at its end.
    panel->Set(Transi(Cd::PP, TransiKeyword::TransitionType), 0, TransType::Mix);
    Fader(Cd::PP, kFull / 2);
    EXPECT_NEAR(MixLevel(Cd::PP), 512, 2);
    EXPECT_EQ(OnAir(), (Sources{3, 5}));
    Fader(Cd::PP, kFull);
    EXPECT_EQ(panel->Read(Program(Cd::PP)), 3);
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.programSrc), CrossbarCode(3));
    EXPECT_EQ(OnAir(), Sources{3});

    // A wipe with a border: half-way, the border parts the two edges of the pattern by its width.
    constexpr int kBorder = 1000;
    panel->Set({Cd::PP, BankCo::Wipe1, WipeKeyword::PatternNo}, I16(101));
    panel->Set(Transi(Cd::PP, TransiKeyword::TransitionType), 0, TransType::Wipe1);
    panel->Set(Transi(Cd::PP, TransiKeyword::ColorBorderWidth), I16(kBorder));
    panel->Set(Transi(Cd::PP, TransiKeyword::ColorBorderOn), 1);
    EXPECT_EQ(panel->Feedback(Transi(Cd::PP, TransiKeyword::ColorBorderOn)), 1);
    Fader(Cd::PP, kFull / 2);
    EXPECT_EQ(WashMode(Cd::PP, 0), CWipeWash::eMode::Normal);
    EXPECT_EQ(WashMode(Cd::PP, 1), CWipeWash::eMode::Inverted);
    EXPECT_EQ(WashOffset(Cd::PP, 0) - WashOffset(Cd::PP, 1), 2 * kBorder);
    EXPECT_EQ(OnAir(), (Sources{3, 5}));
    Fader(Cd::PP, 0);
    EXPECT_EQ(WashMode(Cd::PP, 0), CWipeWash::eMode::FixedLevel);
    EXPECT_EQ(panel->Read(Program(Cd::PP)), 5);
    EXPECT_EQ(OnAir(), Sources{5});

    // The caption is keyed on with a cut and taken off with an auto.
    panel->Set(Keyer(KeyKeyword::FillSource), _TVideoInputNumber{7});
    Settle();
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logKey[kKeyer].fillSrc), CrossbarCode(7));
    EXPECT_FALSE(HasKey(Cd::PP, kKeyer));
    Cut(Cd::PP, Comp::OfKeyer(kKeyer));
    EXPECT_TRUE(HasKey(Cd::PP, kKeyer));
    EXPECT_EQ(OnAir(), (Sources{5, 7}));
    EXPECT_TRUE(panel->Feedback<std::uint16_t>(Transi(Cd::PP, TransiKeyword::VisibleComponente)) &
                Comp::Bit(Comp::OfKeyer(kKeyer)));
    Auto(Cd::PP, 10, Comp::OfKeyer(kKeyer));
    EXPECT_FALSE(HasKey(Cd::PP, kKeyer));
    EXPECT_EQ(OnAir(), Sources{5});

    // Bank 1 comes in again through the program bank.
    Switch(Program(Cd::ME1), 9);
    Switch(Preset(Cd::ME1), 10);
    EXPECT_EQ(OnAir(), Sources{5}) << "bank 1 is not on air yet";
    panel->Set(Transi(Cd::PP, TransiKeyword::TransitionType), 0, TransType::Mix);
    Switch(Preset(Cd::PP), kMe1Output);
    Cut(Cd::PP);
    EXPECT_EQ(panel->Feedback(Program(Cd::PP)), kMe1Output);
    EXPECT_EQ(OnAir(), Sources{9});
    Cut(Cd::ME1);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(10));
    EXPECT_EQ(OnAir(), Sources{10});

    // The aux bus follows the program of bank 1.
    panel->Set(Aux(AuxKeyword::CoupledTo), Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program, 0);
    Switch(Aux(AuxKeyword::SetAux), 3);
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(3));
    Cut(Cd::ME1);
    EXPECT_EQ(panel->Feedback<_TVideoInputNumber>(Aux(AuxKeyword::SetAux)).input, 9);
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(9));
    EXPECT_EQ(OnAir(), Sources{9});

    // Fade to black takes everything off air; the aux bus is no output of the bank.
    Cut(Cd::PP, Comp::FadeToBlack);
    EXPECT_THAT(OnAir(), IsEmpty());
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(9));

    // Store the show, change it, and restart.
    server = std::make_unique<test::TftpPeer>();
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
               "show");
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    panel->Forget();
    panel->Set(kStore, panel->Address(), 0);
    ASSERT_EQ(Outcome(kStored), "");
    EXPECT_TRUE(server->files.contains("show/mf1\\appli.ini"));
    panel->Set(Name(3), "SPR");
    panel->Set(Aux(AuxKeyword::CoupledTo), 0, 0, 0, 0);
    Settle();

    Restart();
    EXPECT_EQ(panel->Read(Program(Cd::PP)), kMe1Output);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(9));
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(9));
    EXPECT_THAT(OnAir(), IsEmpty()) << "still faded to black";
    EXPECT_EQ(panel->Read<std::string>(Name(3)), "SPR");

    // Load what was stored: the names and the aux coupling come back.
    panel->Connect();
    panel->GoToNormalOperation();
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    for (const auto& [name, contents] : std::map(server->files)) {
        server->files[std::string(name).replace(name.find('/'), 1, "\\")] = contents;
    }
    panel->Forget();
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_EQ(Outcome(kLoaded), "");
    EXPECT_EQ(panel->Read<std::string>(Name(3)), "CAM1");
    EXPECT_EQ(panel->Read<std::uint32_t>(Aux(AuxKeyword::CoupledTo)), 0x00010101U);
    Cut(Cd::ME1);
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(10));

    // Out of black again, with camera 3 of bank 1 on air.
    Cut(Cd::PP, Comp::FadeToBlack);
    EXPECT_EQ(OnAir(), Sources{10});
    EXPECT_THAT(TakeErrors(), IsEmpty());
}

}  // namespace
}  // namespace mixer
