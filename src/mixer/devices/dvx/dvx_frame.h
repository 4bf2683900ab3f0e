// One frame of a DVx effect line: what a channel plays for one frame, as the hardware reports it, as frame
// feedback carries it and as effect files store it. A file format: 288 bytes, little-endian.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

// Four one-bit flags in bits 0 to 3 and a 12-bit field above them, stored as one 16-bit word.
struct _BFD_dvxKeyFrameHeaderFlags
{
    static constexpr int kFlags = 4;
    static constexpr std::uint16_t kFieldMask = 0x0FFF;

    Le<std::uint16_t> word;

    bool Flag(int index) const { return index >= 0 && index < kFlags && (word >> index & 1U) != 0; }
    void SetFlag(int index, bool on)
    {
        if (index < 0 || index >= kFlags) {
            return;
        }
        const auto bit = static_cast<std::uint16_t>(1U << index);
        word = static_cast<std::uint16_t>(on ? word | bit : word & ~bit);
    }
    std::uint16_t Field() const { return static_cast<std::uint16_t>(word >> kFlags & kFieldMask); }
    void SetField(std::uint16_t value)
    {
        word = static_cast<std::uint16_t>((word & ((1U << kFlags) - 1)) | (value & kFieldMask) << kFlags);
    }
};
static_assert(sizeof(_BFD_dvxKeyFrameHeaderFlags) == 2);

struct _TDVxFrameHeader
{
    Le<std::uint16_t> effectNo;
    _BFD_dvxKeyFrameHeaderFlags flags;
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
