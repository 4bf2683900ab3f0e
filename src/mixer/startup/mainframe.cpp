/*
 * Initialises the frame's boards in the constructor, after CMixer's own has run.
 */
#include "mixer/startup/mainframe.h"

#include "mixer/hardware/frame/mainframe_hardware.h"

namespace mixer {

CMainframe::CMainframe()
{
    CMainframeHardware::GetInstance()->Init();
}

}  // namespace mixer
