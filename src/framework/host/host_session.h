// Ties a session number, which the host chooses, to the end point of the application that serves it.
#pragma once

#include "framework/base/types.h"
#include "framework/csm/csm_addr.h"
#include "framework/csm/services.h"
#include "wire/host_message.h"

namespace rse {

class HostSession
{
public:
    RetVal Open(std::uint8_t number, HostSessionProtocol protocol, const CsmAddr& subscriber)
    {
        if (IsOpen()) {
            return kFailed;
        }
        m_number = number;
        m_protocol = protocol;
        m_subscriber = subscriber;
        return kOk;
    }

    RetVal Close(std::uint8_t number)
    {
        if (!IsThisYou(number)) {
            return kFailed;
        }
        *this = {};
        return kOk;
    }

    bool IsOpen() const { return m_number != 0; }
    bool IsThisYou(std::uint8_t number) const { return IsOpen() && m_number == number; }
    bool IsThisYou(const CsmAddr& subscriber) const { return IsOpen() && m_subscriber == subscriber; }
    std::uint8_t WhatIsYourSessionNum() const { return m_number; }
    const CsmAddr& WhoIsTheSubscriber() const { return m_subscriber; }

    // The type of the host messages that carry the session's binary data.
    wire::HapType WhichMsgType() const
    {
        switch (m_protocol) {
        case HostSessionProtocol::Ascii:
            return wire::HapType::Ascii;
        case HostSessionProtocol::Keyword:
            return wire::HapType::Keyword;
        case HostSessionProtocol::Mpk:
            return wire::HapType::Mpk;
        case HostSessionProtocol::Other:
            return wire::HapType::Other;
        default:
            return wire::HapType::None;
        }
    }

private:
    std::uint8_t m_number = 0;  // 0 while the entry is free
    CsmAddr m_subscriber;
    HostSessionProtocol m_protocol = HostSessionProtocol::None;
};

}  // namespace rse
