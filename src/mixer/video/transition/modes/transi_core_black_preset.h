// A transition via black under the fader: in one stroke with black in its middle, or in two strokes. The core
// is never current. The core client hands it the method keywords, and the fader and the selection while a
// method is set and no automatic transition runs. Used under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/transi_core_standard.h"

namespace mixer {

class CTransiCoreBlackPreset : public CTransiCoreStandard
{
public:
    virtual bool IsSetMethodPossible(std::uint8_t method) const;

    bool FaderChanged() override;
    bool TransformFaderToTransi() override;
    bool TransformTransiToAmount() override;
    Amount TransformRange(int vc) override;
    bool CalculateKeyAmount(int vc) override;

    bool KwTransMethod(CVideoObjectMsg& msg) override;
    bool KwVFadeVia(CVideoObjectMsg& msg) override;
    bool KwVCAmount(CVideoObjectMsg&) override { return false; }

    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg&) override { return ETransiCoreMode::PreAuto; }
    ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&) override
    {
        return ETransiCoreMode::Standard;
    }

private:
    void TransViaBlack();
    Amount StepOneStroke(int doubled);
    Amount StepTwoStrokes(Amount travel);
    Amount ReachBlack();
    Amount ReachEnd();

    // The last step has crossed black, in either direction.
    bool m_blackPassed = false;
};

}  // namespace mixer
