#include "plugins/router/xbar_app_ifc.h"

namespace xbar {
namespace {

constexpr int kStackSize = 10000;

int debugMode = 0;

void SetXBarIfcDebug(int mask)
{
    SetIfcDebug(debugMode, mask);
}
SHELL_COMMAND(SetXBarIfcDebug, "mask  1 dumps what the router sessions send");

}  // namespace

CXBarAppIfc::CXBarAppIfc(CXBarAppObj& prototype, int maxSessions, const char* cepName, CepType cepType)
    : CSessionAppIfc(maxSessions, 1, debugMode), m_prototype(prototype), m_cepName(cepName),
      m_cepType(cepType)
{
    const std::string taskName = os::format("tXBarApp%d", ++m_instanceNo);
    if (!StartTask({taskName.c_str(), GetTaskPrioNormal(), kStackSize})) {
        logPrintf("\n*****ERROR:taskspawn of XBARAPP app failed\n");
    }
}

RetVal CXBarAppIfc::Init()
{
    return InitSingleCep(m_cepName, m_cepType);
}

RetVal CXBarAppIfc::HandleCreateSessionMsg(const CsmMsg& msg)
{
    const CreateSessionRequest request(msg);
    Session* session = request.complete ? BeginSession(0, request.sessionNo) : nullptr;
    const bool connected = session != nullptr && ConnectPorts(*session, request.portNames);
    const RetVal replied = SendCreateSessionRplyMsg(
        msg.GetSourceAddr(), m_addr, request.sessionNo,
        connected ? SessionResult::Created : SessionResult::NotOpened, msg.GetHapId());
    if (session == nullptr) {
        return replied;
    }
    return SendOpenHostSessionMsg(session->addr, session->number, HostSessionProtocol::Ascii, msg.GetHapId());
}

// Only the last port decides the result.
bool CXBarAppIfc::ConnectPorts(Session& session, const std::vector<std::string>& portNames)
{
    bool connected = true;
    for (const std::string& name : portNames) {
        connected = ConnectPort(session, name);
        if (connected) {
            ObjectOf(session).AddDownstreamCep(session.portAddr);
        }
    }
    return connected;
}

RetVal CXBarAppIfc::ReleasePort(Session& session)
{
    for (const CsmAddr& port : session.subscriptions) {
        SendMtaMsg(session, port, SerialMtaCode::RemoveSubscriber);
    }
    return session.subscriptions.empty() ? kFailed : kOk;
}

void CXBarAppIfc::ActivateObject(CSessionObj& object)
{
    object.Activate();
    static_cast<CXBarAppObj&>(object).SetNew();
}

void CXBarAppIfc::EndAllSessions()
{
    for (Session& session : Sessions()) {
        if (session.object != nullptr) {
            SendTerminateSessionRplyMsg(session.number, 0);
            ReleasePort(session);
            EndSession(session);
        }
    }
}

RetVal CXBarAppIfc::Deliver(Session& session, From from, ByteSpan data)
{
    CXBarAppObj& object = ObjectOf(session);
    if (from == From::Host) {
        object.MsgFromHost(data);
        return kOk;
    }
    object.MsgFromPort(data);
    const Bytes message = object.GetHostMessage();
    if (message.empty()) {
        logPrintf("\n illegal length XBarIfc");
        return kFailed;
    }
    return SendMessageToHost(&object, message);
}

void CXBarAppIfc::SendMessageToAddr(CsmAddr port, std::optional<ByteSpan> data)
{
    for (const Session& session : Sessions()) {
        if (port.IsNull() || session.object == nullptr || ObjectOf(session).GetDestAddr() != port) {
            continue;
        }
        const Bytes message = data ? Compose(*data) : ObjectOf(session).GetPortMessage();
        if (!message.empty()) {
            SendData({port, session.addr}, message);
        }
    }
}

}  // namespace xbar
