// A panel that connects before its introduction has reached the frame, while a transition is on air.
#include "mixer/system/lan/system_message.h"
#include "mixer/system/system_hooks.h"
#include "mixer/video/transition/modes/mode_test.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"

namespace test {
namespace {

using namespace mixer;

constexpr int kDatagrams = 50;
constexpr int kAutoFrames = 100;

class LateConnectTest : public ModeTest
{
protected:
    static constexpr Target kConnect{kSystemObject, SystemKeyword::ConnectMF};
    static constexpr Target kAck{kSystemObject, SystemKeyword::ConnectMFAck};
};

// The frame waits for such a panel's introduction before it answers. Neither the fields nor the commands
// may stop meanwhile: the mix moves with every tick of the clock, and every datagram is handled at once.
TEST_F(LateConnectTest, TheMixMovesEveryFieldWhileAnUnknownPanelKeepsConnecting)
{
    AllowError("anonymous panel connected, type not known");
    AllowError("in GetApplicationNr()");
    TestPanel stranger{"127.0.0.77"};
    SetAutoTime(kAutoFrames);
    Auto();
    RunFields(1);

    const std::uint32_t start = os::tickGet();
    int level = MixLevel();
    for (int datagram = 0; datagram < kDatagrams; ++datagram) {
        stranger.Send(ArgClass::Absolute, kConnect, os::inet_addr("127.0.0.77"), 0x10, "LATE");
        RunFields(1);
        const int now = MixLevel();
        EXPECT_GT(now, level) << "after datagram " << datagram;
        level = now;
    }
    EXPECT_EQ(os::tickGet() - start, std::uint32_t{kDatagrams});
    EXPECT_LT(level, kFullLevel);

    // One answer for each wait: repeats from the same sender meanwhile are answered with it.
    RunFields(SystemHooks::kWaitForAnnouncementTicks + 1);
    const std::size_t answers = stranger.Heard(kAck).size();
    EXPECT_GE(answers, std::size_t{kDatagrams / SystemHooks::kWaitForAnnouncementTicks});
    EXPECT_LE(answers, std::size_t{kDatagrams / SystemHooks::kWaitForAnnouncementTicks + 1});
}

// An introduction that arrives during the wait counts: the panel joins the default application unreported.
TEST_F(LateConnectTest, APanelThatIntroducesItselfDuringTheWaitIsAnsweredAsKnown)
{
    TestPanel late{"127.0.0.78"};
    late.Send(ArgClass::Absolute, kConnect, os::inet_addr("127.0.0.78"), 0x10, "LATE");
    RunFields(5);
    EXPECT_FALSE(late.HasHeard(kAck));
    late.Announce();
    EXPECT_TRUE(late.Await(kAck, SystemHooks::kWaitForAnnouncementTicks));
}

}  // namespace
}  // namespace test
