// The buses that can be colour corrected, and where their correction objects are.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>
#include <cstdint>

namespace mixer {

enum class EColCorrBus : std::uint8_t
{
    PGM = 0,
    PST = 1,
    FILL1 = 2,
    FILL2 = 3,
    FILL3 = 4,
    FILL4 = 5,
    Spec = 6,
    Spec2 = 7,  // kept and reported, but the hardware has no stage for it
    UTIL1 = Spec,
    UTIL2 = Spec2,
    Aux0 = 0x40,  // aux buses count from 1
    All = 0xFF,   // the eight of a bank
};

// The RGB correction has the same buses, but for the aux buses.
using ERgbCorrBus = EColCorrBus;

inline constexpr int kCorrectedBuses = 8;

// By keyer, from 0.
inline constexpr std::array corrBusTab{EColCorrBus::FILL1, EColCorrBus::FILL2, EColCorrBus::FILL3,
                                       EColCorrBus::FILL4};

constexpr int IndexOfBus(EColCorrBus bus)
{
    return static_cast<int>(bus);
}

constexpr EColCorrBus AuxCorrBus(int auxNumber)
{
    return static_cast<EColCorrBus>(IndexOfBus(EColCorrBus::Aux0) + auxNumber);
}

// Within a bank.
inline constexpr std::uint8_t kBusCorrectionCo = 0x02;
inline constexpr std::uint8_t kRgbBusCorrectionCo = 0x04;
// The co is the aux bus's number.
inline constexpr std::uint8_t kAuxCorrectionCd = 0x25;

}  // namespace mixer
