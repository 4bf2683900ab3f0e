// The face of every object that owns a source bus, reached through CVideoObject::GetBusMaster. An aux bus
// that follows another bus uses it to catch up after a memory recall. Each owner numbers its buses its own
// way.
#pragma once

#include "mixer/core/objects/video_input_number.h"

#include <cstdint>

namespace mixer {

class CBusMaster
{
public:
    virtual ~CBusMaster() = default;

    virtual _TVideoInputNumber GetVideoSource(std::uint8_t bus) const = 0;
    // Announces the bus's source again, as if it had just been switched.
    virtual void TriggerCrosspointEvent(std::uint8_t bus) const = 0;

protected:
    bool m_recalled = false;  // the running memory recall has restored the bus
};

}  // namespace mixer
