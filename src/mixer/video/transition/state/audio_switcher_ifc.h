// An audio mixer that follows a bank's transitions. The automatic transitions tell it when one starts; the
// object of the outside device implements it, and the transition parameters find it by its address.
#pragma once

#include <cstdint>

#include "mixer/core/objects/cmd_dest_obj.h"

namespace mixer {

class CAudioSwitcherIfc
{
public:
    // The kinds of what a transition tells.
    static constexpr std::uint8_t kCut = 1;
    static constexpr std::uint8_t kAuto = 2;
    static constexpr std::uint8_t kFader = 3;

    // `time` is the auto time in frames, `amount` a fader position 0 to 32767.
    virtual void SetAudioCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t kind,
                                    std::uint8_t direction, _TCmdDestObj bank) = 0;

protected:
    ~CAudioSwitcherIfc() = default;
};

}  // namespace mixer
