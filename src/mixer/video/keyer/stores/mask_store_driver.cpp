/*
 * Names the driver after its bank, with a fixed name for PP and the bank number in hex otherwise,
 * such as me1keystodrv for 1, and reports its hardware state as not available.
 */
#include "mixer/video/keyer/stores/mask_store_driver.h"

#include "platform/io/console.h"

namespace mixer {

CMaskStoreDriver::CMaskStoreDriver(const _TCmdDestObj& cmdDest)
    : CVideoHardwareDriver(cmdDest,
                           cmdDest.cd == Cd::PP ? "ppkeystodrv" : os::format("me%01xkeystodrv", cmdDest.cd))
{
}

bool CMaskStoreDriver::OnShowState()
{
    os::printf("\n%s\n", "TBool CMaskStoreDriver::OnShowState ()");
    os::printf("---HARDWARE STATE CD=%02x CO=%02x ---this=%p\n", m_cmdDest.cd, m_cmdDest.co,
               static_cast<void*>(this));
    os::printf("\nnot available\n");
    return true;
}

}  // namespace mixer
