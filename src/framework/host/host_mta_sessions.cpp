// Host sessions. A request for one goes to the configuration manager; the application that it finds opens the
// entry here, and only that application's answer to a termination closes it again.
#include "framework/host/host_mta.h"

namespace rse {

RetVal HostMta::OpenSession(std::uint8_t number, HostSessionProtocol protocol, const CsmAddr& subscriber)
{
    // The number 0 marks a free entry, so a session opened under it would look closed.
    if (number == 0) {
        return kFailed;
    }
    // Open refuses an entry in use, so the first free one takes the session.
    for (HostSession& session : m_sessions) {
        if (session.Open(number, protocol, subscriber) == kOk) {
            return kOk;
        }
    }
    os::printf("\nHostMta::OpenSession - no free SessionList element (%d sessions running)",
               static_cast<int>(kMaxSessions));
    return kFailed;
}

RetVal HostMta::CloseSession(std::uint8_t number)
{
    // Number 0 matches no entry, free ones included, so closing for an unknown address fails
    // without touching the table.
    for (HostSession& session : m_sessions) {
        if (session.Close(number) == kOk) {
            return kOk;
        }
    }
    return kFailed;
}

bool HostMta::IsThisSessionNumOpen(std::uint8_t number, CsmAddr& subscriber) const
{
    for (const HostSession& session : m_sessions) {
        if (session.IsThisYou(number)) {
            subscriber = session.WhoIsTheSubscriber();
            return true;
        }
    }
    // Clearing the address keeps a caller from posting to one left over from before the call.
    subscriber = {};
    return false;
}

std::uint8_t HostMta::GetSessionNumForAddr(const CsmAddr& subscriber) const
{
    // If one subscriber serves several sessions, the first matching entry in the table decides. A
    // null address matches nothing and gives 0, which callers treat as "no session".
    for (const HostSession& session : m_sessions) {
        if (!subscriber.IsNull() && session.IsThisYou(subscriber)) {
            return session.WhatIsYourSessionNum();
        }
    }
    return 0;
}

wire::HapType HostMta::GetMsgTypeForSession(std::uint8_t number) const
{
    for (const HostSession& session : m_sessions) {
        if (session.IsThisYou(number)) {
            return session.WhichMsgType();
        }
    }
    return HapType::None;
}

void HostMta::ShowSessions() const
{
    os::printf("\n **************** current sessions ****************");
    os::printf("\n session  subscriber");
    for (const HostSession& session : m_sessions) {
        if (session.IsOpen()) {
            os::printf("\n  %d      %4X", session.WhatIsYourSessionNum(),
                       session.WhoIsTheSubscriber().GetAddr());
        }
    }
    os::printf("\n\n");
}

RetVal HostMta::HandleHapConfigMsg(HapMsg& msg)
{
    DumpHapMsg(msg);
    // For the session requests kOk means only that a message was posted or a rejection sent; the
    // host's real answer follows when the other task replies.
    switch (msg.GetCode()) {
    case HapCode::RequestProtocols:
        return HandleHstRqstProtocolsMsg(msg);
    case HapCode::RequestSession:
        return HandleHstRqstSessionMsg(msg);
    case HapCode::ActivateSession:
        return PassSessionRequest(msg, AppCode::ActivateSession);
    case HapCode::DeactivateSession:
        return PassSessionRequest(msg, AppCode::DeactivateSession);
    case HapCode::TerminateSession:
        return PassSessionRequest(msg, AppCode::TerminateSession);
    default:
        return kBadArgument;
    }
}

RetVal HostMta::HandleHstRqstProtocolsMsg(const HapMsg& msg)
{
    return m_node.Post(
        {m_cfgMgrAddr, m_addr, CSM_MSG_TYPE_CFG_MGR_SERVICE, CfgMgrCode::ConfigList, msg.GetId()});
}

RetVal HostMta::HandleHstRqstSessionMsg(const HapMsg& msg)
{
    // The parameters go on unread. CfgMgr::HandleRqstSetupConfig takes them apart as session
    // number, configuration name, port count and ports.
    return m_node.Post(
        {m_cfgMgrAddr, m_addr, CSM_MSG_TYPE_CFG_MGR_SERVICE, CfgMgrCode::SetupConfig, msg.GetId()},
        msg.GetParams());
}

RetVal HostMta::PassSessionRequest(HapMsg& msg, std::uint32_t appCode)
{
    DumpHapMsg(msg);
    CsmAddr subscriber;
    // The table entry stays as it is here, even for a termination. The application's reply brings
    // back the message id, from which SendHapAckMsg builds the acknowledgement.
    if (!IsThisSessionNumOpen(msg.GetSession(), subscriber)) {
        return SendHapRejectMsg(msg);
    }
    return m_node.Post({subscriber, m_addr, CSM_MSG_TYPE_RSE_APP_SERVICE, appCode, msg.GetId()});
}

RetVal HostMta::HandleCsmServiceMsg(const CsmMsg& msg)
{
    DumpCsmMsg(&msg, "HandleCsmServiceMsg");
    switch (msg.GetCode()) {
    case HostMtaCode::ProtocolsRply:
        return SendHapRmtProtocolsRplyMsg(msg);
    case HostMtaCode::OpenSession:
        return HandleOpenSessionMsg(msg);
    case HostMtaCode::CloseSession:
        // The acknowledgement must go before the closing: SendHapAckMsg finds the session number
        // by the sender's address, and once the entry is free it would find 0 and fail.
        SendHapAckMsg(msg);
        return HandleCloseSessionMsg(msg);
    case HostMtaCode::SetupConfigRply:
        return SendHapRmtSessionRplyMsg(msg);
    case HostMtaCode::ActivateRply:
    case HostMtaCode::DeactivateRply:
        return SendHapAckMsg(msg);
    default:
        return kOk;
    }
}

RetVal HostMta::HandleOpenSessionMsg(const CsmMsg& msg)
{
    std::array<std::uint8_t, 2> buffer{};
    ByteReader contents(msg.GetContents(buffer));
    const std::uint8_t number = contents.U8();
    const auto protocol = contents.Read<HostSessionProtocol>();
    // The sender's address becomes the subscriber, so an application must send this from the end
    // point that is to receive the session's data. Contents shorter than two bytes open nothing.
    return contents.Ok() ? OpenSession(number, protocol, msg.GetSourceAddr()) : kFailed;
}

RetVal HostMta::HandleCloseSessionMsg(const CsmMsg& msg)
{
    return CloseSession(GetSessionNumForAddr(msg.GetSourceAddr()));
}

RetVal HostMta::SendHapRmtProtocolsRplyMsg(const CsmMsg& msg)
{
    const HostMsgPtr reply = m_pool.GetNewHostMsg();
    if (!reply) {
        return kNoMessage;
    }
    Prepare(*reply, msg.GetHapId() | wire::kHapIdReply, HapType::Config, HapCode::ProtocolsReply, 0);
    // The number must be set before the conversion, because SendTheOverhead counts up from it. A
    // list of three pieces leaves as segments 3 and 2, and then 1 from the call below.
    reply->SetSegmentNum(1);
    if (const RetVal result = ConvertCsmToHap(*reply, msg); result != kOk) {
        return result;
    }
    return m_port.SendHapMsg(*reply, HostPort::Service::Required, HostPort::Packing::Allowed);
}

RetVal HostMta::SendHapRmtSessionRplyMsg(const CsmMsg& msg)
{
    // The contents are read straight into this struct, so its members must keep the order in which
    // CfgMgr::SendSetupConfigRply writes them: session, then result.
    struct
    {
        std::uint8_t session = 0;
        wire::HapSessionResult result{};
    } reply;
    if (msg.GetContents(wire::WritableBytesOf(reply)).size() != sizeof reply) {
        return kFailed;
    }
    CsmAddr subscriber;
    // The host hears of success only if the session is in the table by now. An application must
    // therefore have its opening handled before its reply gets here; otherwise the result changes
    // to NotOpened. Refusals skip the check, so their session 0 does no harm.
    if (reply.result == wire::HapSessionResult::Created && !IsThisSessionNumOpen(reply.session, subscriber)) {
        reply.result = wire::HapSessionResult::NotOpened;
    }
    return SendAtOnce(msg.GetHapId() | wire::kHapIdReply, HapType::Config, HapCode::SessionReply,
                      reply.session, BytesOf(reply));
}

}  // namespace rse
