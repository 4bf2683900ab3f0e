// A mix/effects bank board. After a change of video standard it pulses the reset bits of its transform
// engine.
#pragma once

#include "mixer/hardware/boards/video_board_parallel_qsd.h"

namespace mixer {

class CVideoBoardZorSDMe : public CVideoBoardParallelQSD
{
public:
    static constexpr std::uint32_t kImageSize = 0x8000;

    CVideoBoardZorSDMe(const TBoardSlot& slot, const char* i2cIfcName);

    void PostInit() override;
    void StartVideoProcessing() override;
    // The pulse advances with the DMA cycles, and so waits while the maps are copied.
    void DMAPreCycleCopy() override;

    // Bank boards have nothing to report.
    void CheckErrorState(std::FILE* /*stream*/, std::uint32_t /*mask*/, _TDiagErrorCount& /*count*/) override
    {
    }
    void SNMPRegisterComponents(int slot) override;
    void SNMPCheckNotifications() override;

private:
    static constexpr int kPulseIdle = -1;
    static constexpr int kPulseStart = 2;

    void OnStandardChanged();
    void SetPulseBits(bool on);

    int m_pulseCountdown = kPulseIdle;
};

}  // namespace mixer
