// Looking at tasks: the task table, call stacks, and the report of a crash.

#include "platform/io/console.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"
#include "platform/loader/loader.h"
#include "platform/shell/command.h"

#include <csignal>
#include <cstdio>
#include <execinfo.h>

namespace os {
namespace {

constexpr int kDeepestTrace = 48;

// The vector starts at full depth because backtrace writes into raw memory, then shrinks to the
// number of frames returned. A deeper stack is cut after 48 frames.
std::vector<void*> CallStack()
{
    std::vector<void*> frames(kDeepestTrace);
    frames.resize(static_cast<std::size_t>(backtrace(frames.data(), kDeepestTrace)));
    return frames;
}

std::string Describe(const std::vector<void*>& frames)
{
    std::string text;
    for (void* frame : frames) {
        // A return address can be the first byte after its function.
        std::string name = "?";
        // The result is ignored because symFindByValue writes the name only when it succeeds, so
        // an unknown address keeps its "?".
        symFindByValue(sysSymTbl, static_cast<char*>(frame) - 1, &name);
        text += format("%14p  %.160s\n", frame, name.c_str());
    }
    return text;
}

// The process is lost either way, so this risks calls that a signal handler should not make.
[[maybe_unused]] void ReportCrash(int signal)
{
    std::fprintf(stderr, "\nSignal %d in task '%s':\n", signal, Scheduler::Get().Current().name.c_str());
    std::fputs(Describe(CallStack()).c_str(), stderr);
    // SA_RESETHAND has already restored the default action, so this ends the process by the same
    // signal instead of entering the handler again.
    std::raise(signal);
}

}  // namespace

STATUS taskShow(TASK_ID only)
{
    // Here 0 selects the whole table, so it must not reach taskIdVerify, where it would mean the
    // caller.
    if (only != 0 && taskIdVerify(only) == ERROR) {
        return ERROR;
    }
    std::vector<TASK_ID> ids(Scheduler::Get().Tasks().size());
    ids.resize(static_cast<std::size_t>(taskIdListGet(ids.data(), static_cast<int>(ids.size()))));

    printf("%-20s %8s %4s  %-9s %8s %9s %8s\n", "NAME", "TID", "PRI", "STATUS", "ERRNO", "DELAY", "STACK");
    for (const TASK_ID id : ids) {
        char status[kTaskStatusTextSize];
        TASK_DESC task;
        if ((only != 0 && id != only) || taskStatusString(id, status) == ERROR ||
            taskInfoGet(id, &task) == ERROR) {
            continue;
        }
        printf("%-20s %#8x %4d  %-9s %8x %9d %8d\n", task.td_name, id, task.td_priority, status,
               task.td_errorStatus, task.td_delay, task.td_stackHigh);
    }
    return OK;
}
SHELL_COMMAND_AS("i", &taskShow, "[task]  the table of tasks");

// On standard error, which task supervision points at the error log.
STATUS tt(TASK_ID id)
{
    Scheduler& scheduler = Scheduler::Get();
    Task* task = scheduler.Find(id);
    if (!task) {
        return ERROR;
    }

    std::vector<void*> frames;
    // backtrace walks the stack it is called on, so another task's stack is read by running
    // CallStack there through RunOn. A task that has not started or is dying is left alone:
    // `frames` stays empty and only the heading is printed.
    if (task == &scheduler.Current()) {
        frames = CallStack();
    } else if (task->started && !task->dying) {
        scheduler.RunOn(*task, [&frames] { frames = CallStack(); });
    }
    printErr("Call stack of task '%s':\n%s", task->name.c_str(), Describe(frames).c_str());
    return OK;
}
SHELL_COMMAND(tt, "task  a task's call stack");
// Id 0 is refused because it would suspend the task that runs the command.
SHELL_COMMAND_AS(
    "ts", +[](TASK_ID id) { return id == 0 ? ERROR : taskSuspend(id); }, "task  suspend a task");
SHELL_COMMAND_AS("tr", &taskResume, "task  resume a task");
SHELL_COMMAND_AS(
    "td", +[](TASK_ID id) { return id == 0 ? ERROR : taskDelete(id); }, "task  delete a task");

void crashReportInstall()
{
#if !defined(__SANITIZE_ADDRESS__)  // which reports more than this could
    // A stack overflow leaves the handler no room on the stack that faulted, hence this one. It is
    // static because the host keeps using it after the function returns.
    static char handlerStack[256 * 1024];
    const stack_t stack{.ss_sp = handlerStack, .ss_flags = 0, .ss_size = sizeof handlerStack};
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = &ReportCrash;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

}  // namespace os
