// The debug category of the hardware classes.
#pragma once

#include "mixer/core/objects/object.h"

namespace mixer {

// Whether the object has the category on and a debug level above `level`.
inline bool TracesHardware(const CObject& object, std::uint32_t level = 0)
{
    constexpr std::uint32_t kHardwareCategory = 0x10;
    return object.GetDebugLevel() > level && object.Debugs(kHardwareCategory);
}

}  // namespace mixer
