/*
 * Moves the two backgrounds in transition preview by one of three routes: along the core's
 * transition value, to their limits, or to opposite ends as a cut does. The arrival test reads
 * background A alone, against the direction set for it in the param.
 */
#include "mixer/video/transition/modes/preview_backgrounds.h"

#include "mixer/video/transition/modes/component_moves.h"

namespace mixer {
namespace {

void FollowTransition(CTransiCore& core, CTransiCoreParam& param)
{
    Amount range = core.TransformRange(Comp::BgndA);
    StoreRange(param, Comp::BgndA, range);
    // B gets a range of its own only for an Add type or with offsets active; otherwise it shares
    // the value worked out for A.
    if (param.GetType(Comp::BgndA) == TransType::Add || param.GetOffsetActivate()) {
        range = core.TransformRange(Comp::BgndB);
    }
    StoreRange(param, Comp::BgndB, range);
}

void CutToLimit(CTransiCoreParam& param)
{
    // Below its upper limit, B goes up to it and A down to its lower one; else the reverse.
    if (param.GetLimitAmountMax(Comp::BgndB) > param.GetCompAmountOn(Comp::BgndB)) {
        param.SetCompAmount(param.GetLimitAmountMax(Comp::BgndB), Comp::BgndB);
        param.SetCompAmount(param.GetLimitAmountMin(Comp::BgndA), Comp::BgndA);
    } else {
        param.SetCompAmount(param.GetLimitAmountMin(Comp::BgndB), Comp::BgndB);
        param.SetCompAmount(param.GetLimitAmountMax(Comp::BgndA), Comp::BgndA);
    }
}

}  // namespace

void MovePreviewBackgrounds(CTransiCore& core, CTransiCoreParam& param, bool calc)
{
    if (calc) {
        FollowTransition(core, param);
    } else if (param.GetLimitFlag()) {
        CutToLimit(param);
    } else {
        const Amount a = param.GetTranDir(Comp::BgndA) == TransDir::FadeIn ? VC_AMOUNT_MAX : VC_AMOUNT_MIN;
        param.SetCompAmount(a, Comp::BgndA);
        param.SetCompAmount(Inverse(a), Comp::BgndB);
    }
}

bool HavePreviewBackgroundsArrived(const CTransiCoreParam& param)
{
    const Amount amount = param.GetCompAmount(Comp::BgndA);
    const int direction = param.GetTranDir(Comp::BgndA);
    // An amount at the end it started from does not count as arrived.
    return (amount >= VC_AMOUNT_MAX && direction == TransDir::FadeIn) ||
           (amount <= VC_AMOUNT_MIN && direction == TransDir::FadeOut);
}

}  // namespace mixer
