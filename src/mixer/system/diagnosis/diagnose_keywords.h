// The address and the keywords of the diagnosis object.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

inline constexpr _TCmdDestObj kDiagnosisObject{Cd::System, 0x04};

enum class DiagnoseKeyword : std::uint8_t
{
    Null = 0,
    Diagnostics = 1,  // 16 bits of errors, 16 bits of fatal errors
    ClearEvents = 2,
    RedundantPowerSupply = 3,
    DiagnosisEnable = 4,
    DiagnosisDisableMask = 5,
    RuntimeDebug = 6,         // a RuntimeDebugCommand
    TrapTargetIPAddress = 7,  // the target, then its address
    TrapTargetCommunity = 8,  // the target, then a counted name
    MessageCheck = 10,
    LanTest = 11,  // a block that begins with its own length in 16 bits
};

enum class RuntimeDebugCommand : std::uint32_t
{
    None = 0,
    StartTransErrorLog = 1,
    StopTransErrorLog = 2,
};

}  // namespace mixer
