// The program as a user meets it, on real time.

#include "support/frame_process.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

class FrameTest : public testing::Test
{
protected:
    static void ExpectRefusal(const std::vector<std::string>& options, const std::string& reason)
    {
        std::vector<std::string> command{FrameProcess::Program()};
        command.insert(command.end(), options.begin(), options.end());
        ChildProcess frame(command);
        EXPECT_THAT(frame.Wait(), testing::AnyOf(1, 2)) << reason;
        EXPECT_THAT(frame.Output(), testing::MatchesRegex("frame: [^\n]*" + reason + "[^\n]*\n"));
    }

    TemporaryFolder m_folder;
    std::string m_root = m_folder.Path() + "/new/root";
    std::string m_address = FrameProcess::UniqueAddress();
};

TEST_F(FrameTest, AnswersHelpAndVersion)
{
    for (const auto& [option, answer] :
         {std::pair{"--help", "--tftp-peer-port"}, {"--version", "frame 1."}}) {
        ChildProcess frame({FrameProcess::Program(), option});
        EXPECT_EQ(frame.Wait(), 0);
        EXPECT_THAT(frame.Output(), HasSubstr(answer));
    }
}

TEST_F(FrameTest, RefusesWhatItCannotUseInOneLine)
{
    std::ofstream(m_folder.Path() + "/file");
    ExpectRefusal({"--colour"}, "--colour");
    ExpectRefusal({"--address", "127.0.0"}, "--address");
    ExpectRefusal({"--tftp-port", "70000"}, "--tftp-port");
    ExpectRefusal({"--root", m_folder.Path() + "/file/root"}, "cannot use the folder");
}

TEST_F(FrameTest, FurnishesItsRootRunsTheShellAndStopsOnExit)
{
    FrameProcess frame(m_root, m_address);
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    EXPECT_THAT(frame.Output(), testing::AllOf(HasSubstr(m_root), HasSubstr(m_address)));
    EXPECT_THAT(frame.Shell("ls \"/flash\""), testing::AllOf(HasSubstr("appli\n"), HasSubstr("drv\n")));
    EXPECT_THAT(frame.Shell("nonsense"), HasSubstr("undefined symbol: nonsense"));
    frame.Send("exit\n");
    EXPECT_EQ(frame.Wait(), 0) << frame.Output();
    EXPECT_THAT(frame.Output(), Not(HasSubstr("did not shut down")));
}

TEST_F(FrameTest, RunsOnAfterItsInputEndsUntilASignalComes)
{
    FrameProcess frame(m_root, m_address);
    frame.CloseInput();
    ASSERT_TRUE(frame.WaitFor("End of input")) << frame.Output();
    EXPECT_EQ(frame.Wait(300), -1);
    frame.Signal(SIGINT);
    EXPECT_EQ(frame.Wait(), 0) << frame.Output();
}

TEST_F(FrameTest, StopsCleanlyInTheMiddleOfStarting)
{
    FrameProcess frame(m_root, m_address);
    ASSERT_TRUE(frame.WaitFor(m_address)) << frame.Output();
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

TEST_F(FrameTest, ResetStartsItAgainWithItsRamDiskAndItsInput)
{
    FrameProcess frame(m_root, m_address);
    frame.Send("echo \"kept over the reset\" > /ramdisk/note\nreboot\ncopy \"/ramdisk/note\"\n");
    EXPECT_TRUE(frame.WaitFor("after a reset")) << frame.Output();
    EXPECT_TRUE(frame.WaitFor("kept over the reset")) << frame.Output();
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

TEST_F(FrameTest, TwoRunSideBySideButShareNeitherRootNorAddress)
{
    const std::string otherRoot = m_folder.Path() + "/other";
    const std::string otherAddress = FrameProcess::UniqueAddress(1);
    FrameProcess first(m_root, m_address);
    ASSERT_TRUE(first.WaitUntilReady()) << first.Output();
    ExpectRefusal({"--root", m_root, "--address", otherAddress}, "another frame");
    ExpectRefusal({"--root", otherRoot, "--address", m_address}, "cannot listen");

    FrameProcess second(otherRoot, otherAddress);
    ASSERT_TRUE(second.WaitUntilReady()) << second.Output();
    EXPECT_THAT(first.Shell("sysClkRateGet"), HasSubstr("value = "));
    EXPECT_THAT(second.Shell("sysClkRateGet"), HasSubstr("value = "));
    first.Signal(SIGTERM);
    EXPECT_EQ(second.Stop(), 0) << second.Output();
    EXPECT_EQ(first.Wait(), 0) << first.Output();
}

}  // namespace
}  // namespace test
