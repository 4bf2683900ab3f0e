/*
 * Lets tasks be controlled by name from the shell. The kernel turns a name into an id, and Delete,
 * Suspend, Resume and Restart act only on a task whose id is in the table. A free entry carries
 * os::ERROR as its id, so one search finds both tasks and room. The shutdown does not go by the
 * table: it stops the application's tasks and then empties the list.
 */
#include "mixer/startup/task_list.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <string_view>

namespace mixer {
namespace {

constexpr std::size_t kMaxNameLength = 31;

// The shell passes null for a name that was left out.
const char* NameOrEmpty(const char* name)
{
    // Building a string_view from null is undefined, and Add and Restart build one from the name.
    return name != nullptr ? name : "";
}

}  // namespace

void CTaskList::Add(const char* taskName)
{
    Entry* entry = SearchFreeEntry();
    if (entry == nullptr) {
        os::printf("CTaskList::Add -- No free entry (taskName=\"%s\").\n", taskName);
        return;
    }
    const os::TASK_ID id = os::taskNameToId(taskName);
    if (id == os::ERROR) {
        os::printf("CTaskList::Add -- Task does not exist (wrong task name=\"%s\").\n", taskName);
        return;
    }
    // Only the stored copy is cut to 31 characters. The id came from the full name, so a longer
    // name still works in later lookups.
    entry->name = std::string_view(taskName).substr(0, kMaxNameLength);
    entry->id = id;
    // Read once, here: Show prints this value and not a priority set later.
    os::taskPriorityGet(id, &entry->priority);
}

void CTaskList::Delete(const char* taskName)
{
    const os::TASK_ID id = os::taskNameToId(taskName);
    if (id == os::ERROR) {
        os::printf("\nCTaskList::Delete -- Task does not exist (wrong task name=\"%s\").\n", taskName);
        return;
    }
    Entry* entry = SearchTask(id);
    if (entry == nullptr) {
        os::printf("\nCTaskList::Delete -- Task is not a member of the task list (taskName=\"%s\").\n",
                   taskName);
        return;
    }
    *entry = {};
    // The entry is already free, so a task that deletes itself, and never returns from this call,
    // leaves none behind.
    os::taskDelete(id);
}

int CTaskList::Suspend(const char* taskName)
{
    return Apply(taskName, os::taskSuspend);
}

int CTaskList::Resume(const char* taskName)
{
    return Apply(taskName, os::taskResume);
}

int CTaskList::Restart(const char* taskName)
{
    return std::string_view(taskName) == "ALL" ? os::OK : Apply(taskName, os::taskRestart);
}

void CTaskList::StopApplicationTasks()
{
    // The qualifier selects the namespace's function. Without it the method would call itself.
    mixer::StopApplicationTasks();
    for (const ApplicationTask& task : RunningApplicationTasks()) {
        if (task.id != os::taskIdSelf()) {
            SYSTEM_ERROR("task %s still runs after the shutdown stopped the tasks\n", task.name.c_str());
        }
    }
    for (Entry& entry : m_entries) {
        entry = {};
    }
}

void CTaskList::Show()
{
    os::print("\n\n\n"
              "task list -- application tasks\n"
              "==============================\n\n"
              "name              id        priority  status\n"
              "------------------------------------------------\n");
    for (const Entry& entry : m_entries) {
        if (entry.id == os::ERROR) {
            continue;
        }
        char status[os::kTaskStatusTextSize] = "";
        os::taskStatusString(entry.id, status);
        // At most 16 characters of the name are printed, padded to 17: a name of 20 loses its last
        // 4 and keeps a space before the id.
        os::printf("%-17.16s %-8x  %3d       %s\n", entry.name.c_str(), entry.id, entry.priority, status);
    }
    os::print("\n\n\n");
}

CTaskList::Entry* CTaskList::SearchFreeEntry()
{
    return SearchTask(os::ERROR);
}

CTaskList::Entry* CTaskList::SearchTask(os::TASK_ID taskId)
{
    // Whoever looks for a task must rule out os::ERROR first, or a failed name lookup would match
    // a free entry.
    const auto found = std::ranges::find(m_entries, taskId, &Entry::id);
    return found == m_entries.end() ? nullptr : &*found;
}

// A name unknown to the kernel gives 1. A task that exists but was never added gives 2, and the
// operation is not called.
int CTaskList::Apply(const char* taskName, os::STATUS (*operation)(os::TASK_ID))
{
    const os::TASK_ID id = os::taskNameToId(taskName);
    if (id == os::ERROR) {
        return kNoSuchTask;
    }
    return SearchTask(id) != nullptr ? operation(id) : kNotListed;
}

namespace {

void TaskListShow()
{
    CTaskList::GetInstance()->Show();
}

void TaskListSelftest()
{
    CTaskList::GetInstance()->Selftest();
}

// The member pointer is a template argument, so each instance is a plain function for the shell's
// table.
template <auto Operation>
auto ByName(const char* taskName)
{
    return (CTaskList::GetInstance()->*Operation)(NameOrEmpty(taskName));
}

}  // namespace

SHELL_COMMAND(TaskListShow, "list the tasks that have been added to the task list");
SHELL_COMMAND(TaskListSelftest, "run the task list's self test, which is empty");
SHELL_COMMAND_AS("TaskListAdd", &ByName<&CTaskList::Add>, "name  add a task to the task list");
SHELL_COMMAND_AS("TaskListDelete", &ByName<&CTaskList::Delete>, "name  delete a listed task");
SHELL_COMMAND_AS("TaskListSuspend", &ByName<&CTaskList::Suspend>, "name  suspend a listed task");
SHELL_COMMAND_AS("TaskListResume", &ByName<&CTaskList::Resume>, "name  resume a listed task");
SHELL_COMMAND_AS("TaskListRestart", &ByName<&CTaskList::Restart>, "name  restart a listed task");

}  // namespace mixer
