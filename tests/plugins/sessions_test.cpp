// What the three plug-ins have in common: being found and loaded, and sessions that come and go.
#include "framework/csm/csm_pool.h"
#include "framework/serial/smpte_cep.h"
#include "plugins/plugin_test.h"
#include "support/frame_process.h"

namespace test {
namespace {

using testing::Not;
using Result = wire::HapSessionResult;
using PluginSessions = PluginTest;

TEST_F(PluginSessions, AreListedAtStartAndLoadedByTheirFirstSession)
{
    EXPECT_THAT(host.ListProtocols(), testing::UnorderedElementsAre(kOdetics, kAmp, kAutomation, kRouter));
    // One row for each module. kOdetics has no row, since RB7175 serves it along with kAmp.
    const struct
    {
        const char *config, *file, *start;
        std::uint8_t sessions;
        Result whenFull;
    } plugins[] = {{kAmp, "RB7175.687", "RB7175_V687Start", 4, Result::NoResources},
                   {kAutomation, "RB7176.652", "RB7176_V652Start", 2, Result::NoResources},
                   {kRouter, "RB7160.689", "RB7160_V689Start", 2, Result::NotOpened}};
    for (const auto& [config, file, start, sessions, whenFull] : plugins) {
        EXPECT_EQ(os::moduleFindByName(file), nullptr);
        for (std::uint8_t session = 1; session <= sessions; ++session) {
            // Each session takes the port of its own number. Port 6 is then still unused, so the
            // refusal below comes from the number of sessions and not from a busy port.
            ASSERT_TRUE(host.StartSession(session, config, {session})) << config;
        }
        EXPECT_NE(os::moduleFindByName(file), nullptr);
        EXPECT_EQ(host.RequestSession(9, config, {6}), (SessionReply{9, whenFull}));
        EXPECT_THAT(Shell(start), HasSubstr("already started"));
        // The next row opens the same session numbers on the same ports, so these have to be gone
        // first.
        for (std::uint8_t session = 1; session <= sessions; ++session) {
            ASSERT_TRUE(host.Terminate(session)) << config;
        }
    }
}

TEST_F(PluginSessions, TwoHundredStartsAndStopsOfEachLeaveThePoolWhole)
{
    // The sessions on no port cannot send at all.
    const Bytes ports[] = {{kPort}, {}};
    // The termination follows these with no RunFields between, so it can meet requests that are
    // still being worked on.
    const Bytes requests[] = {{3, 0, 'C'}, {9, 5, 0, 0, 0, 0}, {2, 0x14, 0, 1, 0, 0x00, 0x96, 0, 0}};
    for (int round = 0; round < 200; ++round) {
        for (const char* config : {kOdetics, kRouter, kAmp, kAutomation}) {
            ASSERT_TRUE(host.StartSession(kSession, config, ports[round % 2])) << config << round;
            for (const Bytes& request : requests) {
                host.SendData(kSession, request);
            }
            ASSERT_TRUE(host.Terminate(kSession)) << config << round;
            host.TakeData(kSession);
        }
    }
    // Messages still on their way get a few fields to be released before the pool is counted.
    RunFields(5);
    EXPECT_EQ(rse::NumOfMsgsInUse(), 0);
    EXPECT_EQ(rse::SmpteCep::GetNumActiveCeps(), 0U);
    EXPECT_THAT(Shell("ShowAllCeps"), Not(HasSubstr("sess")));
}

TEST_F(PluginSessions, TheStopRoutinesFreeThePorts)
{
    ASSERT_TRUE(host.StartSession(1, kOdetics, {1}));
    ASSERT_TRUE(host.StartSession(2, kAmp, {2}));
    ASSERT_TRUE(host.StartSession(3, kRouter, {3}));
    // This one stop ends the Odetics session and the Amp session; the next ends the router's.
    Shell("RB7175_V687Stop");
    Shell("StopXBarIdentNrx");
    RunFields(2000);
    EXPECT_EQ(rse::SmpteCep::GetNumActiveCeps(), 0U);
    EXPECT_EQ(rse::NumOfMsgsInUse(), 0);

    Shell("RB7175_V687Start");
    // The ports change hands: Amp takes the one that Odetics held, and the router the one that Amp
    // held. A port that was not released would refuse its new session.
    EXPECT_TRUE(host.StartSession(4, kAmp, {1}));
    EXPECT_TRUE(host.StartSession(5, kRouter, {2}));
}

TEST(RealFrame, InstallsListsAndLoadsItsPlugIns)
{
    // The frame runs as a process of its own in a fresh folder, so the test judges it by its shell
    // output and its exit code.
    const TemporaryFolder root;
    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady());
    ASSERT_TRUE(frame.WaitUntilGranted()) << frame.Output();

    // The configurations are listed before the loader is started, the drivers after it.
    const std::string listed = frame.Shell("ModMgrAppShow");
    frame.Shell("StartLoader");
    const std::string drivers = frame.Shell("ShowProtocolDrv");
    for (const char* config : {kOdetics, kAmp, kAutomation, kRouter}) {
        EXPECT_THAT(listed, HasSubstr(config));
    }
    for (const char* driver : {"OSONY_OUT_DRV_V687", "DRANVOLE_DRIVER_V652", "XBAR_IN_DRIVER_V1.0"}) {
        EXPECT_THAT(drivers, HasSubstr(driver));
    }
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

}  // namespace
}  // namespace test
