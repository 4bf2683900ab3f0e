// The operational block of a device that is driven like a tape machine: the transport command, the levers,
// the status that the device reports and the marks. The device class keeps it in its state record, so it
// travels in the state files, and its bytes 30 to 69 are the answer of the status keyword: a file format and
// a wire format at once.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/base/time/bcd.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

struct TVtrCtlOperational
{
    static constexpr std::size_t kVtrStateOffset = 30;
    static constexpr std::size_t kVtrStateSize = 40;

    Le<std::int16_t> tbar;       // 0 to 32767, the middle is 16384
    Le<std::int16_t> trackBall;  // 0 to 32767
    std::uint8_t tmcState = 0;   // the last tape-motion command, 0 to 20
    std::uint8_t standby = 0;
    std::array<std::uint8_t, 24> reserved6{};

    // What the device reports, and what the status keyword answers.
    Le<std::int32_t> speed;  // 16.16 fixed point: 0x10000 is normal play
    BcdTime tc{};            // the current timecode
    BcdTime vitc{};
    BcdTime tt{};  // the timer
    std::array<std::uint8_t, 4> reserved46{};
    std::uint8_t local = 0;
    std::uint8_t connected = 0;
    std::uint8_t locked = 0;
    std::uint8_t eot = 0;
    std::uint8_t recordInhibit = 0;
    std::uint8_t referenceMissing = 0;
    std::uint8_t cassetteOut = 0;
    std::uint8_t cueUpDone = 0;  // the target of a goto has been reached
    std::uint8_t sessionActive = 0;
    Le<std::int32_t> setSpeed;  // the commanded speed, copied in before each status answer
    std::array<std::uint8_t, 7> reserved63{};

    std::uint8_t inMarkValid = 0;
    BcdTime inMark{};
    std::uint8_t outMarkValid = 0;
    BcdTime outMark{};
    BcdTime cueUpMark{};       // the target of the last goto
    std::uint8_t autoCue = 1;  // cue to the in point when the marks are recalled
    std::array<std::uint8_t, 3> reserved85{};

    ByteSpan VtrState() const { return BytesOf(*this).subspan(kVtrStateOffset, kVtrStateSize); }
    std::span<std::uint8_t> VtrState()
    {
        return WritableBytesOf(*this).subspan(kVtrStateOffset, kVtrStateSize);
    }
};
static_assert(Record<TVtrCtlOperational> && sizeof(TVtrCtlOperational) == 88);
static_assert(offsetof(TVtrCtlOperational, tmcState) == 4 && offsetof(TVtrCtlOperational, standby) == 5);
static_assert(offsetof(TVtrCtlOperational, speed) == TVtrCtlOperational::kVtrStateOffset);
static_assert(offsetof(TVtrCtlOperational, tc) == 34 && offsetof(TVtrCtlOperational, connected) == 51);
static_assert(offsetof(TVtrCtlOperational, cueUpDone) == 57 &&
              offsetof(TVtrCtlOperational, sessionActive) == 58);
static_assert(offsetof(TVtrCtlOperational, setSpeed) == 59);
static_assert(offsetof(TVtrCtlOperational, inMarkValid) ==
              TVtrCtlOperational::kVtrStateOffset + TVtrCtlOperational::kVtrStateSize);
static_assert(offsetof(TVtrCtlOperational, inMark) == 71 && offsetof(TVtrCtlOperational, outMarkValid) == 75);
static_assert(offsetof(TVtrCtlOperational, outMark) == 76 && offsetof(TVtrCtlOperational, cueUpMark) == 80);
static_assert(offsetof(TVtrCtlOperational, autoCue) == 84);

}  // namespace mixer
