#include "mixer/video/transform/timelines/level/timeline_effect.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

namespace mixer {

CTimelineEffect::CTimelineEffect(const CBindArray* bindArray, std::int16_t effectNum)
    : mLine(bindArray, &mBoundBits), mEffectNum(static_cast<std::uint16_t>(effectNum))
{
    ASSERT_TEXT(bindArray != nullptr, "pBindArray");
}

void CTimelineEffect::PrepareKeyframe()
{
    if (isEmpty()) {
        mLine.makeSnapshot();
    }
    if (mLine.bindNewElements()) {
        mLine.resizeKFs();
    }
}

CTLRunState::eTLTrans CTimelineEffect::insertKF(CTLTime time, eTLKFInsertMode mode, std::int16_t mask)
{
    auto result = CTLRunState::kTLTrEmpty;
    PrepareKeyframe();
    if ((mask & kTLMainLineMask) != 0) {
        result = static_cast<CTLRunState::eTLTrans>(mLine.insertKF(time, mode));
    }
    if (mSubLinesActive) {
        os::printf("\nERROR: SUBTIMELINES ACTIVATED! NOT YET SUPPORTED\n");
        for (int i = 0; i < kSubLineCount; ++i) {
            if (mSubLines[static_cast<std::size_t>(i)] != nullptr && (mask & (1 << (i + 1))) != 0) {
                mSubLines[static_cast<std::size_t>(i)]->insertKF(time, mode);
            }
        }
    }
    return result;
}

CTLRunState::eTLTrans CTimelineEffect::modifyKF(const CTimelineModifyInfo& info)
{
    if (isEmpty()) {
        return CTLRunState::kTLTrEmpty;
    }
    if (mLine.bindNewElements()) {
        mLine.resizeKFs();
    }
    return static_cast<CTLRunState::eTLTrans>(mLine.modifyKeyFrame(info));
}

CTLRunState::eTLTrans CTimelineEffect::deleteKF(const CTLTime& time, eTLKFDeleteMode mode,
                                                std::int16_t /*mask*/)
{
    mLine.deleteKeyFrame(time, mode);
    return CTLRunState::kTLTrEmpty;
}

void CTimelineEffect::insertTrigger(CTriggerData& trigger, std::int16_t mask)
{
    if ((mask & kTLMainLineMask) == 0) {
        return;
    }
    // A keyframe stop brings a keyframe where there is none, and that keyframe is made as any other: the
    // first one of an effect begins it with the snapshot that the later ones are measured against.
    if (trigger.getAction() == kTriggerActionKeyframeStop) {
        PrepareKeyframe();
    }
    mLine.insertTrigger(trigger);
}

void CTimelineEffect::deleteTrigger(CTriggerData& trigger, eTLTriggerDeleteMode mode, std::int16_t /*mask*/)
{
    mLine.deleteTrigger(trigger, mode);
}

void CTimelineEffect::deleteEffect()
{
    CTimelineRemains remains;
    takeEffect(remains);
}

void CTimelineEffect::takeEffect(CTimelineRemains& remains)
{
    mLine.takeEffect(remains);
    mBoundBits.reset();
}

void CTimelineEffect::save(CTLFileOper& file)
{
    mLine.saveSnapShot(file);
    mLine.save(file);
}

// A load brings a whole effect and appends to the line, so the line is emptied first. An effect whose last
// keyframe was deleted still holds its bindings: kept, they would be bound again behind the loaded ones, and
// every keyframe of the file would be read at the wrong size.
void CTimelineEffect::load(CTLFileOper& file)
{
    deleteEffect();
    mLine.loadSnapShot(file);
    mLine.load(file);
}

CTLRunState::eTLTrans CTimelineEffect::interp(CTLTime& time, CTriggerQueue& triggers, CTLTime& lineTime,
                                              std::uint16_t flags)
{
    return static_cast<CTLRunState::eTLTrans>(mLine.interp(time, triggers, lineTime, flags));
}

CTLRunState::eTLTrans CTimelineEffect::writeProjectionElements(CTriggerQueue& queue)
{
    return static_cast<CTLRunState::eTLTrans>(mLine.writeProjectionElements(queue));
}

}  // namespace mixer
