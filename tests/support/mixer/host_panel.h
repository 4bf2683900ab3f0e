// A panel on the host's own sockets, for tests that run the `frame` program on real time. It answers the
// frame's pings, and keeps what it hears until a test asks for it. It listens on its own address and on the
// groups, and two sockets keep no order between them: a message heard on a group may be older than an answer
// heard on the own socket after it, so a read takes only what the frame sends to this panel alone.
#pragma once

#include "support/mixer/test_panel.h"

#include <poll.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace test {

class HostPanel
{
public:
    // `port` is where it hears the frame: another than the frames' own keeps a test's stand-in for a frame
    // from being heard by the real frames on this machine.
    HostPanel(const std::string& address, const std::string& frame,
              std::uint16_t port = TestPanel::kPanelPort);
    ~HostPanel();
    HostPanel(const HostPanel&) = delete;
    HostPanel& operator=(const HostPanel&) = delete;

    std::uint32_t Address() const { return m_address; }

    // Waits for the frame's start, then announces itself, connects and goes to normal operation. False when
    // the frame does not take part.
    bool Connect();
    // The frame's start: its ITry and IAmReady on the identity group, and the Reinit on the group of its
    // panels. The frame sends them in this order, but two sockets keep no order between them: a panel that
    // looks late reads the Reinit beside the ITry, before the IAmReady. So any order will do.
    bool HearStart(int timeoutMs = 60'000);

    // All in one datagram.
    void Send(const std::vector<Message>& messages) const;
    void Send(const Message& message) const { Send(std::vector{message}); }
    // The next message for `target`. What comes before it goes to `before`, if given, or is dropped.
    std::optional<Message> Await(Target target, int timeoutMs = 60'000,
                                 std::vector<Message>* before = nullptr);
    // The answer to a read, without a value of its own: what the frame sends back to this panel alone after
    // the read. What came before the read is dropped, and so are the answers to earlier reads that came too
    // late for their own.
    std::optional<Message> Read(Target target, const Bytes& value = {}, int timeoutMs = 60'000);
    // Sends `before` and then the read, in one datagram, and gives the read's answer: it comes after the
    // frame has taken all of `before`.
    std::optional<Message> ReadAfter(const std::vector<Message>& before, Target target,
                                     const Bytes& value = {}, int timeoutMs = 60'000);
    // Drops whatever has come so far, from every socket.
    void Drain();
    // The same, and no read waits for its answer any longer: for a frame that has gone.
    void Forget();
    // Each of `targets`, in any order; what else comes meanwhile is dropped.
    bool AwaitAll(std::vector<Target> targets, int timeoutMs = 60'000);
    // Waits for the next datagram from the frame or any other; false when none came in time.
    bool Listen(int timeoutMs = 60'000) { return Receive(timeoutMs); }

    // A silent panel hears the pings, but does not answer them.
    void SetSilent(bool silent) { m_silent = silent; }
    int PingsSeen() const { return m_pingsSeen; }

private:
    int Open(std::uint32_t address, std::uint16_t port);
    void SendTo(std::uint32_t address, std::uint16_t port, const std::vector<Message>& messages) const;
    bool Receive(int timeoutMs);
    // Reads every datagram that waits on the socket, without waiting.
    void ReceiveAll(std::size_t socket);
    bool TakenAsLate(const Message& message);

    std::uint32_t m_address = 0;
    std::uint32_t m_frame = 0;
    std::vector<pollfd> m_sockets;
    std::vector<bool> m_group;  // beside m_sockets: the socket hears a group
    std::deque<Message> m_inbox;
    bool m_silent = false;
    int m_pingsSeen = 0;
    // Reads that were given up before their answer came: their answers come first.
    struct LateRead
    {
        Target target;
        std::chrono::steady_clock::time_point forgetAt;
    };
    std::vector<LateRead> m_late;
};

}  // namespace test
