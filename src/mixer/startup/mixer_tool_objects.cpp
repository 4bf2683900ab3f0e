// The objects that serve the video objects: creating them, introducing them to each other, and deleting them.
#include "mixer/startup/mixer.h"
#include "mixer/video/transform/parameters/kw_param.h"

#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/net_log.h"
#include "mixer/base/logging/startup_record.h"
#include "mixer/base/logging/transition_error_box.h"
#include "mixer/base/logging/version.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/feedback/feedback_demon.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/registers/input_patch_panel_tab.h"
#include "mixer/link/hap_conv.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/startup/environment_save.h"
#include "mixer/startup/startup_trace.h"
#include "mixer/startup/task_list.h"
#include "mixer/startup/tasks.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/environment/software_selftest.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/lan/init_phase.h"
#include "mixer/system/lan/itry.h"
#include "mixer/video/bank/me_timing.h"
#include "mixer/video/buses/crosspoint_changed.h"
#include "mixer/video/buses/led_diagnosis.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "mixer/video/picture/correction/rgb_corr.h"
#include "mixer/video/sources/input_definition.h"
#include "mixer/video/tally/tally_mf.h"
#include "mixer/video/transform/calc/te_manager.h"
#include "mixer/video/transform/hardware/te_adapted2_me_board.h"
#include "mixer/video/transition/resources/resource_dve.h"
#include "mixer/video/wipe/object/wipe.h"

namespace mixer {
namespace {

constexpr std::size_t kCommandSenderSize = 600;
// What GetStatus answers when an object is ready; CheckObjects compares every answer with it.
constexpr int ST_READY = 0;

// Callers create the object in the argument itself, so it is made whether or not the trace level
// lets the line through.
void TraceCreated(const char* name, const void* object)
{
    StartupTrace(2, "CMixer::%s=%p\n", name, object);
}

// A reference that the frame has not yet been able to read from its running main board is not missing.
bool HasExternalReference()
{
    // No environment object gives false. A reference not yet read gives true; once read, Automatic
    // gives false and any other standard gives true.
    const auto* environment = FindObject<CMfEnvironment>(kEnvironmentObject);
    return environment != nullptr && (!environment->HasReadReference() ||
                                      environment->GetExternalReference() != EVideoStandard::Automatic);
}

// Asks FindInstance of each type in turn and stops at the first one that is missing.
template <typename... Tools>
bool AllExist()
{
    return (... && (Tools::FindInstance() != nullptr));
}

}  // namespace

// Tests only that the parts exist: singletons through FindInstance, the sender and the demon
// through their owners, and the application's control and settings through the data base. One
// missing part turns the answer from 0 to 1. Whether each part is itself ready is asked separately
// in CheckObjects.
int CMixer::GetStatus()
{
    const bool complete =
        AllExist<CMsgDispatcher, CVideoState, CActuate, CMsgBox, CTasks, CObjectFile, CInitPhase, CITry>() &&
        pcCommandSender && pcFeedbackDemon && FindObject<CMessageTarget>(kAppControl) != nullptr &&
        FindObject<CMessageTarget>(kDefaultAppSettings) != nullptr;
    return complete ? ST_READY : 1;
}

// Runs before the video objects are created. The tools are only made here; MakeObjectsKnown hands
// them to each other later, when the video objects exist too.
void CMixer::CreateToolObjects()
{
    StartupTrace(1, "CMixer:: created CTickScheduler %p\n",
                 static_cast<void*>(CTickScheduler::GetInstance()));
    TraceCreated("pcITry", CITry::GetInstance());

    TraceCreated("pcMeTiming", CMeTiming::GetInstance());

    TraceCreated("pcInitPhase", CInitPhase::CreateInstance());
    TraceCreated("pcMsgDispatcher", CMsgDispatcher::GetInstance());
    TraceCreated("pcMsgBox", CMsgBox::CreateInstance());

    CCrosspointChanged* pulses = CCrosspointChanged::GetInstance();
    // The hook keeps a plain pointer to the object. DeleteVideoObjects empties hardwareHooks
    // before DeleteToolObjects deletes CCrosspointChanged, and that order must stay.
    hardwareHooks.driveCrosspointChanged = [pulses] { pulses->DriveVideoCrosspointChanged(); };

    TraceCreated("pcTasks", CTasks::GetInstance());

    TraceCreated("pcTallyMf", CTallyMf::GetInstance());

    TraceCreated("pcObjectFile", CObjectFile::GetInstance());

    // The areas take the battery-backed memory in this order, so it decides where each finds its contents.
    TraceCreated("pcVideoState", CVideoState::GetInstance());
    // Needs the video state, which holds the version record, and runs before the other areas are
    // created.
    CheckSoftwareVersion();
    CExtendedVideoState::GetInstance();
    CApplicationState::GetInstance();
    CEnvironmentState::GetInstance();

    // Owned here. MakeObjectsKnown passes on plain pointers to it, so the object must not be
    // replaced while the application runs.
    pcCommandSender = std::make_unique<CCommandSender>(kCommandSenderSize);
    TraceCreated("pcCommandSender", pcCommandSender.get());
    CInputDefinition::GetInstance();
    TraceCreated("pcActuate", CActuate::GetInstance());
    pcFeedbackDemon = std::make_unique<CFeedbackDemon>();
    TraceCreated("pcFeedbackDemon", pcFeedbackDemon.get());
    TraceCreated("pcSoftwareSelftest", CSoftwareSelftest::GetInstance());

    // The binary time and the hardware hook get the same function, so both work with one standard.
    // DeleteVideoObjects takes both back.
    TBinaryTime::SetStandardSource(GetCurrentStandard);
    hardwareHooks.currentStandard = GetCurrentStandard;
    CSysConfig::GetInstance();
}

// Any answer other than kSameVersion raises bNewSwVersion. The flag stays up through both passes
// of CheckVideoObjects in RestoreState and is lowered right after them.
void CMixer::CheckSoftwareVersion()
{
    CVideoState* state = CVideoState::GetInstance();
    // The record must have its place in the area before it can be compared with the running
    // version.
    state->Allocate(kSwVersionRecord, kSwVersionRecordSize);
    bNewSwVersion =
        state->CheckAndUpdateSwVersion(kSwVersionRecord, kVersionRecord.version) != CVideoState::kSameVersion;
}

void CMixer::InitToolObjects()
{
    // Noted before the call, so that a start that gets stuck in it can be traced to this point.
    StartupRecord::Get().SetSubStep("pcTasks->InitSemaphores");
    CTasks::GetInstance()->InitSemaphores();
    // Makes sure the object exists well before SpawnServiceTasks asks CanBeRequested and spawns
    // the task that executes its Run.
    CEnvironmentSave::GetInstance();
}

// Comes last in CreateObjects, when tools, video objects and transform engine are all there, and
// before RestoreState starts to check and drive them. Only pointers are handed out; ownership
// stays where it was.
void CMixer::MakeObjectsKnown()
{
    CMessageTarget::SetPtrToActuate(CActuate::GetInstance());
    CMessageTarget::SetPtrToCommandSender(pcCommandSender.get());
    CKWParam::setPtrToCommandSender(pcCommandSender.get());

    CTasks* tasks = CTasks::GetInstance();
    tasks->SetMessageBox();
    tasks->SetITry(CITry::GetInstance());
    tasks->SetInitPhase(CInitPhase::GetInstance());
    tasks->SetFeedbackDemon(pcFeedbackDemon.get());

    // From here the state areas and the hook below hold this object's address. DeleteVideoObjects
    // must take both back before the mixer goes.
    SetStateAreaClient(this);
    hardwareHooks.hasExternalReference = HasExternalReference;
    hardwareHooks.driveVideoObjects = [this] { DriveVideoObjects(); };
    PlugFloorHooks();
}

void CMixer::CheckObjects()
{
    // Asks first whether all parts exist; the lines that follow ask each part about its own state.
    ASSERT(GetStatus() == ST_READY);
    ASSERT(CDataBase::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CTasks::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CObjectFile::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CVideoState::GetInstance()->GetStatus() == ST_READY);
    ASSERT(pcCommandSender->GetStatus() == ST_READY);
    ASSERT(CMsgDispatcher::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CActuate::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CEventManager::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CITry::GetInstance()->GetStatus() == ST_READY);
    ASSERT(CInitPhase::GetInstance()->GetStatus() == ST_READY);
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        // The macro yields the tested condition, so the loop can log the name of an object that is
        // not ready and go on to the next one.
        if (!ASSERT_TEXT(object->GetStatus() == ST_READY, "FALSE")) {
            ERROR_LOG("%s is not ready\n", object->GetName());
        }
    }
}

// Under the lock, because objects with a task of their own stop it only when their turn comes.
void CMixer::DeleteVideoObjects()
{
    const VideoLock lock;
    // The way in from the state areas and the hooks is closed before anything is deleted, so no
    // call arrives at an object that is already gone.
    SetStateAreaClient(nullptr);
    hardwareHooks = {};
    UnplugFloorHooks();
    TBinaryTime::SetStandardSource(nullptr);

    // What a destructor announces must not reach a listener that has gone before it.
    DeleteEventManagers();
    CDataBase::DeleteInstance();
    // Made by the first memory that needed it; the memories take it down with the last of them, and this
    // holds when none of them came to be.
    CMemoStateBuffer::DeleteInstance();
    // What the editor built and left is all that the tree catalog still holds.
    CMixDescrNode::DeleteCataloguedTrees();
    DeleteWipeServices();
    // Withdrawn after the data base has gone, but before DeleteToolObjects destroys the actuator
    // and the sender they point to.
    CMessageTarget::SetPtrToActuate(nullptr);
    CMessageTarget::SetPtrToCommandSender(nullptr);
}

// The destructor calls this after StopTasks, so no application task uses the objects any more.
// What borrows goes before what it borrows from: first the transform engine, then the video
// objects, then the tools that served them, and the hardware towards the end.
void CMixer::DeleteToolObjects()
{
    // The calculators borrow the records of the channels, and the boards' keyers their windows.
    m_transformManager.reset();
    m_transformBoards.clear();
    DeleteVideoObjects();

    CResourceDve::DeleteInstance();
    CHAPconv::DeleteInstance();

    CTallyMf::DeleteInstance();

    CObjectFile::DeleteInstance();

    CMeTiming::DeleteInstance();

    // Its Run was the body of the task "EnvSave", which StopTasks has deleted by now.
    CEnvironmentSave::DeleteInstance();

    CCrosspointChanged::DeleteInstance();
    EndLedDiagnosis();

    // The four areas go in the reverse of the order in which CreateToolObjects made them.
    CEnvironmentState::DeleteInstance();
    CApplicationState::DeleteInstance();
    CExtendedVideoState::DeleteInstance();
    CVideoState::DeleteInstance();

    pcFeedbackDemon.reset();
    pcCommandSender.reset();
    CColCorr::DeleteInstance();
    CRgbCorr::DeleteInstance();
    CActuate::DeleteInstance();
    CInputDefinition::DeleteInstance();
    CMsgBox::DeleteInstance();
    CMsgDispatcher::DeleteInstance();
    CSoftwareSelftest::DeleteInstance();
    CInitPhase::DeleteInstance();
    CDeviceTable::DeleteInstance();
    CITry::DeleteInstance();
    CTickScheduler::DeleteInstance();
    // StopTasks still needed this list to stop the tasks that were started elsewhere.
    CTaskList::DeleteInstance();

    CMainframeHardwareBase::MainframeDeleteLogInOutMap();
    CInputPatchPanelTab::DeleteInstance();
    CSysConfig::DeleteInstance();
    // The destructor has by now ended the transfers of the picture folder, which it reached
    // through this object.
    CMainframeHardware::DeleteInstance();

    CTransitionErrorBox::DeleteInstance();
    CNetLog::DeleteInstance();
    CNetLogFile::Shutdown();
    CIPAddress::DeleteInstance();
    CTasks::DeleteInstance();
    // DeleteVideoObjects has already called this once, so it must stand a second call in the same
    // teardown.
    DeleteEventManagers();
}

}  // namespace mixer
