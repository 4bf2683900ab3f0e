/*
 * Sets up the control words of the banks' FPGA blocks and passes on the video standard and the
 * recorder's memory layout. AddBank and Registers give the table of addresses and presets;
 * SetStandard and SetRamRecRAMModuleConfiguration later write through the pointers bound from it.
 * The presets hold the line standard bit at 0, so SetStandard has to come after the defaults are
 * stored, or blocks in a 625-line frame lose their setting.
 */
#include "mixer/hardware/registers/main_board/log_fpga_control.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/video_standard.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// The arguments of Bits are the lowest bit and the width, then the value. kAutoTimer is thus 4 in
// bits 4 to 7 and 2 in bits 8 and 9, together 0x240.
constexpr Preset kAutoTimer = Bits<0>(0) | Bits<4, 4>(4) | Bits<8, 2>(2) | Bits<10, 2>(0);
constexpr Preset kChromaKeyer = Bits<3>(0) | Bits<4, 4>(0xC) | Bits<8, 4>(8) | Bits<12>(0);
constexpr Preset kColorCorrector = Bits<3, 5>(0);
constexpr Preset kPseudoColor = Bits<3>(0) | Bits<4, 4>(8) | Bits<9>(0) | Bits<14, 2>(2);
constexpr Preset kMixer = Bits<3>(0) | Bits<8, 4>(3) | Bits<12, 3>(0);

// Fills the three low bits, which the presets combined with it leave open. Three bits number the
// blocks 0 to 7, enough for the arrays of eight; chroma keyer 5 gets 0x8C0 | 5 = 0x8C5.
constexpr Preset BlockNumber(int block)
{
    return Bits<0, 3>(block);
}

// A template because the flag sits at a different bit in each kind of block; the element type of
// the array knows which.
template <typename Controls>
void SetLineStandard(const Controls& controls, bool is625Lines)
{
    for (auto* control : controls) {
        control->is625Lines = is625Lines;
    }
}

bool IsModuleLayout(unsigned rows, unsigned columns, unsigned banks, unsigned bankSize256k)
{
    constexpr unsigned kAddressBitsPerUnit = 17;
    // The bank size must agree with the address width: 12 rows and 9 columns give 1 << (21 - 17) =
    // 16 units, 14 and 10 give 128. The range checks come first, so the shift count is never
    // outside 4 to 7.
    return rows >= 12 && rows <= 14 && (columns == 9 || columns == 10) && (banks == 1 || banks == 2) &&
           bankSize256k == 1u << (rows + columns - kAddressBitsPerUnit);
}

}  // namespace

void TLogFpgaControl::AddBank(RegisterTable& table, long index)
{
    using namespace board_address;
    // The index stays long for the %ld in the names; the address functions get it as an int.
    auto& b = bank[index];
    const int me = static_cast<int>(index);
    for (int n = 0; n < kTimers; ++n) {
        table.Add({{b.autoTimerFpgaCtrl[n], os::format("autoTimerFpgaCtrl[%ld][%d],       ", index, n),
                    AutoTimer(me, static_cast<Timer>(n)), kAutoTimer}});
    }
    for (int n = 0; n < std::ssize(b.chromaKeyFpgaCtrl); ++n) {
        table.Add({{b.chromaKeyFpgaCtrl[n], os::format("chromaKeyFpgaCtrl[%ld][%d],      ", index, n),
                    ChromaKeyer(me, n), kChromaKeyer | BlockNumber(n)}});
    }
    for (int n = 0; n < std::ssize(b.colCorrectFpgaCtrl); ++n) {
        table.Add({{b.colCorrectFpgaCtrl[n], os::format("colCorrectFpgaCtrl[%ld][%d],      ", index, n),
                    ColorCorrector(me, n), kColorCorrector | BlockNumber(n)}});
    }
    for (int n = 0; n < std::ssize(b.pseudoColFpgaCtrl); ++n) {
        table.Add({{b.pseudoColFpgaCtrl[n], os::format("pseudoColFpgaCtrl[%ld][%02d],     ", index, n),
                    PseudoColor(me, n), kPseudoColor}});
    }
    for (int n = 0; n < std::ssize(b.mixerFpgaCtrl); ++n) {
        table.Add({{b.mixerFpgaCtrl[n], os::format("mixerFpgaCtrl[%ld][%d],       ", index, n), Mixer(me, n),
                    kMixer | BlockNumber(n)}});
    }
    table.Add({{b.wipeFpgaCtrl, os::format("wipeFpgaCtrl[%ld],       ", index), Wipe(me)}});
}

RegisterTable TLogFpgaControl::Registers()
{
    RegisterTable table{{23}};
    for (int index = 0; index < kEquippedBanks; ++index) {
        AddBank(table, index);
    }
    // Apart from inputCrsbarPreset these have no preset: their values come from the two setters
    // below.
    table.Add({
        {genlockFpgaStandard, "genlockFpgaStandard", 0x8100},
        {aux1xFpgaStandard, "aux1xFpgaStandard", 0x8296},
        {aux2xFpgaStandard, "aux2xFpgaStandard", 0x8396},
        {inputCrsbarPreset, "inputCrsbarPreset", 0x8000, Whole(0x80)},
        {ramrecFpgaStandard, "ramrecFpgaStandard", 0x9000},
        {SODIMMConfig_0, "SODIMMConfig_0", 0x9004},
        {SODIMMConfig_1, "SODIMMConfig_1", 0x9008},
    });
    return table;
}

void TLogFpgaControl::SetStandard(std::uint16_t standard)
{
    // The blocks learn one bit, 625 lines or not, whereas the main board registers take the number
    // of the standard itself.
    const bool is625Lines = static_cast<EVideoStandard>(standard) == EVideoStandard::Sd625_50i;
    for (const Bank& b : bank) {
        SetLineStandard(b.chromaKeyFpgaCtrl, is625Lines);
        SetLineStandard(b.pseudoColFpgaCtrl, is625Lines);
        SetLineStandard(b.mixerFpgaCtrl, is625Lines);
    }
    *genlockFpgaStandard = standard;
    *aux1xFpgaStandard = standard;
    *aux2xFpgaStandard = standard;
    *ramrecFpgaStandard = standard;
}

void TLogFpgaControl::SetRamRecRAMModuleConfiguration(int module, unsigned rows, unsigned columns,
                                                      unsigned banks, unsigned bankSize256k)
{
    ASSERT(rows <= 0xFF);
    ASSERT(columns <= 0xFF);
    ASSERT(banks <= 0xFF);
    ASSERT(bankSize256k <= 0xFF);
    // This check decides. A refused layout leaves both registers as they were, and one that passes
    // has values of at most 128, so the casts to a byte below lose nothing.
    if (!ASSERT_TEXT(IsModuleLayout(rows, columns, banks, bankSize256k), "FALSE")) {
        os::printf("\nSODIMMConfig parameters invalid");
        return;
    }

    const BFD_RAM_REC_COM_SODIMM layout{static_cast<std::uint8_t>(rows), static_cast<std::uint8_t>(columns),
                                        static_cast<std::uint8_t>(banks),
                                        static_cast<std::uint8_t>(bankSize256k)};
    // Module 0 writes both registers, 1 or 2 just its own; any other number writes neither.
    if (module == kBothModules || module == kFirstModule) {
        *SODIMMConfig_0 = layout;
    }
    if (module == kBothModules || module == kSecondModule) {
        *SODIMMConfig_1 = layout;
    }
}

}  // namespace mixer
