#include "mixer/devices/external_dve/ext_dve.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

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

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(ExtDveTest, TheFillReachesItsAuxBus)
{
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set(Dve(Kw::Fill), std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    EXPECT_EQ(panel->Read<Bytes>(Aux(5)).at(0), 3);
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

TEST_F(ExtDveTest, ABankOutputAsFillBringsItsKeyAndAnUnkeyedOutputLeavesTheKey)
{
    StartWith("AuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    panel->Set(Dve(Kw::Key), std::uint8_t{9}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0});
    panel->Set(Dve(Kw::Fill), std::uint8_t{0xFF}, std::uint8_t{1}, std::uint8_t{0x21}, std::uint8_t{1});
    EXPECT_EQ(panel->Read<Bytes>(Dve(Kw::Key)), (Bytes{0xFF, 1, 0x21, 2}));
    panel->Set(Dve(Kw::Fill), std::uint8_t{0xFF}, std::uint8_t{1}, std::uint8_t{0x01}, std::uint8_t{1});
    EXPECT_EQ(panel->Read<Bytes>(Dve(Kw::Key)).at(0), kWhiteInput);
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
        settings->AuxEnable = 1;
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

}  // namespace
}  // namespace mixer
