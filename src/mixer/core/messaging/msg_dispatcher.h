// The one way by which keyword messages reach objects, and by which their feedback leaves. A run of messages
// is decoded in place; each goes to the object at its address, if the operation phase allows it.
//
// Callers hold the video-object lock. Between two messages of an outermost run the command task and the
// periodic task hand the lock to a more urgent task that waits for it.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/singleton.h"
#include "mixer/core/messaging/route.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"

#include <netinet/in.h>

#include <deque>
#include <optional>
#include <vector>

namespace mixer {

class CDataBase;
class CExtFeedbackIfc;
class CMessageTarget;
class CVideoObjectMsg;

// Before normal operation only the system object's first keywords are let through.
bool CommandParsedInThisPhase(const CVideoObjectMsg& msg);

class CMsgDispatcher : public CObject, public Singleton<CMsgDispatcher>
{
public:
    using TraceHook = void (*)(const CVideoObjectMsg&);

    static constexpr int kMaxDelayTicks = 20;

    CMsgDispatcher();

    const char* GetName() const override { return "MSGDISP"; }
    bool OnShowState() override;

    // Dispatches a run now. Answers go to `sender`'s DispatchCallback, or without one to the panel that spoke
    // last. `address` is that of the datagram which carried the run.
    void DispatchMsg(ByteSpan run, CObject* sender = nullptr, const sockaddr_in* address = nullptr);

    // Dispatches a copy of the run at a system tick: at once if that has passed, and also, with a report, if
    // it is more than kMaxDelayTicks ahead.
    void DispatchMsgAt(std::uint32_t dueTick, ByteSpan run, CObject* sender = nullptr);

    // For the shell: never hands the lock over, and forgets the sender afterwards.
    void DispatchMsgOnce(ByteSpan run, CObject& sender, const sockaddr_in& address);

    // Dispatches the delayed runs that are due. Called by the command task.
    void CheckCommandQueue();

    // Routes composed messages. False for Route::Nowhere.
    bool DispatchOutgoingMsgAlreadyFiltered(ByteSpan run, Route route);

    // The same without the messages, other than reads, whose target the database refuses.
    bool DispatchOutgoingMsg(ByteSpan run, Route route);

    // While this is set, feedback for the network goes to it instead.
    void SetExtFeedbackIfc(CExtFeedbackIfc* subscriber) { m_pExtFeedbackIfc = subscriber; }
    void ClearExtFeedbackIfc() { m_pExtFeedbackIfc = nullptr; }

    // A sender that goes before the dispatcher does calls this first.
    void ForgetSender(const CObject* sender);

    // A request that hands the lock over between two slices keeps the destination of its answers (the
    // sender of its message, and the panel whose datagram carried it) over the gap: whatever a field's
    // commands in the gap change there, the answers after it still go where those before it went.
    void KeepAnswerDestination();
    void ReturnToAnswerDestination();

    // Messages from outside that their target cannot take yet, since they come behind a request of its own
    // that waits for its field (`CMessageTarget::KeepsMessagesBack`). Each is kept as it came, with the
    // destination of its answers, and handed to its target later, behind those kept before it for the same
    // target: so a target takes its requests in the order they were sent.
    void KeepBack(const CVideoObjectMsg& msg);
    // Whether messages for the target are kept back.
    bool KeepsBack(_TCmdDestObj target) const;
    // Whether `msg` is a kept one that is being handed to its target now. Kept back again, it stays at the
    // head of its target's messages.
    bool IsHandedBack(const CVideoObjectMsg& msg) const;
    // Hands the kept messages, oldest first, to each target that takes them now; a target's later messages
    // wait behind one that it keeps back again. Called by the command task, as a datagram is.
    void HandBackKept();

    // The hook sees every message just before its handler does. Null removes it.
    static void SetTraceHook(TraceHook hook) { s_traceHook = hook; }

private:
    struct CDispatchCmd
    {
        std::uint32_t dueTick = 0;
        CObject* sender = nullptr;
        std::vector<std::uint8_t> run;
    };

    struct CKeptMessage
    {
        _TCmdDestObj target;
        CObject* sender = nullptr;
        sockaddr_in source{};                // the panel that spoke last when it came
        std::optional<sockaddr_in> address;  // of the datagram that carried it
        std::vector<std::uint8_t> command;
        bool keptAgain = false;
    };

    void Deliver(CVideoObjectMsg& msg, CObject* sender);
    void HandBack(CKeptMessage& kept);
    CMessageTarget* FindTarget(_TCmdDestObj cdCo);
    void OfferLock() const;
    void DispatchCopy(ByteSpan run);

    static inline TraceHook s_traceHook = nullptr;

    CDataBase* m_pcDataBase = nullptr;
    CObject* m_pcSender = nullptr;  // of the latest message; stays between runs
    CExtFeedbackIfc* m_pExtFeedbackIfc = nullptr;
    int m_nesting = 0;  // while above 0 the lock must not be handed over

    CMessageTarget* m_pcCachedTarget = nullptr;
    _TCmdDestObj m_cachedCmdDestObj{kAny, 0};
    _TCmdDestObj m_lastFailedCmdDestObj;
    int m_dispatchFailures = 0;

    std::deque<CDispatchCmd> m_cmdQueue;  // by due tick, then by arrival

    std::deque<CKeptMessage> m_kept;  // by arrival
    CKeptMessage* m_handedBack = nullptr;

    // The answer destination kept over a gap of a request in slices.
    bool m_keeping = false;
    CObject* m_keptSender = nullptr;
    sockaddr_in m_keptSource{};
};

}  // namespace mixer
