/*
 * Formats the message into one string, hands it to DebugPrint and then delays the calling task;
 * while the debug level is too low it returns before any formatting.
 */
#include "mixer/startup/startup_trace.h"

#include "mixer/base/logging/debug_output.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <cstdarg>

namespace mixer {

void StartupTrace(int level, const char* format, ...)
{
    constexpr int kPauseTicks = 30;
    if (os::sysDebugLevel <= level) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    const std::string line = os::vformat(format, arguments);
    va_end(arguments);
    // The finished text is passed as an argument, so a percent sign in it is not read as a format.
    DebugPrint("%s", line.c_str());
    os::taskDelay(kPauseTicks);
}

}  // namespace mixer
