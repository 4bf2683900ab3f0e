// An automatic transition in transition preview. Nothing swaps at its end; the components turn round, so the
// next one runs back. Called by the core client under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/transi_core_auto.h"

namespace mixer {

class CTransiCorePreAuto : public CTransiCoreAuto
{
public:
    void SetTypeDveSwap(bool) override {}
    bool CalculateBgndAmount(int vc, bool calc) override;
    bool CalculateKeyAmount(int vc) override;
    void CheckDirection(int vc) override;

    bool KwLoop(CVideoObjectMsg&) override { return false; }

    ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg&) override { return ETransiCoreMode::Keep; }
};

}  // namespace mixer
