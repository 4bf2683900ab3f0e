#include "platform/board/status.h"

#include "platform/board/controller_store.h"
#include "platform/board/memory.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/event_log.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"
#include "platform/shell/command.h"
#include "platform/sim/controller.h"

#include <array>
#include <cerrno>

namespace os {

int sysDebugLevel = 0;

namespace {

constexpr int kErrorBitCount = 16;
constexpr std::uint32_t kErrorBitsAtStart =
    1U << kErrorBitNoObjects | 1U << kErrorBitNoTasks | 1U << kErrorBitTopLed;

constexpr int kPeriodicPriority = 120;
constexpr int kPeriodicStackSize = 20000;
constexpr int kNoRegistration = -1;

std::uint32_t g_errorBits = 0;
std::array<PeriodicRoutine, 8> g_periodicRoutines{};

void PeriodicTask()
{
    for (;;) {
        taskDelay(sysClkRateGet());
        for (const PeriodicRoutine& routine : g_periodicRoutines) {
            if (routine != nullptr) {
                routine();
            }
        }
    }
}

SHELL_VARIABLE(sysDebugLevel, "above 0 the modules trace what they do");
SHELL_COMMAND(sysErrorBitsGet, "the error bits of the front LEDs");
SHELL_COMMAND(sysErrorBitSet, "bit, value  set or clear an error bit");
SHELL_COMMAND(sysEvtBufferSave, "host  send the user events to a TFTP server as events.txt");

}  // namespace

void board::StartStatus()
{
    g_errorBits = kErrorBitsAtStart;
    g_periodicRoutines = {};
    taskSpawn("tLauflicht", kPeriodicPriority, 0, kPeriodicStackSize, PeriodicTask);
}

int sysDilSwitchGet()
{
    return sim::Controller().dilSwitches;
}

int sysTestSwitch()
{
    return sim::Controller().testSwitch;
}

void sysErrorBitSet(int bit, int value)
{
    if (bit < 0 || bit >= kErrorBitCount) {
        return;
    }
    if (value != 0) {
        g_errorBits |= 1U << bit;
    } else {
        g_errorBits &= ~(1U << bit);
    }
}

std::uint32_t sysErrorBitsGet()
{
    return g_errorBits;
}

std::uint16_t sysPowerStatusGet()
{
    return sim::Controller().powerStatus;
}

int sysBoardTemperatureTooHigh()
{
    return sim::Controller().temperatureTooHigh;
}

int sysBatteryLow()
{
    return sim::Controller().batteryLow;
}

void sysAssertAlarm(int on)
{
    sim::Controller().alarm = on != 0;
}

std::uint32_t sysGPIGet()
{
    return sim::Controller().gpiLevels;
}

void sysGPOSet(std::uint32_t levels)
{
    sim::Controller().gpoLevels = levels;
}

STATUS sysLauflichtTaskAdd(int* id, PeriodicRoutine routine)
{
    if (id == nullptr || routine == nullptr) {
        return failWith(EINVAL);
    }
    for (std::size_t slot = 0; slot < g_periodicRoutines.size(); ++slot) {
        if (g_periodicRoutines[slot] == nullptr) {
            g_periodicRoutines[slot] = routine;
            *id = static_cast<int>(slot);
            return OK;
        }
    }
    return failWith(ENOSPC);
}

STATUS sysLauflichtTaskDel(int* id, PeriodicRoutine routine)
{
    if (id == nullptr || *id < 0 || *id >= std::ssize(g_periodicRoutines) ||
        g_periodicRoutines[*id] != routine) {
        return failWith(EINVAL);
    }
    g_periodicRoutines[*id] = nullptr;
    *id = kNoRegistration;
    return OK;
}

STATUS sysEvtBufferSave(const char* host)
{
    constexpr char kDisk[] = "/rdEvents";
    constexpr char kFile[] = "/rdEvents/events.txt";

    const std::string text = eventLogText();
    if (sysRAMDiskCreate(kDisk, text.size() + 1) != OK) {
        return ERROR;
    }
    UniqueFd file(writeFile(kFile, text) == OK ? os::open(kFile, O_RDONLY) : ERROR);
    const STATUS status = file ? tftpCopy(host, 0, "events.txt", "put", "binary", file.Get()) : ERROR;
    file.Close();
    sysRAMDiskDestroy(kDisk);
    return status;
}

}  // namespace os
