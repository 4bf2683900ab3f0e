#include "framework/base/task_leds.h"

#include "framework/base/tasks.h"

namespace rse {

std::uint16_t LedStat = 0;
SHELL_VARIABLE(LedStat, "the LED test word");

namespace {

constexpr std::uint16_t kAllLeds = 0xFFFF;
constexpr std::uint8_t kDebugLeds = 0x1C;

constexpr struct
{
    const char* label;
    TaskCode code;
} kLegend[] = {
    {"TSM_TASK_LED_POS      ", TaskCode::Tsm},         {"CSM_TASK_LED_POS      ", TaskCode::Csm},
    {"CFG_MGR_TASK_LED_POS  ", TaskCode::CfgMgr},      {"MRM_TASK_LED_POS      ", TaskCode::ResourceMgr},
    {"HOST_MTA_TASK_LED_POS ", TaskCode::HostMta},     {"SMPTE_MTA_TASK_LED_POS", TaskCode::SerialMta},
    {"VSD_APP_TASK_LED_POS  ", TaskCode::Application}, {"RSE_TASK_LED_POS      ", TaskCode::Rse},
};

LedTestMode LEDTestOutMode = LedTestMode::Off;
std::uint8_t TaskLedsB = 0;

}  // namespace

void LEDTestOut(std::uint16_t clear, std::uint16_t set)
{
    LedStat = static_cast<std::uint16_t>((LedStat & ~clear) | set);
}
SHELL_COMMAND(LEDTestOut, "clear, set  change bits of the LED test word");

void SetLEDTestOutMode(LedTestMode mode)
{
    LedStat = 0;
    LEDTestOutMode = mode;
}

LedTestMode GetLEDTestOutMode()
{
    return LEDTestOutMode;
}

void BeginLedTest(LedTestMode mode)
{
    SetLEDTestOutMode(mode);
    LEDTestOut(kAllLeds, 0);
    os::printf("\n please suspend the tLauflicht task (ts tLauflicht)");
    os::printf("\n LEDTestOut 0xffff,0 to clear all LEDs\n");
}

void TaskLEDDiag(bool on)
{
    if (!on) {
        SetLEDTestOutMode(LedTestMode::Off);
        return;
    }
    BeginLedTest(LedTestMode::Tasks);
    for (const auto& line : kLegend) {
        os::printf("\n %s %02X", line.label, static_cast<unsigned>(line.code));
    }
    os::printf("\n\n");
}
SHELL_COMMAND(TaskLEDDiag, "on  LED test of the framework tasks");

void DebugReport()
{
    const TaskLockGuard lock;
    TaskLedsB ^= kDebugLeds;
}

}  // namespace rse
