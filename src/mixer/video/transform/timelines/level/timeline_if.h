// How the transform-engine master and the timelines view reach a timeline level. The master creates nine
// levels for its bank, binds each to its video object, lets them interpolate once a field, resynchronises,
// recalls, edits, stores and loads them, and passes the tape-motion commands of its channels on. The run
// state that an operation answers is the level's own; the caller reads it after the call. The master takes
// its own mutex before a level's.
#pragma once

#include "mixer/video/transform/timelines/records/payloads.h"
#include "mixer/video/transform/timelines/records/tl_data_id.h"
#include "mixer/video/transform/timelines/records/trigger_data.h"
#include "mixer/video/transform/timelines/time/tl_run_state.h"
#include "mixer/video/transform/timelines/time/tl_time.h"

#include <cstdint>
#include <queue>

namespace mixer {

class CTLFileOper;
class CTimelineLevelDataView;
struct CTimelineRemains;
class CVideoObject;
class TBinaryTime;

using CTriggerQueue = std::queue<CTriggerData>;

// The effects of a level are numbered 0 to 102.
inline constexpr int kTimelineEffectCount = 103;
inline constexpr bool IsTimelineEffect(int effect)
{
    return effect >= 0 && effect < kTimelineEffectCount;
}

// Selects the keyframe lines of an effect: bit 0 its own line, bits 1 to 6 its (unused) sub-lines.
inline constexpr std::int16_t kTLMainLineMask = 0x01;
inline constexpr std::int16_t kTLAllLinesMask = 0x7F;

// How a level follows a change of the master's position or mode; what each does to the line is the line's.
enum eTLResyncAction : int
{
    kTLResyncRecall = 0,  // absolute: the snapshot first, then one field
    kTLResyncCue = 1,
    kTLResyncPlay = 2,
    kTLResyncReverse = 3,
    kTLResyncStop = 4,
    kTLResyncReset = 5,
    kTLResyncFollow = 6,  // take the master's time, keep the trigger scan
    kTLResyncLocateLocal = 7,
    kTLResyncLocateIndep = 8,
    kTLResyncToEnd = 9,
    kTLResyncToLastKeyframe = 10,
    kTLResyncLocate = 11,
    kTLResyncRecallPlay = 12,
    kTLResyncRecallRelative = 13,
    kTLResyncRecallRelativeFade = 14,
    kTLResyncRecallPlayRelative = 15,
    kTLResyncRecallPlayRelativeFade = 16,
    kTLResyncRecallSnapshot = 17,
    kTLResyncIndep = 18,
};

// The tape-motion commands that the master passes to its channel and global levels.
enum eTETapeMotion : int
{
    kTMStop = 0,
    kTMPlay = 1,
    kTMReversePlay = 2,
    kTMFastForward = 3,
    kTMRewind = 4,
    kTMCue = 5,
    kTMShuttle = 6,
    kTMJog = 7,
    kTMVariable = 8,
    kTMPause = 10,  // the level does not serve it
    kTMGoToTimecode = 11,
};

enum eTLKFInsertMode : int
{
    kTLKFInsertCapture = 0,
    kTLKFInsertCurrent = 1,
    kTLKFInsertAfterFromClipboard = 2,
    kTLKFInsertBeforeFromClipboard = 3,
};

enum eTLKFDeleteMode : int
{
    kTLKFDeleteRipple = 0,  // the later keyframes close the gap
    kTLKFDeleteKeep = 1,    // the others keep their times
    kTLKFDeleteUnused = 2,
    kTLKFDeleteEffect = 3,
};

enum eTLTriggerDeleteMode : int
{
    kTLTriggerDeleteNormal = 0,
};

// A modify of the keyframe at a position: how the change is carried over, and perhaps a new duration first.
struct CTimelineModifyInfo
{
    eTLKFModifyMode m_mode = kTLKFModifyOnly;
    CTLTime m_rangeStart;  // modes 3 and 4, in the keyframes' local times
    CTLTime m_rangeEnd;    // inclusive
    CTLTime m_duration;    // external
    bool m_changeDuration = false;
    CTLTime m_position;  // external
};

// One cut, copy or paste of a keyframe, handed to every level of the effect.
struct CKeyframeCutCopyPasteInfo
{
    enum eOperation : std::uint16_t
    {
        kCopy = 1,
        kCut = 2,
        kPasteAfter = 4,
        kPasteBefore = 8,
        kUndo = 0x80,  // not supported
    };

    std::uint16_t mOperation = 0;
    CTLTime mKeyframeTime;
    CTLTime mPasteTime;
    CTLTime mShift;            // how far the keyframes after the paste position move to make room
    bool mPasteMoved = false;  // set by a level whose paste went to paste time + shift
};

class CTimelineIF
{
public:
    virtual ~CTimelineIF() = default;

    // One effect per call: the one whose number the container carries.
    virtual void save(CTLFileOper& /*file*/) {}
    virtual void load(CTLFileOper& /*file*/) {}
    // Whether `load` would take the container's effect without a fault, tried without touching any effect;
    // false leaves the fault's code in the container. A level that loads nothing loses nothing.
    virtual bool loadsWhole(CTLFileOper& /*file*/) { return true; }
    virtual void shiftKeyframes(CTLTime& /*amount*/, CTLTime& /*from*/, bool /*inclusive*/) {}
    virtual bool isEditCursorOnAnyKeyframe(const CTLTime& /*time*/, CTLTime& /*duration*/) { return false; }
    // Once, at start-up, with the level's video object.
    virtual void initBindList(CVideoObject* /*object*/) {}
    virtual void insertKF(CTLTime& /*time*/, std::int16_t /*effect*/, eTLKFInsertMode /*mode*/,
                          std::int16_t /*mask*/)
    {
    }
    virtual void deleteKF(const CTLTime& /*time*/, std::int16_t /*effect*/, eTLKFDeleteMode /*mode*/,
                          std::int16_t /*mask*/)
    {
    }
    virtual void modifyKF(const CTimelineModifyInfo& /*info*/, std::int16_t /*effect*/) {}
    virtual void keyframeCutCopyPaste(CKeyframeCutCopyPasteInfo& /*info*/, std::int16_t /*effect*/) {}
    virtual void insertTrigger(CTriggerData& /*trigger*/, std::uint8_t /*effect*/, std::int16_t /*mask*/) {}
    virtual void deleteTrigger(CTriggerData& /*trigger*/, std::uint8_t /*effect*/,
                               eTLTriggerDeleteMode /*mode*/, std::int16_t /*mask*/)
    {
    }
    virtual const CTLRunState& resync(std::int16_t effect, CTLTime& time, eTLResyncAction action,
                                      CTLTime& outTime) = 0;
    virtual const CTLRunState& recallReg(std::int16_t effect, CTLTime& time, CTLTime& outTime, bool play) = 0;
    // The unsigned argument is not used.
    virtual const CTLRunState& tapeMotionCmd(eTETapeMotion command, unsigned int unused, float speed,
                                             const TBinaryTime* timecode) = 0;
    virtual void readEndTimes(std::int16_t /*effect*/, CTLTime& /*start*/, CTLTime& /*end*/, bool /*local*/)
    {
    }
    virtual void readProjectionElements(CTriggerQueue& /*queue*/, std::int16_t /*effect*/) {}
    virtual void writeProjectionElements(CTriggerQueue& /*queue*/, std::int16_t /*effect*/) {}
    virtual void readPosition(std::int16_t& /*effect*/, CTLTime& /*time*/, CTLTime& /*lineTime*/) {}
    virtual bool isEmpty(std::int16_t /*effect*/) { return true; }
    virtual void showSyncVals() {}
    // One field. `flags` bit 0: run through markers and keyframe stops.
    virtual const CTLRunState& interp(const CTLTime& time, CTriggerQueue& triggers, CTLTime& outTime,
                                      bool& interpolated, std::uint16_t flags) = 0;
    virtual void deleteEffect(std::int16_t /*effect*/) {}
    // A delete whose keyframes, triggers and bindings go into `remains`, to be freed when the caller has let
    // the video lock go.
    virtual void takeEffect(std::int16_t effect, CTimelineRemains& /*remains*/) { deleteEffect(effect); }
    virtual void scaleEffect(std::int16_t /*effect*/, double /*scale*/, std::int16_t /*unused*/) {}
    virtual void getScale(double& /*scale*/) {}
    virtual void forceAddElement(CTLDataID /*id*/, std::uint8_t /*unused*/) {}
    virtual void forceRemoveElement(CTLDataID /*id*/) {}
    virtual void setMinimalRecall(std::int16_t /*effect*/, bool /*minimal*/) {}
    virtual CTLTime getNextKFTime(CTLTime time) = 0;
    // Whether the view of the level must be sent again.
    virtual bool isDirty() { return false; }
    virtual int refreshTimelineDataView(CTimelineLevelDataView& /*view*/) { return 0; }
    virtual int spawnSubTimeline(const char* /*name*/) { return 0; }
    virtual int cutCopyPasteSwap(std::int16_t, CTLTime, CTLTime, CTLTime, CTLTime) { return 0; }
    virtual void setTimelineDuration(CTLTime /*duration*/, std::uint8_t /*unused*/) {}
    virtual void setStartTime(std::int16_t /*effect*/, float /*time*/, bool /*relative*/,
                              std::uint8_t /*unused*/)
    {
    }
    virtual void setVideoStd(bool /*is60Hz*/) {}
};

}  // namespace mixer
