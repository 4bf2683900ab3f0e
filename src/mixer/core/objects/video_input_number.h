// The number of a video source, as buses store and send it: a plain input, or one output of a bank's object.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

// The short form of a source: the `input` byte alone.
using EVideoInputNumber = std::uint8_t;

inline constexpr std::uint8_t kBlackInput = 0;
inline constexpr std::uint8_t kColorMatteInput = 0x98;  // the bank's own matte
inline constexpr std::uint8_t kWhiteInput = 0xF0;
inline constexpr std::uint8_t kExtendedInput = 0xFF;

struct _TVideoInputNumber
{
    std::uint8_t input = kBlackInput;
    _TCmdDestObj tCdCo;        // extended sources only: the object whose output this is
    std::uint8_t keyword = 0;  // extended sources only: which of its outputs

    constexpr bool IsExtended() const { return input == kExtendedInput; }

    // The 32-bit form used in events and prints: `input` in the low byte.
    constexpr std::uint32_t Packed() const
    {
        return input | std::uint32_t{tCdCo.Word()} << 8 | std::uint32_t{keyword} << 24;
    }
    static constexpr _TVideoInputNumber FromPacked(std::uint32_t value)
    {
        return {static_cast<std::uint8_t>(value),
                _TCmdDestObj::FromWord(static_cast<std::uint16_t>(value >> 8)),
                static_cast<std::uint8_t>(value >> 24)};
    }

    // Plain sources are equal whatever their other three bytes hold.
    constexpr bool operator==(const _TVideoInputNumber& other) const
    {
        return IsExtended() ? Packed() == other.Packed() : input == other.input;
    }
};
static_assert(sizeof(_TVideoInputNumber) == 4 && alignof(_TVideoInputNumber) == 1);

// CVideoInputNumber{7} is plain input 7.
using CVideoInputNumber = _TVideoInputNumber;

}  // namespace mixer
