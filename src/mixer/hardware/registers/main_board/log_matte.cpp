/*
 * Describes ten consecutive 16-bit registers from a base address that differs between generators,
 * and points the members at their places in the out-map.
 */
#include "mixer/hardware/registers/main_board/log_matte.h"

namespace mixer {

void TLogMatte::InitPointers(const CLogInOutMap& map, std::uint32_t address)
{
    // The base must be set first, because BindRegisters calls Registers, which derives each
    // address from it: with base 0x100, hInc lies at 0x10C.
    m_base = address;
    BindRegisters(map);
}

RegisterTable TLogMatte::Registers()
{
    constexpr Display kTwelveBits{11, "%d", 0xFFF};
    RegisterTable table{{11, "%d"}};
    table.Add({
        {matte[0].y, "matte[0].y", m_base + 0x00, Whole(0)},
        {matte[0].cr, "matte[0].cr", m_base + 0x02, Whole(0)},
        {matte[0].cb, "matte[0].cb", m_base + 0x04, Whole(0)},
        {matte[1].y, "matte[1].y", m_base + 0x06, Whole(0)},
        {matte[1].cr, "matte[1].cr", m_base + 0x08, Whole(0)},
        {matte[1].cb, "matte[1].cb", m_base + 0x0A, Whole(0)},
        {hInc, "hInc", m_base + 0x0C, Whole(0)},
        {vInc, "vInc", m_base + 0x0E, Whole(0)},
        {vStartLo, "vStartLo", m_base + 0x10, Whole(0), kTwelveBits},
        {vStartHi, "vStartHi", m_base + 0x12, Whole(0), kTwelveBits},
    });
    return table;
}

}  // namespace mixer
