// One timeline level of a bank: the keyframe animation of the master, a channel or a global level. It holds
// 103 effects, of which the current one is interpolated once a field, and a run state that follows the
// master's time (slave) or its own clock (independent). The master creates nine of them at start-up, binds
// each to its video object and drives them; the timelines view polls them. Every operation that touches the
// effects takes the level's own recursive mutex, after the master's.
#pragma once

#include "mixer/video/transform/timelines/level/timeline_effect.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transform/timelines/time/tl_convert.h"

#include "platform/kernel/semaphore.h"

#include <array>
#include <memory>

namespace mixer {

class CTimelineLevel : public CTimelineIF
{
public:
    explicit CTimelineLevel(eTimelineLevels level);
    ~CTimelineLevel() override;
    CTimelineLevel(const CTimelineLevel&) = delete;
    CTimelineLevel& operator=(const CTimelineLevel&) = delete;

    void save(CTLFileOper& file) override;
    void load(CTLFileOper& file) override;
    bool loadsWhole(CTLFileOper& file) override;
    void shiftKeyframes(CTLTime& amount, CTLTime& from, bool inclusive) override;
    bool isEditCursorOnAnyKeyframe(const CTLTime& time, CTLTime& duration) override;
    void initBindList(CVideoObject* object) override;
    void insertKF(CTLTime& time, std::int16_t effect, eTLKFInsertMode mode, std::int16_t mask) override;
    void deleteKF(const CTLTime& time, std::int16_t effect, eTLKFDeleteMode mode, std::int16_t mask) override;
    void modifyKF(const CTimelineModifyInfo& info, std::int16_t effect) override;
    void keyframeCutCopyPaste(CKeyframeCutCopyPasteInfo& info, std::int16_t effect) override;
    void insertTrigger(CTriggerData& trigger, std::uint8_t effect, std::int16_t mask) override;
    void deleteTrigger(CTriggerData& trigger, std::uint8_t effect, eTLTriggerDeleteMode mode,
                       std::int16_t mask) override;
    const CTLRunState& resync(std::int16_t effect, CTLTime& time, eTLResyncAction action,
                              CTLTime& outTime) override;
    const CTLRunState& recallReg(std::int16_t effect, CTLTime& time, CTLTime& outTime, bool play) override;
    const CTLRunState& tapeMotionCmd(eTETapeMotion command, unsigned int unused, float speed,
                                     const TBinaryTime* timecode) override;
    void readEndTimes(std::int16_t effect, CTLTime& start, CTLTime& end, bool local) override;
    void readProjectionElements(CTriggerQueue& queue, std::int16_t effect) override;
    void writeProjectionElements(CTriggerQueue& queue, std::int16_t effect) override;
    void readPosition(std::int16_t& effect, CTLTime& time, CTLTime& lineTime) override;
    bool isEmpty(std::int16_t effect) override;
    void showSyncVals() override;
    const CTLRunState& interp(const CTLTime& time, CTriggerQueue& triggers, CTLTime& outTime,
                              bool& interpolated, std::uint16_t flags) override;
    void deleteEffect(std::int16_t effect) override;
    void takeEffect(std::int16_t effect, CTimelineRemains& remains) override;
    void scaleEffect(std::int16_t effect, double scale, std::int16_t unused) override;
    void getScale(double& scale) override;
    void forceAddElement(CTLDataID /*id*/, std::uint8_t /*unused*/) override {}
    void setMinimalRecall(std::int16_t /*effect*/, bool /*minimal*/) override {}
    CTLTime getNextKFTime(CTLTime /*time*/) override { return CTLTime(0); }
    bool isDirty() override;
    int refreshTimelineDataView(CTimelineLevelDataView& view) override;
    int spawnSubTimeline(const char* /*name*/) override { return 0; }
    void setStartTime(std::int16_t effect, float time, bool relative, std::uint8_t unused) override;
    void setVideoStd(bool is60Hz) override;

    void setSpeed(float speed) { mSpeed = speed; }
    void resetSpeed() { mSpeed = 1.0F; }
    void bumpClock();
    void processTriggers(CTriggerQueue& triggers);
    bool isClipboardGood() const { return mClipboardGood; }
    void setClipboardGood(bool good) { mClipboardGood = good; }

    eTimelineLevels level() const { return mLevel; }
    const CTLRunState& runState() const { return mRunState; }
    std::int16_t currentEffect() const { return mCurrEffNum; }
    const CTLTime& currentTime() const { return mCurrentTime; }
    float speed() const { return mSpeed; }
    const CBindArray& bindList() const { return mBindList; }
    CTimelineEffect& effect(int effect) { return *mEffects[static_cast<std::size_t>(effect)]; }

private:
    // Holds the level's mutex for a scope; the mutex is recursive for its owner.
    class Lock
    {
    public:
        explicit Lock(const CTimelineLevel& level) : m_guard(level.mMutex) {}

    private:
        os::SemGuard m_guard;
    };

    // Makes `effect` current; changing it drops the clipboard.
    void Select(std::int16_t effect);
    // Runs one edit of the current effect between the edit transition and its result.
    template <typename Edit>
    void EditBracket(const char* name, Edit edit);
    void AdvanceOwnClock();

    std::int16_t mCurrEffNum = 0;
    CTLRunState mRunState;
    eTimelineLevels mLevel = TEMaster;
    CBindArray mBindList;
    std::array<std::unique_ptr<CTimelineEffect>, kTimelineEffectCount> mEffects;
    bool mViewChanged = false;
    CTLTime mCurrentTime;
    CTLTime mLineTime;
    CTLTime mLastTime;
    CTLRunState mPrevState;
    float mSpeed = 1.0F;
    bool mClipboardGood = false;
    os::SEM_ID mMutex = nullptr;
};

}  // namespace mixer
