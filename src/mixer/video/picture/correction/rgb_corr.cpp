/*
 * Turns an RGB correction record into register words and writes them to the block of one bank bus.
 * SetRgbColorCorrection checks its arguments, has ChooseRecord pick the record of the bus or of
 * its input, and sends the three colours through CalculateWords and WriteColor. If neither record
 * corrects anything, the block is bypassed instead of being loaded with neutral values. The
 * constructor looks the blocks up once, and BlockOf gives access to them for writing and for
 * OnShowState.
 */
#include "mixer/video/picture/correction/rgb_corr.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/sources/video_input.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

// In a bus record's `uncalibrate`: the bus or its input corrects this colour.
constexpr std::uint8_t kAnyCorrects = 0x02;

constexpr int kUnityGain = 1024;
// The largest value of 11 bits. A gain of 2 would be 2 * 1024 = 2048, one too many, and is held
// here.
constexpr int kMaxGain = 2047;
constexpr int kBlackToWhite = 876;
// Keeps the low 11 bits of a negative offset in two's complement.
constexpr int kOffsetMask = 0x7FF;

constexpr int kTraceRegisters = 5;
int rgbCorrTrace = 0;
SHELL_VARIABLE(rgbCorrTrace, "not 0: each RGB correction is printed; above 5, the registers too");

// What a colour that is switched off gets.
struct ColorWords
{
    // A colour that is on, with gain 2047 and gamma and lift 0, comes to the same words: the
    // rounding down in CalculateWords makes its linear gain 1023 too.
    int linearGain = kUnityGain - 1;
    int gammaGain = 0;
    int offset = 0;
    bool gammaPositive = true;
};

struct ColorRegisters
{
    std::uint16_t* linearGain = nullptr;
    std::uint16_t* gammaGain = nullptr;
    std::uint16_t* offset = nullptr;
    std::uint16_t signBit = 0;  // in the control word
};

ColorRegisters RegistersOf(const TLogRgbCorrection& b, ERgbCorrColors color)
{
    using Control = BFD_RGB_COLOR_COR_INIT_control_02;
    // The colour is the index below, so the rows have to stand in the order of ERgbCorrColors.
    const ColorRegisters byColor[] = {
        {b.rwRedGainLinear, b.rwRedGainGamma, b.rwRedOffset, decltype(Control::redGammaSign)::kMask},
        {b.rwGreenGainLinear, b.rwGreenGainGamma, b.rwGreenOffset, decltype(Control::greenGammaSign)::kMask},
        {b.rwBlueGainLinear, b.rwBlueGainGamma, b.rwBlueOffset, decltype(Control::blueGammaSign)::kMask},
    };
    return byColor[color];
}

// The board mixes a linear and a curved path; gamma shares the gain out between them.
ColorWords CalculateWords(const _TRgbCorr& record, ERgbCorrColors color)
{
    if (record.on[color] == 0) {
        return {};
    }
    constexpr double kUnity = 2047.5;
    // Maps -2048 to -1 and 2047 to 1. The half in 2047.5 puts the middle between -1 and 0, so a
    // stored 0 becomes about 0.0002, which counts as positive and is lost when the words are cut
    // to integers.
    const auto bipolar = [](int value) { return static_cast<float>((value - kBipolar.min) / kUnity - 1); };
    const double gain = static_cast<float>(record.gain[color] / kUnity);
    const double gamma = bipolar(record.gamma[color]);
    const double lift = bipolar(record.lift[color]);

    const int linear = static_cast<int>(gain * (1 - std::abs(gamma)) * kUnityGain);
    // Full lift of 2047 gives an offset of 876. The lowest lift gives -876, which the mask turns
    // into 0x494. At gain 4095 and gamma -2048 the curved path comes to 2048 and is cut to 2047.
    // The sign of gamma travels apart, as its gain holds the magnitude alone.
    const ColorWords words{.linearGain = gain >= 2 && gamma <= 0 ? kMaxGain : linear,
                           .gammaGain =
                               std::min(static_cast<int>(std::abs(gamma) * gain * kUnityGain), kMaxGain),
                           .offset = static_cast<int>(lift * kBlackToWhite) & kOffsetMask,
                           .gammaPositive = gamma >= 0};
    if (rgbCorrTrace != 0) {
        os::printf("\n_ColorF=%i, gain=%f, gamma=%f, lift=%f", color, gain, gamma, lift);
        os::printf("\n           gainHW=%04x gammaHW=%04x offsetHW=%04x", words.linearGain, words.gammaGain,
                   words.offset);
    }
    return words;
}

void WriteColor(const TLogRgbCorrection& block, ERgbCorrColors color, ColorWords words)
{
    const ColorRegisters registers = RegistersOf(block, color);
    // The control word is shared by the three colours and also holds the bypass, so it is read and
    // one sign bit changed; a plain write would wipe out the rest. A set bit means a positive
    // gamma.
    std::uint16_t& control = block.init_control_02->word;
    control = words.gammaPositive ? control | registers.signBit : control & ~registers.signBit;
    *registers.linearGain = static_cast<std::uint16_t>(words.linearGain);
    *registers.gammaGain = static_cast<std::uint16_t>(words.gammaGain);
    *registers.offset = static_cast<std::uint16_t>(words.offset);
    if (rgbCorrTrace != 0) {
        os::printf("\n_ColorI=%i, gaHW=%04x, gamHW=%04x, offs=%04x, gamSig%s%01x", color, words.linearGain,
                   words.gammaGain, words.offset, color == RGB_GREEN ? "=" : "", words.gammaPositive);
    }
}

void PrintRecord(const _TRgbCorr& r)
{
    for (const ERgbCorrColors c : kRgbColors) {
        os::printf("\nCOLOR=%i lift=%04x, white=%04x gain=%04x gamma=%04x on=%04x uncal=%04x", c,
                   r.lift[c].Get(), r.white[c].Get(), r.gain[c].Get(), r.gamma[c].Get(), r.on[c],
                   r.uncalibrate[c]);
    }
}

// The record that applies, or null for none.
const _TRgbCorr* ChooseRecord(_TRgbCorr& busRecord, _TRgbCorr* inputRecord)
{
    // Both results hold one bit for each colour, at the colour's own number. With red set on the
    // bus and blue on the input, red and blue are marked in the bus record, but the bus record is
    // returned whole, so blue gets the bus's values.
    const int busColors = busRecord.CorrectionIsSet();
    const int inputColors = CRgbCorr::CorrectionIsSet(inputRecord);
    for (const ERgbCorrColors color : kRgbColors) {
        if (((busColors | inputColors) >> color & 1) != 0) {
            busRecord.uncalibrate[color] |= kAnyCorrects;
        }
    }
    if (busColors != 0) {
        return &busRecord;
    }
    return inputColors != 0 ? inputRecord : nullptr;
}

void PrintBlock(const TLogRgbCorrection* block)
{
    constexpr const char* kLabels[] = {" RED   ", "       GREEN ", "       BLUE  "};
    for (const ERgbCorrColors color : kRgbColors) {
        if (block != nullptr) {
            const ColorRegisters registers = RegistersOf(*block, color);
            os::printf("%sBYP=%01x GAIN=%04x, GAMMA=%04x, GSIGN=%01x, OFFS=%04x", kLabels[color],
                       block->init_control_02->bypass.Get(), *registers.linearGain, *registers.gammaGain,
                       (block->init_control_02->word & registers.signBit) != 0, *registers.offset);
        }
        os::printf("\n");
    }
}

}  // namespace

CRgbCorr::CRgbCorr()
{
    for (std::uint8_t bank = 0; bank < kBankCount; ++bank) {
        m_ptLogRgbCorr[bank] =
            CLogInOutMap::GetInstance()->GetNode<TLogMeRgbCorrection>({bank, kRgbBusCorrectionCo});
    }
}

// Null for a bank whose node was not found, so callers test the result before they use it.
TLogRgbCorrection* CRgbCorr::BlockOf(int bank, int bus) const
{
    return m_ptLogRgbCorr[bank] != nullptr ? m_ptLogRgbCorr[bank]->ForBus(bus) : nullptr;
}

bool CRgbCorr::SetRgbColorCorrection(int bank, ERgbCorrBus bus, _TRgbCorr* record, _TVideoInputNumber source)
{
    // The index test keeps out the aux buses and All. Unlike in CColCorr, a bus out of range is a
    // failure here.
    const bool valid =
        bank >= 0 && bank < kBankCount && IndexOfBus(bus) < kCorrectedBuses && record != nullptr;
    if (!ASSERT_TEXT(valid, "FALSE")) {
        return false;
    }
    CVideoInput* input = FindVideoInput(source.input);
    // A source without an input, or an input without a record, counts as no input correction.
    _TRgbCorr* inputRecord = input != nullptr ? input->GetRgbInpCorrPtr() : nullptr;
    const _TRgbCorr* chosen = ChooseRecord(*record, inputRecord);
    if (rgbCorrTrace != 0) {
        os::printf("\n\n%s state values for CD=%i, BUS=%02x", __func__, bank, IndexOfBus(bus));
        PrintRecord(*record);
        if (inputRecord != nullptr) {
            os::printf("\n%s state values for INPUT=%02x", __func__, source.input);
            PrintRecord(*inputRecord);
        }
        const char* corrector = chosen == record ? "\nBusCorrActive" : "\nInputCorrActive";
        os::printf("%s", chosen != nullptr ? corrector : "\nBypassActive");
    }

    // A missing block is no failure: the status in the bus record is already up to date, and the
    // call returns true.
    if (const TLogRgbCorrection* block = BlockOf(bank, IndexOfBus(bus))) {
        // The bypass is cleared again as soon as a record applies. While it is set, the gains and
        // offsets keep their last values, since nothing else is written.
        block->init_control_02->bypass = chosen == nullptr;
        if (chosen != nullptr) {
            for (const ERgbCorrColors color : kRgbColors) {
                WriteColor(*block, color, CalculateWords(*chosen, color));
            }
        }
    }
    if (rgbCorrTrace > kTraceRegisters) {
        OnShowState();
    }
    return true;
}

bool CRgbCorr::OnShowState()
{
    constexpr const char* kLabels[kCorrectedBuses] = {"PRGM ", "PST  ", "FILL1", "FILL2",
                                                      "FILL3", "FILL4", "UTIL ", "unknown"};
    os::printf("\n---- CRgbCorr :: OnShowState ------------(this=%p)---\n", static_cast<void*>(this));
    // Lists the equipped banks, where the constructor looks up kBankCount of them.
    for (int bank = 0; bank < kEquippedBanks; ++bank) {
        os::printf("\nME=%i:\n", bank);
        for (int bus = 0; bus < kCorrectedBuses; ++bus) {
            os::printf(" %s", kLabels[bus]);
            PrintBlock(BlockOf(bank, bus));
        }
    }
    return true;
}

}  // namespace mixer
