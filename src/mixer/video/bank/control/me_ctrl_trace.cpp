#include "mixer/video/bank/control/me_ctrl_trace.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {

int g_nMeCtrlTraceLevel = 0;
SHELL_VARIABLE(g_nMeCtrlTraceLevel, "trace level of the bank controls, 0 to 5");

void TraceMeCtrl(int level, const char* format, ...)
{
    if (g_nMeCtrlTraceLevel < level) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    os::vprintf(format, arguments);
    va_end(arguments);
}

}  // namespace mixer
