// The background buses of a bank: program and preset, and the first special bus. Each is an output of the
// main crossbar followed by a multiplexer. Banks without crossbar outputs take every write and change
// nothing.
#pragma once

#include "mixer/hardware/registers/log_crosspoint.h"

namespace mixer {

class TLogCrossbar : public TLogInOutMap
{
public:
    TLogCrossbar() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);
    void SetToDefault() override;
    void PrintState(FILE* file) override;

    void SetProgramSrc(EVideoInputNumber source)
    {
        SelectBankSource(source, *rwChan1MuxSelect, programSrc.get());
    }
    void SetPresetSrc(EVideoInputNumber source)
    {
        SelectBankSource(source, *rwChan2MuxSelect, presetSrc.get());
    }

    std::unique_ptr<TLogCrosspoint> programSrc;
    std::unique_ptr<TLogCrosspoint> presetSrc;
    _BFD_Auto_Timer_Mux_Select* rwChan1MuxSelect{};
    _BFD_Auto_Timer_Mux_Select* rwChan2MuxSelect{};

private:
    RegisterTable Registers() override;

    int m_bank = 0;
};

class TLogSpec : public TLogInOutMap
{
public:
    TLogSpec() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);
    void SetToDefault() override { SetSpecSrc(kBlackInput); }
    void PrintState(FILE* file) override;

    void SetSpecSrc(EVideoInputNumber source) { SelectBankSource(source, *rwChan3MuxSelect, specSrc.get()); }

    std::unique_ptr<TLogCrosspoint> specSrc;
    _BFD_Auto_Timer_Mux_Select* rwChan3MuxSelect{};

private:
    RegisterTable Registers() override;

    int m_bank = 0;
};

}  // namespace mixer
