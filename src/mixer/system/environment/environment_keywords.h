// The keywords of the frame's environment object.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

// StartGenLock and GetCurrentStandard find the environment object under this address, and the
// genlock console sends its messages to it.
inline constexpr _TCmdDestObj kEnvironmentObject{0x22, 0x01};

// The numbers travel in messages, so existing ones must keep their values. None is assigned from
// 22 to 30.
enum class EnvironmentKeyword : std::uint8_t
{
    Null = 0,
    GenlockPhase = 1,
    Standard = 2,
    ExternRef = 3,
    Timing = 4,
    WipGenInstall = 5,
    LoadEnvironment = 6,
    StoreEnvironment = 7,
    SyncInputSelect = 8,
    PhasingRange = 9,
    InputSubstitution = 10,
    InputPatchPanelActivate = 11,
    InputPatchPanelSet = 12,
    InputPatchPanelSetAll = 13,
    SegmentedFrame = 14,
    Enhanced525VBlanking = 15,
    DigitalRefInputSDStandard = 16,
    // The standard the frame runs, for reading only; Standard holds the selection, in which 0
    // follows the reference.
    CurrentStandard = 17,
    InputSubstitutionArray = 18,
    DigitalRefInputHDStandard = 19,
    AutoStandardPreselectIsHD = 20,
    SyncInputSelectMultiStandardHD = 21,
    WhiteMatteReplacement = 31,
    SerialTallyOutAssignActive = 32,
    SerialTallyOutAssign = 33,
    SerialTallyOutAssignAll = 34,
    SerialTallyInAssignActive = 35,
    SerialTallyInAssign = 36,
    SerialTallyInAssignAll = 37,
};

}  // namespace mixer
