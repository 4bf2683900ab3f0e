// A timeline of memory tracks: what a register holds when it is more than a snapshot or one sequence, what
// the edit-list editor edits, and what a memory's player plays. Each track is a sequence bound to one part of
// a bank's mix description: the timeline's own small tree holds a reference into the bank tree for each
// track, and ConsolidateTracks keeps references and tracks in step. A basic timeline has one track that
// refers to the whole bank, and is stored as that sequence, so plain sequences and snapshots load into a
// timeline and back unchanged. Timelines are memory objects, so registers read and write them; the memory
// also makes empty ones as containers when it copies and checks registers.
//
// No lock of its own: the command task, the periodic task and the editor's task all call it under the video
// lock, which also guards the list of live timelines and the class-wide counters.
#pragma once

#include "mixer/base/containers/address_index.h"
#include "mixer/base/containers/static_node.h"
#include "mixer/base/math/fixpoint.h"
#include "mixer/recall/memories/contents/memo_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/sequences/play_direction.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mixer {

class CAtlEditResponder;
class CFieldSlices;
class CSeqMemoIfc;
class CMixDescrPtr;
class CMixDescrReference;
class CSeqKeyframe;
class CSequence;
class CSequenceClient;
class CSequenceObject;
class CTrackDataResponse;
class CTrackDataSubscriptionRegistry;

class CAdvancedTimeline : public CStaticNode, public CMemoObject
{
public:
    using CStaticNode::operator new;
    using CStaticNode::operator delete;

    // The tag in front of the record of a timeline that is not basic.
    static constexpr std::uint32_t kRecordTag = 0xB41CAFF0;
    static constexpr std::size_t kNameSize = 9;  // eight characters and the terminator

    // The memory's own timelines pass edit 0, no name, tree 0xFFFFFFFF and no path; the player names its own
    // after the memory; the editor's edit start passes edit 1.
    CAdvancedTimeline(CSeqMemoIfc* memo, std::uint8_t edit, const char* name, std::uint32_t treeId,
                      const char* path);
    CAdvancedTimeline(const CAdvancedTimeline&) = delete;
    CAdvancedTimeline& operator=(const CAdvancedTimeline&) = delete;
    ~CAdvancedTimeline() override;

    // --- the player
    void Attach(CSequenceClient& client);
    void Detach(CSequenceClient& client);
    bool AttachedToClient() const { return m_pClient != nullptr; }
    CSeqMemoIfc* GetMemo() const { return m_pMemo; }

    // --- tracks
    int NumberOfTracks() const { return m_numberOfTracks; }
    int GetCurrentTrackIndex() const { return m_currentTrack; }
    // -1 is the current track; null outside the tracks. The non-const form makes a missing track.
    CSequence* GetTrack(int n);
    const CSequence* GetTrack(int n) const;
    void RemoveTrack(int n);
    void RemoveTracks();
    void ConsolidateTracks();
    // A timeline that the editor left without a track gets one empty track over the whole bank.
    void KeepATrack();
    CSequence* GetTrackByTrackId(std::uint32_t id);
    const CSequence* GetTrackByTrackId(std::uint32_t id) const;

    // --- identity
    std::uint32_t GetAtlId() const { return m_atlNode.TrackId(); }
    bool AtlId(std::uint32_t id) const { return GetAtlId() == id; }
    // Only the editor's own timelines may be stopped, and with that deleted.
    bool AllowEditStop() const;
    const char* GetTimelineName() const { return m_pTimelineName.data(); }
    const char* GetMixerName() const { return m_pMixerName.data(); }
    CMixDescrObject& GetAtlNode() { return m_atlNode; }
    static CAdvancedTimeline* GetAtlByAtlId(std::uint32_t id);
    // The timeline whose own tree holds the node, its references not followed; null when none does.
    static CAdvancedTimeline* OwnerOf(const CMixDescrNode* node);
    // The same for the node that the cursor stands on, found through the path that led the cursor there.
    static CAdvancedTimeline* OwnerOf(const CMixDescrPtr& cursor);
    // The timeline that holds the track; null when none does.
    static CAdvancedTimeline* HolderOf(const CSequence* track);
    static CTrackDataSubscriptionRegistry* SubscriptionRegistry();
    // What a request on the timeline's tracks in slices holds still in the gaps: the memory that edits or
    // plays it, else the timeline itself. For 0xFFFFFFFF, or an id of no timeline, null: each timeline then
    // goes in slices of its own.
    static const void* SlicesSubject(std::uint32_t atlId);
    const void* SlicesSubject() const;
    // What a read of the data or details of the timeline's tracks in slices names instead: the timeline
    // itself, which no field's work changes, so that the memory that plays it goes on in the gaps, between
    // two tracks and inside a long one. Null as above.
    static const void* ReadSubject(std::uint32_t atlId);
    const void* ReadSubject() const { return this; }
    // The memory that plays the timeline, whose play may take the stop behind the first keyframe out of a
    // track; null when no memory holds it.
    const void* PlaySubject() const { return m_pMemo; }
    // For a read in slices of the tracks named (0xFFFFFFFF: every track) that is about to start: the only
    // change that play makes to a list is to take out the stop it put behind the first keyframe, when it
    // passes there. So that the read answers what a read in one piece at its start would, the memory that
    // plays the timeline waits in the gaps until the read has answered such a stop, where the read is to
    // meet it; the read tells each element that it has answered, and the stop of each track that it is done
    // with (`CFieldSlices::Reached`). The second form is for a read of one id of this timeline (`node` the
    // node it names, where known): the stop where it holds the play for it, for the read to let go when it is
    // done, else null.
    static void HoldPlayForRead(std::uint32_t atlId, const std::vector<std::uint32_t>& trackIds);
    const CSequenceObject* HoldPlayForRead(std::uint32_t trackId, CMixDescrNode* node) const;
    // The track that holds play's stop, while a request is in slices and a memory holds the timeline.
    const CSequence* PlayStopTrack() const;
    // The id of the node of the own tree that carries the track; 0xFFFFFFFF for none.
    std::uint32_t CarrierId(const CSequence& track) const;
    // Whether the track-tree edits may add a child to the tree of that timeline.
    static bool _TrackCanAddChild(std::uint32_t atlId, std::uint32_t unused, std::uint32_t trackId);

    bool IsBasicTimeline() const;
    bool IsSnapshot() const;
    // With `slices`, the look at each of a big edit list's tracks counts into the request that prepares its
    // play, at the scale of its resets.
    bool HasKeyframes(CFieldSlices* slices = nullptr) const;

    // --- the memory object
    std::uint8_t Type() const override;
    bool IsEmpty() const override;
    void SetNames(const char* shortName, const char* normName, const char* longName,
                  const char* text) override;
    void GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                  char* longName, std::size_t longSize, char* text, std::size_t textSize) const override;
    void Delete() override;
    void Init() override;
    int Check(std::uint8_t mode) override;
    bool Contains(const CMemoObject* other) const override;
    // Banks 0 to 3, 255 any other memory. 0 on success, -1 when the target bank has no tree.
    int Transfer(std::uint8_t fromBank, std::uint8_t toBank, std::uint8_t remove,
                 std::uint32_t value) override;
    // Appends the path rewritten for the other bank to `newPath`.
    void TransferPathName(std::uint8_t fromBank, std::uint8_t toBank, const char* oldPath,
                          char* newPath) const;
    int Read(CInputStream& stream) override;
    int Write(COutputStream& stream) const override;

    // --- playback
    // The resets of a big edit list's tracks that make one slice of the request that prepares its play: a
    // reset looks its part of the bank's tree up by its path and marks it, about a microsecond.
    static constexpr int kTracksResetPerSlice = 1000;
    // The tracks whose look for keyframes costs about one reset.
    static constexpr int kTracksLookedAtPerReset = 4;
    void Reset(CSeqMemoIfc* memo, EPlayDirection direction);
    std::uint32_t Eot() const;
    // One step of every track, following the track cursors: the memory's timeline mode.
    int Play(CSeqMemoIfc* memo, std::uint8_t mode);
    // Where a track's video stands short of its cursor, still catching up over the fields, brings it there
    // in one step: a request of the editor or of the memory must not act on a picture on the way.
    void CompleteFollow();
    // The same for every timeline.
    static void CompleteFollows();
    // For a request that moved the cursors of many tracks in slices: the follow of the moved cursors, which
    // the memory's next field would run over every track in one piece, goes on in the request's slices, the
    // memory standing still in the gaps as it does through the request. Nothing where the memory does not
    // follow the cursors of this timeline.
    void FollowInSlices(CFieldSlices& slices);
    // Every running track to a time; the or of the tracks' results.
    int Play(CSeqMemoIfc* memo, std::uint32_t ticks, CFixpoint fraction, std::uint32_t range,
             std::uint8_t mode, std::uint8_t flag);
    // Grants synchronisation units to every track but the master track 0.
    void SyncContinue(int ticks);
    void ModifyAllKeyframes(CSeqMemoIfc* memo, std::uint8_t mode, const CSeqKeyframe* from,
                            const CSeqKeyframe* to, std::uint32_t transitionTime, std::uint32_t holdTime,
                            std::uint16_t startIndex, std::uint16_t stopIndex, std::uint8_t transitionType);

    // --- track editing: each answers through the responder, which may be null
    CAdvancedTimeline& TrackDataRequest(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mode,
                                        std::uint32_t w1, std::uint32_t w2, std::uint32_t w3,
                                        std::uint32_t w4, CAtlEditResponder* responder);
    CAdvancedTimeline& TrackObjectDetails(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t objectId,
                                          CAtlEditResponder* responder);
    CAdvancedTimeline& TrackInsertLoop(std::uint32_t atlId, std::uint32_t loopCount, std::uint32_t trackId,
                                       std::uint32_t firstObjectId, std::uint32_t lastObjectId,
                                       CAtlEditResponder* responder);
    CAdvancedTimeline& TrackInsert(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t first,
                                   std::uint8_t type, std::uint32_t value, std::uint8_t insertMode,
                                   std::uint32_t holdTime, CAtlEditResponder* responder);
    CAdvancedTimeline& TrackDeleteObject(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t deleteMode,
                                         std::uint32_t objectId, CAtlEditResponder* responder);
    CAdvancedTimeline& TrackClipRange(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t clipMode,
                                      std::uint32_t firstObjectId, std::uint32_t lastObjectId,
                                      std::uint32_t startTime, std::uint32_t endTime,
                                      CAtlEditResponder* responder);
    CAdvancedTimeline& TrackInsertClipboard(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t value,
                                            CAtlEditResponder* responder);
    CAdvancedTimeline& TrackKeyframeUpdate(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t source,
                                           std::uint32_t target, CAtlEditResponder* responder);
    CAdvancedTimeline& TrackObjectModify(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t objectId,
                                         std::uint32_t value, CAtlEditResponder* responder);
    CAdvancedTimeline& TrackTransitionModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                             std::uint8_t type, std::uint32_t duration, std::uint32_t startId,
                                             std::uint32_t endId, std::uint32_t startTime,
                                             std::uint32_t endTime, int count, std::uint32_t* parameters,
                                             CAtlEditResponder* responder);
    CAdvancedTimeline& TrackKeyframeModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                           std::uint32_t hold, std::uint32_t startId, std::uint32_t endId,
                                           std::uint32_t startTime, std::uint32_t endTime, int length,
                                           std::uint8_t* data, CAtlEditResponder* responder);
    CAdvancedTimeline& SetCursor(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t cursorTime,
                                 std::uint32_t objectId, std::uint8_t updateVideo,
                                 CAtlEditResponder* responder);
    CAdvancedTimeline& TrackSnapCursor(std::uint32_t atlId, std::uint32_t trackId,
                                       CAtlEditResponder* responder);
    CAdvancedTimeline& ConsolidateCursorPositions();
    CAdvancedTimeline& AtlTapeMotion(std::uint32_t atlId, std::uint8_t motion, std::int16_t speed,
                                     CAtlEditResponder* responder);
    CAdvancedTimeline& AtlTapePreset(std::uint32_t atlId, std::uint8_t operation, std::uint32_t value,
                                     CAtlEditResponder* responder);

    // --- the requests, by atl id; 0xFFFFFFFF serves every timeline where the request allows it
    static void _TrackDataRequest(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mode,
                                  std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4,
                                  CAtlEditResponder* responder);
    static void _TrackObjectDetails(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t objectId,
                                    CAtlEditResponder* responder);
    static void _TrackInsertLoop(std::uint32_t atlId, std::uint32_t loopCount, std::uint32_t trackId,
                                 std::uint32_t firstObjectId, std::uint32_t lastObjectId,
                                 CAtlEditResponder* responder);
    static void _TrackInsertObject(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t first,
                                   std::uint8_t type, std::uint32_t value, CAtlEditResponder* responder);
    static void _TrackInsertKeyframe(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t first,
                                     std::uint8_t transitionType, std::uint32_t value, std::uint32_t holdTime,
                                     CAtlEditResponder* responder);
    static void _TrackDeleteObject(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t deleteMode,
                                   std::uint32_t objectId, CAtlEditResponder* responder);
    static void _TrackClipRange(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t clipMode,
                                std::uint32_t firstObjectId, std::uint32_t lastObjectId,
                                std::uint32_t startTime, std::uint32_t endTime, CAtlEditResponder* responder);
    static void _TrackInsertClipboard(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t value,
                                      CAtlEditResponder* responder);
    static void _TrackKeyframeUpdate(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t source,
                                     std::uint32_t target, CAtlEditResponder* responder);
    static void _TrackObjectModify(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t objectId,
                                   std::uint32_t value, CAtlEditResponder* responder);
    static void _TrackTransitionModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                       std::uint8_t type, std::uint32_t duration, std::uint32_t startId,
                                       std::uint32_t endId, std::uint32_t startTime, std::uint32_t endTime,
                                       int count, std::uint32_t* parameters, CAtlEditResponder* responder);
    static void _TrackKeyframeModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                     std::uint32_t hold, std::uint32_t startId, std::uint32_t endId,
                                     std::uint32_t startTime, std::uint32_t endTime, int length,
                                     std::uint8_t* data, CAtlEditResponder* responder);
    static void _AtlCursor(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t cursorTime,
                           std::uint32_t objectId, std::uint8_t updateVideo, CAtlEditResponder* responder);
    static void _TrackSnapCursor(std::uint32_t atlId, std::uint32_t trackId, CAtlEditResponder* responder);
    static void _AtlEditStart(std::uint8_t cd, std::uint8_t co, std::uint8_t reg, std::uint32_t treeId,
                              const char* name, CAtlEditResponder* responder);
    static void _AtlEditStop(std::uint32_t atlId, CAtlEditResponder* responder);
    static void _AtlTapeMotion(std::uint32_t atlId, std::uint8_t motion, std::int16_t speed,
                               CAtlEditResponder* responder);
    static void _AtlTapePreset(std::uint32_t atlId, std::uint8_t operation, std::uint32_t value,
                               CAtlEditResponder* responder);

    // For the tests: the live timelines in the order they were made.
    static const std::vector<CAdvancedTimeline*>& Timelines();

private:
    // What a track operation accepts, and what follows it.
    struct TrackWalk
    {
        bool everyTrack = true;     // 0xFFFFFFFF walks every track
        bool groups = true;         // the id of a node above tracks walks its tracks
        bool editMarked = false;    // in such walks only the tracks with the edit flag
        bool videoTracks = false;   // in such walks only the tracks that update the video
        bool unknownAlways = true;  // error 4 also when the request went to every timeline
        bool consolidate = false;   // the cursors of all video tracks are brought together afterwards
    };
    // Serves the tracks the id names; `serve` gets the track's node and its sequence.
    template <typename Serve>
    CAdvancedTimeline& ForTracks(std::uint32_t atlId, std::uint32_t trackId, CAtlEditResponder* responder,
                                 const TrackWalk& walk, Serve&& serve);
    // The common answer of an edit: the data to the requester and the subscribers, then the cursor.
    void Answer(std::uint32_t atlId, CMixDescrNode& node, CSequence& track,
                const CTrackDataResponse& response, CAtlEditResponder* responder, bool cursor);
    void AnswerCursor(std::uint32_t atlId, const CMixDescrNode& node, const CSequence& track,
                      CAtlEditResponder* responder);
    // One follow step of every track, each followed track counted into `slices` where given.
    void FollowTracks(CSeqMemoIfc* memo, std::uint8_t mode, CFieldSlices* slices);
    // Applies a cursor time to every track that updates the video.
    void SpreadCursor(std::uint32_t atlId, std::uint32_t cursorTime, CAtlEditResponder* responder);

    // A track made or found anew, attached to the client and its reference, with a fresh timeline id.
    void AttachTrack(int index, CMixDescrNode& reference, CMixDescrPtr& cursor);
    // The parts of ConsolidateTracks.
    struct BankPlaces;
    struct Consolidation;
    // Where the track that the reference now carries stands among the consolidation's, if it has one.
    std::size_t AttachTrackFor(CMixDescrReference& reference, CMixDescrPtr& cursor, Consolidation& work);
    // The lowest index of a track of the path, or -1.
    int TrackOfPath(const char* path, Consolidation& work);
    int AddTrackFor(const char* path, const CMixDescrPtr& found, Consolidation& work);
    // The existing track below `index` whose path is the longest start of `path`, the lowest index among
    // equals; -1 for none.
    int ParentTrackOf(const char* path, int index, Consolidation& work);
    // `held` is where the reference's track stands among the consolidation's.
    void ClaimAttachedTrack(CMixDescrReference& reference, CMixDescrPtr& cursor, std::size_t held,
                            Consolidation& work);
    void RemoveTracks(const std::vector<CSequence*>& unclaimed);
    // Track `index` goes, and with it its entry in the index of the tracks.
    void DropTrack(std::size_t index);
    // Whether the track is one of this timeline's.
    bool HoldsTrack(const CSequence* track) const;
    void LetOwnTracksGo(CMixDescrNode* node);
    // The track that the node carries when it is one of this timeline's, else null. A list of children that
    // the trees of two timelines show holds the references of both: each acts on its own tracks only.
    CSequence* OwnTrack(CMixDescrNode& node) const;
    // Whether the track is another timeline's.
    bool AnothersTrack(const CSequence* track) const;
    // The first node of the own tree but `except` that carries the track.
    CMixDescrNode* CarrierOf(const CSequence& track, const CMixDescrNode& except, Consolidation& work);
    // The references of the own tree go, and with them whatever other trees held of them.
    void DeleteOwnReferences();
    // What the timeline's delete undoes: the player lets go (the memory ends its edit), the timeline leaves
    // the list, its tree and its tracks go. An edit's end does it in slices before the delete; where its task
    // went in a gap, the delete finishes what is left, in one piece.
    void TakeApart();
    // Back in the list of timelines, if a take apart cut off had already let it go there.
    void StayAmongTheEdits();
    // The tracks from `first` on go, and the count ends before them.
    void RemoveTracksFrom(int first);
    void DetachFromCarriers(std::vector<CSequence*> tracks);
    void PrepareTrack0();
    // Track 0, the only one, carried by a new reference to the whole bank.
    void AppendBankTrack(bool empty);
    std::uint32_t NextTlid();
    // The mixer name for a bank: 0 the program/preset bank, 1 to 3 the banks, anything else the whole mixer.
    static void MixerNameOf(std::uint8_t bank, std::array<char, kNameSize>& name);

    CSeqMemoIfc* m_pMemo = nullptr;
    CSequenceClient* m_pClient = nullptr;
    std::array<char, kNameSize> m_pTimelineName{};
    std::array<char, kNameSize> m_pMixerName{};
    CMixDescrObject m_atlNode;
    std::vector<std::unique_ptr<CSequence>> m_tracks;
    // Where each track of m_tracks stands: kept with every change of m_tracks, so that whether a track is
    // this timeline's costs the same however many tracks it has.
    TAddressIndex<CSequence> m_trackIndex;
    // Counts the changes of m_tracks: a track made, gone or moved to another index.
    std::uint64_t m_trackChanges = 0;
    // The lowest index of each track's path, kept from one consolidation to the next while no track and no
    // path has changed since, so that a consolidation for one new reference looks its path up where it would
    // compare the path of every track. A consolidation keeps it up to date with the tracks that it adds.
    struct PathIndex
    {
        std::unordered_map<std::string_view, int> lowest;
        std::uint64_t pathChanges = 0;
        std::uint64_t trackChanges = 0;
        int tracks = -1;
    };
    PathIndex m_pathIndex;
    bool PathIndexHolds() const;
    // The index holds the tracks as they stand now.
    void PathIndexTaken();
    int m_numberOfTracks = 1;
    int m_currentTrack = 0;
    std::uint32_t m_cursorTc = 0;
    std::uint8_t m_playEnabled = 1;
    std::uint8_t m_cursorTraced = 1;
    // Inside the step that follows the track cursors.
    std::uint8_t m_following = 0;
    // The last follow step found no track with a follow to do, and the count of cursor changes then.
    bool m_followsNone = false;
    std::uint64_t m_followsNoneAt = 0;
    std::uint8_t m_tapeMotion = 0;
    std::int16_t m_tapeSpeed = 0;  // 256 is normal speed forward
    std::uint32_t m_tapePosition = 0;
    std::uint32_t m_presetIn = 0;
    std::uint32_t m_presetOut = 0;
    bool m_takenApart = false;
    bool m_takingApart = false;

    static std::uint32_t sTimelineNumber;
    // Timeline ids of tracks: one counter for every timeline, so no two live timelines share one.
    static std::uint32_t s_lastTlid;
};

}  // namespace mixer
