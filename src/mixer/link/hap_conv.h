// The application's one link to the remote-services framework. It turns requests, session data and keyword
// messages into host messages on msgQCpRseID, and routes what comes back on msgQRseCpID to whoever asked.
// Any task may send. The command task receives, under semMVideoObject, and the clients are called from there.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/link/hap_tables.h"
#include "platform/kernel/message_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

namespace mixer {

class CHAPTickle;
class CMsgDispatcher;

class CHAPconv : public CObject, public Singleton<CHAPconv>
{
public:
    // Results of the sending operations. All refuse until the framework has asked for service.
    static constexpr int kSent = 1;
    static constexpr int kRefused = -1;

    static constexpr std::size_t kMaxParams = wire::kToFrameworkQueueMessageSize - wire::kHapHeaderSize;
    static constexpr std::size_t kMaxConfigurationNameLength = 49;
    static constexpr std::size_t kMaxPorts = 19;

    CHAPconv();
    ~CHAPconv() override;

    // Requests. The answer comes by `route`, with kNoSession if the framework refuses.
    int RequestSession(std::string_view configurationName, ByteSpan ports, std::uint16_t application,
                       HapRoute route);
    int ActivateSession(std::uint8_t session, HapRoute route);
    int DeactivateSession(std::uint8_t session, HapRoute route);
    int StopSession(std::uint8_t session, HapRoute route);
    int GetPortProtocols(HapRoute route);

    // The client has stopped waiting; a late answer is dropped.
    void CancelRequest(HapRoute route) { m_requests.Cancel(route); }

    // Says where a session's data goes. 0 when the number is not in use.
    int SetSessionCallback(std::uint8_t session, HapRoute route);

    // A client that goes before the link does calls this first.
    void ForgetOwner(const HapClient* owner);

    int SendSessionMessage(std::uint8_t session, ByteSpan data);
    int SendMessage(std::uint8_t session, ByteSpan keywordRun);

    // Sessions do not depend on the application.
    int ApplicationChanged(std::uint8_t /*session*/, std::uint16_t /*application*/) { return 0; }

    // Handles every queue message that waits, in order; answers whether one was waiting. Says once in the
    // error log for each burst that a full queue, either way, has cost messages.
    bool PollReceiveQueue();

    // Queue messages lost because the queue was full, since the start: from the framework, to it.
    std::uint32_t LostFromFramework() const { return m_lostFromFramework.lost; }
    std::uint32_t LostToFramework() const { return m_lostToFramework.lost; }

    // Answers to the framework's keyword messages go back on the session that sent the last one.
    void DispatchCallback(ByteSpan run) override { SendMessage(m_lastKeywordSession, run); }

    const char* GetName() const override { return "HAPconv"; }
    bool OnShowState() override;

private:
    friend class CHAPTickle;

    static constexpr std::uint32_t kDebugRouting = 0x10;
    static constexpr int kSendTimeoutTicks = 3;

    // The session byte of messages that concern no session.
    static constexpr std::uint8_t kLinkSession = 1;

    using Message = std::vector<std::uint8_t>;

    void InitHAPconv();
    void RunFlushTask();

    // Sending.
    std::uint32_t NextId() { return WithoutReplyBit(++m_counter); }
    static Message BuildHAP(wire::HapType type, wire::HapCode code, std::uint8_t session, std::uint32_t id,
                            ByteSpan params);
    int RequestForSession(wire::HapCode code, std::uint8_t session, HapRoute route,
                          const char* unknownSessionText);
    int SendRequest(wire::HapType type, PendingRequests::Request request, std::uint8_t sessionByte,
                    ByteSpan params);
    int SendData(wire::HapType type, wire::HapCode code, std::uint8_t session, ByteSpan params);
    int CollectMessage(const Message& message);
    void CheckAndSendCollectedMessages();
    void FlushCollected();
    int SendAlone(const Message& message);
    int SendMessageNow(const Message& message);

    // Receiving.
    void ReceiveMessage(ByteSpan queueMessage);
    void LookForDestination(const wire::HapView& message);
    void ParseMsgHAP(const wire::HapView& message);
    void OnRemoteTickle(const wire::HapView& message);
    void OnAnswer(const wire::HapView& message);
    std::uint8_t SettleRequest(const PendingRequests::Request& request, const wire::HapView& answer);
    void OnSessionData(const wire::HapView& message);

    // The messages that a queue refused its sender for want of room. The framework creates its queue anew
    // when it starts again, and the count of a new queue begins at 0.
    struct QueueLosses
    {
        os::MSG_Q_ID queue = nullptr;
        int counted = 0;
        std::uint32_t lost = 0;
        std::uint32_t reported = 0;
    };
    static bool FrameworkQueueFull();
    static void CountLosses(QueueLosses& losses, os::MSG_Q_ID queue);
    // A burst ends when its queue has emptied.
    static void ReportLosses(QueueLosses& losses, os::MSG_Q_ID queue, const char* direction);

    CHAPTickle* m_pHapTickle = nullptr;
    CMsgDispatcher* m_pMsgDisp = nullptr;
    os::TASK_ID m_task = os::ERROR;

    // Makes taking an id, keeping the route and sending one step.
    os::SEM_ID msgHAPSem = nullptr;
    std::uint32_t m_counter = 0;
    SessionReferences m_references;
    PendingRequests m_requests;
    SegmentRing m_segments;

    bool m_ready = false;
    bool m_tickSynchronised = false;
    std::uint8_t rmtTickleCnt = 0;
    std::uint8_t m_lastKeywordSession = kNoSession;
    QueueLosses m_lostFromFramework;
    QueueLosses m_lostToFramework;

    // Several host messages may share a queue message if the framework allows it.
    bool m_collect = false;
    os::SEM_ID transmitBufSem = nullptr;
    Message m_collected;
    std::size_t m_lastCollected = 0;  // where the last of them begins
};

}  // namespace mixer
