// The host's end of a serial cable: a pseudo-terminal, reached through a link in the root folder.
// It carries bytes only; breaks and line errors do not cross it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace os::sim {

class PseudoTerminal
{
public:
    // Runs at interrupt level.
    using Receiver = std::function<void(std::span<const std::uint8_t>)>;

    PseudoTerminal(std::string link, Receiver receiver);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // False, with errno set, when the host has none to give.
    bool Open();

    // On the virtual clock the bytes can be read at the far end when it returns.
    void Write(std::span<const std::uint8_t> bytes);

    // Waits on the host, without letting any task run, until `count` bytes from the far end are waiting.
    bool AwaitInput(std::size_t count, int timeoutMs) const;

private:
    // A terminal's queue counts up to about this many bytes; what lies beyond waits unseen.
    static constexpr std::size_t kCountedQueue = 4000;
    static constexpr int kHostPatienceMs = 5'000;
    // Taken from the frame's end each time the host is polled: on the virtual clock, once a field.
    static constexpr std::size_t kBytesAPoll = 64;

    // Bytes that have come in at that end and have not been read.
    static std::size_t Waiting(int fd);
    static bool Await(int fd, std::size_t count, int timeoutMs);
    void Drain();

    std::string m_link;
    Receiver m_receiver;
    int m_ownEnd = -1;
    int m_farEnd = -1;  // held open, so that the line stays up between two users
    bool m_open = false;
};

}  // namespace os::sim
