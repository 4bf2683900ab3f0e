// Which field of the frame the system clock stands in: 0 for the first field, 1 for the second. Everything
// in the frame that waits for a field asks here, so that all count the fields alike.
#pragma once

#include <cstdint>

#include "platform/kernel/clock.h"

namespace mixer {

inline int CurrentFieldIndex()
{
    return os::sysClkField() == 0 ? 0 : 1;
}

// The field that the clock will stand in `ticks` from now.
inline int FieldIndexAfter(std::uint32_t ticks)
{
    return (CurrentFieldIndex() + static_cast<int>(ticks % 2)) % 2;
}

}  // namespace mixer
