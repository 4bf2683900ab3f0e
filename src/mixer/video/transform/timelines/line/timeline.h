// The keyframe line of one timeline effect: keyframes in local time, each one buffer with the values of every
// parameter that the line binds, the line's triggers, its time mapping (local = external x scale + start)
// and the snapshot of the whole parameter state taken when the effect was begun. The line does not know the
// parameters: it works through the level's list of bindings, of which it copies those whose values have
// moved away from the snapshot. Its effect calls it under the level's mutex, from the command task (edits)
// and the periodic task (one interpolation a field).
#pragma once

#include "mixer/video/transform/timelines/bindings/tl_bind.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transform/timelines/records/kf_data.h"
#include "mixer/video/transform/timelines/records/payloads.h"
#include "mixer/video/transform/timelines/records/tl_snap_shot.h"
#include "mixer/video/transform/timelines/records/trigger_data.h"
#include "mixer/video/transform/timelines/time/tl_convert.h"
#include "mixer/video/transform/timelines/time/tl_time.h"

#include <bitset>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace mixer {

class CTLFileOper;
class CTimelineDataView;

// A level has at most 255 bindings: one bit each in an effect's set of bound bindings.
inline constexpr std::size_t kBitsetBoundBits_Size = 255;
using CBoundBits = std::bitset<kBitsetBoundBits_Size>;
using CBindArray = std::vector<std::unique_ptr<CTLBind>>;

// The start of every line's local time; no keyframe lies before it.
inline constexpr double kTLTimeZero = 0;

// Position of the cursor against the effect, as the line reports it; the same numbers as the run state's
// position transitions.
enum eTLPosition : int
{
    kTLPosEmpty = 0,
    kTLPosBeforeStart = 1,
    kTLPosAtStart = 2,
    kTLPosInside = 3,
    kTLPosAtEnd = 4,
    kTLPosAfterEnd = 5,
};

class CTimeline
{
public:
    using KFLine = std::map<CTLTime, CKFData, std::less<>>;
    using KFIter = KFLine::iterator;
    using BoundList = std::list<std::unique_ptr<CTLBind>>;

    enum eTriggerEditAction : int
    {
        kTriggerEditMove = 0,
    };

    CTimeline(const CBindArray* bindArray, CBoundBits* boundSet);
    ~CTimeline();
    CTimeline(const CTimeline&) = delete;
    CTimeline& operator=(const CTimeline&) = delete;

    // Time mapping.
    double calcLocalTime(const CTLTime& time) const;
    double calcExternalTime(const CTLTime& time) const;
    void setScale(double scale);
    double getScale() const { return mScale; }
    void getScale(double& scale) const { scale = mScale; }
    void setStartTime(float time, bool relative);
    std::int32_t getStartTime() const { return mStartTime; }
    // The field rate of the level's standard, for the one-field step of a keyframe-stop delete.
    void setVideoStd(bool is60Hz) { mIs60Hz = is60Hz; }

    // Snapshot and bindings.
    void makeSnapshot();
    void recallSnapshot();
    bool bindNewElements();
    void resizeKFs();
    const CTLSnapShot& snapshot() const { return mSnapShot; }
    const BoundList& boundList() const { return mBoundList; }
    std::uint16_t currentKFSize() const { return mCurrentKFSize; }

    // Keyframes.
    void calcDerivatives(KFIter keyframe, eCalcDerivMode mode);
    void calcAllDerivatives();
    std::int32_t readKFPathType(KFIter keyframe);
    void shiftKeyframes(const CTLTime& from, const CTLTime& amount, bool inclusive);
    bool localShiftKeyframes(KFIter first, const CTLTime& amount);
    eTLPosition insertKF(const CTLTime& time, eTLKFInsertMode mode);
    KFIter localInsertKF(const CTLTime& localTime, bool fromClipboard);
    void infillNewlyAdded(KFIter added, BoundList::iterator firstNew);
    KFIter getKeyframe(const CTLTime& localTime);
    KFIter getCurrentKF() { return getKeyframe(mLocalTime); }
    eTLPosition deleteKeyFrame(const CTLTime& time, eTLKFDeleteMode mode);
    void deleteEffect();
    // The same, the keyframes, triggers and bindings moving into `remains`.
    void takeEffect(CTimelineRemains& remains);
    bool isEmpty() const { return mKFLine.empty(); }
    bool isDirty() const { return mDirty; }
    void setDirty(bool dirty) { mDirty = dirty; }
    const KFLine& keyframes() const { return mKFLine; }
    const CTLTime& localTime() const { return mLocalTime; }
    int refreshTLView(CTimelineDataView& view);
    CTLTime getNextKFTime() const { return CTLTime(0); }
    int addBoundElement(CTLBind* /*binding*/) { return 0; }
    int removeBoundElement(CTLBind* /*binding*/) { return 0; }
    bool isWithinBounds(const CTLTime& /*time*/) const { return false; }

    // Editing (modify, duration, clipboard).
    eTLPosition modifyKeyFrame(const CTimelineModifyInfo& info);
    void modifyKeyframeDuration(const CTimelineModifyInfo& info);
    void processModifyAll(eTLKFModifyMode mode);
    void processModifyRange(const CTimelineModifyInfo& info);
    bool cutCopyKeyframe(const CTLTime& time, CTLTime& duration, bool cut);
    bool isEditCursorOnAnyKeyframe(const CTLTime& time, CTLTime& duration);

    // Interpolation and resynchronisation.
    eTLPosition interp(CTLTime& time, CTriggerQueue& triggers, CTLTime& lineTime, std::uint16_t flags);
    bool getKeyframes();
    void calcHermiteBasis();
    void resync(CTLTime& time, eTLResyncAction action, CTLTime& lineTime);

    // Triggers.
    void insertTrigger(CTriggerData trigger);
    bool insertTriggerToList(const CTriggerData& trigger);
    bool deleteTrigger(const CTriggerData& trigger, eTLTriggerDeleteMode mode);
    bool editTrigger(const CTLTime& oldTime, CTriggerData trigger, eTriggerEditAction action);
    bool enqueueTriggers(CTriggerQueue& queue, bool stopAtMarkers);
    void readEndTimes(CTLTime& start, CTLTime& end, bool local);
    void readEndTimesForProjection(CTLTime& start, CTLTime& end, bool local);
    void readProjectionElements(CTriggerQueue& queue, std::int16_t effect, eTimelineLevels level);
    eTLPosition writeProjectionElements(CTriggerQueue& queue);
    void insertProjections(CTriggerData trigger);
    const std::list<CTriggerData>& triggers() const { return mTriggerlist; }

    // Storage.
    void saveSnapShot(CTLFileOper& file);
    void save(CTLFileOper& file);
    void saveTriggerLine(CTLFileOper& file);
    void saveBindingInfo(CTLFileOper& file);
    void saveKFLine(CTLFileOper& file);
    void loadSnapShot(CTLFileOper& file);
    void load(CTLFileOper& file);
    void loadTriggerLine(CTLFileOper& file);
    void loadBindingInfo(CTLFileOper& file);
    void loadKFLine(CTLFileOper& file);

    // Diagnostics.
    void showKFLineContents();
    void showKFcontents(KFIter keyframe);
    void showBoundListContents() const;
    void showTriggerList() const;
    void showSyncVals() const;

private:
    // The clipboard's buffer at the present keyframe size; false when it cannot be had.
    bool SizeClipboard();
    // Fills a keyframe inserted from the clipboard.
    void PasteClipboard(CKFData& keyframe);
    eTLPosition PositionOf(const CTLTime& time, const CTLTime& start, const CTLTime& end) const;
    void ResetTriggerStates();
    void ReleaseKeyframe(KFIter keyframe);
    CTLTime FieldBefore(const CTLTime& time) const;

    KFLine mKFLine;
    CTLTime mLocalTime;
    std::list<CTriggerData> mTriggerlist;
    std::list<CTriggerData>::iterator mTriggerIter;
    CTLTime mTriggerScanTime;
    std::uint16_t mCurrentKFSize = 0;
    double mScale = 1.0;
    std::int32_t mStartTime = 0;
    std::int32_t mLastPosition = kTLPosEmpty;
    bool mResyncPending = false;
    bool mRecallSnapshotPending = false;
    const char* mName = "-_mainTL";
    BoundList mBoundList;
    const CBindArray* mBindArray = nullptr;
    CBoundBits* mBoundSet = nullptr;
    CInterpStatePayload mInterpState;
    CTLSnapShot mSnapShot;
    std::uint16_t mStoredKFSize = 0;
    bool mNewlyAdded = false;
    bool mDirty = false;
    std::pair<CTLTime, CKFData> mClipboard;
    CTLTime mSpareTime;
    eTLInterpMode mInterpMode = kTLInterpAbsolute;
    bool mIs60Hz = true;
};

// What deletes took out of keyframe lines. Freeing a long effect is a walk over every keyframe: a delete of a
// whole bank's effects at once empties the lines under the video lock and frees this after it.
struct CTimelineRemains
{
    std::vector<CTimeline::KFLine> keyframes;
    std::vector<std::list<CTriggerData>> triggers;
    std::vector<CTimeline::BoundList> bindings;

    // Frees it all, one line at a time with a chance for the field tick after each: a whole bank's effects
    // are hundreds of thousands of keyframes, and freeing them in one go would hold the tick for many
    // milliseconds, lock or no lock. Call it with no lock that the field waits for.
    void Free();
};

}  // namespace mixer
