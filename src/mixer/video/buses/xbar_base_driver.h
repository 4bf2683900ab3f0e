// The base of the drivers of every object that owns a bus.
#pragma once

#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

class CXBarBaseDriver : public CVideoHardwareDriver
{
public:
    explicit CXBarBaseDriver(const _TCmdDestObj& cmdDest, std::string name = {})
        : CVideoHardwareDriver(cmdDest, std::move(name))
    {
    }

    // A bank has one link for its main outputs and one for its key outputs, so when another bus selects a
    // different output on the same link, this bus shows that too. In that case `own` becomes `announced` and
    // the result is true.
    bool ExtendedInputChanged(_TVideoInputNumber& own, const _TVideoInputNumber& announced) const;
};

}  // namespace mixer
