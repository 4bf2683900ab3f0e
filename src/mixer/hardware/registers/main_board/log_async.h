// What the boards report about the signal on each bus: whether there is one, and whether it is synchronous.
// The aux outputs report it in one word each; for the banks the async driver works that word out.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

union _BFD_Async
{
    static constexpr std::uint8_t kFaults = 0x03;

    std::uint16_t word;
    Field<0> noInput;
    Field<1> asynchronous;
};

class TLogAsync : public TLogInOutMap
{
public:
    // The entries of the async detector: the buses of five banks (the fifth is the half bank), then the aux
    // buses, the video store and the two effects processors.
    static constexpr int kBusesPerBank = 12;
    static constexpr int kWatchedBusesPerBank = 11;  // special bus 2 has no hardware
    static constexpr int kFirstAuxEntry = 5 * kBusesPerBank;
    static constexpr int kEntries = kFirstAuxEntry + kMappedAuxBuses + 3;

    struct BankBus
    {
        std::uint16_t* AT_ctrl02{};  // shared by the four buses of an auto timer
        std::uint16_t* pixelTiming{};
        std::uint16_t* lineTiming{};  // 0 while the signal is synchronous
    };

    TLogAsync() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map) { BindRegisters(map); }

    // Works out the info words of the banks from their registers.
    void EvaluateBanks();

    // The two fault bits of an entry; none for a bus without hardware.
    std::uint8_t Faults(int entry) const;

    std::array<std::array<BankBus, kWatchedBusesPerBank>, kMappedBanks> bankBus;
    std::array<_BFD_Async*, kEquippedAuxBuses> aux{};

private:
    RegisterTable Registers() override;

    std::array<_BFD_Async, kEquippedBanks * kBusesPerBank> m_info{};
};

}  // namespace mixer
