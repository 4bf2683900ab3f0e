#include "framework/apps/basic_app_ifc.h"

#include "framework/base/log.h"

namespace rse {

namespace {

constexpr int kStackSize = 10000;
constexpr std::size_t kMaxTaskName = 49;
constexpr std::size_t kMaxData = 1023;

int debugMode = 0;

}  // namespace

void SetBasicIfcDebug(int mask)
{
    SetIfcDebug(debugMode, mask);
}
SHELL_COMMAND(SetBasicIfcDebug, "mask  1 dumps what the basic application interfaces send");

CBasicAppIfc::CBasicAppIfc(Factory factory, int maxSessions, const char* cepName, CepType cepType,
                           const char* taskName)
    : CSessionAppIfc(maxSessions, 1, debugMode), m_factory(factory), m_cepName(cepName), m_cepType(cepType)
{
    if (!StartTask({TaskNameOrDefault(taskName), GetTaskPrioNormal(), kStackSize})) {
        logPrintf("\n*****ERROR:taskspawn of XBARAPP app failed\n");
    }
}

const char* CBasicAppIfc::TaskNameOrDefault(const char* name)
{
    return name != nullptr && std::string_view(name).size() <= kMaxTaskName ? name : "tBasicApp";
}

RetVal CBasicAppIfc::Init()
{
    return InitSingleCep(m_cepName, m_cepType);
}

RetVal CBasicAppIfc::HandleCreateSessionMsg(const CsmMsg& msg)
{
    const CreateSessionRequest request(msg);
    const SessionResult result = CreateSession(request, msg.GetHapId());
    return SendCreateSessionRplyMsg(msg.GetSourceAddr(), m_addr, request.sessionNo, result, msg.GetHapId());
}

// With an unknown port the entry stays in use until its session number is terminated.
SessionResult CBasicAppIfc::CreateSession(const CreateSessionRequest& request, std::uint32_t hapId)
{
    Session* session = request.complete ? BeginSession(0, request.sessionNo) : nullptr;
    if (session == nullptr) {
        return SessionResult::NoResources;
    }
    bool connected = true;
    for (const std::string& port : request.portNames) {
        connected = ConnectPort(*session, port) && connected;
    }
    if (!connected) {
        return SessionResult::UnknownPort;
    }
    OpenHostSession(*session, hapId);
    return SessionResult::Created;
}

CSessionObj* CBasicAppIfc::CreateObject(std::uint8_t)
{
    CBasicAppObj* object = m_factory();
    if (object != nullptr) {
        object->SetBasicAppIfc(this);
    }
    return object;
}

void CBasicAppIfc::ActivateObject(CSessionObj& object)
{
    object.Activate();
    static_cast<CBasicAppObj&>(object).SetNew();
}

RetVal CBasicAppIfc::HandleDataMsg(const CsmMsg& msg)
{
    return msg.GetContentsLen() <= kMaxData ? CSessionAppIfc::HandleDataMsg(msg)
                                            : ReportUnknownDestination(msg);
}

RetVal CBasicAppIfc::Deliver(Session& session, From from, ByteSpan data)
{
    auto& object = static_cast<CBasicAppObj&>(*session.object);
    return from == From::Host ? object.MsgFromHost(data) : object.MsgFromPort(data);
}

}  // namespace rse
