// The transition object's start-up, its events, and its state in memories.
#include "mixer/video/transition/object/transi.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/operation_phase.h"

namespace mixer {
namespace {

// No amount looks like this, so the next multicast sends every component.
constexpr std::uint16_t kNotSent = 0xFFFF;

// Looks only at the record it is given, so RecallExtra can put the same question to its old copy
// and to the new record. One component of the type between the ends is enough.
bool IsWipeUnderWay(const _TTransi& state, int type)
{
    for (int comp = 0; comp < VID_COMP_COUNT; ++comp) {
        if (state.type[comp] == type && !AtEdgeUnipolar12(state.videoComponentAmount[comp])) {
            return true;
        }
    }
    return false;
}

}  // namespace

CTransi::CTransi()
{
    UseKeywords(kwFuncTransi);
    ForgetSentValues();
    m_lastFaderAmount.fill(kNoFaderAmount);
    for (auto& delay : m_pCutDelay) {
        delay = std::make_unique<CCommandDelay>(this);
    }
    for (PreRoll& preRoll : m_preRoll) {
        preRoll.delay = std::make_unique<CCommandDelay>(this);
    }
}

bool CTransi::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    // The base goes first because it finds the record and sets the address, whose `cd` gives
    // ListenToEvents its bank. Subscribing comes last, so a start that fails here leaves no
    // handlers registered.
    if (!CTransiBase::Init(cdCo, state) || !CTransiCoreClient::Init(cdCo, state)) {
        return false;
    }
    ListenToEvents();
    return true;
}

void CTransi::ListenToEvents()
{
    const unsigned bank = m_tCdCo.cd;
    Listen<&CTransi::Process>(SystemEvent::FieldTick, this);
    Listen<&CTransi::SetAdditiveKey>(bank, BankEvent::AdditiveKey, this);
    Listen<&CTransi::MeSettingsChanged>(bank, BankEvent::SettingsAnnounced, this);
    Listen<&CTransi::SetPreview>(bank, BankEvent::KeyPreview, this);
    Listen<&CTransi::SetLoopOver>(bank, BankEvent::LoopOver, this);
    Listen<&CTransi::WipeVideoInBorderOn>(bank, BankEvent::WipeVideoInBorderOn, this);
    Listen<&CTransi::WipeBorderOn>(bank, BankEvent::WipeBorderOn, this);
    Listen<&CTransi::WipeBorderPolarity>(bank, BankEvent::WipeBorderWidth, this);
    Listen<&CTransi::WipeDirection>(bank, BankEvent::WipeDirection, this);
    Listen<&CTransi::SetSyntheticKey>(bank, BankEvent::KeyModeDriven, this);
    Listen<&CTransi::SetEnvSettingsCopy>(SystemEvent::EnvSettingsAnnounced, this);
    Listen<&CTransi::ProcAsyncStatus>(SystemEvent::AsyncStatusChanged, this);
    Listen<&CTransi::CpNormalOpPhase>(SystemEvent::PanelInNormalOperation, this);
}

// A command that is held back goes to the coupled banks when it arrives, and they hold it themselves.
void CTransi::ParseMessage(CVideoObjectMsg& msg)
{
    CVideoObject::ParseMessage(msg);
    DoMeCouple(msg);
}

void CTransi::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    CVideoObject::OnUnsupportedKeyword(msg);
}

void* CTransi::GetInterface(int number)
{
    // With several bases, each cast may move the pointer to the part asked for. The void pointer
    // then loses its type, so the caller has to cast it back to exactly the interface that the
    // number names.
    switch (number) {
    case CDveTransiIfc::kInterfaceId:
        return static_cast<CDveTransiIfc*>(this);
    case CVovTransiIfc::kInterfaceId:
        return static_cast<CVovTransiIfc*>(this);
    case CHalfMeCoupleIfc::kInterfaceId:
        return static_cast<CHalfMeCoupleIfc*>(this);
    default:
        return nullptr;
    }
}

void CTransi::DriveState()
{
    AnnounceLayering();
    Drive();
}

bool CTransi::CheckStateDataConsistence(bool defaulted)
{
    return CTransiCoreClient::CheckStateDataConsistence(defaulted);
}

void CTransi::TriggerEvent(BankEvent event, int a, int b, int c)
{
    // Until Init has set the manager, an event is dropped.
    if (m_pcEventManager != nullptr) {
        m_pcEventManager->TriggerEvent(static_cast<int>(event), a, b, c);
    }
}

void CTransi::AnnounceLayering()
{
    TriggerEvent(BankEvent::LayeredOnChanged, 1, 0, m_ptTransi->nonLayeredKey3);
}

void CTransi::AnnouncePreview()
{
    // The first value is 0 up to and including the consistency check phase, and 1 in later phases.
    TriggerEvent(BankEvent::TransitionPreview, operationPhase > OP_CHECK_DATA_CONSISTENCE,
                 m_ptTransi->thePvwMode, 0);
}

void CTransi::SetFeedback()
{
    DrainFlags(GetKwFlag(), [this](int keyword) { SetFeedbackBit(keyword); });
}

void CTransi::ForgetSentValues()
{
    m_lastSentPosition.fill(kNotSent);
    m_lastSentPreview.fill(kNotSent);
}

void CTransi::Process()
{
    // Only a tick for which the engine returns true marks feedback, so the other ticks cause no
    // messages from here.
    if (CTransiCoreClient::Process()) {
        SetFeedback();
        SetFeedbackBits({Kw::Countdown, Kw::VCAmount, Kw::Transition});
    }
}

void CTransi::MeSettingsChanged()
{
    if (CTransiCoreClient::MeSettingsChanged()) {
        AnnouncePreview();
        SetFeedback();
    }
    // The cut delays get the field dominance on each announcement, even when the engine has
    // returned false above.
    for (const auto& delay : m_pCutDelay) {
        delay->SetFieldDominancePreset(m_param.GetResourceHandler()->GetFieldDominace());
    }
}

void CTransi::SetPreview(int, EPvwMode mode, std::uint8_t on)
{
    // A change that the engine turns down is neither announced nor passed to the coupled bank.
    if (!CTransiCoreClient::SetPreview(mode, on != 0)) {
        return;
    }
    AnnouncePreview();
    if (m_pcHalfMeCouple != nullptr) {
        m_pcHalfMeCouple->SetCoupledPreview(mode, on != 0);
    }
    SetFeedback();
}

void CTransi::SetLoopOver(int changed)
{
    if (changed != 0) {
        SetDveReturns(false, 0);
        SetFeedback();
    }
}

void CTransi::SetEnvSettingsCopy(_TCmdDestObj object, const void* settings)
{
    // Settings of other objects are ignored. The pointer is tested only for null and its contents
    // are not read.
    if (object.cd == kDveCd) {
        SetDveReturns(settings != nullptr, object.co);
    }
}

void CTransi::CpNormalOpPhase()
{
    if (!IsMerloMf()) {
        return;
    }
    SetFeedbackBits({Kw::VisibleComponente, Kw::VCAmount});
    if (m_pcHalfMeCouple != nullptr) {
        SetFeedbackBit(Kw::NextTransBits);
    }
    // Without this, AnswerAmounts would hold back values equal to the last ones sent, and a panel
    // that has just come up would not get them.
    ForgetSentValues();
}

void CTransi::SwapPgmPst(bool presetOn)
{
    CTransiCoreClient::SwapPgmPst(presetOn);
    SetFeedback();
}

void CTransi::ProcCrosspointChanged(int bank, int bus, int /*source*/)
{
    // Bus switches in the phases up to the drive of environment and application are ignored, so
    // they cannot abort a transition then.
    if (operationPhase > OP_DRIVE_ENVIR_AND_APPLI && CTransiCoreClient::ProcCrosspointChanged(bank, bus)) {
        SetFeedback();
    }
}

int CTransi::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    return CTransiCoreClient::PrepareInterpolation(interpolator);
}

int CTransi::RecallExtra(ByteSpan src, std::uint16_t options)
{
    // A full copy, because RecallBlock overwrites the record in place and the wipe test at the end
    // needs the state from before.
    const _TTransi before = *m_ptTransi;
    const int size = RecallBlock(src, WritableBytesOf(*m_ptTransi), kNoFill);
    const int used = CTransiCoreClient::RecallExtra(src.first(size), options);

    // Feedback flagged so far is dropped and Null is marked instead. Clearing after the client's
    // recall also removes what that call has flagged.
    GetKwFlag().ResetAllBits();
    SetFeedbackBit(Kw::Null);
    if (IsMerloMf()) {
        SetFeedbackBits({Kw::VisibleComponente, Kw::VCAmount});
    }
    ForgetSentValues();

    // Example: a Wipe1 component was halfway, and the recalled record has it at an end or with
    // another type, so Wipe1 is released. If any Wipe1 component is halfway in the new record too,
    // the flag is left alone.
    const auto wipeEnded = [&](int type) {
        return IsWipeUnderWay(before, type) && !IsWipeUnderWay(*m_ptTransi, type);
    };
    if (wipeEnded(TransType::Wipe1)) {
        m_param.SetStatusFlagWipe1(WipeFlag::Release);
    }
    if (wipeEnded(TransType::Wipe2)) {
        m_param.SetStatusFlagWipe2(WipeFlag::Release);
    }
    return used;
}

int CTransi::CheckExtra(Block stored, bool init)
{
    // A block of the present layout is checked directly. An old one is widened in a local record
    // first, since the check works on a whole _TTransi.
    if (!HasOldTransiLayout(stored.size())) {
        return CheckBlock(stored, m_ptTransi, init, 0);
    }
    _TTransi widened;
    std::ranges::copy(stored, WritableBytesOf(widened).begin());
    WidenOldTransiRecord(widened, stored.size());
    const int findings = CheckBlock(WritableBytesOf(widened), m_ptTransi, init, 0);
    // The corrected values go back in the block's own layout, so the caller's block keeps its
    // size.
    WriteBackTransiRecord(widened, stored);
    return findings;
}

}  // namespace mixer
