// The names of a router's sources as the external aux buses pass them around: 96 names of four characters
// and a terminator, entry n for router input n + 1. A file format.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

inline constexpr std::size_t kExtAuxSources = 96;
inline constexpr std::size_t kExtAuxNameLength = 4;

using TExtAuxBusName = std::array<char, kExtAuxNameLength + 1>;
using TExtAuxBusApplication = std::array<TExtAuxBusName, kExtAuxSources>;
static_assert(sizeof(TExtAuxBusApplication) == 480);

inline constexpr std::uint8_t kExtAuxBusCd = 0x10;
inline constexpr std::uint8_t kExtAuxBusNameCo = 0x90;
inline constexpr std::uint8_t kFirstExtAuxBusCo = 0x91;
inline constexpr std::uint8_t kExtAuxBuses = 15;
inline constexpr std::uint8_t kLastExtAuxBusCo = kFirstExtAuxBusCo + kExtAuxBuses - 1;

}  // namespace mixer
