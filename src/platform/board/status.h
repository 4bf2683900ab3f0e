// Switches, lamps, supervision inputs and general-purpose lines of the controller board, and its periodic
// task.
#pragma once

#include <cstdint>

#include "platform/kernel/status.h"

namespace os {

// Above 0 the modules trace their start-up. Set from the shell.
extern int sysDebugLevel;

inline constexpr int kDilBanner = 0x02;
inline constexpr int kDilNoResetOnFatal = 0x10;

int sysDilSwitchGet();
int sysTestSwitch();

// Numbers of the sixteen error bits, which drive the front LEDs. The board sets bits 13 to 15 at each start,
// and the application clears them as it comes up.
inline constexpr int kErrorBitNoDevice = 0;
inline constexpr int kErrorBitAddressConflict = 1;
inline constexpr int kErrorBitNoMainframe = 2;
inline constexpr int kErrorBitNoSidePanel = 3;
inline constexpr int kErrorBitAssertion = 7;
inline constexpr int kErrorBitLateRefresh = 8;
inline constexpr int kErrorBitCodeModified = 11;
inline constexpr int kErrorBitNoObjects = 13;
inline constexpr int kErrorBitNoTasks = 14;
inline constexpr int kErrorBitTopLed = 15;

void sysErrorBitSet(int bit, int value);
std::uint32_t sysErrorBitsGet();

inline constexpr std::uint16_t kPowerMainFailed = 0x10;
inline constexpr std::uint16_t kPowerRedundantFailed = 0x20;
inline constexpr std::uint16_t kPowerRedundantAbsent = 0x40;

std::uint16_t sysPowerStatusGet();
int sysBoardTemperatureTooHigh();
int sysBatteryLow();
void sysAssertAlarm(int on);

// One bit for each line, the first in bit 0.
std::uint32_t sysGPIGet();
void sysGPOSet(std::uint32_t levels);

// The task "tLauflicht" calls each registered routine about once a second. The registration's id is stored
// through `id`, and becomes -1 again on removal.
using PeriodicRoutine = void (*)();

STATUS sysLauflichtTaskAdd(int* id, PeriodicRoutine routine);
STATUS sysLauflichtTaskDel(int* id, PeriodicRoutine routine);

// Sends the kernel's recent user events to the file server of that host.
STATUS sysEvtBufferSave(const char* host);

}  // namespace os
