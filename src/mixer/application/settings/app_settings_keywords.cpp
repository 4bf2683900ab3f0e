// The keywords of the settings that hold for a whole application.
#include "mixer/application/settings/app_settings.h"

#include "mixer/application/settings/crossbar_ifc.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

// Handles the keywords that change the application's settings, by describing each value and its
// range and leaving the common work to Handle. HandleSetting stands in between and drops sets
// while no application runs; HandleEnable and HandleCrop build on it for switches and crop edges.
// Multimix and the coupling of the half bank can first raise a warning dialog at the sender.
// Coupling mode and coupled bank depend on each other, so each of their handlers corrects the
// other field after a change.
constexpr std::uint8_t kWarningDialog = 1;
constexpr int kLastFieldDominance = 2;
constexpr int kDominantFirstField = 1;

// The half bank is addressed by the number that equals the bank count.
constexpr std::uint8_t kHalfBank = kBankCount;

// In modes 1 to 3 the half bank is part of another bank, and so needs one.
constexpr std::uint8_t kUncoupled = 0;
constexpr std::uint8_t kFirstCoupledMode = 1;
constexpr std::uint8_t kHalfBankFeedsOther = 2;
constexpr std::uint8_t kLastCoupledMode = 3;
// Mode 4 is a valid choice too, but lies outside the range that NeedsBank tests, so it is allowed
// with or without a bank.
constexpr std::uint8_t kCoupleModes[] = {0, 1, 2, 3, 4};

constexpr bool NeedsBank(std::uint8_t mode)
{
    return mode >= kFirstCoupledMode && mode <= kLastCoupledMode;
}

// These are the limits for the positive edges, right and top. Left and bottom use the same numbers
// mirrored.
constexpr CropLimits kCrop4To3Width{3.5F, 4.16F};
constexpr CropLimits kCrop4To3Height{2.5F, 3.05F};
constexpr CropLimits kCrop16To9Width{15.5F, 16.5F};
constexpr CropLimits kCrop16To9Height{8.5F, 9.08F};
// A knob turn of 512 steps moves an edge by 0.5.
constexpr float kCropStepsPerUnit = 1024;

// Negates both limits but keeps their roles: {3.5, 4.16} becomes {-3.5, -4.16}, so the default is
// still the outer one. The inner limit is then the larger number, which HandleCrop sorts out.
constexpr CropLimits Mirrored(CropLimits limits)
{
    return {-limits.inner, -limits.outer};
}

}  // namespace

// An application that is not running only answers.
void CAppSettings::HandleSetting(CVideoObjectMsg& msg, const KeywordValue& value, const HandlerSteps& steps)
{
    // Messages that are not sets pass in any case, so reads and checks work without a name. A set
    // without a running application ends here, before Handle.
    if (!msg.IsSet() || IsRunning()) {
        Handle(msg, value, steps);
    }
}

// Outside control is switched on again at every start.
void CAppSettings::HandleEnable(CVideoObjectMsg& msg, std::uint8_t& enable)
{
    // Returns before HandleSetting, so a check switches the flag on whether or not initialisation
    // was asked for.
    if (msg.bfd.check) {
        enable = 1;
        return;
    }
    HandleSetting(msg, Flag{enable});
}

void CAppSettings::KwGpiEnable(CVideoObjectMsg& msg)
{
    HandleEnable(msg, ptAppSet->GpiEnable);
}

void CAppSettings::KwEditEnable(CVideoObjectMsg& msg)
{
    HandleEnable(msg, ptAppSet->EditEnable);
}

void CAppSettings::KwVtrEnable(CVideoObjectMsg& msg)
{
    HandleEnable(msg, ptAppSet->VtrEnable);
}

void CAppSettings::KwGpoEnable(CVideoObjectMsg& msg)
{
    HandleEnable(msg, ptAppSet->GpoEnable);
}

void CAppSettings::KwAuxCPEnable(CVideoObjectMsg& msg)
{
    HandleEnable(msg, ptAppSet->AuxEnable);
}

void CAppSettings::KwColorLimit(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Analog{ptAppSet->ColorLimit, kUnipolar, kUnipolar.max}.Unmarked());
}

void CAppSettings::KwColLimitOn(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->ColorLimitOn, true});
}

void CAppSettings::KwFieldDominance(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Index{ptAppSet->FieldDominance, kLastFieldDominance, kDominantFirstField});
}

void CAppSettings::KwFormat16To9(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->Format16To9});
}

void CAppSettings::KwAuxPvwBus(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Index{ptAppSet->AuxPvwBus, ptAppSet->auxBus.size()});
}

void CAppSettings::KwAuxPvwMode(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->AuxPvwMode});
}

void CAppSettings::KwVIntervalBlack(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->VIntervalBlack});
}

void CAppSettings::KwReplaceAsync(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->ReplaceAsync});
}

void CAppSettings::KwAkaColor(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Index{ptAppSet->AkaAutoColor, 1});
}

void CAppSettings::KwAkaMode(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Index{ptAppSet->AkaAlignMode, 1});
}

void CAppSettings::KwKeyMemoryAutoSave(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->KeyMemoryAutoSave, true});
}

void CAppSettings::KwDskOptionEnable(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{ptAppSet->DskOptionEnable});
}

void CAppSettings::KwProductionCrop4To3Left(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop4To3.Left, Mirrored(kCrop4To3Width));
}

void CAppSettings::KwProductionCrop4To3Right(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop4To3.Right, kCrop4To3Width);
}

void CAppSettings::KwProductionCrop4To3Top(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop4To3.Top, kCrop4To3Height);
}

void CAppSettings::KwProductionCrop4To3Bottom(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop4To3.Bottom, Mirrored(kCrop4To3Height));
}

void CAppSettings::KwProductionCrop16To9Left(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop16To9.Left, Mirrored(kCrop16To9Width));
}

void CAppSettings::KwProductionCrop16To9Right(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop16To9.Right, kCrop16To9Width);
}

void CAppSettings::KwProductionCrop16To9Top(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop16To9.Top, kCrop16To9Height);
}

void CAppSettings::KwProductionCrop16To9Bottom(CVideoObjectMsg& msg)
{
    HandleCrop(msg, ptAppSet->ProductionCrop16To9.Bottom, Mirrored(kCrop16To9Height));
}

void CAppSettings::KwMerloMultiMixMode(CVideoObjectMsg& msg)
{
    // While the mode is on, a set only brings up the question, with the original command attached
    // to the choice. Once a dialog is up, IsDialogOff is false and a set goes on to HandleSetting.
    // With the mode off there is nothing to lose and no question.
    if (Applies(msg) && CWarningDialog::IsDialogOff() && GetMerloMultiMixMode()) {
        m_dialog.New(kWarningDialog, "WARNING!", "Disable Multimix",
                     "Disable Multimix will drop off all keyers and show PGM source as background only! Do "
                     "you really want to continue?");
        m_dialog.AddChoice("Disable", "...and drop off keyers", msg.command);
        m_dialog.Execute(msg.senderAddr.sin_addr.s_addr);
        return;
    }
    // The mode never outlives a check.
    msg.bfd.andInit |= msg.bfd.check;
    HandleSetting(msg, Flag{ptAppSet->MerloMultiMixMode});
}

// The value is a mask and the new bits: one word each for the low half only, or two each.
void CAppSettings::KwVIntervalBlackHD(CVideoObjectMsg& msg)
{
    auto& words = ptAppSet->VIntervalBlackHD;
    if (Applies(msg)) {
        ByteReader reader = msg.Reader();
        // Eight bytes are one mask and one word of bits; otherwise four words are read, both masks
        // before both words of bits. The braces guarantee reading from left to right. In the short
        // form the high mask is 0, which leaves the high word as it is.
        const bool lowOnly = reader.Remaining() == 2 * sizeof(std::uint32_t);
        const std::uint32_t masks[] = {reader.U32(), lowOnly ? 0 : reader.U32()};
        const std::uint32_t bits[] = {reader.U32(), lowOnly ? 0 : reader.U32()};
        // A value that is too short changes neither word and gets no answer.
        if (!reader.Ok()) {
            return;
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Only bits under the mask change: with word 0xFF, mask 0x0F and bits 0x05 the result
            // is 0xF5. Bits sent outside the mask are ignored.
            words[i] = (words[i] & ~masks[i]) | (bits[i] & masks[i]);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Has the layout of a full set with all mask bits on, so that both words count as a whole.
    Answer(msg, UINT32_MAX, UINT32_MAX, words);
}

bool CAppSettings::CheckCoupledMode(std::uint8_t mode, std::uint8_t bank)
{
    auto* halfBank = FindObject<CCrossbarIfc>({kHalfBank, BankCo::Crossbar});
    // True means no objection, not that the mode exists: without a bank, a half bank or a coupling
    // there is nothing to test, and a mode above 4 is left for the list of choices to turn down.
    if (bank == kNoBank || halfBank == nullptr || mode == kUncoupled || mode >= std::size(kCoupleModes)) {
        return true;
    }
    // The crossbar that receives the other's picture has to judge the reentry. In mode 2 that is
    // the one of the other bank, in modes 1, 3 and 4 that of the half bank.
    auto* fed = mode == kHalfBankFeedsOther ? FindObject<CCrossbarIfc>({bank, BankCo::Crossbar}) : halfBank;
    return fed == nullptr || fed->IsCoupledModeValid(mode, bank);
}

bool CAppSettings::MayCouple(const CVideoObjectMsg& msg, std::uint8_t mode, std::uint8_t bank,
                             const char* refusal)
{
    // Reads, checks and sets without a running application pass without a test, so the callers may
    // hand in a byte from a message that carries none.
    if (!Applies(msg) || CheckCoupledMode(mode, bank)) {
        return true;
    }
    m_dialog.New(kWarningDialog, "WARNING!", "Coupled HalfMe", refusal);
    m_dialog.Execute(msg.senderAddr.sin_addr.s_addr);
    return false;
}

void CAppSettings::KwHalfMeCoupleMode(CVideoObjectMsg& msg)
{
    const auto findBank = [this] {
        // A mode from 1 to 3 without a bank would break the rule above, so a bank is filled in. It
        // is written straight to the record, hence the feedback bit for the other keyword.
        if (NeedsBank(ptAppSet->HalfMeCoupleMode) && ptAppSet->HalfMeCoupledTo == kNoBank) {
            ptAppSet->HalfMeCoupledTo = Cd::PP;
            SetFeedbackBit(AppSettingsKeyword::HalfMeCoupledTo);
        }
    };
    const bool allowed = MayCouple(msg, msg.Reader().U8(), ptAppSet->HalfMeCoupledTo,
                                   "The Me cannot be switch into the reqiured mode, because of a reentry");
    HandleSetting(msg, Choice{ptAppSet->HalfMeCoupleMode, kCoupleModes},
                  {.settable = allowed, .after = findBank});
}

void CAppSettings::KwHalfMeCoupledTo(CVideoObjectMsg& msg)
{
    const auto matchMode = [this] {
        std::uint8_t& mode = ptAppSet->HalfMeCoupleMode;
        const bool hasBank = ptAppSet->HalfMeCoupledTo != kNoBank;
        // With a bank, mode 0 becomes 1; without one, modes 1 to 3 become 0. Everything else
        // stays: mode 2 survives a change of bank, and mode 4 survives the loss of it.
        if (hasBank ? mode == kUncoupled : NeedsBank(mode)) {
            mode = hasBank ? kFirstCoupledMode : kUncoupled;
            SetFeedbackBit(AppSettingsKeyword::HalfMeCoupleMode);
        }
    };
    const bool allowed = MayCouple(msg, ptAppSet->HalfMeCoupleMode, msg.Reader().U8(),
                                   "The Me cannot be coupled to the HalfMe, because of a reentry");
    HandleSetting(msg, Index{ptAppSet->HalfMeCoupledTo, kNoBank, kNoBank}.Wrapping(),
                  {.settable = allowed, .after = matchMode});
}

// A set carries a float, a step the 16-bit turn of a knob.
void CAppSettings::HandleCrop(CVideoObjectMsg& msg, Le<float>& edge, CropLimits limits)
{
    // Sorts mirrored limits: {-3.5, -4.16} gives low -4.16 and high -3.5. std::minmax returns
    // references, which is fine for the members of a parameter but would not be for temporaries.
    const auto [low, high] = std::minmax(limits.inner, limits.outer);
    const auto move = [&, low = low, high = high] {
        ByteReader reader = msg.Reader();
        // Starts from the present edge, so steps add to it, and a class that is neither absolute
        // nor a step keeps it. At 4.0 on the right 4:3 edge, 512 steps ask for 4.5 and the clamp
        // makes it 4.16.
        float wanted = edge;
        if (msg.argumentClass == AC_ABSOLUTE) {
            wanted = reader.F32();
        } else if (IsStepClass(msg.argumentClass)) {
            std::int16_t steps = 0;
            m_pActuate->Analog({.sender = &msg.senderAddr}, steps, reader.I16(), AC_ABSOLUTE, kBipolar,
                               {.mark = msg.Is(AppSettingsKeyword::ProductionCrop4To3Right)});
            wanted += static_cast<float>(steps) / kCropStepsPerUnit;
        }
        // A value that is too short leaves the edge alone. The test for NaN further down is needed
        // because std::clamp would let NaN through, as all its comparisons are false.
        if (!reader.Ok()) {
            return;
        }
        // What is not a number at all is taken as the lower limit.
        edge = std::isnan(wanted) ? low : std::clamp(wanted, low, high);
    };
    // The outer limit is passed separately as the default, since after sorting it is the high one
    // for right and top but the low one for left and bottom.
    HandleSetting(msg, Real{edge, low, high, limits.outer}, {.set = move});
}

}  // namespace mixer
