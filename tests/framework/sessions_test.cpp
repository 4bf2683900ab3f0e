// A plug-in's whole road: found, listed, loaded, started, and speaking for its sessions.
#include "framework/apps/basic_app_ifc.h"
#include "framework/csm/csm_pool.h"
#include "framework/modules/module_descriptor.h"
#include "framework/serial/protocol_drv.h"
#include "framework/serial/smpte_cep.h"
#include "platform/kernel/clock.h"
#include "platform/sim/serial_peer.h"
#include "support/framework/framework_test.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;
using Result = wire::HapSessionResult;

constexpr const char* kConfig = "/sample/frames";

class Sessions : public FrameworkTest
{
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        Install(SAMPLE_PLUGIN, "/flash/appli/sample.12");
    }
};

TEST_F(Sessions, APlugInIsListedAtStartAndLoadedByItsFirstSession)
{
    Boot();
    EXPECT_THAT(host.ListProtocols(), IsSupersetOf({kConfig, "/sample/deaf"}));
    EXPECT_EQ(os::moduleFindByName("sample.12"), nullptr);

    ASSERT_TRUE(host.StartSession(1, "/Sample/FRAMES", {1}));
    EXPECT_NE(os::moduleFindByName("sample.12"), nullptr);

    const std::uint32_t before = os::tickGet();
    ASSERT_TRUE(host.StartSession(2, kConfig, {2}));
    EXPECT_LT(os::tickGet() - before, 60U);
    EXPECT_THAT(Shell("ShowAllCeps"), HasSubstr("/app/sample/frames/sess1"));
    EXPECT_THAT(Shell("ShowPortDrv"), HasSubstr("    2  SAMPLE_DRIVER"));
}

using LateSessions = FrameworkTest;

// The folders are read at the start; a plug-in copied in afterwards is found when a session or a list asks.
TEST_F(LateSessions, APlugInCopiedInAfterTheStartIsLoadedByItsSessionAndListed)
{
    Boot();
    EXPECT_EQ(host.RequestSession(1, kConfig, {1}), (SessionReply{0, Result::NotInstalled}));
    Install(SAMPLE_PLUGIN, "/flash/appli/sample.12");
    TakeLog();
    ASSERT_TRUE(host.StartSession(1, kConfig, {1}));
    EXPECT_THAT(TakeLog(),
                HasSubstr("/sample/frames: the module sample.12 came after the start, and is taken now"));

    WriteFile("/flash/appli/other.1", RSE_MODULE_MARKER "/other/late#/app#/app/other#1#today##");
    EXPECT_THAT(host.ListProtocols(), IsSupersetOf({kConfig, "/other/late"}));
}

TEST_F(Sessions, DataTravelsBetweenHostAndDeviceWhileTheSessionLives)
{
    os::sim::SerialPeer device(3);
    Boot();
    ASSERT_TRUE(host.StartSession(7, kConfig, {9, 3}));
    EXPECT_EQ(device.Settings().baudRate, 38400);
    EXPECT_EQ(device.Settings().parity, 1);

    host.SendData(7, {0x20, 0x01});
    RunFields(4);
    EXPECT_THAT(device.Receive(), ElementsAre(2, 0x20, 0x01));
    device.Send(Bytes{3, 'a', 'b', 'c', 1, 'd'});
    RunFields(4);
    EXPECT_THAT(host.TakeData(7), ElementsAre(Bytes{'a', 'b', 'c'}, Bytes{'d'}));

    ASSERT_TRUE(host.Deactivate(7));
    host.SendData(7, {0x20, 0x00});
    RunFields(4);
    EXPECT_TRUE(device.Receive().empty());

    ASSERT_TRUE(host.Terminate(7));
    EXPECT_EQ(rse::CProtocolDrv::GetInstance(3), nullptr);
    EXPECT_FALSE(host.Activate(7));
}

// The sample line is framed by length bytes only; a pause ends a message that never got its bytes.
TEST_F(Sessions, TheSampleLineFindsItsStepAgainAfterAPause)
{
    os::sim::SerialPeer device(3);
    Boot();
    ASSERT_TRUE(host.StartSession(7, kConfig, {3}));
    device.Send(Bytes{9, 'a', 'b'});
    RunFields(10);
    device.Send(Bytes{0, 2, 'o', 'k'});
    RunFields(4);
    EXPECT_THAT(host.TakeData(7), ElementsAre(Bytes{'o', 'k'}));
}

TEST_F(Sessions, EveryRefusalCarriesItsReason)
{
    WriteFile("/flash/appli/broken.1", RSE_MODULE_MARKER "/sample/broken#/app#/app/broken#1#today##");
    Boot();
    EXPECT_EQ(host.RequestSession(1, "/sample/absent", {1}), (SessionReply{0, Result::NotInstalled}));
    EXPECT_EQ(host.RequestSession(1, "/sample/broken", {1}), (SessionReply{0, Result::NoStartRoutine}));
    EXPECT_EQ(host.RequestSession(1, "/sample/deaf", {1}), (SessionReply{0, Result::NoEndPoint}));

    // The table is full after six sessions. The application's refusal comes back with the number it was
    // given.
    for (std::uint8_t session = 1; session <= 6; ++session) {
        ASSERT_TRUE(host.StartSession(session, kConfig, {session})) << int{session};
    }
    EXPECT_EQ(host.RequestSession(7, kConfig, {1}), (SessionReply{7, Result::NoResources}));
    EXPECT_THAT(Shell("ShowAllCeps"), Not(HasSubstr("sess6")));
    EXPECT_FALSE(host.Activate(7));

    const auto unterminated =
        host.Ask(wire::HapType::Config, wire::HapCode::RequestSession, 1, {4, '/', 's'});
    ASSERT_TRUE(unterminated);
    EXPECT_THAT(unterminated->params, ElementsAre(0, 3));
}

// An application whose factory makes no object refuses the session, and says so.
TEST_F(Sessions, ASessionWithoutAnObjectIsRefusedAndLogged)
{
    Boot();
    const auto none = []() -> rse::CBasicAppObj* { return nullptr; };
    auto* const application = new rse::CBasicAppIfc(none, 2, "/app/sample/deaf", 0, "tNoObjects");
    RunFields(2);
    TakeLog();
    EXPECT_EQ(host.RequestSession(4, "/sample/deaf", {1}), (SessionReply{4, Result::NoResources}));
    EXPECT_THAT(TakeLog(),
                HasSubstr("/app/sample/deaf: the plug-in made no object for session 4, which is refused"));
    EXPECT_THAT(Shell("ShowAllCeps"), Not(HasSubstr("/app/sample/deaf/sess")));
    EXPECT_FALSE(host.Activate(4));
    delete application;
}

TEST_F(Sessions, DataThatCannotBeSentDoesNotKeepItsPoolMessage)
{
    Boot();
    ASSERT_TRUE(host.StartSession(1, kConfig, {}));
    for (int i = 0; i < 100; ++i) {
        host.SendData(1, {1});
        RunFields(1);
    }
    RunFields(2);
    EXPECT_EQ(rse::NumOfMsgsInUse(), 0);
    EXPECT_THAT(TakeLog(), HasSubstr("SendMsg failed"));
}

TEST_F(Sessions, TwoHundredStartsAndStopsLeaveNothingBehind)
{
    Boot();
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(host.StartSession(1, kConfig, {1, 2})) << round;
        host.SendData(1, {1, 2, 3});
        ASSERT_TRUE(host.Terminate(1)) << round;
    }
    EXPECT_EQ(rse::NumOfMsgsInUse(), 0);
    EXPECT_EQ(rse::SmpteCep::GetNumActiveCeps(), 0U);
    EXPECT_THAT(Shell("ShowAllCeps"), Not(HasSubstr("sess")));
}

}  // namespace
}  // namespace test
