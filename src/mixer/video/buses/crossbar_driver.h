// Switches the program and preset buses of a bank. The crossbar hands it real inputs: virtual ones resolved,
// and extended ones replaced by white.
#pragma once

#include "mixer/video/buses/xbar_base_driver.h"

namespace mixer {

class TLogCrossbar;

class CCrossbarDriver : public CXBarBaseDriver
{
public:
    explicit CCrossbarDriver(const _TCmdDestObj& cmdDest);

    void DriveProgram(EVideoInputNumber source);
    void DrivePreset(EVideoInputNumber source);

    // Nothing to do in this frame: the multiplexer makes black, and key 4 has a fill bus of its own.
    void DriveProgramBlack(bool /*black*/) {}
    void DrivePresetBlack(bool /*black*/) {}
    void DriveKey4FillSource(const _TCmdDestObj& /*key*/, EVideoInputNumber /*source*/) {}

private:
    TLogCrossbar* m_ptLogCrossbar = nullptr;
};

}  // namespace mixer
