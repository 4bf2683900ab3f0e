// One video board in a backplane slot: the images of its register maps, its identity, its FPGA and DSP device
// files with their reload bookkeeping, and its I2C drivers. The frame hardware owns one for each slot,
// whether occupied or not, and calls it from its refresh and check tasks under the video-object lock. The
// diagnosis task calls the error and SNMP operations without it.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/hardware/boards/diag_error_count.h"
#include "mixer/hardware/boards/map_index.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CCallbackList;
class CDeviceFile;
class CDeviceManager;
class CDmaCycle;
class CI2CDriver;
class CMainframeHardwareBase;
class CSnmpComponent;
class CSnmpDevice;
class CSnmpModule;
struct Listener;

enum class EDeviceCheckAlive
{
    Failed = 0,
    Alive = 1,
    Reloaded = 2
};

// Where a board sits, and what it and its device files are called.
struct TBoardSlot
{
    const char* boardName = nullptr;
    const char* devBaseName = nullptr;
    CMainframeHardwareBase* hardware = nullptr;
    std::uint32_t backplaneAddr = 0;
    std::uint32_t pipelinedAddr = 0;
    std::uint32_t pipelinedReadAddr = 0;
};

struct TMapLayout
{
    std::uint8_t* image = nullptr;  // null lets the board allocate one
    std::uint32_t size = 0;
    std::uint32_t address = 0;          // of the map's window on the bus
    std::uint32_t offset = 0;           // the register address of the window's first byte
    std::uint32_t offsetMask = 0xFFFF;  // turns a register address into a position in the image
};

// By EMapIdx.
using TMapLayouts = std::array<TMapLayout, kNumMaps>;

class CVideoBoardBase : public CObject
{
public:
    static constexpr int kNumPositions = 8;
    static constexpr int kUnknown = -1;

    explicit CVideoBoardBase(const TBoardSlot& slot = {}, const TMapLayouts& maps = {});
    ~CVideoBoardBase() override;

    const char* GetName() const override { return m_boardName.c_str(); }
    bool OnShowState() override;

    // Called once the event managers exist.
    virtual void PostInit() {}
    virtual bool ConfigureTemperatureSensors() { return true; }

    // Identity. Type and indices are kUnknown while the board is absent.

    int GetBoardType() const { return m_boardType; }
    int GetFirmwareIndex() const { return m_firmwareIndex; }
    int GetHardwareIndex() const { return m_hardwareIndex; }
    std::uint32_t GetBackplaneAddr() const { return m_backplaneAddr; }
    // Position 0 is the board itself. CheckBoardPresent asks the hardware; IsBoardPresent recalls the answer.
    virtual bool CheckBoardPresent();
    bool IsBoardPresent(unsigned position = 0) const
    {
        return position < kNumPositions && m_present[position];
    }

    // Register images.

    std::uint8_t* GetMap(EMapIdx idx) const { return Layout(idx).image; }
    std::uint32_t GetMapAddr(EMapIdx idx) const { return Layout(idx).address; }
    std::uint32_t GetMapSize(EMapIdx idx) const { return Layout(idx).size; }
    std::uint32_t GetMapOffset(EMapIdx idx) const { return Layout(idx).offset; }
    std::uint32_t GetMapOffsetMask(EMapIdx idx) const { return Layout(idx).offsetMask; }
    std::uint8_t* GetInmap() const { return GetMap(eInmap0); }
    std::uint32_t GetInmapAddr() const { return GetMapAddr(eInmap0); }
    std::uint32_t GetInmapSize() const { return GetMapSize(eInmap0); }
    std::uint32_t GetInmapOffset() const { return GetMapOffset(eInmap0); }
    std::uint32_t GetInmapOffsetMask() const { return GetMapOffsetMask(eInmap0); }
    std::uint8_t* GetOutmap(bool second = false) const { return GetMap(OutmapIdx(second)); }
    std::uint32_t GetOutmapAddr(bool second = false) const { return GetMapAddr(OutmapIdx(second)); }
    std::uint32_t GetOutmapSize(bool second = false) const { return GetMapSize(OutmapIdx(second)); }
    std::uint32_t GetOutmapOffset(bool second = false) const { return GetMapOffset(OutmapIdx(second)); }
    std::uint32_t GetOutmapOffsetMask(bool second = false) const
    {
        return GetMapOffsetMask(OutmapIdx(second));
    }
    bool MapContains(EMapIdx idx, const void* location, int length) const;
    static constexpr std::uint32_t MakeMultOf16(std::uint32_t size) { return (size + 15) & ~15U; }

    // Both stop at the end of the image.
    void GetData(std::uint32_t regAddr, void* buffer, int length, EMapIdx idx) const;
    void PutData(std::uint32_t regAddr, const void* data, int length, EMapIdx idx);

    // Moving the images.

    virtual void ReadInmap(bool /*second*/) {}
    virtual void WriteOutmap(bool /*second*/) { CallPostWriteCallbacks(); }
    virtual bool IsMapReady() const { return false; }
    virtual void PLLCheck() {}
    bool IsDoingInOutMap() const { return m_doInOutMap; }
    void SetDoingInOutMap(bool on) { m_doInOutMap = on; }
    void SetDoingInOutMap(bool lcasAlive, bool dspsAlive) { m_doInOutMap = lcasAlive && dspsAlive; }
    bool IsHWPipelinedModeEnabled() const { return m_hwPipelinedMode; }
    void EnableHWPipelinedMode(bool on) { m_hwPipelinedMode = on; }
    void SetWOSize(int size) { m_woSize = size; }

    // Whether the maps pass through one data port instead of a window.
    virtual bool NeedsSerialDMA() const { return false; }
    bool DMABlockTransferEnabled() const { return m_dmaBlockTransferEnabled; }
    void DMAEnableBlockTransfer(bool on) { m_dmaBlockTransferEnabled = on; }
    virtual bool DMASetDescriptor(bool read, bool second, CDmaCycle* cycle);
    virtual void DMAPrepareDSPTrigger() { m_dspTriggered = false; }
    virtual void DMAPreCycleCopy() {}
    virtual void DMAPostCycleCopy() {}

    // Both give the callback's id.
    std::uint32_t AddPostWriteCallback(const Listener& listener);
    std::uint32_t AddStartVideoCallback(const Listener& listener);
    void CallPostWriteCallbacks();

    // The check task's view.

    virtual void StartVideoProcessing();
    virtual void StopVideoProcessing()
    {
        m_videoProcessing = false;
        m_inmapReads = 0;
    }
    bool IsVideoProcessing() const { return m_videoProcessing; }
    // Whether the in-map image holds what the board reports: it runs, and two refreshes have read its in-map
    // since it started (the DMA chain brings what one refresh reads with the next). Before that the image
    // holds zeros, or what the board said before it stopped.
    bool IsReporting() const
    {
        return m_videoProcessing && m_doInOutMap && m_inmapReads >= kInmapReadsToReport;
    }
    // The refresh counts its reads of a board that moves its maps.
    void CountInmapRead()
    {
        if (m_videoProcessing && m_inmapReads < kInmapReadsToReport) {
            ++m_inmapReads;
        }
    }
    bool IsBoardChecked() const { return m_boardChecked; }
    void SetBoardChecked(bool checked) { m_boardChecked = checked; }
    // The number of passes for which the board is left alone.
    int GetCheckHardwareBlocked() const { return m_checkHWBlocked; }
    void SetCheckHardwareBlocked(int passes) { m_checkHWBlocked = passes; }
    int IncCheckHardwareBlocked(int delta);
    int GetCheckHardwareBlockedMax() const { return m_checkHWBlockedMax; }
    void SetCheckHardwareBlockedMax(int passes) { m_checkHWBlockedMax = passes; }

    // Firmware. The device files belong to their directory and report here what happens to them.

    // Tells the manager which firmware the board asks for.
    virtual void UpdateDeviceConfig(CDeviceManager& /*manager*/) {}
    void LoadAllDevices(CDeviceManager& manager, bool lcaForce, bool dspForce);
    // Configures a board that has just appeared.
    void ActivateHardware(CDeviceManager& manager);
    void ResetLoadRetryCount();
    void Reset();

    void LCASetDevice(CDeviceFile* device) { m_lcas.Add(device); }
    void LCAOpen(const CDeviceFile* device) { m_lcas.SetOpen(device, true); }
    void LCAClose(const CDeviceFile* device) { m_lcas.SetOpen(device, false); }
    void LCAStart(const CDeviceFile* device);
    bool IsAnyLCAOpen() const { return m_lcas.NumOpen() > 0; }
    virtual void LCAReset() {}
    // Reloads the FPGAs that have lost their configuration.
    EDeviceCheckAlive LCACheckAlive();

    void DSPSetDevice(CDeviceFile* device) { m_dsps.Add(device); }
    void DSPOpen(const CDeviceFile* device) { m_dsps.SetOpen(device, true); }
    void DSPClose(const CDeviceFile* device) { m_dsps.SetOpen(device, false); }
    bool IsAnyDSPOpen() const { return m_dsps.NumOpen() > 0; }
    bool HasDSP() const { return !m_dsps.records.empty(); }
    // A negative number means all.
    void DSPReset(int dsp);
    virtual void DSPReboot(int /*dsp*/) {}
    virtual EDeviceCheckAlive DSPCheckAlive(bool /*mapsAreStale*/) { return EDeviceCheckAlive::Alive; }
    void DSPSetTrigger() { m_dspTriggered = true; }
    virtual void DSPTrigger() { m_dspTriggered = false; }
    bool IsDSPTriggered() const { return m_dspTriggered; }

    // I2C. False for an index without a driver.

    CI2CDriver* GetI2CDriver(unsigned index) const;
    bool I2CRead(unsigned index, std::uint8_t device, std::uint16_t address, void* buffer, int length) const;

    // Diagnosis. A bit of `mask` hides a finding.

    virtual void CheckErrorState(std::FILE* stream, std::uint32_t mask, _TDiagErrorCount& count);
    virtual void SNMPRegisterComponents(int /*slot*/) {}
    virtual void SNMPCheckErrorState(std::uint32_t /*mask*/) {}
    virtual void SNMPCheckNotifications() {}
    virtual void SNMPWatch() {}

protected:
    static constexpr std::size_t kMaxI2CDrivers = 16;

    // For boards whose status registers lie among the others.
    void ShareInmapWithOutmap();

    void CheckErrorBit(std::FILE* stream, bool active, bool masked, _TDiagErrorCount& count, bool isError,
                       const char* text) const;
    void SNMPCheckErrorBit(bool active, std::uint32_t statusBit, const char* description, bool masked,
                           CSnmpComponent* component) const;
    void SNMPSetRevision();

    CMainframeHardwareBase* m_hardware = nullptr;
    std::string m_devBaseName;
    std::uint32_t m_regPresence = 0;
    std::array<bool, kNumPositions> m_present{};
    int m_firmwareIndex = kUnknown;
    int m_hardwareIndex = kUnknown;
    int m_boardType = kUnknown;
    std::array<std::unique_ptr<CI2CDriver>, kMaxI2CDrivers> m_i2cDrivers;

    CSnmpDevice* m_snmpDevice = nullptr;
    CSnmpModule* m_snmpBoard = nullptr;
    bool m_snmpRegistered = false;

private:
    struct _TBoardDevice
    {
        CDeviceFile* device = nullptr;
        int maxLoadRetryCount = 3;
        int loadRetryCount = 3;  // at 0 the board has given up
        bool open = false;
    };

    struct DeviceList
    {
        std::size_t capacity = 0;
        std::vector<_TBoardDevice> records;

        void Add(CDeviceFile* device);
        _TBoardDevice* Find(const CDeviceFile* device);
        void SetOpen(const CDeviceFile* device, bool open);
        int NumOpen() const;
        void Show(const char* kind) const;
    };

    static constexpr std::size_t kMaxLCAs = 39;
    static constexpr std::size_t kMaxDSPs = 3;
    static constexpr int kInmapReadsToReport = 2;

    const TMapLayout& Layout(EMapIdx idx) const;
    std::uint8_t* Locate(std::uint32_t regAddr, int& length, EMapIdx idx) const;
    static bool NeedsReload(_TBoardDevice& record);
    static bool Reload(_TBoardDevice& record);
    void ShowMaps() const;

    std::string m_boardName;
    std::uint32_t m_backplaneAddr = 0;
    TMapLayouts m_maps;
    std::array<std::vector<std::uint8_t>, kNumMaps> m_ownImages;

    int m_checkHWBlocked = 0;
    int m_checkHWBlockedMax = 3;
    int m_woSize = 16;
    bool m_hwPipelinedMode = false;
    bool m_videoProcessing = false;
    int m_inmapReads = 0;
    bool m_dmaBlockTransferEnabled = false;
    bool m_doInOutMap = false;
    bool m_boardChecked = true;
    bool m_dspTriggered = false;

    std::unique_ptr<CCallbackList> m_postWriteCallback;
    std::unique_ptr<CCallbackList> m_startVideoCallback;
    DeviceList m_lcas{kMaxLCAs};
    DeviceList m_dsps{kMaxDSPs};
};

}  // namespace mixer
