// The client's start-up, the switching of cores, the field tick and what the bank's other objects tell it.
#include "mixer/video/transition/client/transi_core_client.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/transition/client/transi_cores.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;

// The high half of a mainframe type.
constexpr int kFamilyMask = 0xF0;
// Compared with the type after masking: a type of 0x53 gives 0x50 and so belongs to this family
// whatever its low half says.
constexpr int kHdFamily = 0x50;
constexpr int kProductFamily = 0x70;
constexpr int kProductFamily2 = 0x80;

void TraceSwap(const char* text)
{
    if (delayTestPrint != 0) {
        os::printf("%s", text);
    }
}

}  // namespace

CTransiCoreClient::CTransiCoreClient()
    : m_meCtrl(std::make_unique<CMeCtrl>()), m_cores(std::make_unique<TransiCores>())
{
}

// Defaulted here, where the headers of both owned types are included, because unique_ptr needs the
// complete type to delete its object.
CTransiCoreClient::~CTransiCoreClient() = default;

// Uses the bank's existing state record or allocates one, and fails when neither works. The order
// matters: the cores and the tally are given m_param, so it is initialised first, and m_sysConfig
// must be set before StandardCore() and HardwareVersion(), which both ask for the mainframe type.
bool CTransiCoreClient::Init(_TCmdDestObj cmdDest, CVideoState* videoState)
{
    m_cmdDest = cmdDest;
    auto* state = static_cast<_TTransi*>(videoState->GetDataPointer(cmdDest));
    if (state == nullptr) {
        state = videoState->Allocate<_TTransi>(cmdDest);
    }
    if (state == nullptr) {
        return false;
    }

    m_param.Init(cmdDest, state);
    m_cores->Init(cmdDest, &m_param);
    m_sysConfig = CSysConfig::GetInstance();
    m_core = &StandardCore();
    m_param.ActuateMeInterface(m_meCtrl.get(), cmdDest, HardwareVersion());
    m_tally.Init(cmdDest, &m_param);
    m_param.SetCurve({});
    return true;
}

// Without a configuration the family counts as 0, which matches neither value, so the standard set
// of cores is used.
bool CTransiCoreClient::IsMerloMf() const
{
    const int family = m_sysConfig != nullptr ? m_sysConfig->GetMainframeType() & kFamilyMask : 0;
    return family == kProductFamily || family == kProductFamily2;
}

bool CTransiCoreClient::IsHdMf() const
{
    return m_sysConfig != nullptr && (m_sysConfig->GetMainframeType() & kFamilyMask) == kHdFamily;
}

// The families are tested in turn and whatever matches none is Sd: 0x80 gives Family, 0x50 gives
// Hd or, with the option, HdKey4, and a missing configuration gives Sd. The key option is looked
// at for the Hd family alone.
EHwVersion CTransiCoreClient::HardwareVersion() const
{
    if (IsMerloMf()) {
        return EHwVersion::Family;
    }
    if (!IsHdMf()) {
        return EHwVersion::Sd;
    }
    return m_param.GetKey4Option() ? EHwVersion::HdKey4 : EHwVersion::Hd;
}

CTransiCoreAuto* CTransiCoreClient::GetTransiAuto()
{
    return &m_cores->automatic;
}

// This and the three selectors below choose by mainframe family on each call, so nothing needs
// updating when the family becomes known.
CTransiCore& CTransiCoreClient::StandardCore()
{
    return IsMerloMf() ? m_cores->mloStandard : m_cores->standard;
}

CTransiCorePreStan& CTransiCoreClient::PreviewCore()
{
    return IsMerloMf() ? m_cores->mloPreStan : m_cores->preStan;
}

CTransiCoreDsk& CTransiCoreClient::DskCore()
{
    return IsMerloMf() ? m_cores->mloDsk : m_cores->dsk;
}

CTransiCore& CTransiCoreClient::BlackPresetCore()
{
    return IsMerloMf() ? m_cores->mloBlackPreset : m_cores->blackPreset;
}

// The core to use when no automatic transition is running.
CTransiCore& CTransiCoreClient::DefaultCore()
{
    return m_param.GetTransitionPreview() != 0 ? PreviewCore() : StandardCore();
}

// False, and no change, for a mode that is not among those honoured.
bool CTransiCoreClient::SwitchCore(ETransiCoreMode mode, Modes honoured)
{
    // The caller lists the modes it is ready to accept at this point; a core may ask for another
    // one, and the request is then dropped.
    if (std::ranges::find(honoured, mode) == honoured.end()) {
        return false;
    }
    m_core = m_cores->OfMode(mode);
    return true;
}

// For an automatic transition that something else has stopped.
void CTransiCoreClient::ReturnToSavedCore()
{
    // While the automatic still runs, its core must stay in place. The exchange empties
    // m_savedCore, so a saved core is restored once and a later call changes nothing.
    if (!m_param.GetAutoRun() && m_savedCore != nullptr) {
        m_core = std::exchange(m_savedCore, nullptr);
    }
}

// No core is saved when one automatic core had replaced another.
void CTransiCoreClient::EndAutomatic()
{
    m_core = m_savedCore != nullptr ? std::exchange(m_savedCore, nullptr) : &DefaultCore();
    // The question goes to the core just restored, not to the one that has finished. MloAutoEnd is
    // the one mode accepted here, and the core it brings in is driven at once.
    if (SwitchCore(m_core->AnalyseAutoModeEnd(), {ETransiCoreMode::MloAutoEnd})) {
        m_core->Drive();
    }
}

// One field's work. Both parts are called in separate statements, so movement in the independent
// components never keeps the active core from being processed.
bool CTransiCoreClient::Process()
{
    const bool componentsMoved = ProcessIndependentComponents();
    const bool moved = m_core->Process();
    // Each step depends on the one before: the reset is tried after a movement, and the automatic
    // is finished when the reset reports true. FinishAutomatic may replace m_core, so the Drive
    // below can go to a different core than the one processed here.
    const bool rebase = moved && m_core->ResetAll() && FinishAutomatic();
    if (!componentsMoved && !moved) {
        return false;
    }
    m_core->Drive();
    // The rebase waits until the new core has been driven with the amounts at which the automatic
    // ended.
    if (rebase) {
        RebaseWholeOnFader();
    }
    return true;
}

bool CTransiCoreClient::ProcessIndependentComponents()
{
    CTransiCoreDsk& dsk = DskCore();
    if (!dsk.Process()) {
        return false;
    }
    // During an automatic the keyer's pending work is discarded without a reset or a swap.
    // Otherwise the swap request has to be read before Clear() wipes it.
    if (m_param.GetAutoRun()) {
        dsk.GetProcessing().Clear();
    } else if (dsk.ResetAll(m_core)) {
        if (dsk.GetProcessing().GetSwapPgmPst()) {
            m_param.SetFeedbackFlag(Kw::PanelSwitchPgmPst);
            DveSwapPgmPst();
        }
        dsk.GetProcessing().Clear();
    }
    return true;
}

// True when the fader, which has not moved, now stands elsewhere than the transition.
bool CTransiCoreClient::FinishAutomatic()
{
    // The swap request and the at-end mark belong to the automatic core, so both are taken from it
    // before EndAutomatic puts another core in m_core. The mark is reset so that the core's next
    // run does not begin with it set.
    SwapAtEndOfMove(*m_core);
    m_core->GetProcessing().Clear();
    const bool atEnd = m_core->GetProcessAtEnd();
    m_core->SetProcessAtEnd(false);
    EndAutomatic();
    return atEnd || m_param.GetLimitFlag() != 0;
}

void CTransiCoreClient::RebaseWholeOnFader()
{
    // The transition value is read first and written back last, so the rebase leaves it where it
    // was, whatever the two calls between do to it.
    const Amount transition = m_param.GetTransition();
    m_core->TransformFaderToTransi();
    m_core->RebaseAtAmount(Comp::Whole);
    m_param.SetTransition(transition);
}

// The crossbar reports the new program source back, which must not abort the transition that asked for it.
void CTransiCoreClient::TriggerSwap()
{
    // The block covers just what is reported before TriggerEvent returns. Afterwards aborting is
    // allowed in any case, whatever the setting was before.
    m_param.SetAllowedToAbort(false);
    TriggerEvent(BankEvent::SwapProgramPreset, 1, 0, 0);
    m_param.SetAllowedToAbort(true);
}

// With a Vov background the swap is not triggered here but left as a request in m_param; otherwise
// it happens at once.
void CTransiCoreClient::DveSwapPgmPst()
{
    if (HasVovBackground()) {
        m_param.SetDveSwapPgmPst(true);
    } else {
        TriggerSwap();
    }
}

bool CTransiCoreClient::HasVovBackground() const
{
    return m_param.GetType(Comp::BgndA) == TransType::Vov || m_param.GetType(Comp::BgndB) == TransType::Vov;
}

// A running loop swaps immediately even with a Vov background; without one the choice is left to
// DveSwapPgmPst. The request itself stays set, so the caller has to clear the processing
// afterwards.
void CTransiCoreClient::SwapAtEndOfMove(CTransiCore& core)
{
    if (!core.GetProcessing().GetSwapPgmPst()) {
        return;
    }
    m_param.SetFeedbackFlag(Kw::PanelSwitchPgmPst);
    if (m_param.GetLoop() != 0 && m_param.GetLoopOn()) {
        TriggerSwap();
    } else {
        DveSwapPgmPst();
    }
}

void CTransiCoreClient::SwapPgmPst(bool presetOn)
{
    TraceSwap("SwapPgmPst 0\n");
    // In these two configurations the request is dropped before anything has been changed.
    if (m_param.IsHalfMeCoupled(HALF_ME_UPSTREAM) || m_param.GetDskOption() == kDskExtension) {
        return;
    }
    m_core->SwapPgmPst(presetOn);
    m_param.SetDelayInactive(true);
    if (m_core->GetProcessing().GetSwapPgmPst()) {
        // DoBgndDelay is called just when a Vov background exists. If it answers other than 0, the
        // swap is left as a request; a 0 falls through to the immediate swap.
        if (HasVovBackground() && DoBgndDelay() != 0) {
            m_param.SetDveSwapPgmPst(true);
        } else {
            TraceSwap("swapPgmPst 2\n");
            TriggerSwap();
        }
    }
    // The request has been dealt with above; left in place, it could be carried out a second time
    // at the end of a later move.
    m_core->GetProcessing().Clear();
    m_core->Drive();
}

// Drives the whole state afresh. The active core falls back to the default one, so an automatic
// core does not stay active across this call, and all flags are set before DriveAll.
void CTransiCoreClient::Drive()
{
    m_param.GetCheckPlausibility()->ClearTypes();
    m_core = &DefaultCore();
    m_tally.InitMeMisc();
    m_param.SetAllFlags();
    // That background's effect amount follows once the loop is on.
    if (m_param.GetRecallCalled() && m_param.GetInterpolate() != 0) {
        int position = TransiEvent::VovComponent + int{Comp::BgndA};
        m_param.GetEventArray().GetPos(position);
    }
    m_core->DriveAll();
}

// Unless a keyword has already done so, the amounts have been written straight into the record by a memory.
void CTransiCoreClient::DriveVcAmount()
{
    // The mark holds for one call: it is cleared here, so the next call takes the amounts over
    // again unless a keyword sets it anew.
    if (m_param.GetAmountForAllComponentsDone()) {
        m_param.SetAmountForAllComponentsDone(false);
    } else {
        TakeOverAmounts();
    }
    m_param.SetMemoInterpolation(true);
    m_core->Drive();
}

void CTransiCoreClient::TakeOverAmounts()
{
    // With this option background A is forced to the full amount and B to the lowest, before the
    // loop below hands the amounts to the core.
    if (m_param.GetDskOption() == kDskExtension) {
        m_param.SetCompAmount(VC_AMOUNT_MAX, Comp::BgndA);
        m_param.SetCompAmount(VC_AMOUNT_MIN, Comp::BgndB);
    }
    // With no type on background A the interpolation is put on B; with a Vov type on A it is put
    // on A. Any other type leaves the setting alone.
    if (m_param.GetType(Comp::BgndA) == TransType::None) {
        m_param.SetInterpolate(Comp::BgndB);
    } else if (TransType::IsVov(m_param.GetType(Comp::BgndA))) {
        m_param.SetInterpolate(Comp::BgndA);
    }
    bool swapped = false;
    // The loop stops short of Whole, which is written separately after all components.
    for (int comp = Comp::BgndA; comp < Comp::Whole; ++comp) {
        m_core->SetAmountForAllComp(comp, swapped);
    }
    // The whole transition's amount moves with the others, but the mixer follows it on its own only when the
    // transition value moves: the program mix is sent the amount that the memory left, as a full drive does.
    m_param.SetCompAmount(m_param.GetCompAmount(Comp::Whole), Comp::Whole);
}

// The caller must read the old state before changing anything and pass it in. Acting on a real
// change alone matters: choosing the default core each time would throw out a running automatic
// core whenever some other setting is touched.
void CTransiCoreClient::FollowTransitionPreview(bool wasOn)
{
    const bool on = m_param.GetTransitionPreview() != 0;
    if (on != wasOn) {
        m_cores->preStan.TransitionPreview(on);
        m_core = &DefaultCore();
    }
}

bool CTransiCoreClient::SetPreview(EPvwMode mode, bool on)
{
    // Read before the core's call, which may switch the transition preview. The Drive comes last
    // so that it reaches the core chosen for the new state.
    const bool wasOn = m_param.GetTransitionPreview() != 0;
    const bool changed = m_core->SetPreview(mode, on);
    FollowTransitionPreview(wasOn);
    m_core->Drive();
    return changed;
}

void CTransiCoreClient::SetPreviewBack(bool wasOn)
{
    if (wasOn) {
        PreviewCore().TransitionPreview(m_param.GetTransitionPreview() != 0);
    }
}

bool CTransiCoreClient::MeSettingsChanged()
{
    const bool wasOn = m_param.GetTransitionPreview() != 0;
    bool changed = m_core->MeSettingsChanged();
    // The operator |= evaluates its right side in every case, so a blocked loop is dropped even
    // when the settings already counted as changed; with || the call would be skipped.
    changed |= m_core->DropBlockedLoop();
    FollowTransitionPreview(wasOn);
    FindHalfMePartner();
    m_core->Drive();
    return changed;
}

// Looks up the coupled half afresh from the current settings. The coupling counts when the option
// is present, the half is coupled to this very bank and the mode lies between downstream and
// moves-only; the partner must also exist and offer the interface.
void CTransiCoreClient::FindHalfMePartner()
{
    const EHalfMeCouple mode = m_param.GetHalfMeCoupledMode();
    const bool coupled = m_param.GetHalfMeOption() && m_param.GetHalfMeCoupledTo() == m_cmdDest.cd &&
                         mode >= HALF_ME_DOWNSTREAM && mode <= HALF_ME_MOVES_ONLY;
    CVideoObject* half = coupled ? FindObject<CVideoObject>({CD_HALF_ME, m_cmdDest.co}) : nullptr;
    m_pcHalfMeCouple =
        half != nullptr ? static_cast<CHalfMeCoupleIfc*>(half->GetInterface(CHalfMeCoupleIfc::kInterfaceId))
                        : nullptr;
    // When any of these conditions fails, the stored bank is reset too, so that the parameters
    // never claim a partner for which there is no pointer.
    if (m_pcHalfMeCouple == nullptr) {
        m_param.SetHalfMeCoupledTo(kNoBank);
    }
}

// The flags are evaluated from the pending processing, so clearing has to come second.
void CTransiCoreClient::ProcessAndClear(CTransiCore& core)
{
    core.ProcessFlags();
    core.GetProcessing().Clear();
}

bool CTransiCoreClient::ProcCrosspointChanged(int bank, int bus)
{
    if (!m_core->ProcCrosspointChanged(bank, bus)) {
        return false;
    }
    ProcessAndClear(*m_core);
    m_core->Drive();
    // The change may have stopped an automatic. The core that handled the change is driven first,
    // and the saved one takes over for the calls that follow.
    ReturnToSavedCore();
    return true;
}

void CTransiCoreClient::ProcAsyncStatus()
{
    m_param.SetProcAsyncStatus();
    m_core->Drive();
}

// Common path of the four wipe settings; the caller passes the setter as a member pointer. The
// wipe number is counted from Wipe1, so Wipe1 + 1 gives 1. A number outside 0 to ceWipeNum - 1 is
// ignored and nothing is driven.
void CTransiCoreClient::SetWipeSetting(WipeSetter setter, _TCmdDestObj wipe, std::uint8_t value)
{
    const int number = wipe.co - TransiCo::Wipe1;
    if (number >= 0 && number < ceWipeNum) {
        (m_param.*setter)(number, value);
        m_core->Drive();
    }
}

void CTransiCoreClient::WipeBorderOn(int, _TCmdDestObj wipe, std::uint8_t on)
{
    SetWipeSetting(&CTransiCoreParam::SetWipeBorderOn, wipe, on);
}

void CTransiCoreClient::WipeVideoInBorderOn(int, _TCmdDestObj wipe, std::uint8_t on)
{
    SetWipeSetting(&CTransiCoreParam::SetWipeVideoInBorderOn, wipe, on);
}

void CTransiCoreClient::WipeDirection(int, _TCmdDestObj wipe, std::uint8_t direction)
{
    SetWipeSetting(&CTransiCoreParam::SetWipeDirection, wipe, direction);
}

void CTransiCoreClient::WipeBorderPolarity(int, _TCmdDestObj wipe, int width)
{
    // The sign alone is passed on: a width of -5 gives 1, while 0 and 12 give 0.
    SetWipeSetting(&CTransiCoreParam::SetWipeBorderPolarity, wipe, width < 0);
}

// Keyers of other banks and objects that map to Master are ignored. The mode is stored before
// drive is tested, so a call with drive 0 still records it and leaves the driving to a later step.
void CTransiCoreClient::SetAdditiveKey(std::uint8_t drive, _TCmdDestObj key, int mode)
{
    const int comp = Comp::OfKeyerCo(key.co);
    if (key.cd == m_cmdDest.cd && comp != Comp::Master && m_param.SetKeyMode(comp, mode) && drive != 0) {
        m_core->Drive();
    }
}

// Unlike the additive mode there is no drive argument: a change that SetSyntheticKey reports is
// driven at once.
void CTransiCoreClient::SetSyntheticKey(_TCmdDestObj key, std::uint8_t fill, std::uint8_t keySource)
{
    const int comp = Comp::OfKeyerCo(key.co);
    if (key.cd == m_cmdDest.cd && comp != Comp::Master && m_param.SetSyntheticKey(comp, fill, keySource)) {
        m_core->Drive();
    }
}

bool CTransiCoreClient::SetDveReturns(bool changed, int receiver)
{
    if (!m_core->SetDveReturns(changed, receiver)) {
        return false;
    }
    m_core->Drive();
    return true;
}

bool CTransiCoreClient::DveHasChanged()
{
    // The external data is refreshed first, so the core judges the change by current values. The
    // drive follows whatever the core answers; the answer goes to the caller alone.
    InitExternalData();
    const bool selected = m_core->DveHasChanged();
    m_core->Drive();
    return selected;
}

// Feedback and driving follow just when the core accepts the change.
void CTransiCoreClient::SetVovOn(std::uint8_t co, std::uint8_t on)
{
    if (m_core->SetVovOn(co, on)) {
        ProcessAndClear(*m_core);
        m_core->Drive();
        SetFeedback();
    }
}

int CTransiCoreClient::SaveExtra(std::span<std::uint8_t> dst)
{
    return m_cores->extra.SaveExtra(dst);
}

int CTransiCoreClient::RecallExtra(ByteSpan src, std::uint16_t options)
{
    const int used = m_cores->extra.RecallExtra(src, options);
    // The order matters: the recalled values are in place before a core is chosen. If they have
    // the transition preview on, the saved core is forgotten so that a later return cannot
    // displace the preview core. The pending work is cleared on the core finally chosen, so
    // nothing from before the recall is carried out on the new state.
    ReturnToSavedCore();
    if (m_param.GetTransitionPreview() != 0) {
        m_savedCore = nullptr;
        m_core = &PreviewCore();
    }
    m_core->GetProcessing().Clear();
    m_param.SetRecallCalled(true);
    return used;
}

// Like saving and recalling, the interpolation and consistency calls go to the extra part and not
// to the active core, so they do not depend on which core is running.
int CTransiCoreClient::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    return m_cores->extra.PrepareInterpolation(interpolator);
}

void CTransiCoreClient::StartInterpolation()
{
    m_cores->extra.StartInterpolation(0);
}

void CTransiCoreClient::EndInterpolation()
{
    m_cores->extra.EndInterpolation();
}

bool CTransiCoreClient::CheckStateDataConsistence(bool defaulted)
{
    return m_cores->extra.CheckStateDataConsistence(defaulted);
}

}  // namespace mixer
