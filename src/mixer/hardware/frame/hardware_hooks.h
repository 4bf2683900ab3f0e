// What the frame hardware needs from the floors above it. Start-up plugs the hooks in before the hardware
// refresh is switched on, and empties them again before it deletes what they call.
#pragma once

#include "mixer/base/time/video_standard.h"

#include <functional>

namespace mixer {

struct HardwareHooks
{
    std::function<EVideoStandard()> currentStandard;

    // Whether the frame sees its external reference, or has not yet been able to look. Set once the
    // environment object exists.
    std::function<bool()> hasExternalReference;

    // Counts down the crosspoint change pulses, once a refresh and under the video-object lock.
    std::function<void()> driveCrosspointChanged;

    // Has every video object write its whole state into a rebuilt register map.
    std::function<void()> driveVideoObjects;

    EVideoStandard CurrentStandard() const
    {
        return currentStandard ? currentStandard() : EVideoStandard::Automatic;
    }
};

extern HardwareHooks hardwareHooks;

// The keyers of the equipped banks, whose stores are switched in step with the field.
class CStoreKeyerIfc
{
public:
    virtual void SynchronizeStoreWriteMode(int field) = 0;

protected:
    ~CStoreKeyerIfc() = default;
};

}  // namespace mixer
