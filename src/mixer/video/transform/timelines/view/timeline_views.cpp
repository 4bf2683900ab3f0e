/*
 * Holds one level's triggers, keyframe times and start time for the panels, and prints them on
 * request. The insert calls append and never empty anything, so a refill has to begin with
 * clear(); otherwise the new entries land behind the old ones. The calls for a first entry differ
 * from those for later ones just in reserving room and in what they trace.
 */
#include "mixer/video/transform/timelines/view/timeline_views.h"

#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"
#include "platform/io/console.h"

#include <cmath>

namespace mixer {

// The vectors keep their capacity, so refilling a level of similar size needs no new allocation.
// The level's id stays as it is.
void CTimelineDataView::clear()
{
    mTriggers.clear();
    mKeyframes.clear();
    mStartTime = 0;
}

void CTimelineDataView::setStartTime(const double& time)
{
    // NaN alone is replaced; negative and infinite times pass through unchanged.
    mStartTime = std::isnan(time) ? 0 : time;
}

int CTimelineDataView::insertFirstTrigger(std::int16_t total, const CViewTLTriggerNode& node)
{
    const bool trace = (R_TestMask2 & R_TestTimelinesViewChg) != 0;
    if (trace) {
        os::printf(
            "CTimelineDataView::insertFirstTrigger totalCount=%d currSizeTrigArray=%zu and capacity=%zu\n",
            total, mTriggers.size(), mTriggers.capacity());
    }
    // The capacity is compared with the total alone, which suits an array that was just cleared.
    // With capacity 8 and a total of 12 it reserves 12, and the next eleven appends do not
    // reallocate. The test for a positive total comes first because a negative one, cast to
    // size_t, would ask for a huge block.
    if (total > 0 && mTriggers.capacity() < static_cast<std::size_t>(total)) {
        mTriggers.reserve(static_cast<std::size_t>(total));
        if (trace) {
            os::printf("reserve called, capacity now is %zu\n", mTriggers.capacity());
        }
    }
    mTriggers.push_back(node);
    if (trace) {
        os::printf("mTriggers[0] =%f %u %u\n", mTriggers[0].mTime, mTriggers[0].mAction,
                   mTriggers[0].mTarget);
    }
    // The index is 0 just when the array was empty before the call.
    return static_cast<int>(mTriggers.size()) - 1;
}

int CTimelineDataView::insertNextTrigger(const CViewTLTriggerNode& node)
{
    mTriggers.push_back(node);
    return static_cast<int>(mTriggers.size()) - 1;
}

int CTimelineDataView::insertFirstKF(std::int16_t total, const CViewTLNode& node)
{
    const bool trace = (R_TestMask2 & R_TestTimelinesViewChg) != 0;
    if (trace) {
        os::printf("CTimelineDataView::insertFirstKF totalCount=%d currSize=%zu and capacity=%zu\n", total,
                   mKeyframes.size(), mKeyframes.capacity());
    }
    if (total > 0 && mKeyframes.capacity() < static_cast<std::size_t>(total)) {
        mKeyframes.reserve(static_cast<std::size_t>(total));
        if (trace) {
            os::printf("reserve called, capacity now is %zu\n", mKeyframes.capacity());
        }
    }
    mKeyframes.push_back(node);
    if (trace) {
        os::printf("mKeyframes[0] =%f\n", mKeyframes[0].mTime);
    }
    return static_cast<int>(mKeyframes.size()) - 1;
}

int CTimelineDataView::insertNextKF(const CViewTLNode& node)
{
    mKeyframes.push_back(node);
    const int index = static_cast<int>(mKeyframes.size()) - 1;
    if ((R_TestMask2 & R_TestTimelinesViewChg) != 0) {
        os::printf("mKeyframes.back() =%f index%d\n", node.mTime, index);
    }
    return index;
}

void CTimelineDataView::dump() const
{
    os::printf("StartTime =%f\n", mStartTime);
    os::printf("Trigger\ttimeKey \taction \ttarget\n");
    for (std::size_t i = 0; i < mTriggers.size(); ++i) {
        os::printf("%zu\t%f\t%u\t%u\n", i, mTriggers[i].mTime, mTriggers[i].mAction, mTriggers[i].mTarget);
    }
    os::printf("Keyframe\ttimeKey\n");
    for (std::size_t i = 0; i < mKeyframes.size(); ++i) {
        os::printf("%zu\t%f\n", i, mKeyframes[i].mTime);
    }
}

}  // namespace mixer
