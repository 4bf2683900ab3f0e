// The frame's one network interface, its routes and its host table. None of this changes anything on
// the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/net/inet.h"

namespace os {

inline constexpr char kInterfaceName[] = "lan0";

// Writes the dotted address of the named interface into INET_ADDR_LEN characters.
STATUS ifAddrGet(const char* interfaceName, char* address);

std::uint32_t ifAddress();

// Moves the frame and all its sockets to another address. On real sockets that has to be an address which the
// host already has, with the frame's ports free on it. A station that has the address too is reported in the
// system log.
STATUS ifAddressChange(std::uint32_t address);

// While the interface is down, what is sent goes nowhere and nothing is heard.
void ifShutDown();
bool ifIsUp();

// Routes are recorded for routeShow; the host's own routing carries the datagrams.
// Destination and gateway are dotted addresses or names of the host table.
STATUS routeAdd(const char* destination, const char* gateway);
STATUS routeNetAdd(const char* network, const char* gateway);
void routeShow();

// The host table knows the frame under this name, and "localhost".
inline constexpr char kOwnHostName[] = "mainframe";

STATUS gethostname(char* name, std::size_t size);

// The address of a name or of a dotted text, else kInvalidAddress.
std::uint32_t hostGetByName(const char* name);

}  // namespace os
