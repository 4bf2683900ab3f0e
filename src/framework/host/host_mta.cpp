#include "framework/host/host_mta.h"

#include "framework/base/log.h"
#include "framework/base/ready_flags.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"

namespace rse {

HostMta* Host_mta_pt = nullptr;
std::uint32_t HostMta::HapMsgId = 0;

namespace {

constexpr TaskSpec kHostMtaTask{"tHostMta", 39, 16384};
constexpr int kTicksAfterOpening = 5;

// The service request is repeated until the host answers, so either side may start first.
constexpr int kTicksAfterFirstRequest = 60;
constexpr int kTicksBetweenPolls = 30;
constexpr int kPollsBetweenRequests = 5;

constexpr std::uint32_t kTicksBetweenTickles = 227;

void HostMtaMain()
{
    Host_mta_pt = new HostMta;
    os::printf("\n--------------------------------------------------------");
    os::printf("\nThe Host I/F MTA is starting.");
    if (Host_mta_pt->Init() == kOk) {
        Host_mta_pt->Run();
    }
    os::printf("\n*****ERROR:Could not initialize the Host MTA\n");
    Host_mta_pt->Shutdown();
}

template <auto Operation>
void OnHostTrace()
{
    if (Host_mta_pt != nullptr) {
        (Host_mta_pt->Trace().*Operation)();
    }
}
SHELL_COMMAND_AS("EnableHostTrace", &OnHostTrace<&CMsgTrace::Enable>, "record the messages of the host link");
SHELL_COMMAND_AS("DisableHostTrace", &OnHostTrace<&CMsgTrace::Disable>, "stop recording the host link");
SHELL_COMMAND_AS("ShowHostTrace", &OnHostTrace<&CMsgTrace::Show>, "print the record of the host link");
SHELL_COMMAND_AS("ClearHostTrace", &OnHostTrace<&CMsgTrace::Clear>, "forget the record of the host link");

void ShowRSESessions()
{
    if (Host_mta_pt != nullptr) {
        Host_mta_pt->ShowSessions();
    }
}
SHELL_COMMAND(ShowRSESessions, "list the framework's host sessions");

}  // namespace

os::TASK_ID HostMtaStart()
{
    const os::TASK_ID task = SpawnTask(kHostMtaTask, HostMtaMain);
    if (task == os::ERROR) {
        os::printf("\n*****ERROR:taskspawn of Host MTA failed\n");
    }
    return task;
}

RetVal HostMta::Init()
{
    const RetVal opened = m_port.OpenConnection();
    os::taskDelay(kTicksAfterOpening);
    if (opened != kOk) {
        os::printf("\n*****ERROR:Transport Init failed, exiting!!!");
        return opened;
    }
    m_node.SetEventNoticeType(CsmNode::EventNoticeType::Callback);
    m_node.SetEventNoticeCallback(NewCsmMsgEvent);
    m_node.Activate();
    if (m_node.RegisterCep(kHostMtaCepName, m_addr) != kOk) {
        os::printf("\n*****ERROR:Could not register Host CEP");
        m_addr = {};
    }
    const RetVal resolved = m_node.ResolveCepByName(kCfgMgrCepName, m_cfgMgrAddr);
    if (resolved != kOk) {
        os::printf("\n-ERROR-:Could not resolve Cfg Mgr to an addr\n");
    }
    return resolved;
}

void HostMta::Run()
{
    HostMta_is_ready_ = true;
    SetupService();
    EventLoop();
}

RetVal HostMta::Shutdown()
{
    m_port.CloseConnection();
    os::printf("\n**********************************************");
    os::printf("\nThe Host MTA is going away. Bye!\n");
    return kOk;
}

RetVal HostMta::NewCsmMsgEvent(std::uint16_t)
{
    return Host_mta_pt->m_event.Give();
}

// Whatever else the host sends before its grant is dropped.
void HostMta::SetupService()
{
    SendHapRmtRqstServiceMsg();
    os::printf("\nWaiting for Host response to our service request.\n");
    os::taskDelay(kTicksAfterFirstRequest);
    for (int polls = 0; !m_serviceGranted;) {
        logPrintf(".");
        const HapMsg* msg = m_port.RetreiveNextHostMsg() != 0 ? m_port.GetNextMsg() : nullptr;
        if (msg != nullptr && msg->GetType() == HapType::Admin &&
            msg->GetCode() == HapCode::RequestServiceReply) {
            DumpHapMsg(*msg);
            HandleHstRqstServiceRply(*msg);
        } else if (++polls == kPollsBetweenRequests) {
            polls = 0;
            logPrintf("\rSending another service request to Host.         ");
            SendHapRmtRqstServiceMsg();
        }
        os::taskDelay(kTicksBetweenPolls);
    }
    os::printf("\nThe Host has granted our service request.\n");
}

// Messages from inside are handled as they come, those from the host once a tick.
void HostMta::EventLoop()
{
    std::uint32_t lastTick = os::tickGet();
    logPrintf("\nThe Host I/F MTA is ready.");
    for (;;) {
        m_event.Take(1);
        const std::uint32_t now = os::tickGet();
        TaskReport(TaskCode::HostMta);
        while (CsmMsg* msg = m_node.GetNextMsg()) {
            HandleCsmMsg(msg);
        }
        if (now != lastTick) {
            lastTick = now;
            ServeTick(now);
        }
    }
}

void HostMta::ServeTick(std::uint32_t now)
{
    BlinkHostLed(now);
    m_port.SendTrmBuf();

    MarkHostEvent(HostEvent::ReadBegin);
    while (m_port.RetreiveNextHostMsg() != 0) {
        while (HapMsg* msg = m_port.GetNextMsg()) {
            MarkHostEvent(HostEvent::HandleBegin);
            HandleHostMsg(*msg);
            MarkHostEvent(HostEvent::HandleEnd);
        }
    }
    MarkHostEvent(HostEvent::ReadEnd);

    if (++m_ticksSinceTickle == kTicksBetweenTickles) {
        m_ticksSinceTickle = 0;
        SendHapRmtTickleMsg();
    }
}

RetVal HostMta::HandleHostMsg(HapMsg& msg)
{
    switch (msg.GetType()) {
    case HapType::Admin:
        return HandleHapAdminMsg(msg);
    case HapType::Config:
        return HandleHapConfigMsg(msg);
    case HapType::Ascii:
        return HandleHapAsciiMsg(msg);
    case HapType::Keyword:
        return HandleHapJX48NCSMsg(msg);
    default:
        return kOk;
    }
}

RetVal HostMta::HandleCsmMsg(CsmMsg* msg)
{
    switch (msg->GetType()) {
    case CSM_MSG_TYPE_BINARY_DATA:
        HandleCsmBinDataMsg(*msg);
        break;
    case CSM_MSG_TYPE_ASCII_DATA:
        HandleCsmAsciiDataMsg(*msg);
        break;
    case CSM_MSG_TYPE_NCS_DATA:
        HandleNcsDataMsg(*msg);
        break;
    case CSM_MSG_TYPE_CFG_MGR_SERVICE:
    case CSM_MSG_TYPE_HOST_MTA_SERVICE:
        HandleCsmServiceMsg(*msg);
        break;
    default:
        break;
    }
    return msg->Release();
}

std::uint32_t HostMta::NeedMsgId()
{
    return ++HapMsgId | wire::kHapIdReply | wire::kHapIdFramework;
}

HostMsgPtr HostMta::GetNewHostMsg()
{
    return extTest == 1 ? m_pool.GetNewHostMsg() : HostMsgPtr(&m_workMsg);
}

void HostMta::Prepare(HapMsg& msg, std::uint32_t id, HapType type, HapCode code, std::uint8_t session)
{
    msg.Init();
    msg.SetId(id);
    msg.SetType(type);
    msg.SetCode(code);
    msg.SetSession(session);
}

RetVal HostMta::SendAtOnce(std::uint32_t id, HapType type, HapCode code, std::uint8_t session,
                           ByteSpan params)
{
    const HostMsgPtr msg = GetNewHostMsg();
    if (!msg) {
        return kNoMessage;
    }
    Prepare(*msg, id, type, code, session);
    msg->SetParams(params);
    return m_port.SendMsg(*msg);
}

}  // namespace rse
