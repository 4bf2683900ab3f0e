/*
 * Drains the device events of the bank's parameter block and turns them into transition amounts,
 * loop settings and lists of feeding components for the effect devices. Actuate hands over to
 * SetParameter, which sorts each event into a device event, a component's amount or a misc amount.
 * The receiver number from GetEffectIndex then decides the way to the device: a video object with
 * keywords, or a device interface. SetInterface has to run after Init, since it takes the bank's
 * address from the parameter block.
 */
#include "mixer/video/bank/bridges/misc_dve_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/bridges/effect_index.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transition/state/transi_core_param.h"

namespace mixer {
namespace {

constexpr std::uint16_t kAllDvxChannels = 0x0F;
constexpr std::uint8_t kFillOutput = 1;
constexpr auto kNoOutput = static_cast<CFxStream::EMeOutput>(0xFF);

constexpr bool IsRamRecorder(int function)
{
    return function >= RECEIVER_RAM_RECORDER1 && function <= RECEIVER_RAM_RECORDER4;
}

// These are moved and fed through their video object and its keywords.
constexpr bool IsKeywordDevice(int receiver)
{
    return IsExtDveReceiver(receiver) || receiver == RECEIVER_EFFECTS_PROCESSOR;
}

// Callers keep to BgndA up to Key4: whatever is neither a keyer nor BgndA is taken as the preset
// bus.
_TVideoInputNumber SourceOfComponent(std::uint8_t bank, int comp)
{
    if (Comp::IsKeyer(comp)) {
        return {kExtendedInput, {bank, Comp::CoOf(comp)}, kFillOutput};
    }
    const Keyword bus = comp == Comp::BgndA ? CrossbarKeyword::Program : CrossbarKeyword::Preset;
    return {kExtendedInput, {bank, BankCo::Crossbar}, bus};
}

// The lowest output with the function wins; kNoOutput tells that none has it.
CFxStream::EMeOutput FindOutput(const CTransiCoreParam& param, EBoardOutputFunction function)
{
    for (int output = ME_OUT_UTIL_A; output < eOutMax; ++output) {
        if (param.GetOutputConfig(output) == function) {
            return static_cast<CFxStream::EMeOutput>(output);
        }
    }
    return kNoOutput;
}

}  // namespace

void CMiscDveCom::SetInterface(CMeMisc* pcMeMisc)
{
    m_pcMeInterface = pcMeMisc;
    if (ASSERT_TEXT(pcMeMisc != nullptr, "pcMeMisc != 0") && ASSERT(m_pcTransiParam)) {
        m_tCmdDest = m_pcTransiParam->GetResourceHandler()->GetCdCo();
    }
}

void CMiscDveCom::Actuate()
{
    if (!ASSERT(m_pcTransiParam) || !ASSERT(m_pcMeInterface)) {
        return;
    }
    // Under another architecture the events are not drained and stay set.
    const std::uint8_t architecture = m_pcTransiParam->GetArchitecture();
    if (architecture == TransiArchitecture::Standard || architecture == TransiArchitecture::Initial ||
        architecture == TransiArchitecture::Extended) {
        SetParameter();
    }
}

int CMiscDveCom::GetEffectIndex() const
{
    return EffectIndexOf(m_pcMeInterface->GetFxOver(), RECEIVER_EXT_DVE1);
}

CEffectReceiver* CMiscDveCom::Receiver(int receiver) const
{
    return m_pcTransiParam->GetResourceHandler()->GetEffectReceiver(receiver);
}

CTransiDveIfc* CMiscDveCom::Device(int receiver) const
{
    return m_pcTransiParam->GetResourceHandler()->GetDveInterface(receiver);
}

void CMiscDveCom::SetParameter()
{
    TBitArray_ceEventEnd& events = m_pcTransiParam->GetEventArray();
    // Holds for this one drain, and counts only for misc events that come after a component event.
    bool selectedDeviceMoved = false;
    // The event before these is the mixer bridge's.
    int position = TransiEvent::DveChanged;
    for (int event = events.GetPos(position); event >= 0; event = events.GetPos(position)) {
        // Component events lie from VovComponent upwards, so VovComponent + 2 gives component 2,
        // and a negative result means a device event.
        const int comp = event - TransiEvent::VovComponent;
        if (comp < 0) {
            ActOnDeviceEvent(event);
        } else if (comp == Comp::Misc1 || comp == Comp::Misc2) {
            SendMiscAmount(comp - Comp::Misc1, selectedDeviceMoved);
        } else if (comp != Comp::Spare1 && comp != Comp::Spare2) {
            SendComponentAmount(comp);
            selectedDeviceMoved = true;
        }
    }
}

void CMiscDveCom::ActOnDeviceEvent(int event)
{
    switch (event) {
    case TransiEvent::DveChanged:
        m_pcMeInterface->SetFxOver();
        break;
    case TransiEvent::DveChanged2:
        m_pcMeInterface->SetDeviceControl();
        break;
    case TransiEvent::DvxSend:
        // The loop switch is set only on a DVx channel; with another device selected the event is
        // used up without effect.
        if (CTransiDveIfc* channel = IsDvxReceiver(GetEffectIndex()) ? Device(GetEffectIndex()) : nullptr) {
            channel->SetDveLoop(m_pcTransiParam->GetDvxSend());
        }
        break;
    case TransiEvent::NewEffect:
        m_pcMeInterface->SetDvxDevices(kAllDvxChannels);
        break;
    case TransiEvent::FxComponents:
        InformExternalObject();
        break;
    default:
        break;
    }
}

void CMiscDveCom::SendComponentAmount(int comp)
{
    const int receiver = GetEffectIndex();
    const Amount amount = m_pcTransiParam->GetCompAmount(comp);
    // A keyword device gets the amount as it stands, a DVx channel its inverse, and the transform
    // engine one worked out per key.
    if (IsKeywordDevice(receiver)) {
        SendToObject(receiver, amount);
        return;
    }
    CTransiDveIfc* device = Device(receiver);
    if (device == nullptr) {
        return;
    }
    if (IsDvxReceiver(receiver)) {
        device->SetTransitionAmount(Inverse(amount));
    } else {
        // For a component that is no keyer this names no channel, and the engine ignores it.
        device->SetTransitionAmount(TransformEngineAmount(comp),
                                    static_cast<std::uint8_t>(Comp::KeyerOf(comp)));
    }
}

// A key that is off air is parked at the effect's end, where the next look at it finds it whole.
Amount CMiscDveCom::TransformEngineAmount(int comp) const
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    const bool multiMix = param.GetMerloMultiMixMode() != 0;
    // Outside multi mix all keys follow the whole transition: at a quarter, a key fading in gets a
    // quarter and one fading out three quarters. In multi mix the component's own amount already
    // falls on a fade out, so it is passed on without inversion.
    const Amount amount = param.GetCompAmount(multiMix ? comp : Comp::Whole);
    if (param.GetTranDir(comp) == TransDir::FadeIn) {
        return amount == VC_AMOUNT_MIN ? VC_AMOUNT_MAX : amount;
    }
    return multiMix ? amount : Inverse(amount);
}

void CMiscDveCom::SendMiscAmount(int set, bool selectedDeviceMoved)
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    const int comp = Comp::Misc1 + set;
    // The inversion needs both the forward option and a fade out; otherwise the device follows the
    // component's own amount up or down.
    const bool inverted = param.GetMiscForward(set) != 0 && param.GetTranDir(comp) == TransDir::FadeOut;
    const Amount amount = inverted ? Inverse(param.GetCompAmount(comp)) : param.GetCompAmount(comp);
    const int function = param.GetMiscFunction(set);
    // The selected device has had its amount from SendComponentAmount in this drain; a second one
    // from the misc set would override it.
    if (selectedDeviceMoved && function == GetEffectIndex()) {
        return;
    }
    if (IsExtDveReceiver(function)) {
        SendToObject(function, amount);
    } else if (IsDvxReceiver(function)) {
        // The channel number counts from 0, so RECEIVER_DVX1 itself gives channel 0.
        SendToGroup(function - RECEIVER_DVX1, amount);
    } else if (IsRamRecorder(function)) {
        SendToRamRecorder(function, amount);
        // The extension entries count only when the set's main function is a recorder; an entry
        // that is no recorder is dropped in SendToRamRecorder.
        for (int entry = 0; entry < kMiscExtensions; ++entry) {
            SendToRamRecorder(param.GetMiscFunctionExtension(set, entry), amount);
        }
    }
}

// To every channel of the transform engine that runs the same effect as `channel`.
void CMiscDveCom::SendToGroup(unsigned channel, Amount amount)
{
    CTransiDveIfc* engine = Device(RECEIVER_VOV);
    if (engine == nullptr) {
        return;
    }
    CEffectNumber groups;
    engine->GetGroupArchitecture(&groups);
    const std::uint8_t group = groups.GetEffectNumber(channel);
    // If channels 0 and 1 share one effect number and channel 2 has another, a call for channel 1
    // sets 0 and 1. A channel without an effect sets none, not even itself.
    for (std::uint8_t member = 0; member < kDveChannels && group != CEffectNumber::kNone; ++member) {
        if (groups.GetEffectNumber(member) == group) {
            engine->SetTransitionAmount(amount, member);
        }
    }
}

void CMiscDveCom::SendToRamRecorder(int function, Amount amount)
{
    if (CTransiDveIfc* channel = IsRamRecorder(function) ? Device(function) : nullptr) {
        channel->SetTransitionAmount(amount);
    }
}

void CMiscDveCom::SendToObject(int receiver, Amount amount)
{
    const CEffectReceiver* way = Receiver(receiver);
    if (CVideoObject* object = way != nullptr ? way->GetObject(CEffectReceiver::kVideo) : nullptr) {
        object->TransControl(amount);
    }
}

void CMiscDveCom::InformExternalObject()
{
    // A receiver of neither kind is told nothing.
    const int receiver = GetEffectIndex();
    if (IsKeywordDevice(receiver)) {
        InformExternalObjectDve(receiver);
    } else if (IsDvxReceiver(receiver)) {
        InformExternalObjectDvx(receiver);
    }
}

void CMiscDveCom::InformExternalObjectDve(int receiver)
{
    CEffectReceiver* way = Receiver(receiver);
    if (way == nullptr) {
        return;
    }
    const std::array sides{way->GetEffectParameter(CEffectReceiver::kVideo),
                           way->GetEffectParameter(CEffectReceiver::kKey)};
    // Emptied first, so that the message lists only the components chosen now.
    for (CEffectParameter* side : sides) {
        side->Release();
    }
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        if (m_pcTransiParam->GetFxComponent(comp) != 0) {
            way->AddMsgBuffer(comp, m_tCmdDest.cd);
        }
    }
    for (CEffectParameter* side : sides) {
        // A side that no component has filled sends no message.
        if (side->GetMsgLength() != 0) {
            m_cCommandSender.Send(Route::Local, AC_ABSOLUTE, side->GetEffectCdCo(), side->GetKeyword(),
                                  side->GetCompMsgBuffer());
        }
        side->Release();
    }
}

void CMiscDveCom::InformExternalObjectDvx(int receiver)
{
    CEffectParameter* effect = m_pcTransiParam->GetResourceHandler()->GetVideoParameter(receiver);
    if (effect == nullptr) {
        return;
    }
    effect->ReleaseFx();
    // The outputs are the same for each component, so they are looked up once; only the input
    // differs in the loop.
    const CFxStream::EMeOutput video = FindOutput(*m_pcTransiParam, OUT_FN_VIDEO_SEND);
    const CFxStream::EMeOutput key = FindOutput(*m_pcTransiParam, OUT_FN_KEY_SEND);
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        if (m_pcTransiParam->GetFxComponent(comp) != 0) {
            effect->SetMeOut(video);
            effect->SetMeOutVideo(video);
            effect->SetMeOutKey(key);
            effect->SetFxInput(SourceOfComponent(m_tCmdDest.cd, comp));
        }
    }
    // Without a component in the effect the device's inputs are left as they were.
    if (effect->GetFxNum() != 0 && effect->GetObjectIfc() != nullptr) {
        effect->GetObjectIfc()->SetDveInput(effect->GetFxArray());
    }
    effect->ReleaseFx();
}

}  // namespace mixer
