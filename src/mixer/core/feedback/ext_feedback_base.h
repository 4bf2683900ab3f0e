// An external feedback daemon. Its task asks each subscribed keyword that has changed or been requested for
// its answer, catches that on its way out of the dispatcher, and hands it to the subscribers. The task runs
// from the first reference until the last client has let go of everything.
//
// The lists change under the task lock, never while anyone waits. The video-object lock is held only while an
// object answers.
#pragma once

#include "mixer/core/feedback/subscription_nodes.h"
#include "platform/kernel/task.h"

namespace mixer {

// Shell variable: the ticks that a daemon sleeps before each cycle.
extern int extFDDelay;

class CExtFeedbackBase final : public CExtRequestIfc
{
public:
    struct Profile
    {
        EExtFeedbackClass classId = EExtFeedbackClass::Normal;
        const char* className = "";
        const char* name = "";
        const char* taskName = "";
        int taskPriority = 0;
    };

    explicit CExtFeedbackBase(const Profile& profile) : m_profile(profile) {}

    const Profile& GetProfile() const { return m_profile; }
    bool IsRunning() const { return m_task != os::ERROR; }

    // 0 when the task cannot be started.
    int AddRef() override;
    int Release() override;

    bool RequestFeedback(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client) override;
    bool RequestRead(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client) override;
    void ReleaseFeedback(_TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client) override;
    void ReleaseAllFeedbacks(CExtFeedbackIfc* client, bool releaseDaemon) override;
    bool SendCommand(_TCmdDestObj dest, Keyword keyword, ByteSpan data, CExtFeedbackIfc* client) override;
    bool SendCommandEx(std::uint32_t dueTick, _TCmdDestObj dest, Keyword keyword, ByteSpan data,
                       CExtFeedbackIfc* client) override;
    bool RequestTickTrigger(CExtFeedbackIfc* client) override;
    bool ReleaseTickTrigger(CExtFeedbackIfc* client) override;
    bool RequestComplete(CExtFeedbackIfc* client) override;
    bool ReleaseComplete(CExtFeedbackIfc* client) override;
    void PrintFeedbackList() const override;

    // Ends the task wherever it is, and forgets all clients.
    void DeleteTask();

private:
    using Clients = std::array<CExtFeedbackIfc*, ceIfcNum>;
    using Address = std::pair<std::uint8_t, std::uint8_t>;

    bool RequestFeedbackEx(_TCmdDestObj dest, Keyword keyword, const CKwNode::Subscriber& request);
    bool ExpectAnswer(const char* function, _TCmdDestObj dest, Keyword keyword, CExtFeedbackIfc* client);
    void Sweep();

    bool SpawnTask();
    void Task();
    void MakeFeedbacks();
    void ServeObject(CCdCoNode& object);
    void ForgetClients();

    const Profile m_profile;
    os::TASK_ID m_task = os::ERROR;
    bool m_stopRequested = false;
    std::map<Address, CCdCoNode, std::greater<>> m_objects;
    Clients m_tickClients{};
    Clients m_completionClients{};
};

}  // namespace mixer
