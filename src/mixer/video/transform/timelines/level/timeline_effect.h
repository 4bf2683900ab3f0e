// One of the 103 numbered effects of a timeline level: one keyframe line, the set of the level's bindings
// that take part in it, and the order in which it is stored. Nearly every operation passes on to the line.
// Used only by its level, under the level's mutex.
#pragma once

#include "mixer/video/transform/timelines/line/timeline.h"

#include <array>

namespace mixer {

class CTimelineLevelDataView;

class CTimelineEffect
{
public:
    CTimelineEffect(const CBindArray* bindArray, std::int16_t effectNum);

    CTLRunState::eTLTrans insertKF(CTLTime time, eTLKFInsertMode mode, std::int16_t mask);
    CTLRunState::eTLTrans modifyKF(const CTimelineModifyInfo& info);
    // Always reports an empty line, whatever remains.
    CTLRunState::eTLTrans deleteKF(const CTLTime& time, eTLKFDeleteMode mode, std::int16_t mask);
    void insertTrigger(CTriggerData& trigger, std::int16_t mask);
    void deleteTrigger(CTriggerData& trigger, eTLTriggerDeleteMode mode, std::int16_t mask);
    void deleteEffect();
    void takeEffect(CTimelineRemains& remains);
    // Triggers alone do not count.
    bool isEmpty() const { return mLine.isEmpty(); }
    void save(CTLFileOper& file);
    void load(CTLFileOper& file);
    int refreshTLData(CTimelineLevelDataView& view);
    CTLTime getNextKFTime(CTLTime /*time*/) const { return CTLTime(0); }
    bool areAnySubTimeLinesActive() const { return mSubLinesActive; }

    CTLRunState::eTLTrans interp(CTLTime& time, CTriggerQueue& triggers, CTLTime& lineTime,
                                 std::uint16_t flags);
    void resync(CTLTime& time, eTLResyncAction action, CTLTime& lineTime)
    {
        mLine.resync(time, action, lineTime);
    }
    void readEndTimes(CTLTime& start, CTLTime& end, bool local) { mLine.readEndTimes(start, end, local); }
    void readProjectionElements(CTriggerQueue& queue, std::int16_t effect, eTimelineLevels level)
    {
        mLine.readProjectionElements(queue, effect, level);
    }
    CTLRunState::eTLTrans writeProjectionElements(CTriggerQueue& queue);
    bool cutCopyKeyframe(const CTLTime& time, CTLTime& gap, bool cut)
    {
        return mLine.cutCopyKeyframe(time, gap, cut);
    }
    void shiftKeyframes(const CTLTime& from, const CTLTime& amount, bool inclusive)
    {
        mLine.shiftKeyframes(from, amount, inclusive);
    }
    bool isEditCursorOnAnyKeyframe(const CTLTime& time, CTLTime& duration)
    {
        return mLine.isEditCursorOnAnyKeyframe(time, duration);
    }
    void scaleEffect(double scale, std::int16_t /*unused*/) { mLine.setScale(scale); }
    void getScale(double& scale) const { mLine.getScale(scale); }
    void setStartTime(float time, bool relative, std::uint8_t /*unused*/)
    {
        mLine.setStartTime(time, relative);
    }
    bool isDirty() const { return mLine.isDirty(); }
    void setDirty(bool dirty) { mLine.setDirty(dirty); }
    void showSyncVals() const { mLine.showSyncVals(); }
    void setVideoStd(bool is60Hz) { mLine.setVideoStd(is60Hz); }

    // Kept for the level's interface; effects are stored by number only.
    bool save(char* /*name*/, std::int16_t& /*result*/) { return false; }
    bool load(char* /*name*/, std::int16_t& /*result*/) { return false; }
    void saveSnap() {}
    void loadSnap() {}
    int addSubTimeline(const char* /*name*/) { return 0; }
    void setMinimalRecall(bool /*minimal*/) {}
    int forceAddElement(CTLBind* /*binding*/, std::uint8_t /*unused*/) { return 0; }

    CTimeline& line() { return mLine; }
    const CBoundBits& boundBits() const { return mBoundBits; }
    std::uint16_t effectNum() const { return mEffectNum; }

private:
    static constexpr int kSubLineCount = 6;

    // Before a keyframe is made: the snapshot when the line has none yet, and the bindings of the values
    // that have moved away from it.
    void PrepareKeyframe();

    // Declared before the line, which keeps a pointer to it.
    CBoundBits mBoundBits;
    std::array<CTimeline*, kSubLineCount> mSubLines{};
    CTimeline mLine;
    bool mSubLinesActive = false;
    std::uint16_t mEffectNum = 0;
};

}  // namespace mixer
