// The driver of a chroma keyer's subtract matte. This frame has no such hardware, so every drive is empty.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

struct _TColCorr;

class CSubtractMatteDriver : public CVideoHardwareDriver
{
public:
    explicit CSubtractMatteDriver(const _TCmdDestObj& keyer) : CVideoHardwareDriver(keyer) {}

    void DriveWithCorrection(std::int16_t, std::int16_t, std::int16_t, const _TColCorr*, _TVideoInputNumber)
    {
    }
    void DriveTriggerDsp() {}
    void SetVideoStandard(EVideoStandard) {}
    void DriveBlackEnable(bool /*on*/) {}
};

}  // namespace mixer
