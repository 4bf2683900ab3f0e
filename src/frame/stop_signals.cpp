#include "frame/stop_signals.h"

#include "platform/kernel/host.h"
#include "platform/kernel/lifecycle.h"

#include <csignal>
#include <sys/eventfd.h>

namespace frame {
namespace {

int signalEvent = -1;
volatile std::sig_atomic_t signalCame = 0;

void OnStopSignal(int)
{
    signalCame = 1;
    eventfd_write(signalEvent, 1);
}

void MaskStopSignals(int how)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(how, &signals, nullptr);
}

}  // namespace

void CatchStopSignals()
{
    signalEvent = eventfd(0, EFD_CLOEXEC);
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    MaskStopSignals(SIG_UNBLOCK);

    // Losing the reader of the output, or being put in the background, must not stop the frame.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
}

void ForwardStopSignals()
{
    os::hostWatch(signalEvent, [] {
        os::hostUnwatch(signalEvent);
        os::platformRequestStop(os::StopRequest::Exit);
    });
}

bool HoldStopSignals()
{
    MaskStopSignals(SIG_BLOCK);
    return signalCame != 0;
}

}  // namespace frame
