// The debug output of a keyer, for use within its member functions.
#pragma once

#include "mixer/base/logging/debug_output.h"

#include <cstdint>

// Prints when the keyer's debug level is above `level`.
#define KEY_TRACE(level, ...) (Traces(level) ? ::mixer::DebugPrint(__VA_ARGS__) : void())

namespace mixer {

inline constexpr std::uint32_t kTraceResults = 1;
inline constexpr std::uint32_t kTraceCalls = 2;
inline constexpr std::uint32_t kTraceSteps = 3;
inline constexpr std::uint32_t kTraceValues = 4;

}  // namespace mixer
