// The channel behind a socket descriptor: its options, its link and the datagrams that wait.
#pragma once

#include "platform/io/channel.h"
#include "platform/kernel/wait_queue.h"
#include "platform/net/link.h"

#include <optional>

namespace os {

class UdpSocket : public Channel
{
public:
    UdpSocket();
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Moves every bound socket to that address, or none.
    static STATUS MoveAll(std::uint32_t address);

    STATUS Bind(Endpoint local);
    Endpoint Local() const;

    STATUS Join(std::uint32_t group);
    STATUS Leave(std::uint32_t group);
    STATUS SetGroupTimeToLive(std::uint8_t hops);
    void AllowBroadcast(bool allow) { m_broadcastAllowed = allow; }

    int Send(Endpoint to, std::span<const std::uint8_t> bytes);
    std::optional<Datagram> Receive(int timeout);
    void ShutDown();

    int Read(void* buffer, std::size_t size) override;
    int Ioctl(int request, Arg argument) override;
    STATUS Close() override;
    bool Readable() const override { return !m_inbox.empty() || m_shutDown; }

private:
    std::unique_ptr<Link> MakeLink(Endpoint local);
    void Accept(Datagram datagram);

    std::unique_ptr<Link> m_link;  // null until bound
    std::vector<std::uint32_t> m_groups;
    std::uint8_t m_groupTimeToLive = 1;
    bool m_hearsBroadcasts = false;
    bool m_broadcastAllowed = false;
    bool m_neverWaits = false;
    bool m_shutDown = false;

    std::deque<Datagram> m_inbox;
    std::size_t m_inboxBytes = 0;
    WaitQueue m_readers;
};

}  // namespace os
