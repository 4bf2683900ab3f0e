#include "plugins/automation/switcher_addresses.h"

namespace automation {
namespace {

constexpr std::uint8_t kLastBank = 3;
constexpr std::uint8_t kCdAuxBuses = 16;
constexpr std::uint8_t kKwAuxSource = 1;

constexpr std::uint8_t kCoCrossbar = 1;
constexpr std::uint8_t kKwProgram = 1;
constexpr std::uint8_t kKwPreset = 2;
constexpr std::uint8_t kCoKeyer1 = 0x20;
constexpr std::uint8_t kKwFill = 2;
constexpr std::uint8_t kKwKey = 3;

struct BankBus
{
    std::uint8_t co = 0;
    std::uint8_t kw = 0;
};

// By sub-bus.
constexpr BankBus kBankBuses[] = {
    {kCoCrossbar, kKwProgram}, {kCoCrossbar, kKwPreset},  //
    {kCoKeyer1, kKwFill},      {kCoKeyer1, kKwKey},       //
    {kCoKeyer1 + 1, kKwFill},  {kCoKeyer1 + 1, kKwKey},   //
    {kCoKeyer1 + 2, kKwFill},  {kCoKeyer1 + 2, kKwKey},   //
    {kCoKeyer1 + 3, kKwFill},  {kCoKeyer1 + 3, kKwKey},
};

}  // namespace

std::optional<Address> AddressOf(Crosspoint crosspoint)
{
    if (crosspoint.bus == kCdAuxBuses) {
        return Address{kCdAuxBuses, crosspoint.subBus, kKwAuxSource};
    }
    if (crosspoint.bus > kLastBank || crosspoint.subBus >= std::size(kBankBuses)) {
        return std::nullopt;
    }
    const BankBus& bus = kBankBuses[crosspoint.subBus];
    return Address{crosspoint.bus, bus.co, bus.kw};
}

std::optional<Crosspoint> CrosspointAt(Address address)
{
    if (address.cd == kCdAuxBuses && address.kw == kKwAuxSource) {
        return Crosspoint{kCdAuxBuses, address.co};
    }
    for (std::uint8_t subBus = 0; subBus < std::size(kBankBuses); ++subBus) {
        if (const Crosspoint crosspoint{address.cd, subBus}; AddressOf(crosspoint) == address) {
            return crosspoint;
        }
    }
    return std::nullopt;
}

}  // namespace automation
