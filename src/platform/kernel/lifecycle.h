// Starting and stopping the platform, for the `frame` program and the tests, and the hooks by which each
// part of the platform takes part in it. Modules have no use for this header.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace os {

enum class ClockMode
{
    Real,
    Virtual
};

// Why the platform is starting.
enum class StartCause
{
    PowerUp,
    Reset
};

struct PlatformConfig
{
    std::string root = "var";  // host folder that holds the drives; absolute once started
    ClockMode clock = ClockMode::Real;
    StartCause cause = StartCause::PowerUp;
    std::string address = "127.0.0.10";
    std::uint16_t tftpPort = 6969;
    std::uint16_t tftpPeerPort = 6969;
    // On the virtual clock a serial port is a cable to a test's device; these ports (bit 0 for port 1) end in
    // a pseudo-terminal instead, as every port does on the real clock.
    std::uint32_t terminalPorts = 0;

    // The caller of platformStart becomes this task.
    std::string rootTaskName = "tRootTask";
    int rootTaskPriority = 250;
};

// Thrown by a start routine; the text is the one line that the user sees.
class StartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Starts every service. Throws StartError, with everything stopped again.
void platformStart(const PlatformConfig& config);
// Deletes all other tasks, then stops the services. Only the root task may call it.
void platformStop();
bool platformRunning();
const PlatformConfig& platformConfig();
bool clockIsVirtual();

// The host's name for something in the root folder: rootPath("dev/port1").
std::string rootPath(const std::string& relative);

// Services start in this order and stop in the reverse. From `Board` on, tasks and files may be used.
enum class Stage
{
    Kernel,
    Io,
    Board,
    Hardware,
    Network,
    Servers,
    Shell
};

// A static object beside the code that it starts: `const Service kService{Stage::Board, Start, Stop};`.
// The platform can start many times in one process, so `start` sets up all state afresh, and furnishes
// whatever is missing in the root folder. Either may be null. `stop` finds the service's tasks already
// deleted, and also follows a `start` that threw. Kernel objects and open descriptors are freed for it.
class Service
{
public:
    Service(Stage stage, void (*start)(), void (*stop)());
};

enum class StopRequest
{
    None,
    Exit,
    Reset
};

// Asks the root task to end this run. Callable from any task and at interrupt level; the first request holds.
void platformRequestStop(StopRequest request);
// What a hardware reset does: requests it and halts every task but the root task, so it returns only to that.
void platformReset();
StopRequest platformStopRequest();
// For the root task: waits for a request, and returns None when the time is up.
StopRequest platformAwaitStop(int timeout);

// Adds a routine to every clock interrupt of this run. These run before the application's, in this order.
void clockHookAdd(std::function<void()> routine);

// For tests: `hook` (may be null) is told the name of each task that gets the processor in this run.
void taskSwitchHookSet(std::function<void(const std::string&)> hook);
// For tests: from now on a platform call, or a taskSwitchChance, of the least urgent ready task lets a tick
// in with the chance 1 in `oneIn` (1: every time), drawn from `seed`, wherever it falls between two fields.
// So the tasks that the tick readies run at places where only a loaded machine would run them, and one seed
// gives one run. 0 ends it, and so does a stop of the platform. Meant for the virtual clock, whose time then
// moves faster.
void taskSwitchStressSet(std::uint64_t seed, int oneIn);
// How many tasks of this run were stopped by an exception.
int taskFaultCount();

// From now on a crash of the process first prints the task and its call stack.
void crashReportInstall();

}  // namespace os
