// How the memory sequencer's tape-motion trigger runs a transform channel's timeline: it asks the target's
// GetInterface for kInterfaceId when the target has no device interface of its own. Called under the
// video-object lock.
#pragma once

#include <cstdint>

namespace mixer {

class TBinaryTime;

class CVovVtrIfc
{
public:
    static constexpr int kInterfaceId = 0x3D87FD;

    virtual ~CVovVtrIfc() = default;

    // 0 stop, 1 run, 3 fast forward or rewind by the time, 10 reverse play; others are ignored. Answers 0.
    virtual int TimelineTMC_VOV(std::uint32_t command, const TBinaryTime& time) = 0;
};

}  // namespace mixer
