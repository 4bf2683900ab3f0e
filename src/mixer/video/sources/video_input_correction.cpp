// The colour correction keywords of a video input.
#include "mixer/video/sources/video_input.h"

#include "mixer/core/actuation/keyword_values.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// A correction knob has no detent.
Analog Level(Le<std::int16_t>& member, Range range = kBipolar, std::int16_t def = 0)
{
    // The defaults suit a level that is neutral at 0. White and gain pass kUnipolar and their own
    // neutral value instead.
    return Analog{member, range, def}.Unmarked();
}

}  // namespace

// Black, the test pattern and the bank outputs start neutral every time.
void CVideoInput::CheckOrEnforceInitOfCorrection(CVideoObjectMsg& msg) const
{
    // Sources up to IN_COLOR_MATTE keep their correction, except black. Above that limit only
    // virtual inputs do. The init flag is forced on checks alone, so a set on one of the other
    // sources still works until the next check.
    const bool keepsCorrection = (m_tCdCo.co != IN_BLACK && m_tCdCo.co <= IN_COLOR_MATTE) || IsVirtualInput();
    if (msg.bfd.check && !keepsCorrection) {
        msg.bfd.andInit = true;
    }
}

// The common path of the procamp keywords. Uncalibrate is marked along with the changed value
// because its answer is worked out from the whole correction.
void CVideoInput::HandleProcAmp(CVideoObjectMsg& msg, const KeywordValue& value)
{
    // Must come before Handle, which has to receive the message with the init flag already in
    // place.
    CheckOrEnforceInitOfCorrection(msg);
    Handle(msg, value, {.alsoMarks = {InputKeyword::Uncalibrate}, .drive = [this] {
                            AnnounceCorrection(CorrectionChange::ProcAmp);
                        }});
}

void CVideoInput::KwCorrBrightness(CVideoObjectMsg& msg)
{
    HandleProcAmp(msg, Level(ptVidInp->correction.corrBrightness));
}

void CVideoInput::KwCorrContrast(CVideoObjectMsg& msg)
{
    HandleProcAmp(msg, Level(ptVidInp->correction.corrContrast));
}

void CVideoInput::KwCorrSaturation(CVideoObjectMsg& msg)
{
    HandleProcAmp(msg, Level(ptVidInp->correction.corrSaturation));
}

void CVideoInput::KwCorrBalance(CVideoObjectMsg& msg)
{
    HandleProcAmp(msg, Level(ptVidInp->correction.corrBalance));
}

void CVideoInput::KwCorrOff(CVideoObjectMsg& msg)
{
    HandleProcAmp(msg, Flag{ptVidInp->correction.corrColOff});
}

void CVideoInput::KwCorrReset(CVideoObjectMsg& msg)
{
    const auto reset = [this] {
        // Clears the whole record at once, including the uncalibrate byte, so the feedback of each
        // keyword that reads from it is marked by hand.
        ptVidInp->correction = {};
        SetFeedbackBits({InputKeyword::CorrBrightness, InputKeyword::CorrContrast,
                         InputKeyword::CorrSaturation, InputKeyword::CorrBalance, InputKeyword::CorrOff,
                         InputKeyword::Uncalibrate});
    };
    HandleCommand(msg, reset, [this] { AnnounceCorrection(CorrectionChange::ProcAmp); });
}

// There is no set branch: the keyword can be checked and asked for. The answer comes from
// CorrectionIsSet() at the time of asking and not from the stored byte.
void CVideoInput::KwUncalibrate(CVideoObjectMsg& msg)
{
    CheckOrEnforceInitOfCorrection(msg);
    if (msg.bfd.check) {
        msg.result = Flag{ptVidInp->correction.corrUncalibrate}.Check(msg.bfd.andInit);
    }
    if (msg.AnyFeedback()) {
        Answer(msg, ptVidInp->correction.CorrectionIsSet());
    }
}

void CVideoInput::MarkRgb(ERgbCorrColors color, std::initializer_list<RgbItem> items)
{
    for (const RgbItem item : items) {
        SetFeedbackBit(InputRgbKeyword(color, item));
    }
}

// Gain is the input here and stays, so only white is marked. The two methods below mark both.
void CVideoInput::CalculateWhiteFromGain(ERgbCorrColors color)
{
    ptVidInp->rgb.CalculateWhiteFromGain(color);
    MarkRgb(color, {RgbItem::White});
}

void CVideoInput::CalculateGainFromWhite(ERgbCorrColors color)
{
    ptVidInp->rgb.CalculateGainFromWhite(color);
    MarkRgb(color, {RgbItem::White, RgbItem::Gain});
}

void CVideoInput::CheckGainAgainstWhite(ERgbCorrColors color)
{
    ptVidInp->rgb.CheckGainAgainstWhite(color);
    MarkRgb(color, {RgbItem::White, RgbItem::Gain});
}

void CVideoInput::CheckAndDriveColorSynchronization(ERgbCorrColors color)
{
    // The callback runs for a follower and marks black as well as lift, since both report the same
    // member. The announcement is left to the drive step of HandleRgbLevel.
    ptVidInp->rgb.Synchronize(color, DebugsDetail(kDebugInput), [this](ERgbCorrColors follower) {
        MarkRgb(follower, {RgbItem::Black, RgbItem::Lift, RgbItem::Gain, RgbItem::White, RgbItem::Gamma});
    });
}

void CVideoInput::HandleRgbLevel(CVideoObjectMsg& msg, ERgbCorrColors color, const KeywordValue& value,
                                 Step recalculate, Step afterCheck)
{
    // The colour's own white or gain is recalculated first, so that the other colours follow
    // finished values. The step may be empty, as it is for gamma, and synchronization still runs.
    const auto follow = [&] {
        if (recalculate) {
            recalculate();
        }
        CheckAndDriveColorSynchronization(color);
    };
    // The steps capture locals by reference, so they may run only while this call lasts and must
    // not be stored.
    Handle(msg, value,
           {.after = follow,
            .alsoMarks = {InputRgbKeyword(color, RgbItem::Uncalibrate)},
            .afterCheck = afterCheck,
            .drive = [this] { AnnounceCorrection(CorrectionChange::Rgb); }});
}

void CVideoInput::TieInterpolated(Block state, bool live)
{
    if (state.size() < sizeof(_TVidInp)) {
        return;
    }
    // The block is changed in place and need not be the live state. It must hold a _TVidInp; one
    // that is too short was turned away above.
    _TRgbCorr& rgb = reinterpret_cast<_TVidInp*>(state.data())->rgb;
    for (const ERgbCorrColors color : kRgbColors) {
        // The tie stands first in the condition because it must be done for each state. With live
        // in front, a state that is not live would keep a white that does not fit its gain. Only
        // the live one marks feedback.
        if (rgb.TieWhiteToGain(color) && live) {
            MarkRgb(color, {RgbItem::White});
        }
    }
}

void CVideoInput::KwRgbCorrReset(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto reset = [&] {
        ptVidInp->rgb.Reset(color);
        MarkRgb(color, {RgbItem::Lift, RgbItem::White, RgbItem::Gain, RgbItem::Gamma, RgbItem::Uncalibrate});
    };
    // This path does not call the synchronization, unlike the level keywords.
    HandleCommand(msg, reset, [this] { AnnounceCorrection(CorrectionChange::Rgb); });
}

void CVideoInput::KwRgbCorrOn(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    Handle(msg, Flag{ptVidInp->rgb.on[color]},
           {.alsoMarks = {InputRgbKeyword(color, RgbItem::Uncalibrate)},
            .drive = [this] { AnnounceCorrection(CorrectionChange::Rgb); }});
}

// Black and lift set the same value: black keeps white where it is, lift keeps the gain.
void CVideoInput::KwRgbCorrBlack(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto keepWhite = [&] { CalculateGainFromWhite(color); };
    // The check depends on the colour: red derives white from gain, green and blue check gain
    // against white, and green then also starts the synchronization with itself as the leader.
    const auto afterCheck = [&] {
        if (color == RGB_RED) {
            CalculateWhiteFromGain(color);
        } else {
            CheckGainAgainstWhite(color);
        }
        if (color == RGB_GREEN) {
            CheckAndDriveColorSynchronization(color);
        }
    };
    HandleRgbLevel(msg, color, Level(ptVidInp->rgb.lift[color]), keepWhite, afterCheck);
}

void CVideoInput::KwRgbCorrLift(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    // One step serves both set and check: a new lift leaves gain alone and moves white.
    const auto keepGain = [&] { CalculateWhiteFromGain(color); };
    HandleRgbLevel(msg, color, Level(ptVidInp->rgb.lift[color]), keepGain, keepGain);
}

void CVideoInput::KwRgbCorrWhite(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto follow = [&] { CalculateGainFromWhite(color); };
    const auto afterCheck = [&] { CheckGainAgainstWhite(color); };
    // A set uses the unipolar range, while the check of a stored value goes by kStoredWhite.
    HandleRgbLevel(msg, color,
                   Level(ptVidInp->rgb.white[color], kUnipolar, _TRgbCorr::kNeutralWhite)
                       .CheckedAs(_TRgbCorr::kStoredWhite),
                   follow, afterCheck);
}

void CVideoInput::KwRgbCorrGain(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto follow = [&] { CalculateWhiteFromGain(color); };
    // The same step twice: white follows the gain after a set and is derived again after a check.
    HandleRgbLevel(msg, color, Level(ptVidInp->rgb.gain[color], kUnipolar, _TRgbCorr::kNeutralGain), follow,
                   follow);
}

void CVideoInput::KwRgbCorrGamma(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    // Gamma has no part in the relation of lift, white and gain, so there is nothing to
    // recalculate.
    HandleRgbLevel(msg, color, Level(ptVidInp->rgb.gamma[color]), {}, {});
}

void CVideoInput::KwRgbCorrUncalibrate(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    _TRgbCorr& rgb = ptVidInp->rgb;
    if (msg.bfd.check) {
        msg.result = CheckCorrectionBits(rgb.uncalibrate[color], kUncalibrateBits, msg.bfd.andInit);
    }
    if (msg.AnyFeedback()) {
        // Called for its effect on the record, as the result is not used. It must precede the
        // answer, which reads the bits of this colour.
        rgb.CorrectionIsSet();
        Answer(msg, rgb.uncalibrate[color]);
    }
}

void CVideoInput::KwRgbCorrSyncMask(CVideoObjectMsg& msg)
{
    std::uint8_t& mask = ptVidInp->rgb.colorSyncMask;
    if (msg.bfd.check) {
        CheckCorrectionBits(mask, _TRgbCorr::kAllColors, msg.bfd.andInit);
    }
    // Handle stands first so that it runs whatever the debug settings are. A new mask moves no
    // colour by itself here; it counts from the next synchronization on.
    if (Handle(msg, Index{mask, _TRgbCorr::kAllColors}) && m_debugLevel > 2 && Debugs(kDebugInput)) {
        os::printf("%s colorSyncMask=%02x\n", GetName(), mask);
    }
}

}  // namespace mixer
