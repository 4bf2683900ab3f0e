// The real `frame` program, or any other, as a child process on real time and real sockets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

class ChildProcess
{
public:
    static constexpr int kPatienceMs = 60'000;

    // `command[0]` is looked up in PATH. Standard output and error are collected together.
    explicit ChildProcess(const std::vector<std::string>& command);
    // Kills the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Send(const std::string& text);
    void CloseInput();
    void Signal(int number);

    // Reads until `text` appears after the previous match; false on time-out or at the end of the output.
    bool WaitFor(const std::string& text, int timeoutMs = kPatienceMs);
    // The exit code, 128 + the signal that ended it, or -1 on time-out.
    int Wait(int timeoutMs = kPatienceMs);
    // Whether the child still runs.
    bool Running();
    // Whether it stands stopped by a signal.
    bool Stopped() const;
    // The milliseconds that the host has given the child since this was made: the time that passed, less
    // what its main thread waited for a processor and the stretches between two calls at whose end it stood
    // stopped, as far as the host tells. For a wait that asks now and then.
    class OwnTime
    {
    public:
        explicit OwnTime(const ChildProcess& child);
        std::int64_t Milliseconds();

    private:
        int m_pid;
        std::int64_t m_given = 0;
        std::int64_t m_lastAt = 0;
        std::int64_t m_heldUp = 0;
    };
    // What the child has printed so far, with what has come in since the last wait: a failure message shows
    // where the child is now, not where the test last looked.
    const std::string& Output();

protected:
    bool ReadSome(int timeoutMs);

    std::string m_output;
    std::size_t m_matched = 0;

private:
    int m_pid = -1;
    int m_input = -1;
    int m_outputFd = -1;
    int m_exitCode = -1;
};

class FrameProcess : public ChildProcess
{
public:
    // Starts `frame --root <root> --address <address> <options>`.
    FrameProcess(const std::string& root, const std::string& address,
                 const std::vector<std::string>& options = {});

    // Waits until the start-up script has run. The frame has no clock to ask yet: the wait counts the time
    // that the host gives it (OwnTime), and some minutes of the host's end it in any case.
    bool WaitUntilReady();
    // Waits until the application has granted the framework's service request, which may come before the
    // script ends or after it; device sessions can start from then on. The wait is in the frame's own time.
    bool WaitUntilGranted();
    // Runs a shell line and returns what was printed meanwhile.
    std::string Shell(const std::string& line);
    // Asks `condition` until it holds, for as long as it takes the frame to run `seconds` of its own fields.
    // A host that stalls the frame holds its clock too, so a stall does not use up what the frame was given:
    // the time is the frame's, and only some minutes of the host's end the wait in any case. `condition`
    // should wait a little itself, as the terminals' and the panels' waits do.
    bool Within(int seconds, const std::function<bool()>& condition);
    // How long each call of such a condition waits.
    static constexpr int kGlanceMs = 200;
    // Returns once the frame has run `count` more fields of its own; false when some minutes of the host's
    // pass first. For a test that shows that something does not happen.
    bool AwaitFields(int count);
    // The fields that the frame has run since its start, by its own clock; none when its shell does not
    // answer. Reading it leaves WaitFor where it was.
    std::optional<std::int64_t> FieldsRun();
    // Stops it with SIGTERM and returns the exit code.
    int Stop();

    static std::string Program();
    // A loopback address that no other test running now uses; `index` (0 to 15) tells a test's own apart.
    static std::string UniqueAddress(int index = 0);

private:
    // The value that a shell line gives; none when the shell does not answer in time.
    std::optional<std::int64_t> ShellNumber(const std::string& line);
};

// The bytes of a file of the host; empty when it cannot be read.
std::string HostFile(const std::string& path);

// Runs curl with these arguments, quiet, past any proxy and for `seconds` at most; returns its exit code.
int Curl(std::vector<std::string> arguments, int seconds = 20);

}  // namespace test
