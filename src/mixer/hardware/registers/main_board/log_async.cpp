/*
 * Collects the signal state of the buses and answers for it by entry number. For the banks,
 * EvaluateBanks condenses the bound timer registers into fault bits in m_info, while the aux words
 * are read straight from their registers. Faults therefore gives a bank's state as of the last
 * EvaluateBanks call, but an aux bus's state as of now.
 */
#include "mixer/hardware/registers/main_board/log_async.h"

#include "platform/io/console.h"

namespace mixer {
namespace {

using board_address::Timer;

struct BusWiring
{
    const char* name;
    Timer timer;
    std::uint32_t channel;

    // Set in the timer's control word while the channel has a signal.
    constexpr std::uint32_t InputBit() const { return 0x100u << channel; }
};

// The row number is the bus's index in bankBus and its offset within the bank's entries, so the
// order is part of the entry numbering. KEY3 is row 6, which makes it entry 1 * 12 + 6 = 18 in
// bank 1.
constexpr std::array<BusWiring, TLogAsync::kWatchedBusesPerBank> kBuses{{
    {"BGDA", Timer::Background, 0},
    {"BGDB", Timer::Background, 1},
    {"KEY1", Timer::Cut, 0},
    {"FIL1", Timer::Fill, 0},
    {"KEY2", Timer::Cut, 1},
    {"FIL2", Timer::Fill, 1},
    {"KEY3", Timer::Cut, 2},
    {"FIL3", Timer::Fill, 2},
    {"KEY4", Timer::Cut, 3},
    {"FIL4", Timer::Fill, 3},
    {"UTL1", Timer::Background, 2},
}};

// In the order of the aux entries, which is not that of the addresses.
constexpr std::array<std::uint32_t, kEquippedAuxBuses> auxAddrOffsetTabRead{
    0x8830, 0x8850, 0x882C, 0x8828, 0x8824, 0x8820, 0x884C, 0x8848, 0x8844, 0x8840};

}  // namespace

RegisterTable TLogAsync::Registers()
{
    RegisterTable table{{6, "0x%x", 0xFF}};
    for (int bank = 0; bank < kMappedBanks; ++bank) {
        // Banks that are mapped but not equipped still get their registers in the table; they are
        // just hidden from the dump.
        const auto shown = [bank](std::uint32_t mask) {
            return bank < kEquippedBanks ? Display{19, "%i", mask} : kHidden;
        };
        for (std::size_t n = 0; n < kBuses.size(); ++n) {
            const BusWiring& wiring = kBuses[n];
            BankBus& bus = bankBus[bank][n];
            const std::string name = os::format("me%d_%s_", bank, wiring.name);
            const std::uint32_t timer = board_address::AutoTimer(bank, wiring.timer);
            // KEY3, on channel 2 of the Cut timer, has its timings at timer + 0x14 and + 0x1C and
            // shows bit 0x400 of the shared control word.
            table.Add({
                {bus.AT_ctrl02, name + "ATctrl02", timer + 0x02, kNoPreset, shown(wiring.InputBit())},
                {bus.pixelTiming, name + "PixTiming", timer + 0x10 + 2 * wiring.channel, kNoPreset,
                 shown(0xFFF)},
                {bus.lineTiming, name + "LineTiming", timer + 0x18 + 2 * wiring.channel, kNoPreset,
                 shown(0xFFF)},
            });
        }
    }
    for (int n = 0; n < kEquippedAuxBuses; ++n) {
        table.Add({{aux[n], os::format("aux%02d", n), auxAddrOffsetTabRead[n]}});
    }
    return table;
}

void TLogAsync::EvaluateBanks()
{
    for (int bank = 0; bank < kEquippedBanks; ++bank) {
        for (std::size_t n = 0; n < kBuses.size(); ++n) {
            const BankBus& bus = bankBus[bank][n];
            // The step is 12 although 11 buses are watched, so the last entry of a bank is never
            // written and stays without faults.
            _BFD_Async& info = m_info[bank * kBusesPerBank + n];
            // The hardware bit means "signal there", so it is inverted. With 0x100 in the control
            // word and a line timing of 3, KEY1 gets noInput 0 and asynchronous 1, a fault value
            // of 2.
            info.noInput = (*bus.AT_ctrl02 & kBuses[n].InputBit()) == 0;
            info.asynchronous = *bus.lineTiming != 0;
        }
    }
}

std::uint8_t TLogAsync::Faults(int entry) const
{
    // m_info covers the equipped banks; entries of the other banks, up to 59, match neither range
    // and give 0. Entry 60 is aux[0].
    if (entry >= 0 && entry < std::ssize(m_info)) {
        return m_info[entry].word & _BFD_Async::kFaults;
    }
    if (entry >= kFirstAuxEntry && entry < kFirstAuxEntry + kEquippedAuxBuses) {
        return aux[entry - kFirstAuxEntry]->word & _BFD_Async::kFaults;
    }
    return 0;
}

}  // namespace mixer
