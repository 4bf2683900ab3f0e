// IPv4 addresses and their text form. An address in a number is in network order throughout, that is with
// its first octet in the lowest-addressed byte.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "platform/kernel/status.h"

namespace os {

// Room for "255.255.255.255" and its terminator.
inline constexpr int INET_ADDR_LEN = 18;

// What inet_addr gives for a text that is no address.
inline constexpr std::uint32_t kInvalidAddress = 0xFFFFFFFF;

// Both take exactly four decimal octets with dots between them, and nothing else.
std::uint32_t inet_addr(const char* text);
STATUS inet_aton(const char* text, in_addr* address);

// Writes the dotted form into a buffer of INET_ADDR_LEN characters.
void inet_ntoa_b(in_addr address, char* text);
std::string DottedAddress(std::uint32_t address);

// The address with its host part cleared, by address class; as a number and in dotted form.
std::uint32_t NetworkOf(std::uint32_t address);
void inet_netof_string(const char* address, char* network);

// The port is given in host order.
sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port);

bool IsGroupAddress(std::uint32_t address);

// Whether one station can have this address.
bool IsStationAddress(std::uint32_t address);

}  // namespace os
