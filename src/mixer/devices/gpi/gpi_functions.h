// The functions that an input can carry instead of a stored command, and the wire form of a stored command:
// a header byte with the argument class in its top three bits and, in the low five, the length of what
// follows less one (cd, co, keyword and value).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace mixer {

inline constexpr std::uint8_t kGpiLengthMask = 0x1F;
inline constexpr std::uint8_t kGpiLongLength = 0x1F;  // a 16-bit length follows; never stored
inline constexpr int kGpiClassShift = 5;

// The video standards of the environment object's keyword.
inline constexpr std::uint8_t kGpiStandard625 = 1;
inline constexpr std::uint8_t kGpiStandard525 = 2;

constexpr std::size_t GpiCommandLength(std::uint8_t header)
{
    return static_cast<std::size_t>(header & kGpiLengthMask) + 1;
}

namespace GpiFunction {
inline constexpr std::uint16_t StoredCommand = 0;
inline constexpr std::uint16_t Standard = 1;             // follows the level
inline constexpr std::uint16_t AppSetting = 2;           // follows the level
inline constexpr std::uint16_t FirstTransition = 0x100;  // 0x100 x (bank + 1) + action
inline constexpr std::uint16_t FirstMemory = 0x1000;     // + bank
inline constexpr std::uint16_t DefaultMemory = 0x1010;
}  // namespace GpiFunction

inline constexpr int kGpiBanks = 5;

// The transition actions that an input can start on a bank.
inline constexpr std::array<std::uint8_t, 11> kGpiTransitionActions{0, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};

inline constexpr auto class_funcRange = [] {
    std::array<std::uint16_t, 64> values{};
    std::size_t next = 0;
    values[next++] = GpiFunction::StoredCommand;
    values[next++] = GpiFunction::Standard;
    values[next++] = GpiFunction::AppSetting;
    for (int bank = 0; bank < kGpiBanks; ++bank) {
        for (const std::uint8_t action : kGpiTransitionActions) {
            values[next++] = static_cast<std::uint16_t>(GpiFunction::FirstTransition * (bank + 1) + action);
        }
    }
    for (int bank = 0; bank < kGpiBanks; ++bank) {
        values[next++] = static_cast<std::uint16_t>(GpiFunction::FirstMemory + bank);
    }
    values[next++] = GpiFunction::DefaultMemory;
    return values;
}();

// The place of a function in the list, counted from 1; 0 for a value that is no function.
std::size_t GetIndexByValue(std::uint16_t function);

// The command of a function, five bytes; none for StoredCommand and for a value outside the list.
// `application` stands in the rows that address an object of the input's own application.
std::optional<std::array<std::uint8_t, 5>> GpiTableCommand(std::uint16_t function, std::uint8_t application);

}  // namespace mixer
