// Every task of the application is started here, and nowhere else, so that the shutdown can stop them all
// before it deletes the first object. An object that starts a task of its own keeps its id and may stop it
// again whenever it likes; the shutdown stops whatever is still running, at every way the application ends.
//
// Called from any task; nothing here waits, except the stop.
#pragma once

#include "platform/kernel/task.h"

#include <functional>
#include <string>
#include <vector>

namespace mixer {

// As os::taskSpawn. While the application is going down, a new task is refused: ERROR, and an entry in the
// error log that names it.
os::TASK_ID SpawnTask(const char* name, int priority, int options, int stackSize,
                      std::function<void()> entry);

template <class Entry, class First, class... Rest>
os::TASK_ID SpawnTask(const char* name, int priority, int options, int stackSize, Entry entry, First first,
                      Rest... rest)
{
    return SpawnTask(name, priority, options, stackSize, [=] { std::invoke(entry, first, rest...); });
}

struct ApplicationTask
{
    os::TASK_ID id = os::ERROR;
    std::string name;
};

// The tasks started since the application began that are still alive, in the order of their start.
std::vector<ApplicationTask> RunningApplicationTasks();

// Refuses new tasks from now on, and deletes every running one, the latest first. A deletion waits until its
// task has let go of its delete-safe mutexes, such as the video lock, so no task is stopped halfway through
// a change. The caller's own task is spared, and stays listed with any that could not be deleted.
void StopApplicationTasks();

// The application begins: tasks may be started again.
void OpenApplicationTasks();

}  // namespace mixer
