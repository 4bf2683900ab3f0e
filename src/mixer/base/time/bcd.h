// Packed BCD: two decimal digits in one byte, as times travel in messages and device protocols.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

// A time as it travels. The order of the units is the business of the class that reads it.
using BcdTime = std::array<std::uint8_t, 4>;

// The digits of each unit; the bits above them carry flags.
inline constexpr std::uint8_t kBcdHoursMask = 0x3F;
inline constexpr std::uint8_t kBcdMinutesMask = 0x7F;
inline constexpr std::uint8_t kBcdSecondsMask = 0x7F;
inline constexpr std::uint8_t kBcdFramesMask = 0x3F;
inline constexpr std::uint8_t kBcdSecondField = 0x80;

constexpr std::uint8_t bcd2bin(std::uint8_t bcd)
{
    return static_cast<std::uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

constexpr std::uint8_t bin2bcd(std::uint8_t value)
{
    return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

// Writes two characters and no terminator.
constexpr void bcdToAscii(char* text, std::uint8_t bcd)
{
    text[0] = static_cast<char>('0' + (bcd >> 4));
    text[1] = static_cast<char>('0' + (bcd & 0x0F));
}

}  // namespace mixer
