// One aux output: its crosspoint, the title area and centre cross that can be laid over it, and its colour
// correction. Aux buses without hardware take every write and change nothing.
#pragma once

#include "mixer/hardware/registers/log_crosspoint.h"

namespace mixer {

// A gain of 0x200 is unity.
class TLogBusCorr : public TLogInOutMap
{
public:
    TLogBusCorr() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, std::uint32_t address);

    std::int16_t* y{};
    std::int16_t* cr{};
    std::int16_t* cb{};
    std::int16_t* setup{};

private:
    RegisterTable Registers() override;

    std::uint32_t m_base = 0;
};

// Bit 2 belongs to the video-change node.
union _BFD_AUX_Control
{
    std::uint8_t word;
    Field<0, 1, std::uint8_t> titleOn;
    Field<1, 1, std::uint8_t> centerCrossOn;
    Field<3, 1, std::uint8_t> black;
    Field<4, 1, std::uint8_t> vTransparency;
};

class TLogAux : public TLogInOutMap
{
public:
    TLogAux() { ParkRegisters(); }

    // The aux number counts from 1.
    void InitPointers(const CLogInOutMap& map, int auxNumber);
    void SetToDefault() override;
    void PrintState(FILE* file) override;

    void SetSrc(EVideoInputNumber source);

    std::unique_ptr<TLogCrosspoint> src;

    // In pixels and lines.
    std::int16_t* saveAreaLeft{};
    std::int16_t* saveAreaRight{};
    std::int16_t* saveAreaTop{};
    std::int16_t* saveAreaBottom{};
    std::int16_t* centerCrossHPos{};
    std::int16_t* centerCrossVPos{};

    _BFD_AUX_Control* control{};
    TLogBusCorr corr;

private:
    RegisterTable Registers() override;
    std::vector<Child> Children() override { return {{&corr, "corr"}}; }

    std::uint32_t m_base = 0;
};

}  // namespace mixer
