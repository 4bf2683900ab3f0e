// The link's life, and everything that it sends.
#include "mixer/link/hap_conv.h"
#include "mixer/core/scheduling/application_tasks.h"

#include <utility>

#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/link/hap_tickle.h"
#include "platform/board/host_queues.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using wire::HapCode;
using wire::HapType;

constexpr int kTaskPriority = 45;
constexpr int kTaskStackSize = 10000;
constexpr int kStartUpPollTicks = 5;
constexpr int kCollectTimeoutTicks = 1;

// Lays out the session number, the name, a terminating zero, the port count and the ports. Session
// 3, name "AB" and ports 5 and 6 give the bytes 3, 'A', 'B', 0, 2, 5, 6. The count must fit one
// byte, which the kMaxPorts check in RequestSession ensures.
std::vector<std::uint8_t> SessionRequestParams(std::uint8_t session, std::string_view name, ByteSpan ports)
{
    std::vector<std::uint8_t> params(name.begin(), name.end());
    params.insert(params.begin(), session);
    params.push_back('\0');
    params.push_back(static_cast<std::uint8_t>(ports.size()));
    params.insert(params.end(), ports.begin(), ports.end());
    return params;
}

}  // namespace

CHAPconv::CHAPconv()
{
    // The semaphores must exist before the task starts, because the task takes them. If the spawn
    // fails, m_task holds os::ERROR and the destructor deletes no task.
    InitHAPconv();
    m_task = SpawnTask("tHapConv", kTaskPriority, 0, kTaskStackSize, [this] { RunFlushTask(); });
    if (m_task == os::ERROR) {
        os::printf("\n\rHAPconv - taskspawn failed\n\r");
    }
}

void CHAPconv::InitHAPconv()
{
    msgHAPSem = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_FULL);
    transmitBufSem = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_FULL);
    os::msgQCpRseID =
        os::msgQCreate(wire::kToFrameworkQueueDepth, wire::kToFrameworkQueueMessageSize, os::MSG_Q_FIFO);
    if (os::msgQCpRseID == nullptr) {
        os::printf("\n bad luck to create the msg queue");
    }
    m_pMsgDisp = CMsgDispatcher::GetInstance();
    m_pHapTickle = CHAPTickle::GetInstance();
}

CHAPconv::~CHAPconv()
{
    // The task goes first, as it uses the semaphores and the queue that are deleted below.
    if (m_task != os::ERROR) {
        os::taskDelete(m_task);
    }
    CHAPTickle::DeleteInstance();
    if (CMsgDispatcher* const dispatcher = CMsgDispatcher::FindInstance()) {
        dispatcher->ForgetSender(this);
    }
    // The shared handle is null before the queue is deleted, so a later send is refused instead of
    // reaching a dead queue.
    os::msgQDelete(std::exchange(os::msgQCpRseID, nullptr));
    os::semDelete(msgHAPSem);
    os::semDelete(transmitBufSem);
}

void CHAPconv::RunFlushTask()
{
    while (operationPhase < OP_SPAWN_AND_START_TASKS) {
        os::taskDelay(kStartUpPollTicks);
    }
    // The flush touches the collected messages only, under their own semaphore, and the queue to the
    // framework: it goes on between the slices of a long request.
    const CFieldSlices::FieldWork fieldWork;
    for (;;) {
        CheckAndSendCollectedMessages();
        os::taskDelay(1);
    }
}

bool CHAPconv::OnShowState()
{
    os::printf("\nlink %s, ticks %s", m_ready ? "ready" : "not ready",
               m_tickSynchronised ? "in step" : "not in step");
    os::printf("\nqueue messages lost, the queue full: %u from the framework, %u to the framework",
               static_cast<unsigned>(m_lostFromFramework.lost),
               static_cast<unsigned>(m_lostToFramework.lost));
    m_references.Show();
    return true;
}

int CHAPconv::RequestSession(std::string_view configurationName, ByteSpan ports, std::uint16_t application,
                             HapRoute route)
{
    // The limits are checked before a number is taken. The longest parameters are 1 + 49 + 1 + 1 +
    // 19 = 71 bytes: number, name, zero, count and ports.
    if (!m_ready || configurationName.size() > kMaxConfigurationNameLength || ports.size() > kMaxPorts) {
        return kRefused;
    }
    const os::SemGuard lock(msgHAPSem, kSendTimeoutTicks);
    if (!lock.Taken()) {
        os::printf("CHAPconv::RequestSession => Don't get semaphore\n\r");
        return kRefused;
    }
    // The number is taken before the framework has agreed, because it travels in the request. The
    // new entry has no data route yet, so the session's data is consumed until SetSessionCallback
    // names an owner; `route` serves the answer only.
    const std::uint8_t session = m_references.InsertReference(application, configurationName, ports);
    if (session == kNoSession) {
        os::printf("\n\rCHAPconv::InsertReference - no free session id found");
        os::printf("\nCHAPconv::StartSession\n Insert CdCo failed\n");
        return kRefused;
    }
    // The header carries kLinkSession, while the pending request remembers the new number, so that
    // SettleRequest can free it when the framework says no.
    const int result =
        SendRequest(HapType::Config, {.code = HapCode::RequestSession, .session = session, .route = route},
                    kLinkSession, SessionRequestParams(session, configurationName, ports));
    // No answer can come to a message that was not queued, so the number is given back here.
    if (result == kRefused) {
        m_references.DeleteReference(session);
    }
    return result;
}

int CHAPconv::ActivateSession(std::uint8_t session, HapRoute route)
{
    return RequestForSession(HapCode::ActivateSession, session, route,
                             "\nCHAPconv::ActiveSession\n there is no Session reference\n");
}

int CHAPconv::DeactivateSession(std::uint8_t session, HapRoute route)
{
    return RequestForSession(HapCode::DeactivateSession, session, route,
                             "\nCHAPconv::DeactiveSession\n there is no Session reference\n");
}

int CHAPconv::StopSession(std::uint8_t session, HapRoute route)
{
    // The number stays in use after this returns. It is freed when the framework acknowledges the
    // request or reports the session gone.
    return RequestForSession(HapCode::TerminateSession, session, route,
                             "\nCHAPconv::StopSession\n there is no Session reference\n");
}

int CHAPconv::RequestForSession(HapCode code, std::uint8_t session, HapRoute route,
                                const char* unknownSessionText)
{
    if (!m_ready) {
        return kRefused;
    }
    if (m_references.SearchForReference(session) == nullptr) {
        os::print(unknownSessionText);
        return kRefused;
    }
    const os::SemGuard lock(msgHAPSem, kSendTimeoutTicks);
    return lock.Taken()
               ? SendRequest(HapType::Config, {.code = code, .session = session, .route = route}, session, {})
               : kRefused;
}

int CHAPconv::GetPortProtocols(HapRoute route)
{
    if (!m_ready) {
        return kRefused;
    }
    const os::SemGuard lock(msgHAPSem, kSendTimeoutTicks);
    return lock.Taken() ? SendRequest(HapType::Config, {.code = HapCode::RequestProtocols, .route = route},
                                      kLinkSession, {})
                        : kRefused;
}

// The caller holds msgHAPSem. The route is in place first, because the framework may answer at once.
int CHAPconv::SendRequest(HapType type, PendingRequests::Request request, std::uint8_t sessionByte,
                          ByteSpan params)
{
    request.id = NextId();
    m_requests.SetMsgID(request);
    const int result = SendMessageNow(BuildHAP(type, request.code, sessionByte, request.id, params));
    if (result == kRefused) {
        m_requests.GetPosMsgID(request.id);
    }
    return result;
}

int CHAPconv::SetSessionCallback(std::uint8_t session, HapRoute route)
{
    SessionReferences::Entry* const entry = m_references.SearchForReference(session);
    if (entry == nullptr) {
        os::printf("\n\r CHAPconv::SetSessionCallback No session was found in the tabel (Session = %d)\n\r",
                   session);
        return 0;
    }
    // A default HapRoute is accepted and turns delivery off: the data is then consumed.
    entry->route = route;
    return 1;
}

void CHAPconv::ForgetOwner(const HapClient* owner)
{
    // Sessions of this client keep their numbers and only lose their route, while its waiting
    // requests are removed, so a late answer finds nobody to call.
    m_references.ForgetOwner(owner);
    m_requests.ForgetOwner(owner);
}

int CHAPconv::SendSessionMessage(std::uint8_t session, ByteSpan data)
{
    return SendData(HapType::Ascii, HapCode::SessionData, session, data);
}

int CHAPconv::SendMessage(std::uint8_t session, ByteSpan keywordRun)
{
    return SendData(HapType::Keyword, HapCode::None, session, keywordRun);
}

int CHAPconv::SendData(HapType type, HapCode code, std::uint8_t session, ByteSpan params)
{
    if (!m_ready || params.size() > kMaxParams) {
        return kRefused;
    }
    const Message message = BuildHAP(type, code, session, NextId(), params);
    // When collecting, kSent means that the message was stored, not yet queued. Requests bypass
    // this buffer through SendRequest and may get ahead of data that was stored earlier.
    return m_collect ? CollectMessage(message) : SendAlone(message);
}

CHAPconv::Message CHAPconv::BuildHAP(HapType type, HapCode code, std::uint8_t session, std::uint32_t id,
                                     ByteSpan params)
{
    Message message;
    wire::AppendHapMessage(message,
                           {.id = WithoutReplyBit(id),
                            .session = session,
                            .type = type,
                            .code = code,
                            .flags = wire::kHapHostFlags},
                           params);
    return message;
}

// What is collected must still fit one queue message.
int CHAPconv::CollectMessage(const Message& message)
{
    // Lock order: transmitBufSem first, then msgHAPSem, which SendAlone takes during a flush. The
    // flush task also takes the video-object lock before both. Code that takes them the other way
    // round could block.
    const os::SemGuard lock(transmitBufSem, kCollectTimeoutTicks);
    if (!lock.Taken()) {
        return kRefused;
    }
    // Batches hold whole messages only: with 950 bytes stored and a limit of, say, 1000, a message
    // of 80 first sends the 950 and then starts a new batch.
    if (m_collected.size() + message.size() > wire::kToFrameworkQueueMessageSize) {
        FlushCollected();
    }
    // Only now is it known that the last stored message has a successor, so its more-follows byte
    // is set here. After messages of 40 and 30 bytes m_lastCollected is 40, and a third message
    // marks the one that begins there.
    if (!m_collected.empty()) {
        m_collected[m_lastCollected + wire::kHapMoreFollowsOffset] = 1;
    }
    m_lastCollected = m_collected.size();
    m_collected.insert(m_collected.end(), message.begin(), message.end());
    return kSent;
}

// The video-object lock keeps the messages of one handler together.
void CHAPconv::CheckAndSendCollectedMessages()
{
    // An idle tick ends here without taking the video-object lock.
    if (m_collected.empty()) {
        return;
    }
    const VideoLock videoLock;
    const os::SemGuard lock(transmitBufSem, kCollectTimeoutTicks);
    if (lock.Taken()) {
        FlushCollected();
    }
}

void CHAPconv::FlushCollected()
{
    // The caller holds transmitBufSem. The buffer is cleared whatever SendAlone returns, so a
    // refused batch is not sent again.
    if (!m_collected.empty()) {
        SendAlone(m_collected);
        m_collected.clear();
    }
}

int CHAPconv::SendAlone(const Message& message)
{
    // Not for a caller that already holds msgHAPSem: the semaphore is binary, so the second take
    // would time out and the message would be refused. SendRequest therefore uses SendMessageNow.
    const os::SemGuard lock(msgHAPSem, kSendTimeoutTicks);
    return lock.Taken() ? SendMessageNow(message) : kRefused;
}

int CHAPconv::SendMessageNow(const Message& message)
{
    if (os::msgQCpRseID == nullptr) {
        return kRefused;
    }
    // os::NO_WAIT makes a full queue fail at once instead of holding up the sender with its locks.
    // The queue counts such refusals, which CountLosses picks up later.
    if (os::msgQSend(os::msgQCpRseID, message.data(), message.size(), os::NO_WAIT, os::MSG_PRI_NORMAL) ==
        os::ERROR) {
        os::printf("\n*****ERROR:RSE_CP SendMsg to Rse id %d, %d",
                   static_cast<int>(reinterpret_cast<os::Arg>(os::msgQCpRseID)), os::errnoGet());
        return kRefused;
    }
    return kSent;
}

}  // namespace mixer
