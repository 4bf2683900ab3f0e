#include "platform/sim/pseudo_terminal.h"

#include "platform/kernel/host.h"
#include "platform/kernel/lifecycle.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace os::sim {

PseudoTerminal::PseudoTerminal(std::string link, Receiver receiver)
    : m_link(std::move(link)), m_receiver(std::move(receiver))
{
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_open) {
        hostUnwatch(m_ownEnd);
        ::unlink(m_link.c_str());
    }
    for (const int fd : {m_farEnd, m_ownEnd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool PseudoTerminal::Open()
{
    constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

    ::unlink(m_link.c_str());
    char device[64] = {};
    m_ownEnd = ::posix_openpt(kFlags);
    if (m_ownEnd < 0 || ::unlockpt(m_ownEnd) != 0 || ::ptsname_r(m_ownEnd, device, sizeof(device)) != 0) {
        return false;
    }

    termios settings{};
    m_farEnd = ::open(device, kFlags);
    if (m_farEnd < 0 || ::tcgetattr(m_farEnd, &settings) != 0) {
        return false;
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_farEnd, TCSANOW, &settings) != 0 || ::symlink(device, m_link.c_str()) != 0) {
        return false;
    }

    hostWatch(m_ownEnd, [this] { Drain(); });
    m_open = true;
    return true;
}

// A line that nobody listens to fills up; a cable would have lost those bytes too.
void PseudoTerminal::Write(std::span<const std::uint8_t> bytes)
{
    if (!m_open) {
        return;
    }
    // The host hands the bytes over in its own time. On the virtual clock the test that reads them may let
    // many fields pass before it looks, so they are made to be there before the clock moves on.
    const bool settle = clockIsVirtual();
    const std::size_t expected = settle ? Waiting(m_farEnd) + bytes.size() : 0;
    if (::write(m_ownEnd, bytes.data(), bytes.size()) != std::ssize(bytes)) {
        ::tcflush(m_farEnd, TCIFLUSH);
        return;
    }
    if (settle && expected < kCountedQueue) {
        Await(m_farEnd, expected, kHostPatienceMs);
    }
}

bool PseudoTerminal::AwaitInput(std::size_t count, int timeoutMs) const
{
    return m_open && Await(m_ownEnd, count, timeoutMs);
}

std::size_t PseudoTerminal::Waiting(int fd)
{
    int waiting = 0;
    return ::ioctl(fd, FIONREAD, &waiting) == 0 ? static_cast<std::size_t>(waiting) : 0;
}

bool PseudoTerminal::Await(int fd, std::size_t count, int timeoutMs)
{
    constexpr auto kPoll = std::chrono::microseconds(200);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Waiting(fd) < count) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

void PseudoTerminal::Drain()
{
    std::uint8_t buffer[kBytesAPoll];
    const ssize_t length = ::read(m_ownEnd, buffer, sizeof(buffer));
    if (length > 0) {
        m_receiver({buffer, static_cast<std::size_t>(length)});
    }
}

}  // namespace os::sim
