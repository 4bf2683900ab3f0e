/*
 * Turns the wipe flags in the bank's parameter block into calls on the two wipe generators, and
 * finishes work left waiting there when the bank control calls FxLoopOn. Actuate drains one flag
 * array per wipe; a flag either acts on that wipe directly or names a component, whose type then
 * decides which generator gets the amount. The setters reach a generator through Wipe and skip the
 * call when it gives null.
 */
#include "mixer/video/bank/bridges/me_wipe_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/bank/bridges/misc_dve_com.h"
#include "mixer/video/transition/state/transi_core_param.h"
#include "mixer/video/wipe/object/wipe.h"

namespace mixer {

// Hides the base Init, which is not virtual: a call through the base type would set the parameter
// block but leave both generators null, and Actuate would then do nothing.
void CMeWipeCom::Init(CTransiCoreParam* param, _TCmdDestObj wipe1, _TCmdDestObj wipe2)
{
    CTransiCoreCom::Init(param);
    m_pcMeWipeIfc = {FindObject<CWipe>(wipe1), FindObject<CWipe>(wipe2)};
}

void CMeWipeCom::Actuate()
{
    // With either generator missing neither array is drained, so the flags of the other wipe stay
    // set too.
    if (ASSERT(m_pcTransiParam) && ASSERT(m_pcMeWipeIfc[0]) && ASSERT(m_pcMeWipeIfc[1])) {
        SetHardware(eWipe1, m_pcTransiParam->GetWipe1FlagArray());
        SetHardware(eWipe2, m_pcTransiParam->GetWipe2FlagArray());
    }
}

// A pattern can follow only one component, which is the first that has moved. A release counts only together
// with such a move.
void CMeWipeCom::SetHardware(EWipeSelect wipe, TBitArray_ceWipeFlagEnd& flags)
{
    bool release = false;
    DrainFlags(flags, [&](int flag) {
        if (flag == WipeFlag::AtEdge) {
            SetWipeAtEdge(wipe);
        } else if (flag == WipeFlag::Release) {
            // Only remembered here, because the generator is released after it has taken the
            // amount that came with the release.
            release = true;
        } else if (flag == WipeFlag::LimitOn) {
            SetWipeLimitOn(wipe);
        } else if (flag == WipeFlag::ClearAll) {
            flags.ResetAllBits();
        } else if (const int comp = flag - WipeFlag::CompAmount; comp >= Comp::BgndA) {
            SetWipeAmount(comp, TransformAmount(comp));
            if (release) {
                SetWipeRelease(wipe);
            }
            flags.ResetAllBits();
        }
    });
}

CWipe* CMeWipeCom::Wipe(int wipe) const
{
    if (wipe != eWipe1 && wipe != eWipe2) {
        return nullptr;
    }
    ASSERT_TEXT(m_pcMeWipeIfc[wipe], wipe == eWipe1 ? "m_pcMeWipeIfc[eWipe1]" : "m_pcMeWipeIfc[eWipe2]");
    return m_pcMeWipeIfc[wipe];
}

CWipe* CMeWipeCom::WipeOf(int comp) const
{
    // A type that names no wipe has to give a number other than 0 or 1 here; Wipe then answers
    // null without a report.
    return Wipe(TransType::WipeOf(m_pcTransiParam->GetType(comp)));
}

Amount CMeWipeCom::TransformAmount(int comp) const
{
    const Amount amount = m_pcTransiParam->GetCompAmount(comp);
    return m_pcTransiParam->GetTranDir(comp) == TransDir::FadeOut ? Inverse(amount) : amount;
}

void CMeWipeCom::SetWipeAmount(int comp, Amount amount)
{
    if (CWipe* generator = WipeOf(comp)) {
        generator->TransiPatternSize(amount);
    }
}

void CMeWipeCom::SetWipeLimit(int comp, Amount value)
{
    if (CWipe* generator = WipeOf(comp)) {
        generator->TransiSetWipeLimit(value);
    }
}

void CMeWipeCom::SetWipeRelease(EWipeSelect wipe)
{
    if (CWipe* generator = Wipe(wipe)) {
        generator->TransiReleasePattern(true);
    }
}

void CMeWipeCom::SetWipeLimitOn(EWipeSelect wipe)
{
    if (CWipe* generator = Wipe(wipe)) {
        generator->TransiSetWipeLimitOn(m_pcTransiParam->GetLimitFlag() != 0, true);
    }
}

void CMeWipeCom::SetWipeAtEdge(EWipeSelect wipe)
{
    if (CWipe* generator = Wipe(wipe)) {
        generator->TransiAtEdge();
    }
}

void CMeWipeCom::AssignWipeBorderMatte(int wipe, TLogMatte* matte)
{
    if (CWipe* generator = Wipe(wipe)) {
        generator->AssignBorderMatte(matte);
    }
}

void CMeWipeCom::DeAssignWipeBorderMatte(int wipe, TLogMatte* matte)
{
    if (CWipe* generator = Wipe(wipe)) {
        generator->DeAssignBorderMatte(matte);
    }
}

void CMeWipeCom::DeAssignAllMattes(int wipe)
{
    if (CWipe* generator = Wipe(wipe)) {
        generator->DeAssignAllMattes();
    }
}

void CMeWipeCom::FxLoopOn(bool)
{
    if (!ASSERT(m_pcTransiParam)) {
        return;
    }
    CTransiCoreParam& param = *m_pcTransiParam;
    if (CVideoObject* crossbar = param.GetCrspObject()) {
        crossbar->DriveState();
        param.SetCrspObject(nullptr);
    }
    if (const int background = param.GetInterpolate(); background != 0) {
        if (Comp::IsBackground(background)) {
            // The event has to be set before the Actuate below, which drains it as a component
            // event and sends that background's amount to the selected effect device.
            param.SetEventFlag(TransiEvent::VovComponent + background);
        }
        param.GetMiscInterface()->Actuate();
        param.SetInterpolate(0);
    }
    if (param.GetDveSwapPgmPst()) {
        // Aborting is ruled out only while the swap of program and preset is triggered, and the
        // request is cleared last.
        param.SetAllowedToAbort(false);
        Trigger(param.GetResourceHandler()->GetCdCo().cd, BankEvent::SwapProgramPreset, 1, 0, 0);
        param.SetAllowedToAbort(true);
        param.SetDveSwapPgmPst(false);
    }
}

}  // namespace mixer
