// Serves the messages of one group, and signs what it sends with the station's addresses.
#pragma once

#include "installer/error_base.h"
#include "installer/message.h"

namespace installer {

class CMessageManager : public CErrorBase
{
public:
    CMessageManager();

    virtual std::uint8_t GetGroup() const = 0;

    // Runs on the receiver task. False when the message was ignored.
    virtual bool ProcessMessage(const CCCIMMessage& message) = 0;

    // Port 0 is the dispatcher's default.
    virtual bool SendMessage(const CCCIMMessage& message, const std::string& destination,
                             std::uint16_t port) = 0;

    void PrepareMessage(CCCIMMessage& message) const;
    bool CompleteAndSendMessage(CCCIMMessage& message, const std::string& destination, std::uint16_t port);

    // The station's settings, in network order; 0 when they cannot be read.
    static std::uint32_t GetIPAddress();
    static std::uint32_t GetGateway();
    static std::uint32_t GetNetmask();

    const MacAddress& GetMACAddress() const { return m_mac; }

private:
    MacAddress m_mac{};
};

}  // namespace installer
