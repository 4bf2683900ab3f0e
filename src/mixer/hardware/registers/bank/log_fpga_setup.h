// The registers that a bank's FPGAs need once, at start-up: the initial values of the pseudo-colour blocks
// and the three auto timers. Only the time zones change later, with the order of the banks.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

union BFD_PSEUDO_COLOR_control_20
{
    enum
    {
        kFillFromVideo = 0,
        kFillFromMatte = 2
    };

    std::uint16_t word;
    Field<3, 2> select3;  // always 1
    Field<5, 2> select5;  // always 1
    Field<7, 2> fillSource;
    Field<9> videoFill;  // 0 with the fill matte
};

class TLogInit : public TLogInOutMap
{
public:
    struct Block
    {
        std::uint16_t* rwPixelatorHPixelSize{};
        std::uint16_t* rwPixelatorVPixelSize{};
        std::uint16_t* rwPseudoColorThetaOffset{};
        std::uint16_t* init_control_1C{};
        std::uint16_t* rwPseudoColorThetaForce{};
        BFD_PSEUDO_COLOR_control_20* init_control_20{};
        std::uint16_t* rwQuantizerLumaDivisor{};
        std::uint16_t* rwQuantizerLumaMultiplier{};
        std::uint16_t* rwQuantizerChromaDivisor{};
        std::uint16_t* rwQuantizerChromaMultiplier{};
        std::uint16_t* rwHueModulationOffset{};
        std::uint16_t* init_control_3A{};
        std::uint16_t* init_control_3C{};
        std::uint16_t* rwPixelatorHOffset{};
        std::uint16_t* rwTestPatternAddress{};
        std::uint16_t* rwBkgdPixelatorHPixelSize{};
        std::uint16_t* rwBkgdPixelatorVPixelSize{};
    };

    TLogInit() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);

    std::array<Block, 8> block;
    std::uint16_t* Delay{};

private:
    RegisterTable Registers() override;

    int m_bank = 0;
};

class TLogFpgaAutoTimer : public TLogInOutMap
{
public:
    // The time zone of the bank that comes last in the signal path, and of the one that feeds it.
    static constexpr std::uint16_t kLateTimeZone = 0x121;
    static constexpr std::uint16_t kEarlyTimeZone = 0x31;

    using PerChannel = std::array<std::uint16_t*, 4>;

    struct Timer
    {
        std::uint16_t* rwTimeZone{};
        PerChannel rwChanDelay{};
        PerChannel rwChanMatteY{};
        PerChannel rwChanMatteCb{};
        PerChannel rwChanMatteCr{};
    };

    TLogFpgaAutoTimer() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);

    std::array<Timer, board_address::kTimers> timer;

private:
    RegisterTable Registers() override;

    int m_bank = 0;
};

}  // namespace mixer
