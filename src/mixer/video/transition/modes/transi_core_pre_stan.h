// The core of a bank in transition preview: the next transition runs on the preview output only, and leaving
// the preview puts back what program had. The core client hands it the preview keyword whether it is current
// or not. Used under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/transi_core_standard.h"

namespace mixer {

class CTransiCorePreStan : public CTransiCoreStandard
{
public:
    // Enters or leaves the preview. False when the preview output is taken by something more important.
    bool TransitionPreview(bool on);
    // True when the preview is NOT possible.
    virtual bool CheckPvwPossibility();

    void SetTypeDveSwap(bool) override {}
    bool CalculateBgndAmount(int vc, bool calc) override;
    bool CalculateKeyAmount(int vc) override;
    void CheckDirection(int vc) override;

    // False when nothing has changed.
    bool KwTransPVW(CVideoObjectMsg& msg) override;
    bool KwLoop(CVideoObjectMsg&) override { return false; }

    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg&) override { return ETransiCoreMode::PreAuto; }
    ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&) override
    {
        return ETransiCoreMode::Standard;
    }

private:
    void SaveProgram();
    void RestoreProgram();
    void StopAllAutoTransition();
    void TurnWholeOnce();
};

}  // namespace mixer
