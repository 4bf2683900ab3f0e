#include "support/frame_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {
namespace {

constexpr int kCannotRun = 127;
constexpr int kSignalBase = 128;
constexpr int kExitPollMs = 10;
// However long the frame's own time is held up, a wait on it ends after this much of the host's.
constexpr int kMostHostMs = 240'000;
// What the frame's shell prints when it waits for the next line.
constexpr std::string_view kPrompt = "-> ";

class Countdown
{
public:
    explicit Countdown(int milliseconds) : m_end(Clock::now() + std::chrono::milliseconds(milliseconds)) {}

    int Left() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now());
        return std::max(static_cast<int>(left.count()), 0);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_end;
};

std::int64_t HostMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The host's scheduler keeps, for each thread, the time it ran and the time it waited for a processor.
std::int64_t HeldUpMs(int pid)
{
    std::ifstream figures("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    return figures >> ran >> waited ? static_cast<std::int64_t>(waited / 1'000'000) : 0;
}

// The state follows the name, which is in brackets and may hold any character.
bool Stopped(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(") ");
    return end != std::string::npos && end + 2 < stat.size() &&
           (stat[end + 2] == 'T' || stat[end + 2] == 't');
}

std::vector<std::string> FrameCommand(const std::string& root, const std::string& address,
                                      const std::vector<std::string>& options)
{
    std::vector<std::string> command{FrameProcess::Program(), "--root", root, "--address", address};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || (m_pid = fork()) < 0)
        throw std::runtime_error("cannot start " + command.front());
    if (m_pid == 0) {
        // A group of its own, which the test links to the rest of its session for as long as it runs. Tests
        // stop and continue their child to play a stalling host; a stopped member of the group of the test
        // runner would make the kernel hang that whole group up (SIGHUP, then SIGCONT) the moment the group
        // lost its last parent in another group of the session, and the child would die of it.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that crashes leaves nothing running
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(kCannotRun);
    }
    // The same call here, so that the child is in its group before the test can stop it, whichever runs
    // first.
    setpgid(m_pid, m_pid);
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    m_outputFd = output[0];
}

ChildProcess::~ChildProcess()
{
    if (m_exitCode < 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    CloseInput();
    close(m_outputFd);
}

void ChildProcess::Send(const std::string& text)
{
    if (write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        m_output += "\n[input was not taken]\n";
}

void ChildProcess::CloseInput()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
}

void ChildProcess::Signal(int number)
{
    if (m_exitCode < 0)
        kill(m_pid, number);
}

bool ChildProcess::ReadSome(int timeoutMs)
{
    pollfd descriptor{m_outputFd, POLLIN, 0};
    char block[4096];
    const ssize_t count = poll(&descriptor, 1, timeoutMs) > 0 ? read(m_outputFd, block, sizeof block) : 0;
    if (count > 0)
        m_output.append(block, static_cast<std::size_t>(count));
    return count > 0;
}

bool ChildProcess::WaitFor(const std::string& text, int timeoutMs)
{
    const Countdown countdown(timeoutMs);
    std::size_t found = 0;
    while ((found = m_output.find(text, m_matched)) == std::string::npos) {
        if (countdown.Left() == 0 || !ReadSome(countdown.Left()))
            return false;
    }
    m_matched = found + text.size();
    return true;
}

const std::string& ChildProcess::Output()
{
    // A child that keeps printing is not followed for ever.
    constexpr int kMostBlocks = 256;
    for (int block = 0; block < kMostBlocks && ReadSome(0); ++block) {
    }
    return m_output;
}

int ChildProcess::Wait(int timeoutMs)
{
    const Countdown countdown(timeoutMs);
    while (m_exitCode < 0 && countdown.Left() > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
        else if (!ReadSome(0))
            poll(nullptr, 0, kExitPollMs);
    }
    while (m_exitCode >= 0 && ReadSome(0)) {
    }
    return m_exitCode;
}

bool ChildProcess::Stopped() const
{
    return m_exitCode < 0 && test::Stopped(m_pid);
}

bool ChildProcess::Running()
{
    int status = 0;
    if (m_exitCode < 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
    return m_exitCode < 0;
}

ChildProcess::OwnTime::OwnTime(const ChildProcess& child)
    : m_pid(child.m_pid), m_lastAt(HostMs()), m_heldUp(HeldUpMs(child.m_pid))
{
}

std::int64_t ChildProcess::OwnTime::Milliseconds()
{
    const std::int64_t now = HostMs();
    const std::int64_t heldUp = HeldUpMs(m_pid);
    if (!test::Stopped(m_pid))
        m_given += std::max<std::int64_t>(now - m_lastAt - (heldUp - m_heldUp), 0);
    m_lastAt = now;
    m_heldUp = heldUp;
    return m_given;
}

FrameProcess::FrameProcess(const std::string& root, const std::string& address,
                           const std::vector<std::string>& options)
    : ChildProcess(FrameCommand(root, address, options))
{
}

bool FrameProcess::WaitUntilReady()
{
    const Countdown host(kMostHostMs);
    OwnTime given(*this);
    while (!WaitFor("The frame is ready.", kGlanceMs)) {
        if (!Running() || host.Left() == 0 || given.Milliseconds() >= kPatienceMs)
            return false;
    }
    return true;
}

bool FrameProcess::WaitUntilGranted()
{
    const std::string granted = "The Host has granted our service request.";
    return m_output.find(granted) != std::string::npos ||
           Within(kPatienceMs / 1000, [&] { return WaitFor(granted, kGlanceMs); });
}

// The prompt that follows the marker of the line before may come in after this line is sent; it is no part
// of this line's answer.
std::string FrameProcess::Shell(const std::string& line)
{
    const std::string marker = "[end of answer]\n";
    const std::size_t start = m_output.size();
    Send(line + "\necho \"[end of answer]\"\n");
    std::string answer =
        WaitFor(marker) ? m_output.substr(start, m_matched - marker.size() - start) : m_output.substr(start);
    if (answer.starts_with(kPrompt))
        answer.erase(0, kPrompt.size());
    return answer;
}

// A line of its own marks the answer, so that neither Shell's marker nor WaitFor's place move.
std::optional<std::int64_t> FrameProcess::ShellNumber(const std::string& line)
{
    constexpr int kAnswerMs = 10'000;
    static int s_asked = 0;
    const std::string marker = "[end of number " + std::to_string(++s_asked) + "]\n";
    const std::size_t start = m_output.size();
    Send(line + "\necho \"" + marker.substr(0, marker.size() - 1) + "\"\n");
    const Countdown countdown(kAnswerMs);
    std::size_t end = std::string::npos;
    while ((end = m_output.find(marker, start)) == std::string::npos) {
        if (countdown.Left() == 0 || !ReadSome(countdown.Left()))
            return std::nullopt;
    }
    const std::string_view value = "value = ";
    const std::size_t at = m_output.find(value, start);
    if (at == std::string::npos || at > end)
        return std::nullopt;
    return std::strtoll(m_output.c_str() + at + value.size(), nullptr, 10);
}

std::optional<std::int64_t> FrameProcess::FieldsRun()
{
    return ShellNumber("tickGet");
}

bool FrameProcess::Within(int seconds, const std::function<bool()>& condition)
{
    const Countdown host(kMostHostMs);
    const Countdown given(seconds * 1000);
    std::optional<std::int64_t> start = FieldsRun();
    std::optional<std::int64_t> rate = ShellNumber("sysClkRateGet");
    while (!condition()) {
        // The frame runs no more fields than the host's time allows; it is asked only after that.
        if (given.Left() > 0)
            continue;
        if (host.Left() == 0)
            return condition();
        const std::optional<std::int64_t> now = FieldsRun();
        if (!start || !rate) {
            start = now;
            rate = ShellNumber("sysClkRateGet");
        } else if (now && *now - *start >= seconds * *rate) {
            return condition();
        }
    }
    return true;
}

bool FrameProcess::AwaitFields(int count)
{
    const Countdown host(kMostHostMs);
    std::optional<std::int64_t> start = FieldsRun();
    while (host.Left() > 0) {
        poll(nullptr, 0, kExitPollMs);
        const std::optional<std::int64_t> now = FieldsRun();
        if (!start) {
            start = now;
        } else if (now && *now - *start >= count) {
            return true;
        }
    }
    return false;
}

int FrameProcess::Stop()
{
    Signal(SIGTERM);
    return Wait();
}

std::string FrameProcess::Program()
{
    return std::filesystem::read_symlink("/proc/self/exe").replace_filename("frame").string();
}

std::string FrameProcess::UniqueAddress(int index)
{
    // Eighteen bits of the process id, and a last byte that is neither 0 nor 255.
    const int pid = getpid();
    return "127." + std::to_string(1 + (pid >> 11) % 128) + '.' + std::to_string((pid >> 3) % 256) + '.' +
           std::to_string(1 + pid % 8 * 16 + index);
}

std::string HostFile(const std::string& path)
{
    std::ostringstream contents;
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
}

int Curl(std::vector<std::string> arguments, int seconds)
{
    arguments.insert(arguments.begin(),
                     {"curl", "--silent", "--noproxy", "*", "--max-time", std::to_string(seconds)});
    return ChildProcess(arguments).Wait();
}

}  // namespace test
