// The core of a bank at rest: cuts, the fader, values that are set directly and the selection for the next
// transition. It is current while no automatic transition runs and transition preview is off, and it is the
// base of the preview, via-black and memory cores. Called by the core client under the video-object lock.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

class CTransiCoreStandard : public CTransiCore
{
public:
    bool ActuateCompTrans(std::uint16_t bits) override;
    bool TransformTransiToAmount() override;
    bool SetAmountForAllComp(int comp, bool& swapped) override;

    bool KwNextTransitionBits(CVideoObjectMsg& msg) override;
    bool KwCut(CVideoObjectMsg& msg) override;
    bool KwFader(CVideoObjectMsg& msg) override;
    bool KwTransition(CVideoObjectMsg& msg) override;
    bool KwVCAmount(CVideoObjectMsg& msg) override;

    ETransiCoreMode AnalyseAtsMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&) override
    {
        return ETransiCoreMode::PreStan;
    }

protected:
    struct OnPoint
    {
        Amount transition = 0;
        Amount amount = 0;
    };

    // A selected component turns out to run a transition of its own.
    virtual void ResetNTB(int /*comp*/) {}
    virtual void CutBackgrounds();
    virtual void CutComponent(int comp);
    // The amounts have just followed the fader.
    virtual void AfterFaderMove() {}

    // Measures those of `candidates` whose selection changes with `bits` from where they stand.
    void RebaseChanged(std::uint16_t bits, std::uint16_t candidates);
    void StoreSelection(std::uint16_t bits);

    // The two halves of a cut. The first gives the on point of the whole transition at the fader's position.
    OnPoint CutSelected();
    void FinishCut();
    void TurnAfterCut(int comp);

private:
    void SetComponent();
    void RestartWholeTransition();
    bool TakesAmount(int comp) const;
    void SetSingleAmount(int comp, bool& swapped);
    void SetBackgroundAmount(int comp, bool& swapped);
};

}  // namespace mixer
