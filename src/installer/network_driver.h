// The two UDP sockets of the installation protocol. One task receives; any task may send.
#pragma once

#include "platform/net/socket.h"
#include "wire/byte_reader.h"

#include <optional>
#include <string>

namespace installer {

// Above 0 a line for each datagram; above 1 also every message that is sent.
extern int netDrvDebug;

class CNetworkDriver
{
public:
    CNetworkDriver() = default;
    ~CNetworkDriver();
    CNetworkDriver(const CNetworkDriver&) = delete;
    CNetworkDriver& operator=(const CNetworkDriver&) = delete;

    // A `bindPort` of 0 leaves the choice to the platform.
    bool CreateSendSocket(std::uint16_t bindPort, std::uint16_t defaultPort);
    bool CreateRecvSocket(std::uint16_t port);
    void CloseSendSocket();
    void CloseRecvSocket();

    // `destination` is a dotted address; port 0 is the default one.
    bool SendMessage(const std::string& destination, wire::ByteSpan bytes, std::uint16_t port);

    // Waits for a datagram and returns the part of the buffer that it fills.
    std::optional<wire::ByteSpan> ReceiveMessage(std::span<std::uint8_t> buffer, sockaddr_in& sender);

    // Whether a datagram from there has left through this driver.
    bool IsOwnSocket(const sockaddr_in& sender) const;

    void SetTraceName(std::string name) { m_traceName = std::move(name); }
    const char* TraceName() const { return m_traceName.c_str(); }
    std::uint16_t RecvPort() const { return m_recvPort; }

private:
    bool SendTo(std::uint32_t address, wire::ByteSpan bytes, std::uint16_t port) const;
    void TraceSend(const std::string& destination, wire::ByteSpan bytes, std::uint16_t port) const;

    int m_sendSocket = os::ERROR;
    int m_recvSocket = os::ERROR;
    std::uint16_t m_defaultPort = 0;
    std::uint16_t m_recvPort = 0;
    std::string m_traceName;
};

}  // namespace installer
