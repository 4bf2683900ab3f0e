/*
 * Holds the trace level behind TraceMeCtrl and makes it a shell variable.
 */
#include "mixer/video/bank/control/me_ctrl_trace.h"

#include "platform/shell/command.h"

namespace mixer {

int g_nMeCtrlTraceLevel = 0;
SHELL_VARIABLE(g_nMeCtrlTraceLevel, "trace level of the bank controls, 0 to 5");

}  // namespace mixer
