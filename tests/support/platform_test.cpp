/*
 * Runs tests against the platform on a virtual clock and keeps its console output in one
 * process-wide string. Setting up redirects the console before the platform starts, so boot output
 * is collected too, and restarts reuse the same configuration and root with a new start cause.
 * Running fields, capturing output and shell lines happen in the calling test's task, so they need
 * a started platform. File helpers go through the platform's own calls and report failures to the
 * test.
 */
#include "support/platform_test.h"

#include "platform/io/channel.h"
#include "platform/io/console_device.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/shell/shell.h"

#include <array>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace test {
namespace {

constexpr std::size_t kConsoleShownOnFailure = 6000;

std::string consoleText;

void CollectConsole(std::string_view text)
{
    static const bool show = std::getenv("FRAME_TEST_CONSOLE") != nullptr;
    consoleText += text;
    if (show)
        std::fwrite(text.data(), 1, text.size(), stderr);
}

void ShowConsoleOnFailure()
{
    if (!testing::Test::HasFailure() || consoleText.empty())
        return;
    // Keeps the tail: 10000 collected characters start at 4000, while 200 start at 0 and are shown
    // whole.
    const std::size_t start = consoleText.size() - std::min(consoleText.size(), kConsoleShownOnFailure);
    std::printf("---- end of the console ----\n%s\n----\n", consoleText.c_str() + start);
}

struct TextChannel : os::Channel
{
    int Write(const void* data, std::size_t size) override
    {
        text.append(static_cast<const char*>(data), size);
        return static_cast<int>(size);
    }

    std::string text;
};

}  // namespace

TemporaryFolder::TemporaryFolder()
    : m_path((std::filesystem::temp_directory_path() / "frame-test-XXXXXX").string())
{
    // mkdtemp replaces the X's in m_path itself, so Path() gives the real name afterwards.
    if (!mkdtemp(m_path.data()))
        throw std::runtime_error("cannot create " + m_path);
}

TemporaryFolder::~TemporaryFolder()
{
    // Taking an error code keeps remove_all from throwing out of the destructor for a file system
    // error.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

PlatformTest::PlatformTest()
{
    // Set here because m_root is declared after m_config and so is constructed later.
    m_config.root = m_root.Path();
    m_config.clock = os::ClockMode::Virtual;
    m_config.rootTaskName = "tTest";
    m_config.rootTaskPriority = os::kLeastUrgentPriority;
}

void PlatformTest::SetUp()
{
    os::consoleRedirect(CollectConsole);
    Start(m_config.cause);
}

void PlatformTest::TearDown()
{
    EXPECT_EQ(os::taskFaultCount(), 0) << "a task was stopped by an exception";
    os::platformStop();
    // Comes after the fault check, so that a stopped task counts as a failure, and after the stop,
    // so that output from stopping is included.
    ShowConsoleOnFailure();
    os::consoleRedirect(nullptr);
}

void PlatformTest::Start(os::StartCause cause)
{
    m_config.cause = cause;
    os::platformStart(m_config);
    os::taskDelay(0);
}

void PlatformTest::PowerCycle()
{
    os::platformStop();
    Start(os::StartCause::PowerUp);
}

void PlatformTest::Reset()
{
    os::platformStop();
    Start(os::StartCause::Reset);
}

void PlatformTest::InEarlierRun(const std::function<void()>& life, os::StartCause nextStart)
{
    os::platformStop();
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        try {
            Start(m_config.cause);
            life();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        ShowConsoleOnFailure();
        std::fflush(stdout);
        // _exit skips destructors, so the child leaves the root folder for the parent. It also
        // skips flushing, hence the flush before it. The exit status alone carries the child's
        // failures back.
        _exit(HasFailure() || os::taskFaultCount() > 0 ? EXIT_FAILURE : EXIT_SUCCESS);
    }

    // This is the raw wait status: a failing exit or a fatal signal makes it nonzero, and -1
    // remains if the wait fails.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "the earlier run failed";
    Start(nextStart);
}

void PlatformTest::RunFields(int count)
{
    os::taskDelay(count);
    os::taskDelay(0);  // tasks of the test's own priority
}

void PlatformTest::RunSeconds(int seconds)
{
    RunFields(seconds * os::sysClkRateGet());
}

bool PlatformTest::RunUntil(const std::function<bool()>& condition, int maxFields)
{
    // The condition is tested before the first field and again after the last: maxFields 2 gives
    // up to three tests and two fields.
    for (int field = 0; !condition(); ++field) {
        if (field == maxFields)
            return false;
        RunFields(1);
    }
    return true;
}

std::string PlatformTest::Capture(const std::function<void()>& action)
{
    const auto channel = std::make_shared<TextChannel>();
    const os::UniqueFd file(os::fdAllocate(channel, "capture"));
    // Saving the previous descriptors lets captures nest; the inner text does not reach the outer
    // one.
    const int previousOut = os::ioTaskStdGet(0, os::STD_OUT);
    const int previousErr = os::ioTaskStdGet(0, os::STD_ERR);
    os::ioTaskStdSet(0, os::STD_OUT, file.Get());
    os::ioTaskStdSet(0, os::STD_ERR, file.Get());
    action();
    os::ioTaskStdSet(0, os::STD_OUT, previousOut);
    os::ioTaskStdSet(0, os::STD_ERR, previousErr);
    return channel->text;
}

std::string PlatformTest::Shell(const std::string& line)
{
    return Capture([&line] { os::execute(line.c_str()); });
}

std::int64_t PlatformTest::ShellValue(const std::string& line)
{
    std::int64_t value = 0;
    os::STATUS status = os::ERROR;
    const std::string output = Capture([&] { status = os::execute(line.c_str(), &value); });
    EXPECT_EQ(status, os::OK) << line << ": " << output;
    return value;
}

std::string PlatformTest::TakeConsole()
{
    // The buffer leaves with the text, so call ReserveConsole after this, not before. Text taken
    // is no longer shown on failure.
    return std::exchange(consoleText, {});
}

void PlatformTest::ReserveConsole(std::size_t bytes)
{
    // reserve() counts the total: with 300 bytes held, asking for 1000 reserves 1300.
    consoleText.reserve(consoleText.size() + bytes);
}

void PlatformTest::TypeOnConsole(const std::string& text)
{
    os::consoleType(text);
}

std::string PlatformTest::ReadFile(const std::string& path)
{
    const auto contents = os::readFile(path.c_str());
    EXPECT_TRUE(contents) << "cannot read " << path << ": " << os::errorText(errno);
    return contents.value_or("");
}

void PlatformTest::WriteFile(const std::string& path, const std::string& contents)
{
    // Starting at 1 skips the root slash: "/flash/appli/sample.12" makes "/flash", then
    // "/flash/appli". Results are ignored, as a directory may already exist; the write below
    // reports a real failure.
    for (auto slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        os::mkdir(path.substr(0, slash).c_str());
    EXPECT_EQ(os::writeFile(path.c_str(), contents), os::OK)
        << "cannot write " << path << ": " << os::errorText(errno);
}

std::string PlatformTest::ReadGzipped(const std::string& path)
{
    std::string contents;
    const os::gzFile file = os::gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return contents;
    }
    std::array<char, 4096> block{};
    int bytes = 0;
    while ((bytes = os::gzread(file, block.data(), block.size())) > 0) {
        contents.append(block.data(), static_cast<std::size_t>(bytes));
    }
    os::gzclose(file);
    return contents;
}

void PlatformTest::WriteGzipped(const std::string& path, const std::string& contents)
{
    const os::gzFile file = os::gzopen(path.c_str(), "wb9");
    // Ends only this function when it fails; the calling test goes on.
    ASSERT_NE(file, nullptr) << "cannot write " << path;
    EXPECT_EQ(os::gzwrite(file, contents.data(), contents.size()), static_cast<int>(contents.size()));
    // Closing writes out what is still buffered, so its result matters as much as the write's.
    EXPECT_EQ(os::gzclose(file), os::OK);
}

bool PlatformTest::ResetRequested()
{
    return os::platformStopRequest() == os::StopRequest::Reset;
}

}  // namespace test
