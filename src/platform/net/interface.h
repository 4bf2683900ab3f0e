// The frame's one network interface, its routes and its host table. None of this touches the host: the
// address that the sockets really use is the one that the frame was started with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/net/inet.h"

namespace os {

// Writes the dotted address of the named interface into INET_ADDR_LEN characters.
STATUS ifAddrGet(const char* interfaceName, char* address);

// Routes are recorded for routeShow; the host's own routing carries the datagrams.
// Destination and gateway are dotted addresses or names of the host table.
STATUS routeAdd(const char* destination, const char* gateway);
STATUS routeNetAdd(const char* network, const char* gateway);
void routeShow();

void arpFlush();

// The host table knows the frame under this name, and "localhost".
inline constexpr char kOwnHostName[] = "mainframe";

STATUS gethostname(char* name, std::size_t size);

// The address of a name or of a dotted text, else kInvalidAddress.
std::uint32_t hostGetByName(const char* name);

}  // namespace os
