// Starting tasks, the priorities that plug-ins give theirs, and two conversions for diagnostic texts.
#pragma once

#include "framework/base/platform.h"

#include <cstdint>

namespace rse {

using os::IntLockGuard;
using os::TaskLockGuard;

struct TaskSpec
{
    const char* name;
    int priority;  // lower is more urgent
    int stackSize;
};

// Gives the task's id, or os::ERROR.
os::TASK_ID SpawnTask(const TaskSpec& task, std::function<void()> entry);

// A mainframe spreads its plug-in tasks further apart than a control panel does.
int GetTaskPrioHigh();
int GetTaskPrioNormal();
int GetTaskPrioLow();

// The tick count, as the logs print it.
inline int Now()
{
    return static_cast<int>(os::tickGet());
}

// The low half of an address, which is enough to tell objects apart in a listing.
inline unsigned ShortAddress(const void* object)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace rse
