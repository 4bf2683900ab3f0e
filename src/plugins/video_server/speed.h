// Tape speeds, as the host gives them and as a 9-pin device takes them.
#pragma once

#include "plugins/video_server/nine_pin.h"

namespace vsrv {

// A signed 24-bit number, high byte first; 0x010000 is play speed.
using HostSpeed = std::array<std::uint8_t, 3>;

constexpr HostSpeed kFastForwardSpeed{0x7F, 0xFF, 0xFF};
constexpr HostSpeed kRewindSpeed{0x80, 0x00, 0x00};

constexpr bool IsReverse(const HostSpeed& speed)
{
    return (speed[0] & 0x80) != 0;
}

// The data of a speed command, without the direction: N, for 10^(N/32 - 2) times play speed, and the way to
// N + 1 in 256ths. The top speed has no fraction.
Bytes ConvSpeedEStoSN(const HostSpeed& speed);

}  // namespace vsrv
