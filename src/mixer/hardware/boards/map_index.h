// The register images of a board. In-maps are read from the board and out-maps written to it; the second of
// each kind belongs to the test adaptor.
#pragma once

#include <cstdint>

namespace mixer {

enum EMapIdx : std::uint32_t
{
    eInmap0 = 0,
    eInmap1 = 1,
    eOutmap0 = 2,
    eOutmap1 = 3
};

inline constexpr std::uint32_t kNumMaps = 4;

constexpr EMapIdx InmapIdx(bool second)
{
    return second ? eInmap1 : eInmap0;
}

constexpr EMapIdx OutmapIdx(bool second)
{
    return second ? eOutmap1 : eOutmap0;
}

}  // namespace mixer
