/*
 * Lets one class serve three kinds of colour pair by reducing their differences to a small layout
 * of addresses. InitPointers picks the layout from bank, object and type, and Registers() then
 * derives all rows from it. A block without a layout is never bound.
 */
#include "mixer/hardware/registers/bank/log_me_matte.h"

#include "platform/io/console.h"

namespace mixer {

std::optional<TLogMeMatte::Layout> TLogMeMatte::LayoutOf(int bank, std::uint8_t co, std::uint8_t type)
{
    using namespace board_address;
    if (bank >= kEquippedBanks) {
        return std::nullopt;
    }
    if (co == BankCo::Transi && type < kTimeSlices) {
        return Layout{Mixer(bank, type) + 0x04, 0x200, Mixer(bank, type) + 0x02};
    }

    // Signed, so that an object number below Key1 turns negative and fails the range test.
    const int keyer = co - BankCo::Key1;
    if (keyer < 0 || keyer >= kKeyersPerBank) {
        return std::nullopt;
    }
    if (type == kFillType) {
        // Fill mattes lie in every second block and border mattes in every one: keyer 1 has its
        // fill in block 2 and its border in block 1.
        return Layout{PseudoColor(bank, 2 * keyer) + 0x0A, 0x400};
    }
    if (type == kBorderType) {
        return Layout{PseudoColor(bank, keyer) + 0x32, 0x200, kNone, PseudoColor(bank, keyer) + 0x02};
    }
    return std::nullopt;
}

void TLogMeMatte::InitPointers(const CLogInOutMap& map, int bank, std::uint8_t co, std::uint8_t type)
{
    const std::optional<Layout> layout = LayoutOf(bank, co, type);
    if (!layout) {
        return;
    }
    // Registers() reads m_layout, so it must be set before the binding.
    m_layout = *layout;
    BindRegisters(map);
    for (Entry& entry : matte) {
        entry.cd = static_cast<std::uint8_t>(bank);
        entry.co = co;
        entry.kw = type;
    }
}

RegisterTable TLogMeMatte::Registers()
{
    RegisterTable table{{11, "%d"}};
    for (int n = 0; n < std::ssize(matte); ++n) {
        // Each colour takes 4 bytes, luma then Cb, with Cr in a higher window. For a time slice,
        // colour 1 has luma at 0x08, Cb at 0x0A and Cr at 0x20A.
        const std::uint32_t luma = m_layout.firstLuma + 4 * n;
        table.Add({
            {matte[n].y, os::format("matte[%d].y", n), luma, Whole(0)},
            {matte[n].cr, os::format("matte[%d].cr", n), luma + 2 + m_layout.crAboveCb, Whole(0)},
            {matte[n].cb, os::format("matte[%d].cb", n), luma + 2, Whole(0)},
        });
    }
    // Both colours are selected in one word, so both entries point to it and just the first is
    // shown.
    table.Add({
        {matte[0].sourceT, "matte[0].sourceT", m_layout.sourceT, kNoPreset, Display{18, "%d"}},
        {matte[0].sourceK, "matte[0].sourceK", m_layout.sourceK, kNoPreset, Display{19, "%d"}},
        {matte[1].sourceT, "matte[1].sourceT", m_layout.sourceT, kNoPreset, kHidden},
        {matte[1].sourceK, "matte[1].sourceK", m_layout.sourceK, kNoPreset, kHidden},
    });
    return table;
}

void TLogMeMatte::PrintState(FILE* file)
{
    TLogInOutMap::PrintState(file);
    PrintVal(file, "matte[0].cd        :", "%d", &matte[0].cd, ~0u, 1);
    PrintVal(file, "matte[0].co        :", "%d", &matte[0].co, ~0u, 1);
    PrintVal(file, "matte[0].kw        :", "%d", &matte[0].kw, ~0u, 1);
}

}  // namespace mixer
