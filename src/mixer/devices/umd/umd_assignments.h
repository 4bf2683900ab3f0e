// What a display under a monitor can show: the assignment codes with the kind of text and the tally bit of
// each, and the names of the bank outputs. A code is kept in the environment, so the numbers are fixed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace mixer {

// How a code's text is made.
enum class UmdClass : std::uint8_t
{
    Input = 0,
    ProgramOutput = 1,
    Bus = 2,
    AuxBus = 3,
    Special = 4,
};

// An assignment code, as a display keeps it in the environment.
using UmdDisplayAssignIdx = std::uint16_t;

struct UmdAssignment
{
    UmdDisplayAssignIdx code = 0;
    UmdClass kind = UmdClass::Input;
    std::uint16_t tallyBit = 0xFFFF;  // none
};

inline constexpr std::uint16_t kUmdNothing = 0x00FF;
inline constexpr std::uint16_t kUmdNoTally = 0xFFFF;
inline constexpr std::size_t kUmdDisplays = 96;

// Special assignments whose text the object makes itself.
inline constexpr std::uint16_t kUmdDskStates = 0xC0;
inline constexpr std::uint16_t kUmdFxSend = 0xC1;
inline constexpr std::uint16_t kUmdCleanFeed = 0xD0;
inline constexpr std::uint16_t kUmdConstantText = 0xFE;  // the display's own string

// Null for a code that the table does not have.
const UmdAssignment* FindUmdAssignment(std::uint16_t code);

// The code of input n, 1 to 96: the first 96 rows.
std::uint16_t UmdInputCode(std::size_t input);

// The eight characters that name a bank's output; none for one without a name.
std::optional<std::array<char, 8>> GetExtendedInputIdent(std::uint8_t bank, std::uint8_t co,
                                                         std::uint8_t keyword);

// The bank and bus of a bus code, the bank of a programme or preview code, the aux bus of an aux code.
struct UmdTarget
{
    std::uint8_t bank = 0;
    std::uint8_t bus = 0;
};
std::optional<UmdTarget> UmdBusOf(std::uint16_t code);
std::optional<std::uint8_t> UmdBankOf(std::uint16_t code);
std::optional<std::uint8_t> UmdAuxBusOf(std::uint16_t code);

}  // namespace mixer
