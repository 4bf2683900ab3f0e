// The base of the drivers of a bank's mixer. They keep nothing of their own: each drive computes all their
// registers from the shadow state. They run under the video-object lock.
//
// Three of the mixer's time slices are mixing paths, each a background with four keyer stages over it. The
// transition then blends the first two and fills its border from the third.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/hardware/registers/bank/log_transi.h"
#include "mixer/video/bank/control/me_ctrl_state.h"

namespace mixer {

// How the preview output shows a key.
enum class KeyPreview
{
    None,
    Color,
    BlackAndWhite,
    Aka,
    Mask
};

class CMeCtrlBaseDriver : public CObject
{
public:
    void InitHw(TLogTransi* hardware) { m_hardware = hardware; }
    virtual void ConnectState(TMeCtrlState* state) { m_state = state; }
    virtual void Drive() = 0;

    // While the backgrounds stand, every key that fades goes through the effect device; at least one fades.
    bool IsPureVovTransition() const;

protected:
    // What is on air now; what is after the transition, and on preview; the keys of both.
    BFD_MIXER_TimeSlice& PathA() const { return m_hardware->timeslice[0]; }
    BFD_MIXER_TimeSlice& PathB() const { return m_hardware->timeslice[1]; }
    BFD_MIXER_TimeSlice& PathC() const { return m_hardware->timeslice[2]; }

    bool IsTransitionActive() const { return m_state->ats.amount > 0; }
    bool IsKeyPreviewMode() const
    {
        return m_state->pvwMode >= PVW_KEY1 && m_state->pvwMode <= PVW_PERMANENT_KEY_BW;
    }
    // A running transition needs path B itself.
    bool ShowsKeyPreview() const { return IsKeyPreviewMode() && !IsTransitionActive(); }
    // Of whichever key is previewed.
    KeyPreview GetPreviewMode() const;

    TLogTransi* m_hardware = nullptr;
    TMeCtrlState* m_state = nullptr;
};

// An amount as the mixer takes it, 0 to kUnityLevel.
constexpr int Convert_0to7FFF_0to400(Amount amount)
{
    return amount < 0 || amount == VC_AMOUNT_MAX ? kUnityLevel : amount >> 5;
}

}  // namespace mixer
