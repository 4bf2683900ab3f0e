// UDP sockets. A socket is a descriptor of the I/O system: close it with os::close, and ask os::ioctl with
// FIONREAD for the size of the next datagram (0 when none waits). Failures give ERROR and set errno.
//
// A socket bound to INADDR_ANY hears the frame's own address, the groups that it has joined and broadcasts.
// Every datagram leaves from the frame's own address, also the ones to a group, which the frame hears too.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <bitset>
#include <cstddef>

#include "platform/net/inet.h"

namespace os {

// Only AF_INET with SOCK_DGRAM exists.
int socket(int domain, int type, int protocol);

STATUS bind(int socket, const sockaddr_in& address);
STATUS getsockname(int socket, sockaddr_in& address);

// SOL_SOCKET: SO_BROADCAST, SO_REUSEADDR, SO_SNDBUF, SO_RCVBUF (an int each).
// IPPROTO_IP: IP_MULTICAST_TTL (one byte), IP_ADD_MEMBERSHIP, IP_DROP_MEMBERSHIP (an ip_mreq).
STATUS setsockopt(int socket, int level, int option, const void* value, std::size_t size);

// Returns the bytes sent. Never waits. An unbound socket gets a free port first.
int sendto(int socket, const void* data, std::size_t size, const sockaddr_in& to);

// Returns the bytes stored; the rest of a longer datagram is lost. `from` may be null.
// Waits at most `ticks`, without limit for -1, and fails with EWOULDBLOCK when they are over.
int recvfrom(int socket, void* buffer, std::size_t size, sockaddr_in* from, int ticks = -1);

// Ends both directions; a task that waits in recvfrom fails with ESHUTDOWN.
STATUS shutdown(int socket, int how);

// Indexed by descriptor.
using SocketSet = std::bitset<1024>;

// Waits until a socket of the set has a datagram, at most `ticks` (-1: no limit, 0: only look). Leaves the
// ready ones in the set and returns their number.
int select(SocketSet& readable, int ticks);

}  // namespace os
