#include "platform/net/socket.h"

#include "platform/io/io.h"
#include "platform/kernel/task.h"
#include "platform/net/udp_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace os {

namespace {

// Null, with errno set, for any other descriptor.
std::shared_ptr<UdpSocket> FindSocket(int fd)
{
    taskPreemptionPoint();
    const std::shared_ptr<Channel> channel = fdChannel(fd);
    auto socket = std::dynamic_pointer_cast<UdpSocket>(channel);
    if (channel && !socket) {
        errno = ENOTSOCK;
    }
    return socket;
}

Endpoint EndpointOf(const sockaddr_in& address)
{
    return {address.sin_addr.s_addr, ntohs(address.sin_port)};
}

STATUS SetSocketOption(UdpSocket& socket, int option, const void* value, std::size_t size)
{
    int number = 0;
    if (size != sizeof(number)) {
        return failWith(EINVAL);
    }
    std::memcpy(&number, value, size);

    switch (option) {
    case SO_BROADCAST:
        socket.AllowBroadcast(number != 0);
        return OK;
    case SO_REUSEADDR:  // a port is free again as soon as it is closed
    case SO_SNDBUF:     // sending keeps nothing back
    case SO_RCVBUF:     // every socket has the largest buffer already
        return OK;
    default:
        return failWith(ENOPROTOOPT);
    }
}

STATUS SetIpOption(UdpSocket& socket, int option, const void* value, std::size_t size)
{
    if (option == IP_MULTICAST_TTL) {
        return socket.SetGroupTimeToLive(*static_cast<const std::uint8_t*>(value));
    }
    if (option != IP_ADD_MEMBERSHIP && option != IP_DROP_MEMBERSHIP) {
        return failWith(ENOPROTOOPT);
    }

    ip_mreq membership{};
    if (size != sizeof(membership)) {
        return failWith(EINVAL);
    }
    std::memcpy(&membership, value, size);
    const std::uint32_t group = membership.imr_multiaddr.s_addr;
    return option == IP_ADD_MEMBERSHIP ? socket.Join(group) : socket.Leave(group);
}

}  // namespace

int socket(int domain, int type, int protocol)
{
    if (domain != AF_INET || type != SOCK_DGRAM || (protocol != 0 && protocol != IPPROTO_UDP)) {
        return failWith(EPROTONOSUPPORT);
    }
    return fdAllocate(std::make_shared<UdpSocket>(), "(socket)");
}

STATUS bind(int fd, const sockaddr_in& address)
{
    const auto socket = FindSocket(fd);
    return socket ? socket->Bind(EndpointOf(address)) : ERROR;
}

STATUS getsockname(int fd, sockaddr_in& address)
{
    const auto socket = FindSocket(fd);
    if (!socket) {
        return ERROR;
    }
    address = SocketAddress(socket->Local().address, socket->Local().port);
    return OK;
}

STATUS setsockopt(int fd, int level, int option, const void* value, std::size_t size)
{
    const auto socket = FindSocket(fd);
    if (!socket) {
        return ERROR;
    }
    if (value == nullptr || size == 0) {
        return failWith(EINVAL);
    }
    if (level == SOL_SOCKET) {
        return SetSocketOption(*socket, option, value, size);
    }
    return level == IPPROTO_IP ? SetIpOption(*socket, option, value, size) : failWith(ENOPROTOOPT);
}

int sendto(int fd, const void* data, std::size_t size, const sockaddr_in& to)
{
    const auto socket = FindSocket(fd);
    return socket ? socket->Send(EndpointOf(to), {static_cast<const std::uint8_t*>(data), size}) : ERROR;
}

int recvfrom(int fd, void* buffer, std::size_t size, sockaddr_in* from, int ticks)
{
    const auto socket = FindSocket(fd);
    const std::optional<Datagram> datagram = socket ? socket->Receive(ticks) : std::nullopt;
    if (!datagram) {
        return ERROR;
    }

    if (from != nullptr) {
        *from = SocketAddress(datagram->from.address, datagram->from.port);
    }
    const std::size_t length = std::min(size, datagram->bytes.size());
    std::copy_n(datagram->bytes.begin(), length, static_cast<std::uint8_t*>(buffer));
    return static_cast<int>(length);
}

STATUS shutdown(int fd, int)
{
    const auto socket = FindSocket(fd);
    if (!socket) {
        return ERROR;
    }
    socket->ShutDown();
    return OK;
}

int select(SocketSet& readable, int ticks)
{
    fd_set fds;
    FD_ZERO(&fds);
    int width = 0;
    for (std::size_t fd = readable._Find_first(); fd < readable.size(); fd = readable._Find_next(fd)) {
        FD_SET(fd, &fds);
        width = static_cast<int>(fd) + 1;
    }

    const int count =
        selectTicks(width, &fds, nullptr, nullptr, ticks == WAIT_FOREVER ? WAIT_FOREVER : std::max(ticks, 0));

    for (int fd = 0; fd < width; ++fd) {
        readable[fd] = count > 0 && FD_ISSET(fd, &fds);
    }
    return count;
}

}  // namespace os
