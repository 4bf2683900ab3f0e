#include "mixer/devices/external_dve/ext_dve.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/resources/effect_receiver.h"
#include "mixer/video/transition/resources/resource_handler.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::ElementsAre;
using Kw = ExtDveKeyword;

constexpr Target Dve(Kw keyword, std::uint8_t co = 1)
{
    return {kExtDveCd, co, keyword};
}

constexpr Target Aux(std::uint8_t co)
{
    return {0x10, co, AuxKeyword::SetAux};
}

class ExtDveTest : public test::UnbootedFrameTest
{
protected:
    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    void StartWith(const std::string& section)
    {
        WriteFile("/flash/environ.ini", "device:JX48 MAINFRAME\n\n[DVE1]\r\n" + section);
        Boot();
    }

    test::FrameworkPeer::Session* OpenSession(Kw type, Kw port, std::uint8_t number,
                                              const std::string& protocol)
    {
        if (!framework) {
            framework.emplace();
            framework->Connect();
        }
        panel->Set(Dve(type), std::uint8_t{0}, std::uint8_t{1}, "unit");
        panel->Set(Dve(port), number);
        return framework->AwaitSession(protocol);
    }

    static CExtDve& Object() { return *FindObject<CExtDve>({kExtDveCd, 1}); }

    // The red array that the over-all tally object sends, and whether an input's bit is set in it.
    Bytes RedTally()
    {
        RunFields(5);
        for (const Bytes& answer : panel->ReadAll(Target{kTallyOverAll, TallyKeyword::TallyOut})) {
            if (answer.size() == 65 && answer[0] == TALLY_TYPE_RED) {
                return Bytes(answer.begin() + 1, answer.end());
            }
        }
        ADD_FAILURE() << "no red tally";
        return Bytes(64, 0);
    }

    static bool Lit(const Bytes& colour, int input)
    {
        const int bit =
            TallyPlaces()[FindTallyPlace({Cd::Input, std::uint8_t(input)}, kTallyWholeObject)].bit;
        return (colour[bit / 8] >> bit % 8 & 1) != 0;
    }

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(ExtDveTest, TheFillReachesItsAuxBus)
{
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set(Dve(Kw::Fill), std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    EXPECT_EQ(panel->Read<Bytes>(Aux(5)).at(0), 3);
}

// The aux bus hands a panel's selection to its owner, which takes it as its fill and, coupled, the input's
// key.
TEST_F(ExtDveTest, APanelSelectionOnTheFillsAuxBusBecomesTheFillAndBringsTheCoupledKey)
{
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set({0x11, 4, 8}, std::uint8_t{8});
    panel->Set(Dve(Kw::KeyBusCoupled), 1);
    panel->Set(Dve(Kw::Fill), std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    RunFields(3);
    panel->Forget();

    panel->Set(Aux(5), std::uint8_t{4}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    EXPECT_EQ(panel->Feedback<Bytes>(Dve(Kw::Fill)).at(0), 4);
    EXPECT_EQ(panel->Feedback<Bytes>(Dve(Kw::Key)).at(0), 8);
    RunFields(5);
    EXPECT_EQ(panel->Read<Bytes>(Aux(5)).at(0), 4);
    EXPECT_EQ(panel->Read<Bytes>(Aux(6)).at(0), 8);
    EXPECT_EQ(panel->Read<Bytes>(Dve(Kw::Fill)).at(0), 4);
}

TEST_F(ExtDveTest, MovingTheVideoSendReleasesTheOldAuxBusAndSwitchesTheNewOne)
{
    StartWith("AuxBusVideo1=5\r\n");
    panel->Set(Dve(Kw::Fill), std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    panel->Set(Dve(Kw::AuxBusVideo1), std::uint8_t{9});
    panel->Set(Aux(5), std::uint8_t{4}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    Locked([] {
        EXPECT_EQ(FindAuxBus(9)->getVideoSource().input, 3);
        EXPECT_EQ(FindAuxBus(5)->getVideoSource().input, 4);
        EXPECT_EQ(Object().State().fill.input, 3);
        EXPECT_EQ(Object().Environment().auxBusVideo1, 9);
    });
}

// The environment area put back whole hands the device the aux buses that it names, and takes back those that
// it names no longer, which are then the operator's alone.
TEST_F(ExtDveTest, TheEnvironmentAreaPutBackWholeHandsTheDeviceTheAuxBusesThatItNames)
{
    constexpr _TCmdDestObj kDve{kExtDveCd, 1};
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set(Dve(Kw::Fill), std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    test::TftpPeer client;
    const std::string named = client.Get("/envir_mf.bin").value();
    panel->Set(Dve(Kw::AuxBusVideo1), std::uint8_t{9});
    panel->Set(Dve(Kw::AuxBusKey1), std::uint8_t{0});
    Locked([&] { ASSERT_EQ(FindAuxBus(9)->GetUser(), kDve); });

    ASSERT_TRUE(client.Put("/envir_mf.bin", named));
    RunFields(3);
    Locked([&] {
        EXPECT_EQ(Object().Environment().auxBusVideo1, 5);
        EXPECT_EQ(FindAuxBus(5)->GetUser(), kDve);
        EXPECT_EQ(FindAuxBus(6)->GetUser(), kDve);
        EXPECT_EQ(FindAuxBus(9)->GetUser(), _TCmdDestObj{});
    });
    panel->Set(Aux(9), std::uint8_t{4}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    RunFields(3);
    Locked([] { EXPECT_EQ(Object().State().fill.input, 3); });
    panel->Set(Aux(5), std::uint8_t{7}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    RunFields(3);
    Locked([] { EXPECT_EQ(Object().State().fill.input, 7); });
}

TEST_F(ExtDveTest, ABankOutputAsFillBringsItsKeyAndAnUnkeyedOutputLeavesTheKey)
{
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set(Dve(Kw::Key), std::uint8_t{9}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    panel->Set(Dve(Kw::Fill), std::uint8_t{0xFF}, std::uint8_t{1}, std::uint8_t{0x21}, std::uint8_t{1});
    EXPECT_EQ(panel->Read<Bytes>(Dve(Kw::Key)), (Bytes{0xFF, 1, 0x21, 2}));
    panel->Set(Dve(Kw::Fill), std::uint8_t{0xFF}, std::uint8_t{1}, std::uint8_t{0x01}, std::uint8_t{1});
    EXPECT_EQ(panel->Read<Bytes>(Dve(Kw::Key)).at(0), kWhiteInput);
}

// The lists of external fills and keys answer a read, go out as feedback after a set and are checked like
// every setting: only a set carries the count that must lie between 1 and 7.
TEST_F(ExtDveTest, TheExternalFillAndKeyListsAnswerReadsFeedbackAndChecks)
{
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    for (const Kw keyword : {Kw::ExtFill, Kw::ExtKey}) {
        SCOPED_TRACE(static_cast<int>(keyword));
        const Bytes list{2, 3, 0, 0, 0, 4, 0, 0, 0};
        panel->Forget();
        panel->Set(Dve(keyword), list);
        RunFields(3);
        EXPECT_FALSE(panel->Heard(Dve(keyword)).empty()) << "the feedback of the set";
        EXPECT_EQ(panel->Read<Bytes>(Dve(keyword)), list);
        panel->Set(Dve(keyword), Bytes{0, 5, 0, 0, 0});
        panel->Set(Dve(keyword), Bytes{8, 5, 0, 0, 0});
        EXPECT_EQ(panel->Read<Bytes>(Dve(keyword)), list) << "a count of 0 or above 7 changes nothing";
        Locked([&] { EXPECT_EQ(CheckKeyword(Object(), static_cast<std::uint8_t>(keyword)), CHK_OK); });
    }
}

TEST_F(ExtDveTest, ItsSessionSendsActivationAndOneControlMessagePerTickOfChange)
{
    Boot();
    test::FrameworkPeer::Session* session = OpenSession(Kw::Type, Kw::Port, 3, "/dve/unit");
    ASSERT_NE(session, nullptr);
    EXPECT_THAT(session->data, ElementsAre(Bytes{2, 3}, Bytes{3, 9, 0}, Bytes{3, 8, 0, 0}));

    session->data.clear();
    Locked([] {
        Object().TransControl(100);
        Object().TransControl(200);
        Object().UpdateControlCmd();
        Object().UpdateControlCmd();
    });
    framework->Settle();
    // 32767 - 200 = 0x7F37
    EXPECT_THAT(session->data, ElementsAre(Bytes{3, 8, 0x37, 0x7F}));
}

// The effect number and the control amount are no file's settings, yet they live in the frame's state.
TEST_F(ExtDveTest, ItsEffectNumberAndControlAmountSurviveARestart)
{
    Boot();
    panel->Set(Dve(Kw::EffectNo), std::uint8_t{7});
    panel->Set(Dve(Kw::Control), test::I16(0x1234));
    RunSeconds(1);
    Restart();
    EXPECT_EQ(panel->Read(Dve(Kw::EffectNo)), 7);
    EXPECT_EQ(panel->Read<std::int16_t>(Dve(Kw::Control)), 0x1234);
}

TEST_F(ExtDveTest, ARemoteNumberBelowZeroIsStoredAsItCameAndKeptByTheCheck)
{
    Boot();
    panel->Set(Dve(Kw::EffectAssign), std::uint8_t{4}, std::uint8_t{0xFF});
    const std::vector<Bytes> answers = panel->ReadAll(Dve(Kw::EffectAssign));
    ASSERT_EQ(answers.size(), 99U);
    EXPECT_EQ(answers[4], (Bytes{4, 0xFF, 0xFF}));

    Locked([] { Object().CheckStateData(Setting::Application); });
    EXPECT_EQ(panel->ReadAll(Dve(Kw::EffectAssign))[4], (Bytes{4, 0xFF, 0xFF}));
}

TEST_F(ExtDveTest, AMemoryRecallKeepsTheSourcesAndTakesMarksOnlyFromARecordThatHoldsThem)
{
    Boot();
    panel->Set(Dve(Kw::Fill), std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    TExtDveOperational saved{};
    saved.fill = {9};
    saved.control = 1234;
    saved.vtr.inMarkValid = 1;
    Locked([&] {
        CExtDve& dve = Object();
        dve.RecallExtra(BytesOf(saved).first(100), 0);
        EXPECT_EQ(dve.State().fill.input, 3);
        EXPECT_EQ(dve.State().control, 1234);
        EXPECT_EQ(dve.State().vtr.inMarkValid, 0);
        dve.RecallExtra(BytesOf(saved), 0);
        EXPECT_EQ(dve.State().vtr.inMarkValid, 1);
    });
}

TEST_F(ExtDveTest, TheUnitsPanelDrivesTheMappedAuxBusAndHearsEachAnswerAlone)
{
    Boot();
    panel->Set(Dve(Kw::AuxBusMapping), std::uint8_t{3}, std::uint8_t{9});
    test::FrameworkPeer::Session* session = OpenSession(Kw::CtrlType, Kw::CtrlPort, 4, "/auxctl/unit");
    ASSERT_NE(session, nullptr);
    Locked([] {
        TAppSet* settings = FindAppSet(Object().GetApplication());
        ASSERT_NE(settings, nullptr);
        settings->EditEnable = 1;
        Object().InitApplicationSettings();
    });
    // A set of aux bus 3 to input 6, as the unit's panel sends it.
    framework->SendData(session->number, Bytes{0x08, 0x27, 0x10, 3, 1, 6, 0, 0, 0});
    Locked([] { EXPECT_EQ(FindAuxBus(9)->getVideoSource().input, 6); });

    session->data.clear();
    framework->SendData(session->number, Bytes{0x08, 0x63, 0x13, 2, 12});
    ASSERT_EQ(session->data.size(), 99U);
    EXPECT_EQ(session->data.front().at(0), 0x08);
    EXPECT_EQ(session->data.front().at(2), kExtDveCd);
    EXPECT_EQ(session->data.front().at(3), 1);
}

// The transitions read the unit's returns and delay from the object; an input that carries a return passes
// its tally on to the sends, as far as the tally setting lets it.
TEST_F(ExtDveTest, ItsReturnsReachTheTransitionsAndTheirTallyLightsTheSendsSources)
{
    StartWith("VideoInput=10\r\nKeyInput=11\r\nDelay=8\r\nAuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    Locked([] {
        CResourceHandler handler;
        handler.Init({Cd::PP, BankCo::Transi});
        handler.SetEffectParameter();
        const CEffectParameter& video =
            *handler.GetEffectReceiver(RECEIVER_EXT_DVE1)->GetEffectParameter(CEffectReceiver::kVideo);
        EXPECT_EQ(video.GetDelay(), 8);
        EXPECT_EQ(video.GetReturnVideo(), 10);
        EXPECT_EQ(video.GetReturnKey(), 11);
    });
    panel->Set(Dve(Kw::Fill), _TVideoInputNumber{3});
    panel->Set(Dve(Kw::Key), _TVideoInputNumber{4});
    // The return on air or not, and whether the send's source is then red: the aux bus's own tally is
    // its owner's to pass, unless the unit is tallied outside only.
    const struct
    {
        std::uint8_t tally;
        std::uint8_t program;
        bool fillOnAir;
    } cases[] = {{TExtDveEnvironment::Intern, 10, true},
                 {TExtDveEnvironment::Intern, 1, false},
                 {TExtDveEnvironment::ExternOnly, 10, false},
                 {TExtDveEnvironment::ExternOnly, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.tally) << " " << int(c.program));
        panel->Set(Dve(Kw::Tally), c.tally);
        panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{c.program});
        const Bytes red = RedTally();
        EXPECT_TRUE(Lit(red, c.program));
        EXPECT_EQ(Lit(red, 3), c.fillOnAir);
        EXPECT_EQ(Lit(red, 4), c.fillOnAir) << "the key return counts as on air with the unit";
    }
}

// An aux bus that an outside tally puts on air: for "Intern" and "Extern" the DVE takes over the send's tally
// and lights its source only while its return is on air; for "ExternOnly" the aux bus passes its own tally.
TEST_F(ExtDveTest, ASendPutOnAirFromOutsideIsTalliedAsTheSettingSays)
{
    StartWith("VideoInput=10\r\nKeyInput=11\r\nAuxBusVideo1=5\r\n");
    panel->Set(Dve(Kw::Fill), _TVideoInputNumber{3});
    const int auxPlace = FindTallyPlace({kAuxBusCd, 5}, kTallyWholeObject);
    ASSERT_GE(auxPlace, 0);
    ASSERT_LT(auxPlace, kTallySeedCount);
    panel->Set({kTallyOverAll, TallyKeyword::TallyInIndex}, 0, auxPlace, 1);
    const struct
    {
        std::uint8_t tally;
        std::uint8_t program;
        bool fillOnAir;
    } cases[] = {{TExtDveEnvironment::Intern, 1, false},    {TExtDveEnvironment::Intern, 10, true},
                 {TExtDveEnvironment::Extern, 1, false},    {TExtDveEnvironment::Extern, 10, true},
                 {TExtDveEnvironment::ExternOnly, 1, true}, {TExtDveEnvironment::ExternOnly, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tally " << int(c.tally) << " program " << int(c.program));
        panel->Set(Dve(Kw::Tally), c.tally);
        panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{c.program});
        EXPECT_EQ(Lit(RedTally(), 3), c.fillOnAir);
    }
}

// The device part's speeds become the unit's transport codes.
TEST_F(ExtDveTest, ItsTransportGoesToTheUnitAsPlayStopAndSpeedCodes)
{
    Boot();
    test::FrameworkPeer::Session* session = OpenSession(Kw::Type, Kw::Port, 3, "/dve/unit");
    ASSERT_NE(session, nullptr);
    // Speeds in hundredths of normal speed, and the code that each one sends.
    const struct
    {
        int hundredths;
        std::uint8_t code;
    } speeds[] = {{10, 4}, {-10, 4}, {50, 3}, {100, 3}, {120, 6}, {-50, 5}, {-100, 5}, {-120, 7}};
    for (const auto& speed : speeds) {
        SCOPED_TRACE(speed.hundredths);
        session->data.clear();
        // Five thousand and the speed, written as hhmm.ssff.
        const int number = 500000 + speed.hundredths;
        TBinaryTime value;
        value.hours = static_cast<std::uint8_t>(number / 10000);
        value.minutes = static_cast<std::uint8_t>(number / 100 % 100);
        value.seconds = static_cast<std::uint8_t>(number % 100);
        Locked([&] {
            Object().GetVtrInterface()->TimelineTMC(static_cast<std::uint32_t>(TimelineTmc::Variable), value);
        });
        framework->Settle();
        EXPECT_THAT(session->data, ElementsAre(Bytes{3, speed.code}));
    }
    session->data.clear();
    Locked([] {
        Object().GetVtrInterface()->TimelineTMC(static_cast<std::uint32_t>(TimelineTmc::Play), TBinaryTime{});
        Object().GetVtrInterface()->TimelineTMC(static_cast<std::uint32_t>(TimelineTmc::Stop), TBinaryTime{});
    });
    framework->Settle();
    EXPECT_THAT(session->data, ElementsAre(Bytes{3, 3}, Bytes{3, 4}));
}

// A command of the unit's panel that names its own time is carried out the control delay after it, or, as an
// execution time, one field before that.
TEST_F(ExtDveTest, ATimedCommandFromTheUnitsPanelWaitsForTheControlDelay)
{
    StartWith("CtrlDelay=3\r\n");
    panel->Set(Dve(Kw::AuxBusMapping), std::uint8_t{3}, std::uint8_t{9});
    Locked([] {
        TAppSet* settings = FindAppSet(Object().GetApplication());
        ASSERT_NE(settings, nullptr);
        settings->EditEnable = 1;
        Object().InitApplicationSettings();
    });
    const struct
    {
        bool executionTime;
        int fieldsLater;
        std::uint8_t input;
    } cases[] = {{false, 4, 6}, {true, 1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldsLater);
        const Bytes command{0x08, 0x27, 0x10, 3, 1, c.input, 0, 0, 0};
        Locked([&] {
            const HapContent message{.data = ByteSpan(command),
                                     .timeValid = true,
                                     .executionTime = c.executionTime,
                                     .time = static_cast<std::uint32_t>(os::tickGet())};
            Object().SessionMsgCallback(CExtDve::kAuxCtlSession, message);
        });
        RunFields(c.fieldsLater - 1);
        Locked([&] { EXPECT_NE(FindAuxBus(9)->getVideoSource().input, c.input); });
        RunFields(2);
        Locked([&] { EXPECT_EQ(FindAuxBus(9)->getVideoSource().input, c.input); });
    }
}

// The unit's panel sends one keyword message behind the leading byte. A message behind it is dropped, so that
// nothing passes the map, the enable and the application check; a long-form message is mapped at its own
// address.
TEST_F(ExtDveTest, OnlyTheFirstMessageOfTheUnitsDataIsCheckedMappedAndCarriedOut)
{
    Boot();
    panel->Set(Dve(Kw::AuxBusMapping), std::uint8_t{3}, std::uint8_t{9});
    Locked([] {
        TAppSet* settings = FindAppSet(Object().GetApplication());
        ASSERT_NE(settings, nullptr);
        settings->EditEnable = 1;
        Object().InitApplicationSettings();
    });
    const auto send = [](const Bytes& data) {
        Locked([&] {
            Object().SessionMsgCallback(CExtDve::kAuxCtlSession, HapContent{.data = ByteSpan(data)});
        });
        RunFields(2);
    };
    const auto sourceOf = [](std::uint8_t aux) {
        std::uint8_t input = 0;
        Locked([&] { input = FindAuxBus(aux)->getVideoSource().input; });
        return input;
    };
    const std::uint8_t untouched = sourceOf(5);
    send(Bytes{0x08, 0x27, 0x10, 3, 1, 6, 0, 0, 0, /* behind it */ 0x27, 0x10, 5, 1, 8, 0, 0, 0});
    EXPECT_EQ(sourceOf(9), 6) << "the first message, through the map";
    EXPECT_EQ(sourceOf(5), untouched) << "the second reaches no aux bus";

    send(Bytes{0x08, 0x3F, 7, 0, 0x10, 3, 1, 7, 0, 0, 0});
    EXPECT_EQ(sourceOf(9), 7) << "the long form";
    send(Bytes{0x08, 0x27, 0x10, 3});
    EXPECT_EQ(sourceOf(9), 7) << "a cut message";
}

// The unit's own panel is an editor of the frame: the edit enable of the application lets it set, and the
// enable of the aux panels has no say.
TEST_F(ExtDveTest, TheEditEnableDecidesWhetherTheUnitsPanelMaySet)
{
    Boot();
    panel->Set(Dve(Kw::AuxBusMapping), std::uint8_t{3}, std::uint8_t{9});
    test::FrameworkPeer::Session* session = OpenSession(Kw::CtrlType, Kw::CtrlPort, 4, "/auxctl/unit");
    ASSERT_NE(session, nullptr);
    const struct
    {
        std::uint8_t editEnable;
        std::uint8_t auxPanelEnable;
        std::uint8_t input;
        bool taken;
    } cases[] = {{0, 1, 6, false}, {1, 0, 7, true}, {0, 0, 8, false}, {1, 1, 9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "edit " << int(c.editEnable) << " aux " << int(c.auxPanelEnable));
        panel->Set({kDefaultAppSettings, AppSettingsKeyword::EditEnable}, c.editEnable);
        panel->Set({kDefaultAppSettings, AppSettingsKeyword::AuxCPEnable}, c.auxPanelEnable);
        std::uint8_t before = 0;
        Locked([&] { before = FindAuxBus(9)->getVideoSource().input; });
        framework->SendData(session->number, Bytes{0x08, 0x27, 0x10, 3, 1, c.input, 0, 0, 0});
        RunFields(2);
        Locked([&] { EXPECT_EQ(FindAuxBus(9)->getVideoSource().input, c.taken ? c.input : before); });
    }
}

// A change of the tally setting or of a return lights the sends' sources at once, with no cut to wait for.
TEST_F(ExtDveTest, TheSendsLampsFollowTheTallySettingAndTheReturnsAtOnce)
{
    StartWith("VideoInput=10\r\nKeyInput=11\r\nAuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set(Dve(Kw::Fill), _TVideoInputNumber{3});
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{10});
    ASSERT_TRUE(Lit(RedTally(), 3));

    panel->Set(Dve(Kw::Tally), TExtDveEnvironment::ExternOnly);
    EXPECT_FALSE(Lit(RedTally(), 3)) << "outside tally only";
    panel->Set(Dve(Kw::Tally), TExtDveEnvironment::Intern);
    EXPECT_TRUE(Lit(RedTally(), 3));
    panel->Set(Dve(Kw::VideoIn), std::uint8_t{12});
    panel->Set(Dve(Kw::KeyIn), std::uint8_t{13});
    EXPECT_FALSE(Lit(RedTally(), 3)) << "the returns are no longer on air";
}

// The returns are connectors of the frame: one it lacks keeps the one before.
TEST_F(ExtDveTest, AReturnTheFrameLacksIsRefused)
{
    StartWith("VideoInput=10\r\nKeyInput=11\r\n");
    int inputs = 0;
    Locked([&] { inputs = CSysConfig::GetInstance()->GetSOVecIdx(SysOption::NUM_INPUT); });
    ASSERT_LT(inputs, IN_LAST_EXTERNAL);
    panel->Set(Dve(Kw::VideoIn), std::uint8_t(inputs + 1));
    panel->Set(Dve(Kw::KeyIn), std::uint8_t(inputs));
    EXPECT_EQ(panel->Read<std::uint8_t>(Dve(Kw::VideoIn)), 10);
    EXPECT_EQ(panel->Read<std::uint8_t>(Dve(Kw::KeyIn)), inputs);
}

TEST_F(ExtDveTest, ItsStateShowsTheSourcesTheSettingsAndTheEffectTable)
{
    StartWith("VideoInput=10\r\nAuxBusVideo1=5\r\nCtrlDelay=2\r\n");
    panel->Set(Dve(Kw::Fill), _TVideoInputNumber{3});
    panel->Set(Dve(Kw::EffectIdent), std::uint8_t{1}, "Spin");
    TypeOnConsole(std::string(30, '\n'));
    std::string shown;
    Locked([&] { shown = Capture([] { Object().OnShowState(); }); });
    EXPECT_THAT(shown, testing::AllOf(testing::HasSubstr("----------------- ExtDve state"),
                                      testing::HasSubstr("fill = 00000003"),
                                      testing::HasSubstr("delay = 6, ctrlDelay = 2, tally = 0"),
                                      testing::HasSubstr("videoInput = 10, keyInput = 0"),
                                      testing::HasSubstr("auxBusVideo1 = 5, auxBusKey1 = 0"),
                                      testing::HasSubstr("effect  2: 'Spin'"),
                                      testing::HasSubstr("effect 99: 'EfctNo99'")));
}

}  // namespace
}  // namespace mixer
