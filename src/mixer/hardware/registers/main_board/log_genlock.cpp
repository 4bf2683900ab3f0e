/*
 * Binds the genlock registers and the crosspoint that feeds the digital reference, sets their
 * defaults and prints them. The registers are described in two groups, which Registers joins into
 * one table for binding and PrintState prints apart.
 */
#include "mixer/hardware/registers/main_board/log_genlock.h"

namespace mixer {
namespace {

// Shared by both groups so that their values line up in the dump; diagnostics takes over the
// column but prints in hex.
constexpr Display kDisplay{16, "%d"};
constexpr EVideoInputNumber kDefaultDigitalReference = 1;

}  // namespace

// Holds what goes above the crosspoint in the dump. The syncModes preset selects the digital
// reference, to match the input that SetToDefault puts on the crosspoint.
void TLogGenlock::AddReferenceRegisters(RegisterTable& table)
{
    table.Add({
        {syncModes, "syncModes", 0x8102, Set(&BFD_GENLOCK_SyncModes::digitalReference, 1)},
        {hDelay, "hDelay", 0x8104, Set(&BFD_GENLOCK_Delay::delay, 3)},
        {vDelay, "vDelay", 0x8106, Set(&BFD_GENLOCK_Delay::delay, 3)},
        {testSignalSelect, "testSignalSelect", 0x8108, Whole(0)},
        {diagnostics, "diagnostics", 0x8800, kNoPreset, Display{kDisplay.column, "0x%x"}},
        {standardDetect, "standardDetect", 0x8802},
    });
}

void TLogGenlock::AddMeasurements(RegisterTable& table)
{
    table.Add({
        {signature, "signature", 0x8804},
        {aux1TimingH, "aux1TimingH", 0x883C},
        {aux1TimingFV, "aux1TimingFV", 0x883E},
    });
}

RegisterTable TLogGenlock::Registers()
{
    RegisterTable table{kDisplay};
    AddReferenceRegisters(table);
    AddMeasurements(table);
    return table;
}

void TLogGenlock::InitPointers(const CLogInOutMap& map)
{
    digReferenceSrc = MakeCrosspoint(map, board_address::kDigitalReferenceOutput, "digReferenceSrc");
    BindRegisters(map);
}

void TLogGenlock::SetToDefault()
{
    TLogInOutMap::SetToDefault();
    // The crosspoint is outside the register table, so its default has to be set here.
    SetOutput(kDefaultDigitalReference, digReferenceSrc.get());
}

void TLogGenlock::PrintState(FILE* file)
{
    // Fresh tables over the same pointers, made so that the crosspoint line can stand between the
    // groups.
    RegisterTable reference{kDisplay};
    RegisterTable measurements{kDisplay};
    AddReferenceRegisters(reference);
    AddMeasurements(measurements);

    PrintRegisters(file, reference);
    PrintCrosspoint(file, digReferenceSrc.get(), "digReferenceSrc :");
    PrintRegisters(file, measurements);
}

}  // namespace mixer
