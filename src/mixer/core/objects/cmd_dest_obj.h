// The address of an object in messages and in the object database, and the addresses that many areas share.
#pragma once

#include <cstdint>

namespace mixer {

struct _TCmdDestObj
{
    std::uint8_t cd = 0;  // command destination: a bank, or a group such as the inputs
    std::uint8_t co = 0;  // command object within that group

    // The 16-bit form used in events and prints: cd in the low byte.
    constexpr std::uint16_t Word() const { return static_cast<std::uint16_t>(cd | co << 8); }
    static constexpr _TCmdDestObj FromWord(std::uint16_t word)
    {
        return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
    }

    constexpr bool operator==(const _TCmdDestObj&) const = default;
};
static_assert(sizeof(_TCmdDestObj) == 2 && alignof(_TCmdDestObj) == 1);

// In a filter or an event: any cd, or any co.
inline constexpr std::uint8_t kAny = 0xFF;
inline constexpr _TCmdDestObj kAllObjects{kAny, kAny};

// The mix/effects banks are command destinations 0 to 3.
inline constexpr int kBankCount = 4;
inline constexpr std::uint8_t kNoBank = 0xFF;

namespace Cd {
inline constexpr std::uint8_t PP = 0;
inline constexpr std::uint8_t ME1 = 1;
inline constexpr std::uint8_t ME2 = 2;
inline constexpr std::uint8_t ME3 = 3;
inline constexpr std::uint8_t Input = 0x11;
inline constexpr std::uint8_t System = 0x30;
inline constexpr std::uint8_t Substitution = 0x43;
}  // namespace Cd

// Objects within a bank.
namespace BankCo {
inline constexpr std::uint8_t Crossbar = 0x01;
inline constexpr std::uint8_t Transi = 0x08;
inline constexpr std::uint8_t Key1 = 0x20;  // the further keyers follow
}  // namespace BankCo

}  // namespace mixer
