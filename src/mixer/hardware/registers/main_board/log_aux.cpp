/*
 * Binds one aux output with its crosspoint and colour correction, and switches its source. Both
 * classes work out their register addresses from m_base, so InitPointers has to set it before it
 * calls BindRegisters.
 */
#include "mixer/hardware/registers/main_board/log_aux.h"

namespace mixer {

void TLogBusCorr::InitPointers(const CLogInOutMap& map, std::uint32_t address)
{
    m_base = address;
    BindRegisters(map);
}

RegisterTable TLogBusCorr::Registers()
{
    constexpr Preset kUnity = Whole(0x200);
    RegisterTable table{{5, "%d", 0xFFF}};
    table.Add({
        {y, "y", m_base + 0, kUnity},
        {cr, "cr", m_base + 2, kUnity},
        {cb, "cb", m_base + 4, kUnity},
        {setup, "setup", m_base + 6, Whole(0)},
    });
    return table;
}

void TLogAux::InitPointers(const CLogInOutMap& map, int auxNumber)
{
    // Leaves before anything is bound: the registers stay as the constructor parked them, and src
    // stays null.
    if (auxNumber < 1 || auxNumber > kEquippedAuxBuses) {
        return;
    }
    m_base = board_address::auxAddrOffsetTab[auxNumber - 1];
    src = MakeCrosspoint(map, board_address::kAuxOutputs[auxNumber - 1], "src");
    BindRegisters(map);
    // The correction block follows the title registers, so y lies at m_base + 0x0E and setup at
    // m_base + 0x14.
    corr.InitPointers(map, m_base + 0x0E);
}

RegisterTable TLogAux::Registers()
{
    RegisterTable table{{15, "0x%-3.3x", 0xFFF}};
    table.Add({
        {saveAreaLeft, "saveAreaLeft", m_base + 0x00},
        {saveAreaRight, "saveAreaRight", m_base + 0x02},
        {saveAreaTop, "saveAreaTop", m_base + 0x04},
        {saveAreaBottom, "saveAreaBottom", m_base + 0x06},
        {centerCrossHPos, "centerCrossHPos", m_base + 0x08},
        {centerCrossVPos, "centerCrossVPos", m_base + 0x0A},
        {control, "control", m_base + board_address::kAuxControl, Set(&_BFD_AUX_Control::vTransparency, 0),
         Display{15, "0x%-2.2x"}},
    });
    return table;
}

void TLogAux::SetToDefault()
{
    SetSrc(kBlackInput);
    TLogInOutMap::SetToDefault();
}

// Black is made by the control bit and not by the crosspoint, which is put on the white input
// meanwhile. Another source clears the bit and goes to the crosspoint as it is.
void TLogAux::SetSrc(EVideoInputNumber source)
{
    control->black = source == kBlackInput;
    SetOutput(source == kBlackInput ? kWhiteInput : source, src.get());
}

// The crosspoint is not in the register table, so it is printed separately, ahead of the
// registers.
void TLogAux::PrintState(FILE* file)
{
    PrintCrosspoint(file, src.get(), "src            :");
    TLogInOutMap::PrintState(file);
}

}  // namespace mixer
