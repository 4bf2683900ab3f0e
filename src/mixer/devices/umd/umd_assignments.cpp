#include "mixer/devices/umd/umd_assignments.h"

#include <algorithm>
#include <vector>

namespace mixer {
namespace {

using Rows = std::vector<UmdAssignment>;

void Run(Rows& rows, int firstCode, int count, UmdClass kind, int firstBit)
{
    for (int i = 0; i < count; ++i) {
        const int bit = firstBit < 0 ? kUmdNoTally : firstBit + i;
        rows.push_back({static_cast<std::uint16_t>(firstCode + i), kind, static_cast<std::uint16_t>(bit)});
    }
}

// Four banks of one bus, with their tally bits.
void Banks(Rows& rows, int firstCode, UmdClass kind, std::array<int, 4> bits)
{
    for (int bank = 0; bank < 4; ++bank) {
        const int bit = bits[static_cast<std::size_t>(bank)];
        rows.push_back({static_cast<std::uint16_t>(firstCode + bank), kind,
                        static_cast<std::uint16_t>(bit < 0 ? kUmdNoTally : bit)});
    }
}

const Rows& assignList()
{
    static const Rows rows = [] {
        Rows list;
        Run(list, 0x01, 32, UmdClass::Input, 0);
        Run(list, 0x21, 16, UmdClass::Input, 40);
        Run(list, 0x31, 35, UmdClass::Input, 80);
        Run(list, 0x54, 7, UmdClass::Input, 120);
        Run(list, 0x5B, 6, UmdClass::Input, 232);
        Run(list, 0xA0, 4, UmdClass::ProgramOutput, 32);
        Banks(list, 0xA8, UmdClass::Bus, {196, 260, 324, 388});
        Banks(list, 0xAC, UmdClass::Bus, {197, 261, 325, 389});
        Banks(list, 0x80, UmdClass::Bus, {203, 267, 331, 395});
        Banks(list, 0x84, UmdClass::Bus, {202, 266, 330, 394});
        Banks(list, 0x88, UmdClass::Bus, {205, 269, 333, 397});
        Banks(list, 0x8C, UmdClass::Bus, {204, 268, 332, 396});
        Banks(list, 0x90, UmdClass::Bus, {207, -1, -1, -1});
        Banks(list, 0x94, UmdClass::Bus, {206, -1, -1, -1});
        Banks(list, 0x98, UmdClass::Bus, {209, -1, -1, -1});
        Banks(list, 0x9C, UmdClass::Bus, {208, -1, -1, -1});
        Banks(list, 0xB0, UmdClass::Special, {194, 258, 322, 386});
        Banks(list, 0xB4, UmdClass::Bus, {218, 282, 346, 410});
        Banks(list, 0xB8, UmdClass::Bus, {219, 283, 347, 411});
        list.push_back({kUmdDskStates, UmdClass::Special, kUmdNoTally});
        list.push_back({kUmdFxSend, UmdClass::Special, kUmdNoTally});
        Run(list, 0xC8, 4, UmdClass::Special, -1);
        list.push_back({kUmdCleanFeed, UmdClass::Special, 36});
        Run(list, 0xE0, 15, UmdClass::AuxBus, 56);
        Run(list, 0xD4, 5, UmdClass::AuxBus, 115);
        Run(list, 0x100, 28, UmdClass::AuxBus, 432);
        list.push_back({0x130, UmdClass::ProgramOutput, 480});
        list.push_back({0x131, UmdClass::Bus, 484});
        list.push_back({0x132, UmdClass::Bus, 485});
        list.push_back({0x133, UmdClass::Special, 482});
        for (const auto& [code, bit] : {std::pair{0x134, 491},
                                        {0x135, 493},
                                        {0x136, 495},
                                        {0x137, 497},
                                        {0x138, 490},
                                        {0x139, 492},
                                        {0x13A, 494},
                                        {0x13B, 496}}) {
            list.push_back(
                {static_cast<std::uint16_t>(code), UmdClass::Bus, static_cast<std::uint16_t>(bit)});
        }
        for (const int code : {0xF0, 0xF1, 0xF4, 0xF5, int{kUmdConstantText}}) {
            list.push_back({static_cast<std::uint16_t>(code), UmdClass::Special, kUmdNoTally});
        }
        return list;
    }();
    return rows;
}

// Bank 0 to 4 for each output, in the order of the lookup.
struct NameRow
{
    std::uint8_t co;
    std::uint8_t keyword;
    std::array<const char*, 5> names;
};
constexpr std::array<NameRow, 10> extendedNameList{{
    {0x01, 1, {" PP-PGM ", "ME1-PGM ", "ME2-PGM ", "ME3-PGM ", "HME-PGM "}},
    {0x01, 2, {" PP-PST ", "ME1-PST ", "ME2-PST ", "ME3-PST ", "HME-PST "}},
    {0x20, 1, {"DSK1   F", "ME1 K1 F", "ME2 K1 F", "ME3 K1 F", "HME K1 F"}},
    {0x20, 2, {"DSK1   K", "ME1 K1 K", "ME2 K1 K", "ME3 K1 K", "HME K1 K"}},
    {0x21, 1, {"DSK2   F", "ME1 K2 F", "ME2 K2 F", "ME3 K2 F", "HME K2 F"}},
    {0x21, 2, {"DSK2   K", "ME1 K2 K", "ME2 K2 K", "ME3 K2 K", "HME K2 K"}},
    {0x22, 1, {"DSK3   F", "ME1 LA F", "ME2 LA F", "ME3 LA F", "HME K3 F"}},
    {0x22, 2, {"DSK3   K", "ME1 LA K", "ME2 LA K", "ME3 LA K", "HME K3 K"}},
    {0x23, 1, {"DSK4   F", "ME1 K4 F", "ME2 K4 F", "ME3 K4 F", "HME K4 F"}},
    {0x23, 2, {"DSK4   K", "ME1 K4 K", "ME2 K4 K", "ME3 K4 K", "HME K4 K"}},
}};

}  // namespace

const UmdAssignment* FindUmdAssignment(std::uint16_t code)
{
    const Rows& rows = assignList();
    const auto row = std::ranges::find(rows, code, &UmdAssignment::code);
    return row != rows.end() ? &*row : nullptr;
}

std::uint16_t UmdInputCode(std::size_t input)
{
    return input >= 1 && input <= kUmdDisplays ? assignList()[input - 1].code : kUmdNothing;
}

std::optional<std::array<char, 8>> GetExtendedInputIdent(std::uint8_t bank, std::uint8_t co,
                                                         std::uint8_t keyword)
{
    constexpr std::uint8_t kBanks = 5;
    if (bank >= kBanks) {
        return std::nullopt;
    }
    for (const NameRow& row : extendedNameList) {
        if (row.co == co && row.keyword == keyword) {
            std::array<char, 8> name{};
            std::copy_n(row.names[bank], name.size(), name.begin());
            return name;
        }
    }
    return std::nullopt;
}

std::optional<UmdTarget> UmdBusOf(std::uint16_t code)
{
    struct Range
    {
        int first;
        int bus;
    };
    constexpr std::array<Range, 12> kBusRanges{{{0xA8, 0},
                                                {0xAC, 1},
                                                {0x80, 2},
                                                {0x84, 3},
                                                {0x88, 4},
                                                {0x8C, 5},
                                                {0x90, 6},
                                                {0x94, 7},
                                                {0x98, 8},
                                                {0x9C, 9},
                                                {0xB4, 10},
                                                {0xB8, 11}}};
    for (const Range& range : kBusRanges) {
        if (code >= range.first && code < range.first + 4) {
            return UmdTarget{static_cast<std::uint8_t>(code - range.first),
                             static_cast<std::uint8_t>(range.bus)};
        }
    }
    constexpr std::uint8_t kFifthBank = 4;
    if (code == 0x131 || code == 0x132) {
        return UmdTarget{kFifthBank, static_cast<std::uint8_t>(code - 0x131)};
    }
    if (code >= 0x134 && code <= 0x137) {
        return UmdTarget{kFifthBank, static_cast<std::uint8_t>(2 * code - 614)};
    }
    if (code >= 0x138 && code <= 0x13B) {
        return UmdTarget{kFifthBank, static_cast<std::uint8_t>(2 * code - 621)};
    }
    return std::nullopt;
}

std::optional<std::uint8_t> UmdBankOf(std::uint16_t code)
{
    if (code >= 0xA0 && code <= 0xA3) {
        return static_cast<std::uint8_t>(code - 0xA0);
    }
    if (code >= 0xB0 && code <= 0xB3) {
        return static_cast<std::uint8_t>(code - 0xB0);
    }
    if (code == 0x130 || code == 0x133) {
        return std::uint8_t{4};
    }
    return std::nullopt;
}

std::optional<std::uint8_t> UmdAuxBusOf(std::uint16_t code)
{
    if (code >= 0xE0 && code <= 0xEE) {
        return static_cast<std::uint8_t>(code - 223);
    }
    if (code >= 0xD4 && code <= 0xD8) {
        return static_cast<std::uint8_t>(code - 196);
    }
    if (code >= 0x100 && code <= 0x11B) {
        return static_cast<std::uint8_t>(code - 235);
    }
    return std::nullopt;
}

}  // namespace mixer
