// Messages of the system object that leave as datagrams of their own, past the feedback buffer and in any
// phase.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/core/messaging/route.h"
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

// Through the message box: to a group or the last sender, or to the panel port of an address in network
// order.
void SendSystemMessage(Route route, EArgClass argClass, SystemKeyword keyword, ByteSpan value = {});
void SendSystemMessage(std::uint32_t address, EArgClass argClass, SystemKeyword keyword, ByteSpan value);

// A whole datagram, for those who have a socket of their own.
std::vector<std::uint8_t> SystemDatagram(EArgClass argClass, SystemKeyword keyword, ByteSpan value);

}  // namespace mixer
