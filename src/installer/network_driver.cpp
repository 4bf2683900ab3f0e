#include "installer/network_driver.h"

#include "installer/message.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/shell/command.h"

namespace installer {

int netDrvDebug = 0;

SHELL_VARIABLE(netDrvDebug, "1 traces the installation slave's datagrams, 2 also shows them");

namespace {

int OpenSocket()
{
    const int socket = os::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket == os::ERROR) {
        os::printf("Cannot open a datagram socket for sending\n");
    }
    return socket;
}

bool Bind(int socket, std::uint16_t port)
{
    if (os::bind(socket, os::SocketAddress(INADDR_ANY, port)) == os::OK) {
        return true;
    }
    os::printf("socket %d: failed to bind the socket to port %d\n", socket, port);
    return false;
}

void CloseSocket(int& socket)
{
    if (socket != os::ERROR) {
        os::close(socket);
    }
    socket = os::ERROR;
}

}  // namespace

CNetworkDriver::~CNetworkDriver()
{
    CloseSendSocket();
    CloseRecvSocket();
}

bool CNetworkDriver::CreateSendSocket(std::uint16_t bindPort, std::uint16_t defaultPort)
{
    if (m_sendSocket != os::ERROR) {
        os::printf("sending socket already created.\n");
        return false;
    }
    m_sendSocket = OpenSocket();
    if (m_sendSocket == os::ERROR) {
        return false;
    }

    const int allowed = 1;
    os::setsockopt(m_sendSocket, SOL_SOCKET, SO_BROADCAST, &allowed, sizeof(allowed));

    // The socket sends just as well from another port.
    if (bindPort != 0) {
        Bind(m_sendSocket, bindPort);
    }
    m_defaultPort = defaultPort;
    return true;
}

bool CNetworkDriver::CreateRecvSocket(std::uint16_t port)
{
    if (m_recvSocket != os::ERROR) {
        os::printf("receiver socket already created.\n");
        return false;
    }
    if (port == 0) {
        os::printf("invalid port.\n");
        return false;
    }
    m_recvSocket = OpenSocket();
    if (m_recvSocket == os::ERROR || !Bind(m_recvSocket, port)) {
        CloseRecvSocket();
        return false;
    }
    m_recvPort = port;
    return true;
}

void CNetworkDriver::CloseSendSocket()
{
    CloseSocket(m_sendSocket);
    m_defaultPort = 0;
}

void CNetworkDriver::CloseRecvSocket()
{
    CloseSocket(m_recvSocket);
    m_recvPort = 0;
}

bool CNetworkDriver::SendMessage(const std::string& destination, wire::ByteSpan bytes, std::uint16_t port)
{
    if (bytes.empty()) {
        os::printf("invalid buffer.\n");
        return false;
    }
    if (m_sendSocket == os::ERROR) {
        os::printf("invalid socket.\n");
        return false;
    }
    if (port == 0) {
        port = m_defaultPort;
    }

    TraceSend(destination, bytes, port);
    in_addr address{};
    if (os::inet_aton(destination.c_str(), &address) != os::OK || !SendTo(address.s_addr, bytes, port)) {
        os::printf("socket %d: sending failed.\n", m_sendSocket);
        return false;
    }
    if (destination != CIM_BROADCAST_ADDRESS) {
        return true;
    }

    // A master on the sending station does not hear the broadcast itself.
    if (netDrvDebug != 0) {
        os::printf("--> (%s) sending %d bytes to loopback (port %d).\n", TraceName(), int(bytes.size()),
                   port);
    }
    if (!SendTo(htonl(INADDR_LOOPBACK), bytes, port)) {
        os::printf("socket %d: sending to loopback failed.\n", m_sendSocket);
        return false;
    }
    return true;
}

bool CNetworkDriver::SendTo(std::uint32_t address, wire::ByteSpan bytes, std::uint16_t port) const
{
    return os::sendto(m_sendSocket, bytes.data(), bytes.size(), os::SocketAddress(address, port)) !=
           os::ERROR;
}

void CNetworkDriver::TraceSend(const std::string& destination, wire::ByteSpan bytes, std::uint16_t port) const
{
    if (netDrvDebug == 0) {
        return;
    }
    if (CCCIMMessage message; netDrvDebug > 1 && message.Take(bytes)) {
        message.Show();
    }

    const auto length = static_cast<int>(bytes.size());
    if (destination == CIM_BROADCAST_ADDRESS) {
        os::printf("--> (%s) sending %d bytes via broadcast (port %d).\n", TraceName(), length, port);
    } else {
        os::printf("--> (%s) sending %d bytes to %s (port %d).\n", TraceName(), length, destination.c_str(),
                   port);
    }
}

std::optional<wire::ByteSpan> CNetworkDriver::ReceiveMessage(std::span<std::uint8_t> buffer,
                                                             sockaddr_in& sender)
{
    if (buffer.empty()) {
        os::printf("invalid buffer.\n");
        return std::nullopt;
    }
    if (m_recvSocket == os::ERROR) {
        os::printf("socket %d: invalid socket.\n", m_recvSocket);
        return std::nullopt;
    }
    const int length = os::recvfrom(m_recvSocket, buffer.data(), buffer.size(), &sender);
    if (length == os::ERROR) {
        os::printf("socket %d: recvfrom failed.\n", m_recvSocket);
        return std::nullopt;
    }
    return buffer.first(static_cast<std::size_t>(length));
}

bool CNetworkDriver::IsOwnSocket(const sockaddr_in& sender) const
{
    sockaddr_in own{};
    return os::getsockname(m_sendSocket, own) == os::OK && own.sin_port != 0 &&
           own.sin_port == sender.sin_port && own.sin_addr.s_addr == sender.sin_addr.s_addr;
}

}  // namespace installer
