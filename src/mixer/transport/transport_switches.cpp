/*
 * Defines both switches as 0, which leaves their special behaviour off until the shell sets them.
 */
#include "mixer/transport/transport_switches.h"

#include "platform/shell/command.h"

namespace mixer {

int kwcontrolabs = 0;
int kwcontrolbymemo = 0;

SHELL_VARIABLE(kwcontrolabs, "1: a play fader change is always a set, never a ramp");
SHELL_VARIABLE(kwcontrolbymemo, "not 0: a memory's replay of the play fader drives it");

}  // namespace mixer
