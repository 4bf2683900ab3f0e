// Where the buses and input names of the automation protocol are among the switcher's objects.
#pragma once

#include "wire/ext_auto_ctrl_msg_segment.h"

namespace automation {

using Address = wire::CExtAutoCtrlMsgSegment::Address;

// Buses 0 to 3 are the banks: program, preset, then fill and key of four keyers. Bus 16 has the aux buses.
struct Crosspoint
{
    std::uint8_t bus = 0;
    std::uint8_t subBus = 0;
};

// Each gives nothing for what the other side does not know.
std::optional<Address> AddressOf(Crosspoint crosspoint);
std::optional<Crosspoint> CrosspointAt(Address address);

// An input's number is its co.
constexpr std::uint8_t kCdInputs = 17;
constexpr std::uint8_t kKwShortName = 7;
constexpr std::uint8_t kKwLongName = 9;

struct InputRange
{
    int first = 0;
    int last = 0;
};

// The input numbers that exist.
constexpr InputRange kInputGroups[] = {{0, 90},    {128, 140}, {144, 146}, {152, 152},
                                       {160, 163}, {176, 179}, {193, 195}, {200, 203},
                                       {208, 211}, {212, 223}, {224, 239}, {240, 240}};

}  // namespace automation
