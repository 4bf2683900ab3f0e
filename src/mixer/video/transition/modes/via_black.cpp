/*
 * Keeps the rules of a via-black transition for whichever core drives it. Arming a method sets the
 * phase and marks the keys that go along. Each drive then turns a component's range into an amount
 * according to the phase, and once the phase is off the marks are taken away and the method falls
 * back to direct. All lasting state lives in the parameters that are passed in.
 */
#include "mixer/video/transition/modes/via_black.h"

#include "mixer/video/transition/modes/component_moves.h"

namespace mixer::via_black {
namespace {

// Gives whether the key has had a part in the transition, and takes its mark away.
bool ReleaseKey(CTransiCoreParam& param, int comp)
{
    // Read before the mark goes. A marked key that is not selected is therefore reported once,
    // while a selected one is reported each time.
    const bool tookPart = param.GetCompFvFade(comp) || param.IsSelected(comp);
    param.SetCompFvFade(false, comp);
    return tookPart;
}

Amount LimitedRange(CTransiCoreParam& param, int comp, Amount transOn)
{
    // The way to black is never limited.
    const bool limited = param.GetBlackPresetPhase() == BlackPhase::FromBlack;
    const int limit = limited ? param.GetLimit() : VC_AMOUNT_MAX;
    const int highest = limited ? param.GetLimitAmountMax(comp) : VC_AMOUNT_MAX;
    const int lowest = limited ? param.GetLimitAmountMin(comp) : VC_AMOUNT_MIN;

    const bool fadesOut = param.GetTranDir(comp) == TransDir::FadeOut;
    // An on value below the lower limit cannot start a fall towards it, so the present amount
    // takes its place.
    if (fadesOut && param.GetCompAmountOn(comp) < lowest) {
        param.SetCompAmountOn(param.GetCompAmount(comp), comp);
    }
    const int amountOn = param.GetCompAmountOn(comp);
    const int transition = param.GetTransition();

    const bool forwards = transition > transOn;
    const int travelled = forwards ? transition - transOn : transOn - transition;
    // The way is measured from the on point: up to the limit when moving forwards, down to zero
    // when moving back.
    const int wholeWay = forwards ? limit - transOn : transOn;
    const bool falls = forwards ? amountOn == highest || (fadesOut && amountOn != lowest)
                                : !(amountOn == lowest || (fadesOut && amountOn != highest));
    // Take amounts limited to 10 and 90, a transition limit of 80, a start at 20 and an on value
    // of 30. A component fading in has done 30 of 60 at transition 50 and stands at 30 + 30 * 60 /
    // 60 = 60; at 80 it reaches 90.
    const int range = falls ? amountOn - MulDiv(travelled, amountOn - lowest, wholeWay)
                            : amountOn + MulDiv(travelled, highest - amountOn, wholeWay);
    // A fade-out is returned mirrored, as progress; StoreKeyAmount mirrors it again on the way to
    // black.
    return fadesOut ? Inverse(range) : static_cast<Amount>(range);
}

}  // namespace

bool MayChangeMethod(const CTransiCore& core, const CTransiCoreParam& param, std::uint8_t method, bool family)
{
    if (family && !AtEdgeUnipolar12(param.GetCompAmount(Comp::Whole))) {
        return false;
    }
    if (method > TransMethod::Last) {
        return true;
    }
    return param.GetBlackPresetPhase() != BlackPhase::FromBlack && !param.GetTransitionPreview() &&
           core.AllAtEdge(Comp::BgndA, Comp::Key4);
}

void ApplyMethod(CTransiCoreParam& param, int index, std::uint8_t method, EArgClass argClass, int firstComp)
{
    CActuate::GetInstance()->BIndexArray(param.GetMethod(), index, method, argClass, TransMethod::Last,
                                         Wrap::Yes);
    // Slot 0 decides, whichever index was written, because it holds the armed method.
    const int armed = param.GetMethod(0);
    param.SetBlackPresetPhase(armed != TransMethod::Direct ? BlackPhase::ToBlack : BlackPhase::Off);
    // For a method without keys the loop starts at BgndA, so that it clears marks left by an
    // earlier one.
    for (int comp = TakesKeysAlong(armed) ? firstComp : Comp::BgndA; comp <= Comp::Key4; ++comp) {
        const bool staysOnAir = param.GetTranDir(comp) == TransDir::FadeOut && !param.IsSelected(comp);
        param.SetCompFvFade(TakesKeysAlong(armed) && staysOnAir, comp);
    }
    param.SetEventFlag(TransiEvent::FadeStatus);
}

void DisarmWhenOver(CTransiCoreParam& param)
{
    if (param.GetBlackPresetPhase() == BlackPhase::Off) {
        param.SetMethod(TransMethod::Direct, 0);
    }
}

bool HandleFaderEnds(CTransiCore& core, CTransiCoreParam& param)
{
    if (param.GetFaderStatus() != 1) {
        core.HandleFaderCounter();
        return false;
    }
    if (!AtEdgeUnipolar12(param.GetFaderPos()) || param.GetLimitFlag()) {
        return true;
    }

    // Only the stroke that comes from black completes the transition.
    const bool fromBlack = param.GetBlackPresetPhase() == BlackPhase::FromBlack;
    if (fromBlack) {
        core.GetProcessing().SetTypeSetting();
    }
    if (TurnFaderAtEnd(param, core.GetProcessing()) && param.IsSelected(Comp::BgndA)) {
        fromBlack ? core.RequestSwap(false) : core.SetTypeDveSwap(false);
    }
    return true;
}

void CalculateWithKeys(CTransiCore& core, CTransiCoreParam& param)
{
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        // Keyers are calculated even when not selected; StoreKeyAmount sorts out those that have
        // no part.
        if (!RunsIndependently(param, comp) && (Comp::IsKeyer(comp) || param.IsSelected(comp))) {
            core.CalculateAmount(comp);
        }
    }
}

bool StoreKeyAmount(CTransiCoreParam& param, int comp, Amount range)
{
    const int phase = param.GetBlackPresetPhase();
    if (phase == BlackPhase::Off) {
        if (!ReleaseKey(param, comp)) {
            return false;
        }
        StoreRange(param, comp, range);
    } else if (IsBeforeBlack(phase)) {
        // A key that is coming waits for black.
        if (param.GetTranDir(comp) == TransDir::FadeOut || param.IsSelected(comp)) {
            param.SetCompAmount(Rises(param, comp) ? VC_AMOUNT_MIN : Inverse(range), comp);
        }
    } else if (param.GetCompFvFade(comp) || param.IsSelected(comp)) {
        param.SetCompAmount(Rises(param, comp) ? range : VC_AMOUNT_MIN, comp);
    }
    return true;
}

void TurnKeyWhenOver(CTransiCore& core, CTransiCoreParam& param, int comp)
{
    // The order of the tests matters: the mark is released only once the phase is off. Released
    // earlier, a key that went along would no longer be known at the end.
    if (param.GetBlackPresetPhase() != BlackPhase::Off || !ReleaseKey(param, comp)) {
        return;
    }
    // A key that only went along is back where it was and keeps its direction.
    if (comp >= Comp::Key1 && param.IsSelected(comp) && core.GetProcessing().GetCheckDir()) {
        core.CheckDirection(comp);
    }
}

Amount RangeFrom(CTransiCoreParam& param, int comp, Amount transOn)
{
    if (param.GetLimitFlag()) {
        return LimitedRange(param, comp, transOn);
    }
    return RangeThrough(transOn, param.GetCompAmountOn(comp), param.GetTransition());
}

}  // namespace mixer::via_black
