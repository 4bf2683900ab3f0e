// An automatic transition via black. With a one-stroke method the ramp passes black in its middle; with a
// two-stroke method one ramp ends at black and the next one leaves it. Current from a start with a method set
// until that ramp ends. Called by the core client under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/transi_core_auto.h"

#include <bitset>

namespace mixer {

class CTransiCoreBlackPresetAuto : public CTransiCoreAuto
{
public:
    virtual bool IsSetMethodPossible(std::uint8_t method) const;

    bool FaderChanged() override;
    bool TransformTransiToAmount() override;
    Amount TransformRange(int vc) override;
    bool CalculateKeyAmount(int vc) override;

    bool KwCut(CVideoObjectMsg& msg) override;
    bool KwTransMethod(CVideoObjectMsg& msg) override;
    bool KwVFadeVia(CVideoObjectMsg& msg) override;

protected:
    void StepRamp(CAutoTransi& ramp) override;
    void CalculateAmountAllSelected(const CAutoTransi& ramp) override;
    void TransformFaderToTempo() override;
    void SetAutoOnlyTransOn() override;

private:
    // What a position of the ramp or the fader amounts to.
    struct Step
    {
        Amount value = 0;
        std::uint8_t method = TransMethod::Direct;
        std::uint8_t phase = BlackPhase::Off;
        CTransiCoreParam::EControlMachine state = CTransiCoreParam::EControlMachine::FirstPart;
        bool blackPassed = false;

        void ReachBlack();
        void ReachEnd();
        void InOneStroke();
        void InTwoStrokes();
    };

    // Without `apply`, only the value changes.
    void TransViaBlack(Amount& value, bool apply);
    void EndRampViaBlack();
    void EndRampAtLimitViaBlack(const CAutoTransi& ramp);
    bool FadeOutFirst(int vc, Amount range);

    // The last step has crossed black, in either direction.
    bool m_blackPassed = false;
    // By component: keyers that were still on when black was left, and are faded out first.
    std::bitset<VID_COMP_COUNT> m_fadeOutHeld;
};

}  // namespace mixer
