// The transition's keyword table, and the steps that its handlers share. The engine applies a value; the
// handler checks and answers the stored one.
#include "mixer/video/transition/object/transi.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/transition/state/transi_color_keywords.h"

namespace mixer {
namespace {

// In bytes. The offset keywords have a count in front, which their handler tests.
constexpr std::size_t ValueSize(TransiKeyword keyword)
{
    using enum TransiKeyword;
    // Each size is a minimum, since HasValue accepts a longer payload. The three keywords that
    // return 0 pass even with empty data.
    switch (keyword) {
    case SetLimit:
    case SetPrev:
    case AllStop:
        return 0;
    case NextTrans:
    case NextTransBits:
    case TransitionType:
    case TransMethod:
    case Fader:
    case Transition:
    case KeyPriority:
    case KeyPreviewPriority:
    case Limit:
    case CompMiscFunc:
    case CompMiscForward:
        return 2;
    case AutoTime:
    case VCAmount:
        return 3;
    case CompMiscFuncExt:
        return 2 + kMiscExtensions;
    case CombinedFxComponent:
        return VID_COMP_COUNT;
    // A keyword without a case lands here and needs 1 byte, unless it is a colour keyword stored
    // in a word, which needs 2. A new keyword with a wider value therefore needs its own case
    // above, or a payload that is too short would pass.
    default:
        const TransiColorKeyword* color = FindTransiColorKeyword(static_cast<std::uint8_t>(keyword));
        return color != nullptr && color->word != nullptr ? 2 : 1;
    }
}

}  // namespace

// Lists the keywords with a handler of their own first, then appends the colour keywords, which
// share one handler. It is constexpr, so the table is built during compilation.
constexpr KeywordTable<CTransi> CTransi::MakeKeywordTable()
{
    KeywordTable<CTransi> table{
        {Kw::Null, Setting::None, &CTransi::KwNull},
        {Kw::Layered, Setting::Operational, &CTransi::KwLayered},
        {Kw::NextTrans, Setting::None, &CTransi::KwNextTrans},
        {Kw::NextTransBits, Setting::Operational, &CTransi::KwNextTransBits},
        {Kw::TransitionType, Setting::Operational, &CTransi::KwTransitionType},
        {Kw::StartAuto, Setting::None, &CTransi::KwStartAuto},
        {Kw::Cut, Setting::None, &CTransi::KwCut},
        {Kw::TransMethod, Setting::Operational, &CTransi::KwTransMethod},
        {Kw::VFadeVia, Setting::Operational, &CTransi::KwVFadeVia},
        {Kw::TransCurve, Setting::Operational, &CTransi::KwTransCurve},
        {Kw::AutoTime, Setting::Operational, &CTransi::KwAutoTime},
        {Kw::Fader, Setting::Operational, &CTransi::KwFader},
        {Kw::FaderDirection, Setting::Operational, &CTransi::KwFaderDirection},
        {Kw::Transition, Setting::Operational, &CTransi::KwTransition},
        {Kw::VCAmount, Setting::Operational, &CTransi::KwVCAmount},
        {Kw::TransDir, Setting::Operational, &CTransi::KwTransDir},
        {Kw::TransPVW, Setting::Operational, &CTransi::KwTransPVW},
        {Kw::LayerPriority, Setting::Operational, &CTransi::KwLayerPriority},
        {Kw::KeyPriority, Setting::Operational, &CTransi::KwKeyPriority},
        {Kw::Limit, Setting::Operational, &CTransi::KwLimit},
        {Kw::LimitOn, Setting::Operational, &CTransi::KwLimitOn},
        {Kw::FaderActive, Setting::Operational, &CTransi::KwFaderActive},
        {Kw::AllStop, Setting::None, &CTransi::KwAllStop},
        {Kw::PVWMode, Setting::Operational, &CTransi::KwPVWMode},
        {Kw::Countdown, Setting::Operational, &CTransi::KwCountdown},
        {Kw::Extra, Setting::Operational, &CTransi::KwExtra},
        {Kw::Loop, Setting::Operational, &CTransi::KwLoop},
        {Kw::LoopedComp, Setting::Operational, &CTransi::KwLoopedComp},
        {Kw::CompMiscFunc, Setting::Operational, &CTransi::KwCompMiscFunc},
        {Kw::BgndDveDefault, Setting::Operational, &CTransi::KwBgndDveDefault},
        {Kw::SetLimit, Setting::None, &CTransi::KwSetLimit},
        {Kw::SetPrev, Setting::None, &CTransi::KwSetPrev},
        {Kw::CompMiscFuncExt, Setting::Operational, &CTransi::KwCompMiscFuncExt},
        {Kw::NonLayeredKey3, Setting::Operational, &CTransi::KwNonLayeredKey3},
        {Kw::PanelSwitchPgmPst, Setting::None, &CTransi::KwPanelSwitchPgmPst},
        {Kw::CompMiscForward, Setting::Operational, &CTransi::KwCompMiscForward},
        {Kw::Retired37, Setting::Operational},
        {Kw::CombinedFxComponent, Setting::Operational, &CTransi::KWCombinedFxComponent},
        {Kw::KeyPriorityActive, Setting::Operational, &CTransi::KwKeyPriorityActive},
        {Kw::TransOffsetOnline, Setting::Operational, &CTransi::KwTransOffsetOnline},
        {Kw::TransOffsetOffline, Setting::Operational, &CTransi::KwTransOffsetOffline},
        {Kw::OffsetActivate, Setting::Operational, &CTransi::KwOffsetActivate},
        {Kw::CopyOffsetValue, Setting::Operational, &CTransi::KwCopyOffsetValue},
        {Kw::OffsetDirection, Setting::Operational, &CTransi::KwOffsetDirection},
        {Kw::OffsetReverse, Setting::Operational, &CTransi::KwOffsetReverse},
        {Kw::OffsetNReverse, Setting::Operational, &CTransi::KwOffsetNReverse},
        {Kw::Key4NonReturn, Setting::Operational, &CTransi::KwKey4NonReturn},
        {Kw::KeyPreviewPriority, Setting::Operational, &CTransi::KwKeyPreviewPriority},
        {Kw::VisibleComponente, Setting::None, &CTransi::KWVisibleComponente},
        {Kw::EnableMerloMultiMix, Setting::Operational, &CTransi::KwEnableMerloMultiMix},
    };
    // A new row in kTransiColorKeywords gets its table entry here. KwColor finds the same row
    // again through msg.keyword, which is why one handler can serve them all.
    for (const TransiColorKeyword& row : kTransiColorKeywords) {
        table.Add({row.keyword, Setting::Operational, &CTransi::KwColor});
    }
    return table;
}

// constinit requires constant initialisation, so the table is complete before any dynamic
// initialiser could look at it. The build fails if MakeKeywordTable can no longer be evaluated at
// compile time.
constinit const KeywordTable<CTransi> CTransi::kwFuncTransi = MakeKeywordTable();

// Fader needs 2 bytes, for example: a payload of 1 gives false, one of 2 or more gives true. For
// the offset keywords the default size of 1 covers just the count byte, so true says nothing about
// the records behind it.
bool CTransi::HasValue(const CVideoObjectMsg& msg)
{
    return msg.data.size() >= ValueSize(static_cast<Kw>(msg.keyword));
}

// Own marks the keyword through MarkFeedback, Flagged calls SetFeedback, and Both does the two.
void CTransi::Mark(const CVideoObjectMsg& msg, Marks marks)
{
    // With feedbackUnicast set, SetFeedback is skipped, so Flagged then leaves no mark at all.
    if (marks != Marks::Own && !msg.bfd.feedbackUnicast) {
        SetFeedback();
    }
    if (marks != Marks::Flagged) {
        MarkFeedback(msg);
    }
}

// The result of ApplyKeyword is ignored here, so the marks are set even if it reports false.
// KwTransition tests that result itself for this reason.
void CTransi::Apply(CVideoObjectMsg& msg, Marks marks)
{
    if (Applies(msg)) {
        ApplyKeyword(msg);
        Mark(msg, marks);
    }
}

// For keywords that have no stored value to check: a check still gets a definite result, CHK_NONE.
void CTransi::NoCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// Check and answer are independent requests, and a message may carry both. The check comes first
// because it can rewrite the stored value, as with andInit, and the answer has to show what is
// stored afterwards.
void CTransi::CheckAndAnswer(CVideoObjectMsg& msg, const KeywordValue& value)
{
    if (msg.bfd.check) {
        msg.result = value.Check(msg.bfd.andInit);
    }
    if (msg.AnyFeedback()) {
        value.Answer(msg, *this);
    }
}

// The usual course of a handler: apply, check, answer. The caller builds value before Apply runs,
// so a bound computed in the call dates from before the set. A handler whose bounds depend on the
// new state, such as ServeOffsets, has to build its value after Apply.
void CTransi::Serve(CVideoObjectMsg& msg, Marks marks, const KeywordValue& value)
{
    Apply(msg, marks);
    CheckAndAnswer(msg, value);
}

}  // namespace mixer
