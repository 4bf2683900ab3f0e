/*
 * Connects the program, preset and first special bus of a bank to their crossbar outputs and to
 * the first three multiplexer channels of the background timer. A source change goes through both
 * the crosspoint and the multiplexer word.
 */
#include "mixer/hardware/registers/bank/log_buses.h"

namespace mixer {

using board_address::kBankOutputs;
using board_address::Timer;

void TLogCrossbar::InitPointers(const CLogInOutMap& map, int bank)
{
    if (bank >= kEquippedBanks) {
        return;
    }
    // Registers() derives the multiplexer addresses from m_bank, so it is set before the bind.
    m_bank = bank;
    programSrc = MakeCrosspoint(map, kBankOutputs[bank].program, "programSrc");
    presetSrc = MakeCrosspoint(map, kBankOutputs[bank].preset, "presetSrc");
    BindRegisters(map);
}

RegisterTable TLogCrossbar::Registers()
{
    return {kMuxDisplay,
            {
                {rwChan1MuxSelect, "rwChan1MuxSelect", MuxAddress(m_bank, Timer::Background, 0)},
                {rwChan2MuxSelect, "rwChan2MuxSelect", MuxAddress(m_bank, Timer::Background, 1)},
            }};
}

void TLogCrossbar::SetToDefault()
{
    // The multiplexer words have no preset in the table, so black is selected through the setters.
    SetProgramSrc(kBlackInput);
    SetPresetSrc(kBlackInput);
}

void TLogCrossbar::PrintState(FILE* file)
{
    // The crosspoints are not in the register table and are printed separately.
    PrintCrosspoint(file, programSrc.get(), "programSrc   :");
    PrintCrosspoint(file, presetSrc.get(), "presetSrc     :");
    TLogInOutMap::PrintState(file);
}

void TLogSpec::InitPointers(const CLogInOutMap& map, int bank)
{
    if (bank >= kEquippedBanks) {
        return;
    }
    m_bank = bank;
    // Stays null on a bank that returned above.
    specSrc = MakeCrosspoint(map, kBankOutputs[bank].special, "specSrc");
    BindRegisters(map);
}

RegisterTable TLogSpec::Registers()
{
    return {kMuxDisplay, {{rwChan3MuxSelect, "rwChan3MuxSelect", MuxAddress(m_bank, Timer::Background, 2)}}};
}

void TLogSpec::PrintState(FILE* file)
{
    PrintCrosspoint(file, specSrc.get(), "SpecSrc            :");
    TLogInOutMap::PrintState(file);
}

}  // namespace mixer
