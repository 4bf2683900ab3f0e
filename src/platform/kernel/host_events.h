// The kernel's side of host.h.
#pragma once

#include <cstdint>

namespace os {

// Waits up to that long for a watched descriptor, and runs the routines of all that are ready.
void PollHost(std::int64_t nanoseconds);

// Whether the thread that runs the tasks has the host's real-time priority now: the worker thread that makes
// their host calls follows it, so that on a busy host a call that a task makes with the video lock held is
// not left waiting for a processor behind the host's ordinary work.
void HostRealTimeSet(bool realTime);

// Readies the tasks whose host calls the worker thread has finished. Cheap when there are none.
void CollectHostCalls();

}  // namespace os
