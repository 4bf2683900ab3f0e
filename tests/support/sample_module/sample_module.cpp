// A module for the tests of the loader.

#include "platform/loader/loader.h"
#include "platform/shell/command.h"

MODULE_ENTRY int sample_V12Start()
{
    return 12;
}

SHELL_COMMAND_AS(
    "whoAnswers", +[] { return 2; }, "tells the modules apart");
