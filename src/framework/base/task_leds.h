// The LED test word, in which the host agent and the port driver mark their activity for someone with a
// probe, and the codes by which the framework's tasks report that they are alive.
#pragma once

#include <cstdint>

namespace rse {

// One bit for each task, which is also its position in the LED test.
enum class TaskCode : std::uint16_t
{
    Tsm = 0x0001,
    Csm = 0x0002,
    CfgMgr = 0x0004,
    ResourceMgr = 0x0008,
    HostMta = 0x0010,
    SerialMta = 0x0020,
    Application = 0x4000,
    Rse = 0x8000,
};

// Who owns the LED test word.
enum class LedTestMode : std::uint8_t
{
    Off = 0,
    Tasks = 1,
    PortDriver = 2,
    HostMta = 3
};

extern std::uint16_t LedStat;

// Hooks for a controller with task LEDs. This one has none.
inline void TaskReport(TaskCode) {}
inline void SetTaskLeds() {}
inline void InitTaskLeds() {}

void LEDTestOut(std::uint16_t clear, std::uint16_t set);
void SetLEDTestOutMode(LedTestMode mode);
LedTestMode GetLEDTestOutMode();

// Hands the word to `mode`, cleared, and tells the engineer at the console how to prepare the frame.
void BeginLedTest(LedTestMode mode);

void TaskLEDDiag(bool on);
void DebugReport();

}  // namespace rse
