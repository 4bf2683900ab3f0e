// Plugs the higher floors into the hooks of the lower ones once every object exists, and takes them out
// again before the objects go.
#include "mixer/startup/mixer.h"

#include "mixer/application/control/app_control.h"
#include "mixer/application/loader/user_wipe_files_ifc.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/recall/memories/memo_hooks.h"
#include "mixer/recall/memories/object/reset_memory.h"
#include "mixer/startup/environment_save.h"
#include "mixer/system/system_hooks.h"
#include "mixer/video/bank/transfer/bank_reset_ifc.h"
#include "mixer/video/tally/async_detector.h"
#include "mixer/video/transform/hardware/keyer_te.h"
#include "mixer/video/wipe/files/user_wipe_manager.h"

namespace mixer {
namespace {

// While access is on, the skip flag is 1 and the async detector is off; turning it off sets the
// flag back to 0 and enables the detector again. The two must change together.
void SetExternAccess(bool on)
{
    R_TestTESkipHWWrite = on ? 1 : 0;
    CAsyncDetector::EnableAsyncDetector(!on);
}

// Without the control object the result holds application 0; it is not an empty optional, and
// unitIndex keeps what the caller put there.
std::optional<std::uint8_t> FindApplicationOfPanel(std::uint32_t panelAddress, std::uint8_t& unitIndex)
{
    auto* control = FindObject<CAppControl>(kAppControl);
    return control != nullptr ? control->FindApplicationNr(panelAddress, unitIndex) : std::uint8_t{0};
}

std::uint8_t ApplicationOfPanel(std::uint32_t panelAddress, std::uint8_t& unitIndex)
{
    auto* control = FindObject<CAppControl>(kAppControl);
    return control != nullptr ? control->GetApplicationNr(panelAddress, unitIndex) : 0;
}

}  // namespace

void CMixer::PlugFloorHooks()
{
    systemHooks.externAccess = SetExternAccess;
    systemHooks.findApplicationOfPanel = FindApplicationOfPanel;
    systemHooks.applicationOfPanel = ApplicationOfPanel;
    systemHooks.writeEnvironmentFile = [] {
        // Looked up at each call, so a request that comes while the object does not exist gets
        // ENOENT instead of reaching a stale pointer.
        const CEnvironmentSave* save = CEnvironmentSave::FindInstance();
        return save != nullptr ? save->WriteNow() : ENOENT;
    };
    applicationHooks.userWipeFiles = [](std::uint8_t app) -> CUserWipeFilesIfc* {
        return CUserWipeManager::GetObject(app);
    };
    m_resetMemory = std::make_unique<CResetMemory>();
    // The hook only borrows the pointer. CMixer owns the object through m_resetMemory, which is
    // why it is made first.
    videoHooks.bankReset = m_resetMemory.get();
    memoHooks.drivenByVtrEmulation = CVtrEmulation::VtrObjectConnected;
}

void CMixer::UnplugFloorHooks()
{
    // The hooks are emptied before m_resetMemory is released, or videoHooks.bankReset would point
    // to a destroyed object.
    memoHooks = {};
    videoHooks = {};
    m_resetMemory.reset();
    applicationHooks = {};
    systemHooks = {};
}

}  // namespace mixer
