// Starting and stopping the application's tasks.
#include "mixer/startup/mixer.h"

#include "mixer/application/loader/app_load.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/startup_record.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/startup/environment_save.h"
#include "mixer/startup/startup_trace.h"
#include "mixer/startup/task_list.h"
#include "mixer/startup/tasks.h"
#include "mixer/system/environment/genlock_console.h"
#include "mixer/video/tally/tally_mf.h"
#include "platform/board/reset.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr int kLargeStack = 80000;
constexpr int kSmallStack = 10000;
// The longest a stop waits for a request in slices: well within the time the frame gives its shutdown.
constexpr int kRequestEndSeconds = 4;

struct MainTask
{
    const char* name;
    const char* step;
    int priority;
    int options;
    int stackSize;
    void (CTasks::*body)();
};

constexpr MainTask kMainTasks[] = {
    {"PActivity", "PActivity", 40, 0, kLargeStack, &CTasks::VPeriodicActivityTask},
    {"Command", "Command", 100, os::VX_FP_TASK, kLargeStack, &CTasks::CommandTask},
    {"FBDemon", "FBDemon", 145, 0, kSmallStack, &CTasks::FBDemonTask},
    {"tLowPriority", "LowPriorityTask", 201, 0, kSmallStack, &CTasks::LowPriorityTask},
};

constexpr int kTallyPriority = 144;
constexpr int kGpiPriority = 106;
constexpr int kLoaderPriority = 146;
constexpr int kLoaderStack = 60000;
constexpr int kEnvSavePriority = 254;
constexpr int kEnvSaveStack = 20000;

void LoaderTask()
{
    PassStartBarrier();
    if (auto* loader = FindObject<CAppLoad>(kAppLoader); ASSERT(loader != nullptr)) {
        loader->LoaderTask();
    }
}

void NoteSpawn(const char* step)
{
    StartupTrace(1, "STRC-Spawn %s\n", step);
    StartupRecord::Get().SetSubStep("Spawn %s", step);
}

// The task needs an object that start-up did not make; the barrier will stay closed.
bool ReportMissing(const char* step)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("CMixer::%s failed!\n", step);
    return false;
}

}  // namespace

// After any failure the barrier stays closed: half an application would do more harm than none.
int CMixer::SpawnAndStartTasks()
{
    const bool mainTasksSpawned = SpawnMainTasks();
    if (!SpawnServiceTasks() || !mainTasksSpawned) {
        NoteSpawn("Error");
        ASSERT_FAILED("FALSE");
        return os::ERROR;
    }
    NoteSpawn("OK");
    CFieldSlices::ResumeAfterStop();
    os::semGive(semBStart);
    os::sysErrorBitSet(os::kErrorBitNoTasks, 0);
    return os::OK;
}

bool CMixer::Spawn(const char* name, int priority, int stackSize, std::function<void()> entry, int options)
{
    const os::TASK_ID task = SpawnTask(name, priority, options, stackSize, std::move(entry));
    if (task == os::ERROR) {
        SYSTEM_ERROR("CMixer::%s not started!\n", name);
        return false;
    }
    m_tasks.push_back(task);
    return true;
}

bool CMixer::SpawnMainTasks()
{
    bool spawned = true;
    for (const MainTask& task : kMainTasks) {
        NoteSpawn(task.step);
        const auto entry = [&task] { (CTasks::GetInstance()->*task.body)(); };
        spawned &= Spawn(task.name, task.priority, task.stackSize, entry, task.options);
    }
    return spawned;
}

bool CMixer::SpawnServiceTasks()
{
    bool spawned = true;

    spawned &= Spawn("tGPI", kGpiPriority, kSmallStack, CGPI::GPITask);

    if (CTallyMf::FindInstance() != nullptr) {
        spawned &= Spawn("PTally", kTallyPriority, kSmallStack, CTallyMf::StartTallyTask);
    } else {
        spawned = ReportMissing("StartTallyTask");
    }

    NoteSpawn("LOADER");
    if (FindObject<CAppLoad>(kAppLoader) != nullptr) {
        spawned &= Spawn("AppLoad", kLoaderPriority, kLoaderStack, LoaderTask);
    } else {
        spawned = ReportMissing("StartLoaderTask");
    }

    // The task starts all the same: it would only wait for requests that never come.
    if (!CEnvironmentSave::CanBeRequested()) {
        SYSTEM_ERROR("CMixer::global_semEnvSave not created!\n");
        spawned = false;
    }
    NoteSpawn("EnvSave");
    spawned &=
        Spawn("EnvSave", kEnvSavePriority, kEnvSaveStack, [] { CEnvironmentSave::GetInstance()->Run(); });
    return spawned;
}

// The boards' and the main tasks go first, so that no command or field starts anything new; then every other
// task of the application, wherever it was started. Deleting a task waits until it has let go of the
// video-object lock, so none is stopped halfway through a change. Only then may the first object go.
//
// A request in slices does not hold the lock between two of them: it is let finish first, in one piece, or a
// register's write would be cut off. One that does not end in time is cut off all the same, and its file
// keeps what it held before.
void CMixer::StopTasks()
{
    // After a reset nothing runs on: what the request wrote stays half-written, as power cut it off.
    if (!os::sysResetPending() && !CFieldSlices::EndForStop(kRequestEndSeconds * os::sysClkRateGet())) {
        SYSTEM_ERROR("a request in slices did not end within %d seconds of the stop\n", kRequestEndSeconds);
    }
    CMainframeHardware::GetInstance()->StopPeriodicTasks();
    StopGenLockDisplay();
    for (const os::TASK_ID task : m_tasks) {
        os::taskDelete(task);
    }
    m_tasks.clear();
    CTaskList::GetInstance()->StopApplicationTasks();
    CExtFeedbackFactory::DeleteInstance();
}

}  // namespace mixer
