// The driver of a keyer's borderliner. This frame has no such hardware, so every drive is empty and the
// driver needs none of the keyer's values.
#pragma once

#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

class CBorderlinerDriver : public CVideoHardwareDriver
{
public:
    explicit CBorderlinerDriver(const _TCmdDestObj& keyer)
    {
        m_cmdDest = keyer;
        m_debugMask = kDefaultDebugMask;
    }

    void DriveOpacity() {}
    void DriveAll() {}
    void DriveTriggerDSP() {}
};

}  // namespace mixer
