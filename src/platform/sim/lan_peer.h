// Another station on the in-memory LAN that exists on the virtual clock: one UDP socket of a panel, a server
// or a master. It needs no task. Datagrams arrive at the moment they are sent, in order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace os::sim {

// Addresses in network order (as from os::inet_addr), ports in host order.
struct Endpoint
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    bool operator==(const Endpoint&) const = default;
};

struct Datagram
{
    Endpoint from;
    Endpoint to;
    std::vector<std::uint8_t> bytes;
};

class LanPeer
{
public:
    using Handler = std::function<void(const Datagram&)>;

    // Port 0 takes a free one.
    explicit LanPeer(const char* address, std::uint16_t port = 0);
    ~LanPeer();
    LanPeer(const LanPeer&) = delete;
    LanPeer& operator=(const LanPeer&) = delete;

    Endpoint Local() const { return m_local; }

    // Broadcasts arrive without joining anything. A peer does not hear itself.
    void Join(std::uint32_t group);
    void Leave(std::uint32_t group);

    void Send(Endpoint to, std::span<const std::uint8_t> bytes);

    // The oldest datagram that has arrived. Never waits.
    std::optional<Datagram> Receive();
    std::size_t Pending() const { return m_inbox.size(); }

    // From now on datagrams go to the handler, inside the sender's call, and not to Receive. It may send,
    // but must not wait.
    void OnReceive(Handler handler) { m_handler = std::move(handler); }

    // For the LAN.
    bool Hears(Endpoint to) const;
    void Deliver(const Datagram& datagram);

private:
    Endpoint m_local;
    std::vector<std::uint32_t> m_groups;
    std::deque<Datagram> m_inbox;
    Handler m_handler;
};

// The address under which peers reach the frame.
std::uint32_t FrameAddress();

// The ports of the frame's file server, and of the servers that its client calls by default.
std::uint16_t FrameTftpPort();
std::uint16_t PeerTftpPort();

// Loses every datagram on the LAN for which the filter says true. An empty filter loses none.
void SetLanLoss(std::function<bool(const Datagram&)> filter);

// Makes the frame's next `count` sends fail with this errno.
void FailSends(int error, int count);

// True once a route to this destination has been added.
bool HasRoute(std::uint32_t destination);

}  // namespace os::sim
