#include "mixer/core/messaging/x_video_object_msg.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"

#include <algorithm>

namespace mixer {

void CXVideoObjectMsg::AppendByte(std::uint8_t value)
{
    if (!HasRoomFor(sizeof value)) {
        SYSTEM_ERROR("buffer overflow");
        return;
    }
    Append(BytesOf(value));
}

void CXVideoObjectMsg::AppendWord(std::int16_t value)
{
    if (!HasRoomFor(sizeof value)) {
        SYSTEM_ERROR("buffer overflow");
        return;
    }
    Append(BytesOf(value));
}

// The callers have made sure that the bytes fit.
void CXVideoObjectMsg::Append(ByteSpan bytes)
{
    std::ranges::copy(bytes, m_buffer.begin() + data.size());
    data = ByteSpan(m_buffer).first(data.size() + bytes.size());
}

void CXVideoObjectMsg::SetSender(const sockaddr_in* sender)
{
    if (sender != nullptr) {
        senderAddr = *sender;
    } else {
        senderAddr.sin_addr.s_addr = 0;
    }
}

void CXVideoObjectMsg::SendToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass)
{
    tCdCo = dest;
    keyword = kw;
    argumentClass = argClass;
    const CDataBase* dataBase = CDataBase::FindInstance();
    if (!ASSERT_TEXT(dataBase != nullptr, "m_pcDataBase != NULL")) {
        return;
    }
    const PVideoObject object = dataBase->GetVideoObject(dest);
    if (ASSERT_TEXT(object, "pVideoObject != __null")) {
        object->ParseMessage(*this);
    }
}

void CXVideoObjectMsg::SendByteToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, std::uint8_t value)
{
    SendCommandToObject(dest, kw, argClass, BytesOf(std::uint16_t{value}));
}

void CXVideoObjectMsg::SendAnalogToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass,
                                          std::int16_t value, const sockaddr_in* sender)
{
    SetSender(sender);
    SendCommandToObject(dest, kw, argClass, BytesOf(value));
}

void CXVideoObjectMsg::SendByteAnalogToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass,
                                              std::uint8_t byte, std::int16_t value,
                                              const sockaddr_in* sender)
{
    SetSender(sender);
    Clear();
    AppendByte(byte);
    AppendWord(value);
    SendToObject(dest, kw, argClass);
}

void CXVideoObjectMsg::SendInputToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass,
                                         _TVideoInputNumber input)
{
    SendCommandToObject(dest, kw, argClass, BytesOf(input));
}

void CXVideoObjectMsg::SendCommandToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, ByteSpan value)
{
    if (!ASSERT_TEXT(value.size() <= bufferSize, "len <= CXVideoObjectMsg::bufferSize")) {
        return;
    }
    Clear();
    Append(value);
    SendToObject(dest, kw, argClass);
}

}  // namespace mixer
