// A registry of tasks by name, through which a service engineer lists, stops and restarts them. It holds only
// what has been added from the shell. It also stops every task of the application at the shutdown, wherever
// it was started (docs/architecture.md lists them, with who starts and who stops each).
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "platform/kernel/task.h"

#include <array>
#include <string>

namespace mixer {

class CTaskList : public CObject, public Singleton<CTaskList>
{
public:
    // Results of Suspend, Resume and Restart, beside those of the platform.
    static constexpr int kNoSuchTask = 1;
    static constexpr int kNotListed = 2;

    const char* GetName() const override { return "TASKLIST"; }

    void Add(const char* taskName);
    // Also deletes the task.
    void Delete(const char* taskName);
    int Suspend(const char* taskName);
    int Resume(const char* taskName);
    int Restart(const char* taskName);

    // Before the first object goes: afterwards no task of the application runs, and none can be started.
    void StopApplicationTasks();

    void Show();
    void Selftest() {}

private:
    struct Entry
    {
        std::string name;  // empty while the entry is free
        os::TASK_ID id = os::ERROR;
        int priority = -1;
    };

    Entry* SearchFreeEntry();
    Entry* SearchTask(os::TASK_ID taskId);
    int Apply(const char* taskName, os::STATUS (*operation)(os::TASK_ID));

    std::array<Entry, 100> m_entries;
};

}  // namespace mixer
