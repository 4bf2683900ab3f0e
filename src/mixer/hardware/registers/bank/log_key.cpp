/*
 * Gathers all that one keyer needs, from several FPGAs: chroma key, pseudo colour, mixer and the
 * fill and key channels of the auto timers. InitPointers() fixes bank and keyer, creates the two
 * crosspoints, binds the registers and passes the same position on to the mattes and the colour
 * picker. After that, a source change either routes an input through crosspoint and multiplexer or
 * switches the multiplexer to the channel store. Some registers belong to the whole bank and are
 * shared by its four keyers.
 */
#include "mixer/hardware/registers/bank/log_key.h"

#include "mixer/base/logging/error_box.h"

namespace mixer {
namespace {

using board_address::Timer;
using Control02 = BFD_CHROMA_KEY_control_02;
using PsControl02 = BFD_PSEUDO_COLOR_control_02;
using PsControl20 = BFD_PSEUDO_COLOR_control_20;

// Used for the table and for the registers printed outside it, so that both have the same column
// width.
constexpr int kColumn = 23;

// Bit 1 is the only one that is left as it is.
constexpr Preset kControl02 = Bits<2, 14>(0) | Bits<0>(1) | Bits<8>(1) | Set(&Control02::notChromaKey, 1) |
                              Set(&Control02::shadowSelect, Control02::kPresetPatternShadow) |
                              Set(&Control02::rwKeyLinearOutput, 1);
// The zeros cover bits 0 to 13 and the rest adds ones: 0x0002 + 0x0200 + 0x1000 = 0x1202. Bits 14
// and 15 are not part of the preset.
constexpr Preset kPsControl02 = Bits<0, 14>(0) | Bits<1>(1) | Set(&PsControl02::borderMatteASource, 4) |
                                Set(&PsControl02::borderMatteBSource, 4);
// Gives 0x08 + 0x20 + 0x200 = 0x228. Video fill goes together with fillSource 0; with the fill
// matte both fields have to change.
constexpr Preset kPsControl20 =
    Bits<0, 3>(0) | Set(&PsControl20::select3, 1) | Set(&PsControl20::select5, 1) |
    Set(&PsControl20::fillSource, PsControl20::kFillFromVideo) | Set(&PsControl20::videoFill, 1);
constexpr Preset kMixControl10 = kMixerControl10Preset | Set(&BFD_MIXER_control_10::rwVideoBypass, 0);
// Clears readField and readInterpolation together with bit 1 between them.
constexpr Preset kStoreRead = Bits<0, 3>(0);
// The stores start frozen; writing has to be enabled before they take in a new picture.
constexpr Preset kStoreWrite = Set(&BFD_AUTO_TIMER_FPGA_control_28_2E::writeEnable, 0);

// The fill and key channels share this choice and differ only in the multiplexer and crosspoint
// passed in.
void SelectChannelSource(EVideoInputNumber input, bool fromStore, _BFD_Auto_Timer_Mux_Select& mux,
                         TLogCrosspoint* crosspoint)
{
    // With the store selected, input is ignored and the crosspoint keeps its old routing. Going
    // back to an input therefore needs a new call with that input.
    if (fromStore) {
        mux.source = _BFD_Auto_Timer_Mux_Select::kChannelStore;
    } else {
        SelectBankSource(input, mux, crosspoint);
    }
}

}  // namespace

RegisterTable TLogKey::Registers()
{
    const std::uint32_t chroma = board_address::ChromaKeyer(m_bank, m_keyer);
    // The key side of the pseudo-colour FPGA is numbered by keyer, the fill side by twice the
    // keyer. Keyer 2 has its key registers in block 2 but psCtrl_20 in block 4; only for keyer 0
    // are the two blocks the same.
    const std::uint32_t pseudo = board_address::PseudoColor(m_bank, m_keyer);
    const std::uint32_t fill =
        board_address::PseudoColor(m_bank, 2 * m_keyer);  // fills take every other block
    const std::uint32_t mixer = board_address::Mixer(m_bank, m_keyer);
    // No keyer is given, so registers at this base are the same words for all keyers of the bank.
    // Changing mixCtrl_1C or a bitmap or display offset through one keyer changes it for the
    // others too.
    const std::uint32_t shared = board_address::Mixer(m_bank);
    // Each channel has one 16-bit word in a group, hence two bytes for each keyer: the group at
    // 0x20 ends with keyer 3 at 0x26.
    const std::uint32_t fillChannel = board_address::AutoTimer(m_bank, Timer::Fill) + 2 * m_keyer;
    // The key signals run through the cut timer.
    const std::uint32_t keyChannel = board_address::AutoTimer(m_bank, Timer::Cut) + 2 * m_keyer;

    RegisterTable table{{kColumn}};
    // The distance from a Cb register to its Cr partner depends on the FPGA: 0x100 in the chroma
    // keyer, 0x200 in the pseudo-colour and mixer blocks. psCtrl_04 and the two multiplexer words
    // have no preset; the multiplexers get their start value from SetToDefault().
    table.Add({
        {ctrl_02, "ctrl_02", chroma + 0x02, kControl02},
        {rwPriLumaSuppCoeff, "rwPriLumaSuppCoeff", chroma + 0x04, Whole(0)},
        {rwPriChromaSuppCoeffCb, "rwPriChromaSuppCoeffCb", chroma + 0x06, Whole(0)},
        {rwPriChromaSuppCoeffCr, "rwPriChromaSuppCoeffCr", chroma + 0x106, Whole(0)},
        {rwPriOnCosCb, "rwPriOnCosCb", chroma + 0x08, Whole(0x400)},
        {rwPriOnSinCr, "rwPriOnSinCr", chroma + 0x0A, Whole(0)},
        {rwPriOffSinCb, "rwPriOffSinCb", chroma + 0x0C, Whole(0)},
        {rwPriOffCosCr, "rwPriOffCosCr", chroma + 0x0E, Whole(0)},
        {rwPriNoiseLimit, "rwPriNoiseLimit", chroma + 0x10, Whole(0x400)},
        {rwSecLumaSuppCoeff, "rwSecLumaSuppCoeff", chroma + 0x12, Whole(0)},
        {rwSecChromaSuppCoeffCb, "rwSecChromaSuppCoeffCb", chroma + 0x14, Whole(0)},
        {rwSecChromaSuppCoeffCr, "rwSecChromaSuppCoeffCr", chroma + 0x114, Whole(0)},
        {ctrl_16, "ctrl_16", chroma + 0x16, Bits<0, 3>(0) | Bits<3>(1)},
        {rwSecOnCosCb, "rwSecOnCosCb", chroma + 0x18, Whole(0)},
        {rwSecOnSinCr, "rwSecOnSinCr", chroma + 0x1A, Whole(0)},
        {rwSecOffSinCb, "rwSecOffSinCb", chroma + 0x1C, Whole(0)},
        {rwSecOffCosCr, "rwSecOffCosCr", chroma + 0x1E, Whole(0)},
        {rwSecNoiseLimit, "rwSecNoiseLimit", chroma + 0x20, Whole(0x400)},
        {rwFringeOffset, "rwFringeOffset", chroma + 0x22, Whole(0)},
        {rwShadowClipGainOffset, "rwShadowClipGainOffset", chroma + 0x24, Whole(0x2000)},
        {rwShadowClipGainGain, "rwShadowClipGainGain", chroma + 0x26, Whole(0x3400)},
        {rwShadowClipGainForce, "rwShadowClipGainForce", chroma + 0x28, Whole(0)},
        {rwLumaCoringLevel, "rwLumaCoringLevel", chroma + 0x2A, Whole(0)},
        {rwPriLowNoiseLimit, "rwPriLowNoiseLimit", chroma + 0x2C, Whole(0x800)},
        {rwSecLowNoiseLimit, "rwSecLowNoiseLimit", chroma + 0x2E, Whole(0x800)},
        {rwKeyClipGainOffset, "rwKeyClipGainOffset", chroma + 0x30, Whole(0x2000)},
        {rwKeyClipGainGain, "rwKeyClipGainGain", chroma + 0x32, Whole(0x3400)},
        {rwKeyClipGainForce, "rwKeyClipGainForce", chroma + 0x34, Whole(0x400)},
        {rwForceMaskOpacity, "rwForceMaskOpacity", chroma + 0x36, Whole(0x400)},
        {rwForceMaskLevel, "rwForceMaskLevel", chroma + 0x38, Whole(0x400)},
        {rwShadowOpacity, "rwShadowOpacity", chroma + 0x3A, Whole(0x400)},
        {ctrl_3C, "ctrl_3C", chroma + 0x3C, Bits<0, 8>(0) | Bits<8, 5>(0x10) | Bits<13, 3>(0)},
        {psCtrl_02, "psCtrl_02", pseudo + 0x02, kPsControl02},
        {psCtrl_04, "psCtrl_04", pseudo + 0x04},
        {rwKeyOpacity, "rwKeyOpacity", pseudo + 0x2E, Whole(0x400)},
        {psCtrl_20, "psCtrl_20", fill + 0x20, kPsControl20},
        {rwInhibitLevel, "rwInhibitLevel", pseudo + 0x2C, Whole(0)},
        {rwFlareControlCb, "rwFlareControlCb", pseudo + 0x30, Whole(0)},
        {rwFlareControlCr, "rwFlareControlCr", pseudo + 0x230, Whole(0)},
        {mixCtrl_10, "mixCtrl_10", mixer + 0x10, kMixControl10},
        {mixCtrl_1C, "mixCtrl_1C", shared + 0x1C, Bits<6>(0) | Bits<7, 2>(3)},
        {rwBitmapXOffset, "rwBitmapXOffset", shared + 0x1E, Whole(0)},
        {rwBitmapYOffset, "rwBitmapYOffset", shared + 0x20, Whole(0)},
        {rwDisplayXOffset, "rwDisplayXOffset", shared + 0x22, Whole(0)},
        {rwDisplayYOffset, "rwDisplayYOffset", shared + 0x24, Whole(0)},
        {rwBitmapOpacity, "rwBitmapOpacity", mixer + 0x28, Whole(0)},
        {rwBitmapColorLuma, "rwBitmapColorLuma", mixer + 0x2A, Whole(0x36C)},
        {rwBitmapColorChromaCr, "rwBitmapColorChromaCr", mixer + 0x22C, Whole(0)},
        {rwBitmapColorChromaCb, "rwBitmapColorChromaCb", mixer + 0x2C, Whole(0)},
        {rwFillChanMuxSelect, "rwFillChanMuxSelect", MuxAddress(m_bank, Timer::Fill, m_keyer)},
        {rwKeyChanMuxSelect, "rwKeyChanMuxSelect", MuxAddress(m_bank, Timer::Cut, m_keyer)},
        {chanSelectCtrl_20_26_key, "chanSelectCtrl_20_26_key", keyChannel + 0x20, kStoreRead},
        {chanSelectCtrl_28_2E_key, "chanSelectCtrl_28_2E_key", keyChannel + 0x28, kStoreWrite},
        {chanSelectCtrl_20_26_fill, "chanSelectCtrl_20_26_fill", fillChannel + 0x20, kStoreRead},
        {chanSelectCtrl_28_2E_fill, "chanSelectCtrl_28_2E_fill", fillChannel + 0x28, kStoreWrite},
    });
    return table;
}

std::vector<TLogInOutMap::Child> TLogKey::Children()
{
    // The crosspoints are not listed, so they are set and printed by this class itself.
    return {{&fillMatte, "fillMatte"}, {&borderMatte, "borderMatte"}, {&aka, "aka"}};
}

void TLogKey::InitPointers(const CLogInOutMap& map, int bank, std::uint8_t co)
{
    const int keyer = co - BankCo::Key1;
    // The keyer is tested first, so a wrong co is reported even for a bank without hardware. In
    // both cases the return leaves the crosspoints, the mattes and the colour picker without a
    // setup.
    if (!ASSERT_TEXT(keyer >= 0 && keyer < kKeyersPerBank, "FALSE") || bank >= kEquippedBanks) {
        return;
    }
    // Registers() computes every address from these two, so they have to be set before the bind.
    m_bank = bank;
    m_keyer = keyer;

    fillSrc = MakeCrosspoint(map, board_address::kBankOutputs[bank].fill[keyer], "fillSrc");
    keySrc = MakeCrosspoint(map, board_address::kBankOutputs[bank].key[keyer], "keySrc");
    BindRegisters(map);
    // These two are kept out of the register table, so no preset applies to them. Their addresses
    // depend on the bank alone, which makes them common to its keyers.
    wBitmapWriteData = BusRegister(board_address::Mixer(bank) + 0x60);
    wBitmapWriteAddrOffset = BusRegister(board_address::Mixer(bank) + 0x62);

    // Both mattes get the same bank and keyer; only the type tells them apart.
    fillMatte.InitPointers(map, bank, co, TLogMeMatte::kFillType);
    borderMatte.InitPointers(map, bank, co, TLogMeMatte::kBorderType);
    aka.InitPointers(map, bank, co);
}

void TLogKey::SetToDefault()
{
    // The base class deals with the table first; the sources follow because the multiplexer words
    // have no preset there.
    TLogInOutMap::SetToDefault();
    SetFillSrc(kBlackInput, false);
    SetKeySrc(kBlackInput, false);
}

// With fromStore the fill comes from the channel store, whose contents move on only while its
// writeEnable is 1.
void TLogKey::SetFillSrc(EVideoInputNumber input, bool fromStore)
{
    SelectChannelSource(input, fromStore, *rwFillChanMuxSelect, fillSrc.get());
}

void TLogKey::SetKeySrc(EVideoInputNumber input, bool fromStore)
{
    SelectChannelSource(input, fromStore, *rwKeyChanMuxSelect, keySrc.get());
}

// Prints the parts one by one instead of calling the base class, so that the two unbuffered
// registers come directly after the keyer's own and before the children.
void TLogKey::PrintState(FILE* file)
{
    PrintCrosspoint(file, fillSrc.get(), "fillSrc            :");
    PrintCrosspoint(file, keySrc.get(), "keySrc             :");
    PrintRegisters(file, Registers());
    PrintUnbuffered(file, "wBitmapWriteData", kColumn, wBitmapWriteData);
    PrintUnbuffered(file, "wBitmapWriteAddrOffset", kColumn, wBitmapWriteAddrOffset);
    for (const Child& child : Children()) {
        child.node->PrintState(file);
    }
}

}  // namespace mixer
