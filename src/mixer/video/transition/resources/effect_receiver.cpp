#include "mixer/video/transition/resources/effect_receiver.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/transition/state/transi_components.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kExtDveVideoKeyword = 36;
constexpr std::uint8_t kExtDveKeyKeyword = 37;
constexpr _TCmdDestObj kDvxCommon{kDveCd, 0x20};
constexpr _TCmdDestObj kVideoEffectsProcessor{0x14, 0x02};
constexpr _TCmdDestObj kKeyEffectsProcessor{0x14, 0x03};
constexpr std::uint8_t kEffectsProcessorSourceKeyword = 1;
constexpr std::uint8_t kEffectsProcessorDelay = 2;
constexpr std::uint8_t kRamRecorderCd = 0x1D;
constexpr std::uint8_t kRamRecorder1Co = 0x10;

// The outputs of a keyer.
constexpr std::uint8_t kFillOutput = 1;
constexpr std::uint8_t kKeyOutput = 2;

void Append(CEffectParameter& parameter, std::size_t at, ByteSpan bytes)
{
    std::ranges::copy(bytes, parameter.GetMsgBuffer().begin() + at);
    parameter.SetMsgLength(at + bytes.size());
}

}  // namespace

CEffectParameter& CEffectParameter::operator=(const CEffectParameter& other)
{
    m_returnVideo = other.m_returnVideo;
    m_returnKey = other.m_returnKey;
    m_effect = other.m_effect;
    m_interfaceId = other.m_interfaceId;
    m_keyword = other.m_keyword;
    m_delay = other.m_delay;
    m_count = other.m_count;
    return *this;
}

void CEffectParameter::SetObject()
{
    m_object = FindObject<CVideoObject>(m_effect);
}

void CEffectParameter::SetObjectIfc()
{
    SetObject();
    m_interface =
        m_object != nullptr ? static_cast<CTransiDveIfc*>(m_object->GetInterface(m_interfaceId)) : nullptr;
}

void CEffectParameter::ReadExternalDve()
{
    const auto* dve = dynamic_cast<const CExtDveReturnIfc*>(m_object);
    m_delay = dve != nullptr ? dve->GetDelay() : 0;
    m_returnKey = dve != nullptr ? dve->GetKeyInput() : 0;
    m_returnVideo = dve != nullptr ? dve->GetVidInput() : 0;
}

void CEffectParameter::ReadReturnsFromInterface()
{
    m_returnKey = m_interface != nullptr ? m_interface->GetDveKeyOutput().input : 0;
    m_returnVideo = m_interface != nullptr ? m_interface->GetDveVideoOutput().input : 0;
}

void CEffectParameter::SetMeOut(CFxStream::EMeOutput out)
{
    if (m_count < kMaxStreams) {
        m_streams[m_count].SetMeOut(out);
    }
}

void CEffectParameter::SetMeOutKey(CFxStream::EMeOutput out)
{
    if (m_count < kMaxStreams) {
        m_streams[m_count].SetMeOutKey(out);
    }
}

void CEffectParameter::SetMeOutVideo(CFxStream::EMeOutput out)
{
    if (m_count < kMaxStreams) {
        m_streams[m_count].SetMeOutVideo(out);
    }
}

void CEffectParameter::SetFxInput(_TVideoInputNumber source)
{
    if (m_count < kMaxStreams) {
        m_streams[m_count].SetValid(true);
        m_streams[m_count].SetInput(source);
        ++m_count;
    }
}

void CEffectParameter::ReleaseFx()
{
    for (CFxStream& stream : GetFxArray()) {
        stream.Clear();
    }
    m_count = 0;
}

void CEffectParameter::SetMsgLength(std::size_t length)
{
    m_count = static_cast<std::uint8_t>(std::min(length, kMaxMessage));
    m_message.front() = ++m_serial;
}

void CEffectParameter::Release()
{
    m_serial = 0;
    m_count = 0;
    m_message.front() = 0;
}

void CEffectReceiver::SetEffectParameter(int receiver, std::uint8_t bank)
{
    if (IsExtDveReceiver(receiver)) {
        SetExternalDve(static_cast<std::uint8_t>(receiver));
    } else if (IsDvxReceiver(receiver)) {
        SetInterface(CTransiDveIfc::kDvxInterfaceId + receiver - RECEIVER_DVX1, kDvxCommon);
    } else if (receiver == RECEIVER_EFFECTS_PROCESSOR) {
        SetEffectsProcessors();
    } else if (receiver == RECEIVER_VOV) {
        SetInterface(CTransiDveIfc::kInterfaceId, {bank, TransiCo::TransformMaster});
    } else if (receiver >= RECEIVER_RAM_RECORDER1 && receiver <= RECEIVER_RAM_RECORDER4) {
        const auto co = static_cast<std::uint8_t>(kRamRecorder1Co + receiver - RECEIVER_RAM_RECORDER1);
        SetInterface(CTransiDveIfc::kInterfaceId, {kRamRecorderCd, co});
    } else {
        os::printf("wrong index in CEffectReceiver::SetEffectParameter %x\n", receiver);
    }
}

void CEffectReceiver::SetExternalDve(std::uint8_t co)
{
    m_video.SetEffectCdCo({kDveCd, co});
    m_video.SetKeyword(kExtDveVideoKeyword);
    m_video.SetObject();
    m_video.ReadExternalDve();

    m_key = m_video;
    m_key.SetKeyword(kExtDveKeyKeyword);
    m_key.SetObject();
}

void CEffectReceiver::SetEffectsProcessors()
{
    m_video.SetDelay(kEffectsProcessorDelay);
    m_video.SetEffectCdCo(kVideoEffectsProcessor);
    m_video.SetKeyword(kEffectsProcessorSourceKeyword);
    m_video.SetReturnVideo(IN_EFFECTS_PROCESSOR_1);
    m_video.SetReturnKey(IN_EFFECTS_PROCESSOR_1 + 1);
    m_video.SetObject();

    m_key = m_video;
    m_key.SetEffectCdCo(kKeyEffectsProcessor);
    m_key.SetObject();
}

void CEffectReceiver::SetInterface(int id, _TCmdDestObj object)
{
    m_video.SetInterfaceId(id);
    m_video.SetEffectCdCo(object);
    m_video.SetKeyword(0);
    m_video.SetObjectIfc();
    m_video.ReadReturnsFromInterface();

    const CTransiDveIfc* device = m_video.GetObjectIfc();
    m_video.SetDelay(device != nullptr ? device->GetDelay() : 0);
    if (device == nullptr) {
        m_video.SetInterfaceId(0);
    }
}

CVideoObject* CEffectReceiver::GetObject(int side) const
{
    if (side == kVideo) {
        return m_video.GetObject();
    }
    return m_key.GetObject() != m_video.GetObject() ? m_key.GetObject() : nullptr;
}

bool CEffectReceiver::AddMsgBuffer(int comp, std::uint8_t bank)
{
    _TVideoInputNumber video{kExtendedInput, {bank, BankCo::Crossbar}, static_cast<std::uint8_t>(comp)};
    _TVideoInputNumber key = video;
    if (Comp::IsKeyer(comp)) {
        video = {kExtendedInput, {bank, Comp::CoOf(comp)}, kFillOutput};
        key = {kExtendedInput, {bank, Comp::CoOf(comp)}, kKeyOutput};
    }

    // Any other component leaves an entry that ends after the bank.
    const bool named = Comp::IsBackground(comp) || Comp::IsKeyer(comp);
    const std::size_t size = named ? sizeof video : sizeof video.input + sizeof bank;
    const std::size_t at = m_video.GetMsgLength();
    if (at + size > CEffectParameter::kMaxMessage) {
        return false;
    }
    Append(m_video, at, BytesOf(video).first(size));
    Append(m_key, at, BytesOf(key).first(size));
    return named;
}

}  // namespace mixer
