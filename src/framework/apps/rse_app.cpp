#include "framework/apps/rse_app.h"

namespace rse {

CreateSessionRequest::CreateSessionRequest(const CsmMsg& msg)
{
    const std::vector<std::uint8_t> contents = msg.GetContents();
    ByteReader reader(contents);
    sessionNo = reader.U8();
    configName = ReadName(reader);
    for (int count = reader.U8(); count > 0 && reader.Ok(); --count) {
        portNames.emplace_back(ReadName(reader));
    }
    complete = reader.Ok();
}

RetVal RseApp::HandleServiceMsg(CsmMsg& msg)
{
    DispatchServiceMsg(msg);
    return msg.Release();
}

RetVal RseApp::DispatchServiceMsg(const CsmMsg& msg)
{
    switch (msg.GetCode()) {
    case AppCode::CreateSession:
        return HandleCreateSessionMsg(msg);
    case AppCode::ActivateSession:
        return HandleActivateSessionMsg(msg);
    case AppCode::DeactivateSession:
        return HandleDeactivateSessionMsg(msg);
    case AppCode::TerminateSession:
        return HandleTerminateSessionMsg(msg);
    default:
        return kOk;
    }
}

RetVal RseApp::HandleCreateSessionMsg(const CsmMsg& msg)
{
    const CreateSessionRequest request(msg);
    bool resolved = request.complete;
    for (const std::string& name : request.portNames) {
        CsmAddr port;
        resolved = m_node.ResolveCepByName(name.c_str(), port) == kOk && resolved;
    }
    const RetVal replied = SendCreateSessionRplyMsg(
        msg.GetSourceAddr(), m_addr, request.sessionNo,
        resolved ? SessionResult::Created : SessionResult::NotOpened, msg.GetHapId());
    if (replied != kOk) {
        return replied;
    }
    return SendOpenHostSessionMsg(m_addr, request.sessionNo, HostSessionProtocol::Keyword, msg.GetHapId());
}

RetVal RseApp::HandleActivateSessionMsg(const CsmMsg&)
{
    os::printf("\nRseApp::HandleActivateSessionMsg");
    return kOk;
}

RetVal RseApp::HandleDeactivateSessionMsg(const CsmMsg&)
{
    os::printf("\nRseApp::HandleDeactivateSessionMsg");
    return kOk;
}

RetVal RseApp::HandleTerminateSessionMsg(const CsmMsg&)
{
    os::printf("\nRseApp::HandleTerminateServiceMsg");
    return kOk;
}

RetVal RseApp::SendCreateSessionRplyMsg(const CsmAddr& dest, const CsmAddr& source, std::uint8_t sessionNo,
                                        SessionResult result, std::uint32_t hapId)
{
    const std::uint8_t contents[] = {sessionNo, static_cast<std::uint8_t>(result)};
    return m_node.Post({dest, source, CSM_MSG_TYPE_CFG_MGR_SERVICE, CfgMgrCode::CreateSessionRply, hapId},
                       contents);
}

RetVal RseApp::SendOpenHostSessionMsg(const CsmAddr& source, std::uint8_t sessionNo,
                                      HostSessionProtocol protocol, std::uint32_t hapId)
{
    const std::uint8_t contents[] = {sessionNo, static_cast<std::uint8_t>(protocol)};
    return SendHostServiceMsg(source, HostMtaCode::OpenSession, hapId, contents);
}

RetVal RseApp::SendHostServiceMsg(const CsmAddr& source, std::uint32_t code, std::uint32_t hapId,
                                  ByteSpan contents)
{
    CsmAddr hostAgent;
    if (m_node.ResolveCepByName(kHostMtaCepName, hostAgent) != kOk) {
        os::printf("\n-ERROR-:Could not resolve Host I/F MTA CEP\n");
        return kFailed;
    }
    return m_node.Post({hostAgent, source, CSM_MSG_TYPE_HOST_MTA_SERVICE, code, hapId}, contents);
}

}  // namespace rse
