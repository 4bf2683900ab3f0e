#include "framework/start/rse_main.h"

#include "framework/base/log.h"
#include "framework/base/ready_flags.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"
#include "framework/csm/csm_main.h"
#include "framework/csm/csm_pool.h"
#include "framework/host/host_mta.h"
#include "framework/modules/cfg_mgr.h"
#include "framework/modules/mod_mgr_ic.h"
#include "framework/serial/serial_mta.h"
#include "framework/time/time_services.h"

namespace rse {

namespace {

// More urgent than every service, so that each first runs while start-up waits for it.
constexpr TaskSpec kMainTask{"tRseMain", 9, 20000};
constexpr int kIdlePriority = 250;
constexpr int kIdleTicks = 100;
constexpr int kTicksPerWait = 30;

struct Service
{
    const char* title;
    const char* name;
    void (*start)();
    const bool& ready;
    int maxWaits = 6;
    bool alwaysShowWaits = false;
};

void StartMessageSystem()
{
    CsmStart();
    InitCsmPool();
}

// The host agent looks up the configuration manager, and both need the message system.
const Service kServices[] = {
    {"Module/Resource Manager", "ModMgr", [] { ModMgrStart(); }, ModMgr_is_ready_, 6, true},
    {"CSM system", "CSM", StartMessageSystem, Csm_is_ready_},
    {"TSM system", "TSM", TsmStart, Tsm_is_ready_},
    {"Configuration Manager", "Configuration Manager", CfgMgrStart, CfgMgr_is_ready_},
    {"Host MTA", "Host MTA", [] { HostMtaStart(); }, HostMta_is_ready_},
    {"Serial MTA", "Serial MTA", [] { SerialMtaStart(); }, SerialMta_is_ready_, 15},
};

// A service that does not come up is reported, and the others start without it.
void StartService(const Service& service, bool verbose)
{
    if (verbose) {
        os::printf("\nStarting the %s.", service.title);
    }
    service.start();
    for (int waits = 0; !service.ready && waits < service.maxWaits; ++waits) {
        if (verbose || service.alwaysShowWaits) {
            os::printf(" . ");
        }
        os::taskDelay(kTicksPerWait);
    }
    if (!service.ready) {
        os::printf("\nThe %s did not report setup complete.", service.name);
    } else if (verbose) {
        os::printf(" Done.");
    }
}

[[noreturn]] void RseMain(int verbose)
{
    if (verbose > 0) {
        os::printf("\n--------------------------------------------------------");
        os::printf("\nThe RSE is initializing.");
        os::printf("\nStarting Logging task");
    }
    SetTaskLeds();
    if (StartLoggingTask() != kOk) {
        os::printf("\nLogging task not started\n");
    }
    for (const Service& service : kServices) {
        StartService(service, verbose > 0);
    }
    InitTaskLeds();
    if (verbose > 1) {
        ShowRseWelcome();
    }
    os::taskPrioritySet(os::taskIdSelf(), kIdlePriority);
    for (;;) {
        os::taskDelay(kIdleTicks);
        TaskReport(TaskCode::Rse);
    }
}

}  // namespace

void ShowRseWelcome()
{
    os::print("\n\n\n\n\n"
              "\n::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::"
              "\n::                                                            ::"
              "\n::              JX48 Remote Services Environment              ::"
              "\n::                     Version 1.0A (Alpha)                   ::"
              "\n::                                                            ::"
              "\n::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::"
              "\n\n\n\n\n\n\n\n\n\n");
}
SHELL_COMMAND(ShowRseWelcome, "print the framework's banner");

void ShowRseGoingAwayMsg()
{
    const std::string border(62, '%');
    os::printf("\n%s", border.c_str());
    os::printf("\n%%       WARNING!   WARNING!    WARNING!  WARNING!            %%");
    os::printf("\n%%               JX48 RSE IS GOING AWAY !!!                   %%");
    os::printf("\n%s\n", border.c_str());
}
SHELL_COMMAND(ShowRseGoingAwayMsg, "print the framework's farewell");

}  // namespace rse

int RseStart(int verbose)
{
    if (rse::SpawnTask(rse::kMainTask, [verbose] { rse::RseMain(verbose); }) == os::ERROR) {
        os::printf("\n*****ERROR:taskspawn of RSE failed\n");
    }
    return 0;
}
SHELL_COMMAND(RseStart, "verbose  start the remote-services framework");
