/*
 * Keeps the one simulated controller board of the process and publishes a selection of its fields
 * as shell variables, so that inputs can be changed and outputs watched while the modules run.
 */
#include "platform/sim/controller.h"

#include "platform/shell/command.h"

namespace os::sim {

// The board is built by the first call, so even a static initialiser in another file gets a
// constructed one.
ControllerBoard& Controller()
{
    static ControllerBoard board;
    return board;
}

SHELL_VARIABLE_AS("simDilSwitches", Controller().dilSwitches,
                  "0x02 banner, 0x10 no reset on a fatal finding");
SHELL_VARIABLE_AS("simPowerStatus", Controller().powerStatus,
                  "0x10 main supply failed, 0x20 redundant one failed, 0x40 redundant one absent");
SHELL_VARIABLE_AS("simControllerHot", Controller().temperatureTooHigh, "1 overheats the controller board");
SHELL_VARIABLE_AS("simBatteryLow", Controller().batteryLow, "1 drains the controller's battery");
SHELL_VARIABLE_AS("simGPI", Controller().gpiLevels, "levels of the general-purpose inputs");
SHELL_VARIABLE_AS("simGPO", Controller().gpoLevels, "levels of the general-purpose outputs");
SHELL_VARIABLE_AS("simAlarm", Controller().alarm, "state of the alarm output");

}  // namespace os::sim
