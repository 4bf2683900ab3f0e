// The driver of an effects processor. This frame has no such hardware, so every drive is empty.
#pragma once

#include "mixer/video/buses/xbar_base_driver.h"

namespace mixer {

class CMontProcDriver : public CXBarBaseDriver
{
public:
    explicit CMontProcDriver(const _TCmdDestObj& cmdDest);

    bool OnShowState() override;

    void DriveInit() {}
    void Drive() {}
    void DriveCrop() {}
    void DriveGrab() {}
    void GrabTask() {}
    void DriveLatch() {}
    void DriveOutputMode() {}
    void DrivePixelManipulator() {}
    void DrivePosition() {}
    void DriveSource() {}
    void DriveStrobeAndFreeze() {}
    bool IsFrozen() const { return false; }
};

}  // namespace mixer
