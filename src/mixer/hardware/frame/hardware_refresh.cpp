// The task that moves the register images every field, and its DMA chain.
#include "mixer/hardware/frame/mainframe_hardware_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/dma/dma_manager.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/event_log.h"

#include <algorithm>

namespace mixer {

namespace {

// RefreshEnds is logged after a transfer and also, with the count of dropped refreshes as its
// data, for one that never started.
enum UserEvent
{
    RefreshBegins = 0,
    RefreshEnds = 1
};

// The assertion texts in CreateDMAObjects spell this value out as 1, so change both together.
constexpr int kRefreshHardwareChannel = 1;
// Indexed with the DmaIdx values, so the order here has to follow theirs.
constexpr std::array<const char*, 4> kDmaIdxNames{"DmaIdxINMAP", "DmaIdxINMAPHpi", "DmaIdxOUTMAP",
                                                  "DmaIdxOUTMAPHpi"};

// In these standards a picture lasts two ticks.
bool IsRefreshedOncePerFrame(EVideoStandard standard)
{
    using enum EVideoStandard;
    // A standard that is not listed, Automatic among them, is refreshed on every tick. That is
    // also what happens while the currentStandard hook is empty.
    constexpr EVideoStandard kStandards[] = {Hd1080_23p, Hd1080_24p, Hd1080_23sF, Hd1080_24sF, Hd1080_25p,
                                             Hd1080_29p, Hd1080_30p, Hd1080_25sF, Hd1080_29sF, Hd1080_30sF};
    return std::ranges::find(kStandards, standard) != std::end(kStandards);
}

// Waiting for the video lock also counts into this time, since the clock runs from the tick and
// not from the start of the task's work.
int MicrosecondsAfterTick()
{
    return static_cast<int>(os::sysUSecAfterTick());
}

}  // namespace

void CMainframeHardwareBase::HwRefreshTask()
{
    const CFieldSlices::FieldWork fieldWork;
    for (;;) {
        os::taskDelay(1);
        // The lock lives for one pass of the loop, so it is given back before the next delay. If
        // it can't be had, this field's refresh is skipped and the task tries again after the next
        // tick.
        const VideoLock lock(ELockRequest::HardwareRefresh, 1);
        if (lock.Taken()) {
            RefreshField();
        } else {
            // The counter stops at UINT32_MAX instead of wrapping, so a large number of timeouts
            // never reads as none.
            s_hwRefreshLockTimeouts += s_hwRefreshLockTimeouts != UINT32_MAX ? 1 : 0;
        }
    }
}

void CMainframeHardwareBase::RefreshField()
{
    // With Hd1080_25p, for example, the tick of field 0 does nothing at all: no hook is called and
    // no map is moved. The other tick does the work for the whole picture.
    if (os::sysClkField() == 0 && IsRefreshedOncePerFrame(hardwareHooks.CurrentStandard())) {
        return;
    }
    // All three steps change what goes out, so they run before the transfer of the same field.
    // They also run before the lateness test, so the time they take counts against
    // m_hwRefreshMaxDelay.
    if (m_refreshOut && m_hwMapPreProcessingEnabled) {
        ScrambleMap();
        // Calling an empty std::function throws, and this hook is empty before start-up plugs it
        // in and after shutdown clears it.
        if (hardwareHooks.driveCrosspointChanged) {
            hardwareHooks.driveCrosspointChanged();
        }
        RefreshKeyers();
    }
    RefreshHardware(m_refreshIn, m_refreshOut);
}

void CMainframeHardwareBase::RefreshHardware(bool in, bool out)
{
    // IsRefreshTooLate must stay first in the condition: it stores s_uSecAfterTick, which the last
    // line needs even if neither direction is enabled.
    if (!IsRefreshTooLate() && (in || out)) {
        if (m_dmaBlockTransfer && m_refreshDmaChannel != nullptr) {
            StartRefreshDma();
        }
        if (in) {
            ReadInmaps();
        }
        if (out) {
            WriteOutmaps();
        }
        os::wvEvent(RefreshEnds);
    }
    // A refresh that began 300 microseconds after the tick and ended at 1100 took 800. For a
    // dropped one this is only the time spent on the test.
    s_uSecRefreshTime = MicrosecondsAfterTick() - s_uSecAfterTick;
}

// A late refresh could still be running when the boards latch their registers, so it is dropped.
bool CMainframeHardwareBase::IsRefreshTooLate()
{
    s_uSecAfterTick = MicrosecondsAfterTick();
    os::wvEvent(RefreshBegins, &s_uSecAfterTick, sizeof s_uSecAfterTick);
    // The limit itself is already too late: with a limit of 2000, a start at 1999 runs and one at
    // 2000 is dropped.
    const bool late = s_uSecAfterTick >= m_hwRefreshMaxDelay;
    // Passed on in both cases, so the bit follows the latest refresh and a punctual one takes it
    // back.
    os::sysErrorBitSet(os::kErrorBitLateRefresh, late);
    if (late) {
        s_hwRefreshFailed += s_hwRefreshFailed != UINT32_MAX ? 1 : 0;
        os::wvEvent(RefreshEnds, &s_hwRefreshFailed, sizeof s_hwRefreshFailed);
    }
    return late;
}

// What this run reads reaches the images with the next one.
void CMainframeHardwareBase::StartRefreshDma()
{
    // All boards finish their part before the single Copy, and DMAPostCycleCopy follows only after
    // it. The channel is opened last, when no board has anything left to prepare.
    for (const auto& board : m_boards) {
        if (m_periodicDSPTrigger) {
            board->DSPSetTrigger();
        }
        board->DMAPrepareDSPTrigger();
        board->DMAPreCycleCopy();
    }
    m_dmaBlockCycle[DmaIdxINMAP]->Copy();
    for (const auto& board : m_boards) {
        board->DMAPostCycleCopy();
    }
    // One channel is enough: it is bound to the DmaIdxINMAP cycle, the head of the chain that
    // ChainDmaCycles links.
    m_refreshDmaChannel->Open();
    m_refreshDmaChannel->Start();
}

void CMainframeHardwareBase::ReadInmaps()
{
    for (const auto& board : m_boards) {
        // The board is asked again before each map and before the count, so one that stops halfway
        // is read no further and not counted. Map 0 is passed as false, the second map as true.
        for (int map = 0; board->IsDoingInOutMap() && map < NumActiveMaps(); ++map) {
            board->ReadInmap(map != 0);
        }
        if (board->IsDoingInOutMap()) {
            board->CountInmapRead();
        }
    }
}

// Every board's DSP trigger is taken each field, as the DMA path takes it, whether or not the board moves
// maps: a stopped board keeps no trigger from before it stopped.
void CMainframeHardwareBase::WriteOutmaps()
{
    for (const auto& board : m_boards) {
        for (int map = 0; board->IsDoingInOutMap() && map < NumActiveMaps(); ++map) {
            board->WriteOutmap(map != 0);
        }
        if (m_periodicDSPTrigger) {
            board->DSPSetTrigger();
        }
        // The trigger comes after the board's out-maps, so that its DSPs start on the values of
        // this field.
        board->DSPTrigger();
        if (board->IsDoingInOutMap()) {
            board->PLLCheck();
        }
    }
}

// The descriptors are built anew each time, because boards may have come or gone while DMA was off.
void CMainframeHardwareBase::EnableDMABlockTransfer(bool on)
{
    // Switching on what is already on keeps the descriptors. They are rebuilt before the flag is
    // set, because RefreshHardware starts the chain once it sees the flag.
    if (on && !m_dmaBlockTransfer) {
        ReinitDMAObjects();
    }
    m_dmaBlockTransfer = on;
    for (const auto& board : m_boards) {
        // Without a channel RefreshHardware starts no chain, so the boards are not told to rely on
        // one even though the flag is on.
        board->DMAEnableBlockTransfer(on && m_refreshDmaChannel != nullptr);
    }
}

bool CMainframeHardwareBase::CreateDMAObjects()
{
    CDmaManager* dmaManager = CDmaManager::GetInstance();
    bool complete = true;
    for (int idx = 0; idx < kNumDmaIdx; ++idx) {
        const char* name = kDmaIdxNames[idx];
        const bool serial = idx == DmaIdxINMAPHpi || idx == DmaIdxOUTMAPHpi;
        const std::uint32_t mode = os::dmIOBusWidth16 | os::dmLocalBurst | (serial ? os::dmAddrConstant : 0U);
        CDmaCycle* cycle = m_dmaBlockCycle[idx] = dmaManager->AquireCycle(cmBufferedDma);
        CDmaChannel* channel = m_dmaChannel[idx] = dmaManager->AquireChannel(kRefreshHardwareChannel, 0);
        // The && stops at the first failure of an index, so a null channel is never used. The &=
        // still lets the loop go on, so every index gets its own report.
        complete &=
            ASSERT_TEXT(
                cycle,
                os::format("m_dmaBlockCycle[%s] = dmaManager->AquireCycle(cmBufferedDma)", name).c_str()) &&
            ASSERT_TEXT(channel,
                        os::format("m_dmaChannel[%s] = dmaManager->AquireChannel(1, 0)", name).c_str()) &&
            ASSERT_TEXT(channel->Prepare(mode, os::dcpHighest),
                        os::format("m_dmaChannel[%s]->Prepare(dmIOBusWidth16 | dmLocalBurst%s, dcpHighest)",
                                   name, serial ? " | dmAddrConstant" : "")
                            .c_str()) &&
            ASSERT_TEXT(channel->BindCycle(cycle),
                        os::format("m_dmaChannel[%s]->BindCycle(m_dmaBlockCycle[%s])", name, name).c_str());
    }
    // m_refreshDmaChannel doubles as the sign that all four cycles and channels exist. After a
    // failure it is not set here, and the other methods test it before they touch DMA.
    if (complete) {
        ChainDmaCycles();
        m_refreshDmaChannel = m_dmaChannel[DmaIdxINMAP];
    }
    return complete;
}

// A cycle without descriptors would end the chain, so the serial ones are left out unless a board needs them.
void CMainframeHardwareBase::ChainDmaCycles()
{
    const bool serial =
        std::ranges::any_of(m_boards, [](const auto& board) { return board->NeedsSerialDMA(); });
    // With serial boards the chain is INMAP, INMAPHpi, OUTMAP, OUTMAPHpi. Without them the step is
    // 2, so INMAP connects straight to OUTMAP.
    const int step = serial ? 1 : DmaIdxOUTMAP - DmaIdxINMAP;
    int idx = DmaIdxINMAP;
    for (; idx + step < kNumDmaIdx; idx += step) {
        ASSERT_TEXT(m_dmaBlockCycle[idx]->ConnectCycle(m_dmaBlockCycle[idx + step]),
                    os::format("m_dmaBlockCycle[%s]->ConnectCycle(m_dmaBlockCycle[%s], NULL, NULL)",
                               kDmaIdxNames[idx], kDmaIdxNames[idx + step])
                        .c_str());
    }
    // The loop leaves idx at the last cycle it linked to, which is the one that has to end the
    // chain.
    m_dmaBlockCycle[idx]->SetEndOfChain(true);
}

bool CMainframeHardwareBase::ReinitDMAObjects()
{
    // The cycles below are used unchecked, which holds because a channel is set only when all of
    // them were acquired.
    if (m_refreshDmaChannel == nullptr) {
        return false;
    }
    for (CDmaCycle* cycle : m_dmaBlockCycle) {
        cycle->ClearAll();
    }
    for (const auto& board : m_boards) {
        // An absent board gets no descriptors. A present one adds one for its in-map and one for
        // its out-map, both to the serial cycles or both to the plain ones.
        if (board->IsBoardPresent()) {
            const bool serial = board->NeedsSerialDMA();
            board->DMASetDescriptor(true, false, m_dmaBlockCycle[serial ? DmaIdxINMAPHpi : DmaIdxINMAP]);
            board->DMASetDescriptor(false, false, m_dmaBlockCycle[serial ? DmaIdxOUTMAPHpi : DmaIdxOUTMAP]);
        }
    }
    return true;
}

}  // namespace mixer
