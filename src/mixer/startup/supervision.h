// The application's watchdog. The board's periodic task runs MainSelfCheck, which takes no lock. A suspended
// or dead task, or modified program code, ends in the post-mortem set and a hardware reset, unless a DIL
// switch forbids the reset.
#pragma once

#include "platform/kernel/task.h"

namespace mixer {

enum class EErrorCode
{
    SuspendedOrDead,
    StackLow
};

// Hook the self check into the board's periodic task, and take it out again.
void InstallCheck();
void DeInstallCheck();

// Forgets all findings.
void ClearTaskSupervision();

void MainSelfCheck();
void MainTaskCheck();
void CleanUpSupervisor();
void MainFlagCheck();

// Records a finding, acts on it if it is fatal, and tells whether it had been recorded before.
bool ErrorIssued(os::TASK_ID taskId, EErrorCode code, const char* taskName);
void ClearErrorIssued(os::TASK_ID taskId, EErrorCode code);

// Writes the task's call stack into the error log.
void DoTaskTrace(os::TASK_ID taskId);

}  // namespace mixer
