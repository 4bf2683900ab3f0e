// The module's two entry points, which the frame's start-up script calls by name.
#pragma once

#include "platform/loader/loader.h"

// Builds the application in the calling task, which must be less urgent than the periodic task. When it
// returns, the application runs in tasks of its own. A second call only says so.
MODULE_ENTRY int startMixer();

// Ends the application's tasks and deletes its objects; only the error log stays open. It can then be started
// again.
MODULE_ENTRY int DestroyMixer();
