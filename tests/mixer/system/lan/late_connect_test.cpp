// A panel that connects before its introduction has reached the frame, while a transition is on air.
#include "mixer/base/logging/error_box.h"
#include "mixer/system/lan/system_message.h"
#include "mixer/system/system_hooks.h"
#include "mixer/video/transition/modes/mode_test.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"

#include <memory>
#include <vector>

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

// Strangers that keep connecting are reported once and then counted: the error log keeps what was written
// before them.
TEST_F(LateConnectTest, AFloodOfUnknownPanelsLeavesTheErrorLogsHistory)
{
    constexpr int kStrangers = 30;
    constexpr int kFloodFields = 300;
    AllowError("anonymous panel connected, type not known");
    AllowError("in GetApplicationNr()");
    AllowError("the report before the flood");
    SYSTEM_ERROR("the report before the flood");
    std::vector<std::unique_ptr<TestPanel>> strangers;
    std::vector<std::string> addresses;
    for (int i = 0; i < kStrangers; ++i) {
        addresses.push_back("127.0.1." + std::to_string(i + 1));
        strangers.push_back(std::make_unique<TestPanel>(addresses.back().c_str()));
    }
    for (int field = 0; field < kFloodFields; ++field) {
        for (int i = 0; i < kStrangers; ++i) {
            strangers[i]->Send(ArgClass::Absolute, kConnect, os::inet_addr(addresses[i].c_str()), 0x10,
                               "FLOOD");
        }
        RunFields(1);
    }
    const auto logs = [] {
        return os::readFile(CErrorBox::kBackupFileName).value_or("") +
               os::readFile(CErrorBox::kLogFileName).value_or("");
    };
    EXPECT_THAT(logs(), testing::HasSubstr("the report before the flood"));
    Shell("ShowErrorBox");
    EXPECT_THAT(logs(), testing::ContainsRegex("    last message repeated [0-9]+ times: SysError in "
                                               "app_control.cpp line [0-9]+ in GetApplicationNr\\(\\): "
                                               "anonymous panel connected"))
        << "the count comes out when the log is shown";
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
