// The fixed list of the places where tally can be recorded, each an object or one output of it, and the bit
// that stands for each in the arrays that go to panels and tally boxes. Places are known by their index,
// which panels use too.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>
#include <cstdint>

namespace mixer {

inline constexpr int NUMBER_OF_TALLY_OBJECTS = 319;
// The first places can be declared to be on air; a calculation starts from those.
inline constexpr int kTallySeedCount = 63;
inline constexpr int BIT_ARRAY_SIZE_TALLY_BIT = 512;

// The four banks and the half bank, by cd.
inline constexpr int kTallyBankCount = 5;

// The outputs of a bank, as keywords of its transition's MakeTally.
namespace BankOutput {
inline constexpr std::uint8_t Program = 0;
inline constexpr std::uint8_t CleanFeed = 1;
inline constexpr std::uint8_t LookAhead = 2;
inline constexpr std::uint8_t Background = 3;
inline constexpr std::uint8_t SecondCleanFeed = 4;
inline constexpr std::uint8_t FirstUtility = 0x14;
inline constexpr std::uint8_t Key = 0x19;
}  // namespace BankOutput

// The places of a keyer.
namespace KeyerOutput {
inline constexpr std::uint8_t FillBus = 1;
inline constexpr std::uint8_t KeyBus = 2;
inline constexpr std::uint8_t Keyer = 3;
}  // namespace KeyerOutput

struct TTallyPlace
{
    static constexpr int kNoBit = 0xFFFF;

    _TCmdDestObj object = kAllObjects;  // as it stands: an unused place
    std::uint8_t keyword = 0xFF;
    std::uint16_t bit = kNoBit;
};

const std::array<TTallyPlace, NUMBER_OF_TALLY_OBJECTS>& TallyPlaces();

// The index of a place, or -1. An input or an aux bus has one place, whatever the keyword.
int FindTallyPlace(_TCmdDestObj object, std::uint8_t keyword);

// The bit that says whether the source shown by an aux bus (1 to 48) has tally.
int MonitorTallyBit(int aux);

}  // namespace mixer
