// A bound port on the host's sockets.
//
// The host's any-address is never used: it would take the port away from every other station on this machine
// and send from an address that is not the frame's. One socket is bound to the frame's address and does all
// the sending; each group, and the broadcast address, gets a further one that only listens.
#include "platform/kernel/host.h"
#include "platform/net/inet.h"
#include "platform/net/link.h"

#include <cerrno>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace os {

namespace {

constexpr std::size_t kLargestDatagram = 65536;

// A flood must not keep the tasks from running; the host calls again for the rest.
constexpr int kDatagramsPerInterrupt = 32;

class HostSocket
{
public:
    HostSocket() = default;
    ~HostSocket()
    {
        const int error = errno;
        if (m_watched) {
            hostUnwatch(m_fd);
        }
        ::close(m_fd);
        errno = error;
    }
    HostSocket(const HostSocket&) = delete;
    HostSocket& operator=(const HostSocket&) = delete;

    template <class T>
    bool Set(int level, int option, const T& value)
    {
        return ::setsockopt(m_fd, level, option, &value, sizeof(value)) == 0;
    }

    bool Bind(Endpoint local)
    {
        sockaddr_in address = SocketAddress(local.address, local.port);
        socklen_t size = sizeof(address);
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (::bind(m_fd, generic, size) != 0 || ::getsockname(m_fd, generic, &size) != 0) {
            return false;
        }
        m_local = {local.address, ntohs(address.sin_port)};
        return true;
    }

    void Listen(const Link::Receiver& receiver)
    {
        hostWatch(m_fd, [this, &receiver] { Drain(receiver); });
        m_watched = true;
    }

    bool Send(Endpoint to, std::span<const std::uint8_t> bytes)
    {
        const sockaddr_in address = SocketAddress(to.address, to.port);
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                        sizeof(address)) >= 0;
    }

    Endpoint Local() const { return m_local; }

private:
    void Drain(const Link::Receiver& receiver)
    {
        static std::uint8_t buffer[kLargestDatagram];
        for (int count = 0; count < kDatagramsPerInterrupt; ++count) {
            sockaddr_in from{};
            socklen_t size = sizeof(from);
            const ssize_t length =
                ::recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (length < 0) {
                return;
            }
            receiver({{from.sin_addr.s_addr, ntohs(from.sin_port)}, m_local, {buffer, buffer + length}});
        }
    }

    const int m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    Endpoint m_local;
    bool m_watched = false;
};

class HostLink : public Link
{
public:
    explicit HostLink(Receiver receiver) : m_receiver(std::move(receiver)) {}

    bool Open(Endpoint local)
    {
        if (!m_own.Bind(local) || !m_own.Set(SOL_SOCKET, SO_BROADCAST, 1)) {
            return false;
        }
        m_own.Set(IPPROTO_IP, IP_MULTICAST_IF, in_addr{local.address});
        m_own.Listen(m_receiver);
        return true;
    }

    Endpoint Local() const override { return m_own.Local(); }

    STATUS Join(std::uint32_t group) override
    {
        auto listener = std::make_unique<HostSocket>();
        if (!listener->Set(SOL_SOCKET, SO_REUSEADDR, 1) || !listener->Bind({group, Local().port})) {
            return ERROR;
        }

        const ip_mreq membership{{group}, {Local().address}};
        if (IsGroupAddress(group) && !listener->Set(IPPROTO_IP, IP_ADD_MEMBERSHIP, membership)) {
            return ERROR;
        }

        listener->Listen(m_receiver);
        m_listeners[group] = std::move(listener);
        return OK;
    }

    void Leave(std::uint32_t group) override { m_listeners.erase(group); }

    STATUS SetGroupTimeToLive(std::uint8_t hops) override
    {
        return m_own.Set(IPPROTO_IP, IP_MULTICAST_TTL, int{hops}) ? OK : ERROR;
    }

    STATUS Send(Endpoint to, std::span<const std::uint8_t> bytes) override
    {
        if (m_own.Send(to, bytes)) {
            return OK;
        }
        if (errno == EAGAIN) {
            return failWith(ENOBUFS);
        }

        // The host says "invalid" when a loopback address sends to the outside.
        if (errno == EINVAL && to.port != 0) {
            errno = ENETUNREACH;
        }

        // A broadcast needs no route: without one there is just nobody who hears it.
        return errno == ENETUNREACH && to.address == INADDR_BROADCAST ? OK : ERROR;
    }

private:
    Receiver m_receiver;
    HostSocket m_own;
    std::map<std::uint32_t, std::unique_ptr<HostSocket>> m_listeners;
};

}  // namespace

std::unique_ptr<Link> OpenHostLink(Endpoint local, Link::Receiver receiver)
{
    auto link = std::make_unique<HostLink>(std::move(receiver));
    if (!link->Open(local)) {
        return nullptr;
    }
    return link;
}

}  // namespace os
