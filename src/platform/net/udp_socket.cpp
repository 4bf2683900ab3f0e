#include "platform/net/udp_socket.h"

#include "platform/io/io.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/net/interface.h"

#include <algorithm>
#include <cerrno>

namespace os {

namespace {

constexpr std::size_t kLargestPayload = 65507;

// More than any caller asks for with SO_RCVBUF. What does not fit is lost, as on any UDP socket.
constexpr std::size_t kInboxCapacity = 512 * 1024;

// Empty datagrams take room too.
std::size_t RoomFor(const Datagram& datagram)
{
    return sizeof(Datagram) + datagram.bytes.size();
}

std::vector<UdpSocket*>& AllSockets()
{
    static std::vector<UdpSocket*> sockets;
    return sockets;
}

}  // namespace

std::unique_ptr<Link> OpenLink(Endpoint local, Link::Receiver receiver)
{
    return (clockIsVirtual() ? OpenMemoryLink : OpenHostLink)(local, std::move(receiver));
}

UdpSocket::UdpSocket()
{
    AllSockets().push_back(this);
}

UdpSocket::~UdpSocket()
{
    std::erase(AllSockets(), this);
}

STATUS UdpSocket::MoveAll(std::uint32_t address)
{
    const IntLockGuard lock;
    std::vector<std::pair<UdpSocket*, std::unique_ptr<Link>>> moves;
    for (UdpSocket* socket : AllSockets()) {
        if (!socket->m_link) {
            continue;
        }
        moves.emplace_back(socket, socket->MakeLink({address, socket->Local().port}));
        if (!moves.back().second) {
            return ERROR;
        }
    }
    for (auto& [socket, link] : moves) {
        socket->m_link = std::move(link);
    }
    return OK;
}

std::unique_ptr<Link> UdpSocket::MakeLink(Endpoint local)
{
    auto link = OpenLink(local, [this](Datagram datagram) { Accept(std::move(datagram)); });
    if (!link || link->SetGroupTimeToLive(m_groupTimeToLive) != OK) {
        return nullptr;
    }
    for (const std::uint32_t group : m_groups) {
        if (link->Join(group) != OK) {
            return nullptr;
        }
    }
    // Where the host will not share the broadcast address, the port is still of use.
    if (m_hearsBroadcasts) {
        link->Join(INADDR_BROADCAST);
    }
    return link;
}

STATUS UdpSocket::Bind(Endpoint local)
{
    if (m_link) {
        return failWith(EINVAL);
    }
    if (local.address != INADDR_ANY && local.address != ifAddress()) {
        return failWith(EADDRNOTAVAIL);
    }

    m_hearsBroadcasts = local.address == INADDR_ANY && local.port != 0;
    m_link = MakeLink({ifAddress(), local.port});
    return m_link ? OK : ERROR;
}

Endpoint UdpSocket::Local() const
{
    return m_link ? m_link->Local() : Endpoint{};
}

STATUS UdpSocket::Join(std::uint32_t group)
{
    if (!IsGroupAddress(group)) {
        return failWith(EINVAL);
    }
    if (std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end()) {
        return failWith(EADDRINUSE);
    }
    if (m_link && m_link->Join(group) != OK) {
        return ERROR;
    }
    m_groups.push_back(group);
    return OK;
}

STATUS UdpSocket::Leave(std::uint32_t group)
{
    if (std::erase(m_groups, group) == 0) {
        return failWith(EADDRNOTAVAIL);
    }
    if (m_link) {
        m_link->Leave(group);
    }
    return OK;
}

STATUS UdpSocket::SetGroupTimeToLive(std::uint8_t hops)
{
    m_groupTimeToLive = hops;
    return m_link ? m_link->SetGroupTimeToLive(hops) : OK;
}

int UdpSocket::Send(Endpoint to, std::span<const std::uint8_t> bytes)
{
    if (m_shutDown) {
        return failWith(ESHUTDOWN);
    }
    if (bytes.size() > kLargestPayload) {
        return failWith(EMSGSIZE);
    }
    if (to.address == INADDR_BROADCAST && !m_broadcastAllowed) {
        return failWith(EACCES);
    }
    if (!m_link && Bind({}) != OK) {
        return ERROR;
    }
    if (ifIsUp() && m_link->Send(to, bytes) != OK) {
        return ERROR;
    }
    return static_cast<int>(bytes.size());
}

void UdpSocket::Accept(Datagram datagram)
{
    if (!ifIsUp() || m_shutDown || m_inboxBytes + RoomFor(datagram) > kInboxCapacity) {
        return;
    }
    m_inboxBytes += RoomFor(datagram);
    m_inbox.push_back(std::move(datagram));
    m_readers.WakeAll();
    selectWakeup();
}

std::optional<Datagram> UdpSocket::Receive(int timeout)
{
    const Deadline deadline(m_neverWaits ? NO_WAIT : timeout);
    while (m_inbox.empty()) {
        if (m_shutDown || deadline.Remaining() == NO_WAIT) {
            errno = m_shutDown ? ESHUTDOWN : EWOULDBLOCK;
            return std::nullopt;
        }
        m_readers.Wait(deadline.Remaining());
    }
    Datagram oldest = std::move(m_inbox.front());
    m_inbox.pop_front();
    m_inboxBytes -= RoomFor(oldest);
    return oldest;
}

void UdpSocket::ShutDown()
{
    const IntLockGuard lock;
    m_shutDown = true;
    m_inbox.clear();
    m_inboxBytes = 0;
    m_readers.WakeAll();
    selectWakeup();
}

int UdpSocket::Read(void* buffer, std::size_t size)
{
    const std::optional<Datagram> datagram = Receive(WAIT_FOREVER);
    if (!datagram) {
        return ERROR;
    }
    const std::size_t length = std::min(size, datagram->bytes.size());
    std::copy_n(datagram->bytes.begin(), length, static_cast<std::uint8_t*>(buffer));
    return static_cast<int>(length);
}

int UdpSocket::Ioctl(int request, Arg argument)
{
    int* const value = reinterpret_cast<int*>(argument);
    if (request != FIONREAD && request != FIONBIO) {
        return failWith(ENOTSUP);
    }
    if (value == nullptr) {
        return failWith(EINVAL);
    }

    if (request == FIONBIO) {
        m_neverWaits = *value != 0;
        return OK;
    }
    // Callers read only while this is above 0, so an empty datagram would hide all that follow it.
    *value = m_inbox.empty() ? 0 : std::max(1, static_cast<int>(m_inbox.front().bytes.size()));
    return OK;
}

STATUS UdpSocket::Close()
{
    m_link.reset();
    ShutDown();
    return OK;
}

}  // namespace os
