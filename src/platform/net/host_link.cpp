// A bound port on the host's sockets.
//
// The host's any-address is never used: it would take the port away from every other station on this machine
// and send from an address that is not the frame's. One socket is bound to the frame's address and does all
// the sending; each group, and the broadcast address, gets a further one that only listens.
#include "platform/kernel/host.h"
#include "platform/net/inet.h"
#include "platform/net/link.h"

#include <array>
#include <cerrno>
#include <map>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace os {

namespace {

constexpr std::size_t kLargestDatagram = 65536;

// A flood must not keep the tasks from running; the host calls again for the rest.
constexpr std::size_t kDatagramsPerInterrupt = 32;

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
    // What waits is taken in one host call, not one call a datagram: under a flood of small datagrams the
    // calls themselves cost the frame more than the datagrams do. Each gets room for the largest there is,
    // so none is cut; only the pages that a datagram fills are ever touched.
    void Drain(const Link::Receiver& receiver)
    {
        struct Batch
        {
            std::array<std::array<std::uint8_t, kLargestDatagram>, kDatagramsPerInterrupt> buffers;
            std::array<sockaddr_in, kDatagramsPerInterrupt> senders;
            std::array<iovec, kDatagramsPerInterrupt> vectors;
            std::array<mmsghdr, kDatagramsPerInterrupt> headers;
        };
        static Batch batch;
        for (std::size_t index = 0; index < kDatagramsPerInterrupt; ++index) {
            batch.vectors[index] = {batch.buffers[index].data(), kLargestDatagram};
            batch.headers[index] = {};
            batch.headers[index].msg_hdr.msg_name = &batch.senders[index];
            batch.headers[index].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            batch.headers[index].msg_hdr.msg_iov = &batch.vectors[index];
            batch.headers[index].msg_hdr.msg_iovlen = 1;
        }
        const int received = ::recvmmsg(m_fd, batch.headers.data(), kDatagramsPerInterrupt, 0, nullptr);
        for (int index = 0; index < received; ++index) {
            const sockaddr_in& from = batch.senders[static_cast<std::size_t>(index)];
            const std::uint8_t* bytes = batch.buffers[static_cast<std::size_t>(index)].data();
            const unsigned length = batch.headers[static_cast<std::size_t>(index)].msg_len;
            receiver({{from.sin_addr.s_addr, ntohs(from.sin_port)}, m_local, {bytes, bytes + length}});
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
