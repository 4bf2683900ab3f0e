// Sets and clears the blanking controls behind the change pulses.
#pragma once

#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

class TLogVideoChange;

class CCrosspointChangedDriver : public CVideoHardwareDriver
{
public:
    // The buses that can pulse. An aux bus has its number as its slot.
    enum eVideoCpChangedBus : int
    {
        SLOT_FIRST_AUX = 1,
        SLOT_LAST_AUX = 38,
        SLOT_FIRST_BANK = 39,
        SLOT_ALL_BANKS = 43,
        SLOT_COUNT = 44
    };

    CCrosspointChangedDriver();

    void DriveChanged(eVideoCpChangedBus slot, bool on);

    // The controls of this frame take effect without a signal processor.
    void TriggerDsp(eVideoCpChangedBus /*slot*/) {}

private:
    TLogVideoChange* m_ptLogVideoChange = nullptr;
};

}  // namespace mixer
