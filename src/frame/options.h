// The command line of the `frame` program.
#pragma once

#include "platform/kernel/lifecycle.h"

#include <optional>

namespace frame {

// Added by the program when it starts itself again after a reset.
inline constexpr const char* kAfterResetOption = "--after-reset";

// Fills `config`. Returns an exit code when there is nothing to start: after the help, the version or an
// error.
std::optional<int> ParseOptions(int argc, char** argv, os::PlatformConfig& config);

}  // namespace frame
