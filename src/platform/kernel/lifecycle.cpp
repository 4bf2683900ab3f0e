/*
 * Starts and stops the platform around a table of services that static Service objects fill in.
 * platformStart claims the root folder and runs the start routines by stage; platformStop deletes
 * the tasks and runs the stop routines in reverse, also when a start fails halfway. Stop requests
 * are a separate matter: they only record a reason and wake whoever waits in platformAwaitStop,
 * and the teardown is left to a call of platformStop. All of this shares the single Platform
 * object, which outlives each run.
 */
#include "platform/kernel/lifecycle.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_clock.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace os {
namespace {

struct ServiceEntry
{
    Stage stage;
    void (*start)();
    void (*stop)();
};

struct Platform
{
    std::vector<ServiceEntry> services;  // by stage
    // Also the index of the next service to start; platformStop counts it back to 0.
    std::size_t servicesStarted = 0;
    PlatformConfig config;
    bool running = false;
    int rootLock = -1;
    StopRequest stopRequest = StopRequest::None;
    WaitQueue stopWaiters;
};

// Creates the root folder and claims it for this process. The host drops the lock however the process ends.
void ClaimRoot(Platform& platform)
{
    std::string& root = platform.config.root;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    const std::string absolute = error ? "" : std::filesystem::canonical(root, error).string();
    if (error) {
        throw StartError("cannot use the folder " + root + ": " + error.message());
    }
    // From here on rootPath gives absolute names, so a later change of the working directory does
    // not move the root. The lock file's name below depends on it already.
    root = absolute;

    platform.rootLock = ::open(rootPath("lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (platform.rootLock < 0) {
        throw StartError("cannot write to the folder " + root + ": " + errorText(errno));
    }
    // Without waiting: a folder held by another process fails the start at once. The descriptor
    // stays in `platform`, where platformStop closes it and so drops the lock.
    if (flock(platform.rootLock, LOCK_EX | LOCK_NB) != 0) {
        throw StartError("another frame is using the folder " + root);
    }
}

// Latest first, and without regard to delete-safe mutexes: their owners will never run again.
void DeleteOtherTasks()
{
    Scheduler& scheduler = Scheduler::Get();
    // Stops at one task, and counts on that one being the root task.
    while (scheduler.Tasks().size() > 1) {
        scheduler.Kill(*scheduler.Tasks().back());
    }
}

}  // namespace

Service::Service(Stage stage, void (*start)(), void (*stop)())
{
    auto& services = Immortal<Platform>().services;
    // The upper bound puts a service behind those of its own stage that registered earlier, so the
    // table stays sorted and equal stages keep their order of registration.
    services.insert(std::ranges::upper_bound(services, stage, {}, &ServiceEntry::stage),
                    {stage, start, stop});
}

void platformStart(const PlatformConfig& config)
{
    Platform& platform = Immortal<Platform>();
    if (platform.running) {
        throw StartError("the platform is running already");
    }
    platform.config = config;
    // Set before anything can fail, because platformStop returns at once when this is false and
    // would then clean up nothing.
    platform.running = true;
    // Cleared here and not in platformStop, so the reason for the last stop can still be read
    // afterwards.
    platform.stopRequest = StopRequest::None;

    Scheduler& scheduler = Scheduler::Get();
    scheduler.RestartIds();
    scheduler.faultCount = 0;
    scheduler.Root().name = config.rootTaskName;
    SystemClock::Get().Restart(config.clock);

    try {
        // No task runs before all services are there.
        taskPrioritySet(0, kMostUrgentPriority);
        ClaimRoot(platform);
        while (platform.servicesStarted < platform.services.size()) {
            // Counted before it runs, so a service whose start throws is stopped too: if the third
            // throws, the count is 3 and the stop routines of the third, second and first run.
            if (const auto start = platform.services[platform.servicesStarted++].start) {
                start();
            }
        }
    } catch (const std::exception& error) {
        platformStop();
        throw StartError(error.what());
    }
    taskPrioritySet(0, config.rootTaskPriority);
}

void platformStop()
{
    Platform& platform = Immortal<Platform>();
    if (!platform.running) {
        return;
    }

    Scheduler& scheduler = Scheduler::Get();
    const int key = intLock();
    DeleteOtherTasks();
    while (platform.servicesStarted > 0) {
        if (const auto stop = platform.services[--platform.servicesStarted].stop) {
            stop();
        }
    }
    // Takes the tasks that a stop routine may have created.
    DeleteOtherTasks();
    scheduler.switchHook = nullptr;
    scheduler.SetStress(0, 0);
    // The root task survives the run, so what it changed is set back to the values of a new task.
    scheduler.Root().stdFds = Task().stdFds;
    SystemClock::Get().Restart(ClockMode::Virtual);
    intUnlock(key);

    // Released only after the services have stopped, so no other process can claim the folder
    // while they still finish their work in it.
    if (platform.rootLock >= 0) {
        ::close(platform.rootLock);
    }
    platform.rootLock = -1;
    platform.running = false;
}

bool platformRunning()
{
    return Immortal<Platform>().running;
}

const PlatformConfig& platformConfig()
{
    return Immortal<Platform>().config;
}

bool clockIsVirtual()
{
    return SystemClock::Get().IsVirtual();
}

std::string rootPath(const std::string& relative)
{
    return platformConfig().root + "/" + relative;
}

void platformRequestStop(StopRequest request)
{
    Platform& platform = Immortal<Platform>();
    // The first request wins: after Reset, a different request wakes the waiters again but leaves
    // Reset as the reason.
    if (platform.stopRequest == StopRequest::None) {
        platform.stopRequest = request;
    }
    platform.stopWaiters.WakeAll();
}

void platformReset()
{
    Scheduler& scheduler = Scheduler::Get();
    {
        // The calling task may be among those suspended. Holding switches back until the scope
        // ends lets the loop finish and the request be recorded before it stops running.
        const Scheduler::Interrupt withoutSwitches;
        for (const auto& task : scheduler.Tasks()) {
            if (task.get() != &scheduler.Root()) {
                scheduler.Suspend(*task);
            }
        }
        platformRequestStop(StopRequest::Reset);
    }
    scheduler.Reschedule();
}

StopRequest platformStopRequest()
{
    return Immortal<Platform>().stopRequest;
}

StopRequest platformAwaitStop(int timeout)
{
    Platform& platform = Immortal<Platform>();
    // A request made before the wait is returned at once, not missed. After a time-out the result
    // is still None.
    if (platform.stopRequest == StopRequest::None) {
        platform.stopWaiters.Wait(timeout);
    }
    return platform.stopRequest;
}

void clockHookAdd(std::function<void()> routine)
{
    SystemClock::Get().hooks.push_back(std::move(routine));
}

void taskSwitchHookSet(std::function<void(const std::string&)> hook)
{
    Scheduler& scheduler = Scheduler::Get();
    scheduler.switchHook = nullptr;
    // A wrapper round an empty function would not itself be empty, and calling it would throw; so
    // an empty hook leaves the scheduler's hook null.
    if (hook) {
        scheduler.switchHook = [hook = std::move(hook)](const Task& task) { hook(task.name); };
    }
}

void taskSwitchStressSet(std::uint64_t seed, int oneIn)
{
    Scheduler::Get().SetStress(seed, oneIn);
}

int taskFaultCount()
{
    return Scheduler::Get().faultCount;
}

}  // namespace os
