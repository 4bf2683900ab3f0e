// The command that clears, checks or formats what the frame has stored.
#include "installer/slave.h"

#include "installer/environment_files.h"
#include "installer/station.h"
#include "platform/board/memory.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"
#include "platform/loader/loader.h"

#include <cctype>

namespace installer {

namespace {

constexpr char kApplicationState = 'A';
constexpr char kOperationalState = 'O';

// Through the application's shell command. A control panel has a second set of each kind, in lower case.
bool ClearState(char kind)
{
    void* address = nullptr;
    if (os::symFindByName(os::sysSymTbl, "ClearState", &address) != os::OK) {
        return false;
    }
    const auto clearState = reinterpret_cast<int (*)(int, bool)>(address);
    clearState(kind, false);
    if (IsControlPanel()) {
        clearState(std::tolower(kind), false);
    }
    return true;
}

bool ResetToFactoryState()
{
    constexpr int kTicksForConsole = 2;
    {
        // No task of the application may store anything between these steps.
        const os::TaskLockGuard lock;
        os::sysSRAMClearAll(0);
        os::sysSRAMInit(1, 0);
        if (!FormatDisk(kDataPartition)) {
            os::printf("formating /flash3 failed.\n");
        }
        if (!RemoveEnvironmentFiles()) {
            os::printf("removing envir*.* failed.\n");
        }
    }
    os::taskDelay(kTicksForConsole);
    os::sysHWReset(os::kResetNewSoftware);
    return true;
}

struct Step
{
    std::uint32_t bit;
    bool (*action)();
    const char* failure;
};

constexpr Step kSteps[] = {
    {kReInitStateMemory, [] { return !IsMainframe() || os::sysSRAMStateClear(0) == os::OK; },
     "sysSRAMStateClear() failed"},
    {kReInitRamdisk, [] { return os::sysSRAMRamdiskFormat() == os::OK; }, "sysSRAMRamdiskFormat() failed"},
    {kReInitAppdisk, [] { return os::sysSRAMAppdiskFormat() == os::OK; }, "sysSRAMAppdiskFormat() failed"},
    {kReInitCheckFlash0, [] { return CheckDisk(PathOf(Partition::Boot)); }, "checking flash0 failed"},
    {kReInitCheckFlash1, [] { return CheckDisk(PathOf(Partition::First)); }, "checking flash1 failed"},
    {kReInitCheckFlash2, [] { return CheckDisk(PathOf(Partition::Second)); }, "checking flash2 failed"},
    {kReInitCheckFlash3, [] { return CheckDisk(kDataPartition); }, "checking flash3 failed"},
    {kReInitFormatFlash3, [] { return FormatDisk(kDataPartition); }, "formating flash3 failed"},
    {kReInitApplicationState, [] { return ClearState(kApplicationState); }, "no application running"},
    {kReInitOperationalState, [] { return ClearState(kOperationalState); }, "no application running"},
    {kReInitFactoryState, ResetToFactoryState, ""},
};

}  // namespace

bool CSlave::OnReInit(const CCCIMMessage& request)
{
    return ReInitComponent(request.ParameterReader().U32());
}

bool CSlave::ReInitComponent(std::uint32_t bits)
{
    for (const Step& step : kSteps) {
        if ((bits & step.bit) != 0 && !step.action()) {
            return setError(ErrorCode::Common, step.failure);
        }
    }
    return true;
}

}  // namespace installer
