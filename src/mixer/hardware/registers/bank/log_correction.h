// The colour correction of a bank's buses, in two stages: luminance and colour difference, then RGB. The
// correction calculation writes the values; a gain of 0x400 is unity.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogBusCorrection : public TLogInOutMap
{
public:
    static constexpr const char* kTreeName = "correct";
    static constexpr auto BlockAddress = board_address::PseudoColor;

    TLogBusCorrection() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, std::uint32_t address);

    std::uint16_t* LumaOutGain{};
    std::uint16_t* LumaOutOffset{};
    std::uint16_t* ChromaOutGainCb{};
    std::uint16_t* ChromaOutGainCr{};
    std::uint16_t* ChromaOutOffsetCb{};
    std::uint16_t* ChromaOutOffsetCr{};

private:
    RegisterTable Registers() override;

    std::uint32_t m_base = 0;
};

union BFD_RGB_COLOR_COR_INIT_control_02
{
    std::uint16_t word;
    Field<0> blueGammaSign;
    Field<1> greenGammaSign;
    Field<2> redGammaSign;
    Field<3> bypass;
};

class TLogRgbCorrection : public TLogInOutMap
{
public:
    static constexpr const char* kTreeName = "correctRgb";
    static constexpr auto BlockAddress = board_address::ColorCorrector;

    TLogRgbCorrection() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, std::uint32_t address);

    BFD_RGB_COLOR_COR_INIT_control_02* init_control_02{};
    std::uint16_t* rwRedGainLinear{};
    std::uint16_t* rwRedGainGamma{};
    std::uint16_t* rwRedOffset{};
    std::uint16_t* rwGreenGainLinear{};
    std::uint16_t* rwGreenGainGamma{};
    std::uint16_t* rwGreenOffset{};
    std::uint16_t* rwBlueGainLinear{};
    std::uint16_t* rwBlueGainGamma{};
    std::uint16_t* rwBlueOffset{};
    std::uint16_t* rwEnableBgdTstPatt{};

private:
    RegisterTable Registers() override;

    std::uint32_t m_base = 0;
};

// One stage of correction for the seven buses of a bank that have it.
template <typename Stage>
class TLogBankCorrection : public TLogInOutMap
{
public:
    // The fills have the even blocks of the FPGA and the backgrounds the odd ones.
    void InitPointers(const CLogInOutMap& map, int bank)
    {
        for (int keyer = 0; keyer < kKeyersPerBank; ++keyer) {
            fill[keyer].InitPointers(map, Stage::BlockAddress(bank, 2 * keyer));
        }
        pgm.InitPointers(map, Stage::BlockAddress(bank, 1));
        pst.InitPointers(map, Stage::BlockAddress(bank, 3));
        util.InitPointers(map, Stage::BlockAddress(bank, 5));
    }

    // 0 program, 1 preset, 2 to 5 the fills, 6 special bus 1. Null for any other: special bus 2 has none.
    Stage* ForBus(int bus)
    {
        const std::array buses{&pgm, &pst, &fill[0], &fill[1], &fill[2], &fill[3], &util};
        return bus >= 0 && bus < std::ssize(buses) ? buses[bus] : nullptr;
    }

    Stage pgm;
    Stage pst;
    Stage util;
    std::array<Stage, kKeyersPerBank> fill;

private:
    std::vector<Child> Children() override
    {
        const std::string name = Stage::kTreeName;
        std::vector<Child> children{{&pgm, name + "Pgm"}, {&pst, name + "Pst"}, {&util, name + "Util"}};
        for (Stage& stage : fill) {
            children.push_back({&stage, name + "Fill"});
        }
        return children;
    }
};

using TLogMEBusCorrection = TLogBankCorrection<TLogBusCorrection>;
using TLogMeRgbCorrection = TLogBankCorrection<TLogRgbCorrection>;

}  // namespace mixer
