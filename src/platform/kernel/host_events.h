// The kernel's side of host.h.
#pragma once

#include <cstdint>

namespace os {

// Waits up to that long for a watched descriptor, and runs the routines of all that are ready.
void PollHost(std::int64_t nanoseconds);

// Readies the tasks whose host calls the worker thread has finished. Cheap when there are none.
void CollectHostCalls();

}  // namespace os
