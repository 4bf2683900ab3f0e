// The records of a DVx channel: the operational one, which lies in the state area and travels in memories
// and state files (a file format: 152 bytes), the volatile one, which only the channel and its driver see,
// and the channel's entry of the application settings.
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/transport/vtr_ctl_operational.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

// A channel takes one input, or a list of bank outputs while a transition loops a bank through it.
inline constexpr std::size_t kDVxSourceListSize = 7;

enum EDVxChannelMode : std::uint8_t
{
    DVX_CHANNEL_EDIT = 1,
    DVX_CHANNEL_PLAY = 2,
};

// Which source list is on air.
enum class EDVxVisibleSide : std::uint8_t
{
    source = 0,
    sourceFar = 1,
};

struct _TDVxChannelOperational
{
    TVtrCtlOperational vtrCtl;
    std::array<_TVideoInputNumber, kDVxSourceListSize> source{};  // entry 0 is the main source
    std::array<_TVideoInputNumber, kDVxSourceListSize> sourceFar{};
    std::uint8_t sourceNum = 0;  // entries of `source` in use
    std::uint8_t sourceFarNum = 0;
    std::uint8_t sourceInhibit = 0;  // bit 0 set: the frames of an effect do not switch the sources
    std::uint8_t reserved147 = 0;
    Le<std::int16_t> controlAmount;  // the play fader, 0 to 32767
    std::array<std::uint8_t, 2> reserved150{};
};
static_assert(Record<_TDVxChannelOperational> && sizeof(_TDVxChannelOperational) == 152);
static_assert(offsetof(_TDVxChannelOperational, source) == 88);
static_assert(offsetof(_TDVxChannelOperational, sourceFar) == 116);
static_assert(offsetof(_TDVxChannelOperational, sourceNum) == 144);
static_assert(offsetof(_TDVxChannelOperational, sourceInhibit) == 146);
static_assert(offsetof(_TDVxChannelOperational, controlAmount) == 148);

struct _TDVxChannelVolatile
{
    TBinaryTime reserved0;
    TBinaryTime reserved1;
    std::uint32_t m_indexInTAppset = 0;
    std::array<std::uint8_t, 2> reserved2{};
    std::uint8_t channelMode = DVX_CHANNEL_PLAY;
    EDVxVisibleSide visibleSide = EDVxVisibleSide::source;
    std::uint8_t reserved3 = 0;
    std::uint8_t frameFeedbackNumber = 0;  // goes ahead of the frame in frame feedback
    std::uint16_t framesFree = 0;
    std::uint16_t lineNumFrames = 1;  // of the channel's line in the work buffer
    _TDVxFrame currentFrame;          // as the hardware reports it
    std::uint32_t frameFeedbackDestination = 0;
    std::uint8_t loopMode = 0;  // a transition loops a bank through the channel
    std::uint8_t loopInput = 0;
    std::uint8_t _InterpolatorActive = 0;  // a ramp of the control amount runs
};

}  // namespace mixer
