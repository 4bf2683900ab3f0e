// How a sequence's P-Bus element reaches the P-Bus session, which stands on the floor of the outside devices
// above the sequences. The session implements it; the element finds it by its address. Called in the
// periodic task, under the video-object lock.
#pragma once

#include <cstdint>

namespace mixer {

class CPBusTriggerIfc
{
public:
    // Type 1 a register, 2 a learn, 3 a trigger command, for the machines of the mask.
    virtual void TimelineEvent(std::uint32_t machineMask, std::uint8_t type, std::uint16_t number) = 0;

protected:
    ~CPBusTriggerIfc() = default;
};

}  // namespace mixer
