// Switches an aux bus and draws its title area and centre cross. Positions run from -2048 to 2047, from the
// left and from the bottom, in any standard.
#pragma once

#include "mixer/video/buses/xbar_base_driver.h"

namespace mixer {

class TLogAux;

class CAuxCrosspointDriver : public CXBarBaseDriver
{
public:
    // `mainSource` is the first entry of the source list in the bus's state record.
    CAuxCrosspointDriver(const _TCmdDestObj& cmdDest, const _TVideoInputNumber& mainSource);

    bool OnShowState() override;

    // A virtual input is replaced by its real one. An extended source writes nothing.
    void DriveSetAux() { DriveSetAux(m_mainSource.input); }
    void DriveSetAux(EVideoInputNumber source);

    // Takes the number as it is.
    int DriveSwitchAux(EVideoInputNumber source);

    // Bit n of the mask stands for aux bus n + 1.
    void DriveVTransparency(std::uint32_t mask);

    void DriveTitle(bool on, std::int16_t left, std::int16_t right, std::int16_t top, std::int16_t bottom);
    void DriveCenterCross(bool on, std::int16_t horizontal, std::int16_t vertical);

    // The aux outputs of this frame need no set-up, and have no 8-bit rounding and no phaser to bypass.
    void DriveInitHardware() {}
    void DriveRound8(bool /*on*/) {}
    void DriveBypass(bool /*on*/) {}

private:
    EVideoInputNumber RealInput(EVideoInputNumber source) const;

    const _TVideoInputNumber& m_mainSource;
    TLogAux* m_ptLogAux = nullptr;
};

}  // namespace mixer
