/*
 * Maintains the trigger list of a timeline and hands out the triggers that a move of the local
 * time has passed. insertTrigger and the keyframe-stop branch of deleteTrigger convert the
 * caller's time with calcLocalTime, while editTrigger and the projection methods use times as
 * given. insertTriggerToList keeps the list in ascending time, and the early exits in the scans
 * depend on that. Keyframe stops are tied to keyframes: setting or removing one also recalculates
 * derivatives. The projection methods reduce a line to a start, markers and an end, and fill a
 * line from such a queue.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/video/transform/timelines/line/timeline.h"
#include "platform/io/console.h"

namespace mixer {

// The trigger is taken by value because its time is replaced by the local one before it is stored.
// A time that falls before local time 0 is refused.
void CTimeline::insertTrigger(CTriggerData trigger)
{
    const double local = calcLocalTime(trigger.getTriggerTime());
    if (local < 0) {
        os::printf("ERROR: CTimeline::insertTrigger attempted at newLocalTime=%f. Skipping insert.\n", local);
        return;
    }
    trigger.setTriggerTime(CTLTime(local));
    // A stop needs a keyframe at exactly its time. One is created if none exists, and if that
    // fails the trigger is not stored either.
    if (trigger.getAction() == kTriggerActionKeyframeStop) {
        KFIter keyframe = mKFLine.find(CTLTime(local));
        if (keyframe == mKFLine.end()) {
            keyframe = localInsertKF(CTLTime(local), false);
            if (keyframe == mKFLine.end()) {
                SYSTEM_ERROR("ERROR: CTimeline::insertTrigger failed to create keyframe. ");
                return;
            }
        }
        if (mCurrentKFSize != 0) {
            calcDerivatives(keyframe, kCalcDerivStopInserted);
        }
    }
    if (mTriggerlist.empty()) {
        mTriggerlist.push_back(trigger);
        mDirty = true;
        return;
    }
    // A start or end replaces the earlier one for the same target. deleteTrigger matches these by
    // action and target, without looking at the time, so a start moved from 0 to 50 does not leave
    // the old one behind.
    if (trigger.getAction() == kTriggerActionEffectStart || trigger.getAction() == kTriggerActionEffectEnd) {
        deleteTrigger(trigger, kTLTriggerDeleteNormal);
    } else if (trigger.getAction() == kTriggerActionTimelineEffEnd_Slave) {
        // The second deletion runs only if the first one removed something, so the warning means
        // that at least two were in the list.
        if (deleteTrigger(trigger, kTLTriggerDeleteNormal) &&
            deleteTrigger(trigger, kTLTriggerDeleteNormal)) {
            os::printf(
                "WARNING: found more than one kTriggerActionTimelineEffEnd_Slave trigger, getTarget()==%u\n",
                trigger.getTarget());
        }
    }
    insertTriggerToList(trigger);
    mDirty = true;
}

// Inserts before the first later trigger, so triggers of equal time keep their order of arrival.
// With times 10, 20 and 30, a new 20 goes between the old 20 and 30.
bool CTimeline::insertTriggerToList(const CTriggerData& trigger)
{
    for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
        if (at->getTriggerTime() > trigger.getTriggerTime()) {
            mTriggerlist.insert(at, trigger);
            return true;
        }
    }
    mTriggerlist.push_back(trigger);
    return !mTriggerlist.empty();
}

CTLTime CTimeline::FieldBefore(const CTLTime& time) const
{
    // At the level's own rate: at 50 Hz a field is 6 units, not 5.
    CTLTime before;
    before.setIs60Hz(mIs60Hz);
    before = time;
    before.fieldDecrement();
    return before;
}

// What counts as a match depends on the action, and at most one list entry is erased per call. The
// result tells whether anything was removed.
bool CTimeline::deleteTrigger(const CTriggerData& trigger, eTLTriggerDeleteMode /*mode*/)
{
    const eTriggerAction action = trigger.getAction();
    // Erasing invalidates the iterator, so callers return straight after this and do not continue
    // their loop.
    auto erase = [this](std::list<CTriggerData>::iterator at) {
        mTriggerlist.erase(at);
        mDirty = true;
        return true;
    };
    switch (action) {
    case kTriggerActionEffectStart:
    case kTriggerActionEffectEnd:
        for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
            if (at->getAction() == action && at->getTarget() == trigger.getTarget()) {
                return erase(at);
            }
        }
        return false;
    case kTriggerActionTimelineEffEnd_Slave:
        for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
            if (at->getAction() == action) {
                return erase(at);
            }
        }
        return false;
    // Removes the last marker at or before the given time. With markers at 10, 20 and 30, a
    // request at 25 removes the one at 20.
    case kTriggerActionMarker: {
        auto found = mTriggerlist.end();
        for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
            if (at->getAction() != action) {
                continue;
            }
            if (at->getTriggerTime() > trigger.getTriggerTime()) {
                break;
            }
            found = at;
        }
        return found != mTriggerlist.end() && erase(found);
    }
    case kTriggerActionKeyframeStop: {
        const CTLTime local(calcLocalTime(trigger.getTriggerTime()));
        // The stop may lie up to, but not including, one field before the requested time. At 50 Hz
        // with a local time of 60 the bound is 54: a stop at 57 is found, one at 54 is not. The
        // latest match is taken.
        const CTLTime earliest = FieldBefore(local);
        bool deleted = false;
        // The derivatives are recalculated if a keyframe lies exactly at the local time, even when
        // no stop is found below. That alone makes the call return true.
        if (mCurrentKFSize != 0 && local >= CTLTime(0)) {
            const KFIter keyframe = mKFLine.find(local);
            if (keyframe != mKFLine.end()) {
                calcDerivatives(keyframe, kCalcDerivStopDeleted);
                mDirty = true;
                deleted = true;
            }
        }
        auto found = mTriggerlist.end();
        for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
            if (at->getAction() != action) {
                continue;
            }
            if (at->getTriggerTime() > local) {
                break;
            }
            if (at->getTriggerTime() > earliest) {
                found = at;
            }
        }
        // The erase has to stay on the left. With deleted tested first, the short circuit would
        // leave the trigger in the list.
        return (found != mTriggerlist.end() && erase(found)) || deleted;
    }
    default:
        for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
            if (*at == trigger) {
                return erase(at);
            }
        }
        return false;
    }
}

// Moves a keyframe stop from oldTime to the time carried by the new trigger. Both are compared
// with the list as they are, so they must already be local times. Other actions are refused.
bool CTimeline::editTrigger(const CTLTime& oldTime, CTriggerData trigger, eTriggerEditAction /*action*/)
{
    if (trigger.getAction() != kTriggerActionKeyframeStop) {
        return false;
    }
    for (auto at = mTriggerlist.begin(); at != mTriggerlist.end(); ++at) {
        if (at->getTriggerTime() > oldTime) {
            return false;
        }
        if (at->getTriggerTime() == oldTime && at->getAction() == kTriggerActionKeyframeStop) {
            // The target and effect number are copied over before the erase, because the old entry
            // is gone afterwards.
            trigger.setTarget(at->getTarget());
            trigger.setEffectNum(at->getEffectNum());
            mTriggerlist.erase(at);
            insertTriggerToList(trigger);
            return true;
        }
    }
    return false;
}

// Queues the triggers between the last scan time and mLocalTime, leaving out the scan time itself.
// Going from 10 to 30 over triggers at 10, 20 and 30 queues 20 and 30; going back from 30 to 10
// queues 20 and then 10. Equal times queue nothing.
bool CTimeline::enqueueTriggers(CTriggerQueue& queue, bool stopAtMarkers)
{
    if (mTriggerlist.empty()) {
        return false;
    }
    const CTLTime scan = mTriggerScanTime;
    bool pushed = false;
    CTLTime last = scan;
    const auto take = [&](const CTriggerData& trigger) {
        queue.push(trigger);
        pushed = true;
        last = trigger.getTriggerTime();
        const bool stops =
            trigger.getAction() == kTriggerActionMarker || trigger.getAction() == kTriggerActionKeyframeStop;
        // Pulling mLocalTime back to the stop also narrows the window that the running loop tests.
        // Moving from 10 to 30 with a marker at 20 leaves a trigger at 25 unqueued, while others
        // at 20 still go out.
        if (stops && stopAtMarkers && trigger.getTriggerTime() != mLocalTime) {
            mLocalTime = trigger.getTriggerTime();
        }
    };
    if (scan < mLocalTime) {
        for (const CTriggerData& trigger : mTriggerlist) {
            if (trigger.getTriggerTime() > scan && trigger.getTriggerTime() <= mLocalTime) {
                take(trigger);
            }
        }
    } else if (scan > mLocalTime) {
        for (auto at = mTriggerlist.rbegin(); at != mTriggerlist.rend(); ++at) {
            if (at->getTriggerTime() >= mLocalTime && at->getTriggerTime() < scan) {
                take(*at);
            }
        }
    }
    // The scan time advances to the last queued trigger, not to mLocalTime, and stays put if
    // nothing was queued.
    if (pushed) {
        mTriggerScanTime = last;
    }
    return pushed;
}

// The end comes from the last keyframe alone, or 0 without keyframes; end triggers are ignored,
// unlike in readEndTimes.
void CTimeline::readEndTimesForProjection(CTLTime& start, CTLTime& end, bool local)
{
    CTLTime first(mStartTime);
    CTLTime last(mKFLine.empty() ? 0.0 : std::prev(mKFLine.end())->first.get());
    if (local) {
        start = first;
        end = last;
        return;
    }
    start = CTLTime(0);
    end = CTLTime(calcExternalTime(last));
}

void CTimeline::readEndTimes(CTLTime& start, CTLTime& end, bool local)
{
    CTLTime last(mKFLine.empty() ? 0.0 : std::prev(mKFLine.end())->first.get());
    // The last end trigger in the list can extend the line but not shorten it. With the last
    // keyframe at 100, an end at 120 gives 120 and an end at 80 gives 100.
    for (auto at = mTriggerlist.rbegin(); at != mTriggerlist.rend(); ++at) {
        if (at->getAction() == kTriggerActionEffectEnd ||
            at->getAction() == kTriggerActionTimelineEffEnd_Slave) {
            if (at->getTriggerTime() > last) {
                last = at->getTriggerTime();
            }
            break;
        }
    }
    if (local) {
        start = CTLTime(mStartTime);
        end = last;
        return;
    }
    start = CTLTime(0);
    end = CTLTime(calcExternalTime(last));
}

// Describes this line in external time as a start at 0, one marker for each keyframe stop and an
// end. Every element carries the given level as its target.
void CTimeline::readProjectionElements(CTriggerQueue& queue, std::int16_t effect, eTimelineLevels level)
{
    CTLTime start;
    CTLTime end;
    readEndTimesForProjection(start, end, false);
    const auto target = static_cast<std::uint16_t>(level);
    const auto number = static_cast<std::uint8_t>(effect);
    queue.push(CTriggerData(0, target, kTriggerActionEffectStart, number));
    for (const CTriggerData& trigger : mTriggerlist) {
        if (trigger.getAction() == kTriggerActionKeyframeStop) {
            queue.push(CTriggerData(calcExternalTime(trigger.getTriggerTime()), target, kTriggerActionMarker,
                                    number));
        }
    }
    queue.push(CTriggerData(end.get(), target, kTriggerActionEffectEnd, number));
}

eTLPosition CTimeline::writeProjectionElements(CTriggerQueue& queue)
{
    mTriggerlist.clear();
    // Clearing the list invalidates iterators to its elements, so the stored one is reset before
    // anything new is inserted.
    mTriggerIter = mTriggerlist.end();
    while (!queue.empty()) {
        insertProjections(queue.front());
        queue.pop();
    }
    CTLTime start;
    CTLTime end;
    // The local range is requested because mLocalTime is compared with it below.
    readEndTimes(start, end, true);
    if (mLocalTime < start) {
        return kTLPosBeforeStart;
    }
    if (mLocalTime == start) {
        return kTLPosAtStart;
    }
    if (mLocalTime < end) {
        return kTLPosInside;
    }
    return mLocalTime == end ? kTLPosAtEnd : kTLPosAfterEnd;
}

// Unlike insertTrigger, this neither converts the time nor creates a keyframe nor replaces an
// earlier start or end.
void CTimeline::insertProjections(CTriggerData trigger)
{
    if (trigger.getTriggerTime() < CTLTime(0)) {
        os::printf("ERROR: CTimeline::insertProjections attempted at newLocalTime=%f. Skipping insert.\n",
                   trigger.getTriggerTime().get());
        return;
    }
    trigger.setIsMarker();
    insertTriggerToList(trigger);
    mDirty = true;
}

void CTimeline::showTriggerList() const
{
    os::printf("************Trigger List contents************\n");
    if (mTriggerlist.empty()) {
        os::printf(" no Triggers \n");
    }
    for (const CTriggerData& trigger : mTriggerlist) {
        os::printf("getTriggerTime() %f getTarget() %u getAction() %u getEffectNum() %u\n",
                   trigger.getTriggerTime().get(), trigger.getTarget(), trigger.getAction(),
                   trigger.getEffectNum());
    }
    os::printf("****\n");
}

}  // namespace mixer
