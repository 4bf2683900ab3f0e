// What it costs to move the register images of all boards once.

#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "platform/kernel/lifecycle.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

void RefreshAllBoards(benchmark::State& state)
{
    mixer::CMainframeHardware& hardware = *mixer::CMainframeHardware::GetInstance();
    for (int slot = 0; slot < hardware.GetNumVideoBoards(); ++slot) {
        mixer::CVideoBoardBase& board = *hardware.GetBoardFromBackplaneAddr(mixer::SlotOffset(slot));
        // Boards that are absent are left out of the transfer, so the time depends on how many are
        // present.
        board.SetDoingInOutMap(board.IsBoardPresent());
    }
    // The benchmark's argument selects the way of transfer: 0 without DMA blocks, 1 with them.
    hardware.EnableDMABlockTransfer(state.range(0) != 0);
    hardware.SetHWRefreshMaxDelay(INT_MAX);  // the loop never waits for a tick
    for (auto _ : state) {
        hardware.RefreshHardware(true, true);
    }
    // A dropped refresh costs less than a real one and would flatter the result, so the run is
    // marked as an error instead.
    if (mixer::CMainframeHardware::s_hwRefreshFailed != 0) {
        state.SkipWithError("refreshes were dropped");
    }
}
BENCHMARK(RefreshAllBoards)->ArgName("dma")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string root = std::filesystem::temp_directory_path() / "refresh-bench-XXXXXX";
    if (mkdtemp(root.data()) == nullptr) {
        return EXIT_FAILURE;
    }
    // On the virtual clock, as the loop measures the work of a refresh and not its timing against
    // real fields.
    os::platformStart({.root = root, .clock = os::ClockMode::Virtual});
    mixer::CMainframeHardware::GetInstance()->Init();
    benchmark::RunSpecifiedBenchmarks();
    // The hardware object was set up after the platform started and is removed before it stops.
    mixer::CMainframeHardware::DeleteInstance();
    os::platformStop();
    std::filesystem::remove_all(root);
}
