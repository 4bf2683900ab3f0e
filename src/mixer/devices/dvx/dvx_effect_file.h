// The headers of a DVx effect file, which the store's effect-information answer also carries. File formats:
// little-endian, alignment 1.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

inline constexpr std::size_t kDVxEffectNameBytes = 64;  // 63 characters and a zero

// The flag byte of the effect header. A file holds only these bits; the rest are written 0.
struct _TFileFlags
{
    static constexpr std::uint8_t kDeleteProtect = 0x01;
    static constexpr std::uint8_t kPlaybackMode = 0x06;
    static constexpr int kPlaybackModeShift = 1;
    static constexpr std::uint8_t kFileBits = kDeleteProtect | kPlaybackMode;
};

struct _TDVxFileEffectHeader
{
    Le<std::uint32_t> headerSize{80};
    std::array<char, kDVxEffectNameBytes> effectName{};
    Le<std::uint32_t> frameSize{288};
    Le<std::uint32_t> frameParamCount{48};
    std::uint8_t numLineHeaders = 4;
    std::uint8_t numGlobalLineHeaders = 1;
    std::uint8_t flags = 0;  // _TFileFlags
    std::uint8_t reserved = 0;
};
static_assert(sizeof(_TDVxFileEffectHeader) == 80);
static_assert(offsetof(_TDVxFileEffectHeader, frameSize) == 68);
static_assert(offsetof(_TDVxFileEffectHeader, numLineHeaders) == 76);

struct _TDVxFileLineHeader
{
    Le<std::uint32_t> headerSize{16};
    std::uint8_t archGroup = 0;
    std::uint8_t archInput = 0;
    std::uint8_t archOutput = 0;
    std::uint8_t archGlobal = 0;
    Le<std::uint32_t> reserved;
    Le<std::uint32_t> numFrames;
};
static_assert(sizeof(_TDVxFileLineHeader) == 16);

}  // namespace mixer
