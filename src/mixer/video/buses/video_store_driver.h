// The driver of the video store. This frame has no such hardware: the object keeps and reports its state, and
// every drive is empty.
#pragma once

#include "mixer/video/buses/xbar_base_driver.h"

namespace mixer {

class CVideoStoreDriver : public CXBarBaseDriver
{
public:
    using CXBarBaseDriver::CXBarBaseDriver;

    void DriveInit() {}
    void Drive() {}
    void DriveGrab() {}
    void DriveOutputMode() {}
    void DriveSource() {}
    void GrabTask() {}
    bool IsFrozen() const { return false; }
};

}  // namespace mixer
