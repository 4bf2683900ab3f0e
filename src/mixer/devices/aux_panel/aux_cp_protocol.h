// What the aux control panel's object shares between its files: the messages of its session, the keys and
// pages of the panel, the objects that a delegation can name, and the default assignment of the input keys.
#pragma once

#include "mixer/devices/aux_panel/aux_cp.h"

#include <array>
#include <cstdint>

namespace mixer::aux_cp {

using Function = TAuxCpDelegation::Function;

// Session data, both ways.
inline constexpr std::uint8_t kConfiguration = 0x02;
inline constexpr std::uint8_t kKeys = 0x03;
inline constexpr std::uint8_t kInputKeys = 0x00;
inline constexpr std::uint8_t kDelegationKeys = 0x01;
inline constexpr std::uint8_t kConfigurationEntries = 1;

inline constexpr std::uint8_t kLastDelegation = kAuxCpDelegations - 1;
inline constexpr std::uint8_t kLastKey = kAuxCpKeys - 1;
inline constexpr std::uint8_t kHighestPage = 2;
inline constexpr std::uint8_t kAllLamps = 0xFF;

inline constexpr std::uint8_t kAuxCd = 0x10;
inline constexpr std::uint8_t kDvxCd = 0x13;
inline constexpr std::uint8_t kStoreCd = 0x14;
inline constexpr std::uint8_t kRamRecCd = 0x1D;
inline constexpr std::uint8_t kDefaultMemoryCd = 0x1E;
inline constexpr std::uint8_t kMemoryCo = 0x0E;
inline constexpr std::uint8_t kFirstChannelCo = 0x10;
inline constexpr std::uint8_t kLastChannelCo = 0x13;
inline constexpr std::uint8_t kFirstExtAuxCo = 0x91;
inline constexpr std::uint8_t kLastExtAuxCo = 0x9F;
inline constexpr std::uint8_t kLastBankCd = 4;
inline constexpr std::uint8_t kDefaultMemorySlot = 5;
inline constexpr std::uint8_t kAnyBank = 0xFF;
inline constexpr std::uint32_t kNoRegister = 0xFFFFFFFF;

// The buses of a bank that a crosspoint delegation can name: cd (any bank), co, keyword.
struct BusRow
{
    std::uint8_t cd;
    std::uint8_t co;
    std::uint8_t keyword;
};
inline constexpr std::array<BusRow, 13> commandToBusAssignment{{
    {kAnyBank, 0x01, 1},
    {kAnyBank, 0x01, 2},
    {kAnyBank, 0x20, 3},
    {kAnyBank, 0x20, 2},
    {kAnyBank, 0x21, 3},
    {kAnyBank, 0x21, 2},
    {kAnyBank, 0x22, 3},
    {kAnyBank, 0x22, 2},
    {kAnyBank, 0x23, 3},
    {kAnyBank, 0x23, 2},
    {kAnyBank, 0x60, 1},
    {kAnyBank, 0x61, 1},
    {kAnyBank, 0x03, 1},
}};

inline constexpr auto defaultAssignment = [] {
    std::array<std::uint8_t, kAuxCpKeys> keys{};
    keys.fill(TAppAuxCp::kNoSource);
    std::size_t key = 0;
    const auto run = [&](int first, int last) {
        for (int source = first; source <= last; ++source) {
            keys[key++] = static_cast<std::uint8_t>(source);
        }
    };
    run(0x00, 0x30);
    run(0x89, 0x8C);
    run(0x90, 0x92);
    run(0xF0, 0xF0);
    run(0xA0, 0xA0);
    run(0xD0, 0xD0);
    run(0xA1, 0xA3);
    run(0xB0, 0xB3);
    key += 4;
    run(0xE0, 0xEF);
    return keys;
}();

inline bool Pressed(std::uint8_t state, std::uint8_t previous)
{
    return state != 0 && state != previous;
}

}  // namespace mixer::aux_cp
