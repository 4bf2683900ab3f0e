// The kernel's side of host.h.
#pragma once

#include <cstdint>

namespace os {

// Waits up to that long for a watched descriptor, and runs the routines of all that are ready.
void PollHost(std::int64_t nanoseconds);

}  // namespace os
