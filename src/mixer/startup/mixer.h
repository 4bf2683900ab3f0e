// The application object. Create builds the whole switcher in a fixed order, in the calling task and without
// a lock, and then starts its tasks; the destructor takes everything down again. Each step is announced as an
// operation phase and noted in the start-up record, so that the next start can tell where this one got stuck.
// No step stops the sequence: what fails is logged.
#pragma once

#include "mixer/core/objects/keyword_table.h"
#include "mixer/core/objects/object.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/kernel/task.h"

#include <functional>
#include <memory>
#include <vector>

namespace mixer {

class CCommandSender;
class CFeedbackDemon;
class CResetMemory;
class CTEAdapted2MEBoard;
class CTEManager;

// 0 leaves the boards alone after start-up: no register images are written, and no board is checked.
extern int automaticHardwareProcessingStart;

class CMixer : public CObject, private StateAreaClient
{
public:
    CMixer();
    ~CMixer() override;

    const char* GetName() const override { return "MIXER"; }
    int GetStatus() override;
    static int GetInstanceCount() { return nInstanceCount; }

    void Create();

    // Passes over all video objects. After start-up the caller holds the video-object lock.
    void CheckVideoObjects(Setting type);
    void DriveVideoObjects() override;
    static void ResetAllMulticastFeedbackBitsOfAllVideoObjects();

protected:
    virtual void CreateVideoObjects();
    virtual void InitBeforeTaskStart() {}

private:
    void CheckVideoObjects(char type) override { CheckVideoObjects(Setting{type}); }
    void SettleVideoObjects() override;

    void CreateInfrastructure();
    void CreateObjects();
    void RestoreState();
    void StartOperation();

    static void LogResetInformation();
    void CreateToolObjects();
    void CheckSoftwareVersion();
    static void CheckStateFrames();
    void InitToolObjects();
    static void InitVideoObjects();
    static void InitVideoHardwareDrivers();
    void MakeObjectsKnown();
    static void CheckVideoObjectStateConsistence();
    static void DriveEnvirAndAppli();
    void CheckObjects();
    static void FinalizeCreationPhase();
    static void RestartCommandTrace();

    int SpawnAndStartTasks();
    bool Spawn(const char* name, int priority, int stackSize, std::function<void()> entry, int options = 0);
    bool SpawnMainTasks();
    bool SpawnServiceTasks();
    void StopTasks();
    void DeleteVideoObjects();
    void DeleteToolObjects();
    void CreateTransformEngine();
    void PlugFloorHooks();
    void UnplugFloorHooks();

    static inline int nInstanceCount = 0;

    bool m_refused = false;  // a second application object, which must touch nothing
    bool bNewSwVersion = false;
    std::unique_ptr<CCommandSender> pcCommandSender;
    std::unique_ptr<CFeedbackDemon> pcFeedbackDemon;
    std::vector<os::TASK_ID> m_tasks;
    std::vector<std::unique_ptr<CTEAdapted2MEBoard>> m_transformBoards;
    std::unique_ptr<CTEManager> m_transformManager;
    std::unique_ptr<CResetMemory> m_resetMemory;
};

}  // namespace mixer
