// What other objects see of a device that is driven like a tape machine: its transport status and times, and
// the tape motion that sequences and timelines command. CVideoObject::GetVtrInterface gives it, or null for
// an object without one. Called under the video-object lock.
#pragma once

#include "mixer/base/time/bcd.h"
#include "mixer/transport/vtr_keywords.h"

#include <cstdint>

namespace mixer {

class TBinaryTime;
struct TVtrCtlOperational;

class CVtrIfc
{
public:
    // The operational block, or null before the device has one.
    virtual TVtrCtlOperational* GetState() = 0;
    virtual const TVtrCtlOperational* GetState() const = 0;

    // An ETmcStatus.
    virtual std::uint8_t GetCurrentTMCStatus() const = 0;

    virtual bool HasTimecode() const = 0;
    // False for a device without timecode and for an unknown `which`; `mask` drops the flag bits.
    virtual bool GetTimecode(BcdTime& out, VtrTime which, bool mask) const = 0;
    virtual bool GetTimecode(TBinaryTime& out, VtrTime which) const = 0;

    // A command of TimelineTmc; the time is also read as a speed.
    virtual void TimelineTMC(std::uint32_t command, const TBinaryTime& value) = 0;

protected:
    ~CVtrIfc() = default;
};

}  // namespace mixer
