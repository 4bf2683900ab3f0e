// The way from a transition to one effect device: its object and interface, its delay and return sources, and
// the streams or the message that tell it what feeds it. Used under the video-object lock.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"

namespace mixer {

class CVideoObject;

// A bank's selected effect device.
enum EDeviceReceiver : std::uint8_t
{
    RECEIVER_EXT_DVE1 = 1,
    RECEIVER_EXT_DVE2 = 2,
    RECEIVER_DVX1 = 3,
    RECEIVER_DVX4 = 6,
    RECEIVER_EFFECTS_PROCESSOR = 7,
    RECEIVER_VOV = 8,  // the bank's own transform engine
    RECEIVER_NONE = 9,
    RECEIVER_RAM_RECORDER1 = 10,
    RECEIVER_RAM_RECORDER4 = 13,
    RECEIVER_LAST_RESERVED = 15,
    RECEIVER_EFFECTS_PROCESSOR_LOOP = 16,  // the same receiver as RECEIVER_EFFECTS_PROCESSOR
};

constexpr bool IsExtDveReceiver(int receiver)
{
    return receiver == RECEIVER_EXT_DVE1 || receiver == RECEIVER_EXT_DVE2;
}

constexpr bool IsDvxReceiver(int receiver)
{
    return receiver >= RECEIVER_DVX1 && receiver <= RECEIVER_DVX4;
}

// The external DVEs and the DVx objects.
inline constexpr std::uint8_t kDveCd = 0x13;
inline constexpr std::uint8_t kDvxChannel1Co = 0x10;

class CEffectParameter
{
public:
    static constexpr std::size_t kMaxStreams = 16;
    static constexpr std::size_t kMaxMessage = 39;

    CEffectParameter() = default;
    CEffectParameter(const CEffectParameter&) = delete;
    // Takes the settings and the count, but neither object, interface, streams nor message.
    CEffectParameter& operator=(const CEffectParameter& other);

    _TCmdDestObj GetEffectCdCo() const { return m_effect; }
    void SetEffectCdCo(_TCmdDestObj cdCo) { m_effect = cdCo; }
    int GetInterfaceId() const { return m_interfaceId; }
    void SetInterfaceId(int id) { m_interfaceId = id; }
    std::uint8_t GetKeyword() const { return m_keyword; }
    void SetKeyword(std::uint8_t keyword) { m_keyword = keyword; }
    std::uint8_t GetDelay() const { return m_delay; }
    void SetDelay(std::uint8_t ticks) { m_delay = ticks; }
    // The sources that bring the device's picture back into the bank.
    std::uint8_t GetReturnVideo() const { return m_returnVideo; }
    void SetReturnVideo(std::uint8_t input) { m_returnVideo = input; }
    std::uint8_t GetReturnKey() const { return m_returnKey; }
    void SetReturnKey(std::uint8_t input) { m_returnKey = input; }

    // Both null for a device that the frame does not have.
    CVideoObject* GetObject() const { return m_object; }
    CTransiDveIfc* GetObjectIfc() const { return m_interface; }
    void SetObject();
    void SetObjectIfc();
    // Read the device's settings again; all 0 without a device.
    void ReadExternalDve();
    void ReadReturnsFromInterface();

    // The outputs are those of the stream that the next SetFxInput adds.
    void SetMeOut(CFxStream::EMeOutput out);
    void SetMeOutKey(CFxStream::EMeOutput out);
    void SetMeOutVideo(CFxStream::EMeOutput out);
    void SetFxInput(_TVideoInputNumber source);
    FxStreams GetFxArray() { return FxStreams(m_streams).first(GetFxNum()); }
    std::size_t GetFxNum() const { return std::min<std::size_t>(m_count, kMaxStreams); }
    void ReleaseFx();

    // The room for a message, and the message as it is sent: the serial, then the bytes in use.
    std::span<std::uint8_t> GetMsgBuffer() { return std::span(m_message).subspan(1); }
    ByteSpan GetCompMsgBuffer() const { return ByteSpan(m_message).first(1 + GetMsgLength()); }
    std::size_t GetMsgLength() const { return m_count; }
    // Also counts the serial up, so that after one call for each entry it is the number of entries.
    void SetMsgLength(std::size_t length);
    std::uint8_t GetMsgSerial() const { return m_serial; }
    void Release();

private:
    std::array<CFxStream, kMaxStreams> m_streams{};
    CVideoObject* m_object = nullptr;
    CTransiDveIfc* m_interface = nullptr;
    int m_interfaceId = 0;
    std::uint8_t m_returnVideo = 0;
    std::uint8_t m_returnKey = 0;
    _TCmdDestObj m_effect;
    std::uint8_t m_keyword = 0;
    std::uint8_t m_delay = 0;
    std::uint8_t m_serial = 0;
    std::array<std::uint8_t, 1 + kMaxMessage> m_message{};
    std::uint8_t m_count = 0;  // streams, or message bytes: a device takes one or the other
};

class CEffectReceiver
{
public:
    static constexpr int kVideo = 0;
    static constexpr int kKey = 1;

    // Looks the device up again.
    void SetEffectParameter(int receiver, std::uint8_t bank);

    CEffectParameter* GetEffectParameter(int side) { return side == kVideo ? &m_video : &m_key; }
    // Null for the key side where it is the same object.
    CVideoObject* GetObject(int side) const;

    // Appends a bank's background or keyer to the messages of both sides. False for any other component, and
    // when the message is full.
    bool AddMsgBuffer(int comp, std::uint8_t bank);

private:
    void SetExternalDve(std::uint8_t co);
    void SetEffectsProcessors();
    void SetInterface(int id, _TCmdDestObj object);

    CEffectParameter m_video;
    CEffectParameter m_key;
};

}  // namespace mixer
