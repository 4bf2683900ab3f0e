#include "framework/apps/session_app_ifc.h"

#include "framework/base/log.h"

namespace rse {

namespace {

constexpr int kTicksAfterOpening = 5;

RetVal LogFailure(const char* what, std::source_location where = std::source_location::current())
{
    logPrintf("\n\r%s - file %s line %d", what, __FILE_NAME__, static_cast<int>(where.line()));
    return kFailed;
}

}  // namespace

void SetIfcDebug(int& debugMode, int mask)
{
    os::printf("\n\r bit0 - msg to host ; bit1 - msg from host");
    debugMode = mask;
}

CSessionAppIfc::CSessionAppIfc(int maxSessions, std::uint8_t cepSlots, const int& debugMode)
    : m_debugMode(debugMode), m_sessions(maxSessions), m_cepSlots(cepSlots)
{
    m_node.SetEventNoticeType(CsmNode::EventNoticeType::Callback);
    m_node.SetEventNoticeCallback(GiveSemaphore, m_arrived.GetSemRef());
    ResolveHost();
}

// The session objects are the plug-in's to dispose of.
// The task is not deleted in the middle of a message: the objects and the host would be left half done.
CSessionAppIfc::~CSessionAppIfc()
{
    AwaitIdle();
    if (m_task != os::ERROR) {
        os::taskDelete(m_task);
    }
}

// A task that never comes back from its message is given up after a second, so that a stop cannot hang.
void CSessionAppIfc::AwaitIdle() const
{
    const int patience = os::sysClkRateGet();
    for (int waited = 0;
         m_processing && m_task != os::ERROR && os::taskIdSelf() != m_task && waited < patience; ++waited) {
        os::taskDelay(1);
    }
}

bool CSessionAppIfc::ResolveHost()
{
    if (m_hostAddr.IsNull() && m_node.ResolveCepByName(kHostMtaCepName, m_hostAddr) != kOk) {
        LogFailure("can not get host address");
    }
    return !m_hostAddr.IsNull();
}

bool CSessionAppIfc::StartTask(const TaskSpec& task)
{
    m_task = SpawnTask(task, [this] { TaskMain(); });
    return m_task != os::ERROR;
}

void CSessionAppIfc::TaskMain()
{
    if (Init() == kOk) {
        EventLoop();
    }
    os::printf("\n*****ERROR:Could not initialize \n");
}

RetVal CSessionAppIfc::InitSingleCep(const std::string& name, CepType type)
{
    RetVal result = m_node.Activate();
    if (result != kOk) {
        logPrintf("\n*****ERROR:XBARAPP:Could not register the MSN");
        return result;
    }
    result = RegisterCepSlot(0, name, type);
    if (result != kOk) {
        logPrintf("\n*****ERROR:XBARAPP:Could not register the CEP");
        return result;
    }
    m_addr = m_cepSlots.front().addr;
    return kOk;
}

RetVal CSessionAppIfc::RegisterCepSlot(std::uint8_t slot, const std::string& name, CepType type)
{
    if (slot >= m_cepSlots.size()) {
        return kOk;
    }
    m_cepSlots[slot] = {name, type};
    return m_node.RegisterCep(name.c_str(), m_cepSlots[slot].addr, type);
}

std::optional<std::uint8_t> CSessionAppIfc::FindCepSlot(const CsmAddr& addr) const
{
    for (std::size_t slot = 0; slot < m_cepSlots.size(); ++slot) {
        if (!addr.IsNull() && m_cepSlots[slot].addr == addr) {
            return static_cast<std::uint8_t>(slot);
        }
    }
    return std::nullopt;
}

CsmMsg* CSessionAppIfc::AwaitMsg()
{
    m_arrived.Take();
    return m_node.GetNextMsg();
}

void CSessionAppIfc::EventLoop()
{
    for (;;) {
        if (CsmMsg* msg = AwaitMsg()) {
            m_processing = true;
            ProcessMsg(*msg);
            m_processing = false;
        }
    }
}

RetVal CSessionAppIfc::ProcessMsg(CsmMsg& msg)
{
    DumpCsmMsg(&msg, "ProcessMsg");
    if (msg.GetType() == CSM_MSG_TYPE_BINARY_DATA || msg.GetType() == CSM_MSG_TYPE_ASCII_DATA) {
        HandleDataMsg(msg);
    } else if (msg.GetType() == CSM_MSG_TYPE_RSE_APP_SERVICE) {
        HandleServiceMsg(msg);
    }
    return msg.Release();
}

CSessionAppIfc::Session* CSessionAppIfc::BeginSession(std::uint8_t cepSlot, std::uint8_t sessionNo)
{
    for (std::size_t index = 0; index < m_sessions.size(); ++index) {
        Session& session = m_sessions[index];
        if (session.object != nullptr) {
            continue;
        }
        const CepSlot& slot = m_cepSlots[cepSlot];
        session = {nullptr, sessionNo, cepSlot,
                   os::format("%s/sess%d", slot.name.c_str(), static_cast<int>(index))};
        if (m_node.RegisterCep(session.name.c_str(), session.addr, slot.type) != kOk) {
            return nullptr;
        }
        session.object = CreateObject(cepSlot);
        if (session.object == nullptr) {
            // Refused like a full table, but the operator is told, since the plug-in offered the entry.
            logPrintf("\n\r%s: the plug-in made no object for session %d, which is refused",
                      slot.name.c_str(), static_cast<int>(sessionNo));
            m_node.UnregisterCep(session.name.c_str());
            return nullptr;
        }
        return &session;
    }
    return nullptr;
}

bool CSessionAppIfc::ConnectPort(Session& session, const std::string& portName)
{
    CsmAddr port;
    if (m_node.ResolveCepByName(portName.c_str(), port) != kOk) {
        return false;
    }
    SendMtaMsg(session, port, SerialMtaCode::AddSubscriber);
    session.portAddr = port;
    session.subscriptions.push_back(port);
    InitPort(session);
    return true;
}

RetVal CSessionAppIfc::InitPort(Session& session)
{
    return SendMtaMsg(session, session.portAddr, SerialMtaCode::AttachDriver,
                      BytesWithZero(session.object->GetProtocol()));
}

RetVal CSessionAppIfc::ReleasePort(Session& session)
{
    for (const CsmAddr& port : session.subscriptions) {
        SendMtaMsg(session, port, SerialMtaCode::AttachDriver, BytesWithZero(""));
        SendMtaMsg(session, port, SerialMtaCode::RemoveSubscriber);
    }
    return kOk;
}

RetVal CSessionAppIfc::SendMtaMsg(const Session& session, const CsmAddr& port, std::uint32_t code,
                                  ByteSpan contents)
{
    return m_node.Post({port, session.addr, CSM_MSG_TYPE_SERIAL_MTA_SERVICE, code}, contents, "SendMtaMsg");
}

void CSessionAppIfc::OpenHostSession(const Session& session, std::uint32_t hapId)
{
    SendOpenHostSessionMsg(session.addr, session.number, HostSessionProtocol::Ascii, hapId);
    os::taskDelay(kTicksAfterOpening);
}

// The object may still send while it disposes of itself.
void CSessionAppIfc::EndSession(Session& session)
{
    session.object->DelInstance();
    session.object = nullptr;
    m_node.UnregisterCep(session.name.c_str());
}

template <typename Action>
void CSessionAppIfc::ForEachSession(std::uint8_t sessionNo, Action action)
{
    for (Session& session : m_sessions) {
        if (session.object != nullptr && session.number == sessionNo) {
            action(session);
        }
    }
}

RetVal CSessionAppIfc::HandleActivateSessionMsg(const CsmMsg& msg)
{
    const std::uint8_t sessionNo = GetSessionNoByAddr(msg.GetDestAddr());
    ForEachSession(sessionNo, [this](Session& session) { ActivateObject(*session.object); });
    SendActivateSessionRplyMsg(sessionNo, msg.GetHapId());
    return kOk;
}

RetVal CSessionAppIfc::HandleDeactivateSessionMsg(const CsmMsg& msg)
{
    const std::uint8_t sessionNo = GetSessionNoByAddr(msg.GetDestAddr());
    ForEachSession(sessionNo, [](Session& session) { session.object->Deactivate(); });
    SendDeactivateSessionRplyMsg(sessionNo, msg.GetHapId());
    return kOk;
}

RetVal CSessionAppIfc::HandleTerminateSessionMsg(const CsmMsg& msg)
{
    const std::uint8_t sessionNo = GetSessionNoByAddr(msg.GetDestAddr());
    SendTerminateSessionRplyMsg(sessionNo, msg.GetHapId());
    ForEachSession(sessionNo, [this](Session& session) {
        ReleasePort(session);
        EndSession(session);
    });
    return kOk;
}

RetVal CSessionAppIfc::SendActivateSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t hapId)
{
    return SendSessionRplyMsg(sessionNo, HostMtaCode::ActivateRply, hapId);
}

RetVal CSessionAppIfc::SendDeactivateSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t hapId)
{
    return SendSessionRplyMsg(sessionNo, HostMtaCode::DeactivateRply, hapId);
}

RetVal CSessionAppIfc::SendTerminateSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t hapId)
{
    return SendSessionRplyMsg(sessionNo, HostMtaCode::CloseSession, hapId);
}

RetVal CSessionAppIfc::SendSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t code, std::uint32_t hapId)
{
    CsmAddr source;
    return GetAddrBySessionNo(source, sessionNo) == kOk ? SendHostServiceMsg(source, code, hapId) : kOk;
}

RetVal CSessionAppIfc::HandleDataMsg(const CsmMsg& msg)
{
    Session* session = FindSession(msg.GetDestAddr());
    if (session == nullptr) {
        return ReportUnknownDestination(msg);
    }
    const bool fromHost = ResolveHost() && msg.GetSourceAddr() == m_hostAddr;
    return Deliver(*session, fromHost ? From::Host : From::Port, msg.GetContents());
}

RetVal CSessionAppIfc::ReportUnknownDestination(const CsmMsg& msg) const
{
    logPrintf("\n\runknown destination addr %4X file %s line %d\nknown addr: ", msg.GetDestAddr().GetAddr(),
              __FILE_NAME__, __LINE__);
    for (const Session& session : m_sessions) {
        logPrintf("%4X", session.addr.GetAddr());
    }
    return kFailed;
}

void CSessionAppIfc::NoteDelivery(const Session& session, ByteSpan data) const
{
    if ((m_debugMode & kDebugNotes) == 0) {
        return;
    }
    ByteReader reader(data);
    const std::uint8_t first[] = {reader.U8(), reader.U8(), reader.U8()};
    logPrintf("\n\rmessage to application %p cepId: %d len: %d msg: %X %X %X",
              static_cast<void*>(session.object), session.cepSlot, static_cast<int>(data.size()), first[0],
              first[1], first[2]);
}

RetVal CSessionAppIfc::SendMessageToHost(const CSessionObj* object, ByteSpan data)
{
    return SendToHost(CSM_MSG_TYPE_BINARY_DATA, object, m_addr, data);
}

RetVal CSessionAppIfc::MessageToHost(CsmMsgType type, const CSessionObj* object, std::uint8_t cepSlot,
                                     ByteSpan data)
{
    return SendToHost(type, object, cepSlot < m_cepSlots.size() ? m_cepSlots[cepSlot].addr : CsmAddr(), data);
}

RetVal CSessionAppIfc::SendToHost(CsmMsgType type, const CSessionObj* object, const CsmAddr& fallback,
                                  ByteSpan data)
{
    // Without an object the table is not searched, but an interface without any session sends nothing.
    const Session* session = FindSession(object);
    if (session == nullptr && (object != nullptr || m_sessions.empty())) {
        return LogFailure("can not find instance");
    }
    const CsmAddr source = session != nullptr ? session->addr : fallback;
    return ResolveHost() ? SendData({m_hostAddr, source, type}, data) : kFailed;
}

RetVal CSessionAppIfc::SendMessageToPort(const CSessionObj* object, ByteSpan data)
{
    const Session* session = FindSession(object);
    if (session == nullptr) {
        return LogFailure("can not find instance");
    }
    return SendData({session->portAddr, session->addr}, data);
}

RetVal CSessionAppIfc::SendData(const CsmEnvelope& envelope, ByteSpan data)
{
    const RetVal result =
        m_node.Post(envelope, data, (m_debugMode & kDebugDumpSent) != 0 ? "MessageToHost" : nullptr);
    if (result == kNoMessage) {
        return LogFailure("can not get blank message");
    }
    return result == kOk ? kOk : LogFailure("SendMsg failed");
}

CSessionAppIfc::Session* CSessionAppIfc::FindSession(const CsmAddr& addr)
{
    for (Session& session : m_sessions) {
        if (session.object != nullptr && session.addr == addr) {
            return &session;
        }
    }
    return nullptr;
}

CSessionAppIfc::Session* CSessionAppIfc::FindSession(const CSessionObj* object)
{
    for (Session& session : m_sessions) {
        if (object != nullptr && session.object == object) {
            return &session;
        }
    }
    return nullptr;
}

RetVal CSessionAppIfc::GetAddrBySessionNo(CsmAddr& addr, std::uint8_t sessionNo) const
{
    for (const Session& session : m_sessions) {
        if (session.object != nullptr && session.number == sessionNo) {
            addr = session.addr;
            return kOk;
        }
    }
    return kFailed;
}

std::uint8_t CSessionAppIfc::GetSessionNoByAddr(const CsmAddr& addr) const
{
    for (const Session& session : m_sessions) {
        if (session.object != nullptr && session.addr == addr) {
            return session.number;
        }
    }
    return 0;
}

}  // namespace rse
