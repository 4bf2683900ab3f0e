/*
 * Runs a self check as a hook of the tLauflicht task. Each pass tests the error bit for modified
 * code, examines the status and stack of the listed tasks, drops a finding whose task has ended
 * and reports changed counters. The findings are kept between passes, so that a repeated error can
 * be told from a new one. Modified code and a suspended or dead task lead to an emergency save
 * and, unless a DIL switch forbids it, to a hardware reset.
 */
#include "mixer/startup/supervision.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "mixer/startup/emergency_save.h"
#include "platform/board/reset.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/io/io.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

namespace mixer {
namespace {

constexpr int kMaxTasks = 90;
constexpr int kNotInstalled = -1;

// Bytes of stack: what the self check itself needs, and the least that any task must have left.
constexpr int kStackForCheck = 5000;
constexpr int kLowStackMargin = 500;

constexpr char errorFormat[] = "loaded Program code was modified!\n";

struct _TTaskSupervision
{
    // Gives a reference, so that callers can read, set and clear the mark through it. Suspended
    // and dead share one mark.
    bool& Issued(EErrorCode code)
    {
        return code == EErrorCode::StackLow ? stackIssued : deadOrSuspendedIssued;
    }

    os::TASK_ID taskId = 0;
    bool deadOrSuspendedIssued = false;
    bool stackIssued = false;
};

// The first tasksWithErrors entries are in use, without gaps and in no fixed order, one per task.
std::array<_TTaskSupervision, kMaxTasks> theTaskSupervision;
unsigned tasksWithErrors = 0;

std::array<os::TASK_ID, kMaxTasks> allTasks{};
unsigned countOfTasks = 0;

int checkProcessId = kNotInstalled;
bool codeErrorIssued = false;
int old_hwRefreshFails = 0;
int old_semMVideoObject_TakeErrors = 0;

std::span<_TTaskSupervision> Findings()
{
    return std::span(theTaskSupervision).first(tasksWithErrors);
}

_TTaskSupervision* FindFinding(os::TASK_ID taskId)
{
    const auto findings = Findings();
    const auto found = std::ranges::find(findings, taskId, &_TTaskSupervision::taskId);
    return found == findings.end() ? nullptr : &*found;
}

bool ResetAllowed()
{
    return (os::sysDilSwitchGet() & os::kDilNoResetOnFatal) == 0;
}

void CheckProgramCode()
{
    if ((os::sysErrorBitsGet() & (1U << os::kErrorBitCodeModified)) == 0) {
        return;
    }
    // The error box gets the message once; later passes, which occur when the reset is not
    // allowed, only print it. The save has to come before the reset, which ends the run.
    if (codeErrorIssued) {
        os::print(errorFormat);
    } else {
        ERROR_LOG("%s", errorFormat);
    }
    codeErrorIssued = true;
    if (ResetAllowed()) {
        EmergencySave();
        os::sysHWReset(0);
    }
}

void CheckStatus(const os::TASK_DESC& task, const char* name)
{
    const int status = task.td_status;
    // ErrorIssued does the logging, saving and possible reset, and returns whether the error was
    // already marked. The line below it is therefore left out at the first finding of a suspended
    // task and printed on later ones.
    if ((status & os::TASK_SUSPEND) != 0 && ErrorIssued(task.td_id, EErrorCode::SuspendedOrDead, name)) {
        os::printf("\n%s: Task '%s' is SUSPENDED!\n", "MainTaskCheck", name);
    }
    if ((status & os::TASK_DEAD) != 0 && ErrorIssued(task.td_id, EErrorCode::SuspendedOrDead, name)) {
        os::printf("\n%s: Task '%s' is DEAD!\n", "MainTaskCheck", name);
    }
    // A task that is ready, pending or delayed loses its mark, so a later stop counts as new.
    if (status == os::TASK_READY || (status & (os::TASK_PEND | os::TASK_DELAY)) != 0) {
        ClearErrorIssued(task.td_id, EErrorCode::SuspendedOrDead);
    }
}

void CheckStack(const os::TASK_DESC& task, const char* name)
{
    // A margin above the stack size cannot be real and is reported like a low one. With a size of
    // 4000, 501 passes, while 500 and 4100 are reported. The first report goes to the error box,
    // later ones only to the console.
    if (task.td_stackMargin > kLowStackMargin && task.td_stackMargin <= task.td_stackSize) {
        return;
    }
    const std::string report = os::format("\n%s: Task '%s' has only %d of %d stack left\n", "MainTaskCheck",
                                          name, task.td_stackMargin, task.td_stackSize);
    if (ErrorIssued(task.td_id, EErrorCode::StackLow, name)) {
        os::print(report);
        return;
    }
    SYSTEM_ERROR("\n");
    ERROR_LOG("%s", report.c_str());
}

void ReportChange(const char* name, int counter, int& lastSeen)
{
    if (counter == lastSeen) {
        return;
    }
    // Stored even when the debug level suppresses the output, so a change from that time is not
    // reported later.
    lastSeen = counter;
    if (os::sysDebugLevel > 0) {
        os::printf("%s=%d\n", name, counter);
    }
}

}  // namespace

void InstallCheck()
{
    if (checkProcessId != kNotInstalled) {
        os::printf("%s: Check already installed\n", __func__);
        return;
    }
    os::TASK_DESC host;
    const os::TASK_ID hostId = os::taskNameToId("tLauflicht");
    if (hostId == os::ERROR || os::taskInfoGet(hostId, &host) != os::OK) {
        return;
    }
    // The check runs on the stack of its host task, so the host needs more than 5000 bytes left. A
    // margin that reaches the full stack size is refused as well. Both cases return without a
    // message.
    if (host.td_stackMargin <= kStackForCheck || host.td_stackMargin >= host.td_stackSize) {
        return;
    }
    if (os::sysLauflichtTaskAdd(&checkProcessId, MainSelfCheck) == os::ERROR) {
        os::printf("%s: Check Process not installed\n", __func__);
    }
}

void DeInstallCheck()
{
    if (checkProcessId == kNotInstalled) {
        return;
    }
    os::printf("%s: De-install Check Process\n", __func__);
    if (os::sysLauflichtTaskDel(&checkProcessId, MainSelfCheck) == os::ERROR) {
        os::printf("%s: Check Process De-install unsuccessful\n", __func__);
    }
    checkProcessId = kNotInstalled;
}

// After this, an error that still exists is treated as found for the first time. The last seen
// counter values are kept.
void ClearTaskSupervision()
{
    theTaskSupervision.fill({});
    tasksWithErrors = 0;
    codeErrorIssued = false;
}

void MainSelfCheck()
{
    CheckProgramCode();
    MainTaskCheck();
    CleanUpSupervisor();
    MainFlagCheck();
}

void MainTaskCheck()
{
    allTasks.fill(0);
    countOfTasks = static_cast<unsigned>(std::max(os::taskIdListGet(allTasks.data(), kMaxTasks), 0));
    // A full list may have been cut off, so at most 89 tasks are accepted. A negative result has
    // already become 0 and ends here too.
    if (countOfTasks == 0 || countOfTasks >= kMaxTasks) {
        SYSTEM_ERROR("\n");
        ERROR_LOG("%s: result of taskIdListGet = %#x\n", __func__, countOfTasks);
        return;
    }
    for (const os::TASK_ID id : std::span(allTasks).first(countOfTasks)) {
        os::TASK_DESC task;
        if (os::taskInfoGet(id, &task) != os::OK) {
            continue;
        }
        // The task may end while its finding is being written.
        const std::string name = task.td_name;
        CheckStatus(task, name.c_str());
        CheckStack(task, name.c_str());
    }
}

void CleanUpSupervisor()
{
    const auto tasks = std::span(allTasks).first(countOfTasks);
    for (_TTaskSupervision& finding : Findings()) {
        if (std::ranges::find(tasks, finding.taskId) == tasks.end()) {
            // The last finding fills the gap: with A, B and C in use and A's task gone, C moves to
            // the front and two remain. The span of the loop is then out of date, so the function
            // returns and leaves further ended tasks to later passes.
            finding = theTaskSupervision[--tasksWithErrors];
            return;
        }
    }
}

void MainFlagCheck()
{
    ReportChange("hwRefreshFails", static_cast<int>(CMainframeHardwareBase::s_hwRefreshFailed),
                 old_hwRefreshFails);
    ReportChange("semMVideoObject_TakeErrors", semMVideoObject_TakeErrors, old_semMVideoObject_TakeErrors);
}

// Marks the error and returns whether it was marked before: false the first time, true after that.
// A full table also gives true, without logging or saving. For a suspended or dead task the save
// and the trace come before the reset, which would otherwise lose them.
bool ErrorIssued(os::TASK_ID taskId, EErrorCode code, const char* taskName)
{
    _TTaskSupervision* finding = FindFinding(taskId);
    if (finding == nullptr) {
        if (tasksWithErrors >= kMaxTasks) {
            os::printf("%s: TaskSupervisor List too short: %u\n", __FILE_NAME__, tasksWithErrors);
            return true;
        }
        finding = &theTaskSupervision[tasksWithErrors++];
        *finding = {.taskId = taskId};
    }
    const bool issuedBefore = std::exchange(finding->Issued(code), true);
    if (code == EErrorCode::SuspendedOrDead) {
        SYSTEM_ERROR("%s", "");
        ERROR_LOG("%s: Task '%s' is SUSPENDED or DEAD!\n", __FILE_NAME__, taskName);
        EmergencySave();
        DoTaskTrace(taskId);
        if (ResetAllowed()) {
            os::sysHWReset(0);
        }
    }
    return issuedBefore;
}

void ClearErrorIssued(os::TASK_ID taskId, EErrorCode code)
{
    if (_TTaskSupervision* finding = FindFinding(taskId)) {
        finding->Issued(code) = false;
    }
}

void DoTaskTrace(os::TASK_ID taskId)
{
    const int log = CErrorBox::GetInstance()->GetFileDescriptor();
    if (log == os::ERROR) {
        os::tt(taskId);
        return;
    }
    const int standardError = os::ioGlobalStdGet(os::STD_ERR);
    // The trace is caught by pointing the global standard error at the log while it runs. The
    // flush result is kept until standard error is restored, so a failed flush cannot leave it
    // redirected.
    os::ioGlobalStdSet(os::STD_ERR, log);
    os::tt(taskId);
    const bool flushed = os::ioctl(log, os::FIOFLUSH) != os::ERROR;
    os::ioGlobalStdSet(os::STD_ERR, standardError);
    if (!flushed) {
        os::printf("%s %s: FIOFLUSH failed.\n", __FILE_NAME__, __func__);
    }
}

}  // namespace mixer
