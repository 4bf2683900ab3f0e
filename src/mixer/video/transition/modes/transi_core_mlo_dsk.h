// Cuts and automatic transitions of single components on a product-family frame. A key that the board has
// mixed in or out has no amount to show for it, so its direction says where it sets out from. A component
// that is part of the bank's running transition leaves the selection. Used under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/transi_core_dsk.h"

namespace mixer {

class CTransiCoreMloDsk : public CTransiCoreDsk
{
public:
    using CTransiCoreDsk::ResetAll;

    bool ResetAll(CTransiCore* current) override;
    void CheckFxCondition() override;

    // Both are refused during transition preview.
    bool KwStartAuto(CVideoObjectMsg& msg) override;
    bool KwCut(CVideoObjectMsg& msg) override;

protected:
    void MakeCut(int comp) override;
    void StartSelected(int comp) override;
    void SetOutFromEdge(int comp) override;
    bool ResetNTB(int comp) override;
    bool IsTransitionOnTheWay() const override;
    // The board is mixing the bank's own transition from that value.
    void ResetWholeTransition() override {}

private:
    void CheckTypeResourceCutDevice(int comp);
};

}  // namespace mixer
