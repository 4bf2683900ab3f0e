// The automatic transition of a product-family frame. Outside multi-mix the ramp gives no amounts to the
// backgrounds and keyers, which the board mixes from the transition value; it only turns the keyers round at
// its end. Called by the core client under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/family_core.h"
#include "mixer/video/transition/modes/transi_core_auto.h"

namespace mixer {

class CTransiCoreMloAuto : public TFamilyAutoCore<CTransiCoreAuto>
{
public:
    bool CalculateBgndAmount(int vc, bool calc) override;
    bool CalculateKeyAmount(int vc) override;
    void CheckFxCondition() override;
    bool IsLimitAllow() override { return IsMultiMix(); }
    bool IsOffsetAllow() override { return IsMultiMix(); }

    bool KwCut(CVideoObjectMsg& msg) override;
    bool KwFader(CVideoObjectMsg& msg) override;

    ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg& msg) override;

protected:
    void AutoAtEnd() override;
    void SetOnlyTransOn() override;
    void SetEndAmount(int comp, Amount amount) override;
    void StoreSelection(std::uint16_t bits) override;

private:
    void RemoveRunningNTB(std::uint16_t& bits) const;
};

}  // namespace mixer
