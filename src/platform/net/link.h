// What carries a socket's datagrams: the host's sockets on the real clock, memory on the virtual one.
#pragma once

#include "platform/kernel/status.h"
#include "platform/sim/lan_peer.h"

#include <memory>

namespace os {

using sim::Datagram;
using sim::Endpoint;

// One bound port. Failures set errno.
class Link
{
public:
    // Gets each datagram that arrives; may run at interrupt level.
    using Receiver = std::function<void(Datagram)>;

    virtual ~Link() = default;

    virtual Endpoint Local() const = 0;

    // `group` may also be the broadcast address.
    virtual STATUS Join(std::uint32_t group) = 0;
    virtual void Leave(std::uint32_t group) = 0;

    virtual STATUS SetGroupTimeToLive(std::uint8_t hops) = 0;
    virtual STATUS Send(Endpoint to, std::span<const std::uint8_t> bytes) = 0;
};

// Port 0 takes a free one. Null when the address or the port is not to be had.
std::unique_ptr<Link> OpenHostLink(Endpoint local, Link::Receiver receiver);
std::unique_ptr<Link> OpenMemoryLink(Endpoint local, Link::Receiver receiver);

// The one that suits the clock.
std::unique_ptr<Link> OpenLink(Endpoint local, Link::Receiver receiver);

// Whether a peer on the in-memory LAN has this address.
bool MemoryLanHasPeerAt(std::uint32_t address);

}  // namespace os
