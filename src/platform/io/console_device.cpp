#include "platform/io/console_device.h"

#include "platform/io/io.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/host.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/wait_queue.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace os {
namespace {

// Output that the host does not take is held back up to this size and then dropped. A terminal that is
// scrolled back, or a pipe that nobody reads, must not stop the picture.
constexpr std::size_t kLargestBacklog = 4 * 1024 * 1024;
constexpr int kLastFlushPatienceMs = 1000;

struct Console
{
    std::function<void(std::string_view)> sink;
    std::string backlog;
    std::string typed;
    WaitQueue readers;
};

bool HostIsReady(int hostFd, short events, int timeoutMs)
{
    pollfd descriptor{hostFd, events, 0};
    return poll(&descriptor, 1, timeoutMs) > 0;
}

void FlushBacklog(int timeoutMs)
{
    const int error = errno;
    std::string& backlog = Immortal<Console>().backlog;
    while (!backlog.empty() && HostIsReady(STDOUT_FILENO, POLLOUT, timeoutMs)) {
        const ssize_t written =
            ::write(STDOUT_FILENO, backlog.data(), std::min<std::size_t>(backlog.size(), PIPE_BUF));
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            break;
        }
        backlog.erase(0, written < 0 ? std::string::npos : static_cast<std::size_t>(written));
    }
    errno = error;
}

class ConsoleChannel : public Channel
{
public:
    int Read(void* buffer, std::size_t size) override
    {
        Console& console = Immortal<Console>();
        if (!console.sink) {
            if (hostWaitReadable(STDIN_FILENO, WAIT_FOREVER) == ERROR) {
                return ERROR;
            }
            return static_cast<int>(::read(STDIN_FILENO, buffer, size));
        }
        while (console.typed.empty()) {
            if (console.readers.Wait(WAIT_FOREVER) == ERROR) {
                return ERROR;
            }
        }
        const std::size_t count = console.typed.copy(static_cast<char*>(buffer), size);
        console.typed.erase(0, count);
        return static_cast<int>(count);
    }

    int Write(const void* data, std::size_t size) override
    {
        Console& console = Immortal<Console>();
        const std::string_view text(static_cast<const char*>(data), size);
        if (console.sink) {
            console.sink(text);
        } else if (console.backlog.size() < kLargestBacklog) {
            console.backlog += text;
        }
        FlushBacklog(0);
        return static_cast<int>(size);
    }

    int Ioctl(int request, Arg argument) override
    {
        if (request == FIONREAD) {
            const Console& console = Immortal<Console>();
            *reinterpret_cast<int*>(argument) =
                console.sink ? static_cast<int>(console.typed.size()) : Readable();
            return OK;
        }
        // The host's terminal has no line speed to set.
        return request == FIOFLUSH || request == FIOSYNC || request == FIOBAUDRATE ? OK : failWith(ENOTSUP);
    }

    bool Readable() const override
    {
        const Console& console = Immortal<Console>();
        return console.sink ? !console.typed.empty() : HostIsReady(STDIN_FILENO, POLLIN, 0);
    }
};

void Start()
{
    clockHookAdd([] { FlushBacklog(0); });
    channelDeviceAdd("/console", [](const char*, int) { return MakeConsoleChannel(); });
}

void Stop()
{
    FlushBacklog(kLastFlushPatienceMs);
    Immortal<Console>().typed.clear();
}

const Service kService{Stage::Io, Start, Stop};

}  // namespace

std::shared_ptr<Channel> MakeConsoleChannel()
{
    return std::make_shared<ConsoleChannel>();
}

void consoleRedirect(std::function<void(std::string_view)> sink)
{
    Immortal<Console>().sink = std::move(sink);
}

void consoleType(std::string_view text)
{
    Console& console = Immortal<Console>();
    console.typed += text;
    console.readers.WakeAll();
    selectWakeup();
}

bool consoleIsTerminal()
{
    return !Immortal<Console>().sink && isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

}  // namespace os
