#include "framework/base/tasks.h"

#include "platform/board/identity.h"

namespace rse {

namespace {

bool IsMainframe()
{
    constexpr int kMainframeGroup = 1;
    return os::sysDeviceGroupGet() == kMainframeGroup;
}

}  // namespace

os::TASK_ID SpawnTask(const TaskSpec& task, std::function<void()> entry)
{
    return os::taskSpawn(task.name, task.priority, 0, task.stackSize, std::move(entry));
}

int GetTaskPrioHigh()
{
    return IsMainframe() ? 37 : 100;
}

int GetTaskPrioNormal()
{
    return 130;
}

int GetTaskPrioLow()
{
    return IsMainframe() ? 200 : 130;
}

}  // namespace rse
