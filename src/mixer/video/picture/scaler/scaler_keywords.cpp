// A scaler's keywords. A field's row in the field table is all that most of them need.
#include "mixer/video/picture/scaler/scaler.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/keyer/matte/color_matte.h"
#include "mixer/video/picture/scaler/scaler_settings.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

// The highest reset that a message may ask for. The accepted values are 0 to 2, and 0 drives
// nothing.
constexpr int kLastReset = 2;

// Read as a mask of ScalerGroup bits and cut to 16 bits. It takes the place of the mask in the
// message, so it also shows in the answer.
int drvFlags = 0;
SHELL_VARIABLE(drvFlags, "not 0: the groups that a scaler resets, whichever a panel asks for");

int driveYCC = 1;
SHELL_VARIABLE(driveYCC, "0: a scaler drives hue, chroma and luminance one by one, not as a whole colour");

}  // namespace

// Builds the table in three steps: the keywords without a field, then a general handler for each
// field row, then the handlers of fields that need more. A new field works through KwField without
// an entry in this function.
KeywordTable<CScaler> CScaler::MakeKeywordTable()
{
    KeywordTable<CScaler> table{
        {Kw::Null, Setting::None, &CScaler::KwNull},
        {Kw::Reset, Setting::None, &CScaler::KwReset},
        {Kw::SaveSetting, Setting::None, &CScaler::KwSaveSetting},
        {Kw::RecallSetting, Setting::None, &CScaler::KwRecallSetting},
        {Kw::DefaultSetting, Setting::None, &CScaler::KwDefaultSetting},
        {Kw::Last, Setting::None},
    };
    for (const ScalerField& field : ScalerFields()) {
        table.Add({field.keyword, field.setting, &CScaler::KwField});
    }

    // Fields whose message touches more than the one value, reads the converter, or leaves out the
    // usual feedback.
    const std::pair<Kw, KeywordTable<CScaler>::Handler> ownHandlers[] = {
        {Kw::InputVideoStandard, &CScaler::KwVideoStandard},
        {Kw::CurrentInputVideoStandard, &CScaler::KwCurrentInputVideoStandard},
        {Kw::OutputVideoStandard, &CScaler::KwVideoStandard},
        {Kw::AspectRatioConversion, &CScaler::KwAspectRatioConversion},
        {Kw::Zoom, &CScaler::KwUnreportedField},
        {Kw::ZoomAspect, &CScaler::KwUnreportedField},
        {Kw::Pan, &CScaler::KwUnreportedField},
        {Kw::Tilt, &CScaler::KwUnreportedField},
        {Kw::VRefOffset, &CScaler::KwVRefOffset},
        {Kw::HRefOffset, &CScaler::KwHRefOffset},
        {Kw::CropRight, &CScaler::KwCropRight},
        {Kw::CropLeft, &CScaler::KwCropLeft},
        {Kw::CropTop, &CScaler::KwCropTop},
        {Kw::CropBottom, &CScaler::KwCropBottom},
        {Kw::ColorBGNDLimit, &CScaler::KwLimiterField},
        {Kw::ColorBGNDLimitOn, &CScaler::KwLimiterField},
        {Kw::ColorBGNDHue, &CScaler::KwColorBGNDHue},
        {Kw::ColorBGNDChroma, &CScaler::KwColorBGNDChroma},
        {Kw::ColorBGNDLum, &CScaler::KwColorBGNDLum},
        {Kw::ColorBGNDIllegal, &CScaler::KwColorBGNDIllegal},
    };
    // This must follow the loop over the field rows. SettingOf takes the setting that the row has
    // already brought in, and the second Add puts the special handler in place of KwField.
    for (const auto& [keyword, handler] : ownHandlers) {
        table.Add({keyword, table.SettingOf(keyword), handler});
    }
    return table;
}

// The field rows are constant data, so they are ready when this is built during static
// initialisation.
const KeywordTable<CScaler> CScaler::kwFuncScaler = MakeKeywordTable();

void CScaler::TraceHandler(const CVideoObjectMsg& msg) const
{
    const char* name = ScalerFieldOf(msg.keyword).name;
    // Tested first, since this trace alone also shows the byte that came with the message.
    if (msg.Is(Kw::ColorBGNDIllegal)) {
        // The comparison below depends on the order of the keyword numbers: those from
        // ColorBGNDHue on are traced without the "Kw" in front.
        Trace("%s %d\n", name, msg.Reader().U8());
    } else if (Kw{msg.keyword} >= Kw::ColorBGNDHue) {
        Trace("%s\n", name);
    } else {
        Trace("Kw%s\n", name);
    }
}

void CScaler::HandleField(CVideoObjectMsg& msg, HandlerSteps steps)
{
    TraceHandler(msg);
    // A named local, so that it lives until Handle has returned, however the step refers to it.
    const auto driveField = [&] { DriveField(msg.keyword); };
    // A handler that passes its own drive step replaces the plain one and must drive the field
    // itself if that is wanted.
    if (!steps.drive) {
        steps.drive = driveField;
    }
    ScalerFieldOf(msg.keyword).AsValue(Records(), [&](const KeywordValue& value) {
        Handle(msg, value, steps);
    });
}

// A set makes no feedback due; a panel that wants the value asks for it.
void CScaler::KwUnreportedField(CVideoObjectMsg& msg)
{
    TraceHandler(msg);
    ScalerFieldOf(msg.keyword).AsValue(Records(), [&](const KeywordValue& value) {
        // A refused value ends the handler here, with no check, answer or drive.
        if (msg.IsSet() && !value.Apply(msg, m_tCdCo)) {
            return;
        }
        if (msg.bfd.check) {
            msg.result = value.Check(msg.bfd.andInit);
        }
        // Answered after the set and the check, so that the answer carries the value as finally
        // stored.
        value.Answer(msg, *this);
        if (msg.bfd.drive) {
            DriveField(msg.keyword);
        }
    });
}

void CScaler::KwVideoStandard(CVideoObjectMsg& msg)
{
    // Serves the input and the output standard alike. Only an init, and only on the side that
    // SwitcherSide names, goes on to take the system's standard; the other side keeps its default
    // from the table.
    const auto followSystem = [&] {
        if (msg.bfd.andInit && msg.Is(SwitcherSide())) {
            TakeSystemStandard();
        }
    };
    HandleField(msg, {.afterCheck = followSystem});
}

// What the converter measures takes the place of the stored value before any answer goes out.
void CScaler::HandleReadBack(CVideoObjectMsg& msg, Step readBack)
{
    // A plain read has no set or check after which the converter could be asked, so it is asked
    // here. Sets and checks get the same step through `after` and `afterCheck` below.
    if (!msg.IsSet() && !msg.bfd.check) {
        readBack();
    }
    HandleField(msg, {.after = readBack, .afterCheck = readBack});
}

void CScaler::KwCurrentInputVideoStandard(CVideoObjectMsg& msg)
{
    HandleReadBack(
        msg, [this] { m_ptScalerApp->currentInputVideoStandard = m_pcScalerDrv->GetInputVideoStandard(); });
}

void CScaler::KwVRefOffset(CVideoObjectMsg& msg)
{
    // The converter is read only when some feedback is wanted. Otherwise the stored offset stands,
    // so a set without feedback drives the value it brought.
    HandleReadBack(msg, [&] {
        if (msg.AnyFeedback()) {
            m_ptScalerApp->vRefOffset = m_pcScalerDrv->GetVRefOffset();
        }
    });
}

void CScaler::KwHRefOffset(CVideoObjectMsg& msg)
{
    HandleReadBack(msg, [&] {
        if (msg.AnyFeedback()) {
            m_ptScalerApp->hRefOffset = m_pcScalerDrv->GetHRefOffset();
        }
    });
}

// Zoom and panorama refine one conversion, and mean nothing for the next.
void CScaler::KwAspectRatioConversion(CVideoObjectMsg& msg)
{
    // The init gives defaults to the eight fields of the Zoom group, and the marks name the same
    // eight. A row added to that group needs its keyword here too. The conversion has no drive
    // function in its row, so it is driven as a group, together with the fields just reset.
    HandleField(msg, {.after = [this] { CheckOrInit(true, ScalerGroup::Zoom); },
                      .alsoMarks = {Kw::Zoom, Kw::ZoomAspect, Kw::Pan, Kw::Tilt, Kw::PanoramaRight,
                                    Kw::PanoramaLeft, Kw::PanoramaTop, Kw::PanoramaBottom},
                      .drive = [this] { DriveAll(ScalerGroup::Aspect | ScalerGroup::Zoom); }});
}

void CScaler::KwReset(CVideoObjectMsg& msg)
{
    Trace("KwReset\n");
    if (msg.IsSet()) {
        // Apply writes into m_tKwValues.reset, so a later message that drives without setting
        // repeats the last reset.
        if (!Index{m_tKwValues.reset, kLastReset}.Apply(msg, m_tCdCo)) {
            return;
        }
        MarkFeedback(msg);
    }
    Answer(msg, m_tKwValues.reset);
    if (msg.bfd.drive && m_tKwValues.reset != 0) {
        m_pcScalerDrv->DriveReset(m_tKwValues.reset);
    }
}

// Two opposite edges never cross: the one that moves pushes the other back.
void CScaler::HandleCrop(CVideoObjectMsg& msg, Kw opposite)
{
    // Shared by the two steps below: the first records whether the opposite edge was moved, and
    // the second drives that edge only then. The push must therefore run before the drive.
    bool pushed = false;
    const auto pushOpposite = [&] {
        const ScalerField& other = ScalerFieldOf(opposite);
        // The two crops together may not exceed the full range. If that were 1000 and this edge
        // stood at 700, room would be 300: an opposite crop of 400 becomes 300, while 300 or less
        // stays and the edges may just meet.
        const int room = kUnipolar.max - ScalerFieldOf(msg.keyword).Get(Records());
        pushed = other.Get(Records()) > room;
        if (pushed) {
            other.Put(Records(), room);
            SetFeedbackBits({msg.keyword, opposite});
        }
    };
    const auto drive = [&] {
        DriveField(msg.keyword);
        if (pushed) {
            DriveField(opposite);
        }
    };
    // The push also runs after a check, so a stored pair that crosses is corrected and not only
    // one that a panel moves.
    HandleField(msg, {.after = pushOpposite, .alsoAfter = AlsoAfter::AnyCheck, .drive = drive});
}

void CScaler::HandleColor(CVideoObjectMsg& msg, CMatteDriver::EChangedParam changed)
{
    const auto drive = [&] {
        // The matte is driven as a whole by default, so a change that the limiter makes to another
        // part of the colour goes out with it.
        if (driveYCC != 0) {
            DriveMatte();
        } else {
            DriveField(msg.keyword);
        }
    };
    // The limiter is told which part was changed, and runs ahead of the drive so that the limited
    // colour is what goes out.
    HandleField(msg, {.after = [&] { CheckLimiter(changed, false); }, .drive = drive});
}

void CScaler::KwColorBGNDIllegal(CVideoObjectMsg& msg)
{
    const auto driveSuperBlack = [this] {
        // Other legality values drive nothing here. For super black the matte is driven first,
        // while chroma and luminance still hold their old values; then both are set to 0 and
        // reported, so that panels follow.
        if (m_ptScalerOp->colorBgndIllegal == MATTE_SUPER_BLACK) {
            DriveMatte();
            m_ptScalerOp->colorBgndChroma = 0;
            m_ptScalerOp->colorBgndLum = 0;
            SetFeedbackBits({Kw::ColorBGNDChroma, Kw::ColorBGNDLum});
        }
    };
    HandleField(msg, {.drive = driveSuperBlack});
}

void CScaler::KwSaveSetting(CVideoObjectMsg& msg)
{
    // A save needs a set number and a store. Failing that, or if the store refuses the number, the
    // answer repeats the last number that worked.
    const bool named = msg.IsSet() && !msg.data.empty() && m_pSetsStore != nullptr;
    if (named && m_pSetsStore->SaveSettings(msg.data.front(), Records())) {
        m_tKwValues.lastSetNumber = msg.data.front();
        MarkFeedback(msg);
    }
    Answer(msg, m_tKwValues.lastSetNumber);
}

void CScaler::KwRecallSetting(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && m_pSetsStore != nullptr) {
        bool recalled = false;
        // A set holds the two limiter fields as well, so the copy over both records runs inside
        // KeepingLimiter, as the defaults below do.
        KeepingLimiter([&] {
            recalled = !msg.data.empty() && m_pSetsStore->RecallSettings(msg.data.front(), Records());
        });
        if (recalled) {
            m_tKwValues.lastSetNumber = msg.data.front();
            MarkAllFeedback(msg);
        } else {
            // Nothing was copied, so the converter is left alone, but the answer still goes out.
            msg.bfd.drive = false;
        }
    }
    Answer(msg, m_tKwValues.lastSetNumber);
    if (msg.bfd.drive) {
        DriveAll(ScalerGroup::All);
    }
}

void CScaler::KwDefaultSetting(CVideoObjectMsg& msg)
{
    // A reference, so the mask outlives the message. A later message that only drives uses the
    // groups last chosen.
    std::uint16_t& groups = m_tKwValues.defaultMask;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const auto wanted = reader.Read<std::uint16_t>();
        // A message too short for the mask changes nothing and gets no answer.
        if (!reader.Ok()) {
            return;
        }
        // An event is passed on as an absolute value; the other argument classes go through
        // unchanged.
        const EArgClass argClass = msg.argumentClass == AC_EVENT ? AC_ABSOLUTE : msg.argumentClass;
        m_pActuate->WIndex(groups, wanted, argClass, ScalerGroup::All);
        if (drvFlags != 0) {
            groups = static_cast<std::uint16_t>(drvFlags);
        }
        KeepingLimiter([&] { CheckOrInit(true, groups); });
        MarkAllFeedback(msg);
    }
    Answer(msg, groups);
    if (msg.bfd.drive) {
        DriveAll(groups);
    }
}

void CScaler::MarkAllFeedback(const CVideoObjectMsg& msg)
{
    // Recall and default may change many fields at once, so all of them are marked, unless the
    // feedback is meant for one receiver.
    if (!msg.bfd.feedbackUnicast) {
        SetAllFeedbackBits();
    }
}

}  // namespace mixer
