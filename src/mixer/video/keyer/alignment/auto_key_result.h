// What an automatic key set-up hands back to the keyer that started it.
#pragma once

#include <cstdint>

namespace mixer {

enum EAutoKeyEnd : int
{
    END_AA_READY = 0,
    END_AA_BREAK = 1,
    END_AA_TIMEOUT = 2,
    END_AA_ERROR = 3,
    END_AA_TYPE_NOT_SUPPORTED = 4,
};

// The values are those of the keyer's state record, and all 0 unless the set-up has measured.
struct TAutoKeyReturnType
{
    EAutoKeyEnd endStatus = END_AA_READY;
    std::int16_t clipLow = 0;
    std::int16_t clipHigh = 0;
    std::int16_t hue = 0;
    std::int16_t chroma = 0;
    std::int16_t luminance = 0;
    std::int16_t selectivity = 0;
};

}  // namespace mixer
