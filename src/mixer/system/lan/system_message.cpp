#include "mixer/system/lan/system_message.h"

#include "mixer/core/messaging/command_sender.h"

#include <algorithm>

namespace mixer {

void SendSystemMessage(Route route, EArgClass argClass, SystemKeyword keyword, ByteSpan value)
{
    CCommandSender sender;
    sender.New(argClass, kSystemObject, keyword, value);
    sender.DoSendTo(route);
}

void SendSystemMessage(std::uint32_t address, EArgClass argClass, SystemKeyword keyword, ByteSpan value)
{
    CCommandSender sender;
    sender.New(argClass, kSystemObject, keyword, value);
    sender.DoSendTo(address);
}

std::vector<std::uint8_t> SystemDatagram(EArgClass argClass, SystemKeyword keyword, ByteSpan value)
{
    CCommandComposer composer;
    const ByteSpan message = composer.NewComplete(argClass, kSystemObject, keyword, value);
    const Le<std::uint16_t> length = static_cast<std::uint16_t>(message.size());

    std::vector<std::uint8_t> datagram(sizeof(length) + message.size());
    std::ranges::copy(message, std::ranges::copy(BytesOf(length), datagram.begin()).out);
    return datagram;
}

}  // namespace mixer
