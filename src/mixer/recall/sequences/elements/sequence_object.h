// One element of a sequence: a keyframe, a transition, a loop, a wait, a trigger, a start or end symbol. The
// sequence links its elements in a list; the play engine moves each through prepared, executing and executed;
// the keyframes walk the list to keep their stored data minimal; and every element frames its own record in
// a memory file. Elements are small and many, so they come from the node allocator. All callers (keyword
// handlers, the memory tick, the edit-list editor) hold the video lock, which also guards the statics here.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/base/math/fixpoint.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"
#include "mixer/recall/sequences/elements/element_places.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "mixer/recall/sequences/play_direction.h"

#include <cstdint>
#include <vector>

namespace mixer {

class CCommandSender;
class CInputStream;
class CMemoObject;
class CMixDescrPtr;
class COutputStream;
class CWalkIndex;
class CSeqMemoIfc;
struct TSequenceObject;

// The element type codes of memory files.
namespace SeqType {
inline constexpr std::uint8_t ExternSequence = 1;
inline constexpr std::uint8_t LoopBegin = 2;
inline constexpr std::uint8_t LoopEnd = 3;
inline constexpr std::uint8_t SequenceStart = 4;
inline constexpr std::uint8_t SequenceEnd = 5;
inline constexpr std::uint8_t WaitGpi = 6;
inline constexpr std::uint8_t WaitTime = 7;
inline constexpr std::uint8_t WaitTimeOfDay = 8;
inline constexpr std::uint8_t WaitUser = 9;
inline constexpr std::uint8_t WaitMasterTrack = 10;
inline constexpr std::uint8_t TriggerGpo = 11;
inline constexpr std::uint8_t Transition = 12;
inline constexpr std::uint8_t TransitionSLinear = 13;
inline constexpr std::uint8_t Keyframe = 14;
inline constexpr std::uint8_t Trackframe = 15;
inline constexpr std::uint8_t ExternSnapshot = 16;
inline constexpr std::uint8_t TriggerTmc = 17;
inline constexpr std::uint8_t WaitTimecode = 18;
inline constexpr std::uint8_t TriggerMakeMemo = 19;
inline constexpr std::uint8_t TriggerPBus = 20;
inline constexpr std::uint8_t TriggerCommand = 21;
inline constexpr std::uint8_t EndOfList = 0xFF;
}  // namespace SeqType

constexpr EPlayDirection Opposite(EPlayDirection direction)
{
    return direction == PLAY_FORWARD ? PLAY_REVERSE : PLAY_FORWARD;
}

// A duration or time that is not known in advance (waits, endless loops), and a track object that is not
// there.
inline constexpr std::uint32_t kUndetermined = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoTrackObject = 0xFFFFFFFF;

class CSequenceObject : public CStaticNode, public CObject
{
public:
    using CStaticNode::operator new;
    using CStaticNode::operator delete;

    enum EState : std::uint16_t
    {
        STOPPED = 0,
        PREPARED = 1,
        EXECUTING = 2,
        EXECUTED = 3,
        WAITING = 4,
    };

    // The records of the list walks: each holds the element to visit next, and the walk calls that
    // element's step until none is left.
    struct __GetNextKeyframe
    {
        CSequenceObject* current = nullptr;
        EPlayDirection direction = PLAY_FORWARD;
        std::uint8_t followLoops = 0;
        CSequenceObject* result = nullptr;
        std::uint32_t time = 0;  // frames
    };
    struct __PreserveKeyframeData
    {
        CSequenceObject* current = nullptr;
        CSequenceObject* origin = nullptr;
        const std::uint8_t* data = nullptr;
        EPlayDirection direction = PLAY_FORWARD;
        int count = 0;
        std::uint8_t result = 1;  // 1: the entry is needed
        // When set, the walk leaps over the elements that would only pass it on.
        const CWalkIndex* index = nullptr;
    };
    struct __DistributeKeyframeData
    {
        CSequenceObject* current = nullptr;
        CSequenceObject* origin = nullptr;
        const std::uint8_t* data = nullptr;
        EPlayDirection direction = PLAY_FORWARD;
        int count = 0;
    };
    struct __RestoreNextKeyframe
    {
        CSequenceObject* current = nullptr;
        CSequenceObject* origin = nullptr;
        EPlayDirection direction = PLAY_FORWARD;
        int count = 0;
    };
    struct __SubtractAddTime
    {
        CSequenceObject* current = nullptr;
        std::uint32_t subtract = 0;  // frames
        std::uint32_t add = 0;       // frames
        EPlayDirection direction = PLAY_FORWARD;
        CSequenceObject* result = nullptr;
    };

    explicit CSequenceObject(CSeqMemoIfc* memo);
    // A fresh pair of track object ids, the state, the memory and the start time; no links.
    CSequenceObject(const CSequenceObject& other);
    CSequenceObject& operator=(const CSequenceObject&) = delete;
    // Leaves the neighbours' links alone: the owner unlinks with Remove first, or deletes a whole chain from
    // its head on.
    ~CSequenceObject() override;

    const char* GetName() const override;

    // --- records
    // Reads the old parameter record in files of version 1.0 to 1.2, nothing in later ones.
    virtual CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize);
    // Gives the bytes written, header included.
    virtual std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const;
    // The code in front of the element's record.
    virtual std::uint8_t TypeCode() const = 0;

    virtual int Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                         std::uint32_t memoId);

    // --- list
    // Gives the former next element, else the former previous one.
    virtual CSequenceObject* Remove();
    // Link `element` before (Insert) or after (Append) this one; `restore` first makes the keyframes on both
    // sides of the place whole.
    virtual CSequenceObject* Insert(CSequenceObject* element, std::uint8_t restore);
    virtual CSequenceObject* Append(CSequenceObject* element, std::uint8_t restore);
    virtual CSequenceObject& Rescale() { return *this; }
    virtual CSequenceObject* GetNextExecutionObject(EPlayDirection direction);

    // --- keyframe walks
    virtual void _GetNextKeyframe(__GetNextKeyframe& walk);
    virtual void _PreserveKeyframeData(__PreserveKeyframeData& walk);
    // How this element treats the keyframe walks of the objects, for an index of a whole list: PASS lets
    // every walk go on to the next element, SOME ends the walks of the objects it puts into `cdcos` and
    // passes the others on, ALL ends or turns every walk. An element that overrides a walk's step says here
    // what its step does: PreserveStop for the preserve walk, LookupStop for the lookup of an object's data
    // through the keyframes before one (a keyframe's `GetPurgedKeyframeData`).
    enum class EWalkStop : std::uint8_t
    {
        PASS,
        SOME,
        ALL
    };
    virtual EWalkStop PreserveStop(std::vector<_TCmdDestObj>& /*cdcos*/) const { return EWalkStop::PASS; }
    virtual EWalkStop LookupStop(std::vector<_TCmdDestObj>& /*cdcos*/) const { return EWalkStop::PASS; }
    virtual void _DistributeKeyframeData(__DistributeKeyframeData& walk);
    virtual CSequenceObject* DistributeKeyframeData(CSequenceObject* origin, const std::uint8_t* entry,
                                                    EPlayDirection direction, int count);
    virtual void _RestoreNextKeyframe(__RestoreNextKeyframe& walk);
    virtual CSequenceObject* RestoreNextKeyframe(CSequenceObject* origin, EPlayDirection direction,
                                                 int count);

    // --- play
    virtual int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) = 0;
    virtual int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                        EPlayDirection direction);
    // Elements that need the part of a field override this; the others see the elapsed fields rounded.
    virtual int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed, CFixpoint fraction,
                        EPlayDirection direction);
    virtual int Continue(EPlayDirection direction);
    virtual int FinishExecute(CSeqMemoIfc* memo, EPlayDirection direction);
    virtual int View(CSeqMemoIfc* memo);
    virtual std::uint32_t GetAbsoluteTime() const { return m_absoluteTime; }
    // Frames of two fields each; kUndetermined for waits and endless loops. The memory may be null.
    virtual std::uint32_t GetDuration(CSeqMemoIfc* memo) const;
    virtual CSequenceObject& Reset(CSeqMemoIfc* memo);

    // --- kind
    virtual bool IsTransition() const { return false; }
    virtual bool IsKeyframe() const { return false; }
    virtual bool IsInternalKeyframe() const { return false; }
    virtual bool IsLoopBegin(EPlayDirection /*direction*/) const { return false; }
    virtual bool IsLoopEnd(EPlayDirection /*direction*/) const { return false; }
    virtual bool IsSequenceStart(EPlayDirection /*direction*/) const { return false; }
    virtual bool IsSequenceEnd(EPlayDirection /*direction*/) const { return false; }
    virtual bool IsWait() const { return false; }
    // Whether playing the element plays that memory object (the self-containment check).
    virtual bool Contains(const CMemoObject* /*object*/) const { return false; }
    virtual int Check(std::uint8_t flag);

    // --- description and edits
    virtual const CSequenceObject& AppendTo(CCommandSender& sender) const = 0;
    virtual int ChangeParameters(TSequenceObject& record) = 0;
    virtual const CSequenceObject& Printf() const;
    // The element as it belongs into a copy of one track, or null when it does not.
    virtual CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const;
    virtual int SyncTracks(EPlayDirection /*direction*/) { return 1; }
    virtual int SyncContinue(int /*pending*/) { return 0; }
    virtual CSequenceObject* Connect() { return this; }
    virtual CSequenceObject* Disconnect() { return nullptr; }

    // --- track objects, as the edit-list editor sees them
    virtual int TrackObjects() const { return 0; }
    virtual std::uint32_t TrackObjectId(int index) const;
    virtual std::uint8_t TrackObjectType(int /*index*/) const { return 0; }
    virtual std::uint32_t TrackObjectParameter(int index) const;
    // Writes nothing with a null buffer, and gives the length all the same.
    virtual int TrackObjectDetails(std::uint8_t* /*buffer*/) const { return 0; }
    virtual CSequenceObject* TrackInsert(std::uint32_t /*time*/) { return this; }
    virtual CSequenceObject* TrackObjectModify(std::uint32_t /*id*/, std::uint32_t /*value*/) { return this; }
    // `start`: frames from the element's start to the range; `rest`: from the range's end to the element's
    // end.
    virtual CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) = 0;
    virtual void _SubtractAddTime(__SubtractAddTime& walk);
    virtual CSequenceObject* SubtractAddTime(std::uint32_t subtract, std::uint32_t add,
                                             EPlayDirection direction);

    // --- plain operations
    // `leaveNested`: at the end of a nested list, go on beside the extern sequence that plays it.
    CSequenceObject* GetNextObject(std::uint8_t leaveNested);
    const CSequenceObject* GetNextObject(std::uint8_t leaveNested) const;
    CSequenceObject* GetPreviousObject(std::uint8_t leaveNested);
    const CSequenceObject* GetPreviousObject(std::uint8_t leaveNested) const;
    CSequenceObject* GetNextObject(EPlayDirection direction, std::uint8_t leaveNested);
    const CSequenceObject* GetNextObject(EPlayDirection direction, std::uint8_t leaveNested) const;
    CSequenceObject* GetPreviousObject(EPlayDirection direction, std::uint8_t leaveNested);
    const CSequenceObject* GetPreviousObject(EPlayDirection direction, std::uint8_t leaveNested) const;
    CSequenceObject& ReplaceWith(CSequenceObject& other);

    CSequenceObject* GetNextKeyframe(EPlayDirection direction, std::uint8_t followLoops, std::uint32_t* time);
    std::uint8_t PreserveKeyframeData(CSequenceObject* origin, const std::uint8_t* entry,
                                      EPlayDirection direction, int count, const CWalkIndex* index = nullptr);
    // Purges every internal keyframe from `first` to the end of its list; gives the bytes freed. With a
    // `subject`, the memory whose request this is, a long purge in the command task goes in slices between
    // fields (field_slices.h).
    static std::uint32_t PurgeKeyframeData(CSequenceObject* first, const void* subject = nullptr);

    bool Stopped() const { return m_state == STOPPED; }
    bool Prepared() const { return m_state == PREPARED; }
    bool Executing() const { return m_state == EXECUTING; }
    bool Executed() const { return m_state == EXECUTED; }
    bool Waiting() const { return m_state == WAITING; }
    std::uint16_t State() const { return m_state; }
    void SetState(std::uint16_t state) { m_state = state; }
    bool HasTrackObjectId(std::uint32_t id) const;
    std::uint32_t GetTrackObjectId() const { return m_trackObjectId; }
    CSeqMemoIfc* GetMemo() const { return m_pMemo; }
    void SetAbsoluteTime(std::uint32_t fields) { m_absoluteTime = fields; }
    void SetExit(CSequenceObject* exit) { m_pExit = exit; }
    const CSequenceObject* Exit() const { return m_pExit; }

    // Reads one element record, or gives null at the end of the list (the stream stays good) and at a code
    // it does not know (the stream goes bad).
    static CSequenceObject* Build(CSeqMemoIfc* memo, CInputStream& stream);
    static COutputStream& DevNull();
    static void ResetCutoff() { s_cutoff = 0.0; }

    // The kind codes that old files store instead of type codes, translated; 0 for none.
    static std::uint8_t TypeFromOldKind(std::uint32_t kind);
    // By the panel's kind code: the type code that it stands for in files before version 1.3.
    static const std::uint8_t m_seqObjTypeTab[24];

protected:
    // Scales one duration by the memory's factor. `base` is the unscaled value: 0 when none is kept,
    // kUndetermined when it is still to be taken from `current`. With `carry` the truncated parts add up.
    void _Rescale(std::uint32_t& base, std::uint32_t& current, std::uint8_t carry);

    // Whether the element's operations trace their names.
    bool TracesCalls() const { return m_debugLevel > 1 && (m_debugMask & 0x1000) != 0; }
    void TraceCall(const char* signature) const;

    // The name buffer that every element's GetName formats into: valid until the next call.
    static char s_buffer[20];

    std::uint32_t m_trackObjectId = 0;
    std::uint16_t m_state = STOPPED;
    CSeqMemoIfc* m_pMemo = nullptr;
    CSequenceObject* m_pPrev = nullptr;
    CSequenceObject* m_pNext = nullptr;
    // Only at the two ends of a nested list: the extern sequence that plays the list. Leaving the list goes
    // to what stands beside that element at the time, so that edits of the outer list never leave an exit
    // on an element that moved or went away.
    CSequenceObject* m_pExit = nullptr;
    std::uint32_t m_absoluteTime = 0;  // fields from the sequence's start

private:
    friend class CElementPlaces;
    // The run of the chain's places that the element belongs to; null while it stands alone.
    CElementPlaces::Run* m_pRun = nullptr;
    bool m_loopMarker = false;  // counted among its run's loop markers

    static std::uint32_t NextObjectIds();

    static inline std::uint32_t s_objectid = 0;
    static inline double s_cutoff = 0.0;
};

}  // namespace mixer
