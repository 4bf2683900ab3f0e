// The effect loop: which layers of the bank leave for an effect device and come back, and the streams by
// which aux buses and DVx channels ask for them.
#include "mixer/video/transition/core/transi_core.h"

#include "mixer/base/logging/debug_output.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;

// The background, then one for each key priority.
constexpr int kLayerCount = 1 + KEY_COUNT;
// Compared both with a stream's input keyword and with the `mode` of SetFxStream; a match picks
// the key send output.
constexpr std::uint8_t kKeySignal = 2;
constexpr std::uint32_t kStreamTraceLevel = 2;

int gFxSet = 1;
SHELL_VARIABLE(gFxSet, "0: a newly loaded effect does not choose the looped components");

bool IsBackgroundStream(const CFxStream& stream)
{
    return stream.GetInputCo() == BankCo::Crossbar;
}

// Master for a source that is no layer of the bank.
int ComponentOf(const CFxStream& stream)
{
    // The two kinds of stream name their component differently: a background stream by its input
    // keyword, any other by its input co.
    if (IsBackgroundStream(stream)) {
        return Comp::IsBackground(stream.GetInputKw()) ? stream.GetInputKw() : int{Comp::Master};
    }
    return Comp::OfKeyerCo(stream.GetInputCo());
}

// Layer 0 is the background, and a keyer lies at 1 plus its priority. The modulo keeps the result
// a valid index into arrays of kLayerCount: priority KEY_COUNT - 1 gives the last entry, and
// KEY_COUNT would wrap to 1.
int LayerOf(const CTransiCoreParam& param, int comp)
{
    return Comp::IsKeyer(comp) ? 1 + param.GetKeyerPri(Comp::KeyerOf(comp)) % KEY_COUNT : 0;
}

}  // namespace

// Both ends of the range are included.
bool CTransiCore::HasFx(int first, int last) const
{
    for (int comp = first; comp <= last; ++comp) {
        if (m_param->GetFxComponent(comp) != 0) {
            return true;
        }
    }
    return false;
}

bool CTransiCore::IsFxLoopAvailable() const
{
    return Resources().IsFxLooped() || Resources().GetDveFxLoop() == RECEIVER_EFFECTS_PROCESSOR_LOOP;
}

// Clears both loop states: the loop switch, and whether the loop is closed at this moment.
// CheckVovLoop and CheckLoop may set the second apart from the first.
void CTransiCore::SwitchLoopOff()
{
    m_param->SetLoop(false);
    m_param->SetLoopOn(false);
}

void CTransiCore::CheckFxCondition()
{
    if (m_param->GetFxComponent(Comp::Master) == 0) {
        return;
    }
    // Without a DVE in use the loop simply follows its switch; with one it depends on the amounts
    // of the components.
    if (Checker().IsDveUsed()) {
        CheckVovLoop();
    } else if (HasFx(Comp::BgndA, Comp::Key4)) {
        m_param->SetLoopOn(m_param->GetLoop() != 0);
    }
}

// The loop is closed while such a component moves, and with the loop switch also while it is on.
void CTransiCore::CheckVovLoop()
{
    bool needed = false;
    Checker().ForEachComp(TransType::Vov, [&](int comp) {
        const Amount amount = m_param->GetCompAmount(comp);
        // A component at half its amount needs the loop either way. One resting at the maximum
        // needs it only with the switch on, and one at the minimum does not need it at all.
        needed |= m_param->GetLoop() != 0 ? amount > VC_AMOUNT_MIN : !AtEdgeUnipolar12(amount);
        // With offsets a component can rest at an end while the transition is still running, and
        // opening the loop then would be too early. So during such a run the loop can be closed
        // here but not opened.
        if (needed || m_param->GetOffsetActivate() == 0 || AtEdgeUnipolar12(m_param->GetTransition())) {
            m_param->SetLoopOn(needed);
        }
    });
}

// False means refused, and in that case neither loop state has been touched. Without a DVE in use
// there must be at least one component in the effect, and both states take the new value together.
bool CTransiCore::CheckLoop(bool on)
{
    if (m_param->GetKey4NonReturn() != 0 && !CTransiCoreParam::GetKey5Option()) {
        return false;
    }
    if (!Checker().IsDveUsed()) {
        if (!HasFx(Comp::BgndA, Comp::Whole)) {
            return false;
        }
        m_param->SetLoop(on);
        m_param->SetLoopOn(on);
        return true;
    }

    m_param->SetLoop(on);
    if (int comp = 0; Checker().GetFirstComp(TransType::Vov, comp)) {
        const Amount amount = m_param->GetCompAmount(comp);
        // The rule of CheckVovLoop, applied to the first such component. If there is none, the
        // loop stays as closed or open as it was.
        m_param->SetLoopOn(on ? amount > VC_AMOUNT_MIN : !AtEdgeUnipolar12(amount));
    }
    return true;
}

bool CTransiCore::DveLoopBlocked(bool manyDves, bool skip) const
{
    if (skip) {
        return false;
    }
    const bool loop = m_param->GetLoop() != 0;
    const bool viaBlack = m_param->GetLayerMode() == 0 && m_param->GetMethod(0) != TransMethod::Direct;
    // Two separate reasons block the loop. One is a looped background in a transition that is not
    // direct. The other needs an effect send to be set and then applies to any component in the
    // effect, the loop switch, or more than one DVE.
    if (viaBlack && loop && HasFx(Comp::BgndA, Comp::BgndB)) {
        return true;
    }
    return Resources().GetFxSend() != 0 &&
           (HasFx(Comp::BgndA, Comp::Key4) || loop || manyDves || Checker().GetDveNum() > 1);
}

bool CTransiCore::DropBlockedLoop()
{
    if (m_param->GetLoop() == 0 || !DveLoopBlocked(false, false)) {
        return false;
    }
    // The switch is cleared here because CheckLoop can return before storing anything. Its call
    // then brings the closed state in line, which during a move may keep the loop closed.
    m_param->SetLoop(false);
    CheckLoop(false);
    return true;
}

bool CTransiCore::DveHasChanged()
{
    // When the bank is not selected, the send is withdrawn and no event is raised.
    if (!Resources().IsSelected()) {
        m_param->SetDvxSend(false);
        return false;
    }
    m_param->SetEventFlag(TransiEvent::DveChanged);
    m_param->SetEventFlag(TransiEvent::DveChanged2);
    m_param->SetKeyEventFlag(KeyEvent::DveReturn);
    m_param->GetFlagArrayCtrl().Set(CtrlFlag::DveChanged);
    if (m_param->GetFxComponent(Comp::Master) != 0) {
        m_param->SetEventFlag(TransiEvent::FxComponents);
        m_param->SetDvxSend(IsDvxReceiver(Resources().GetDveResource()));
    }
    return true;
}

bool CTransiCore::SetFxStream(FxStreams streams, std::uint8_t mode)
{
    // Cleared first, since FindSendOutputs only writes what it finds; an output that is not
    // configured stays kNoOutput.
    m_videoSendOutput = kNoOutput;
    m_keySendOutput = kNoOutput;
    // KwLoopedComp leaves this state when it has taken the last layer out. One call is skipped for
    // it, because the streams' actions would otherwise overwrite that choice; the next call works
    // as usual.
    if (m_loopState == LoopState::NoLayer) {
        m_loopState = LoopState::Idle;
        return false;
    }

    // The action is written whether it is set or not, so a stream without one takes its component
    // out of the effect.
    for (const CFxStream& stream : streams) {
        if (const int comp = ComponentOf(stream); comp != Comp::Master) {
            m_param->SetFxComponent(stream.GetAction(), comp, true);
        }
    }
    const auto acting = std::ranges::find_if(streams, &CFxStream::GetAction);
    m_param->SetFxDisable(acting == streams.end());
    // Reads the components written above to decide whether the loop is closed, so it cannot come
    // before them.
    CheckFxCondition();
    Drive();
    FindSendOutputs();

    // Only the first stream carries the output. It is the key send if the mode or the acting
    // stream asks for the key signal. When the first and the acting stream both are background
    // streams, the input keyword names a component, so an equal number there does not mean a key.
    if (!streams.empty() && ComponentOf(streams.front()) != Comp::Master) {
        const bool keyActs = acting != streams.end() && acting->GetInputKw() == kKeySignal &&
                             !(IsBackgroundStream(streams.front()) && IsBackgroundStream(*acting));
        const std::uint8_t output = mode == kKeySignal || keyActs ? m_keySendOutput : m_videoSendOutput;
        streams.front().SetMeOut(static_cast<CFxStream::EMeOutput>(output));
    }
    return true;
}

// Downwards, so that the lowest output wins.
void CTransiCore::FindSendOutputs()
{
    // The counter is unsigned, so the loop ends only as long as ME_OUT_UTIL_A is above 0.
    for (std::uint8_t output = ME_OUT_KEY; output >= ME_OUT_UTIL_A; --output) {
        if (m_param->GetOutputConfig(output) == OUT_FN_VIDEO_SEND) {
            m_videoSendOutput = output;
        } else if (m_param->GetOutputConfig(output) == OUT_FN_KEY_SEND) {
            m_keySendOutput = output;
        }
    }
}

void CTransiCore::SetSendOutputs(FxStreams streams) const
{
    if (!streams.empty()) {
        streams.front().SetMeOutKey(static_cast<CFxStream::EMeOutput>(m_keySendOutput));
        streams.front().SetMeOutVideo(static_cast<CFxStream::EMeOutput>(m_videoSendOutput));
    }
}

// The outputs are written even when the call above has skipped the streams; the first stream then
// gets kNoOutput for both.
void CTransiCore::SetFxStream(FxStreams streams)
{
    SetFxStream(streams, kKeySignal);
    SetSendOutputs(streams);
}

bool CTransiCore::CheckAndSetFxStream(FxStreams streams)
{
    // Marks the streams that can be had, which the loop then turns into actions. An action that is
    // already set stays set, even for a stream that did not pass the check.
    CheckFxStream(streams);
    for (CFxStream& stream : streams) {
        stream.SetAction(stream.GetAction() || stream.GetValid());
    }
    const bool taken = SetFxStream(streams, kKeySignal);
    SetSendOutputs(streams);
    return taken;
}

// True means that there were streams to check, not that one was accepted; that is told by the
// valid mark of each stream. An empty list empties the effect and disables it.
bool CTransiCore::CheckFxStream(FxStreams streams)
{
    if (streams.empty()) {
        m_param->SetFxComponent(0);
        m_param->SetFxDisable(true);
        return false;
    }
    // With a DVE the transition types decide which streams pass. In the plain effect loop the old
    // choice is dropped and the position of the layers decides.
    if (Checker().IsDveUsed()) {
        CheckDveStreams(streams);
    } else if (IsFxLoopAvailable()) {
        m_param->SetFxComponent(0);
        m_param->SetLoop(false);
        CheckPriority(streams);
    }
    return true;
}

bool CTransiCore::CheckFxStream(FxStreams streams, std::uint8_t receiverCo)
{
    // The channels are numbered like their receivers, so RECEIVER_DVX1 + 1 belongs to
    // kDvxChannel1Co + 1. An empty list is let through only from the device in use, so that
    // another channel without streams cannot empty the effect.
    const int resource = Resources().GetDveResource();
    const bool fromOwnDevice =
        IsDvxReceiver(resource) && receiverCo == kDvxChannel1Co + resource - RECEIVER_DVX1;
    return (fromOwnDevice || !streams.empty()) && CheckFxStream(streams);
}

// Selects the streams' components for the effect for a moment, to see which of them get it.
void CTransiCore::CheckDveStreams(FxStreams streams)
{
    // Type and selection are saved here and put back at the end, as the selection below is only a
    // trial.
    const std::uint8_t masterType = m_param->GetType(Comp::Master);
    const std::uint16_t selected = m_param->GetNextTransition();
    m_param->SetType(TransType::Vov, Comp::Master);

    const std::uint16_t wanted = GetFxNextTransitionBits(streams);
    if (Traces(kStreamTraceLevel)) {
        DebugPrint("newNext %x  oldNew %x\n", wanted, selected);
    }
    // If some of the wanted components are selected but not all, the present selection is tried;
    // otherwise the wanted ones are. With 0110 wanted, 0011 selected shares 0010 and is kept,
    // while both 0111 and 1000 lead to a trial with 0110.
    const std::uint16_t common = wanted & selected;
    SelectNextTransition(common != 0 && common != wanted ? selected : wanted);
    // Has to run before the selection is put back, because it reads the outcome of the trial from
    // it.
    RestoreFx(streams);

    m_param->SetNextTransition(selected);
    m_param->SetType(masterType, Comp::Master);
}

// Does more than collect bits: it may also change which background the DVE takes by default.
std::uint16_t CTransiCore::GetFxNextTransitionBits(FxStreams streams)
{
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (!IsBackgroundStream(streams[i])) {
            const int comp = ComponentOf(streams[i]);
            bits |= comp != Comp::Master ? Comp::Bit(comp) : 0;
            continue;
        }
        // Either background brings in both, as they move together. Two neighbouring background
        // streams count as a pair and leave the default alone; a single one that comes with other
        // streams makes its own background the default.
        bits |= Comp::kBackgroundBits;
        const std::uint8_t background = streams[i].GetInputKw() == Comp::BgndA ? 0 : 1;
        if (i + 1 < streams.size() && IsBackgroundStream(streams[i + 1])) {
            ++i;
        } else if (streams.size() > 1 && m_param->SetBgndDveDefault(background)) {
            SetBgndDveDefault(background);
        }
    }
    return bits;
}

// Sets the mark on streams whose component is both selected and of the effect type, and never
// removes a mark from the others.
void CTransiCore::RestoreFx(FxStreams streams) const
{
    for (CFxStream& stream : streams) {
        const int comp = ComponentOf(stream);
        if (comp != Comp::Master && m_param->IsSelected(comp) && m_param->GetType(comp) == TransType::Vov) {
            stream.SetValid(true);
        }
    }
}

// Only layers that lie on each other can leave the bank together: the lowest such block is accepted.
void CTransiCore::CheckPriority(FxStreams streams) const
{
    // Streams that share a layer also share an entry, and the last one takes it; this is so for
    // the two backgrounds.
    std::array<CFxStream*, kLayerCount> layers{};
    for (CFxStream& stream : streams) {
        if (const int comp = ComponentOf(stream); comp != Comp::Master) {
            layers[LayerOf(*m_param, comp)] = &stream;
        }
    }
    // With streams on layers 1, 2 and 4, the search starts at 1 and stops at the empty layer 3, so
    // 1 and 2 are accepted and 4 is not.
    auto layer = std::ranges::find_if(layers, [](const CFxStream* stream) { return stream != nullptr; });
    for (; layer != layers.end() && *layer != nullptr; ++layer) {
        (*layer)->SetValid(true);
    }
}

// When the buses swap, the effect stays with its source.
void CTransiCore::SetTypeDveSwap(bool /*cut*/)
{
    // Both types are read before either is written, as the exchange would otherwise copy one
    // background onto the other.
    const std::uint8_t typeA = m_param->GetType(Comp::BgndA);
    const std::uint8_t typeB = m_param->GetType(Comp::BgndB);
    const bool loop = m_param->GetLoop() != 0;
    if (typeA == TransType::Vov || typeB == TransType::Vov) {
        // If the effect is on a background but neither condition holds, the types stay with the
        // buses.
        if (loop || (Checker().GetDveNum() > 1 && Checker().VerifyDveActiveKey())) {
            Checker().SubstituteIt(Comp::BgndA, Comp::BgndB);
            Checker().SubstituteIt(Comp::BgndB, Comp::BgndA);
            m_param->SetType(typeB, Comp::BgndA);
            m_param->SetType(typeA, Comp::BgndB);
        }
    } else if (loop && HasFx(Comp::BgndA, Comp::BgndB)) {
        // No background uses the transform engine here, but one may pass through the loop, so the
        // marks for the loop change places instead of the types.
        const std::uint8_t fxA = m_param->GetFxComponent(Comp::BgndA);
        m_param->SetFxComponent(m_param->GetFxComponent(Comp::BgndB), Comp::BgndA, true);
        m_param->SetFxComponent(fxA, Comp::BgndB, true);
    }
}

bool CTransiCore::SetBgndDveDefault(std::uint8_t /*value*/)
{
    // The argument is not used: callers store the new default in m_param before they come here.
    // The bits are a local copy, so a correction made by the check is not written back, as it is
    // in RecheckSelection.
    Checker().ManipulateBgnd();
    std::uint16_t bits = m_param->GetNextTransition();
    return Checker().CheckNextTransitionBits(bits, true, false);
}

void CTransiCore::RecheckSelection(bool regroup)
{
    std::uint16_t bits = m_param->GetNextTransition();
    // The check may correct the bits in place; they are stored and reported only if it did.
    Checker().CheckNextTransitionBits(bits, true, regroup);
    if (bits != m_param->GetNextTransition()) {
        m_param->SetNextTransition(bits);
        m_param->SetFeedbackFlag(Kw::NextTransBits);
    }
}

bool CTransiCore::SetDveReturns(bool changed, int receiver)
{
    // Leaves early because NewEffectLoaded ends with ActivateDveReturn itself. An external device
    // only has its data read again, and then goes on to the same last step.
    if (changed && IsDvxReceiver(receiver)) {
        NewEffectLoaded();
        return true;
    }
    if (changed && IsExtDveReceiver(receiver)) {
        Resources().GetVideoParameter(receiver)->ReadExternalDve();
        m_param->GetFlagArrayCtrl().Set(CtrlFlag::DveChanged);
    }
    return ActivateDveReturn();
}

bool CTransiCore::ActivateDveReturn()
{
    // Without a looped device nothing can come back, so the components leave the effect and the
    // loop goes off.
    if (Resources().IsFxLooped()) {
        m_param->SetKeyEventFlag(KeyEvent::DveReturn);
    } else {
        m_param->SetFxComponent(0);
        SwitchLoopOff();
    }
    return true;
}

void CTransiCore::NewEffectLoaded()
{
    // Brings in the parameters of the new effect before anything below asks how many DVEs there
    // are.
    if (const int resource = Resources().GetDveResource(); IsDvxReceiver(resource)) {
        Resources().GetVideoParameter(resource)->ReadReturnsFromInterface();
        CheckAndRemoveDvx(resource);
    } else {
        Resources().SetEffectParameter();
    }
    if (gFxSet != 0 && Checker().GetDveNum() > 0) {
        RouteVovComponentsToFx();
    }
    m_param->SetEventFlag(TransiEvent::NewEffect);
    // Comes after the routing and has the last word: if the device is not looped, the components
    // just routed are taken out again.
    ActivateDveReturn();
}

// The selected ones, or all when none is selected.
void CTransiCore::RouteVovComponentsToFx()
{
    m_param->SetFxDisable(false);
    bool anySelected = false;
    // Two passes are needed, as the second must know whether any component is selected. If one is,
    // the comparison picks the selected ones; if none is, it is false on both sides for each
    // component and picks them all.
    Checker().ForEachComp(TransType::Vov, [&](int comp) { anySelected |= m_param->IsSelected(comp); });
    Checker().ForEachComp(TransType::Vov, [&](int comp) {
        if (m_param->IsSelected(comp) == anySelected) {
            m_param->SetFxComponent(1, comp, true);
        }
    });
    m_param->SetEventFlag(TransiEvent::FxComponents);
}

void CTransiCore::NewVovEffectLoaded()
{
    if (Resources().GetDveResource() != RECEIVER_VOV) {
        return;
    }
    Resources().SetEffectParameter();
    RecheckSelection(true);
    m_param->SetCompAmount(m_param->GetCompAmount(Comp::Whole), Comp::Whole);
}

void CTransiCore::CheckAndRemoveDvx(int receiver)
{
    CTransiDveIfc* device = Resources().GetDveInterface(receiver);
    if (device != nullptr && Checker().IsDveUsed()) {
        device->SetDveLoop(1);
    }
}

// False for a co that is not a keyer. Switching on needs no further check; switching off can leave
// a transition type that the keyer no longer supports.
bool CTransiCore::SetVovOn(std::uint8_t co, std::uint8_t on)
{
    const int comp = Comp::OfKeyerCo(co);
    if (comp == Comp::Master) {
        return false;
    }
    m_param->SetVovOn(Comp::KeyerOf(comp), on, false);
    if (on == 0 && Resources().GetDveResource() == RECEIVER_VOV) {
        CheckVovType(comp);
    }
    return true;
}

// A keyer that leaves the transform engine takes the effect type away from its whole group.
void CTransiCore::CheckVovType(int comp)
{
    if (TransType::IsVov(m_param->GetType(Comp::Master))) {
        m_param->SetType(TransType::None, Comp::Master);
        m_param->SetFeedbackFlag(Kw::TransitionType);
    }
    // The master type has been cleared by now even if the keyer itself does not use the engine;
    // only its group is left alone in that case.
    if (!TransType::IsVov(m_param->GetType(comp))) {
        return;
    }
    const CEffectNumber groups = Resources().GetEffectGroups();
    // The loop meets the keyer itself as well, so it changes along with its group. Membership is
    // judged by the effect number and not by the type, so a type already replaced does not break
    // the search for the rest.
    for (int other = Comp::Key1; other <= Comp::Key4; ++other) {
        if (TransType::IsVov(m_param->GetType(other)) &&
            groups.GetEffectNumber(Comp::KeyerOf(other)) == groups.GetEffectNumber(Comp::KeyerOf(comp))) {
            m_param->SetType(m_param->GetType(Comp::BgndA), other);
        }
    }
}

void CTransiCore::RemoveDvx()
{
    m_param->SetFxComponent(0);
    SwitchLoopOff();
    if (TransType::IsVov(m_param->GetType(Comp::Master))) {
        m_param->SetType(TransType::None, Comp::Master);
    }
    // The loop and the master type are reset in any case; the single components need it only if a
    // DVE is in use.
    if (Checker().GetDveNum() == 0) {
        return;
    }
    Checker().ForEachComp(TransType::Vov, [this](int comp) { m_param->SetType(TransType::Mix, comp); });
    if (int comp = 0; Checker().GetFirstComp(TransType::None, comp)) {
        m_param->SetType(TransType::Mix, comp);
    }
    Checker().ClearTypes();
}

// For a keyer that the bank is about to lose. The loop goes off when it was the only one in it up to
// `lastFxComp`.
void CTransiCore::TakeKeyerOutOfEffects(int comp, int lastFxComp)
{
    const int type = m_param->GetType(comp);
    if (TransType::IsVov(type) && Checker().GetDveNum() == 1) {
        SwitchLoopOff();
    }
    // Depends on the order of the TransType values: types below Wipe1 stay, the others fall back
    // to Mix if the check finds the keyer holding its resource.
    if (type >= TransType::Wipe1 && Checker().GetIt(comp, Comp::Master)) {
        m_param->SetType(TransType::Mix, comp);
        Checker().Release(comp, Comp::BgndA);
    }
    if (m_param->SetFxComponent(0, comp, true) && !HasFx(Comp::BgndA, lastFxComp)) {
        SwitchLoopOff();
    }
}

// A loop that the bank's check would take back at the next start is refused here already.
bool CTransiCore::KwLoop(CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    const bool on = msg.data[0] != 0;
    // CheckLoop writes both states before DveLoopBlocked can judge them, so the old values are
    // kept to restore them on a refusal.
    const bool loop = m_param->GetLoop() != 0;
    const bool loopOn = m_param->GetLoopOn();
    if (!CheckLoop(on)) {
        return false;
    }
    if (on && DveLoopBlocked(false, false)) {
        m_param->SetLoop(loop);
        m_param->SetLoopOn(loopOn);
        return false;
    }
    if (m_param->GetLoop() != 0) {
        std::uint16_t bits = m_param->GetNextTransition();
        Checker().CheckNextTransitionBits(bits, true, false);
    }
    m_param->SetDelayInactive(true);
    return true;
}

bool CTransiCore::KwLoopedComp(CVideoObjectMsg& msg)
{
    if (msg.data.empty() || msg.data[0] >= VID_COMP_COUNT || !IsFxLoopAvailable()) {
        return false;
    }
    const int comp = msg.data[0];
    // Run a second time, it restores the component's earlier state, which is how a choice that
    // leaves a gap is taken back below.
    const auto toggle = [&] { m_param->SetFxComponent(m_param->GetFxComponent(comp) == 0, comp, true); };
    toggle();
    // Only one background at a time goes through the effect device: the one just chosen.
    if (Comp::IsBackground(comp) && m_param->GetFxComponent(comp) != 0) {
        m_param->SetFxComponent(0, Comp::OtherBackground(comp), true);
    }
    if (HasFx(Comp::BgndA, Comp::Key4)) {
        m_param->SetFxDisable(false);
    }
    // The state is kept in the member because SetFxStream looks at it: when no layer is left, its
    // next call is skipped.
    m_loopState = ScanFxLayers();
    if (m_loopState == LoopState::Gap) {
        toggle();
    }
    return true;
}

CTransiCore::LoopState CTransiCore::ScanFxLayers() const
{
    // Components on the same layer are joined, so either background is enough to mark layer 0.
    std::array<bool, kLayerCount> looped{};
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        looped[LayerOf(*m_param, comp)] |= m_param->GetFxComponent(comp) != 0;
    }

    // Goes through the layers from the bottom. Layers 1 and 2 in the loop open a block and layer 3
    // closes it, which is fine. Layers 0 and 2 open, close and open again, which is a gap. A block
    // that reaches the top layer ends as BlockOpen.
    LoopState state = LoopState::NoLayer;
    for (const bool inLoop : looped) {
        if (inLoop && state == LoopState::BlockClosed) {
            return LoopState::Gap;
        }
        if (inLoop) {
            state = LoopState::BlockOpen;
        } else if (state == LoopState::BlockOpen) {
            state = LoopState::BlockClosed;
        }
    }
    return state;
}

bool CTransiCore::KwBgndDveDefault(CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    std::uint8_t value = m_param->GetBgndDveDefault();
    m_actuate->BEnum(value, msg.data[0], msg.argumentClass, kOffOnValues, Wrap::Yes);
    // Has to be stored first, since the call below ignores its argument and works on what m_param
    // holds.
    if (!m_param->SetBgndDveDefault(value)) {
        return false;
    }
    SetBgndDveDefault(value);
    return true;
}

}  // namespace mixer
