// The host transport agent: the framework's end of the link to the switcher application. Its task "tHostMta"
// turns host messages into messages of the message system and back, and keeps the table of host sessions.
// Other tasks reach it only through its end point, kHostMtaCepName, so it needs no lock.
#pragma once

#include "framework/csm/csm_msn.h"
#include "framework/host/host_msg_pool.h"
#include "framework/host/host_port.h"
#include "framework/host/host_session.h"

namespace rse {

class HostMta
{
public:
    static constexpr std::size_t kMaxSessions = 50;

    RetVal Init();
    [[noreturn]] void Run();
    RetVal Shutdown();

    // For bringing up a host by hand; the running framework calls neither.
    RetVal SendHapTerminateServiceMsg();
    void SendTestMsgs();

    CMsgTrace& Trace() { return m_port.Trace(); }
    void ShowSessions() const;

private:
    using HapType = wire::HapType;
    using HapCode = wire::HapCode;

    // host_mta.cpp: the task.
    void SetupService();
    [[noreturn]] void EventLoop();
    void ServeTick(std::uint32_t now);
    RetVal HandleHostMsg(HapMsg& msg);
    RetVal HandleCsmMsg(CsmMsg* msg);
    static RetVal NewCsmMsgEvent(std::uint16_t cep);
    std::uint32_t NeedMsgId();
    HostMsgPtr GetNewHostMsg();
    static void Prepare(HapMsg& msg, std::uint32_t id, HapType type, HapCode code, std::uint8_t session);
    RetVal SendAtOnce(std::uint32_t id, HapType type, HapCode code, std::uint8_t session, ByteSpan params);

    // host_mta_admin.cpp: the link itself.
    RetVal HandleHapAdminMsg(HapMsg& msg);
    RetVal HandleHstTickleMsg(HapMsg& msg);
    RetVal HandleHstSetSystemClockMsg(const HapMsg& msg);
    RetVal HandleHstRqstServiceRply(const HapMsg& msg);
    RetVal SendHapRmtRqstServiceMsg();
    RetVal SendHapRmtTickleMsg();
    RetVal SendHapRejectMsg(HapMsg& request);
    RetVal SendHapAckMsg(HapMsg& request);
    RetVal SendHapAckMsg(const CsmMsg& reply);
    RetVal AnswerInPlace(HapMsg& request, HapCode code, ByteSpan params);

    // host_mta_sessions.cpp: the table, and setting sessions up and down.
    RetVal OpenSession(std::uint8_t number, HostSessionProtocol protocol, const CsmAddr& subscriber);
    RetVal CloseSession(std::uint8_t number);
    bool IsThisSessionNumOpen(std::uint8_t number, CsmAddr& subscriber) const;
    std::uint8_t GetSessionNumForAddr(const CsmAddr& subscriber) const;
    HapType GetMsgTypeForSession(std::uint8_t number) const;
    RetVal HandleHapConfigMsg(HapMsg& msg);
    RetVal HandleHstRqstProtocolsMsg(const HapMsg& msg);
    RetVal HandleHstRqstSessionMsg(const HapMsg& msg);
    RetVal PassSessionRequest(HapMsg& msg, std::uint32_t appCode);
    RetVal HandleCsmServiceMsg(const CsmMsg& msg);
    RetVal HandleOpenSessionMsg(const CsmMsg& msg);
    RetVal HandleCloseSessionMsg(const CsmMsg& msg);
    RetVal SendHapRmtProtocolsRplyMsg(const CsmMsg& msg);
    RetVal SendHapRmtSessionRplyMsg(const CsmMsg& msg);

    // host_mta_data.cpp: the data of open sessions.
    RetVal HandleHapAsciiMsg(HapMsg& msg);
    RetVal HandleHapJX48NCSMsg(HapMsg& msg);
    RetVal HandleCsmBinDataMsg(const CsmMsg& msg);
    RetVal HandleNcsDataMsg(const CsmMsg& msg);
    RetVal HandleCsmAsciiDataMsg(const CsmMsg& msg);
    RetVal SendSessionData(const CsmMsg& msg, std::uint8_t session, HapType type);
    RetVal SendHapAsciiMsg(ByteSpan text, std::uint8_t session, std::uint8_t priority);
    RetVal ConvertHapToCsm(const HapMsg& from, const CsmAddr& subscriber, CsmMsgType type);
    RetVal ConvertCsmToHap(HapMsg& to, const CsmMsg& from);
    RetVal SendTheOverhead(const HapMsg& first, ByteSpan contents);

    static std::uint32_t HapMsgId;

    CsmAddr m_addr;
    CsmAddr m_cfgMgrAddr;
    CsmMsn m_node;
    HostPort m_port;
    HostMsg m_workMsg;
    HostMsgPool m_pool;
    std::array<HostSession, kMaxSessions> m_sessions;
    std::uint32_t m_ticksSinceTickle = 0;
    bool m_serviceGranted = false;
    BinSemaphore m_event{Queueing::Priority, BinSemaphore::State::Empty};
};

// Null until the task has started.
extern HostMta* Host_mta_pt;

os::TASK_ID HostMtaStart();

}  // namespace rse
