#include "mixer/startup/tasks.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/feedback_demon.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/link/hap_conv.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/lan/init_phase.h"
#include "mixer/system/lan/itry.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/shell/command.h"

#include <utility>

namespace mixer {
namespace {

constexpr std::uint32_t kLedToggleTicks = 10;

// Makes the top LED blink for as long as the periodic task is alive.
bool LEDDiag = false;

void BlinkTopLed()
{
    if (LEDDiag && os::tickGet() % kLedToggleTicks == 0) {
        os::sysErrorBitSet(os::kErrorBitTopLed, (os::sysErrorBitsGet() >> os::kErrorBitTopLed & 1) == 0);
    }
}

// Waits one field at most, so that delayed commands and the framework are served whether datagrams come or
// not.
bool AwaitDatagram()
{
    const bool open = CMsgBox::GetInstance()->SocketDescriptor() != os::ERROR;
    const int ready = open ? CMessageBox::WaitForAMsg(1) : os::ERROR;
    if (ready == os::ERROR) {
        // Without a working socket the loop would spin, and starve every less urgent task.
        os::taskDelay(1);
    }
    return ready > 0;
}

void PeriodicTaskLEDDiag(bool on)
{
    LEDDiag = on;
    os::print("\n+TOP LED----------------------+---------------+-----------+-----------+"
              "\n|tick mod|       |      |       |      | -- X --|           | --- X --- |"
              "\n|10 == 0 |       |      |       |      |  |  |  |  |  |  |  |  |  |  |  |"
              "\n+-----------------------------+---------------+-----------+-----------+");
}

void ShowSema()
{
    const auto show = [](const char* name, const void* semaphore) {
        os::printf("%-17s=%p\n", name, semaphore);
    };
    os::print("\n");
    show("semMVideoObject", semMVideoObject);
    show("semMAppModify", semMAppModify);
    show("semMStateBuffer", semMStateBuffer);
    show("semBSignalAppLoad", semBSignalAppLoad);
    show("semBStart", semBStart);
}

}  // namespace

CTasks::~CTasks()
{
    for (os::SEM_ID* semaphore :
         {&semMVideoObject, &semMStateBuffer, &semMAppModify, &semBStart, &semBSignalAppLoad}) {
        os::semDelete(std::exchange(*semaphore, nullptr));
    }
    semMVideoObjectRequest = 0;
    yieldingTasks = {};
    global_AppLoadActive = 0;
    public_TriggerTally = false;
}

int CTasks::GetStatus()
{
    return m_pcFeedbackDemon != nullptr && m_pcITry != nullptr && m_pcInitPhase != nullptr ? 0 : 1;
}

void CTasks::InitSemaphores()
{
    for (os::SEM_ID* mutex : {&semMVideoObject, &semMStateBuffer, &semMAppModify}) {
        *mutex = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_DELETE_SAFE);
    }
    for (os::SEM_ID* signal : {&semBStart, &semBSignalAppLoad}) {
        *signal = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    }
}

void CTasks::SetMessageBox()
{
    m_pcHapConv = CHAPconv::GetInstance();
}

void CTasks::JoinLan()
{
    SetOperationPhase(OP_I_TRY);
    m_pcITry->ITryStart();
    m_pcITry->ExecuteITryPhase();
    SetOperationPhase(OP_INIT);
    m_pcInitPhase->ExecuteInitPhase();
    SetOperationPhase(OP_NORMAL);
}

void CTasks::CommandTask()
{
    yieldingTasks.command = os::taskIdSelf();
    PassStartBarrier();

    // Without the framework's converter the panels are still served.
    ASSERT_TEXT(m_pcHapConv != nullptr, "m_pcHapConv != NULL");
    JoinLan();
    for (;;) {
        const bool datagramWaiting = AwaitDatagram();
        const VideoLock lock(ELockRequest::Command);
        CMsgDispatcher::GetInstance()->CheckCommandQueue();
        // Held messages whose field has come go before what came after them.
        CCommandDelay::RunDueMessages();
        // And so do the requests that waited behind them.
        CMsgDispatcher::GetInstance()->HandBackKept();
        if (m_pcHapConv != nullptr) {
            m_pcHapConv->PollReceiveQueue();
        }
        if (datagramWaiting) {
            CMsgBox::GetInstance()->RecvMsgFromSocket();
        }
    }
}

void CTasks::VPeriodicActivityTask()
{
    yieldingTasks.periodic = os::taskIdSelf();
    PassStartBarrier();

    // Writing to the boards is switched on by the last step of the creation.
    CMainframeHardware::GetInstance()->EnableHWRefreshIn(true);
    CMainframeHardware::GetInstance()->EnableHWRefreshOut(false);
    const CFieldSlices::FieldWork fieldWork;
    for (;;) {
        os::taskDelay(1);
        BlinkTopLed();
        const VideoLock lock(ELockRequest::Periodic);
        CMsgBox::GetInstance()->SendFeedback();
        Trigger(SystemEvent::FieldTick);
    }
}

void CTasks::FBDemonTask()
{
    yieldingTasks.feedbackDemon = os::taskIdSelf();
    PassStartBarrier();
    for (;;) {
        os::taskDelay(1);
        if (global_AppLoadActive == 0) {
            const VideoLock lock;
            m_pcFeedbackDemon->MakeFeedbacks();
        }
    }
}

void CTasks::LowPriorityTask()
{
    PassStartBarrier();
    // A missing environment object is reported, and the task idles: like the other loops it never ends.
    auto* p_env = FindObject<CMfEnvironment>(kEnvironmentObject);
    ASSERT(p_env);
    for (;;) {
        os::taskDelay(1);
        if (p_env != nullptr) {
            const VideoLock lock;
            p_env->UpdateStatus();
        }
    }
}

SHELL_COMMAND(ShowSema, "print the handles of the shared semaphores");
SHELL_COMMAND(PeriodicTaskLEDDiag, "on  let the periodic task blink the top LED");

}  // namespace mixer
