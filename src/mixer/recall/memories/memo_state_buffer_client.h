// Who plays a sequence through the memory state buffer: the buffer tells it when another player holds an
// object that its sequence wants. Used under the video-object lock.
#pragma once

#include <cstdint>

namespace mixer {

class CSequence;

class CMemoStateBufferClient
{
public:
    virtual ~CMemoStateBufferClient() = default;

    // Another sequence holds the object `cdco` (cd in the low byte). A player that does not care ignores it.
    virtual void AccessDenied(CSequence* /*sequence*/, std::uint16_t /*cdco*/) {}
};

}  // namespace mixer
