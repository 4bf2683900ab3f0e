// The owner of the video boards, and the gateway to them by address. Its task "tHWRefresh" moves the register
// images every field and "tHwCheck" watches the boards; both work under the video-object lock and stay idle
// until start-up switches them on. The switches need no lock, and take effect at the next tick or pass.
// This class holds what does not depend on the kind of frame.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/hardware/boards/map_index.h"
#include "mixer/hardware/firmware/device_load_status.h"
#include "mixer/hardware/frame/frame_addresses.h"
#include "mixer/hardware/frame/mainframe_hardware_info.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace mixer {

class CDeviceDirectory;
class CDeviceFile;
class CDeviceManager;
class CDmaChannel;
class CDmaCycle;
class CI2CDriver;
class CVideoBoardBase;
enum class EDeviceCheckAlive;
struct Listener;

// As the board support reports it, 0 to kLastRackType.
enum EMfRackType : int
{
    eRackUnknown = 0,
    eRack2RU1ME = 4,
    eRack3RU2ME = 5,
    kLastRackType = 17
};

class CMainframeHardwareBase : public CObject
{
public:
    using I2CCheckFunction = bool (*)(const std::uint8_t* data, int size);

    static constexpr int kDefaultRefreshMaxDelay = 15000;  // microseconds

    ~CMainframeHardwareBase() override;

    const char* GetName() const override { return "MFHARDWARE"; }
    bool OnShowState() override;

    // Start-up and shutdown.

    // Creates boards, device directories and DMA objects and starts the tasks. Later calls do nothing.
    virtual void Init() = 0;
    // Lets the boards register for events.
    virtual void PostInit() = 0;
    virtual void CreateLogInOutMap() = 0;
    virtual void DeleteLogInOutMap() = 0;
    void StartPeriodicTasks();
    // The first step of a shutdown: the tasks use the video objects and the register map.
    void StopPeriodicTasks();

    // The object once Init has run, else null.
    static CMainframeHardwareBase* GetInitialized() { return s_pcMfHw; }

    // The shell commands that the application calls too. Before Init they only say so.
    static void MainframeCreateLogInOutMap();
    static void MainframeDeleteLogInOutMap();
    static void MainframeScrambleBackward();

    // What the frame is.

    int GetControllerType() const { return m_controllerType; }
    bool IsRealHardware() const { return m_realHardware; }
    EMfRackType GetMainframeRackType() const { return m_mfRackType; }
    int GetNumVideoBoards() const { return static_cast<int>(m_boards.size()); }
    virtual bool CurrentFPGALineRateIsHD() const { return false; }
    virtual bool CurrentFPGALineRateIsSD() const { return false; }
    virtual std::uint32_t GetIOMapSize() const { return 0; }
    virtual std::uint32_t GetIOMapStart() const { return 0; }
    std::uint32_t GetBackplaneAddrTransparent() const { return kTransparentWindow; }
    std::uint32_t GetBackplaneAddrPipelined() const { return kPipelinedWindow; }
    std::uint32_t GetBackplaneAddrPipelinedDontRead() const { return kDrainWindow; }

    // The live presence of the boards, or with `stored` what SetHardwareInfo was last given.
    void GetHardwareInfo(TMainframeHardwareInfo& info, bool stored) const;
    void SetHardwareInfo(const TMainframeHardwareInfo& info) { m_storedInfo.Copy(info); }

    // Switches and statistics of the two tasks.

    void EnableHWRefresh(bool on) { m_refreshIn = m_refreshOut = on; }
    void EnableHWRefreshIn(bool on) { m_refreshIn = on; }
    void EnableHWRefreshOut(bool on) { m_refreshOut = on; }
    void EnableHWCheckTask(bool on) { m_hwCheckTaskEnabled = on; }
    void EnableMapPreProcessing(bool on) { m_hwMapPreProcessingEnabled = on; }
    void EnablePeriodicDSPTrigger(bool on) { m_periodicDSPTrigger = on; }
    void EnableTestAdaptor(bool on) { m_testAdaptor = on; }
    void EnableHWDoInOutMapAllBoards(bool on) { m_hwDoInOutMapAllBoards = on; }
    void EnableDMABlockTransfer(bool on);
    void EnableHWPipelinedMode(std::uint32_t address, bool on);
    void SetHWCheckTaskDelay(int seconds);
    // 0 stands for the default.
    void SetHWRefreshMaxDelay(int microseconds);
    bool SetWOSize(std::uint32_t address, int size);

    bool IsHWRefreshInEnabled() const { return m_refreshIn; }
    bool IsHWRefreshOutEnabled() const { return m_refreshOut; }
    bool IsTestAdaptorEnabled() const { return m_testAdaptor; }
    bool IsDMABlockTransferEnabled() const { return m_dmaBlockTransfer; }

    // Refreshes skipped for lateness; stops at its maximum.
    static inline std::uint32_t s_hwRefreshFailed = 0;
    // Refreshes that gave up waiting a field for the video lock, which a task held all that time: a field in
    // which the boards kept the registers of the one before. Stops at its maximum.
    static inline std::uint32_t s_hwRefreshLockTimeouts = 0;
    // When the last refresh began, and how long it took.
    static inline int s_uSecAfterTick = 0;
    static inline int s_uSecRefreshTime = 0;

    // One refresh and one check pass. The caller holds the video-object lock.
    void RefreshHardware(bool in, bool out);
    virtual void CheckHardware();

    // Resets every board and loads all firmware again.
    void ReconfigureHardware();
    // Both take a board's address or kAllBoardsAddress.
    void ResetHardware(std::uint32_t address);
    void ResetLoadRetryCount(std::uint32_t address);

    // Boards by address. Every address maps to a board, so callers check the range themselves.

    static bool IsBackplaneAddr(std::uint32_t address);
    static bool IsControllerAddr(std::uint32_t address);
    virtual bool IsBackplaneAddrParallel(std::uint32_t /*address*/) const { return false; }
    virtual int GetBoardIndexFromBackplaneAddr(std::uint32_t /*address*/) const { return 0; }
    CVideoBoardBase* GetBoardFromBackplaneAddr(std::uint32_t address) const;
    // The n-th board of that type, counting from 0.
    CVideoBoardBase* GetBoardFromBoardType(int type, int n) const;
    // -1 for an absent board.
    int GetBoardType(std::uint32_t address) const;
    bool IsBoardPresent(std::uint32_t address, std::uint8_t position = 0) const;

    // Both give the callback's id, or 0.
    std::uint32_t AddPostWriteCallback(std::uint32_t address, const Listener& listener);
    std::uint32_t AddStartVideoCallback(std::uint32_t address, const Listener& listener);

    // Register images by address. False where the address belongs to no board; what lies beyond the end of
    // an image is left out. Items have `width` bytes, the lowest first.

    std::uint8_t* GetMapFromBoardType(int type, int n, EMapIdx idx) const;
    virtual bool IsValidMapPtr(const void* location, int length) const;
    static int MakeOffsetFromAddr(std::uint32_t address, const CVideoBoardBase& board, EMapIdx idx);
    bool HasMap(std::uint32_t address, EMapIdx idx) const;
    bool GetData(std::uint32_t address, void* buffer, int length, EMapIdx idx) const;
    bool PutData(std::uint32_t address, const void* data, int length, EMapIdx idx);
    bool FillData(std::uint32_t address, std::uint32_t value, int count, int width, EMapIdx idx);
    // Takes hexadecimal numbers; false if the stream ends first.
    bool PutDataFromFile(std::uint32_t address, std::FILE* file, int count, int width, EMapIdx idx);
    bool PrintData(std::uint32_t address, int count, int width, int perLine, EMapIdx idx) const;
    virtual void ShowMap(std::uint32_t address, int numBytes, EMapIdx idx) const = 0;
    // Reads the in-maps once, with a line on the console for each.
    void ReadInmap();

    // Lets an operator keep others out of a sequence of register commands.
    void SemTake();
    void SemGive();

    // Backplane transfers of whole 32-bit words (16-bit where the name says so); `length` is in bytes.

    void BackplaneRead(std::uint32_t address, void* buffer, int length) const;
    void BackplaneWrite(std::uint32_t address, const void* data, int length) const;
    static void BackplaneReadTransparent(std::uint32_t address, void* buffer, int length);
    static void BackplaneReadPipelined(std::uint32_t address, void* buffer, int length);
    static void BackplaneWriteTransparent(std::uint32_t address, const void* data, int length);
    static void BackplaneWritePipelined(std::uint32_t address, const void* data, int length);
    static void BackplaneWritePipelined16(std::uint32_t address, const void* data, int length);

    // I2C devices of the controller (which has one bus) or of a board.

    bool I2CRead(std::uint32_t address, std::uint8_t bus, std::uint8_t device, std::uint8_t reg, void* buffer,
                 int length) const;
    bool I2CWrite(std::uint32_t address, std::uint8_t bus, std::uint8_t device, std::uint8_t reg,
                  const void* data, int length) const;
    bool I2CFill(std::uint32_t address, std::uint8_t bus, std::uint8_t device, std::uint8_t reg,
                 std::uint8_t value, int length) const;
    bool I2CResetChecksum(std::uint32_t address, std::uint8_t bus, std::uint8_t device) const;
    bool I2CShow(std::uint32_t address, std::uint8_t bus, std::uint8_t device) const;
    // For the controller only.
    bool I2CSetCheckFunc(std::uint32_t address, std::uint8_t bus, std::uint8_t device,
                         I2CCheckFunction check) const;

    // Device files.

    CDeviceManager* GetDeviceManager() const { return m_deviceManager.get(); }
    CDeviceDirectory* GetLcaDirectory() const { return m_lcaDirectory.get(); }
    CDeviceDirectory* GetDspDirectory() const { return m_dspDirectory.get(); }
    CDeviceDirectory* GetPixDirectory() const { return m_pixDirectory.get(); }
    // Knows the paths below "/lca/" and "/dsp/".
    CDeviceFile* GetDeviceFile(const char* path) const;
    bool DeviceExists(const char* path) const;
    int DeviceReset(const char* path) const;
    // Without `force` a device that is already loaded is left alone.
    EDeviceLoadStatus LcaCopy(const char* source, const char* deviceName, bool force) const;
    EDeviceLoadStatus DspCopy(const char* source, const char* deviceName, bool force) const;
    void DownloadDeviceFiles();
    void UpdateDeviceConfig();
    void DSPReset(std::uint32_t address, int dsp) const;
    void DspSetTrigger(std::uint32_t address) const;

    // For the diagnosis task: the first once, the others in this order on every pass.
    virtual void SNMPRegisterComponents() = 0;
    virtual void SNMPWatch() = 0;
    virtual void SNMPCheckNotifications() = 0;

protected:
    explicit CMainframeHardwareBase(int numBoards);

    // Per-field work on the images before they are written. Frames with a scrambled map convert it here.
    virtual void ScrambleMap() {}
    virtual void ScrambleBackward() {}
    virtual void RefreshKeyers() {}

    void CreatePixDirectory();
    void ConfigureTemperatureSensors();
    bool CreateDMAObjects();
    bool ReinitDMAObjects();

    static inline CMainframeHardwareBase* s_pcMfHw = nullptr;

    bool m_realHardware = false;
    EMfRackType m_mfRackType = eRackUnknown;
    std::vector<std::unique_ptr<CVideoBoardBase>> m_boards;  // by board index
    std::unique_ptr<CI2CDriver> m_controllerI2C;
    // Device files point at their boards, and the manager at the device files.
    std::unique_ptr<CDeviceDirectory> m_lcaDirectory;
    std::unique_ptr<CDeviceDirectory> m_dspDirectory;
    std::unique_ptr<CDeviceDirectory> m_pixDirectory;
    std::unique_ptr<CDeviceManager> m_deviceManager;

private:
    enum DmaIdx
    {
        DmaIdxINMAP,
        DmaIdxINMAPHpi,
        DmaIdxOUTMAP,
        DmaIdxOUTMAPHpi,
        kNumDmaIdx
    };

    // What one check pass remembers from board to board.
    struct CheckPass
    {
        bool firmwareScanned = false;
        bool rebuildMap = false;
    };

    void HwRefreshTask();
    void RefreshField();
    bool IsRefreshTooLate();
    void StartRefreshDma();
    void ReadInmaps();
    void WriteOutmaps();
    int NumActiveMaps() const { return m_testAdaptor ? 2 : 1; }
    void ChainDmaCycles();

    void HwCheckTask();
    void CheckBoard(std::size_t index, CheckPass& pass);
    void AdoptNewBoard(std::size_t index, CheckPass& pass);
    void CheckDevicesAlive(CVideoBoardBase& board, bool wasBlocked);
    EDeviceCheckAlive CheckDspsAlive(CVideoBoardBase& board, EDeviceCheckAlive lcas) const;
    void RebuildRegisterMap();

    CVideoBoardBase* GetParallelBoard(std::uint32_t address) const;
    CI2CDriver* GetI2CDriver(std::uint32_t address, std::uint8_t bus) const;
    std::vector<CVideoBoardBase*> SelectBoards(std::uint32_t address) const;
    void ShowSwitches() const;
    void ShowBoards() const;

    int m_controllerType = 0;
    os::SEM_ID m_semaphore = nullptr;
    os::TASK_ID m_refreshTask = os::ERROR;
    os::TASK_ID m_checkTask = os::ERROR;

    bool m_refreshIn = false;
    bool m_refreshOut = false;
    bool m_hwMapPreProcessingEnabled = true;
    bool m_testAdaptor = false;
    bool m_periodicDSPTrigger = false;
    bool m_hwDoInOutMapAllBoards = false;  // whether the maps of an absent board are moved
    bool m_hwPipelinedMode = false;
    bool m_hwCheckTaskEnabled = false;
    bool m_dmaBlockTransfer = false;
    int m_hwRefreshMaxDelay = kDefaultRefreshMaxDelay;
    int m_woSizeSerial = 32;
    int m_checkHardwareBlockedMax = 3;  // passes that a board rests after a change
    int m_checkHardwareDelay = 5;       // seconds between passes

    std::vector<int> m_boardTypes;  // as last seen by the check task
    TMainframeHardwareInfo m_storedInfo;

    std::array<CDmaCycle*, kNumDmaIdx> m_dmaBlockCycle{};
    std::array<CDmaChannel*, kNumDmaIdx> m_dmaChannel{};
    CDmaChannel* m_refreshDmaChannel = nullptr;  // starts the chain; null without DMA
};

}  // namespace mixer
