#include "framework/time/time_services.h"

#include "framework/base/ready_flags.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"

namespace rse {

namespace {

constexpr TaskSpec kTsmTask{"tTsm", 10, 10000};
constexpr int kIdleTicks = 2;
constexpr TsmTime kTimeBeforeStart{};

TimeServicesMgr* Tsm_pt = nullptr;
std::uint8_t globalClkRate = 0;

void TsmMain()
{
    Tsm_pt = new TimeServicesMgr;
    if (Tsm_pt->Init() != kOk) {
        os::printf("\n****ERROR:Could not initialize the Tsm\n");
        os::printf("The Tsm is going away. Bye!\n");
        return;
    }
    Tsm_pt->Run();
}

std::span<TsmWdogTimer> WdogTimers()
{
    return Tsm_pt != nullptr ? Tsm_pt->WdogTimers() : std::span<TsmWdogTimer>();
}

TsmWdogTimer* FindWdogTimer(std::uint32_t id)
{
    for (TsmWdogTimer& timer : WdogTimers()) {
        if (id != 0 && timer.GetId() == id) {
            return &timer;
        }
    }
    return nullptr;
}

}  // namespace

RetVal TimeServicesMgr::Init()
{
    m_clock.Reset();
    return kOk;
}

void TimeServicesMgr::Run()
{
    Tsm_is_ready_ = true;
    for (;;) {
        os::taskDelay(kIdleTicks);
        TaskReport(TaskCode::Tsm);
    }
}

RetVal TimeServicesMgr::Shutdown()
{
    os::printf("\nThe TSM is about to Shutdown");
    return kOk;
}

void TsmStart()
{
    if (SpawnTask(kTsmTask, TsmMain) == os::ERROR) {
        os::printf("\ntaskspawn of Tsm task failed\n");
    }
    globalClkRate = 0;
}

const TsmTime* TsmGetCurrSysTime()
{
    return Tsm_pt != nullptr ? Tsm_pt->Clock().GetTime() : &kTimeBeforeStart;
}

std::uint32_t TsmGetCurrSysFrameTime()
{
    return TsmGetCurrSysTime()->GetFrames();
}

RetVal TsmSetSysClock(const TsmTime& time)
{
    return Tsm_pt != nullptr ? Tsm_pt->Clock().SetTime(time) : kFailed;
}

void SetClkRate(std::uint8_t rate)
{
    globalClkRate = rate;
}

std::uint8_t GetClkRate()
{
    return globalClkRate;
}

TsmTimer* TsmCreateTimer()
{
    return nullptr;
}

std::uint32_t TsmAcquireWdogTimer(std::uint32_t delay, TsmWdogTimer::Routine routine, os::Arg parameter)
{
    for (TsmWdogTimer& timer : WdogTimers()) {
        if (timer.Acquire(delay, routine, parameter) == kOk) {
            return timer.GetId();
        }
    }
    return 0;
}

RetVal TsmStartWdogTimer(std::uint32_t id)
{
    TsmWdogTimer* timer = FindWdogTimer(id);
    return timer != nullptr ? timer->Start() : kBadArgument;
}

RetVal TsmStartWdogTimer(std::uint32_t id, std::uint32_t ticks)
{
    TsmWdogTimer* timer = FindWdogTimer(id);
    return timer != nullptr ? timer->Start(ticks) : kBadArgument;
}

RetVal TsmStopWdogTimer(std::uint32_t id)
{
    TsmWdogTimer* timer = FindWdogTimer(id);
    return timer != nullptr ? timer->Stop() : kBadArgument;
}

RetVal TsmReleaseWdogTimer(std::uint32_t id)
{
    TsmWdogTimer* timer = FindWdogTimer(id);
    return timer != nullptr ? timer->Release() : kBadArgument;
}

RetVal TsmWdogTimerExpired(std::uint32_t id)
{
    DebugReport();
    if (id == 0) {
        return kFailed;
    }
    TsmWdogTimer* timer = FindWdogTimer(id);
    return timer != nullptr ? timer->Execute() : kOk;
}

}  // namespace rse
