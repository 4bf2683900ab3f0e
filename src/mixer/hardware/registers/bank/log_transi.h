// The registers of a bank's mixer, which combines background and keys in four time slices. The bank control
// writes them. Slice n shares its ctrl_10 and its bitmap registers with keyer n.
#pragma once

#include "mixer/hardware/registers/bank/log_me_matte.h"

namespace mixer {

struct BFD_MIXER_TimeSlice
{
    BFD_MIXER_Control_02* ctrl_02{};
    std::uint16_t* rwWashMatteALuma{};
    std::int16_t* rwWashMatteAChromaCr{};
    std::int16_t* rwWashMatteAChromaCb{};
    std::uint16_t* rwWashMatteBLuma{};
    std::int16_t* rwWashMatteBChromaCr{};
    std::int16_t* rwWashMatteBChromaCb{};
    TLogMeMatte washMatte;  // the six registers above, as the matte drivers want them
    BFD_MIXER_FillChannel_0C* ctrl_0C{};
    BFD_MIXER_KeyChannel_0E* ctrl_0E{};
    BFD_MIXER_control_10* ctrl_10{};
    BFD_MIXER_Control_12* ctrl_12{};
    std::uint16_t* rwPgmPvwOutputDelay{};
    std::uint16_t* rwEfx1And2OutputDelay{};
    std::uint16_t* rwEfx3And4OutputDelay{};
    std::uint16_t* rwEfxSendParallelOutputDelay{};
    std::uint16_t* rwBitmapOpacity{};
    std::uint16_t* rwBitmapColorLuma{};
    std::uint16_t* rwBitmapColorChromaCb{};
    std::uint16_t* rwBitmapColorChromaCr{};
    std::uint16_t* rwFillOpacity{};
    std::uint16_t* rwCutOpacity{};
};

class TLogTransi : public TLogInOutMap
{
public:
    static constexpr int kProgramSlice = 2;

    TLogTransi() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);
    void PrintState(FILE* file) override;

    std::array<BFD_MIXER_TimeSlice, kTimeSlices> timeslice;
    BFD_MIXER_Control_1C* mixCtrl_1C{};

private:
    RegisterTable Registers() override;
    void AddSlice(RegisterTable& table, int slice);

    int m_bank = 0;
};

}  // namespace mixer
