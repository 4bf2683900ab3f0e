// The preview core of a product-family frame. Here a preview lasts for one transition: a cut, a full stroke
// of the fader or the end of an auto switches it off. Called by the core client under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/family_core.h"
#include "mixer/video/transition/modes/transi_core_pre_stan.h"

namespace mixer {

class CTransiCoreMloPreStan : public TFamilyCore<CTransiCorePreStan>
{
public:
    bool CheckPvwPossibility() override;
    bool CalculateBgndAmount(int, bool) override { return true; }
    bool CalculateKeyAmount(int vc) override;

    bool KwCut(CVideoObjectMsg& msg) override;

    ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseCutMode(CVideoObjectMsg&) override { return ETransiCoreMode::MloStandard; }
    ETransiCoreMode AnalyseAutoModeEnd() override;
    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg&) override { return ETransiCoreMode::MloPreAuto; }
    ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&) override
    {
        return ETransiCoreMode::MloStandard;
    }

protected:
    void ResetNTB(int comp) override;
    void AfterFaderMove() override;

private:
    void LeavePreview();
};

}  // namespace mixer
