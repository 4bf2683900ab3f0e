// The router ident plug-in: what it offers, and how it starts and stops.
#include "framework/modules/module_descriptor.h"
#include "plugins/router/xbar_app_ifc.h"
#include "plugins/router/xbar_ident_nrx.h"
#include "plugins/router/xbar_in_drv.h"

RSE_MODULE_DESCRIPTORS(
    RSE_MODULE_MARKER
    "/xbar/identnrx_drv_v689#/app/xbar#/app/xbar/identnrx_drv_v689#Version1.0#Create:06.02.1998##");

namespace xbar {

// Starts the protocol driver alone.
MODULE_ENTRY void RB7184_V689Start()
{
    if (CProtocolDrv::GetBasicInstance(myVersion) == nullptr) {
        new CXBarInDrv(0);
    }
}

MODULE_ENTRY void RB7160_V689Start()
{
    if (g_pXBar != nullptr) {
        os::print("\n\r XBarIdent application already started !!!");
        return;
    }
    auto* prototype = new CXBarIdentNrx;
    RB7184_V689Start();
    g_pXBar = new CXBarAppIfc(*prototype, CXBarIdentNrx::kMaxInstances, "/app/xbar/identnrx_drv_v689", 0);
}
SHELL_COMMAND(RB7160_V689Start, "start the router plug-in");

// The interface and its tasks go on, and take new sessions.
MODULE_ENTRY void StopXBarIdentNrx()
{
    if (g_pXBar != nullptr) {
        g_pXBar->EndAllSessions();
    }
}
SHELL_COMMAND(StopXBarIdentNrx, "end the router sessions");

}  // namespace xbar
