/*
 * Lays out the registers of the two correction stages and gives them start values that leave the
 * picture unchanged. Each object serves one bus: the caller passes the address of its FPGA block,
 * and the tables add fixed offsets to it.
 */
#include "mixer/hardware/registers/bank/log_correction.h"

namespace mixer {
namespace {

using Control = BFD_RGB_COLOR_COR_INIT_control_02;

constexpr Display kDisplay{19, "%d", 0xFFF};
constexpr Preset kUnity = Whole(0x400);
// The gamma signs are set along with the bypass, so a later release of the bypass starts from
// known signs. Bits 4 to 15 are not part of the preset.
constexpr Preset kBypassed = Set(&Control::bypass, 1) | Set(&Control::redGammaSign, 0) |
                             Set(&Control::greenGammaSign, 0) | Set(&Control::blueGammaSign, 0);

}  // namespace

void TLogBusCorrection::InitPointers(const CLogInOutMap& map, std::uint32_t address)
{
    // The table is built from m_base, so the address has to be stored before the bind.
    m_base = address;
    BindRegisters(map);
}

RegisterTable TLogBusCorrection::Registers()
{
    RegisterTable table{kDisplay};
    // A Cr register lies 0x400 above its Cb partner, as 0x416 does above 0x016.
    table.Add({
        {LumaOutGain, "LumaOutGain", m_base + 0x012, kUnity},
        {LumaOutOffset, "LumaOutOffset", m_base + 0x014, Whole(0)},
        {ChromaOutGainCb, "ChromaOutGainCb", m_base + 0x016, kUnity},
        {ChromaOutGainCr, "ChromaOutGainCr", m_base + 0x416, kUnity},
        {ChromaOutOffsetCb, "ChromaOutOffsetCb", m_base + 0x018, Whole(0)},
        {ChromaOutOffsetCr, "ChromaOutOffsetCr", m_base + 0x418, Whole(0)},
    });
    return table;
}

void TLogRgbCorrection::InitPointers(const CLogInOutMap& map, std::uint32_t address)
{
    m_base = address;
    BindRegisters(map);
}

RegisterTable TLogRgbCorrection::Registers()
{
    RegisterTable table{kDisplay};
    // The rows go by colour, the addresses do not: the gain pairs start at 0x004, 0x008 and 0x00C,
    // and the three offsets follow together from 0x010.
    table.Add({
        {init_control_02, "init_control_02", m_base + 0x002, kBypassed},
        {rwRedGainLinear, "rwRedGainLinear", m_base + 0x004, kUnity},
        {rwRedGainGamma, "rwRedGainGamma", m_base + 0x006, Whole(0)},
        {rwRedOffset, "rwRedOffset", m_base + 0x010, Whole(0)},
        {rwGreenGainLinear, "rwGreenGainLinear", m_base + 0x008, kUnity},
        {rwGreenGainGamma, "rwGreenGainGamma", m_base + 0x00A, Whole(0)},
        {rwGreenOffset, "rwGreenOffset", m_base + 0x012, Whole(0)},
        {rwBlueGainLinear, "rwBlueGainLinear", m_base + 0x00C, kUnity},
        {rwBlueGainGamma, "rwBlueGainGamma", m_base + 0x00E, Whole(0)},
        {rwBlueOffset, "rwBlueOffset", m_base + 0x014, Whole(0)},
        {rwEnableBgdTstPatt, "rwEnableBgdTstPatt", m_base + 0x016, Whole(0)},
    });
    return table;
}

}  // namespace mixer
