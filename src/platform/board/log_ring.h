// A device that keeps the latest lines of the system log which hold a given text. Add its descriptor with
// logFdAdd.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>

namespace os {

// const char*: keep only lines with this text, and of each what begins with it.
inline constexpr int kLogRingSetFilter = 121;

// char[kLogRingLineSize]: takes out the oldest line; ERROR when there is none.
inline constexpr int kLogRingReadLine = 124;
inline constexpr std::size_t kLogRingLineSize = 64;

STATUS logRingIODevCreate(const char* name);

}  // namespace os
