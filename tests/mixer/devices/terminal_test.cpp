// The real frame on real time, with the sample plug-in standing in for the protocol module of an aux panel:
// what the object sends reaches the terminal of its port, and what the terminal says reaches the object.
#include "support/frame_process.h"
#include "support/platform_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

namespace test {
namespace {

// The sample plug-in frames each message with a length byte.
class Terminal
{
public:
    explicit Terminal(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Terminal()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Open() const { return m_fd >= 0; }

    void Send(const std::vector<std::uint8_t>& message)
    {
        std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(message.size())};
        frame.insert(frame.end(), message.begin(), message.end());
        EXPECT_EQ(::write(m_fd, frame.data(), frame.size()), std::ssize(frame));
    }

    // Waits for a frame that begins with `prefix`, for a few seconds.
    std::optional<std::vector<std::uint8_t>> Await(const std::vector<std::uint8_t>& prefix)
    {
        for (int round = 0; round < 500; ++round) {
            std::array<std::uint8_t, 512> bytes{};
            const ssize_t count = ::read(m_fd, bytes.data(), bytes.size());
            if (count > 0) {
                m_pending.insert(m_pending.end(), bytes.begin(), bytes.begin() + count);
            }
            while (!m_pending.empty() && m_pending.size() > m_pending.front()) {
                std::vector<std::uint8_t> frame(m_pending.begin() + 1,
                                                m_pending.begin() + 1 + m_pending.front());
                m_pending.erase(m_pending.begin(), m_pending.begin() + 1 + frame.size());
                if (frame.size() >= prefix.size() &&
                    std::equal(prefix.begin(), prefix.end(), frame.begin())) {
                    return frame;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    int m_fd = -1;
    std::vector<std::uint8_t> m_pending;
};

TEST(AuxPanelOnATerminal, AKeyOnTheTerminalSwitchesAnAuxBusAndItsLampComesBack)
{
    const TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/flash/appli");
    std::filesystem::copy_file(SAMPLE_PLUGIN, root.Path() + "/flash/appli/sample.12");
    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady());
    const std::string granted = "The Host has granted our service request.";
    ASSERT_TRUE(frame.Output().find(granted) != std::string::npos || frame.WaitFor(granted))
        << frame.Output();

    // Delegation 1 selects aux bus 3, key 1 source 5; the type "sample" on port 2.
    frame.Shell("Cmd2 \"01 19 01 08 00 10 10 03 01\"");
    frame.Shell("Cmd2 \"01 19 01 09 00 05\"");
    frame.Shell("Cmd2 \"01 19 01 10 01\"");
    Terminal terminal(root.Path() + "/dev/port2");
    ASSERT_TRUE(terminal.Open());
    frame.Shell("Cmd2 \"01 19 01 02 00 01 06 73 61 6d 70 6c 65\"");
    frame.Shell("Cmd2 \"01 19 01 01 02\"");
    // The framework counts as ready after some of its tickles; the session starts then.
    for (int round = 0; round < 60 && frame.Shell("ShowRseSessions").find("ACTIVATED") == std::string::npos;
         ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const auto configuration = terminal.Await({2, 1, 2});
    if (!configuration) {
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
    const std::string granted = "The Host has granted our service request.";
    ASSERT_TRUE(frame.Output().find(granted) != std::string::npos || frame.WaitFor(granted))
        << frame.Output();

    // Enabled, attached to row 22 (RamRec1), the type "sample" on port 2.
    frame.Shell("Cmd2 \"01 47 01 06 01\"");
    frame.Shell("Cmd2 \"01 47 01 04 16\"");
    Terminal terminal(root.Path() + "/dev/port2");
    ASSERT_TRUE(terminal.Open());
    frame.Shell("Cmd2 \"01 47 01 02 00 01 06 73 61 6d 70 6c 65\"");
    frame.Shell("Cmd2 \"01 47 01 01 02\"");
    for (int round = 0; round < 60 && frame.Shell("ShowRseSessions").find("ACTIVATED") == std::string::npos;
         ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(terminal.Await({3, 2, 0x21, 1})) << frame.Shell("ShowRseSessionsExt");

    const auto channelAnswers = [&](const std::string& keyword, const std::string& answer) {
        for (int round = 0; round < 100; ++round) {
            if (frame.Shell("Cmd2 \"03 1d 10 " + keyword + "\"").find(answer) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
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
