// The records of one RAM recorder channel: what it keeps in the state area (and so in state files and
// memories), and what it knows only while it runs.
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/time/bcd.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/transport/vtr_ctl_operational.h"

#include <cstddef>

namespace mixer {

struct TRamRecChannelOperational
{
    TVtrCtlOperational vtrCtl;
    std::uint8_t bounce = 0;
    std::uint8_t holdPosition = 0;
    _TVideoInputNumber source{};
    std::uint8_t readOutStill = 0;
    std::uint8_t readOutPlay = 0;
    std::uint8_t playMode = 0;
    std::uint8_t positioner = 0;
    Le<std::uint16_t> playLoopCount;
    BcdTime playOffset{};
    Le<std::int16_t> endRecX;
    Le<std::int16_t> endRecY;
    Le<std::int16_t> recX;
    Le<std::int16_t> recY;
    Le<std::int16_t> playX;
    Le<std::int16_t> playY;
    Le<std::uint16_t> activeClipId;  // 255: still mode
    Le<std::uint16_t> activeStillId;
    BcdTime recordLen{};
    Le<std::int16_t> endPlayX;
    Le<std::int16_t> endPlayY;
    Le<std::int16_t> playOutPosX;
    Le<std::int16_t> playOutPosY;
    std::uint8_t breakOutPreSelect = 0;
    std::uint8_t staticKey = 0;
    std::array<std::uint8_t, 2> reserved{};
};
static_assert(Record<TRamRecChannelOperational> && sizeof(TRamRecChannelOperational) == 136);
static_assert(offsetof(TRamRecChannelOperational, source) == 90 &&
              offsetof(TRamRecChannelOperational, playOffset) == 100);
static_assert(offsetof(TRamRecChannelOperational, activeClipId) == 116 &&
              offsetof(TRamRecChannelOperational, recordLen) == 120);
static_assert(offsetof(TRamRecChannelOperational, breakOutPreSelect) == 132);

struct _TRamRecChannelVolatile
{
    std::uint32_t m_indexInTAppset = 0;
    BcdTime recordLenMax{};
    std::uint8_t breakOut = 0;
};

}  // namespace mixer
