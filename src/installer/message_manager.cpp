#include "installer/message_manager.h"

#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"

namespace installer {

namespace {

std::uint32_t AddressFrom(os::STATUS (*get)(char*, int))
{
    char text[os::INET_ADDR_LEN] = {};
    return get(text, 0) == os::OK ? os::inet_addr(text) : 0;
}

}  // namespace

CMessageManager::CMessageManager()
{
    if (os::sysEnetAddrGet(0, m_mac.data()) != os::OK) {
        os::printf("(CSlave::GetMACAddress()): ERROR: sysEnetAddrGet() failed.\n");
    }
}

void CMessageManager::PrepareMessage(CCCIMMessage& message) const
{
    message.AddHead();
    message.AddSrc(m_mac, GetIPAddress());
}

bool CMessageManager::CompleteAndSendMessage(CCCIMMessage& message, const std::string& destination,
                                             std::uint16_t port)
{
    return message.SetComplete() && SendMessage(message, destination, port);
}

std::uint32_t CMessageManager::GetIPAddress()
{
    return AddressFrom(os::sysIPAddressGet);
}

std::uint32_t CMessageManager::GetGateway()
{
    return AddressFrom(os::sysGatewayGet);
}

std::uint32_t CMessageManager::GetNetmask()
{
    std::uint32_t mask = 0;
    return os::sysSubnetMaskGet(&mask, 0) == os::OK ? htonl(mask) : 0;
}

}  // namespace installer
