// The passes over all video objects, each in the order of the catalogue.
#include "mixer/startup/mixer.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/startup_record.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/startup/catalogue.h"
#include "mixer/startup/startup_trace.h"
#include "mixer/storage/ini/profile.h"
#include "platform/board/status.h"

namespace mixer {
namespace {

constexpr char kCheckName[] = "CMixer :: CheckVideoObjects";

// When one object in this many is bad, the memory as a whole is not to be trusted.
constexpr int kBadShare = 10;

const std::vector<CVideoObject*>& VideoObjects()
{
    return CDataBase::GetInstance()->VideoObjects();
}

void SetAllToDefault(Setting type)
{
    for (CVideoObject* object : VideoObjects()) {
        StartupTrace(5, "CMixer::SetStateDataToDefault (%c) %s \n", static_cast<char>(type),
                     object->GetName());
        object->SetStateDataToDefault(type);
    }
}

int CountBadObjects(Setting type)
{
    int bad = 0;
    for (CVideoObject* object : VideoObjects()) {
        StartupTrace(5, "CMixer::CheckVideoObjects (%c) %s \n", static_cast<char>(type), object->GetName());
        bad += object->CheckStateData(type) == 0 ? 1 : 0;
    }
    return bad;
}

void InitSettings(const char* step, void (CVideoObject::*init)())
{
    for (CVideoObject* object : VideoObjects()) {
        StartupRecord::Get().SetSubStep("%s->%s", object->GetName(), step);
        StartupTrace(1, "\n%s->%s", object->GetName(), step);
        (object->*init)();
    }
}

}  // namespace

void CMixer::CreateVideoObjects()
{
    CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        if (entry.create != nullptr) {
            dataBase->Register(entry.address, entry.name.c_str(),
                               std::unique_ptr<CDataBaseEntry>(entry.create(entry.address)),
                               entry.application, entry.attributes);
        }
    }
    dataBase->EndRegister();
    os::sysErrorBitSet(os::kErrorBitNoObjects, 0);
}

void CMixer::InitVideoObjects()
{
    StartupRecord::Get().SetSubStep("CDataBase->InitAllObjects");
    StartupTrace(0, "\nCDataBase->InitAllObjects");
    SetOperationPhase(OP_INIT_VIDEO_OBJECTS);
    CDataBase::GetInstance()->InitAllObjects(CVideoState::GetInstance());

    StartupTrace(2, "\nCacheEnvironmentProfile = %#x", CacheEnvironmentProfile());
    SetOperationPhase(OP_INIT_ENVIRONMENT_SETTINGS);
    InitSettings("InitEnv..", &CVideoObject::InitEnvironmentSettings);
    StartupTrace(2, "\nInvalidateEnvironmentCache = %#x", InvalidateEnvironmentCache());

    SetOperationPhase(OP_INIT_APPLICATION_SETTINGS);
    InitSettings("InitApp..", &CVideoObject::InitApplicationSettings);
    os::taskDelay(1);
}

void CMixer::InitVideoHardwareDrivers()
{
    for (CVideoObject* object : VideoObjects()) {
        object->InitVideoHardwareDrivers();
    }
}

void CMixer::CheckVideoObjects(Setting type)
{
    const char letter = static_cast<char>(type);
    StartupTrace(2, "CMixer::CheckVideoObjects (%c)\n", letter);
    if (bNewSwVersion) {
        ERROR_LOG("%s: new SW-Version detected, \n\tclear VideoObjects, data type = %c\n", kCheckName,
                  letter);
        SetAllToDefault(type);
        return;
    }

    const int total = static_cast<int>(VideoObjects().size());
    const int bad = CountBadObjects(type);
    if (bad > 0) {
        ERROR_LOG("%s: %d of %d VideoObjects bad, data type = %c\n", kCheckName, bad, total, letter);
    }
    if (bad >= total / kBadShare) {
        ERROR_LOG("%s: clear VideoObjects, data type = %c\n", kCheckName, letter);
        SetAllToDefault(type);
    }
}

void CMixer::CheckVideoObjectStateConsistence()
{
    StartupTrace(2, "CMixer::CheckVideoObjectStateConsistence\n");
    for (CVideoObject* object : VideoObjects()) {
        StartupTrace(2, "STRC-Check Consistense %s\n", object->GetName());
        StartupRecord::Get().SetSubStep("%s->Check..", object->GetName());
        object->CheckStateDataConsistence(false);
    }
}

void CMixer::DriveEnvirAndAppli()
{
    for (CVideoObject* object : VideoObjects()) {
        object->DriveEnvirAndAppli();
    }
}

// A whole area put in place while the frame runs. The start drives these in its own phases, in which a bus
// that announces its source has not changed it; here the kept state says the same.
void CMixer::SettleVideoObjects()
{
    const KeptStateDrive keptState;
    CheckVideoObjectStateConsistence();
    for (CVideoObject* object : VideoObjects()) {
        object->SettleEnvirAndAppli();
    }
    // The readiness check that follows at a start has the running applications announce their settings and
    // allocations, and the objects that keep copies of them take them over again.
    CheckObjects();
}

void CMixer::DriveVideoObjects()
{
    const KeptStateDrive keptState;
    for (CVideoObject* object : VideoObjects()) {
        StartupTrace(2, "STRC-Drive %s\n", object->GetName());
        StartupRecord::Get().SetSubStep("%s->DriveState", object->GetName());
        object->DriveState();
    }
}

// The first drive leaves everything marked, which would flood the panels when the tasks start.
void CMixer::ResetAllMulticastFeedbackBitsOfAllVideoObjects()
{
    if (!ASSERT_TEXT(operationPhase >= OP_DRIVE_VIDEO_OBJECTS, "FALSE")) {
        return;
    }
    for (CVideoObject* object : VideoObjects()) {
        object->ResetAllMulticastFeedbackBits();
    }
}

}  // namespace mixer
