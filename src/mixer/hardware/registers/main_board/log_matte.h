// A colour background generator. The board blends two colours with a ramp that starts at vStart and steps by
// hInc for each pixel and by vInc for each line. The matte driver writes it.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogMatte : public TLogInOutMap
{
public:
    struct Color
    {
        std::int16_t* y{};
        std::int16_t* cr{};
        std::int16_t* cb{};
    };

    TLogMatte() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, std::uint32_t address);

    std::array<Color, 2> matte;  // colour 1 minus colour 2, then colour 2
    std::int16_t* hInc{};
    std::int16_t* vInc{};
    std::int16_t* vStartLo{};  // the low 12 bits
    std::int16_t* vStartHi{};  // those above them

private:
    RegisterTable Registers() override;

    std::uint32_t m_base = 0;
};

}  // namespace mixer
