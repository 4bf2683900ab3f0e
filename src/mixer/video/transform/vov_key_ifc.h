// How a keyer tells its transform-engine channel which sources it has selected. The channel gives the
// interface out through GetInterface; a keyer without a channel simply has none.
#pragma once

#include "mixer/core/objects/video_input_number.h"

namespace mixer {

// The transform channel of the same number implements it.
class CVovKeyIfc
{
public:
    static constexpr int kInterfaceId = 0x4C7A93;

    virtual ~CVovKeyIfc() = default;

    virtual void SetFillSource(CVideoInputNumber source) = 0;
    virtual void SetKeySource(CVideoInputNumber source) = 0;
};

}  // namespace mixer
