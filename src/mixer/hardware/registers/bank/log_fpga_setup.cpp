/*
 * Describes the start values of a bank's eight pseudo-colour blocks and of its auto timers as
 * register tables. Both tables are generated in loops, from the block or timer number and a fixed
 * offset, so one row here stands for several registers. InitPointers() stores the bank first,
 * because the addresses depend on it.
 */
#include "mixer/hardware/registers/bank/log_fpga_setup.h"

#include "platform/io/console.h"

namespace mixer {

void TLogInit::InitPointers(const CLogInOutMap& map, int bank)
{
    // For a bank beyond the equipped ones nothing is bound and the pointers stay where the
    // constructor parked them.
    if (bank < kEquippedBanks) {
        m_bank = bank;
        BindRegisters(map);
    }
}

RegisterTable TLogInit::Registers()
{
    using Control20 = BFD_PSEUDO_COLOR_control_20;
    // Gives 0x08 + 0x20 = 0x28. Bits 2 and 9 are not covered, so videoFill is not decided here. In
    // the even blocks the keyer's psCtrl_20 has this same address, and its preset does set
    // videoFill.
    constexpr Preset kControl20 = Bits<0, 2>(0) | Set(&Control20::select3, 1) | Set(&Control20::select5, 1) |
                                  Set(&Control20::fillSource, Control20::kFillFromVideo);
    // Three fields of four bits, each 1, which makes 0x111.
    constexpr Preset kDelays = Bits<0, 4>(1) | Bits<4, 4>(1) | Bits<8, 4>(1);

    RegisterTable table{{29}};
    for (int n = 0; n < std::ssize(block); ++n) {
        Block& b = block[n];
        const std::uint32_t base = board_address::PseudoColor(m_bank, n);
        // Some registers exist only in the first few blocks.
        const auto inFirst = [=](int blocks, std::uint32_t offset) {
            // With 4 blocks, block 3 still gets an address and block 4 gets kNone; with 1, only
            // block 0 has the register.
            return n < blocks ? base + offset : board_address::kNone;
        };
        // The preset of init_control_1C joins two fields into one word: 0x400 in the low twelve
        // bits and 3 above them make 0x3400.
        table.Add({
            {b.rwPixelatorHPixelSize, "rwPixelatorHPixelSize", inFirst(4, 0x06), Whole(4)},
            {b.rwPixelatorVPixelSize, "rwPixelatorVPixelSize", inFirst(4, 0x08), Whole(2)},
            {b.rwPseudoColorThetaOffset, "rwPseudoColorThetaOffset", base + 0x1A, Whole(0x2000)},
            {b.init_control_1C, "init_control_1C", base + 0x1C, Bits<0, 12>(0x400) | Bits<12, 4>(3)},
            {b.rwPseudoColorThetaForce, "rwPseudoColorThetaForce", base + 0x1E, Whole(0)},
            {b.init_control_20, "init_control_20", base + 0x20, kControl20, kHidden},
            {b.rwQuantizerLumaDivisor, "rwQuantizerLumaDivisor", base + 0x22, Whole(0x400)},
            {b.rwQuantizerLumaMultiplier, "rwQuantizerLumaMultiplier", base + 0x24, Whole(1)},
            {b.rwQuantizerChromaDivisor, "rwQuantizerChromaDivisor", base + 0x26, Whole(0x400)},
            {b.rwQuantizerChromaMultiplier, "rwQuantizerChromaMultiplier", base + 0x28, Whole(1)},
            {b.rwHueModulationOffset, "rwHueModulationOffset", base + 0x2A, Whole(0)},
            {b.init_control_3A, "init_control_3A", inFirst(4, 0x3A), Bits<0, 14>(0)},
            {b.init_control_3C, "init_control_3C", inFirst(4, 0x3C), Whole(0)},
            {b.rwPixelatorHOffset, "rwPixelatorHOffset", inFirst(1, 0x3E), Whole(0)},
            {b.rwTestPatternAddress, "rwTestPatternAddress", inFirst(1, 0x40), Whole(0)},
            {b.rwBkgdPixelatorHPixelSize, "rwBkgdPixelatorHPixelSize", inFirst(4, 0x42), Whole(0)},
            {b.rwBkgdPixelatorVPixelSize, "rwBkgdPixelatorVPixelSize", inFirst(4, 0x44), Whole(0)},
        });
    }
    // There is one such word for the whole bank, counted from block 0, so it is added once after
    // the loop.
    table.Add({{Delay, "Delay", board_address::PseudoColor(m_bank) + 0x7FE, kDelays, Display{11}}});
    return table;
}

void TLogFpgaAutoTimer::InitPointers(const CLogInOutMap& map, int bank)
{
    m_bank = bank;
    BindRegisters(map);
}

RegisterTable TLogFpgaAutoTimer::Registers()
{
    // One row describes a group of four registers, one for each channel, that lie two bytes apart.
    struct Kind
    {
        // A pointer to member, so that the same row serves every timer.
        PerChannel Timer::*registers;
        const char* name;
        std::uint32_t offset;
        std::array<std::uint16_t, 4> defaults;
    };
    constexpr Kind kKinds[] = {
        {&Timer::rwChanDelay, "Delay", 0x08, {2, 2, 2, 2}},
        {&Timer::rwChanMatteY, "MatteY", 0x38, {0x2B0, 0x100, 0x200, 0x50}},
        {&Timer::rwChanMatteCb, "MatteCb", 0x40, {0x50, 0x50, 0x50, 0x50}},
        {&Timer::rwChanMatteCr, "MatteCr", 0x48, {0x50, 0x50, 0x50, 0x50}},
    };

    RegisterTable table{{21}};
    for (int t = 0; t < board_address::kTimers; ++t) {
        const std::uint32_t base = board_address::AutoTimer(m_bank, static_cast<board_address::Timer>(t));
        // All timers start in the late zone; a bank that feeds another needs the early one written
        // afterwards.
        table.Add({{timer[t].rwTimeZone, "rwTimeZone", base + 0x06, Whole(kLateTimeZone)}});
        for (const Kind& kind : kKinds) {
            // For MatteY, channel index 2 becomes rwChan3MatteY at base + 0x38 + 4 = base + 0x3C,
            // with default 0x200.
            for (int channel = 0; channel < std::ssize(kind.defaults); ++channel) {
                table.Add(
                    {{(timer[t].*kind.registers)[channel], os::format("rwChan%d%s", channel + 1, kind.name),
                      base + kind.offset + 2 * channel, Whole(kind.defaults[channel])}});
            }
        }
    }
    return table;
}

}  // namespace mixer
