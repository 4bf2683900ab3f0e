/*
 * Carries keyword messages to the objects at their addresses and routes the answers that handlers
 * compose. Runs come in directly, from a queue ordered by due tick, or from the store of messages
 * kept back, and their messages all pass through Deliver, which checks the phase, offers the video
 * lock and calls the handler. m_pcSender links the two directions: it is written just before a
 * handler runs, and an answer with Route::Sender reads it. m_nesting is above zero inside a
 * handler, and the lock is offered only while it is zero.
 */
#include "mixer/core/messaging/msg_dispatcher.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/password_messages.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/event_log.h"

#include <algorithm>
#include <utility>

namespace mixer {
namespace {

constexpr std::uint8_t kLastIdentityKeyword = 3;
constexpr std::uint8_t kLastHandshakeKeyword = 51;

constexpr std::uint32_t kDebugLateCommands = 0x8000;
constexpr std::uint32_t kLevelBeginEvents = 5;
constexpr std::uint32_t kLevelEndEvents = 6;
constexpr int kEventMessageBegin = 51;
constexpr int kEventMessageEnd = 52;
constexpr std::size_t kEventDataSize = 16;

// Negative for the past. Right across the wrap of the counter.
std::int32_t TicksBetween(std::uint32_t from, std::uint32_t to)
{
    // The unsigned difference wraps and the cast gives it a sign: from 0xFFFFFFFE to 3 is 5, and
    // the other way -5. This holds for distances below 2^31 ticks.
    return static_cast<std::int32_t>(to - from);
}

// Holds one level of the count for as long as it lives, so every way out of a scope gives it back.
// A copy would take away a level that it never added, hence none is allowed.
class Nesting
{
public:
    explicit Nesting(int& depth) : m_depth(++depth) {}
    ~Nesting() { --m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& m_depth;
};

// Sets everything that the handler of the message before may have changed.
void PrepareForHandler(CVideoObjectMsg& msg, ByteSpan run, const sockaddr_in* address)
{
    const bool isRead = msg.argumentClass == AC_READ;
    msg.bfd = {
        .fromSocket = true, .actuate = true, .feedbackUnicast = isRead, .drive = !isRead, .substitute = true};
    msg.result = MSG_DONE;
    msg.senderAddr = address != nullptr ? *address : sockaddr_in{};
    msg.msgFrame = address != nullptr ? run : ByteSpan{};
}

}  // namespace

// The limit rises with the phase: keyword 4 of the system object is refused in OP_I_TRY and passes
// in OP_INIT, while 52 has to wait for OP_NORMAL. A phase other than these three lets nothing
// through.
bool CommandParsedInThisPhase(const CVideoObjectMsg& msg)
{
    switch (operationPhase) {
    case OP_I_TRY:
        return msg.tCdCo.cd == Cd::System && msg.keyword <= kLastIdentityKeyword;
    case OP_INIT:
        return msg.tCdCo.cd == Cd::System && msg.keyword <= kLastHandshakeKeyword;
    default:
        return operationPhase == OP_NORMAL;
    }
}

CMsgDispatcher::CMsgDispatcher() : m_pcDataBase(CDataBase::GetInstance())
{
    SetDebug(kDefaultDebugMask);
}

bool CMsgDispatcher::OnShowState()
{
    os::printf("\n----------------- Dispatcher state ------------------\n");
    os::printf("name = '%s', this = %p\n", GetName(), static_cast<void*>(this));
    os::printf("Dispatch failed %d times. Last error with CD=%#x CO=%#x\n", m_dispatchFailures,
               m_lastFailedCmdDestObj.cd, m_lastFailedCmdDestObj.co);
    return true;
}

void CMsgDispatcher::DispatchMsg(ByteSpan run, CObject* sender, const sockaddr_in* address)
{
    m_pcSender = sender;
    CVideoObjectMsg msg;
    for (ByteSpan rest = run; !rest.empty();) {
        const CVideoObjectMsg::Decoded decoded = msg.Decode(rest);
        // Without a whole message the start of the next one cannot be found, so the run ends here.
        // Any other piece that is not a message is stepped over by its size.
        if (decoded == CVideoObjectMsg::Decoded::Cut) {
            break;
        }
        rest = rest.subspan(msg.command.size());
        if (decoded == CVideoObjectMsg::Decoded::Message) {
            PrepareForHandler(msg, run, address);
            Deliver(msg, sender);
        }
    }

    // However many messages raised the flag, the semaphore is given at most once, after the last
    // of them. A nested run does this at its own end.
    if (std::exchange(public_TriggerTally, false)) {
        os::semGive(semBCalcTally);
    }
}

void CMsgDispatcher::Deliver(CVideoObjectMsg& msg, CObject* sender)
{
    if (m_debugLevel >= kLevelBeginEvents) {
        // The value is the tail of the command, so leaving it off keeps a password out of the
        // event log: of 12 bytes with 8 of data, 4 are recorded.
        const std::size_t shown = msg.command.size() - (CarriesPassword(msg) ? msg.data.size() : 0);
        os::wvEvent(kEventMessageBegin, msg.command.data(), std::min(shown, kEventDataSize));
    }

    // A local, because whoever gets the lock in between changes the cache and the sender.
    CMessageTarget* target = FindTarget(msg.tCdCo);
    if (target != nullptr && CommandParsedInThisPhase(msg)) {
        OfferLock();
        // Must follow OfferLock, or the handler could answer to the sender of another task's
        // message.
        m_pcSender = sender;
        // Runs dispatched from inside the handler find the count above zero and keep the lock.
        const Nesting inHandler(m_nesting);
        if (s_traceHook != nullptr) {
            s_traceHook(msg);
        }
        target->ParseMessage(msg);
    }

    if (m_debugLevel >= kLevelEndEvents) {
        os::wvEvent(kEventMessageEnd);
    }
}

// Asks the database only when the address differs from the one before. Null is remembered too, so
// repeats count as one failure: A, A, B, A with only A unknown gives 2.
CMessageTarget* CMsgDispatcher::FindTarget(_TCmdDestObj cdCo)
{
    if (cdCo == m_cachedCmdDestObj) {
        return m_pcCachedTarget;
    }
    CMessageTarget* target = m_pcDataBase->GetEntryMsgTarget(cdCo).Get();
    m_cachedCmdDestObj = cdCo;
    m_pcCachedTarget = target;
    if (target == nullptr) {
        ++m_dispatchFailures;
        m_lastFailedCmdDestObj = cdCo;
    }
    return target;
}

void CMsgDispatcher::OfferLock() const
{
    // Inside a handler the objects are half-way through a change.
    if (operationPhase != OP_NORMAL || m_nesting > 0) {
        return;
    }
    os::taskPreemptionPoint();
    const os::TASK_ID self = os::taskIdSelf();
    // Only the two tasks entered in yieldingTasks hand the lock over, each under its own kind of
    // request. An outermost run on another task is just reported.
    if (self == yieldingTasks.command) {
        YieldVideoLock(ELockRequest::Command);
    } else if (self == yieldingTasks.periodic) {
        YieldVideoLock(ELockRequest::Periodic);
    } else {
        ReportNonYieldingTask("DispatchMsg");
    }
}

// The extra level keeps the lock for the whole run, even between its outermost messages. Since
// ForgetSender clears what handlers may have stored meanwhile, the sender can be a local object of
// the caller.
void CMsgDispatcher::DispatchMsgOnce(ByteSpan run, CObject& sender, const sockaddr_in& address)
{
    const Nesting keepLock(m_nesting);
    DispatchMsg(run, &sender, &address);
    ForgetSender(&sender);
}

void CMsgDispatcher::ForgetSender(const CObject* sender)
{
    if (m_pcSender == sender) {
        m_pcSender = nullptr;
    }
    for (CDispatchCmd& command : m_cmdQueue) {
        if (command.sender == sender) {
            // The delayed run stays queued and still executes when due; only its answers lose this
            // sender.
            command.sender = nullptr;
        }
    }
    if (m_keptSender == sender) {
        m_keptSender = nullptr;
    }
    // The answers of a message kept back from a sender that is gone have nobody to go to.
    for (CKeptMessage& kept : m_kept) {
        if (kept.sender == sender) {
            kept.sender = nullptr;
            kept.source = sockaddr_in{};
        }
    }
}

void CMsgDispatcher::KeepBack(const CVideoObjectMsg& msg)
{
    // A message refused again keeps its place in m_kept. A new copy would land behind later
    // messages for the same target.
    if (IsHandedBack(msg)) {
        m_handedBack->keptAgain = true;
        return;
    }
    const CMsgBox* box = CMsgBox::FindInstance();
    CKeptMessage kept{.target = msg.tCdCo,
                      .sender = m_pcSender,
                      .source = box != nullptr ? box->Source() : sockaddr_in{},
                      .command = {msg.command.begin(), msg.command.end()}};
    // The frame is empty when the run came without an address. The optional then stays unset, and
    // HandBack passes null again.
    if (!msg.msgFrame.empty()) {
        kept.address = msg.senderAddr;
    }
    m_kept.push_back(std::move(kept));
}

bool CMsgDispatcher::KeepsBack(_TCmdDestObj target) const
{
    return std::ranges::any_of(m_kept, [&](const CKeptMessage& kept) { return kept.target == target; });
}

bool CMsgDispatcher::IsHandedBack(const CVideoObjectMsg& msg) const
{
    // Compares where the bytes lie, not what they are: HandBack decodes the kept bytes in place.
    // An equal message from another buffer does not match.
    return m_handedBack != nullptr && msg.command.data() == m_handedBack->command.data();
}

// One pass in order of arrival, in which `waiting` collects the targets that cannot go on. With
// A1, B1, A2 kept and A busy, B1 is delivered and erased, and A1 and A2 stay in that order.
void CMsgDispatcher::HandBackKept()
{
    // A call from inside a handler must not go on, because erasing would invalidate the reference
    // that the outer HandBack still uses.
    if (m_kept.empty() || m_handedBack != nullptr) {
        return;
    }
    std::vector<_TCmdDestObj> waiting;
    for (std::size_t index = 0; index < m_kept.size();) {
        const _TCmdDestObj address = m_kept[index].target;
        const bool behind = std::ranges::find(waiting, address) != waiting.end();
        const CMessageTarget* const target = behind ? nullptr : FindTarget(address);
        // A null target is let through: Deliver drops its message, which is then erased instead of
        // waiting for an object that is not there.
        if (behind || (target != nullptr && target->KeepsMessagesBack())) {
            waiting.push_back(address);
            ++index;
            continue;
        }
        // Messages kept meanwhile go to the back of the queue, which leaves this one where it is.
        HandBack(m_kept[index]);
        if (std::exchange(m_kept[index].keptAgain, false)) {
            waiting.push_back(address);
            ++index;
        } else {
            m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

// The message runs as it would have when it came, and its answers go where they would have gone then.
void CMsgDispatcher::HandBack(CKeptMessage& kept)
{
    CVideoObjectMsg msg;
    if (msg.Decode(kept.command) != CVideoObjectMsg::Decoded::Message) {
        return;
    }
    if (CMsgBox* box = CMsgBox::FindInstance()) {
        // Comes before the handler, since answers without a sender go to the source that the
        // message box holds.
        box->ReturnToSource(kept.source);
    }
    PrepareForHandler(msg, kept.command, kept.address ? &*kept.address : nullptr);
    m_handedBack = &kept;
    Deliver(msg, kept.sender);
    m_handedBack = nullptr;
}

// There is one slot: a second call before the return replaces what the first one kept.
// ForgetSender clears the sender here as well.
void CMsgDispatcher::KeepAnswerDestination()
{
    m_keeping = true;
    m_keptSender = m_pcSender;
    const CMsgBox* box = CMsgBox::FindInstance();
    m_keptSource = box != nullptr ? box->Source() : sockaddr_in{};
}

void CMsgDispatcher::ReturnToAnswerDestination()
{
    // Only the first return after a keep has an effect.
    if (!std::exchange(m_keeping, false)) {
        return;
    }
    m_pcSender = m_keptSender;
    if (CMsgBox* box = CMsgBox::FindInstance()) {
        box->ReturnToSource(m_keptSource);
    }
}

void CMsgDispatcher::DispatchMsgAt(std::uint32_t dueTick, ByteSpan run, CObject* sender)
{
    // With the clock at 100, a run due at 110 waits, those due at 100 or 95 go now, and one due at
    // 130 goes now and is reported.
    const std::int64_t delay = TicksBetween(os::tickGet(), dueTick);
    if (delay > 0 && delay <= kMaxDelayTicks) {
        const auto later =
            std::find_if(m_cmdQueue.begin(), m_cmdQueue.end(), [&](const CDispatchCmd& queued) {
                // Stops at the first command due later, so a new one goes behind those with an
                // equal tick.
                return TicksBetween(dueTick, queued.dueTick) > 0;
            });
        m_cmdQueue.insert(later, CDispatchCmd{dueTick, sender, {run.begin(), run.end()}});
        return;
    }

    DispatchMsg(run, sender);
    if (delay > kMaxDelayTicks) {
        SYSTEM_ERROR("DispatchMsg with too large delay\n");
    } else if (delay < 0 && DebugsDetail(kDebugLateCommands)) {
        os::printf("\nDispatchMsg delayed cmd (%s) by %d", sender != nullptr ? sender->GetName() : "",
                   static_cast<int>(-delay));
    }
}

void CMsgDispatcher::CheckCommandQueue()
{
    // Every datagram passes here: the clock is looked at only for a command that waits.
    if (m_cmdQueue.empty()) {
        return;
    }
    const std::uint32_t now = os::tickGet();
    while (!m_cmdQueue.empty() && TicksBetween(now, m_cmdQueue.front().dueTick) <= 0) {
        // Taken out before it runs, because its handler may add to the queue. What it adds is due
        // after `now` and waits for a later call.
        const CDispatchCmd command = std::move(m_cmdQueue.front());
        m_cmdQueue.pop_front();
        DispatchMsg(command.run, command.sender);
    }
}

// The run lies in a sender's buffer, which the handler uses for its own answers.
void CMsgDispatcher::DispatchCopy(ByteSpan run)
{
    std::array<std::uint8_t, CMessageBox::kMaxDatagramSize> copy;
    if (run.size() > copy.size()) {
        DispatchMsg(std::vector(run.begin(), run.end()));
        return;
    }
    std::copy(run.begin(), run.end(), copy.begin());
    DispatchMsg({copy.data(), run.size()});
}

// The order of the branches decides: a sender gets its own answers, an external subscriber the
// network routes, and the message box the remainder. Route::Sender without a sender thus passes
// the subscriber by. True says only that the route was not Nowhere.
bool CMsgDispatcher::DispatchOutgoingMsgAlreadyFiltered(ByteSpan run, Route route)
{
    if (route == Route::Nowhere) {
        return false;
    }
    if (route == Route::Local) {
        DispatchCopy(run);
    } else if (route == Route::Sender && m_pcSender != nullptr) {
        m_pcSender->DispatchCallback(run);
    } else if (route != Route::Sender && m_pExtFeedbackIfc != nullptr) {
        m_pExtFeedbackIfc->SendMessage(run);
    } else if (CMsgBox* box = CMsgBox::FindInstance()) {
        box->AddFeedbackMsg(run, route);
    }
    return true;
}

bool CMsgDispatcher::DispatchOutgoingMsg(ByteSpan run, Route route)
{
    std::vector<std::uint8_t> accepted;
    CVideoObjectMsg msg;
    while (!run.empty()) {
        const CVideoObjectMsg::Decoded decoded = msg.Decode(run);
        if (decoded == CVideoObjectMsg::Decoded::Cut) {
            break;
        }
        run = run.subspan(msg.command.size());
        if (decoded == CVideoObjectMsg::Decoded::Message &&
            (msg.argumentClass == AC_READ || m_pcDataBase->IsValidCommandTarget(msg.tCdCo))) {
            accepted.insert(accepted.end(), msg.command.begin(), msg.command.end());
        }
    }
    // If the filter leaves nothing, nothing is sent, yet the result is the same as for a run that
    // was routed.
    return accepted.empty() ? route != Route::Nowhere : DispatchOutgoingMsgAlreadyFiltered(accepted, route);
}

}  // namespace mixer
