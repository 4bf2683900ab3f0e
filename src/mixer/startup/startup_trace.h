// The trace of the creation sequence, for a start that hangs or crashes.
#pragma once

namespace mixer {

// Prints if the board's debug level is above `level`, and then pauses so that the line gets out.
[[gnu::format(printf, 2, 3)]] void StartupTrace(int level, const char* format, ...);

}  // namespace mixer
