// The four loops that carry the application, and the owner of the semaphores that all its tasks share.
// Each loop first waits at the start barrier and then does its work, cycle by cycle, under the video-object
// lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "platform/kernel/task.h"

namespace mixer {

class CFeedbackDemon;
class CHAPconv;
class CInitPhase;
class CITry;

class CTasks : public CObject, public Singleton<CTasks>
{
public:
    // Deletes the semaphores, so the tasks must have ended.
    ~CTasks() override;

    const char* GetName() const override { return "TASKS"; }
    int GetStatus() override;

    // All before the tasks start.
    void InitSemaphores();
    void SetMessageBox();
    void SetITry(CITry* iTry) { m_pcITry = iTry; }
    void SetInitPhase(CInitPhase* initPhase) { m_pcInitPhase = initPhase; }
    void SetFeedbackDemon(CFeedbackDemon* demon) { m_pcFeedbackDemon = demon; }

    // Joins the LAN and then executes commands: those of the panels, delayed ones and the framework's.
    void CommandTask();
    // Sends the collected feedback and triggers the field tick.
    void VPeriodicActivityTask();
    // Turns feedback bits into messages.
    void FBDemonTask();
    // Watches the reference.
    void LowPriorityTask();

private:
    void JoinLan();

    CHAPconv* m_pcHapConv = nullptr;
    CFeedbackDemon* m_pcFeedbackDemon = nullptr;
    CITry* m_pcITry = nullptr;
    CInitPhase* m_pcInitPhase = nullptr;
};

}  // namespace mixer
