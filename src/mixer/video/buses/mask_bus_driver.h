// The driver of a bank's mask bus. This frame has no such hardware, so every drive is empty.
#pragma once

#include "mixer/video/buses/xbar_base_driver.h"

namespace mixer {

class CMaskBusDriver : public CXBarBaseDriver
{
public:
    using CXBarBaseDriver::CXBarBaseDriver;

    void DriveActivateMaskBus() {}
    void DriveMaskSource() {}
    void DriveClipGain() {}
    void DriveOpcodeAndTriggerDSP() {}
    void DriveTriggerDSP() {}
};

}  // namespace mixer
