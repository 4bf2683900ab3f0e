// The creation sequence.
#include "mixer/startup/mixer.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/startup_record.h"
#include "mixer/base/logging/version.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/feedback_demon.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/board_addresses.h"
#include "mixer/hardware/registers/register_access.h"
#include "mixer/recall/memories/object/reset_memory.h"
#include "mixer/startup/emergency_save.h"
#include "mixer/startup/startup_trace.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/files/ram_files.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "mixer/system/diagnosis/cmd_trace.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/system.h"
#include "mixer/video/transform/calc/te_manager.h"
#include "mixer/video/transform/hardware/te_adapted2_me_board.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/board/memory.h"
#include "platform/board/reset.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <optional>

namespace mixer {

int automaticHardwareProcessingStart = 1;

namespace {

constexpr char kApplicationDisk[] = "/appram";
constexpr std::size_t kApplicationDiskSize = 10 * 1024 * 1024;

void BeginStep(const char* name, std::optional<EOpPhase> phase = std::nullopt)
{
    StartupTrace(1, "STRC-%s\n", name);
    StartupRecord::Get().SetStep(name);
    if (phase) {
        SetOperationPhase(*phase);
    }
}

const char* ResetReason(int ident)
{
    switch (ident) {
    case os::kResetPowerOn:
        return "POWER_ON ( power up)";
    case os::kResetPanelKeys:
        return "PANELKEY ( controlpanel reset keys)";
    case os::kResetKey:
        return "RESETKEY ( reset key on controller board)";
    case os::kResetWatchdog:
        return "WATCHDOG ( fatal error)";
    case os::kResetRegister:
        return "REGISTER ( sysHWReset called)";
    default:
        return "UNKNOWN";
    }
}

void CheckStateFrame(const char* step, const char* className, CStateArea& area)
{
    StartupTrace(1, "STRC-%s::CheckStateFrame()\n", className);
    StartupRecord::Get().SetStep(step);
    if (area.CheckStateFrame() == os::ERROR) {
        ERROR_LOG("CMixer::Create(): %s::CheckStateFrame() == ERROR\n", className);
    }
}

void StartHardwareProcessing()
{
    if (automaticHardwareProcessingStart == 0) {
        os::print("No automatic start of hardware processing !\n");
        return;
    }
    CMainframeHardware::GetInstance()->EnableHWRefreshOut(true);
    CMainframeHardware::GetInstance()->EnableHWCheckTask(true);
}

}  // namespace

CMixer::CMixer() : m_refused(nInstanceCount > 0)
{
    if (m_refused) {
        os::print("\n\n***second instance of CMixer denied!***\n\n");
        return;
    }
    ++nInstanceCount;
    OpenApplicationTasks();
    SetOperationPhase(OP_MIXER_CTOR);
    SetDebug(kDefaultDebugMask);
    DebugInit();
    StartupTrace(0, "CMixer::CMixer()\n");

    // A frame that has never been started has no completion marker either, and nothing to report.
    if (StartupRecord::Get().step.front() != '\0') {
        DebugStartupInfo(0);
    }
}

CMixer::~CMixer()
{
    if (m_refused) {
        return;
    }
    StopTasks();
    // An orderly stop finishes what the tasks had still to write; a reset cuts it off, as it cuts off power.
    const bool orderly = !os::sysResetPending();
    // What the effects' writer task and the DVx store's save and header tasks had still to put on their
    // drives is written now that they have gone.
    if (orderly) {
        CTEMaster::writeDueFlashFilesAtStop();
        CDVxCommon::WriteDueFilesAtStop();
        // What they had to tell the panels, a request that the stop left undone, leaves now: no field
        // sends it any more.
        if (CMsgBox* const box = CMsgBox::FindInstance()) {
            box->SendFeedback();
        }
    }
    // The file server's transfers run on in tasks of the platform; from here they touch no object.
    if (CObjectFile* const files = CObjectFile::FindInstance()) {
        files->EndTransfers();
    }
    // The recorder's pictures are served by the board's picture folder, which outlives the recorder.
    if (const CMainframeHardware* const hardware = CMainframeHardware::FindInstance()) {
        if (CDeviceDirectory* const pictures = hardware->GetPixDirectory()) {
            pictures->EndTransfers();
        }
    }
    // No task is left to write a count of repeats that the log still holds back.
    if (orderly) {
        CErrorBox::GetInstance()->Flush();
    }
    DeleteToolObjects();
    os::sysRAMDiskDestroy(kApplicationDisk);
    operationPhase = OP_START_MIXER;
    --nInstanceCount;
    OpenApplicationTasks();
}

void CMixer::Create()
{
    StartupTrace(0, "STRC-CMixer::Create()\n");
    StartupRecord& record = StartupRecord::Get();
    record.marker = 0;

    CreateInfrastructure();
    CreateObjects();
    RestoreState();
    StartOperation();

    record.marker = StartupRecord::kCompleted;
    record.SetStep("End of Creation");
    os::sysErrorBitSet(os::kErrorBitTopLed, 0);
    StartupTrace(0, "STRC-End of CMixer::Create()\n");
}

void CMixer::CreateInfrastructure()
{
    BeginStep("Create Errorbox", OP_CREATE_ERROR_BOX);
    LogResetInformation();

    StartupTrace(0, "STRC-CMixer::Create() - create ram disk '%s'\n", kApplicationDisk);
    os::sysRAMDiskCreate(kApplicationDisk, kApplicationDiskSize);

    BeginStep("InstallEventManagers", OP_INSTALL_EVNT_MGRS);
    InstallEventManagers();

    SetOperationPhase(OP_CREATE_LOG_OUTMAP);
    CMainframeHardwareBase::MainframeCreateLogInOutMap();

    SetOperationPhase(OP_HWACCESS_INIT);
    HWAccessInit();
    HWRefresh(1, 0, 0);
}

void CMixer::CreateObjects()
{
    // Before any object reads its folder: a load that did not finish must not leave one half filled.
    CArchiveFileDriver::PutBackFoldersSetAside(_TSystemApplications::kApplications);

    BeginStep("CreateToolObjects", OP_CREATE_TOOL_OBJECTS);
    CreateToolObjects();
    StartupTrace(1, "\nTool objects created!\n");
    CheckStateFrames();

    BeginStep("CreateVideoObjects", OP_CREATE_VIDEO_OBJECTS);
    CreateVideoObjects();
    StartupTrace(1, "Video objects created!\n");

    BeginStep("InitToolObjects", OP_INIT_TOOL_OBJECTS);
    InitToolObjects();

    BeginStep("InitVideoObjects");
    InitVideoObjects();

    CreateTransformEngine();

    BeginStep("InitVideoObjects");
    InitVideoHardwareDrivers();
    StartupTrace(1, "Tool- & video objects initialized!\n");

    SetOperationPhase(OP_MAKE_OBJECTS_KNOWN);
    MakeObjectsKnown();
}

void CMixer::RestoreState()
{
    SetOperationPhase(OP_CHECK_VIDEO_OBJECTS);
    if (auto* environment = FindObject<CMfEnvironment>(kEnvironmentObject)) {
        environment->TakeFieldRateOfStart();
    }
    CheckVideoObjects(Setting::Operational);
    SetOperationPhase(OP_CHECK_APPLICATION_OBJECTS);
    CheckVideoObjects(Setting::Application);

    // State that is loaded from now on is checked, not discarded.
    bNewSwVersion = false;

    SetOperationPhase(OP_CHECK_DATA_CONSISTENCE);
    CheckVideoObjectStateConsistence();

    BeginStep("DriveEnvirAndAppli", OP_DRIVE_ENVIR_AND_APPLI);
    DriveEnvirAndAppli();

    BeginStep("InstallRamFiles", OP_INSTALL_RAM_FILES);
    InstallRamFiles();

    BeginStep("CheckObjects", OP_CHECK_OBJECTS);
    CheckObjects();

    BeginStep("DriveVideoObjects", OP_DRIVE_VIDEO_OBJECTS);
    DriveVideoObjects();
    ResetAllMulticastFeedbackBitsOfAllVideoObjects();
}

void CMixer::StartOperation()
{
    InitBeforeTaskStart();

    BeginStep("FinalizeCreationPhase");
    FinalizeCreationPhase();
    RestartCommandTrace();

    BeginStep("SpawnAndStartTasks", OP_SPAWN_AND_START_TASKS);
    SpawnAndStartTasks();
    StartupTrace(1, "Tasks spawned!\n");
    StartHardwareProcessing();
}

// The boards of every bank before the manager, which pairs each calculator with its channel's objects.
void CMixer::CreateTransformEngine()
{
    for (std::uint8_t bank = 0; bank < kMappedBanks; ++bank) {
        m_transformBoards.push_back(std::make_unique<CTEAdapted2MEBoard>(bank));
    }
    m_transformManager = std::make_unique<CTEManager>();
}

void CMixer::LogResetInformation()
{
    CErrorBox::GetInstance()->WriteEntry("Reset Ident => %s\nCurrent SoftwareVersion: %s",
                                         ResetReason(os::sysResetIdent()), kVersionRecord.version);
}

void CMixer::CheckStateFrames()
{
    CheckStateFrame("CheckStateFrame1", "CVideoState", *CVideoState::GetInstance());
    CheckStateFrame("CheckStateFrame2", "CApplicationState", *CApplicationState::GetInstance());
    CheckStateFrame("CheckStateFrame3", "CEnvironmentState", *CEnvironmentState::GetInstance());
}

void CMixer::FinalizeCreationPhase()
{
    SetOperationPhase(OP_CREATE_LOOKUP_TABLES);
    CVideoState::GetInstance()->CreateLookupTable();
    CApplicationState::GetInstance()->CreateLookupTable();
    CEnvironmentState::GetInstance()->CreateLookupTable();
    CExtendedVideoState::GetInstance()->CreateLookupTable();

    SetOperationPhase(OP_PERIODIC_REFRESH_HW);
    SetOperationPhase(OP_LOAD_VOV_EFFECTS);
    if (CTEMaster* master = CTEMaster::Find(0)) {
        master->BeginLoadToRam();
    } else {
        os::printf("No transform master: no effects are loaded.\n");
    }
}

// After a fatal finding the trace holds the commands that led up to it, until somebody has looked.
void CMixer::RestartCommandTrace()
{
    if (EmergencyFileAvailable()) {
        os::print("\n/flash/pmLogs/... available!\n");
    } else if (CCmdTrace* trace = CCmdTrace::FindInstance()) {
        trace->ClearState();
        trace->StartTrace();
    }
}

SHELL_VARIABLE(automaticHardwareProcessingStart, "0 before startMixer leaves the boards alone");

}  // namespace mixer
