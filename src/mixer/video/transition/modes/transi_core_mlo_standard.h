// The standard core of a product-family frame. The board mixes backgrounds and keyers from the transition
// value, so for them this core only keeps the directions; amounts are worked out from the external keyers up.
// In multi-mix every component has its own amount, and offsets can be used. Called by the core client under
// the video-object lock.
#pragma once

#include "mixer/video/transition/modes/family_core.h"
#include "mixer/video/transition/modes/transi_core_standard.h"

namespace mixer {

class CTransiCoreMloStandard : public TFamilyCore<CTransiCoreStandard>
{
public:
    bool ActuateCompTrans(std::uint16_t bits) override;
    bool TransformTransiToAmount() override;
    bool CalculateKeyAmount(int vc) override;
    bool SetAmountForAllComp(int comp, bool& swapped) override;
    void CheckFxCondition() override;

    void SetLimitCutAmountFadeIn(int vc) override;
    void SetLimitCutAmountFadeOut(int vc) override;
    bool IsLimitAllow() override { return IsMultiMix(); }

    bool EquateOffsetValue() override;
    bool EquateOffsetValue(int comp, Amount start, Amount end) override;
    bool IsOffsetAllow() override { return IsMultiMix(); }

    bool KwNextTransitionBits(CVideoObjectMsg& msg) override;
    bool KwCut(CVideoObjectMsg& msg) override;
    bool KwEnableMerloMultiMix(CVideoObjectMsg& msg) override;

    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&) override
    {
        return ETransiCoreMode::MloPreStan;
    }

protected:
    void ResetNTB(int comp) override;
    void CutBackgrounds() override;
    void CutComponent(int comp) override;
    void AfterFaderMove() override;

private:
    Amount FadeInLimitWithinOffsets(int vc) const;
    Amount FadeOutLimitWithinOffsets(int vc) const;
    void CutUnderLimit(int vc, Amount origin, Amount target, Amount otherBound);
};

}  // namespace mixer
