/*
 * Binds one keyer's colour-picker registers to the mixer FPGA block of that keyer and turns their
 * raw words into signed numbers. The conversions take words the caller has read; only Average()
 * reads a register itself, the sample count.
 */
#include "mixer/hardware/registers/bank/log_aka.h"

namespace mixer {

void TLogAKA::InitPointers(const CLogInOutMap& map, int bank, std::uint8_t co)
{
    // Registers() adds its offsets to m_base, so the base is set before the bind.
    m_base = board_address::Mixer(bank, co - BankCo::Key1);
    BindRegisters(map);
}

RegisterTable TLogAKA::Registers()
{
    RegisterTable table{{16}};
    table.Add({
        {rColorPickCbLS, "rColorPickCbLS", m_base + 0x32},
        {rColorPickCbMS, "rColorPickCbMS", m_base + 0x34},
        {rColorPickCrLS, "rColorPickCrLS", m_base + 0x36},
        {rColorPickCrMS, "rColorPickCrMS", m_base + 0x38},
        {rColorPickCbMin, "rColorPickCbMin", m_base + 0x3A},
        {rColorPickCbMax, "rColorPickCbMax", m_base + 0x3C},
        {rColorPickCrMin, "rColorPickCrMin", m_base + 0x3E},
        {rColorPickCrMax, "rColorPickCrMax", m_base + 0x40},
        {rColorPickYLS, "rColorPickYLS", m_base + 0x42},
        {rColorPickYMS, "rColorPickYMS", m_base + 0x44},
        {rSampleNum, "rSampleNum", m_base + 0x46},
    });
    return table;
}

std::int32_t TLogAKA::Sum(std::uint16_t upper, std::uint16_t lower)
{
    // Only the low byte of upper counts, and it carries the sign: 0x00FF and 0xFFFE give -0x10000
    // + 0xFFFE = -2.
    return static_cast<std::int8_t>(upper) * 0x10000 + lower;
}

std::int16_t TLogAKA::Average(std::uint16_t upper, std::uint16_t lower) const
{
    // The division drops the fraction towards zero.
    return *rSampleNum != 0 ? static_cast<std::int16_t>(Sum(upper, lower) / *rSampleNum) : 0;
}

std::int16_t TLogAKA::Extreme(std::uint16_t word)
{
    // Bit 10 weighs -0x400: 0x7FF gives 0x3FF - 0x400 = -1.
    constexpr int kSign = 0x400;
    return static_cast<std::int16_t>((word & (kSign - 1)) - (word & kSign));
}

}  // namespace mixer
