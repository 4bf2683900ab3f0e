#include "mixer/core/scheduling/application_tasks.h"

#include "mixer/base/logging/error_box.h"

#include <algorithm>
#include <utility>

namespace mixer {
namespace {

struct Registry
{
    std::vector<ApplicationTask> tasks;
    bool closed = false;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Asks without a platform call that could switch tasks, so that the list holds still meanwhile.
bool Alive(const ApplicationTask& task)
{
    return os::taskName(task.id) != nullptr;
}

void ForgetEnded(Registry& registry)
{
    std::erase_if(registry.tasks, [](const ApplicationTask& task) { return !Alive(task); });
}

}  // namespace

os::TASK_ID SpawnTask(const char* name, int priority, int options, int stackSize, std::function<void()> entry)
{
    Registry& registry = TheRegistry();
    if (registry.closed) {
        SYSTEM_ERROR("task %s refused: the application is going down\n", name);
        return os::ERROR;
    }
    ForgetEnded(registry);
    const os::TASK_ID id = os::taskSpawn(name, priority, options, stackSize, std::move(entry));
    // A more urgent task has run before the spawn returns, and may have ended already.
    if (id != os::ERROR && Alive({id, name})) {
        registry.tasks.push_back({id, name});
    }
    return id;
}

std::vector<ApplicationTask> RunningApplicationTasks()
{
    Registry& registry = TheRegistry();
    ForgetEnded(registry);
    return registry.tasks;
}

void StopApplicationTasks()
{
    Registry& registry = TheRegistry();
    registry.closed = true;
    // A task that is being deleted may let others run, which may end theirs meanwhile. What survives its
    // deletion stays listed, for the caller to report.
    std::vector<ApplicationTask> survivors;
    while (!registry.tasks.empty()) {
        ApplicationTask task = std::move(registry.tasks.back());
        registry.tasks.pop_back();
        if (task.id != os::taskIdSelf() && Alive(task)) {
            os::taskDelete(task.id);
        }
        if (Alive(task)) {
            survivors.insert(survivors.begin(), std::move(task));
        }
    }
    registry.tasks = std::move(survivors);
}

// Ids begin afresh with each start of the platform, so an entry from an earlier run could name a new task.
void OpenApplicationTasks()
{
    Registry& registry = TheRegistry();
    registry.tasks.clear();
    registry.closed = false;
}

}  // namespace mixer
