// From the device that a bank's options name to its effect receiver.
#pragma once

#include "mixer/video/transition/resources/effect_receiver.h"

namespace mixer {

inline constexpr int kNoEffect = 0xFF;

constexpr int EffectIndexOf(int device, int otherwise = kNoEffect)
{
    if (IsExtDveReceiver(device) || IsDvxReceiver(device) || device == RECEIVER_VOV) {
        return device;
    }
    return device == RECEIVER_EFFECTS_PROCESSOR_LOOP ? RECEIVER_EFFECTS_PROCESSOR : otherwise;
}

}  // namespace mixer
