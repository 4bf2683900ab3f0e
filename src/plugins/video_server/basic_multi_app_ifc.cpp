#include "plugins/video_server/basic_multi_app_ifc.h"

#include "framework/apps/basic_app_ifc.h"
#include "framework/base/log.h"

namespace vsrv {

using namespace rse;

namespace {

constexpr int kPriorityBelowNormal = 5;
constexpr int kStackSize = 20000;

int debugMode = 0;

void SetBasicMultiIfcDebug(int mask)
{
    SetIfcDebug(debugMode, mask);
}
SHELL_COMMAND(SetBasicMultiIfcDebug,
              "mask  1 dumps what the video-server sessions send, 0x10 notes what they get");

}  // namespace

CBasicMultiAppIfc::CBasicMultiAppIfc(Factory factory, int maxSessions, std::uint8_t cepSlots,
                                     const char* taskName)
    : CSessionAppIfc(maxSessions, cepSlots, debugMode), m_factory(factory)
{
    if (m_node.Activate() != kOk) {
        logPrintf("\nCBasicMultiAppIfc::CBasicMultiAppIfc - could not register the MSN");
    }
    const int priority = GetTaskPrioNormal() + kPriorityBelowNormal;
    if (!StartTask({CBasicAppIfc::TaskNameOrDefault(taskName), priority, kStackSize})) {
        logPrintf("\n*****ERROR:taskspawn of BasicMultiApp app failed\n");
    }
}

RetVal CBasicMultiAppIfc::SetBasicCep(std::uint8_t slot, const char* name, CepType type)
{
    if (RegisterCepSlot(slot, name, type) != kOk) {
        logPrintf("\nCBasicMultiAppIfc::SetCep - register Cep not successful");
        return kFailed;
    }
    return kOk;
}

RetVal CBasicMultiAppIfc::HandleCreateSessionMsg(const CsmMsg& msg)
{
    const CreateSessionRequest request(msg);
    const SessionResult result = CreateSession(msg, request);
    return SendCreateSessionRplyMsg(msg.GetSourceAddr(), msg.GetDestAddr(), request.sessionNo, result,
                                    msg.GetHapId());
}

SessionResult CBasicMultiAppIfc::CreateSession(const CsmMsg& msg, const CreateSessionRequest& request)
{
    const std::optional<std::uint8_t> cepSlot = FindCepSlot(msg.GetDestAddr());
    Session* session = cepSlot && request.complete ? BeginSession(*cepSlot, request.sessionNo) : nullptr;
    if (session == nullptr) {
        return SessionResult::NoResources;
    }
    bool allConnected = true;
    bool lastConnected = true;
    for (const std::string& port : request.portNames) {
        lastConnected = ConnectPort(*session, port);
        allConnected = allConnected && lastConnected;
    }
    if (!allConnected) {
        // The host takes this as a refusal, and will never terminate the session.
        ReleasePort(*session);
        EndSession(*session);
        return lastConnected ? SessionResult::UnknownPort : SessionResult::NoResources;
    }
    OpenHostSession(*session, msg.GetHapId());
    return SessionResult::Created;
}

RetVal CBasicMultiAppIfc::HandleActivateSessionMsg(const CsmMsg& msg)
{
    if (Session* session = FindSession(msg.GetDestAddr())) {
        session->object->Activate();
    }
    SendHostServiceMsg(msg.GetDestAddr(), HostMtaCode::ActivateRply, msg.GetHapId());
    return kOk;
}

RetVal CBasicMultiAppIfc::HandleDeactivateSessionMsg(const CsmMsg& msg)
{
    if (Session* session = FindSession(msg.GetDestAddr())) {
        session->object->Deactivate();
    }
    SendHostServiceMsg(msg.GetDestAddr(), HostMtaCode::DeactivateRply, msg.GetHapId());
    return kOk;
}

RetVal CBasicMultiAppIfc::HandleTerminateSessionMsg(const CsmMsg& msg)
{
    if (Session* session = FindSession(msg.GetDestAddr())) {
        ReleasePort(*session);
        EndSession(*session);
    }
    SendHostServiceMsg(msg.GetDestAddr(), HostMtaCode::CloseSession, msg.GetHapId());
    return kOk;
}

// The host agent hears each session close, as after a termination, so that its entry is free again and a
// session number used anew reaches the new session.
void CBasicMultiAppIfc::EndAllSessions()
{
    for (Session& session : Sessions()) {
        if (session.object != nullptr) {
            SendHostServiceMsg(session.addr, HostMtaCode::CloseSession, 0);
            ReleasePort(session);
            EndSession(session);
        }
    }
}

RetVal CBasicMultiAppIfc::Deliver(Session& session, From from, ByteSpan data)
{
    NoteDelivery(session, data);
    auto& object = static_cast<CBasicAppObj&>(*session.object);
    return from == From::Host ? object.MsgFromHost(data) : object.MsgFromPort(data);
}

}  // namespace vsrv
