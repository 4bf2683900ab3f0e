// Which core gets a keyword, and what follows when that core has acted.
#include "mixer/video/transition/client/transi_core_client.h"

#include "mixer/video/transition/client/transi_cores.h"
#include "mixer/video/transition/state/transi_color_keywords.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;
using Mode = ETransiCoreMode;

// What ApplyPlainKeyword does once the handler has returned. Each value except DriveAlways takes
// effect only when the handler returned true; DriveAlways drives the bank even after a false.
enum class FollowUp
{
    None,
    Drive,
    DriveAlways,
    Process,
    ProcessAndDrive
};

// The keywords that go to the current core and need nothing of their own.
struct PlainKeyword
{
    Kw keyword;
    bool (CTransiCore::*handler)(CVideoObjectMsg&);
    FollowUp followUp = FollowUp::None;
};

// A row without a third entry ends with its handler: the client then neither processes the core's
// flags nor drives the bank. A new keyword whose handler leaves processing flags behind needs one
// of the Process follow-ups.
constexpr PlainKeyword kPlainKeywords[] = {
    {Kw::TransCurve, &CTransiCore::KwTransCurve},
    {Kw::AutoTime, &CTransiCore::KwSetAutoTime},
    {Kw::FaderDirection, &CTransiCore::KwFaderDirection},
    {Kw::TransDir, &CTransiCore::KwTransDir},
    {Kw::LayerPriority, &CTransiCore::KwLayerPriority},
    {Kw::KeyPriority, &CTransiCore::KwKeyPriority, FollowUp::DriveAlways},
    {Kw::Limit, &CTransiCore::KwLimit, FollowUp::Process},
    {Kw::FaderActive, &CTransiCore::KwFaderActive},
    {Kw::PVWMode, &CTransiCore::KwPVWMode},
    {Kw::Countdown, &CTransiCore::KwCountdown},
    {Kw::Loop, &CTransiCore::KwLoop, FollowUp::Drive},
    {Kw::LoopedComp, &CTransiCore::KwLoopedComp, FollowUp::Drive},
    {Kw::CompMiscFunc, &CTransiCore::KwCompMiscFunc},
    {Kw::SetLimit, &CTransiCore::KwSetLimit, FollowUp::Process},
    {Kw::SetPrev, &CTransiCore::KwSetPrev},
    {Kw::CompMiscFuncExt, &CTransiCore::KwCompMiscFuncExt},
    {Kw::NonLayeredKey3, &CTransiCore::KwNonLayeredKey3, FollowUp::ProcessAndDrive},
    {Kw::PanelSwitchPgmPst, &CTransiCore::KwPanelSwitchPgmPst},
    {Kw::CompMiscForward, &CTransiCore::KwCompMiscForward},
    {Kw::KeyPriorityActive, &CTransiCore::KwKeyPriorityActive, FollowUp::DriveAlways},
    {Kw::TransOffsetOnline, &CTransiCore::KwTransOffset, FollowUp::ProcessAndDrive},
    {Kw::TransOffsetOffline, &CTransiCore::KwTransOffset, FollowUp::ProcessAndDrive},
    {Kw::OffsetActivate, &CTransiCore::KwOffsetActivate},
    {Kw::CopyOffsetValue, &CTransiCore::KwCopyOffsetValue, FollowUp::ProcessAndDrive},
    {Kw::OffsetDirection, &CTransiCore::KwOffsetDirection, FollowUp::ProcessAndDrive},
    {Kw::OffsetReverse, &CTransiCore::KwOffsetReverse, FollowUp::ProcessAndDrive},
    {Kw::OffsetNReverse, &CTransiCore::KwOffsetNReverse, FollowUp::ProcessAndDrive},
    {Kw::Key4NonReturn, &CTransiCore::KwKey4NonReturn, FollowUp::ProcessAndDrive},
    {Kw::KeyPreviewPriority, &CTransiCore::KwKeyPreviewPriority, FollowUp::DriveAlways},
    {Kw::EnableMerloMultiMix, &CTransiCore::KwEnableMerloMultiMix, FollowUp::ProcessAndDrive},
};

}  // namespace

// The client's own rules are searched first, then the colour keywords, then the plain table. A
// keyword entered both here and in the plain table would therefore never reach its plain row. One
// that is found nowhere gives false and changes nothing.
bool CTransiCoreClient::ApplyKeyword(CVideoObjectMsg& msg)
{
    using Client = CTransiCoreClient;
    static constexpr std::pair<Kw, bool (Client::*)(CVideoObjectMsg&)> kOwnRules[] = {
        {Kw::Fader, &Client::KwFader},
        {Kw::Cut, &Client::KwCut},
        {Kw::StartAuto, &Client::KwStartAuto},
        {Kw::Transition, &Client::KwTransition},
        {Kw::VCAmount, &Client::KwVCAmount},
        {Kw::Layered, &Client::KwLayered},
        {Kw::NextTrans, &Client::KwNextTransition},
        {Kw::NextTransBits, &Client::KwNextTransitionBits},
        {Kw::TransitionType, &Client::KwTransitionType},
        {Kw::TransMethod, &Client::KwTransMethod},
        {Kw::VFadeVia, &Client::KwVFadeVia},
        {Kw::TransPVW, &Client::KwTransPVW},
        {Kw::LimitOn, &Client::KwLimitOn},
        {Kw::AllStop, &Client::KwAllStop},
        {Kw::Extra, &Client::KwExtra},
        {Kw::BgndDveDefault, &Client::KwBgndDveDefault},
    };
    for (const auto& [keyword, handler] : kOwnRules) {
        if (msg.Is(keyword)) {
            return (this->*handler)(msg);
        }
    }
    return FindTransiColorKeyword(msg.keyword) != nullptr ? KwColor(msg) : ApplyPlainKeyword(msg);
}

bool CTransiCoreClient::ApplyPlainKeyword(CVideoObjectMsg& msg)
{
    const auto* row = std::ranges::find(kPlainKeywords, static_cast<Kw>(msg.keyword), &PlainKeyword::keyword);
    if (row == std::end(kPlainKeywords)) {
        return false;
    }
    // Two examples: KeyPriority with a false from the handler still drives the bank, yet the
    // caller gets false. Limit with a true has its flags processed but does not drive.
    const bool acted = (m_core->*row->handler)(msg);
    const FollowUp followUp =
        acted || row->followUp == FollowUp::DriveAlways ? row->followUp : FollowUp::None;
    // Processing comes before driving, so that the bank gets the amounts that result from the
    // keyword.
    if (followUp == FollowUp::Process || followUp == FollowUp::ProcessAndDrive) {
        ProcessAndClear(*m_core);
    }
    if (followUp != FollowUp::None && followUp != FollowUp::Process) {
        m_core->Drive();
    }
    return acted;
}

// Colours have a core of their own, so the current core, which may be in the middle of a
// transition, is neither switched nor processed. The flags to process are those of the colour core
// as well.
bool CTransiCoreClient::KwColor(CVideoObjectMsg& msg)
{
    if (!m_cores->color.KwColor(msg)) {
        return false;
    }
    ProcessAndClear(m_cores->color);
    m_cores->color.Drive();
    return true;
}

// The old core judges which mode the message calls for, and the message is then applied by
// whichever core is current after the switch. Applying it first would leave the setting to the
// core being replaced.
bool CTransiCoreClient::KwLayered(CVideoObjectMsg& msg)
{
    SwitchCore(m_core->AnalyseLayerMode(msg), {Mode::Layer, Mode::PreLay, Mode::Standard, Mode::PreStan});
    return m_core->KwLayer(msg);
}

bool CTransiCoreClient::KwExtra(CVideoObjectMsg& msg)
{
    SwitchCore(m_core->AnalyseExtraMode(msg),
               {Mode::Extra, Mode::Layer, Mode::PreLay, Mode::Standard, Mode::PreStan});
    return m_core->KwExtra(msg);
}

// The preview core decides whether the keyword is accepted, and only then does the current core
// name the mode that follows from it.
bool CTransiCoreClient::KwTransPVW(CVideoObjectMsg& msg)
{
    if (!PreviewCore().KwTransPVW(msg)) {
        return false;
    }
    const Mode mode = m_core->AnalyseTransitionPreviewMode(msg);
    if (SwitchCore(mode, {Mode::Standard, Mode::MloStandard})) {
        // Back in a standard core there is nothing to return to, so the saved core is forgotten.
        // The switches in the other branch keep it.
        m_savedCore = nullptr;
    } else {
        SwitchCore(mode, {Mode::Layer, Mode::PreLay, Mode::PreStan, Mode::MloPreStan});
    }
    m_core->Drive();
    return true;
}

// True while no automatic transition runs and the method of entry 0 is other than Direct.
// Selections and fader moves then go to the black preset core instead of the current one.
bool CTransiCoreClient::IsViaBlackArmed() const
{
    return !m_param.GetAutoRun() && m_param.GetMethod(0) != TransMethod::Direct;
}

// The backgrounds are those of another bank.
bool CTransiCoreClient::LacksBackgrounds() const
{
    // Being coupled upstream counts only once the partner bank is known; a downstream-key
    // extension lacks backgrounds in either case.
    return m_param.GetDskOption() == kDskExtension ||
           (m_pcHalfMeCouple != nullptr && m_param.GetHalfMeCoupledMode() == HALF_ME_UPSTREAM);
}

// Callers fetch the core once and keep the reference through the follow-up. Asking again after the
// keyword could give another core, and the flags would be processed in one that never handled the
// message.
CTransiCore& CTransiCoreClient::SelectingCore()
{
    return IsViaBlackArmed() ? BlackPresetCore() : *m_core;
}

// The type flags must be set before ProcessAndClear, which uses up the core's flags. Set
// afterwards, they would miss this pass and linger until the next one.
void CTransiCoreClient::AfterSelection(CTransiCore& core)
{
    core.GetProcessing().SetTypeSetting();
    core.GetProcessing().SetTypeSend();
    ProcessAndClear(core);
    m_param.SetEventFlag(TransiEvent::FadeStatus);
    m_param.SetFeedbackFlag(Kw::SetPrev);
    core.Drive();
}

bool CTransiCoreClient::KwNextTransition(CVideoObjectMsg& msg)
{
    // The first byte names the component. A background is refused only on the direct path; with a
    // transition via black armed, the black preset core decides.
    const bool refused = !IsViaBlackArmed() && LacksBackgrounds() && Comp::IsBackground(msg.Reader().U8());
    CTransiCore& core = SelectingCore();
    if (refused || !core.KwNextTransition(msg)) {
        return false;
    }
    AfterSelection(core);
    return true;
}

bool CTransiCoreClient::KwNextTransitionBits(CVideoObjectMsg& msg)
{
    // The bits, and the key priority switch if it is there.
    std::array<std::uint8_t, 3> value{};
    // At most three bytes are taken over: a two-byte message stays two bytes long, a longer one is
    // cut to three, and an empty one stays empty.
    const std::size_t size = std::min(msg.data.size(), value.size());
    std::copy_n(msg.data.begin(), size, value.begin());
    if (!IsViaBlackArmed() && LacksBackgrounds()) {
        // Where the single-component keyword is refused outright, here just the background bits
        // fall away and the keys in the same message are still selected. The change is made in the
        // local copy, so the caller's message stays as it was.
        value.front() &= ~Comp::kBackgroundBits;
    }
    CVideoObjectMsg allowed = msg;
    allowed.data = ByteSpan(value).first(size);

    CTransiCore& core = SelectingCore();
    if (!core.KwNextTransitionBits(allowed)) {
        return false;
    }
    AfterSelection(core);
    return true;
}

bool CTransiCoreClient::KwTransitionType(CVideoObjectMsg& msg)
{
    if (!m_core->KwTransitionType(msg)) {
        // Even a refused type marks the core for sending. Nothing is processed at this point, so
        // the mark waits for the next pass over the flags.
        m_core->GetProcessing().SetTypeSend();
        return false;
    }
    m_param.SetFeedbackFlags({Kw::TransitionType, Kw::SetPrev});
    m_core->Drive();
    return true;
}

// The method belongs to the black preset core whichever core is current. A bank that extends
// another's downstream keys refuses it before that core sees the message.
bool CTransiCoreClient::KwTransMethod(CVideoObjectMsg& msg)
{
    if (m_param.GetDskOption() == kDskExtension || !BlackPresetCore().KwTransMethod(msg)) {
        return false;
    }
    BlackPresetCore().Drive();
    return true;
}

bool CTransiCoreClient::KwVFadeVia(CVideoObjectMsg& msg)
{
    if (!BlackPresetCore().KwVFadeVia(msg)) {
        return false;
    }
    BlackPresetCore().Drive();
    return true;
}

bool CTransiCoreClient::KwTransition(CVideoObjectMsg& msg)
{
    if (!m_core->KwTransition(msg)) {
        return false;
    }
    m_core->GetProcessing().SetTypeSend();
    // ProcessFlags rather than ProcessAndClear, because the request to swap must survive until
    // SwapIfAsked has read it. SwapIfAsked then does the clearing, and the bank is driven with
    // program and preset already exchanged.
    m_core->ProcessFlags();
    SwapIfAsked();
    m_core->Drive();
    m_param.SetFeedbackFlag(Kw::VCAmount);
    return true;
}

// Only a swap can follow here. The flags are cleared unprocessed and the bank is not driven by
// this keyword.
bool CTransiCoreClient::KwVCAmount(CVideoObjectMsg& msg)
{
    if (!m_core->KwVCAmount(msg)) {
        return false;
    }
    SwapIfAsked();
    return true;
}

bool CTransiCoreClient::KwLimitOn(CVideoObjectMsg& msg)
{
    if (!m_core->KwLimitOn(msg)) {
        return false;
    }
    m_core->ProcessFlags();
    SwapIfAsked();
    m_core->Drive();
    return true;
}

// Also clears the current core's flags.
void CTransiCoreClient::SwapIfAsked()
{
    if (m_core->GetProcessing().GetSwapPgmPst()) {
        DveSwapPgmPst();
    }
    m_core->GetProcessing().Clear();
}

bool CTransiCoreClient::KwBgndDveDefault(CVideoObjectMsg& msg)
{
    const bool changed = m_core->KwBgndDveDefault(msg);
    if (changed) {
        m_core->Drive();
    }
    // Reported even when nothing changed, so that the sender sees the type in force.
    m_param.SetFeedbackFlag(Kw::TransitionType);
    return changed;
}

bool CTransiCoreClient::KwAllStop(CVideoObjectMsg& msg)
{
    if (!m_core->KwAllStop(msg)) {
        return false;
    }
    // Both values are taken before the flags are processed, since that can move the amounts they
    // are read from. With no limit flag set, the progress is simply VC_AMOUNT_MIN.
    const Amount transition = m_core->TransitionAsStart();
    const Amount progress = m_param.GetLimitFlag() != 0 ? m_core->FadeInAmount(Comp::Whole) : VC_AMOUNT_MIN;
    ProcessAndClear(*m_core);
    if (IsMerloMf()) {
        m_param.SetOnPoint(transition, progress, Comp::Whole);
    }
    m_core->Drive();
    // A saved core means that an automatic transition was stopped. The exchange forgets it in the
    // same step, and the bank goes on with the standard core, not with the saved one. The stopped
    // core has already driven the bank by then.
    if (std::exchange(m_savedCore, nullptr) != nullptr) {
        m_core = &StandardCore();
    }
    return true;
}

}  // namespace mixer
