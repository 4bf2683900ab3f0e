// Life cycle, settings, device files and the state dump of the frame hardware.
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "mixer/core/scheduling/application_tasks.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/dma/dma_manager.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/firmware/device_manager.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "mixer/hardware/frame/mainframe_hardware_protocol.h"
#include "mixer/hardware/i2c/i2c_driver.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <string_view>

namespace mixer {

HardwareHooks hardwareHooks;

namespace {

int globalTempDebugLevel = 0;
SHELL_VARIABLE(globalTempDebugLevel, "above 0: say whether a DSP copy loads its device");

constexpr std::uint32_t kControllerIdentification = kControllerStart + 0xFE;
// The controller's generation is the top nibble of its identification register.
constexpr int kGenerationShift = 12;
constexpr std::uint16_t kGenerationOne = 2;
constexpr std::uint16_t kGenerationTwo = 3;

// The controller types, as the state dump counts them.
constexpr int kUnknownController = 0;
constexpr int kControllerOne = 1;
constexpr int kControllerTwo = 2;
constexpr std::array<const char*, 3> kControllerNames{"None/Unknown", "Controller I", "Controller II"};

constexpr int kCheckPriority = 210;
constexpr int kCheckStackSize = 20000;
constexpr int kRefreshPriority = 0;
constexpr int kRefreshStackSize = 16384;

constexpr int kMaxPixDevices = 7;
constexpr int kLongestCheckDelay = 3600;  // seconds
constexpr const char* kRule = "****************************************\n";

int ReadControllerType()
{
    switch (os::busRead16(kControllerIdentification) >> kGenerationShift) {
    case kGenerationOne:
        return kControllerOne;
    case kGenerationTwo:
        return kControllerTwo;
    default:
        return kUnknownController;
    }
}

std::uint8_t PresenceMask(const CVideoBoardBase& board)
{
    std::uint8_t mask = 0;
    for (unsigned position = 0; position < CVideoBoardBase::kNumPositions; ++position) {
        mask |= board.IsBoardPresent(position) ? 1 << position : 0;
    }
    return mask;
}

void ShowBoard(std::size_t index, const CVideoBoardBase& board, int recordedType)
{
    constexpr int kLastPartNumber = 9999;
    std::string presence;
    for (unsigned position = 0; position < CVideoBoardBase::kNumPositions; ++position) {
        presence += board.IsBoardPresent(position) ? '*' : '-';
    }
    const bool known = recordedType >= 0 && recordedType <= kLastPartNumber;
    os::printf("  #%-2.2zu : %-15.15s %s %-2.2x %-2.2x %s %c %c %d %-8.8x\n", index, board.GetName(),
               presence.c_str(), board.GetFirmwareIndex() & 0xFF, board.GetHardwareIndex() & 0xFF,
               known ? os::format("%-4.4d", recordedType).c_str() : "????",
               board.IsDoingInOutMap() ? 'y' : 'n', board.IsBoardChecked() ? 'y' : 'n',
               board.GetCheckHardwareBlocked(), board.GetOutmapAddr());
}

}  // namespace

CMainframeHardwareBase::CMainframeHardwareBase(int numBoards)
    : m_controllerType(ReadControllerType()), m_semaphore(os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_FULL)),
      m_boardTypes(static_cast<std::size_t>(numBoards), CVideoBoardBase::kUnknown)
{
    s_hwRefreshFailed = 0;
    s_hwRefreshLockTimeouts = 0;
}

CMainframeHardwareBase::~CMainframeHardwareBase()
{
    StopPeriodicTasks();
    s_pcMfHw = nullptr;
    m_deviceManager.reset();
    m_pixDirectory.reset();
    m_dspDirectory.reset();
    m_lcaDirectory.reset();
    for (const auto& board : m_boards) {
        board->StopVideoProcessing();
    }
    m_boards.clear();
    CDmaManager::DeleteInstance();
    os::semDelete(m_semaphore);
}

void CMainframeHardwareBase::StartPeriodicTasks()
{
    if (m_checkTask == os::ERROR) {
        m_checkTask = SpawnTask("tHwCheck", kCheckPriority, 0, kCheckStackSize, [this] { HwCheckTask(); });
    }
    if (m_refreshTask == os::ERROR) {
        m_refreshTask =
            SpawnTask("tHWRefresh", kRefreshPriority, 0, kRefreshStackSize, [this] { HwRefreshTask(); });
    }
    CMainframeHardwareProtocol::CreateInstance(*this)->StartProtocolServerTask();
}

void CMainframeHardwareBase::StopPeriodicTasks()
{
    for (os::TASK_ID* task : {&m_refreshTask, &m_checkTask}) {
        if (*task != os::ERROR) {
            os::taskDelete(std::exchange(*task, os::ERROR));
        }
    }
    CMainframeHardwareProtocol::DeleteInstance();
}

void CMainframeHardwareBase::CreatePixDirectory()
{
    if (m_pixDirectory == nullptr) {
        m_pixDirectory = std::make_unique<CDeviceDirectory>("PIXDIR", "/pix", kMaxPixDevices);
    }
}

void CMainframeHardwareBase::ConfigureTemperatureSensors()
{
    for (const auto& board : m_boards) {
        if (board->IsBoardPresent()) {
            board->ConfigureTemperatureSensors();
        }
    }
}

void CMainframeHardwareBase::GetHardwareInfo(TMainframeHardwareInfo& info, bool stored) const
{
    if (stored) {
        info.Copy(m_storedInfo);
        return;
    }
    info.SetNumVideoBoards(GetNumVideoBoards());
    for (int index = 0; index < GetNumVideoBoards(); ++index) {
        info.SetBoardPresentMask(index, PresenceMask(*m_boards[index]));
    }
}

void CMainframeHardwareBase::EnableHWPipelinedMode(std::uint32_t address, bool on)
{
    if (address == kAllBoardsAddress) {
        m_hwPipelinedMode = on;
        for (const auto& board : m_boards) {
            board->EnableHWPipelinedMode(on);
        }
    } else if (IsControllerAddr(address)) {
        m_hwPipelinedMode = on;
    } else if (CVideoBoardBase* board = GetParallelBoard(address)) {
        board->EnableHWPipelinedMode(on);
    }
}

void CMainframeHardwareBase::SetHWCheckTaskDelay(int seconds)
{
    m_checkHardwareDelay = std::clamp(seconds, 1, kLongestCheckDelay);
}

void CMainframeHardwareBase::SetHWRefreshMaxDelay(int microseconds)
{
    m_hwRefreshMaxDelay = microseconds != 0 ? microseconds : kDefaultRefreshMaxDelay;
}

bool CMainframeHardwareBase::SetWOSize(std::uint32_t address, int size)
{
    if (address == kAllBoardsAddress) {
        m_woSizeSerial = size;
        for (const auto& board : m_boards) {
            board->SetWOSize(size);
        }
        return true;
    }
    CVideoBoardBase* board = GetParallelBoard(address);
    if (board != nullptr) {
        board->SetWOSize(size);
    }
    return board != nullptr;
}

void CMainframeHardwareBase::SemTake()
{
    os::semTake(m_semaphore, os::WAIT_FOREVER);
}

void CMainframeHardwareBase::SemGive()
{
    os::semGive(m_semaphore);
}

CDeviceFile* CMainframeHardwareBase::GetDeviceFile(const char* path) const
{
    const std::string_view name = path != nullptr ? path : "";
    const CDeviceDirectory* directory = name.starts_with("/lca/")   ? GetLcaDirectory()
                                        : name.starts_with("/dsp/") ? GetDspDirectory()
                                                                    : nullptr;
    return directory != nullptr ? directory->GetDevice(path) : nullptr;
}

bool CMainframeHardwareBase::DeviceExists(const char* path) const
{
    const CDeviceFile* device = GetDeviceFile(path);
    return device != nullptr && device->Exists();
}

int CMainframeHardwareBase::DeviceReset(const char* path) const
{
    CDeviceFile* device = GetDeviceFile(path);
    return device != nullptr ? device->Reset() : -1;
}

EDeviceLoadStatus CMainframeHardwareBase::LcaCopy(const char* source, const char* deviceName,
                                                  bool force) const
{
    if (source == nullptr || deviceName == nullptr || m_lcaDirectory == nullptr) {
        return EDeviceLoadStatus::Error;
    }
    CDeviceFile* device = m_lcaDirectory->GetDevice(deviceName);
    if (device == nullptr) {
        return EDeviceLoadStatus::Ignored;
    }
    if (!force) {
        device->SetSourceFileName(source);  // for a later reload
        if (device->IsDone()) {
            return EDeviceLoadStatus::AlreadyDone;
        }
    }
    return device->CopyFrom(source) != -1 && device->IsDone() ? EDeviceLoadStatus::Loaded
                                                              : EDeviceLoadStatus::Error;
}

EDeviceLoadStatus CMainframeHardwareBase::DspCopy(const char* source, const char* deviceName,
                                                  bool force) const
{
    if (source == nullptr || deviceName == nullptr || m_dspDirectory == nullptr) {
        return EDeviceLoadStatus::Error;
    }
    CDeviceFile* device = m_dspDirectory->GetDevice(deviceName);
    if (device == nullptr) {
        return EDeviceLoadStatus::Ignored;
    }
    const bool load = force || !device->IsDone();
    device->SetSourceFileName(source);
    if (globalTempDebugLevel > 0) {
        DebugPrint(load ? "dspcopy : loaded\n" : "dspcopy : not loaded\n");
    }
    if (!load) {
        return EDeviceLoadStatus::Loaded;
    }
    const VideoLock lock;
    return device->CopyFrom(source) != -1 ? EDeviceLoadStatus::Loaded : EDeviceLoadStatus::Error;
}

// FPGAs that have kept their configuration through a reset stay on air; DSPs are loaded after a power-up.
void CMainframeHardwareBase::DownloadDeviceFiles()
{
    const bool poweredUp = (os::sysResetIdent() & os::kResetPowerOn) != 0;
    m_deviceManager->CheckDevices();
    m_deviceManager->DownloadDeviceFiles(nullptr, false, poweredUp);
}

void CMainframeHardwareBase::UpdateDeviceConfig()
{
    for (const auto& board : m_boards) {
        if (board->IsBoardPresent()) {
            board->UpdateDeviceConfig(*m_deviceManager);
        }
    }
}

void CMainframeHardwareBase::DSPReset(std::uint32_t address, int dsp) const
{
    if (CVideoBoardBase* board = GetBoardFromBackplaneAddr(address)) {
        board->DSPReset(dsp);
    }
}

void CMainframeHardwareBase::DspSetTrigger(std::uint32_t address) const
{
    if (CVideoBoardBase* board = GetBoardFromBackplaneAddr(address)) {
        board->DSPSetTrigger();
    }
}

bool CMainframeHardwareBase::OnShowState()
{
    os::printf("CMainframeHardwarBase\n%s", kRule);
    os::printf("this                      : %p\n", static_cast<void*>(this));
    os::printf("controllerType            : %d (%s)\n", m_controllerType, kControllerNames[m_controllerType]);
    os::printf("realHardware              : %s\n", m_realHardware ? "Yes" : "No");
    os::printf("hwRefresh task ID         : 0x%-8.8x\n", m_refreshTask);
    os::printf("hwCheck   task ID         : 0x%-8.8x\n", m_checkTask);
    os::printf("hwRefresh failed          : %u\n", s_hwRefreshFailed);
    os::printf("hwRefresh lock timeouts   : %u\n", s_hwRefreshLockTimeouts);
    os::printf("hwRefreshMaxDelay  (usec) : %d\n", m_hwRefreshMaxDelay);
    os::printf("last hwAfterTick   (usec) : %d\n", s_uSecAfterTick);
    os::printf("last hwRefreshTime (usec) : %d\n", s_uSecRefreshTime);
    ShowSwitches();
    os::printf("backplaneAddrTransparent      : 0x%-8.8x\n", GetBackplaneAddrTransparent());
    os::printf("backplaneAddrPipelined        : 0x%-8.8x\n", GetBackplaneAddrPipelined());
    os::printf("backplaneAddrPipelinedDontRead: 0x%-8.8x\n", GetBackplaneAddrPipelinedDontRead());
    os::printf("mfRackType                : %d\n", m_mfRackType);
    ShowBoards();
    os::print(kRule);
    return true;
}

void CMainframeHardwareBase::ShowSwitches() const
{
    os::printf("hwRefresh enabled out     : %d\n", m_refreshOut);
    os::printf("hwRefresh enabled in      : %d\n", m_refreshIn);
    os::printf("hwMapPreProcessingEnabled : %d\n", m_hwMapPreProcessingEnabled);
    os::printf("test adaptor enabled      : %d\n", m_testAdaptor);
    os::printf("periodic DSP trigger      : %d\n", m_periodicDSPTrigger);
    os::printf("hwDoInOutMapAllBoards     : %d\n", m_hwDoInOutMapAllBoards);
    os::printf("m_woSizeSerial            : %d\n", m_woSizeSerial);
    os::printf("checkHardwareBlockedMax   : %d\n", m_checkHardwareBlockedMax);
    os::printf("checkHardwareDelay        : %d seconds\n", m_checkHardwareDelay);
    os::printf("hwCheckTaskEnabled        : %d\n", m_hwCheckTaskEnabled);
    os::printf("hwPipelinedMode           : %d\n", m_hwPipelinedMode);
    os::printf("hwRefresh via DMA         : %d\n", m_dmaBlockTransfer);
}

void CMainframeHardwareBase::ShowBoards() const
{
    os::printf("boards : (FW=Firmware HW=BoardType M=DoMapIO C=DoCheck B=IsBlocked)\n");
    os::printf("  idx : name            BPRESENT FW HW TYPE M C B @outmap\n");
    std::array<std::uint32_t, kNumMaps> sizes{};
    for (std::size_t index = 0; index < m_boards.size(); ++index) {
        ShowBoard(index, *m_boards[index], m_boardTypes[index]);
        for (std::uint32_t idx = 0; idx < kNumMaps; ++idx) {
            sizes[idx] += m_boards[index]->GetMapSize(static_cast<EMapIdx>(idx));
        }
    }
    // No board of this backplane has a serial map.
    os::printf("mapsizes : in=%u inTest=%u out=%u outTest=%u inSer=0 outSer=0\n", sizes[eInmap0],
               sizes[eInmap1], sizes[eOutmap0], sizes[eOutmap1]);
}

}  // namespace mixer
