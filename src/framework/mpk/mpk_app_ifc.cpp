/*
 * Connects an MPK application with its host sessions. A constructor activates the message node and
 * starts the task, which gets its messages through AwaitMsg. Requests to open or end a session
 * arrive in the two Handle methods. Opening binds the session to the end point slot that was
 * addressed, and Deliver passes this slot to the application object along with the host's data.
 */
#include "framework/mpk/mpk_app_ifc.h"

#include "framework/base/log.h"

namespace rse {

namespace {

constexpr int kPriorityBelowNormal = 5;
constexpr int kStackSize = 10000;

int debugMode = 0;

}  // namespace

void SetMpkIfcDebug(int mask)
{
    SetIfcDebug(debugMode, mask);
}
SHELL_COMMAND(SetMpkIfcDebug, "mask  1 dumps what the MPK interfaces send, 0x10 notes what they deliver");

// Counts up with each interface made and never down, so the task names differ: tMpkApp1, then
// tMpkApp2.
int CMpkAppIfc::m_instanceNo = 0;

CMpkAppIfc::CMpkAppIfc(CMpkAppObj* prototype, int maxSessions, const char* cepName, CepType cepType)
    : CMpkAppIfc(prototype, maxSessions, 1)
{
    SetBasicCep(0, cepName, cepType);
}

CMpkAppIfc::CMpkAppIfc(CMpkAppObj* prototype, int maxSessions, std::uint8_t cepSlots)
    : CSessionAppIfc(maxSessions, cepSlots, debugMode), m_prototype(prototype)
{
    // The node is set up before the task starts, because the task reads from it. A failure of
    // either step is only logged, and the object exists all the same.
    m_node.SetEventNoticeType(CsmNode::EventNoticeType::None);
    if (m_node.Activate() != kOk) {
        logPrintf("\nCMpkAppIfc::CMpkAppIfc - could not register the MSN");
    }
    const std::string taskName = os::format("tMpkApp%d", ++m_instanceNo);
    if (!StartTask({taskName.c_str(), GetTaskPrioNormal() + kPriorityBelowNormal, kStackSize})) {
        logPrintf("\n*****ERROR:taskspawn of MPKAPP app failed\n");
    }
}

RetVal CMpkAppIfc::SetBasicCep(std::uint8_t slot, const char* name, CepType type)
{
    if (RegisterCepSlot(slot, name, type) != kOk) {
        logPrintf("\nCMpkAppIfc::SetCep - register Cep not successful");
        return kFailed;
    }
    return kOk;
}

// The delay sets the pace: ten waiting messages take at least ten ticks. The result can be null
// when nothing has arrived.
CsmMsg* CMpkAppIfc::AwaitMsg()
{
    os::taskDelay(1);
    return m_node.GetNextMsg();
}

// Of the request, only the session number matters here.
RetVal CMpkAppIfc::HandleCreateSessionMsg(const CsmMsg& msg)
{
    const std::uint8_t sessionNo = CreateSessionRequest(msg).sessionNo;
    const std::optional<std::uint8_t> slot = FindCepSlot(msg.GetDestAddr());
    // The slot is tested first, so an unknown address never reaches the dereference. An unknown
    // address, a request without contents and a failed BeginSession all leave the session null and
    // get the same answer, NoResources.
    const Session* session = slot && msg.GetContentsLen() != 0 ? BeginSession(*slot, sessionNo) : nullptr;
    if (session != nullptr) {
        OpenHostSession(*session, msg.GetHapId());
    }
    return SendCreateSessionRplyMsg(msg.GetSourceAddr(), msg.GetDestAddr(), sessionNo,
                                    session != nullptr ? SessionResult::Created : SessionResult::NoResources,
                                    msg.GetHapId());
}

// The answer comes last, and also for an address that is no session's.
RetVal CMpkAppIfc::HandleTerminateSessionMsg(const CsmMsg& msg)
{
    if (Session* session = FindSession(msg.GetDestAddr())) {
        EndSession(*session);
    }
    SendHostServiceMsg(msg.GetDestAddr(), HostMtaCode::CloseSession, msg.GetHapId());
    return kOk;
}

RetVal CMpkAppIfc::Deliver(Session& session, From, ByteSpan data)
{
    NoteDelivery(session, data);
    // The cast holds because CreateObject makes the session objects from the prototype's
    // GetInstance, which returns a CMpkAppObj.
    static_cast<CMpkAppObj&>(*session.object).MsgFromHost(session.cepSlot, data);
    return kOk;
}

RetVal CMpkAppIfc::MessageToHost(const CMpkAppObj* object, std::uint8_t cepSlot, ByteSpan data)
{
    MessageToHost(CSM_MSG_TYPE_BINARY_DATA, object, cepSlot, data);
    return kOk;
}

}  // namespace rse
