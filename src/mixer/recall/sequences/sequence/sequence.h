// The content of a memory register that holds a sequence, the track of a timeline and the body of an extern
// sequence: a doubly linked list of elements, bound to a subtree of the mix description by a path and a
// timeline id. A list of nothing but one keyframe in a fixed shape is a snapshot, stored as the keyframe
// alone. The play engine, the edit cursor and the track edits work on the same list. Called under the video
// lock.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/base/math/fixpoint.h"
#include "mixer/recall/memories/contents/memo_object.h"
#include "mixer/recall/sequences/play_direction.h"
#include "mixer/recall/sequences/sequence/cursor_changes.h"

#include <cstdint>

namespace mixer {

class CInputStream;
class CMemoObject;
class CMixDescrNode;
class CMixDescrPtr;
class COutputStream;
class CSeqKeyframe;
class CSeqMemoIfc;
class CSequenceClient;
class CSequenceObject;
class CTrackDataResponse;
struct TSequenceObject;

// The file types of memory files that hold a sequence.
namespace SeqFileType {
inline constexpr int Snapshot = 1;
inline constexpr int Sequence = 2;
inline constexpr int Timeline = 3;
}  // namespace SeqFileType

// Whether a path names nodes only: '/', '_', the space of the misc groups' names, digits and ASCII letters.
bool IsValidPathName(const char* path);

class CSequence : public CStaticNode, public CMemoObject
{
public:
    // The path that a sequence without a valid one is given.
    static constexpr const char* kDefaultPath = "/JX48";
    // A time or duration that is not known in advance.
    static constexpr std::uint32_t kEndless = 0xFFFFFFFF;
    // The window of a follow step, in ticks.
    static constexpr std::uint32_t kFollowWindow = 100;
    // A follow of the editor's cursor runs at most this many elements in one field, about half a millisecond
    // of keyframes of a bank: a cursor moved far along a long track is caught up with over the next fields.
    static constexpr int kFollowElementsPerField = 64;
    // The direction that stands for the present one in ControlPlayDirection.
    static constexpr EPlayDirection kEffectiveDirection = static_cast<EPlayDirection>(255);

    explicit CSequence(CSeqMemoIfc* memo);
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;
    ~CSequence() override;

    using CStaticNode::operator new;
    using CStaticNode::operator delete;

    // --- register content
    int Read(CInputStream& stream) override;
    virtual int Read(CSeqMemoIfc* memo, CInputStream& stream);
    // A register of the snapshot shape is stored as its keyframe alone; any other list as the whole record.
    int Write(COutputStream& stream) const override;
    // The whole sequence record whatever the shape: a track of a timeline file, which is always read back as
    // one.
    int WriteRecord(COutputStream& stream) const;
    // 1 for the snapshot shape, 2 otherwise.
    std::uint8_t Type() const override;
    bool IsEmpty() const override;
    int Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                 std::uint32_t memoId) override;
    // A snapshot keeps its names in its keyframe.
    void GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                  char* longName, std::size_t longSize, char* text, std::size_t textSize) const override;
    void SetNames(const char* shortName, const char* normName, const char* longName,
                  const char* text) override;
    // Deletes every element and unbinds the subtree.
    void Delete() override;
    int Check(std::uint8_t flag) override;
    bool Contains(const CMemoObject* object) const override;
    bool MayBeContained() const override { return true; }
    // An empty sequence: a start and an end symbol.
    virtual void Init(CSeqMemoIfc* memo);
    using CMemoObject::Init;

    // --- list
    bool IsSnapshot() const;
    // n from 0 counts keyframes from the front, n from -1 from the back.
    CSequenceObject* GetKeyframe(int n) const;
    CSequenceObject* GetTransition(int n) const;
    CSequenceObject* GetFirstTransition() const;
    // The first transition that changes the picture as forward play runs it: a cut that leaves its keyframe
    // to another transition ahead of it is passed over.
    CSequenceObject* GetFirstChangingTransition() const;
    CSequenceObject* GetLastTransition() const;
    CSequenceObject* GetFirstObject() const { return m_pFirstObject; }
    CSequenceObject* GetLastObject() const { return m_pLastObject; }
    CSequenceObject* GetActualObject() const { return m_pCurrentObject; }
    CSequenceObject* GetCursorObject() const { return m_pCursorObject; }
    std::uint16_t GetNumObjects() const { return m_numObjects; }
    // The place of an element in the list, or -1.
    int IndexOf(const CSequenceObject* element) const;
    int GetFirstKeyframeIndex() const { return IndexOf(GetKeyframe(0)); }
    int GetLastKeyframeIndex() const { return IndexOf(GetKeyframe(-1)); }
    // The place of the last element, plus one.
    int GetNumberOfObjects() const { return IndexOf(m_pLastObject) + 1; }

    // Null is ignored; the first element also becomes the cursor.
    void Append(CSequenceObject* element);
    // Copies the keyframe at the cursor into `out`; -1 when there is none.
    int GetActualKeyframe(CSeqKeyframe* out);
    void ModifyAllKeyframes(CSeqMemoIfc* memo, std::uint8_t what, const CSeqKeyframe* from,
                            const CSeqKeyframe* to, std::uint32_t transitionTime, std::uint32_t holdTime,
                            std::uint16_t start, std::uint16_t stop, std::uint8_t transitionType);
    // Appends to `dest` what each element gives for the subtree, and pairs the loops of the copy.
    void CopyTrack(CSeqMemoIfc* memo, CSequence& dest, const CMixDescrPtr& subtree) const;
    // What the play and the cursors hold of an element that leaves the list: play forgets it, and whatever
    // it plays as an extern sequence.
    void ForgetElement(const CSequenceObject* gone);
    // Moves every pointer of the sequence from an element that another took the place of (a transition of
    // another curve) to the new one. `old` is compared only: it may be freed already.
    void ReplaceElement(const CSequenceObject* old, CSequenceObject* replacement);
    void Synchronize(std::uint8_t on) { m_synchronize = on; }
    void SyncContinue(int units);

    // --- the bound subtree
    std::uint32_t Tlid() const { return m_tlid; }
    const char* GetPathName() const;
    bool HasPathName(const char* path) const;
    int ParentPathLength(const char* path) const;
    void SetPathName(const char* name, const char* prefix);
    // Counts every change of any track's path: an index of the paths of tracks, kept by their owner, who
    // sees each of them come and go, holds while the count stays.
    static std::uint64_t PathChanges() { return s_pathChanges; }
    void SetTlid(std::uint32_t tlid);
    void Attach(CSequenceClient& client);
    void Detach(CSequenceClient& client);
    void AttachTrack(CMixDescrNode& node);
    void DetachTrack();
    void AttachTree(std::uint8_t force);
    void DetachTree(std::uint8_t clear);
    CSequenceClient* Client() const { return m_pClient; }
    std::uint32_t TrackId() const { return m_trackId; }
    // How many references may carry the sequence: one more for each that takes it, one less for each that
    // lets it go. A reference that goes while it carries the sequence leaves the count high, never low, so
    // that no reference carries a sequence whose count is nought.
    void Carried() { ++m_carriers; }
    void NoLongerCarried() { m_carriers -= m_carriers > 0 ? 1 : 0; }
    bool MayBeCarried() const { return m_carriers > 0; }

    // --- reports to the client; nothing without one
    void NumSeqObjects();
    // The element count, the place of the edit cursor and the length, all told again: for a change that
    // reached the list from outside the edit operations, which tell each of their own.
    void TellElements(CSeqMemoIfc* memo);
    void TotalTime(std::uint32_t fields);
    // `element` is the one at `index`, or null where it is not at hand.
    void CursorIndex(int index, CSequenceObject* element = nullptr);
    void CursorTime(std::uint32_t fields);
    void TapeTime(std::uint32_t fields);
    void InsideLoop(std::uint8_t inside);
    void StopSequencePlay(std::uint8_t keep);

    // --- play (sequence_play.cpp)
    CSequenceObject* Reset(CSeqMemoIfc* memo, EPlayDirection direction, std::uint32_t tlid,
                           std::uint8_t attach);
    // Fields; kEndless when strict and any duration is not known. `timeless`, where given, counts no time.
    std::uint32_t GetDuration(CSeqMemoIfc* memo, std::uint8_t strict,
                              const CSequenceObject* timeless = nullptr);
    std::uint32_t UpdateTotalTime(CSeqMemoIfc* memo);
    // One step to a relative time. 1 when the step ended because the track asked for synchronisation.
    int Play(CSeqMemoIfc* memo, std::uint32_t relTick, CFixpoint relFrac, std::uint32_t window, int mode,
             int tickOffset, CSequenceObject* stopAt, std::uint8_t stopAtKeyframe);
    // One step that follows the track cursor.
    int Play(CSeqMemoIfc* memo, int mode, std::uint8_t forced);
    CSequenceObject* PlayAdvance(CSeqMemoIfc* memo, std::uint32_t ticks, std::uint8_t keep);
    int Continue(CSeqMemoIfc* memo);
    bool Stopped() const;
    bool ControlPlayDirection(CSeqMemoIfc* memo, std::uint32_t& relTick, CFixpoint& relFrac, int mode,
                              EPlayDirection direction);
    CSequence& ControlPlayDirection(CSeqMemoIfc* memo, int mode, EPlayDirection direction);
    int TimecodeDirection() const;
    std::uint32_t Eot() const { return m_totalTime; }
    std::uint32_t Eot(std::uint8_t next, std::uint8_t restore);
    void StopAtFirstKeyframe(CSeqMemoIfc* memo, EPlayDirection direction);
    // Whether the list holds the stop that play put behind the first keyframe, which play takes out again
    // when it passes there: the one change that play makes to a track's list.
    bool HoldsPlayStop() const { return m_pFirstKeyframeStop != nullptr; }
    const CSequenceObject* FirstKeyframeStop() const { return m_pFirstKeyframeStop; }
    bool IsPlayingFirstZeroTransition() const;
    // Whether the play has come to a transition or a keyframe since it began.
    bool HasPlayedAnElement() const { return m_pFirstPlayed != nullptr; }
    int TapeSpeed() const;
    void PlayOffset(int fields);
    std::uint32_t PlayLength() const { return m_playLength; }
    void SetPlayLength(std::uint32_t fields) { m_playLength = fields; }
    std::uint32_t PlayStartTick() const { return m_playStartTick; }
    void SetPlayStartTick(std::uint32_t tick) { m_playStartTick = tick; }
    EPlayDirection Direction() const { return m_direction; }
    bool Reversed() const { return m_reversed != 0; }
    std::int32_t CursorTimeFields() const { return static_cast<std::int32_t>(m_cursorTime); }
    // The part of a field beyond the cursor's whole fields, where play runs at a scale.
    CFixpoint CursorFraction() const { return m_cursorFrac; }
    void GetElapsedTime(std::uint32_t relTick, CFixpoint relFrac, int& ticks, CFixpoint& frac) const;
    void AdjustTransitionStartDelay(std::uint32_t relTick, CFixpoint relFrac);
    void AdjustTransitionDelay(std::uint32_t lag, std::uint32_t ticks, CFixpoint frac);

    // --- the edit cursor and element edits (sequence_cursor.cpp); 0 done, -1 refused
    void Empty();
    CSequenceObject* GetObject(int index) const;
    int GetObjectIndex(const CSequenceObject* element) const
    {
        return element == nullptr ? -1 : IndexOf(element);
    }
    int GetObjectIndex() const { return GetObjectIndex(m_pCursorObject); }
    CSequenceObject* GetPrevTransition() const;
    CSequenceObject* GetNextTransition() const;
    int SetCursor(int index);
    int SetCursor(CSequenceObject* element, std::uint8_t allowTransition, std::uint8_t keepEnd);
    int AdvanceCursor();
    int RecedeCursor();
    void UpdateCursorTime();
    int Insert(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t before, std::uint8_t restore,
               std::uint8_t purge);
    int Move(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t before);
    int InsertBeforeCursor(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t restore,
                           std::uint8_t purge);
    int InsertBehindCursor(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t restore,
                           std::uint8_t purge);
    int MoveBeforeCursor(CSeqMemoIfc* memo, CSequenceObject* element);
    int MoveBehindCursor(CSeqMemoIfc* memo, CSequenceObject* element);
    int RemoveObject(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t purge,
                     std::uint8_t allowTransition);
    int DeleteObject(CSeqMemoIfc* memo, int index, std::uint8_t purge);
    int DeleteObject(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t purge, std::uint8_t command,
                     std::uint8_t clipboard);
    int Paste(CSeqMemoIfc* memo, std::uint8_t clipboard, std::uint8_t purge);
    int InsertLoopEnd(CSeqMemoIfc* memo, CSequenceObject* loopEnd);
    void UpdateKeyframeNumbers();
    int NumberOfKeyframesBefore(int index) const;
    bool HasKeyframes() const;
    int PlayedKeyframes(int atMost) const;
    int PlayedKeyframeIndex(EPlayDirection from) const;
    CSequenceObject* GetPrevLoopBegin(std::uint8_t includeCursor) const;
    CSequenceObject* GetNextLoopEnd() const;
    bool IsInsideLoop() const { return GetNextLoopEnd() != nullptr; }

    // --- the track cursor; times in frames, -1 for none given
    int SetCursor(std::uint32_t time, std::uint32_t id);
    std::uint32_t GetTrackCursorTime(std::uint32_t id) const;
    CSequenceObject* GetTrackCursorObject() const { return m_pTrackCursorObject; }
    std::uint32_t GetTrackCursorObjectStartTime() const { return m_trackCursorObjectStart; }
    std::uint32_t GetTrackCursorTime() const { return m_trackCursorTime; }
    std::uint32_t GetCursorTc() const { return m_trackCursorTime; }
    // Whether play following the track cursor still stands short of it, and goes on in the next fields.
    bool FollowsBehindCursor() const { return m_followPending != 0; }
    // While set, a follow of the cursor runs all the way in one step, however many elements lie on the way.
    void FollowWhole(bool whole) { m_followWhole = whole ? 1 : 0; }
    CSequenceObject* TrackNextKeyframe(std::uint8_t setCursor, std::uint8_t transitions,
                                       std::uint8_t backward, std::uint8_t forward);
    std::uint8_t TrackUpdateVideo() const { return m_trackUpdateVideo; }
    CSequence& TrackUpdateVideo(std::uint8_t on);
    // Does nothing for a null sequence.
    static CSequence* DefineMemoView(CSequence* sequence, std::uint8_t on);
    std::uint8_t DefineMemoView() const { return m_defineMemoView; }

    // --- the panel's edit commands (sequence_modify.cpp)
    // The commands that file an element in a clipboard, as Modify and DeleteObject take them.
    static constexpr std::uint8_t SEQ_OBJ_OP_CUT = 5;
    static constexpr std::uint8_t SEQ_OBJ_OP_COPY = 6;

    int Modify(std::uint8_t operationMode, TSequenceObject& aSequenceObject, std::uint8_t insertBefore,
               CSeqMemoIfc* memo, std::uint32_t autoTime, std::uint8_t clipBoardIndex);
    int ChangeParameters(CSeqMemoIfc* memo, TSequenceObject& record, std::uint8_t changeData);

    // --- the editor's track operations (sequence_tracks.cpp); each answers the changed range
    CSequence& TrackDataRead(CTrackDataResponse& response, std::uint32_t startId, std::uint32_t endId,
                             std::uint32_t startTime, std::uint32_t endTime, std::uint8_t details);
    CSequence& TrackDataRequest(CTrackDataResponse& response, std::uint8_t kind, std::uint32_t startId,
                                std::uint32_t endId, std::uint32_t startTime, std::uint32_t endTime);
    CSequence& TrackObjectDetails(CTrackDataResponse& response, std::uint32_t id);
    CSequence& TrackInsertLoop(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint32_t count,
                               std::uint32_t firstId, std::uint32_t lastId);
    CSequence& TrackInsert(CSeqMemoIfc* memo, CTrackDataResponse* response, std::uint8_t ripple,
                           std::uint8_t type, std::uint32_t parameter, std::uint8_t mode, std::uint32_t hold);
    CSequence& TrackDeleteObject(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint8_t ripple,
                                 std::uint32_t id);
    CSequence& TrackClipRange(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint8_t mode,
                              std::uint32_t startId, std::uint32_t endId, std::uint32_t startTime,
                              std::uint32_t endTime);
    CSequence& TrackInsertClipboard(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint8_t ripple);
    // The chain that the last clip of a range took out of the track, held for its paste; null when empty.
    const CSequenceObject* TrackClipList() const { return m_pTrackClipList; }
    CSequence& TrackKeyframeUpdate(CTrackDataResponse& response, std::uint32_t sourceId,
                                   std::uint32_t targetId);
    CSequence& TrackObjectModify(CTrackDataResponse& response, std::uint32_t id, std::uint32_t value);
    CSequence& TrackTransitionModify(CTrackDataResponse& response, std::uint8_t mask, std::uint8_t type,
                                     std::uint32_t duration, std::uint32_t startId, std::uint32_t endId,
                                     std::uint32_t startTime, std::uint32_t endTime, int count,
                                     std::uint32_t* parameters);
    CSequence& TrackKeyframeModify(CTrackDataResponse& response, std::uint8_t mask, std::uint32_t hold,
                                   std::uint32_t startId, std::uint32_t endId, std::uint32_t startTime,
                                   std::uint32_t endTime, int length, std::uint8_t* data);
    CSequence& TrackSnapCursor(CTrackDataResponse& response);
    void TrackCleanup(CSeqMemoIfc* memo, CSequenceObject*& rangeStart, CSequenceObject*& rangeEnd);
    static void EmptyClipBoard(CSequenceObject*& chain);
    // The parts of a clip of a range of the track (sequence_tracks.cpp).
    void KeepTrackCursorOutOfCut(const CSequenceObject& element, std::uint32_t start, std::uint32_t head,
                                 std::uint32_t keepUpTo, CSequenceObject* wait);
    void ForgetCutElement(const CSequenceObject* element);
    // A time wait that the play stands in leaves, and `heir`, a time wait that starts `framesBefore`
    // earlier, keeps its time: the play goes on in the heir where it stood, so that what follows keeps its
    // track time. Nothing happens when the play stands elsewhere.
    void HandOverWait(const CSequenceObject* gone, CSequenceObject& heir, std::uint32_t framesBefore);
    // The time wait that the play stands in gives its time to an element that has played already: the play
    // goes on to the element behind it, due when the wait's time is up.
    void PassOverWait(CSequenceObject& gone);
    void StretchWaitOverClip(CSequenceObject& wait, const CSequenceObject* chain);
    void MoveTrackCursorOffEnd();

private:
    // The phases of one play step (sequence_play.cpp).
    struct PlayStep;
    // Why a step went no further before the current element.
    enum class PlayStop
    {
        None,
        Time,    // the element is not due
        Window,  // the step's time is up
    };
    bool BeginPlayStep(PlayStep& step);
    void TakeEndedWait(const PlayStep& step);
    PlayStop PlayStopBefore(const PlayStep& step) const;
    bool StartElement(PlayStep& step, CSequenceObject& element);
    void RunElement(PlayStep& step, CSequenceObject& element, bool& waitedBefore);
    void ExecuteElement(PlayStep& step, CSequenceObject& element);
    bool FinishElements(PlayStep& step, CSequenceObject*& element, bool waitedBefore);
    bool AdvancePastElement(PlayStep& step, CSequenceObject& element, bool waitedBefore);
    int EndPlayStep(const PlayStep& step);
    void HoldCursorAtStopKeyframe();

    void PlaceTrackCursor();
    void PrepareTrackCursor();
    // Stores the live state into a keyframe through the sequence's tree, when it has one.
    void StoreLive(CSequenceObject* keyframe);
    void RangeRead(CTrackDataResponse& response, const CSequenceObject* from, const CSequenceObject* to);
    void Purge();
    bool IsStopKeyframe(const CSequenceObject* element, std::uint8_t stopAtKeyframe) const;
    // The engine step of the follow step, up to the cursor element `object`.
    int FollowCursor(CSeqMemoIfc* memo, int mode, CSequenceObject* object);
    void StandWherePlayStands(CSeqMemoIfc* memo);
    // The frames of the elements between where play stood and the cursor's element, from the way that the
    // last field of a follow going on over fields measured: only the elements that play ran since are
    // walked again. False where that way does not lead from `prev` to `object`.
    bool FramesOnKnownWay(CSeqMemoIfc* memo, const CSequenceObject* prev, const CSequenceObject* object,
                          std::int64_t& between, bool& ahead) const;
    void ForgetFollowWay() { m_followWayFrom = nullptr; }
    // The transition rule and the americanized end step of the edit cursor.
    CSequenceObject* CursorRules(CSequenceObject* element, int& index, bool endStep,
                                 bool transitionRule) const;
    int PlaceEditCursor(CSequenceObject* element, int index);
    // Counts an element just linked in, puts the cursor on it (or past a transition before an element) and
    // purges what a restore left behind.
    int Inserted(CSeqMemoIfc* memo, CSequenceObject* element, bool pastTransition, bool purge);
    int InsertKeyframe(CSeqMemoIfc* memo, CSequenceObject* keyframe, std::uint8_t insertBefore,
                       std::uint32_t autoTime);
    int InsertKeyframeAmericanized(CSeqMemoIfc* memo, CSequenceObject* keyframe, std::uint8_t insertBefore,
                                   std::uint32_t autoTime);
    int InsertCommand(CSeqMemoIfc* memo, TSequenceObject& record, std::uint8_t insertBefore,
                      std::uint32_t autoTime, CSequenceObject* keyframe);
    int DeleteCommand(CSeqMemoIfc* memo, std::uint8_t command, TSequenceObject& record,
                      std::uint8_t clipboard);
    int PasteCommand(CSeqMemoIfc* memo, std::uint8_t insertBefore, std::uint32_t autoTime,
                     std::uint8_t clipboard);

private:
    void ReadElements(CSeqMemoIfc* memo, CInputStream& stream, int version);
    // Gives the first and last keyframes the state that the combined keyframe holds for both.
    void SpreadCombined(CSeqKeyframe& combined);
    void InsertDefaultTransition(CSeqMemoIfc* memo);
    void BringStartToFront();
    void DeleteElements();
    // The track holds no element, whose own elements are left to the caller.
    void ClearElements();
    void StorePath(const char* path);
    // Takes the element out of the list and out of every pointer of the sequence; gives its neighbour. The
    // count of elements is the caller's.
    CSequenceObject* UnlinkElement(CSequenceObject* element);
    // Counts `walks` walks along the whole list (to find an element's place, number the keyframes, add up
    // the times) into the request's slices: on a long track a few of them fill a slice.
    void CountWalks(CSeqMemoIfc* memo, int walks) const;
    // Unlinks and deletes the wait that StopAtFirstKeyframe linked in, if it is still there.
    void DropFirstKeyframeStop();

    CSeqMemoIfc* m_pMemo = nullptr;
    CSequenceClient* m_pClient = nullptr;
    CSequenceObject* m_pFirstObject = nullptr;
    CSequenceObject* m_pLastObject = nullptr;
    CSequenceObject* m_pCursorObject = nullptr;
    CSequenceObject* m_pCurrentObject = nullptr;
    CSequenceObject* m_pPrevStopKeyframe = nullptr;
    CSequenceObject* m_pNextStopKeyframe = nullptr;
    std::uint16_t m_numObjects = 0;
    char* m_pathName = nullptr;
    static inline std::uint64_t s_pathChanges = 0;
    std::uint32_t m_tlid = 0;  // 0 and 0xFFFFFFFF: none
    std::uint8_t m_treeAttached = 0;
    std::uint8_t m_treeAttachRequested = 0;
    std::uint8_t m_synchronize = 0;
    int m_syncCount = 0;
    std::uint32_t m_trackId = 0xFFFFFFFF;
    int m_carriers = 0;
    // What the field's follow of the track cursor looks at to tell whether it has work on this track.
    CursorWatched<CSequenceObject*> m_pTrackCursorObject = nullptr;
    CursorWatched<std::uint32_t> m_trackCursorObjectStart = 0;  // frames
    CursorWatched<std::uint32_t> m_trackCursorTime = 0;         // frames
    std::uint32_t m_trackPosition = 0;                          // frames
    CursorWatched<CSequenceObject*> m_pTrackPrevObject = nullptr;
    CursorWatched<std::uint32_t> m_trackPrevStart = 0;
    CursorWatched<std::uint32_t> m_trackPrevTime = 0;
    CursorWatched<std::uint8_t> m_trackUpdateVideo = 1;
    CursorWatched<std::uint8_t> m_defineMemoView = 1;
    CSequenceObject* m_pTrackClipList = nullptr;

    // Play state, in fields.
    std::uint32_t m_totalTime = 0;
    // Where the tape time stops at the ends of the track: the total, or, where the halt behind the first
    // keyframe alone leaves it open, the time of the other elements.
    std::uint32_t m_cursorEnd = 0;
    std::uint32_t m_playLength = 0;
    std::uint32_t m_playStartTick = 0xFFFFFFFF;
    std::uint32_t m_waitStartTick = 0;
    CSequenceObject* m_pFirstPlayed = nullptr;
    // The user wait that holds one run after its first keyframe: it belongs to that run and never to the
    // sequence, so it goes once it is passed and is never written.
    CSequenceObject* m_pFirstKeyframeStop = nullptr;
    std::uint32_t m_exeTick = 0;
    CFixpoint m_exeFrac;
    std::uint32_t m_delayTicks = 0;
    CFixpoint m_delayFrac;
    CFixpoint m_delayScale;
    std::uint8_t m_waitPending = 0;
    // The element whose Execute runs now, within a play step.
    CSequenceObject* m_pExecuting = nullptr;
    // The symbol that ends play in the play direction has run and play stands on it: the run is over.
    std::uint8_t m_playEnded = 0;
    // Play follows the editor's track cursor, which lays the track out flat: a loop's body stands there
    // once, so play passes the loop markers without going round.
    std::uint8_t m_followingCursor = 0;
    // A follow stopped at its field's share of elements short of the cursor: the next field goes on from
    // where play stands.
    CursorWatched<std::uint8_t> m_followPending = 0;
    // The field tick of the follow that ran last, and the elements that the follows of that field ran.
    std::uint32_t m_followTick = 0;
    int m_followedInField = 0;
    // A follow that must come all the way now, where a request waits for it.
    std::uint8_t m_followWhole = 0;
    // The way that the follow last measured: from the element that play stood on to the cursor's element,
    // ahead of it or behind it in the list, and the frames of the elements between the two. Kept only while
    // a follow goes on over the next fields, for the track as it was (its count of elements, the field).
    const CSequenceObject* m_followWayFrom = nullptr;
    const CSequenceObject* m_followWayTo = nullptr;
    std::int64_t m_followWayBetween = 0;
    bool m_followWayAhead = true;
    std::uint16_t m_followWayElements = 0;
    std::uint32_t m_followWayTick = 0;
    // The next stop keyframe is the one that play stands on, met again through a loop: it holds play only
    // once play has gone on from it.
    std::uint8_t m_leaveStopFirst = 0;
    EPlayDirection m_direction = PLAY_FORWARD;
    std::uint32_t m_lastRelTick = 0;
    CFixpoint m_lastRelFrac;
    std::uint8_t m_reversed = 0;
    std::uint32_t m_pivotTick = 0;
    CFixpoint m_pivotFrac;
    std::uint32_t m_cursorTime = 0;  // read as signed
    CFixpoint m_cursorFrac;
};

}  // namespace mixer
