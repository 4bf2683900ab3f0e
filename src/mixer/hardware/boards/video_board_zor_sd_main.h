// The main board: crossbar, genlock, aux buses and RAM recorder. It also speaks for the health of the rack:
// fans, power supplies, temperatures and the external reference.
#pragma once

#include "mixer/hardware/boards/ram_recorder_port.h"
#include "mixer/hardware/boards/video_board_parallel_qsd.h"

namespace mixer {

class CSnmpFan;
class CSnmpPowerSupply;
class CSnmpTemperatureSensor;
class CSnmpVideoTiming;

class CVideoBoardZorSDMain : public CVideoBoardParallelQSD
{
public:
    // Larger than the register window, to hold the recorder's metadata.
    static constexpr std::uint32_t kImageSize = 0xFF00;

    CVideoBoardZorSDMain(const TBoardSlot& slot, const char* i2cIfcName);

    void PostInit() override;
    // Takes four ticks, after which the crossbar's outputs are on.
    void StartVideoProcessing() override;

    // Both serve the recorder's port even while DMA moves the maps.
    void ReadInmap(bool second) override;
    void WriteOutmap(bool second) override;

    bool IsMapReady() const override { return m_recorder.IsReady(); }
    void StartReadDmaTransfer(std::uint32_t address) override { m_recorder.BeginTransfer(address, os::ddIn); }
    void StartWriteDmaTransfer(std::uint32_t address) override
    {
        m_recorder.BeginTransfer(address, os::ddOut);
    }
    void StopReadDmaTransfer() override { m_recorder.EndTransfer(); }

    void CheckErrorState(std::FILE* stream, std::uint32_t mask, _TDiagErrorCount& count) override;
    void SNMPRegisterComponents(int slot) override;
    void SNMPCheckErrorState(std::uint32_t mask) override;
    void SNMPCheckNotifications() override;
    // Reads all temperature sensors the first time, and then one with each call.
    void SNMPWatch() override;

private:
    enum
    {
        ERAckFan1,
        ERAckFan2,
        kNumFans
    };
    enum
    {
        EMainPS,
        ERedundantPS,
        kNumSupplies
    };
    static constexpr int kNumSensors = 5;

    struct SnmpComponents
    {
        std::array<CSnmpFan*, kNumFans> fan{};
        std::array<CSnmpPowerSupply*, kNumSupplies> ps{};
        CSnmpVideoTiming* videoTiming = nullptr;
        std::array<CSnmpTemperatureSensor*, kNumSensors> sensor{};
    };

    void OnStandardChanged();
    bool IsReferenceMissing() const;
    void SNMPRegisterRack();
    void SNMPCheckPowerSupplies(bool masked);
    void SNMPCheckVideoTiming();
    void ReadSensor(int index);

    CRamRecorderPort m_recorder;
    bool m_watchesReference = false;  // from the first start of video processing on
    SnmpComponents m_snmpComps;
    bool m_timingNotified = false;
    bool m_sensorsRead = false;
    int m_nextSensor = 0;
};

}  // namespace mixer
