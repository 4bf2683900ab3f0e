// A panel on the host's own sockets against the `frame` program, on real time.
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/system_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/host_panel.h"

#include <arpa/inet.h>

namespace mixer {
namespace {

using namespace test;

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

TEST(RealPanel, HearsTheStartConnectsGetsFeedbackAndStaysUntilItFallsSilent)
{
    const TemporaryFolder root;
    const std::string frameAddress = FrameProcess::UniqueAddress(0);
    const std::string panelAddress = FrameProcess::UniqueAddress(1);
    HostPanel panel(panelAddress, frameAddress);
    FrameProcess frame(root.Path(), frameAddress);
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    ASSERT_TRUE(panel.HearStart()) << frame.Output();

    const Bytes identity = Pack(panel.Address(), TestPanel::kControlPanel, "REAL");
    panel.Send({ArgClass::Absolute, System(SystemKeyword::IAmReady),
                Pack(2, 0x50, panel.Address(), identity, inet_addr(frameAddress.c_str()), U32(0), 0)});
    ASSERT_TRUE(panel.Await(System(SystemKeyword::DDPing)));
    panel.Send({ArgClass::Absolute, System(SystemKeyword::ConnectMF), identity});
    ASSERT_TRUE(panel.Await(System(SystemKeyword::ConnectMFAck)));
    panel.Send({ArgClass::Event, System(SystemKeyword::PanelToNormalOperation)});
    ASSERT_TRUE(panel.Await(System(SystemKeyword::BoardSerialNumber)));
    // The application table, the asynchronous inputs and the range of the first and the last aux bus.
    EXPECT_TRUE(panel.AwaitAll({{0x22, 2, 17}, {0x22, 0x11, 1}, {0x10, 1, 15}, {0x10, 48, 15}}));

    const Target phase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};
    panel.Send({ArgClass::Absolute, phase, Pack(I16(321))});
    EXPECT_EQ(panel.Await(phase).value().As<std::int16_t>(), 321);

    // Two unanswered pings would now be enough.
    frame.Shell("DevtabSetPongThreshold 2");
    for (int ping = 0; ping < 3; ++ping) {
        ASSERT_TRUE(panel.Await(System(SystemKeyword::DDPing)));
    }
    EXPECT_THAT(frame.Shell("DevtabShow"), testing::HasSubstr(panelAddress + " "));

    // Silent, it is dropped after six pings; quicker ones save time.
    frame.Shell("DevtabSetPongThreshold 6");
    frame.Shell("DevtabSetPingInterval 3");
    const int answered = panel.PingsSeen();
    panel.SetSilent(true);
    while (frame.Shell("DevtabShow").find(panelAddress + " ") != std::string::npos && panel.Listen()) {
    }
    EXPECT_THAT(frame.Shell("DevtabShow"), testing::Not(testing::HasSubstr(panelAddress + " ")));
    EXPECT_EQ(panel.PingsSeen() - answered, 6);
    EXPECT_EQ(frame.Stop(), 0);
}

}  // namespace
}  // namespace mixer
