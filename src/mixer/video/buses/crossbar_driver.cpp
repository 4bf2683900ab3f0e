/*
 * Writes the program and preset inputs chosen for one bank into that bank's crossbar node of the
 * hardware register map, which is looked up once at construction.
 */
#include "mixer/video/buses/crossbar_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/bank/log_buses.h"
#include "mixer/hardware/registers/log_in_out_map.h"

namespace mixer {

CCrossbarDriver::CCrossbarDriver(const _TCmdDestObj& cmdDest)
    : CXBarBaseDriver(cmdDest), m_ptLogCrossbar(CLogInOutMap::GetInstance()->GetNode<TLogCrossbar>(cmdDest))
{
    ASSERT(m_ptLogCrossbar != NULL);
}

void CCrossbarDriver::DriveProgram(EVideoInputNumber source)
{
    // Without a node the selection is dropped, and the caller gets no result that would tell it
    // so.
    if (m_ptLogCrossbar != nullptr) {
        m_ptLogCrossbar->SetProgramSrc(source);
    }
}

void CCrossbarDriver::DrivePreset(EVideoInputNumber source)
{
    if (m_ptLogCrossbar != nullptr) {
        m_ptLogCrossbar->SetPresetSrc(source);
    }
}

}  // namespace mixer
