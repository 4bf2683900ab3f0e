// The video-server plug-in: what it offers, and how it starts and stops.
#include "framework/modules/module_descriptor.h"
#include "plugins/video_server/amp.h"
#include "plugins/video_server/basic_multi_app_ifc.h"
#include "plugins/video_server/osnoutdrv.h"

#include <algorithm>
#include <utility>

RSE_MODULE_DESCRIPTORS(RSE_MODULE_MARKER
                       "/vtr/odetics_v687#/app/vtr#/app/vtr/odetics_v687#Version0.1#Created: 15.02.2001#&"  //
                       RSE_MODULE_MARKER
                       "/vtr/amp_v687#/app/vtr#/app/vtr/amp_v687#Version0.1#Created: 15.02.2001##");

namespace vsrv {
namespace {

// The slots number the entries of the interface: kCepSlots is the count its constructor gets, and
// kSpareSlot is given no path by the start command.
enum CepSlot : std::uint8_t
{
    kOdeticsSlot,
    kAmpSlot,
    kSpareSlot,
    kCepSlots
};

// Puts a new session object into the first null entry of m_allInstances. With no entry free it
// logs and returns null.
CBasicAppObj* StartBVW75(int cepSlot)
{
    const auto slot = std::ranges::find(COdecticsBase::m_allInstances, nullptr);
    if (slot == COdecticsBase::m_allInstances.end()) {
        logPrintf("\ncan not create instance of Bvwxxx application");
        return nullptr;
    }
    if (cepSlot == kOdeticsSlot) {
        *slot = new COdetics;
    } else if (cepSlot == kAmpSlot) {
        *slot = new CAmp;
    }
    // Still null for a slot that is neither of the two, and the entry then stays free.
    return *slot;
}

}  // namespace

MODULE_ENTRY void RB7175_V687Start()
{
    // A reference to the static pointer, so the assignment below is what marks the plug-in as
    // started.
    CBasicMultiAppIfc*& interface = COdecticsBase::m_appIfcInstancePt;
    if (interface != nullptr) {
        os::print("\n\r Bvwxxx application already started !!!");
        return;
    }
    // A basic instance outlives a stop.
    if (CProtocolDrv::GetBasicInstance(myVersion) == nullptr) {
        // The stop command does not delete this driver, so a restart must find it by version
        // instead of making a second one.
        new Cosnoutdrv(0);
    }
    interface = new CBasicMultiAppIfc(StartBVW75, COdecticsBase::kMaxInstances, kCepSlots, "tOdetics");
    interface->SetBasicCep(kOdeticsSlot, "/app/vtr/odetics_v687", 0);
    interface->SetBasicCep(kAmpSlot, "/app/vtr/amp_v687", 0);
}
SHELL_COMMAND(RB7175_V687Start, "start the video-server plug-in");

// Does nothing when the plug-in is not started.
MODULE_ENTRY void RB7175_V687Stop()
{
    CBasicMultiAppIfc*& interface = COdecticsBase::m_appIfcInstancePt;
    if (interface != nullptr) {
        interface->AwaitIdle();
        interface->EndAllSessions();
        // The pointer is nulled before the destructor runs, and a later start finds it free.
        delete std::exchange(interface, nullptr);
    }
}
SHELL_COMMAND(RB7175_V687Stop, "stop the video-server plug-in and its sessions");

}  // namespace vsrv
