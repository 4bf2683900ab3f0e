/*
 * Moves a line's cursor and computes its bound parameters for one field. resync sets the local
 * time, the interpolation mode and pending flags, on which a later interp acts: it maps the time,
 * queues triggers, works out the position, picks the keyframes around the cursor and has the
 * bindings interpolate from mInterpState. getKeyframes refills that state each time, and
 * calcHermiteBasis turns its fraction into curve weights.
 */
#include "mixer/video/transform/timelines/line/timeline.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {

// The order of the tests settles ties: when start and end coincide, a time equal to both is
// reported as kTLPosAtStart.
eTLPosition CTimeline::PositionOf(const CTLTime& time, const CTLTime& start, const CTLTime& end) const
{
    if (time < start) {
        return kTLPosBeforeStart;
    }
    if (time == start) {
        return kTLPosAtStart;
    }
    if (time < end) {
        return kTLPosInside;
    }
    if (time == end) {
        return kTLPosAtEnd;
    }
    if (time > end) {
        return kTLPosAfterEnd;
    }
    os::printf("ERROR CTimeline::interp impossible state, contradicts completeness above\n");
    return kTLPosEmpty;
}

eTLPosition CTimeline::interp(CTLTime& time, CTriggerQueue& triggers, CTLTime& lineTime, std::uint16_t flags)
{
    const CTLTime previous = mLocalTime;
    mLocalTime = calcLocalTime(time);
    const CTLTime start(mStartTime);
    CTLTime end(0);
    if (!mTriggerlist.empty()) {
        end = std::max(end, mTriggerlist.back().getTriggerTime());
        enqueueTriggers(triggers, (flags & 1) == 0);
    }
    // Both times are read back after enqueueTriggers, so a change it makes to mLocalTime reaches
    // the caller.
    lineTime = mLocalTime;
    time = calcExternalTime(mLocalTime);
    if (!mKFLine.empty()) {
        end = std::max(end, std::prev(mKFLine.end())->first);
    }
    const bool empty = mKFLine.empty() && mTriggerlist.empty();
    const eTLPosition position = empty ? kTLPosEmpty : PositionOf(mLocalTime, start, end);
    mLastPosition = position;
    if (getKeyframes()) {
        mInterpState.mMode = mInterpMode;
        mInterpState.mOutOfRange = mLocalTime < CTLTime(0) || position == kTLPosAfterEnd;
        mInterpState.mReverse = mLocalTime < previous;
        if (mInterpMode == kTLInterpAbsolute) {
            // The snapshot is recalled before the bindings interpolate, so the keyframes have the
            // last word. A recall requested through kTLResyncRecallSnapshot stays pending until a
            // field in absolute mode finds keyframes.
            if (mResyncPending) {
                recallSnapshot();
            } else if (mRecallSnapshotPending) {
                recallSnapshot();
                mRecallSnapshotPending = false;
            }
        }
        if (mInterpMode == kTLInterpRelativeFading) {
            if (end > CTLTime(0)) {
                // Eases from 1 at time 0 down to 0 at the end, and the clamp holds those values
                // outside. A quarter of the way in, x is 0.75 and the fade 3 x 0.5625 - 2 x
                // 0.421875 = 0.84375.
                const double x = std::clamp(1.0 - mLocalTime.get() / end.get(), 0.0, 1.0);
                mInterpState.mFade = static_cast<float>(3 * x * x - 2 * x * x * x);
            } else {
                mInterpState.mFade = 1;
            }
        }
        if (mInterpState.mFraction != 0) {
            calcHermiteBasis();
        }
        for (const auto& binding : mBoundList) {
            // In the relative modes the zero point is taken once, on the first field after a
            // recall, and before interpolate is called.
            if (mResyncPending &&
                (mInterpMode == kTLInterpRelative || mInterpMode == kTLInterpRelativeFading)) {
                binding->calcZeroPoint(mInterpState.mCurrKF);
            }
            binding->interpolate(mInterpState);
        }
    }
    mResyncPending = false;
    return position;
}

// The pointers borrow the keyframes' own buffers, so they hold only until the line is edited.
// Before the first or after the last keyframe, that end keyframe is used alone, with no neighbour.
bool CTimeline::getKeyframes()
{
    mInterpState.reset();
    if (mKFLine.empty()) {
        return false;
    }
    const KFIter at = mKFLine.lower_bound(mLocalTime);
    if (at == mKFLine.end()) {
        mInterpState.mCurrKF = std::prev(mKFLine.end())->second.getBuf();
        return true;
    }
    if (at->first == mLocalTime) {
        mInterpState.mCurrKF = at->second.getBuf();
        if (std::next(at) != mKFLine.end()) {
            mInterpState.mNextKF = std::next(at)->second.getBuf();
        }
        if (at != mKFLine.begin()) {
            mInterpState.mPrevKF = std::prev(at)->second.getBuf();
        }
        return true;
    }
    if (at == mKFLine.begin()) {
        mInterpState.mCurrKF = at->second.getBuf();
        return true;
    }
    const KFIter before = std::prev(at);
    mInterpState.mCurrKF = before->second.getBuf();
    mInterpState.mNextKF = at->second.getBuf();
    // The time lies strictly between two different keys here, so the divisor is above 0: local
    // time 15 between 10 and 30 gives 0.25.
    mInterpState.mFraction = static_cast<float>((mLocalTime.get() - before->first.get()) /
                                                (at->first.get() - before->first.get()));
    if (before != mKFLine.begin()) {
        mInterpState.mPrevKF = std::prev(before)->second.getBuf();
    }
    return true;
}

// Cubic Hermite weights: mH1 and mH2 belong to the two end values and add up to 1, mH3 and mH4 to
// the two slopes. A fraction of 0.25 gives 0.84375, 0.15625, 0.140625 and -0.046875.
void CTimeline::calcHermiteBasis()
{
    const float s = mInterpState.mFraction;
    const float a = s * s * (2 * s - 3);
    mInterpState.mH1 = a + 1;
    mInterpState.mH2 = -a;
    const float b = s - 1;
    mInterpState.mH3 = s * b * b;
    mInterpState.mH4 = s * s * b;
}

void CTimeline::ResetTriggerStates()
{
    for (mTriggerIter = mTriggerlist.begin(); mTriggerIter != mTriggerlist.end(); ++mTriggerIter) {
        mTriggerIter->setTriggerState(CTriggerData::kTriggerStateReset);
    }
    mTriggerIter = mTriggerlist.begin();
}

void CTimeline::resync(CTLTime& time, eTLResyncAction action, CTLTime& lineTime)
{
    const auto jump = [&] {
        mLocalTime = calcLocalTime(time);
        lineTime = mLocalTime;
    };
    const auto recall = [&](eTLInterpMode mode, bool fromStart) {
        mInterpMode = mode;
        mResyncPending = true;
        jump();
        // From the start, the trigger scan begins at the line's start time with the trigger states
        // reset; otherwise it begins at the cursor, which is why jump() has to run first.
        if (fromStart) {
            mTriggerScanTime = CTLTime(mStartTime);
            ResetTriggerStates();
        } else {
            mTriggerScanTime = mLocalTime;
        }
    };
    switch (action) {
    case kTLResyncRecall:
        recall(kTLInterpAbsolute, false);
        break;
    case kTLResyncPlay:
    case kTLResyncReverse:
        jump();
        mTriggerScanTime = mLocalTime;
        break;
    case kTLResyncStop:
        // The cursor stays where it is and the caller's times are set from it, the reverse of
        // jump().
        mTriggerScanTime = mLocalTime;
        lineTime = mLocalTime;
        time = calcExternalTime(mLocalTime);
        break;
    case kTLResyncReset:
        mLocalTime = CTLTime(0);
        mScale = 1.0;
        mStartTime = 0;
        break;
    case kTLResyncFollow:
    case kTLResyncLocateIndep:
    case kTLResyncLocate:
        jump();
        break;
    case kTLResyncLocateLocal:
        mLocalTime = lineTime;
        time = calcExternalTime(mLocalTime);
        break;
    case kTLResyncToEnd: {
        CTLTime start;
        CTLTime end;
        readEndTimes(start, end, true);
        mLocalTime = end;
        lineTime = mLocalTime;
        time = calcExternalTime(mLocalTime);
        break;
    }
    case kTLResyncToLastKeyframe:
        if (!mKFLine.empty()) {
            // Only reports the last keyframe's time; unlike kTLResyncToEnd, it leaves mLocalTime
            // where it is.
            lineTime = std::prev(mKFLine.end())->first;
            time = calcExternalTime(lineTime);
        }
        break;
    case kTLResyncRecallPlay:
        recall(kTLInterpAbsolute, true);
        break;
    case kTLResyncRecallRelative:
        recall(kTLInterpRelative, false);
        break;
    case kTLResyncRecallRelativeFade:
        recall(kTLInterpRelativeFading, false);
        break;
    case kTLResyncRecallPlayRelative:
        recall(kTLInterpRelative, true);
        break;
    case kTLResyncRecallPlayRelativeFade:
        recall(kTLInterpRelativeFading, true);
        break;
    case kTLResyncRecallSnapshot:
        mRecallSnapshotPending = true;
        jump();
        break;
    default:
        os::printf("ERROR: UNSUPPORTED in CTimeline::resync. action=%d\n", action);
        break;
    }
}

}  // namespace mixer
