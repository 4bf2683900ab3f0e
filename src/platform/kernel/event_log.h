// A ring of the latest user events, for timing work. The shell command `wvShow` prints it.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>
#include <string>

namespace os {

STATUS wvEvent(int eventId, const void* data = nullptr, std::size_t size = 0);

// One line to an event, oldest first.
std::string eventLogText();

}  // namespace os
