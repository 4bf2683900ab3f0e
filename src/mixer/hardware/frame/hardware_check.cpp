// The task that watches the boards, and resetting them by hand. After any change a board rests for a few
// passes; it is started in the pass that ends its rest, if its devices are alive then.
#include "mixer/hardware/frame/mainframe_hardware_base.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/firmware/device_manager.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <utility>

namespace mixer {

namespace {

// Long enough for both tasks to notice their switches.
constexpr int kQuietTicks = 2;

void StopVideo(CVideoBoardBase& board)
{
    os::printf("stopping video processing : %s\n", board.GetName());
    board.StopVideoProcessing();
}

}  // namespace

void CMainframeHardwareBase::HwCheckTask()
{
    for (const auto& board : m_boards) {
        board->SetCheckHardwareBlocked(board->GetCheckHardwareBlockedMax());
    }
    bool announced = m_hwCheckTaskEnabled;
    for (;;) {
        if (m_hwCheckTaskEnabled && semMVideoObject != nullptr) {
            if (!std::exchange(announced, true)) {
                os::printf("tHwCheck enabled ...\n");
            }
            const VideoLock lock(ELockRequest::None, 1);
            if (!lock.Taken()) {
                continue;
            }
            CheckHardware();
        }
        os::taskDelay(os::sysClkRateGet() * m_checkHardwareDelay);
    }
}

void CMainframeHardwareBase::CheckHardware()
{
    CheckPass pass;
    for (std::size_t index = 0; index < m_boards.size(); ++index) {
        if (m_boards[index]->IsBoardChecked()) {
            CheckBoard(index, pass);
        }
    }
    if (pass.rebuildMap) {
        RebuildRegisterMap();
    }
}

void CMainframeHardwareBase::CheckBoard(std::size_t index, CheckPass& pass)
{
    CVideoBoardBase& board = *m_boards[index];
    const bool wasBlocked = board.GetCheckHardwareBlocked() > 0;
    if (board.IncCheckHardwareBlocked(-1) > 0) {
        if (board.IsVideoProcessing()) {
            StopVideo(board);
        }
        return;
    }

    const bool wasPresent = board.IsBoardPresent();
    if (!board.CheckBoardPresent()) {
        board.SetDoingInOutMap(m_hwDoInOutMapAllBoards);
        if (wasPresent) {
            os::printf("board removed : %s\n", board.GetName());
        }
    } else if (!wasPresent) {
        AdoptNewBoard(index, pass);
    } else {
        if (m_boardTypes[index] < 0) {
            m_boardTypes[index] = board.GetBoardType();
        }
        CheckDevicesAlive(board, wasBlocked);
    }
}

void CMainframeHardwareBase::AdoptNewBoard(std::size_t index, CheckPass& pass)
{
    CVideoBoardBase& board = *m_boards[index];
    os::printf("new board detected : %s KP%d\n", board.GetName(), board.GetBoardType());
    if (m_dmaBlockTransfer) {
        EnableDMABlockTransfer(false);
        os::printf("DMA block transfer disabled.\n");
    }
    if (!std::exchange(pass.firmwareScanned, true)) {
        m_deviceManager->ScanFirmwareDir();
    }
    board.ActivateHardware(*m_deviceManager);
    board.SetCheckHardwareBlocked(m_checkHardwareBlockedMax);
    board.SetDoingInOutMap(false);
    // The board that was pulled from this slot may still count as running, which would bring DMA back at
    // once.
    if (board.IsVideoProcessing()) {
        StopVideo(board);
    }
    if (std::exchange(m_boardTypes[index], board.GetBoardType()) != board.GetBoardType()) {
        pass.rebuildMap = true;
    }
}

void CMainframeHardwareBase::CheckDevicesAlive(CVideoBoardBase& board, bool wasBlocked)
{
    const EDeviceCheckAlive lcas = board.LCACheckAlive();
    const EDeviceCheckAlive dsps = CheckDspsAlive(board, lcas);
    board.SetDoingInOutMap(lcas != EDeviceCheckAlive::Failed, dsps != EDeviceCheckAlive::Failed);
    if (!board.IsDoingInOutMap()) {
        return;
    }
    if (lcas == EDeviceCheckAlive::Reloaded || dsps == EDeviceCheckAlive::Reloaded) {
        board.SetCheckHardwareBlocked(m_checkHardwareBlockedMax);
        StopVideo(board);
    }
    if (wasBlocked) {
        os::printf("starting video processing : %s\n", board.GetName());
        board.StartVideoProcessing();
    }
}

// The DSPs are reached through the FPGAs.
EDeviceCheckAlive CMainframeHardwareBase::CheckDspsAlive(CVideoBoardBase& board, EDeviceCheckAlive lcas) const
{
    if (!board.HasDSP()) {
        return EDeviceCheckAlive::Alive;
    }
    if (lcas == EDeviceCheckAlive::Failed) {
        return EDeviceCheckAlive::Failed;
    }
    if (lcas == EDeviceCheckAlive::Reloaded) {
        board.DSPReboot(0);
        return board.DSPCheckAlive(true);
    }
    if (Traces()) {
        DebugPrint("checking DSP : doInOutMap=%d\n", board.IsDoingInOutMap());
    }
    return board.DSPCheckAlive(!board.IsDoingInOutMap());
}

void CMainframeHardwareBase::RebuildRegisterMap()
{
    os::printf("Rebuilding logInOutMap ...\n");
    const VideoLock lock;
    CLogInOutMap::GetInstance()->RebuildLogInOutMap();
    if (ASSERT_TEXT(hardwareHooks.driveVideoObjects, "public_ptheMainframe != NULL")) {
        hardwareHooks.driveVideoObjects();
    }
}

void CMainframeHardwareBase::ReconfigureHardware()
{
    const bool refreshIn = std::exchange(m_refreshIn, false);
    const bool refreshOut = std::exchange(m_refreshOut, false);
    const bool checkTask = std::exchange(m_hwCheckTaskEnabled, false);
    os::taskDelay(kQuietTicks);

    ResetHardware(kAllBoardsAddress);
    m_deviceManager->ScanFirmwareDir();
    UpdateDeviceConfig();
    m_deviceManager->CheckDevices();
    m_deviceManager->DownloadDeviceFiles(nullptr, false, true);
    for (const auto& board : m_boards) {
        board->ResetLoadRetryCount();
        board->SetCheckHardwareBlocked(1);
    }

    m_refreshIn = refreshIn;
    m_refreshOut = refreshOut;
    m_hwCheckTaskEnabled = checkTask;
}

void CMainframeHardwareBase::ResetHardware(std::uint32_t address)
{
    if (address == 0) {
        return;
    }
    const VideoLock lock;
    for (CVideoBoardBase* board : SelectBoards(address)) {
        if (board->IsBoardPresent()) {
            board->SetDoingInOutMap(false);
            board->UpdateDeviceConfig(*m_deviceManager);
            board->Reset();
        }
    }
}

void CMainframeHardwareBase::ResetLoadRetryCount(std::uint32_t address)
{
    for (CVideoBoardBase* board : SelectBoards(address)) {
        board->ResetLoadRetryCount();
    }
}

std::vector<CVideoBoardBase*> CMainframeHardwareBase::SelectBoards(std::uint32_t address) const
{
    std::vector<CVideoBoardBase*> selected;
    for (const auto& board : m_boards) {
        if (address == kAllBoardsAddress || board.get() == GetBoardFromBackplaneAddr(address)) {
            selected.push_back(board.get());
        }
    }
    return selected;
}

}  // namespace mixer
