// Messages of the system object that leave as datagrams of their own, past the feedback buffer.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/system/system_keywords.h"

#include <cstdint>
#include <vector>

namespace mixer {

// The value of SystemKeyword::DDPing.
struct PingValue
{
    Le<std::uint16_t> sequence;
    Le<std::uint32_t> sender;  // network order
    std::uint8_t isPing = 0;   // 0 in the answer
};

// One message in wire form, and the same with a datagram's length field in front.
std::vector<std::uint8_t> SystemMessage(EArgClass argClass, SystemKeyword keyword, ByteSpan value = {});
std::vector<std::uint8_t> SystemDatagram(EArgClass argClass, SystemKeyword keyword, ByteSpan value);

}  // namespace mixer
