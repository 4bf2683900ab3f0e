// The genlock of the main board: which reference the frame follows and with what delay, and what the board
// reports about that reference and about the signal on aux 1. The environment driver uses it.
#pragma once

#include "mixer/hardware/registers/log_crosspoint.h"

namespace mixer {

union BFD_GENLOCK_SyncModes
{
    std::uint16_t word;
    Field<0> digitalReference;  // 0: the analog input
};

// In samples for hDelay, in lines for vDelay.
union BFD_GENLOCK_Delay
{
    std::uint16_t word;
    Field<0, 11> delay;
};

union BFD_GENLOCK_DIAGNOSTICS
{
    std::uint16_t word;
    Field<0> analogPresent;
    Field<1> digitalPresent;
};

union BFD_GENLOCK_STD_DETECT
{
    std::uint16_t word;
    Field<0> is625Lines;
};

union BFD_GENLOCK_Timing
{
    std::uint16_t word;
    Field<0, 12> position;
    Field<0, 11> line;  // aux1TimingFV only: the position without its field bit
};

class TLogGenlock : public TLogInOutMap
{
public:
    TLogGenlock() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map);
    void SetToDefault() override;
    void PrintState(FILE* file) override;

    std::unique_ptr<TLogCrosspoint> digReferenceSrc;
    BFD_GENLOCK_SyncModes* syncModes{};
    BFD_GENLOCK_Delay* hDelay{};
    BFD_GENLOCK_Delay* vDelay{};
    std::uint16_t* testSignalSelect{};  // what replaces the white matte

    // Written by the board.
    BFD_GENLOCK_DIAGNOSTICS* diagnostics{};
    BFD_GENLOCK_STD_DETECT* standardDetect{};
    std::uint16_t* signature{};
    BFD_GENLOCK_Timing* aux1TimingH{};
    BFD_GENLOCK_Timing* aux1TimingFV{};

private:
    RegisterTable Registers() override;
    void AddReferenceRegisters(RegisterTable& table);
    void AddMeasurements(RegisterTable& table);
};

}  // namespace mixer
