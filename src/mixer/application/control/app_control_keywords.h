// The keywords of the application control object.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

inline constexpr _TCmdDestObj kAppControl{0x22, 2};

enum class AppControlKeyword : std::uint8_t
{
    Null = 0,
    AllocateDevice = 1,
    AllocateResource = 2,
    MakeNewApplication = 3,
    StopApplication = 4,
    AppliList = 16,
    DataBaseAppliState = 17,
    LoadApplication = 32,
    StoreApplication = 41,
    // The frame only sends these.
    LoadAppliReady = 33,
    LoadAppliInProc = 34,
    MulticastLoadAppliReady = 35,
    DeleteAppliReady = 37,
    DeleteAppliInProc = 38,
    StoreAppliReady = 42,
    StoreAppliInProc = 43,
};

}  // namespace mixer
