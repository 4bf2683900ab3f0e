// The entry of the remote-services framework, called once from the frame's start-up script.
// Nothing stops the framework: its services live as long as the frame runs.
#pragma once

#include "platform/loader/loader.h"

// Starts the task "tRseMain", which brings the services up one after the other. `verbose` 1 shows each step,
// 2 also the banner. Always gives 0.
MODULE_ENTRY int RseStart(int verbose);

namespace rse {

void ShowRseWelcome();
void ShowRseGoingAwayMsg();

}  // namespace rse
