// A serial port's end point in the message system. Sessions subscribe to it; a subscriber may then send to
// the port, change its parameters and attach a protocol driver. What the port receives goes to the first
// subscriber alone. The serial agent's task changes the subscribers; the port's receive task only reads them.
#pragma once

#include "framework/csm/csm_msn.h"

#include <array>

namespace rse {

class CPortDrv;

class SmpteCep
{
public:
    static constexpr std::size_t kMaxSubscribers = 4;

    // Opens the port, if the frame has it.
    SmpteCep(CsmMsn& node, const char* name, std::uint32_t portRef);
    SmpteCep(const SmpteCep&) = delete;
    SmpteCep& operator=(const SmpteCep&) = delete;

    const char* GetName() const { return m_name; }
    const CsmAddr& GetAddr() const { return m_addr; }
    void SetServiceAddr(const CsmAddr& addr) { m_addr = addr; }

    // -3 for an address that is null or, respectively, already there or not there.
    RetVal AddSubscriber(const CsmAddr& addr);
    RetVal RemoveSubscriber(const CsmAddr& addr);
    bool HaveThisSubscriber(const CsmAddr& addr) const;
    bool HaveNoSubscriber() const { return FirstSubscriber().IsNull(); }
    bool IsActive() const { return !HaveNoSubscriber(); }
    static std::uint32_t GetNumActiveCeps() { return NumOfActiveCeps; }

    // A complete message from the port, received at tick `timeStamp`.
    RetVal MsgFromPort(std::uint32_t timeStamp, ByteSpan msg);

    // A message to the port. The caller releases it. No message is answered.
    RetVal ProcessEvent(const CsmMsg& msg);

private:
    CsmAddr FirstSubscriber() const;
    RetVal HandleServiceMsg(const CsmMsg& msg);
    RetVal SetParameter(std::uint32_t code, ByteReader argument);
    RetVal AttachDriver(std::string_view name);

    static std::uint32_t NumOfActiveCeps;

    CsmMsn& m_node;
    const char* const m_name;
    const std::uint32_t m_portRef;
    CsmAddr m_addr;
    std::array<CsmAddr, kMaxSubscribers> m_subscribers;  // null marks a free slot
    CPortDrv* const m_portDrv;
};

void SetSerialMtaDebug(std::uint8_t level);

}  // namespace rse
