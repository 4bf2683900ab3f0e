// A transition via black under the fader, on a product-family frame. It runs the phases and the transition
// value, from which the board mixes, and leaves the amounts alone. Used under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/family_core.h"
#include "mixer/video/transition/modes/transi_core_black_preset.h"

namespace mixer {

class CTransiCoreMloBlackPreset : public TFamilyCore<CTransiCoreBlackPreset>
{
public:
    bool IsSetMethodPossible(std::uint8_t method) const override;
    bool TransformTransiToAmount() override;
    bool CalculateKeyAmount(int vc) override;
};

}  // namespace mixer
