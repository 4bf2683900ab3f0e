// The geometry of a raw recorder frame in the two standards that picture files hold, as both picture
// converters read it. Constants only.
#pragma once

#include "mixer/base/time/video_standard.h"

#include <array>
#include <cstdint>

namespace mixer {

struct SintrelStandard
{
    std::uint32_t blanking = 0;                  // samples of each line before its active part
    std::array<std::uint32_t, 2> activeLines{};  // of each field
    std::array<std::uint32_t, 2> totalLines{};
    std::array<std::uint32_t, 2> fieldWords{};  // 32-bit words of each field in the raw frame
    std::uint32_t rawBytes = 0;                 // the whole raw frame
};

inline constexpr SintrelStandard kSintrel625{280, {288, 288}, {313, 312}, {156992, 156928}, 1255680};
inline constexpr SintrelStandard kSintrel525{268, {244, 243}, {263, 262}, {131840, 131328}, 1052672};

// Null for a standard that picture files do not hold.
inline const SintrelStandard* SintrelStandardOf(std::uint32_t code)
{
    switch (static_cast<EVideoStandard>(code)) {
    case EVideoStandard::Sd625_50i:
        return &kSintrel625;
    case EVideoStandard::Sd525_59i:
    case EVideoStandard::Sd525_59iLB:
        return &kSintrel525;
    default:
        return nullptr;
    }
}

}  // namespace mixer
