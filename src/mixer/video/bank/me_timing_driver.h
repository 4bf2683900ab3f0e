// Puts a bank order into the time zones of the banks' auto timers.
#pragma once

#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

class TLogMixer;

class CMeTimingDriver : public CVideoHardwareDriver
{
public:
    CMeTimingDriver();

    // Takes the hardware's code of an order.
    void SetMePosition(std::uint8_t code);
    bool Me3IsUsedAsPP() const { return false; }

private:
    void SetTimeZone(int bank, std::uint16_t zone);

    TLogMixer* m_logMixer = nullptr;
};

}  // namespace mixer
