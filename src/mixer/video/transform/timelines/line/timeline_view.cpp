/*
 * Copies the current effect's line into a data view, with trigger and keyframe times converted to
 * external time. The call passes from the level, which picks the effect under its lock, through
 * the effect to the line, which rebuilds the view from scratch.
 */
#include "mixer/video/transform/timelines/level/timeline_effect.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "mixer/video/transform/timelines/line/timeline.h"
#include "mixer/video/transform/timelines/view/timeline_level_data_view.h"

namespace mixer {

int CTimeline::refreshTLView(CTimelineDataView& view)
{
    view.clear();
    view.setStartTime(mScale > 0 ? mStartTime / mScale : static_cast<double>(mStartTime));
    bool first = true;
    for (const CTriggerData& trigger : mTriggerlist) {
        CViewTLTriggerNode node;
        node.mTime = calcExternalTime(trigger.getTriggerTime());
        node.mAction = static_cast<std::uint8_t>(trigger.getAction());
        node.mTarget = static_cast<std::uint8_t>(trigger.getTarget());
        if (first) {
            // The first node carries the total count with it, so it takes a separate call from the
            // nodes that follow.
            view.insertFirstTrigger(static_cast<std::int16_t>(mTriggerlist.size()), node);
            first = false;
        } else {
            view.insertNextTrigger(node);
        }
    }
    first = true;
    for (const auto& [time, keyframe] : mKFLine) {
        // Without a positive scale only the first keyframe is passed on.
        if (!first && !(mScale > 0)) {
            break;
        }
        const CViewTLNode node{calcExternalTime(time)};
        if (first) {
            view.insertFirstKF(static_cast<std::int16_t>(mKFLine.size()), node);
            first = false;
        } else {
            view.insertNextKF(node);
        }
    }
    // The view now reflects the line, so the flag is cleared last.
    mDirty = false;
    return 0;
}

int CTimelineEffect::refreshTLData(CTimelineLevelDataView& view)
{
    return mLine.refreshTLView(view.getFirstTLData());
}

int CTimelineLevel::refreshTimelineDataView(CTimelineLevelDataView& view)
{
    // Held until the return, so the effect number and the data come from the same selection.
    const Lock lock(*this);
    view.setEffNum(static_cast<std::uint8_t>(mCurrEffNum));
    return effect(mCurrEffNum).refreshTLData(view);
}

}  // namespace mixer
