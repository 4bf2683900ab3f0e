// The automation plug-in: what it offers, and how it starts.
#include "framework/apps/basic_app_ifc.h"
#include "framework/modules/module_descriptor.h"
#include "plugins/automation/dranvole.h"
#include "plugins/automation/dranvole_drv.h"

RSE_MODULE_DESCRIPTORS(
    RSE_MODULE_MARKER
    "/autoctl/avor_v652#/app/autoctl#/app/autoctl/avor_v652#Version1.0#Create:29.05.2001##");

namespace automation {
namespace {

constexpr int kStartPauseTicks = 10;

// Non-null once the plug-in has started; a further start then only prints a message and makes no
// second driver or interface.
CBasicAppIfc* g_pAppIfcDranvole = nullptr;

}  // namespace

MODULE_ENTRY void RB7176_V652Start()
{
    logPrintf(" RB7176_VxxxStart\n");
    os::taskDelay(kStartPauseTicks);
    if (g_pAppIfcDranvole != nullptr) {
        os::print("\n\r Dranvole application already started !!!");
        return;
    }
    auto* basicDriver = new CDranvoleDrv(0);
    logPrintf("\n RB7176_VxxxStart %p\n", static_cast<void*>(basicDriver));
    os::taskDelay(kStartPauseTicks);
    // The interface gets the factory, not a session. Its limit is the same constant that sizes the
    // table GetInstance fills, so the two stay in step.
    g_pAppIfcDranvole = new CBasicAppIfc(CDranvole::GetInstance, CDranvole::kMaxInstances,
                                         "/app/autoctl/avor_v652", 0, "t7176_V652");
}
SHELL_COMMAND(RB7176_V652Start, "start the automation plug-in");

}  // namespace automation
