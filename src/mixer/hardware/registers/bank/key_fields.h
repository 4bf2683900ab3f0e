// The control words of a keyer, spread over the chroma-key, pseudo-colour and auto-timer FPGAs.
#pragma once

#include "mixer/hardware/registers/field.h"

namespace mixer {

union BFD_CHROMA_KEY_control_02
{
    enum KeyOutput
    {
        kNormal = 0,
        kInverted = 1,
        kForced = 2
    };
    static constexpr std::uint16_t kPresetPatternShadow = 2;

    std::uint16_t word;
    Field<3> notChromaKey;
    Field<5, 2> shadowSelect;  // kPresetPatternShadow in that key mode, else 0
    Field<9, 2> keyOutputSelect;
    Field<11> autoKeyAdjust;
    Field<12> rwKeyLinearOutput;  // 0: S-shaped
    Field<13> shadowOn;
};

union BFD_PSEUDO_COLOR_control_02
{
    std::uint16_t word;
    Field<0> additiveKey;
    Field<3> presetPattern;
    Field<5, 2> shiftQuarterPixels;
    Field<7, 3> borderMatteASource;
    Field<10, 3> borderMatteBSource;
};

// The key position shift.
union BFD_PSEUDO_COLOR_control_04
{
    std::uint16_t word;
    Field<0, 4> delayA;
    Field<4, 4> delayB;
    Field<8, 5> shiftPixels;
    Field<14, 2> sizeFraction;
};

// The store of a fill or key channel.
union BFD_AUTO_TIMER_FPGA_control_20_26
{
    std::uint16_t word;
    Field<0> readField;
    Field<2> readInterpolation;
};

union BFD_AUTO_TIMER_FPGA_control_28_2E
{
    std::uint16_t word;
    Field<0> writeEnable;  // 0 freezes the store
};

}  // namespace mixer
