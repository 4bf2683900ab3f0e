#include "mixer/core/feedback/ext_feedback_base.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr int kStackSize = 10000;
constexpr std::size_t kMaxAnswerSize = 64;
constexpr std::size_t kMaxTimedDataSize = 12;

constexpr int kTraceFailures = 1;
constexpr int kTraceAnswers = 3;
constexpr int kTraceReferences = 4;
constexpr int kTraceCalls = 5;

bool Enter(std::span<CExtFeedbackIfc*> clients, CExtFeedbackIfc* client)
{
    auto slot = std::ranges::find(clients, client);
    if (slot == clients.end()) {
        slot = std::ranges::find(clients, nullptr);
    }
    if (slot == clients.end()) {
        return false;
    }
    *slot = client;
    return true;
}

bool Leave(std::span<CExtFeedbackIfc*> clients, CExtFeedbackIfc* client)
{
    const auto slot = std::ranges::find(clients, client);
    if (slot == clients.end()) {
        return false;
    }
    *slot = nullptr;
    return true;
}

// Reads each slot only when its turn has come, as a client may take another one out.
void CallAll(std::span<CExtFeedbackIfc* const> clients, void (CExtFeedbackIfc::*call)())
{
    for (CExtFeedbackIfc* client : clients) {
        if (client != nullptr) {
            (client->*call)();
        }
    }
}

void TraceClient(const char* function, const CExtFeedbackIfc* client)
{
    ExtFeedbackTrace(kTraceCalls, "CExtFeedbackBase::%s %08zx\n", function,
                     reinterpret_cast<std::uintptr_t>(client));
}

// Takes the place of the panels for the first message with which an object answers. Any further ones go the
// ordinary way.
class AnswerCatcher final : public CExtFeedbackIfc
{
public:
    explicit AnswerCatcher(CMessageTarget& target) : m_target(target) {}

    // Under the video-object lock. False when no answer came.
    bool Ask(std::uint8_t keyword)
    {
        CVideoObjectMsg msg;
        msg.tCdCo = m_target.GetCmdDestObj();
        msg.keyword = keyword;
        msg.bfd.feedbackMulticast = true;

        CMsgDispatcher::GetInstance()->SetExtFeedbackIfc(this);
        m_target.SetExtFeedbackFlag();
        m_target.ParseMessage(msg);
        StopCatching();

        if (m_size == 0) {
            ExtFeedbackTrace(kTraceAnswers,
                             "CExtFeedbackBase::MakeFeedbacks: no feedback received (%02x, %02x, %02x).\n",
                             m_target.GetCmdDestObj().cd, m_target.GetCmdDestObj().co, keyword);
        }
        return m_size > 0;
    }

    ByteSpan Answer() const { return ByteSpan(m_answer).first(m_size); }

    void SendMessage(ByteSpan message) override
    {
        ExtFeedbackTrace(kTraceAnswers, "CExtFeedbackBase::SendMessage: ");
        for (const std::uint8_t byte : message) {
            ExtFeedbackTrace(kTraceAnswers, "%02x ", byte);
        }
        ExtFeedbackTrace(kTraceAnswers, "\n");

        if (message.size() <= m_answer.size()) {
            std::ranges::copy(message, m_answer.begin());
            m_size = message.size();
            StopCatching();
        }
    }

private:
    void StopCatching()
    {
        m_target.ClearExtFeedbackFlag();
        CMsgDispatcher::GetInstance()->ClearExtFeedbackIfc();
    }

    CMessageTarget& m_target;
    std::array<std::uint8_t, kMaxAnswerSize> m_answer{};
    std::size_t m_size = 0;
};

// A change goes to all subscribers; a value that was only requested goes to those who asked.
void ServeKeyword(CCdCoNode& object, std::uint8_t keyword, CKwNode& node)
{
    AnswerCatcher catcher(object.target);
    CKwNode::Subscribers subscribers{};
    bool changed = false;
    {
        const VideoLock lock;
        changed = object.changed[keyword];
        object.changed.ResetCoupleIgnored(keyword);
        object.requested.ResetCoupleIgnored(keyword);
        if (catcher.Ask(keyword)) {
            subscribers = node.TakeForAnswer();
        }
    }
    for (const CKwNode::Subscriber& subscriber : subscribers) {
        if (subscriber.client != nullptr && (changed || subscriber.trigger)) {
            subscriber.client->SendMessage(catcher.Answer());
        }
    }
}

}  // namespace

int extFDDelay = 1;
SHELL_VARIABLE(extFDDelay, "ticks that the external feedback daemons sleep before each cycle");
SHELL_COMMAND_AS(
    "SetExtFDDelay", +[](int ticks) { extFDDelay = ticks; }, "ticks  set extFDDelay");

int CExtFeedbackBase::AddRef()
{
    const os::TaskLockGuard lock;
    if (!IsRunning() && !SpawnTask()) {
        return 0;
    }
    m_stopRequested = false;
    const int count = IUnknown::AddRef();
    ExtFeedbackTrace(kTraceReferences, "CExtFeedbackBase::AddRef-> nRef: %d\n", count);
    return count;
}

int CExtFeedbackBase::Release()
{
    if (References() == 0) {
        return 0;
    }
    const int count = IUnknown::Release();
    ExtFeedbackTrace(kTraceReferences, "CExtFeedbackBase::Release-> nRef: %d\n", count);
    return count;
}

bool CExtFeedbackBase::RequestFeedback(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client)
{
    return RequestFeedbackEx(dest, keyword, {.client = client, .trigger = true});
}

bool CExtFeedbackBase::RequestRead(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client)
{
    return RequestFeedbackEx(dest, keyword, {.client = client, .oneShot = true, .trigger = true});
}

bool CExtFeedbackBase::RequestFeedbackEx(_TCmdDestObj dest, Keyword keyword,
                                         const CKwNode::Subscriber& request)
{
    const os::TaskLockGuard lock;
    const CDataBase* dataBase = CDataBase::FindInstance();
    const PVideoObject target = dataBase != nullptr ? dataBase->GetEntryVideoObject(dest) : nullptr;
    if (!target || request.client == nullptr || !IsRunning()) {
        return false;
    }

    CCdCoNode& object = m_objects.try_emplace({dest.cd, dest.co}, *target).first->second;
    CKwNode& node = object.keywords.try_emplace(keyword, keyword).first->second;
    if (!node.StoreIfc(request)) {
        return false;
    }
    if (request.trigger) {
        object.requested.SetCoupleIgnored(keyword.number);
    }
    return true;
}

void CExtFeedbackBase::ReleaseFeedback(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client)
{
    const os::TaskLockGuard lock;
    const auto object = m_objects.find({dest.cd, dest.co});
    if (object != m_objects.end() && object->second.keywords.contains(keyword.number)) {
        object->second.keywords.at(keyword).MarkIfcRemovable(client);
        Sweep();
    }
}

void CExtFeedbackBase::ReleaseAllFeedbacks(CExtFeedbackIfc* client, bool releaseDaemon)
{
    if (client == nullptr) {
        return;
    }
    const os::TaskLockGuard lock;
    for (auto& [address, object] : m_objects) {
        for (auto& [keyword, node] : object.keywords) {
            node.MarkIfcRemovable(client);
        }
    }
    Sweep();
    if (releaseDaemon && Release() == 0) {
        m_stopRequested = true;
    }
}

void CExtFeedbackBase::Sweep()
{
    const os::TaskLockGuard lock;
    for (auto& [address, object] : m_objects) {
        object.Sweep();
    }
    std::erase_if(m_objects,
                  [](const auto& entry) { return !entry.second.busy && entry.second.keywords.empty(); });
}

bool CExtFeedbackBase::ExpectAnswer(const char* function, _TCmdDestObj dest, Keyword keyword,
                                    CExtFeedbackIfc* client)
{
    if (client == nullptr || RequestFeedbackEx(dest, keyword, {.client = client, .oneShot = true})) {
        return true;
    }
    ExtFeedbackTrace(kTraceFailures, "CExtFeedbackBase::%s: RequestFeedbackEx failed\n", function);
    return false;
}

bool CExtFeedbackBase::SendCommand(_TCmdDestObj dest, Keyword keyword, ByteSpan data, CExtFeedbackIfc* client)
{
    const EnsureVideoLock lock;
    if (!ExpectAnswer(__func__, dest, keyword, client)) {
        return false;
    }
    CCommandSender().Send(Route::Local, AC_ABSOLUTE, dest, keyword, data);
    return true;
}

bool CExtFeedbackBase::SendCommandEx(std::uint32_t dueTick, _TCmdDestObj dest, Keyword keyword, ByteSpan data,
                                     CExtFeedbackIfc* client)
{
    if (data.size() > kMaxTimedDataSize) {
        ExtFeedbackTrace(kTraceFailures, "CExtFeedbackBase::SendCommandEx: data too long\n");
        return false;
    }
    const EnsureVideoLock lock;
    if (!ExpectAnswer(__func__, dest, keyword, client)) {
        return false;
    }
    if (CMsgDispatcher* dispatcher = CMsgDispatcher::FindInstance()) {
        dispatcher->DispatchMsgAt(dueTick, CCommandComposer().NewComplete(AC_ABSOLUTE, dest, keyword, data));
    }
    return true;
}

bool CExtFeedbackBase::RequestTickTrigger(CExtFeedbackIfc* client)
{
    TraceClient(__func__, client);
    return Enter(m_tickClients, client);
}

bool CExtFeedbackBase::ReleaseTickTrigger(CExtFeedbackIfc* client)
{
    TraceClient(__func__, client);
    return Leave(m_tickClients, client);
}

bool CExtFeedbackBase::RequestComplete(CExtFeedbackIfc* client)
{
    TraceClient(__func__, client);
    return Enter(m_completionClients, client);
}

bool CExtFeedbackBase::ReleaseComplete(CExtFeedbackIfc* client)
{
    return Leave(m_completionClients, client);
}

void CExtFeedbackBase::PrintFeedbackList() const
{
    const os::TaskLockGuard lock;
    std::string text = os::format("%s:\n", m_profile.name);
    for (const auto& [address, object] : m_objects) {
        text += object.Describe();
    }
    os::print(text);
}

bool CExtFeedbackBase::SpawnTask()
{
    m_task = mixer::SpawnTask(m_profile.taskName, m_profile.taskPriority, 0, kStackSize, [this] { Task(); });
    if (!IsRunning()) {
        ExtFeedbackTrace(kTraceFailures, "CExtFeedbackBase::SpawnTask: taskSpawn (%s) failed.\n",
                         m_profile.taskName);
    }
    return IsRunning();
}

void CExtFeedbackBase::Task()
{
    ExtFeedbackTrace(kTraceCalls, "CExtFeedbackBase::Task: here I'am\n");
    do {
        // Without any pause this task would starve all less urgent ones.
        os::taskDelay(std::max(extFDDelay, 1));
        CallAll(m_tickClients, &CExtFeedbackIfc::TickTrigger);
        MakeFeedbacks();
        CallAll(m_completionClients, &CExtFeedbackIfc::CompleteCycle);
    } while (!m_stopRequested || !m_objects.empty());
    ForgetClients();
}

// The busy mark keeps a node, and with it the walk's place, alive while other tasks run.
void CExtFeedbackBase::MakeFeedbacks()
{
    for (auto& [address, object] : m_objects) {
        object.busy = true;
        ServeObject(object);
        object.busy = false;
    }
    Sweep();
}

void CExtFeedbackBase::ServeObject(CCdCoNode& object)
{
    for (auto& [keyword, node] : object.keywords) {
        if (!object.changed[keyword] && !object.requested[keyword]) {
            continue;
        }
        node.busy = true;
        ServeKeyword(object, keyword, node);
        node.ReleaseMarkedIfcs();
        node.busy = false;
    }
}

void CExtFeedbackBase::DeleteTask()
{
    ExtFeedbackTrace(kTraceCalls, "CExtFeedbackBase::DeleteTask\n");
    if (IsRunning()) {
        ExtFeedbackTrace(kTraceReferences, "CExtFeedbackBase::DeleteTask: taskDelete()\n");
        os::taskDelete(m_task);
    }
    ForgetClients();
}

void CExtFeedbackBase::ForgetClients()
{
    m_task = os::ERROR;
    m_stopRequested = false;
    m_tickClients = {};
    m_completionClients = {};
    while (References() > 0) {
        IUnknown::Release();
    }
    m_objects.clear();
}

}  // namespace mixer
