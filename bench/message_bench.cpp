// Keyword messages a second from a full datagram to a handler, on the real clock and with the command trace
// on. The path has to reach 500,000.

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/diagnosis/cmd_trace.h"
#include "platform/kernel/lifecycle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace mixer {
namespace {

// Sets up only what a message needs on its way, in order: the event managers first, then the
// objects, whose registration is closed before they are initialised. The trace starts last among
// the objects' steps, so its cost is part of what is measured.
void CreateMessagePath()
{
    InstallEventManagers();

    CDataBase& dataBase = *CDataBase::GetInstance();
    dataBase.Register(kWarningTarget, "WARNTRGT", std::make_unique<CWarningTarget>(), kSharedApplication);
    dataBase.Register({Cd::System, 0x10}, "CMDTRACE", std::make_unique<CCmdTrace>(), kSharedApplication);
    dataBase.EndRegister();
    dataBase.InitAllObjects(CVideoState::GetInstance());
    CMessageTarget::SetPtrToActuate(CActuate::GetInstance());

    CCmdTrace::FindInstance()->StartTrace();
    // The benchmark's own task stands in as the command task, since the dispatching runs on it.
    yieldingTasks.command = os::taskIdSelf();
    operationPhase = OP_NORMAL;
}

void SetsInAFullDatagram(benchmark::State& state)
{
    CCommandComposer composer;
    const ByteSpan message =
        composer.NewComplete(AC_ABSOLUTE, kWarningTarget, WarningKeyword::WarningDialogOn, true);
    std::vector<std::uint8_t> run;
    // Adds whole messages only, as long as one more fits: with a limit of 100 bytes and messages
    // of 30, the run would hold 3.
    while (run.size() + message.size() <= CMsgBox::kMaxFeedbackSize) {
        run.insert(run.end(), message.begin(), message.end());
    }

    for (auto _ : state) {
        CMsgDispatcher::GetInstance()->DispatchMsg(run);
    }
    // Counts messages, not datagrams. The division is exact because the run consists of whole
    // copies.
    state.SetItemsProcessed(state.iterations() * (run.size() / message.size()));
}
BENCHMARK(SetsInAFullDatagram);

void LocalCommands(benchmark::State& state)
{
    CCommandSender sender;
    // The result is dropped on purpose: whatever the first call has to set up then falls outside
    // the timed loop.
    CMsgDispatcher::GetInstance();
    for (auto _ : state) {
        sender.Send(Route::Local, AC_ABSOLUTE, kWarningTarget, WarningKeyword::WarningDialogOn, true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LocalCommands);

}  // namespace
}  // namespace mixer

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string root = std::filesystem::temp_directory_path() / "message_bench.XXXXXX";
    // mkdtemp replaces the trailing X characters in the string's own buffer, so `root` holds the
    // real directory name afterwards.
    if (mkdtemp(root.data()) == nullptr) {
        return EXIT_FAILURE;
    }

    // An address of its own, so that it can run beside a frame.
    os::platformStart({.root = root, .address = "127.0.0.250"});
    // Needs the running platform, as it asks for the current task.
    mixer::CreateMessagePath();
    benchmark::RunSpecifiedBenchmarks();
    os::platformStop();
    // Only after the platform has stopped, since the directory was its root.
    std::filesystem::remove_all(root);
    return EXIT_SUCCESS;
}
