#include "frame/script.h"

#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "platform/loader/loader.h"
#include "platform/shell/shell.h"

namespace frame {
namespace {

// The application counts on its field task interrupting the start-up, so this must rank below that.
constexpr int kScriptPriority = 250;
constexpr int kShutdownPriority = 50;
constexpr int kShutdownSeconds = 10;

struct Step
{
    const char* module;
    const char* entry;
};

constexpr Step kScript[] = {
    {"rsenv", "RseStart"},
    {"mixerapp", "startMixer"},
    {"instslave", "CreateConfigSlave"},
};

bool applicationStarted = false;

// As from the shell, an entry gets 0 for its argument, if it has one.
bool CallEntry(const char* name)
{
    void* entry = nullptr;
    if (os::symFindByName(os::sysSymTbl, name, &entry) == os::ERROR) {
        return false;
    }
    reinterpret_cast<void (*)(int)>(entry)(0);
    return true;
}

// The frame is still of use without one of its modules: the shell and the others help to put it right.
void RunScript()
{
    std::string failures;
    if (os::installBuiltPlugins() == os::ERROR) {
        failures += " plug-ins";
    }
    for (const Step& step : kScript) {
        if (!os::loadBuiltModule(step.module) || !CallEntry(step.entry)) {
            failures += std::string(" ") + step.module;
        }
    }
    applicationStarted = true;

    os::print("\nThe frame is ready. Type help for the commands, exit to stop.\n");
    if (!failures.empty()) {
        os::printErr("NOT STARTED:%s\n", failures.c_str());
    }
    os::shellStart();
}

}  // namespace

void StartModules()
{
    os::taskSpawn("tStartUp", kScriptPriority, os::VX_FP_TASK, 0, RunScript);
}

void StopModules()
{
    if (!applicationStarted) {
        return;
    }
    const os::SEM_ID done = os::semBCreate(os::SEM_Q_FIFO, os::SEM_EMPTY);
    os::taskSpawn("tShutDown", kShutdownPriority, os::VX_FP_TASK, 0, [done] {
        os::shellStop();
        CallEntry("DestroyMixer");
        os::semGive(done);
    });
    if (os::semTake(done, kShutdownSeconds * os::sysClkRateGet()) == os::ERROR) {
        os::printErr("The application did not shut down in time.\n");
    }
}

}  // namespace frame
