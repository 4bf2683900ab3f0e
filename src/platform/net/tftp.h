// File transfer (RFC 1350) on the frame's I/O system, as server and as client.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>

namespace os {

// The server grants access to every name that begins with a published entry and holds no "..".
STATUS tftpdDirectoryAdd(const char* entry);
// Grants access to this one name: a device that is a file of its own, whose name is no beginning of others.
STATUS tftpdFileAdd(const char* name);
// Withdraws an entry or a name.
STATUS tftpdDirectoryRemove(const char* entry);
// The address (network order) of the client whose transfer the calling task serves; 0 in any other task.
std::uint32_t tftpdClientAddress();

// Runs one whole transfer in the calling task, from or to the current position of `fd`, which stays open.
// `command` is "get" or "put", `mode` "binary" (also "octet", "image") or "ascii" ("netascii"). Port 0 means
// the port on which the peers' servers listen. A broken "get" marks the descriptor as failed.
STATUS tftpCopy(const char* host, int port, const char* fileName, const char* command, const char* mode,
                int fd);

}  // namespace os
