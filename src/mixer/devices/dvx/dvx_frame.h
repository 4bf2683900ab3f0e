// One frame of a DVx effect line: what a channel plays for one frame, as the hardware reports it, as frame
// feedback carries it and as effect files store it. A file format: 288 bytes, little-endian.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

struct _TDVxFrameHeader
{
    Le<std::uint16_t> effectNo;
    Le<std::uint16_t> flags;         // four one-bit flags in bits 0 to 3, a 12-bit field above them
    Le<std::uint16_t> currentFrame;  // the frame's index within its line
    Le<std::uint16_t> numFrames{1};  // frames of the line
    Le<std::uint32_t> tcStart;
    Le<std::uint32_t> tcEnd;
    std::array<std::uint8_t, 4> reserved{};
};
static_assert(sizeof(_TDVxFrameHeader) == 20);

struct _TDVxStaticParams
{
    Le<std::uint16_t> accelerationIn{0xFFFF};
    Le<std::uint16_t> accelerationOut{0xFFFF};
    std::array<std::uint8_t, 4> reserved{};
    Le<std::uint32_t> source;     // the packed near source
    Le<std::uint32_t> sourceFar;  // the packed far source
};
static_assert(sizeof(_TDVxStaticParams) == 16);

inline constexpr std::size_t kDVxFrameParams = 48;

struct _TDVxFrame
{
    Le<std::uint32_t> reserved0;
    _TDVxFrameHeader header;
    _TDVxStaticParams staticParams;
    Le<std::uint32_t> reserved40;
    Le<std::uint32_t> reserved44;
    std::array<Le<float>, kDVxFrameParams> params{};
    std::array<std::uint8_t, kDVxFrameParams> transitionTypes{};

    // Back to the state of a new frame.
    void Init() { *this = _TDVxFrame{}; }
};
static_assert(sizeof(_TDVxFrame) == 288);
static_assert(offsetof(_TDVxFrame, header) == 4);
static_assert(offsetof(_TDVxFrame, staticParams) == 24);
static_assert(offsetof(_TDVxFrame, params) == 48);
static_assert(offsetof(_TDVxFrame, transitionTypes) == 240);

}  // namespace mixer
