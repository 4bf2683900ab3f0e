// The real frame on real time, with the sample plug-in standing in for the protocol module of an aux panel:
// what the object sends reaches the terminal of its port, and what the terminal says reaches the object.
#include "support/frame_process.h"
#include "support/platform_test.h"
#include "support/terminal.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace test {
namespace {

// A session's first message, on the frame's own time: the framework counts as ready after some of its
// tickles, and the session starts then.
bool AwaitStart(FrameProcess& frame, Terminal& terminal, const Terminal::Bytes& prefix)
{
    constexpr int kSessionStartSeconds = 20;
    return frame.Within(kSessionStartSeconds,
                        [&] { return terminal.Await(prefix, FrameProcess::kGlanceMs).has_value(); });
}

TEST(AuxPanelOnATerminal, AKeyOnTheTerminalSwitchesAnAuxBusAndItsLampComesBack)
{
    const TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/flash/appli");
    std::filesystem::copy_file(SAMPLE_PLUGIN, root.Path() + "/flash/appli/sample.12");
    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady());
    ASSERT_TRUE(frame.WaitUntilGranted()) << frame.Output();

    // Delegation 1 selects aux bus 3, key 1 source 5; the type "sample" on port 2.
    frame.Shell("Cmd2 \"01 19 01 08 00 10 10 03 01\"");
    frame.Shell("Cmd2 \"01 19 01 09 00 05\"");
    frame.Shell("Cmd2 \"01 19 01 10 01\"");
    Terminal terminal(root.Path() + "/dev/port2");
    ASSERT_TRUE(terminal.Open());
    frame.Shell("Cmd2 \"01 19 01 02 00 01 06 73 61 6d 70 6c 65\"");
    frame.Shell("Cmd2 \"01 19 01 01 02\"");
    if (!AwaitStart(frame, terminal, {2, 1, 2})) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ADD_FAILURE() << frame.Shell("ShowRseSessionsExt") << frame.Shell("ShowAllCeps")
                      << frame.Shell("Cmd2 \"03 19 01 01\"") << frame.Shell("ModMgrAppShow")
                      << frame.Output();
        return;
    }

    terminal.Send({2, 10, 2, 10});
    terminal.Send({3, 0, 1});
    const auto lamps = terminal.Await({3, 0, 1});
    ASSERT_TRUE(lamps);
    EXPECT_THAT(frame.Shell("Cmd2 \"03 10 03 01\""), testing::HasSubstr("04 10 03 01 05"));
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

// VTR emulation 1 on the terminal of port 2, attached to RAM recorder channel 1: the editor's play, stop and
// cue reach the channel, and the editor hears the emulation announce itself.
TEST(VtrEmulationOnATerminal, TheEditorsPlayStopAndCueDriveTheRecorderChannel)
{
    const TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/flash/appli");
    std::filesystem::copy_file(SAMPLE_PLUGIN, root.Path() + "/flash/appli/sample.12");
    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady());
    ASSERT_TRUE(frame.WaitUntilGranted()) << frame.Output();

    // Enabled, attached to row 22 (RamRec1), the type "sample" on port 2.
    frame.Shell("Cmd2 \"01 47 01 06 01\"");
    frame.Shell("Cmd2 \"01 47 01 04 16\"");
    Terminal terminal(root.Path() + "/dev/port2");
    ASSERT_TRUE(terminal.Open());
    frame.Shell("Cmd2 \"01 47 01 02 00 01 06 73 61 6d 70 6c 65\"");
    frame.Shell("Cmd2 \"01 47 01 01 02\"");
    ASSERT_TRUE(AwaitStart(frame, terminal, {3, 2, 0x21, 1})) << frame.Shell("ShowRseSessionsExt");

    // Within some seconds of the frame's own, which a host that holds the frame up does not use up.
    const auto channelAnswers = [&](const std::string& keyword, const std::string& answer) {
        constexpr int kAnswerSeconds = 5;
        return frame.Within(kAnswerSeconds, [&] {
            if (frame.Shell("Cmd2 \"03 1d 10 " + keyword + "\"").find(answer) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return false;
        });
    };
    terminal.Send({3, 1, 1});
    EXPECT_TRUE(channelAnswers("41", "04 1d 10 41 01")) << "play";
    EXPECT_TRUE(terminal.Await({3, 3, 4, 2, 0, 0, 0})) << "the editor hears the motion play";
    terminal.Send({3, 1, 0});
    EXPECT_TRUE(channelAnswers("41", "04 1d 10 41 00")) << "stop";
    terminal.Send({3, 2, 1, 0x04, 0x03, 0x02, 0x01});
    EXPECT_TRUE(channelAnswers("45", "01 02 03 04")) << "a cue to 01:02:03:04";
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

}  // namespace
}  // namespace test
