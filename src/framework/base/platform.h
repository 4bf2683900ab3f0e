// The part of the platform that nearly every file of the framework and of the plug-ins uses.
#pragma once

#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"
