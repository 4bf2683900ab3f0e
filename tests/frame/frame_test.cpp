// The program as a user meets it, on real time.

#include "support/frame_process.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Runs the program as a child process and judges it from outside, by its output, its exit code and
// the shell commands it answers.
class FrameTest : public testing::Test
{
protected:
    // The reason becomes part of a regular expression that must match the whole output. Its
    // wildcards do not cross a line break, so a second line fails the test as surely as a missing
    // reason.
    static void ExpectRefusal(const std::vector<std::string>& options, const std::string& reason)
    {
        std::vector<std::string> command{FrameProcess::Program()};
        command.insert(command.end(), options.begin(), options.end());
        ChildProcess frame(command);
        EXPECT_THAT(frame.Wait(), testing::AnyOf(1, 2)) << reason;
        EXPECT_THAT(frame.Output(), testing::MatchesRegex("frame: [^\n]*" + reason + "[^\n]*\n"));
    }

    TemporaryFolder m_folder;
    // Neither new nor root exists yet, so the program has to make both. The initialiser reads
    // m_folder, which must stay declared above it.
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
    // An empty regular file. The last case asks for a root beneath it, which fails whatever rights
    // the user running the tests has.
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
    // Waits for the address to appear and not for readiness, so that the stop can arrive while
    // start-up is still under way.
    ASSERT_TRUE(frame.WaitFor(m_address)) << frame.Output();
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

TEST_F(FrameTest, ResetStartsItAgainWithItsRamDiskAndItsInput)
{
    FrameProcess frame(m_root, m_address);
    // The three lines go in at once. The copy stands behind the reboot, so it is left for the
    // restarted program, and its output needs both the unread input and the file to survive.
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
    // Each refused run shares one thing with the first and differs in the other, so the two
    // reasons cannot hide each other.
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

// A test that stops its child plays a host that stalls the frame. Meanwhile whoever started the test runner
// may go away, which leaves the runner's process group with no parent in another group of the session: the
// kernel hangs up such a group when it holds a stopped process, and the child must not be in it. Here a
// runner with a group of its own stops its child, and the runner's parent then leaves.
TEST(ChildProcessTest, AStoppedChildOutlivesTheGroupOfItsRunnerLosingItsLastParent)
{
    constexpr int kPatienceMs = 60'000;
    // The runner reports through the first pipe and waits at the second for its word to go on; its
    // parent waits at the third for its word to leave. Close-on-exec keeps the sleep program from
    // holding an end open, which would hide the runner's death from a reader.
    int report[2];
    int goOn[2];
    int leave[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(goOn, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(leave, O_CLOEXEC), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        close(report[0]);
        close(goOn[1]);
        close(leave[1]);
        if (fork() == 0) {
            close(leave[0]);
            // With a group of its own, the runner has its parent in another group of the same
            // session, so the group is orphaned when that parent exits and not before.
            setpgid(0, 0);
            char word = 'n';
            {
                // The inner block destroys the child object before the _exit below, which runs no
                // destructors.
                ChildProcess child({"sleep", "600"});
                child.Signal(SIGSTOP);
                for (int waited = 0; !child.Stopped() && waited < kPatienceMs; waited += 10) {
                    poll(nullptr, 0, 10);
                }
                word = 's';
                if (write(report[1], &word, 1) == 1 && read(goOn[0], &word, 1) == 1) {
                    word = child.Running() && child.Stopped() ? 'y' : 'n';
                }
            }
            const bool told = write(report[1], &word, 1) == 1;
            _exit(told ? 0 : 1);
        }
        char word = 0;
        _exit(read(leave[0], &word, 1) == 1 ? 0 : 1);
    }
    close(report[1]);
    close(goOn[0]);
    close(leave[0]);
    // Gives the next byte reported, or '-' after 60 seconds of silence or at the end of the pipe.
    // This process closed its own writing end above, as otherwise that end would never be seen.
    const auto heard = [&report] {
        pollfd descriptor{report[0], POLLIN, 0};
        char word = 0;
        return poll(&descriptor, 1, kPatienceMs) > 0 && read(report[0], &word, 1) == 1 ? word : '-';
    };
    EXPECT_EQ(heard(), 's') << "the child did not stop";
    // The runner's parent has gone, and the kernel has judged the runner's group, once it is waited for.
    const char word = 'x';
    EXPECT_EQ(write(leave[1], &word, 1), 1);
    int status = -1;
    EXPECT_EQ(waitpid(parent, &status, 0), parent);
    // The runner looks at its child again only after this byte, hence after its parent was reaped.
    // The 'y' needs the child both alive and still stopped.
    EXPECT_EQ(write(goOn[1], &word, 1), 1);
    EXPECT_EQ(heard(), 'y') << "the runner or its stopped child was hung up";
    for (const int end : {report[0], goOn[1], leave[1]}) {
        close(end);
    }
}

}  // namespace
}  // namespace test
