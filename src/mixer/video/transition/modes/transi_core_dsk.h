// Cuts and automatic transitions of single components, independent of the bank's own transition: a keyer, the
// backgrounds, an external keyer or the fade to black. Each component has a ramp of its own. The core is
// never current; the core client hands it those keywords and runs it first in every field, under the
// video-object lock.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

class CTransiCoreDsk : public CTransiCore
{
public:
    using CTransiCore::ResetAll;

    bool Process() override;
    // After a field in which the bank's own ramp did not run: true when a component's ramp has ended.
    virtual bool ResetAll(CTransiCore* current);

    // Leaves the bank's transition value alone.
    bool TransformFaderToTransi() override;
    Amount TransformRange(int vc) override;
    void CheckDirection(int vc) override;

    // A start on a component that is already moving cuts it.
    bool KwStartAuto(CVideoObjectMsg& msg) override;
    bool KwCut(CVideoObjectMsg& msg) override;

protected:
    virtual void MakeCut(int comp);
    virtual void StartSelected(int comp);
    // After a start, for a component that is fully on or off.
    virtual void SetOutFromEdge(int comp);
    // Takes a component out of a transition of the bank that is under way. False when it had no part in one.
    virtual bool ResetNTB(int /*comp*/) { return false; }
    virtual bool IsTransitionOnTheWay() const { return false; }
    // The mix value of the whole transition starts afresh after a single component has moved.
    virtual void ResetWholeTransition() { m_processing.SetResetAtsTrans(); }

    CAutoTransi& RampOf(int comp) const { return *m_param->GetAutoTransi(comp); }
    void SetComponent(int comp);
    void FinishCut(int comp);

private:
    bool PrepareSelectedTransition(int comp);
    Amount GetTransEndValue(int comp) const;
    void StepRamp(CAutoTransi& ramp, int comp);
    std::uint16_t CalculateAuto(CAutoTransi& ramp) const;
    void CalculateAmountAllSelected(CAutoTransi& ramp, int comp);
    void EndRamp(CAutoTransi& ramp, int comp);
    void EndRampAtLimit(CAutoTransi& ramp, int comp);
    void ReleaseAfterRamp(int comp);
    bool IsAnotherRunning(int comp) const;
    void Announce(CAutoTransi& ramp, int comp);
    void RaiseExtKeyEvents(int comp, int keyEvent, int fadeToBlackEvent);

    // One time for all ramps of a field.
    std::uint32_t m_tickNow = 0;
    Amount m_faderTransition = 0;
};

}  // namespace mixer
