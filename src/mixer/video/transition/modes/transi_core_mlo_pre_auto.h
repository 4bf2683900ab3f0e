// An automatic transition in the transition preview of a product-family frame. The preview core that it has
// replaced ends the preview afterwards. Called by the core client under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/family_core.h"
#include "mixer/video/transition/modes/transi_core_pre_auto.h"

namespace mixer {

class CTransiCoreMloPreAuto : public TFamilyAutoCore<CTransiCorePreAuto>
{
public:
    bool CalculateBgndAmount(int, bool) override { return true; }
    bool CalculateKeyAmount(int vc) override;

    ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseCutMode(CVideoObjectMsg&) override { return ETransiCoreMode::MloStandard; }
    ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&) override
    {
        return ETransiCoreMode::MloStandard;
    }
};

}  // namespace mixer
