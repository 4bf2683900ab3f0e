// A bank's automatic transition: ramps the transition value over the auto time, one step a field, and lets
// the selected components follow. While it is current, a second start halts the ramp, a third resumes it, a
// cut finishes it and the fader can take it over. Called by the core client under the video-object lock.
//
// The ramp is worked out from the tick count, so a late field does not stretch it.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

class CTransiCoreAuto : public CTransiCore
{
public:
    bool Process() override;
    bool ResetAll() override;
    bool FaderChanged() override;
    bool TransformTransiToAmount() override;

    bool KwNextTransitionBits(CVideoObjectMsg& msg) override;
    bool KwStartAuto(CVideoObjectMsg& msg) override;
    bool KwCut(CVideoObjectMsg& msg) override;
    bool KwFader(CVideoObjectMsg& msg) override;
    bool KwVCAmount(CVideoObjectMsg&) override { return false; }

    // Asked when the fader has made a full stroke, which stops the ramp.
    ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg& msg) override;
    ETransiCoreMode AnalyseAtsMode(CVideoObjectMsg& msg) override;

protected:
    // One field of a ramp that has been started.
    virtual void StepRamp(CAutoTransi& ramp);
    virtual void AutoAtEnd() {}
    virtual void CalculateAmountAllSelected(const CAutoTransi& ramp);
    virtual void TransformFaderToTempo();
    // Halting: from here on the fader moves the components.
    virtual void SetOnlyTransOn();
    // Resuming: from here on the ramp does, for the time that is left.
    virtual void SetAutoOnlyTransOn();
    // Puts a component of the ramp where the ramp would have ended.
    virtual void SetComponentAllSelected(int comp);
    virtual void SetEndAmount(int comp, Amount amount) { m_param->SetCompAmount(amount, comp); }
    virtual void StoreSelection(std::uint16_t bits);
    // A selected component turns out to run a transition of its own.
    virtual void ResetNTB(int /*comp*/) {}

    CAutoTransi& Ramp() const { return *m_param->GetAutoTransi(Comp::Master); }
    // The bank's options can forbid halting a ramp.
    bool IgnoresStart() const;
    // Selected, and neither in a transition of their own nor just out of one.
    std::uint16_t RampComponents() const;
    // Moves the transition value and the countdown to the present field.
    void AdvanceRamp(CAutoTransi& ramp);
    // Takes a component into the ramp, moves it if `moves`, and frees it at the end.
    void FollowRamp(const CAutoTransi& ramp, int comp, bool moves);
    void RestartRamp(int from);
    bool HasReachedLimit(const CAutoTransi& ramp) const;
    void ResetAutoParameter();

    Amount m_tempo = 0;  // the fader's position as a transition value
    bool m_processAtEnd = false;
    bool m_firstAutoField = false;

private:
    void PrepareAllSelectedTransition();
    void StartAllSelected();
    void TellAudioSwitcher();
    Amount GetTransEndValue(const CAutoTransi& ramp);
    std::uint16_t CalculateAuto(CAutoTransi& ramp) const;
    void EndRamp();
    void EndRampAtLimit();
    bool FollowFader();
    void SetComponent();
    void SendVovBackground();

    std::uint32_t m_tickNow = 0;
    // The fader has been behind the ramp, and takes over when it passes it.
    bool m_faderTakeOver = false;
};

}  // namespace mixer
