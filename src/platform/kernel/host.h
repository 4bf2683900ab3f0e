// Where the platform meets the host without stalling its tasks. Not for modules.
#pragma once

#include "platform/kernel/status.h"

#include <functional>

namespace os {

// Calls `onReadable` at interrupt level for as long as the host descriptor has input or has hung up, so the
// routine must drain it or unwatch it. One routine to a descriptor. Unwatch before closing.
void hostWatch(int hostFd, std::function<void()> onReadable);
void hostUnwatch(int hostFd);

// Makes the calling task wait until a descriptor that nobody watches has input. ERROR on time-out.
STATUS hostWaitReadable(int hostFd, int timeout);

// Runs a slow host call on another thread while the calling task waits, and returns its result and `errno`.
// `call` must not use the platform. On the virtual clock it runs in place.
int hostCall(const std::function<int()>& call);

}  // namespace os
