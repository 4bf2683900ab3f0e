/*
 * Changes the path stored in a keyframe in place, either switching its type for a keyframe stop or
 * merging in the difference between two versions of another path. Both merges work field by field:
 * where the old and new values match, the target keeps its own setting. The result says that the
 * edit changed some field, which need not mean that the target now differs.
 */
#include "mixer/video/transform/timelines/bindings/path_changes.h"

#include "mixer/video/transform/timelines/bindings/tl_bind.h"

#include <algorithm>

namespace mixer {
namespace {

// The sum keeps to the limits that the path parameter holds tension, continuity and bias to, so that a
// keyframe that a run plays never hands the parameter a path its check would call bad.
bool TakeDifference(Le<float>& target, float now, float old)
{
    if (now == old) {
        return false;
    }
    // A target already at the limit stays there when the edit raises the field further, yet the
    // result is still true.
    target = std::clamp(target.Get() + (now - old), -CTLPathTCB::kLimit, CTLPathTCB::kLimit);
    return true;
}

template <typename T>
bool TakeValue(T& target, T now, T old)
{
    if (now == old) {
        return false;
    }
    target = now;
    return true;
}

}  // namespace

void changePathForPause(CTLPathTCB& path, eCalcDerivMode mode)
{
    // Linear and none have no paused form and pass through. A second insertion leaves a paused
    // type as it is.
    std::uint8_t& type = path.mPathType;
    if (mode == kCalcDerivStopInserted) {
        if (type == kTLPathCurve) {
            type = kTLPathCurvePause;
        } else if (type == kTLPathEased) {
            type = kTLPathEasedPause;
        }
    } else if (mode == kCalcDerivStopDeleted) {
        if (type == kTLPathCurvePause) {
            type = kTLPathCurve;
        } else if (type == kTLPathEasedPause) {
            type = kTLPathEased;
        }
    }
}

bool addRelativeChange(CTLPathTCB& target, const CTLPathTCB& now, const CTLPathTCB& old)
{
    bool changed = TakeDifference(target.mTension, now.mTension, old.mTension);
    // The call stands left of || so that it runs even when an earlier field has changed; the other
    // way round, short-circuiting would skip this field.
    changed = TakeDifference(target.mContinuity, now.mContinuity, old.mContinuity) || changed;
    changed = TakeDifference(target.mBias, now.mBias, old.mBias) || changed;
    changed = TakeValue(target.mPathType, now.mPathType, old.mPathType) || changed;
    return TakeValue(target.mHold, now.mHold, old.mHold) || changed;
}

bool addAbsoluteChange(CTLPathTCB& target, const CTLPathTCB& now, const CTLPathTCB& old)
{
    // TakeValue needs one plain type for all three arguments, so the stored floats are copied out
    // here and written back below, changed or not.
    float tension = target.mTension;
    float continuity = target.mContinuity;
    float bias = target.mBias;
    bool changed = TakeValue(tension, now.mTension.Get(), old.mTension.Get());
    changed = TakeValue(continuity, now.mContinuity.Get(), old.mContinuity.Get()) || changed;
    changed = TakeValue(bias, now.mBias.Get(), old.mBias.Get()) || changed;
    target.mTension = tension;
    target.mContinuity = continuity;
    target.mBias = bias;
    changed = TakeValue(target.mPathType, now.mPathType, old.mPathType) || changed;
    return TakeValue(target.mHold, now.mHold, old.mHold) || changed;
}

}  // namespace mixer
