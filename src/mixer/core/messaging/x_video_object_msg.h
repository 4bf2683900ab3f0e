// A keyword message with a value buffer of its own, by which one object calls another's handler directly:
// no wire form, no dispatcher, no trace. The caller holds the video-object lock and sets the flags first;
// the handler's result stays in the message.
#pragma once

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/video_input_number.h"

#include <array>

namespace mixer {

class CXVideoObjectMsg : public CVideoObjectMsg
{
public:
    static constexpr std::size_t bufferSize = 20;

    CXVideoObjectMsg() = default;
    explicit CXVideoObjectMsg(TMsgFlags flags) { bfd = flags; }
    CXVideoObjectMsg(const CXVideoObjectMsg&) = delete;
    CXVideoObjectMsg& operator=(const CXVideoObjectMsg&) = delete;

    const char* GetName() const override { return "XVOMSG"; }

    void Clear() { data = {}; }
    // A value that no longer fits is left out, and reported under the name of the call that brought it.
    void AppendByte(std::uint8_t value);
    void AppendWord(std::int16_t value);

    // Sends what was appended since the last Clear.
    void SendToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass);

    // The byte is followed by a zero, so that it also serves a 16-bit keyword.
    void SendByteToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, std::uint8_t value);
    void SendAnalogToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, std::int16_t value,
                            const sockaddr_in* sender = nullptr);
    void SendByteAnalogToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, std::uint8_t byte,
                                std::int16_t value, const sockaddr_in* sender = nullptr);
    void SendInputToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, _TVideoInputNumber input);
    void SendCommandToObject(_TCmdDestObj dest, Keyword kw, EArgClass argClass, ByteSpan value);

private:
    bool HasRoomFor(std::size_t bytes) const { return data.size() + bytes <= bufferSize; }
    void Append(ByteSpan bytes);
    void SetSender(const sockaddr_in* sender);

    std::array<std::uint8_t, bufferSize> m_buffer{};
};

// The flags of a command that is to take effect and reach the hardware.
inline constexpr TMsgFlags kActuateAndDrive{.actuate = true, .drive = true};

}  // namespace mixer
