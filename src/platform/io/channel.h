// What a descriptor leads to. Files, devices, sockets and serial lines of the platform derive from this.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace os {

class Channel
{
public:
    virtual ~Channel() = default;

    // These fail with ENOTSUP unless overridden. They may wait; the channel lives until they return.
    virtual int Read(void* buffer, std::size_t size);
    virtual int Write(const void* data, std::size_t size);
    virtual int Ioctl(int request, Arg argument);

    // Called once, when the descriptor is closed or the platform stops.
    virtual STATUS Close() { return OK; }

    // Whether Read would return at once. Call selectWakeup when this turns true.
    virtual bool Readable() const { return true; }
};

// The lowest free descriptor for the channel, or ERROR.
int fdAllocate(std::shared_ptr<Channel> channel, std::string name);
// Null, with `errno` set, for a descriptor that is not open.
std::shared_ptr<Channel> fdChannel(int fd);

// Makes the tasks in `select` and `waitReadable` look again. Also for interrupt level.
void selectWakeup();

// A device that hands out channels, for this run. `open` returns null, with `errno` set, to refuse.
using ChannelOpener = std::function<std::shared_ptr<Channel>(const char* rest, int flags)>;
STATUS channelDeviceAdd(const char* name, ChannelOpener open);

}  // namespace os
