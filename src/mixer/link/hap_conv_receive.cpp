// What the link does with the framework's messages.
#include <array>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/link/hap_conv.h"
#include "mixer/link/hap_tickle.h"
#include "platform/board/host_queues.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

using wire::HapCode;
using wire::HapType;
using wire::HapView;

// The framework has loaded its configuration by the time it sends this tickle.
constexpr std::uint8_t kTickleThatMeansReady = 2;

std::uint8_t rseTickDiag = 0;

void SetRseTickDiag(std::uint8_t on)
{
    rseTickDiag = on;
}

void Deliver(const HapRoute& route, std::uint8_t session, const wire::HapHeader& header, ByteSpan data)
{
    if (route.owner != nullptr) {
        const HapContent content{data, (header.flags & wire::kHapTimeValid) != 0,
                                 (header.flags & wire::kHapTimeIsExecution) != 0, header.time};
        route.owner->Callback(route.callbackType, session, content);
    }
}

// A number that comes with a failure result names no session.
std::uint8_t SessionOfReply(ByteSpan params)
{
    // The reply holds the session number and then the result. 7 with Created gives 7; 7 with
    // another result, or a reply too short for both, gives kNoSession.
    ByteReader reader(params);
    const std::uint8_t session = reader.U8();
    const auto result = reader.Read<wire::HapSessionResult>();
    return reader.Ok() && result == wire::HapSessionResult::Created ? session : kNoSession;
}

}  // namespace

SHELL_COMMAND(SetRseTickDiag, "on  print the framework's tick count when it differs from ours");

bool CHAPconv::PollReceiveQueue()
{
    if (os::msgQRseCpID == nullptr) {
        return false;
    }
    const int waiting = os::msgQNumMsgs(os::msgQRseCpID);
    if (waiting == os::ERROR) {
        os::printf("\n*****ERROR:CheckForNewHostMsg::msgQNumMsgs failed!");
    }
    // All that waits is taken now: the framework may send a burst in one field, and a message a loop would
    // leave the queue to overflow. What came in meanwhile waits for the next loop, and so does the rest when
    // the queue to the framework is full: the framework empties it once a field, and the answers to these
    // messages would be lost there.
    std::array<std::uint8_t, wire::kToHostQueueMessageSize> buffer{};
    // With five waiting and the other queue full after the second, three stay for the next call,
    // and the answer is still true.
    for (int taken = 0; taken < waiting && !FrameworkQueueFull(); ++taken) {
        const int size = os::msgQReceive(os::msgQRseCpID, buffer.data(), buffer.size(), os::NO_WAIT);
        if (size == os::ERROR) {
            os::printf("\n*****ERROR:RetreiveNextCpMsg");
            break;
        }
        ReceiveMessage(ByteSpan(buffer).first(static_cast<std::size_t>(size)));
        // The lock is offered to others between two queue messages, when none is half handled, and
        // only by the command task.
        if (os::taskIdSelf() == yieldingTasks.command) {
            YieldVideoLock(ELockRequest::Command);
        }
    }
    CountLosses(m_lostFromFramework, os::msgQRseCpID);
    CountLosses(m_lostToFramework, os::msgQCpRseID);
    ReportLosses(m_lostFromFramework, os::msgQRseCpID, "from the framework");
    ReportLosses(m_lostToFramework, os::msgQCpRseID, "to the framework");
    return waiting > 0;
}

bool CHAPconv::FrameworkQueueFull()
{
    return os::msgQCpRseID != nullptr && os::msgQNumMsgs(os::msgQCpRseID) >= wire::kToFrameworkQueueDepth;
}

void CHAPconv::CountLosses(QueueLosses& losses, os::MSG_Q_ID queue)
{
    const int refused = queue != nullptr ? os::msgQNumRefused(queue) : os::ERROR;
    if (refused == os::ERROR) {
        return;
    }
    // The kernel's count belongs to one queue, while `lost` runs on across queues. After a new
    // queue appears, its first 2 refusals add 2 to the old total.
    if (queue != losses.queue) {
        losses.queue = queue;
        losses.counted = 0;
    }
    // The count is cumulative, so only the growth is added: counted 4 and refused 7 add 3 to
    // `lost`.
    if (refused > losses.counted) {
        losses.lost += static_cast<std::uint32_t>(refused - losses.counted);
        losses.counted = refused;
    }
}

void CHAPconv::ReportLosses(QueueLosses& losses, os::MSG_Q_ID queue, const char* direction)
{
    // Waiting for an empty queue gives one line per burst. With lost 12 and reported 9, it says 3
    // lost and 12 since the start.
    if (losses.lost == losses.reported || queue == nullptr || os::msgQNumMsgs(queue) > 0) {
        return;
    }
    SYSTEM_ERROR("%u queue messages %s lost: the queue was full (%u since the start)\n",
                 static_cast<unsigned>(losses.lost - losses.reported), direction,
                 static_cast<unsigned>(losses.lost));
    losses.reported = losses.lost;
}

void CHAPconv::ReceiveMessage(ByteSpan queueMessage)
{
    if (operationPhase < OP_SPAWN_AND_START_TASKS) {
        os::printf("@");
        return;
    }
    ByteReader reader(queueMessage);
    while (const std::optional<HapView> message = wire::ReadHapMessage(reader)) {
        const auto headerSize = static_cast<std::uint8_t>(message->header.headerSize);
        if (headerSize != wire::kHapHeaderSize || message->params.size() > kMaxParams) {
            return;
        }
        // Read before the message is handled, because a RequestService message changes m_collect.
        // The setting in force on arrival decides whether this queue message is read further.
        const bool moreFollows = m_collect && message->header.moreFollows != 0;
        LookForDestination(*message);
        if (!moreFollows) {
            return;
        }
    }
}

void CHAPconv::LookForDestination(const HapView& message)
{
    switch (message.header.type) {
    case HapType::Admin:
    case HapType::Config:
        // Pieces numbered 2 and up are stored until the answer itself comes, with a lower number;
        // only that one is parsed and takes them out again.
        if (message.header.segment >= SegmentRing::kFirstExtraSegment) {
            m_segments.SetMsgBlock(message);
        } else {
            ParseMsgHAP(message);
        }
        break;
    case HapType::Ascii:
        OnSessionData(message);
        break;
    case HapType::Keyword:
        // Set before the dispatch, because an answer given during it goes back through
        // DispatchCallback, which uses this number.
        m_lastKeywordSession = message.header.session;
        m_pMsgDisp->DispatchMsg(message.params, this);
        break;
    default:
        break;
    }
}

void CHAPconv::ParseMsgHAP(const HapView& message)
{
    switch (message.header.code) {
    case HapCode::RemoteTickle:
        OnRemoteTickle(message);
        break;
    case HapCode::RequestService:
        m_pHapTickle->GetRseAlive(message.params);
        // Each service request decides anew. One too short to hold the pack byte turns collecting
        // off, and the length test keeps the index in range.
        m_collect = message.params.size() > wire::kHapServiceRequestPackOffset &&
                    message.params[wire::kHapServiceRequestPackOffset] != 0;
        break;
    case HapCode::Reject:
    case HapCode::Ack:
    case HapCode::ProtocolsReply:
    case HapCode::SessionReply:
    case HapCode::SessionGone:
        OnAnswer(message);
        break;
    default:
        break;
    }
}

void CHAPconv::OnRemoteTickle(const HapView& message)
{
    m_pHapTickle->SendAck(message.header.id);

    ByteReader reader(message.params);
    reader.Skip(sizeof(wire::HapClockForm));
    // A tickle too short for the tick count leaves m_tickSynchronised as it was. The counts must
    // be equal: 1000 against 1001 is not in step.
    if (const std::uint32_t theirs = reader.U32(); reader.Ok()) {
        const std::uint32_t ours = os::tickGet();
        m_tickSynchronised = theirs == ours;
        if (!m_tickSynchronised && rseTickDiag != 0) {
            os::printf("\ntick diff RSE %d HOST %d", theirs, ours);
        }
    }
    // The first tickle makes the count 1, the second makes it 2 and triggers the event. The count
    // then stops, so later tickles neither trigger it again nor wrap the byte.
    if (rmtTickleCnt < kTickleThatMeansReady && ++rmtTickleCnt == kTickleThatMeansReady) {
        Trigger(SystemEvent::FrameworkReady, 1);
    }
}

void CHAPconv::OnAnswer(const HapView& message)
{
    const std::vector<std::uint8_t> data = m_segments.GetMsgBlock(message);
    const std::optional<PendingRequests::Request> request = m_requests.GetPosMsgID(message.header.id);
    // The number is freed whether or not a request matches, so a session that ends unasked does
    // not keep it.
    if (message.header.code == HapCode::SessionGone) {
        m_references.DeleteReference(message.header.session);
    }
    if (request) {
        // SettleRequest runs before the callback, so a client that asks for a new session from
        // there finds the number already free.
        Deliver(request->route, SettleRequest(*request, message), message.header, data);
    } else if (Debugs(kDebugRouting)) {
        DebugPrint("CHAPconv::GetPosMsgID failed \n\r");
    }
}

// Gives the session number that the client is told, and frees the number of a session that has ended or never
// began. After a time-out a number stays taken, since the framework may be using it.
std::uint8_t CHAPconv::SettleRequest(const PendingRequests::Request& request, const HapView& answer)
{
    std::uint8_t session = answer.header.session;
    if (answer.header.code == HapCode::Reject) {
        session = kNoSession;
    } else if (answer.header.code == HapCode::SessionReply) {
        session = SessionOfReply(answer.params);
    }

    // Both cases free request.session, not the answer's number, which a rejection has turned into
    // kNoSession. If number 4 was taken for a request that is rejected, the client hears 0 and 4
    // is free again. A rejected TerminateSession keeps its number, since only an Ack counts as the
    // end here.
    const bool neverBegan = request.code == HapCode::RequestSession && session == kNoSession;
    const bool ended = request.code == HapCode::TerminateSession && answer.header.code == HapCode::Ack;
    if (neverBegan || ended) {
        m_references.DeleteReference(request.session);
    }
    return session;
}

void CHAPconv::OnSessionData(const HapView& message)
{
    const std::uint8_t session = message.header.session;
    // Data finds its client through the session's entry, not through the pending requests. An
    // entry without an owner consumes it silently.
    if (const SessionReferences::Entry* const entry = m_references.SearchForReference(session)) {
        Deliver(entry->route, session, message.header, message.params);
    } else if (Debugs(kDebugRouting)) {
        DebugPrint("\n\r CHAPconv::LookForDestination No session was found in the tabel (Session = %d)\n\r",
                   session);
    }
}

}  // namespace mixer
