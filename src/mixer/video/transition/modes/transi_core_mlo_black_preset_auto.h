// An automatic transition via black on a product-family frame. It runs the phases and the transition value,
// from which the board mixes, and leaves the amounts alone. Called by the core client under the video-object
// lock.
#pragma once

#include "mixer/video/transition/modes/family_core.h"
#include "mixer/video/transition/modes/transi_core_black_preset_auto.h"

namespace mixer {

class CTransiCoreMloBlackPresetAuto : public TFamilyCore<CTransiCoreBlackPresetAuto>
{
public:
    bool IsSetMethodPossible(std::uint8_t method) const override;
    bool TransformTransiToAmount() override;
    bool CalculateBgndAmount(int, bool) override { return true; }
    bool CalculateKeyAmount(int vc) override;

    ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg& msg) override;
};

}  // namespace mixer
