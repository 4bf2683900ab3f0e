// The TFTP transfer with retries that everything in the application uses. It blocks its task and takes no
// lock.
#pragma once

#include <string>

namespace mixer {

// Moves one file between `fd` and a server; `command` is "put" or "get", port 0 is the usual one. After a
// failure it waits `delay` ticks and starts again from the beginning of the file, up to `retries` times
// (1 to 50; anything else means once only). 0 or -1.
int appTFTPCopy(const std::string& host, int port, const std::string& remoteFile, const char* command,
                const char* mode, int fd, int delay, int retries);

}  // namespace mixer
