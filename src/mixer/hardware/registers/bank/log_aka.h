// What a keyer's colour picker found under the cursor, for the automatic key adjust. The board writes these
// registers; the software only reads them.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogAKA : public TLogInOutMap
{
public:
    TLogAKA() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank, std::uint8_t co);

    // A sum is a signed 24-bit number in two registers.
    static std::int32_t Sum(std::uint16_t upper, std::uint16_t lower);

    // The sum over the number of samples; 0 without samples.
    std::int16_t Average(std::uint16_t upper, std::uint16_t lower) const;

    // A minimum or maximum is a signed 11-bit number.
    static std::int16_t Extreme(std::uint16_t word);

    std::uint16_t* rColorPickCbLS{};
    std::uint16_t* rColorPickCbMS{};
    std::uint16_t* rColorPickCrLS{};
    std::uint16_t* rColorPickCrMS{};
    std::uint16_t* rColorPickCbMin{};
    std::uint16_t* rColorPickCbMax{};
    std::uint16_t* rColorPickCrMin{};
    std::uint16_t* rColorPickCrMax{};
    std::uint16_t* rColorPickYLS{};
    std::uint16_t* rColorPickYMS{};
    std::uint16_t* rSampleNum{};

private:
    RegisterTable Registers() override;

    std::uint32_t m_base = 0;
};

}  // namespace mixer
