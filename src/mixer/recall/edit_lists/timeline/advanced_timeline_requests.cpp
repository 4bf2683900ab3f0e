// The server side of the edit-list editor's track requests: an entry point finds the timeline by its atl id,
// the member operation finds the track or the group of tracks by track id in the timeline's own tree, hands
// the edit to the track's sequence, and answers through the responder: the changed part of the track, its
// cursor, or an error. Edit start and edit stop make and delete the timeline of a register being edited.
// Here are the entry points and the requests that edit a track; the reads and the cursors and tape have files
// of their own beside this one.
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/edit_lists/timeline/timeline_memo.h"
#include "mixer/recall/edit_lists/timeline/timeline_requests.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/transport/vtr_keywords.h"

#include <exception>

namespace mixer {
namespace {

using timeline_requests::Error;
using timeline_requests::Notify;
using timeline_tree::kNoId;
namespace DataMode = timeline_requests::DataMode;

// Stands for no memory only when cd, co and reg all hold it, as _AtlEditStart tests. With cd and
// co at 0xFF but reg at 2 the request still looks for a memory and fails if FindMemo gives none.
constexpr std::uint8_t kMemoryless = 0xFF;
// Goes to TrackInsert as its insertMode from _TrackInsertKeyframe, where type is then a transition
// type. _TrackInsertObject goes through the same member with mode 0, so the mode is what tells the
// two requests apart further down.
constexpr std::uint8_t kInsertKeyframeMode = 5;
// Both ends belong to the range: 1, 2 and 3 pass, while 0 and 4 are answered with
// WrongTransitionType.
constexpr std::uint8_t kFirstTransitionType = 1;
constexpr std::uint8_t kLastTransitionType = 3;

using timeline_tree::OwnTreeCursor;

// Serves the timeline of the id, or with 0xFFFFFFFF every one where the request allows it.
template <typename Call>
void ForTimelines(std::uint32_t atlId, CAtlEditResponder* responder, bool acceptAll, bool errorAfterAll,
                  Call&& call)
{
    // Without acceptAll the id 0xFFFFFFFF falls through to the lookup below and ends as
    // NoTimeline, so a request for one timeline cannot spread to the others by way of the reserved
    // id.
    if (atlId == kNoId && acceptAll) {
        // A copy: an answer may lead to a change of the list.
        const std::vector<CAdvancedTimeline*> timelines = CAdvancedTimeline::Timelines();
        for (CAdvancedTimeline* timeline : timelines) {
            // The callers' lambdas hand on atlId as the request gave it, not the id of this
            // timeline, so in a request for every timeline the messages built from atlId carry
            // 0xFFFFFFFF.
            call(*timeline);
        }
        // Sent once after the loop, not once for each timeline, and also when the list was empty.
        // With three timelines a tape request makes three calls and then one error answer.
        if (errorAfterAll) {
            Error(responder, atlId, kNoId, kNoId, AtlErrorCode::NoTimeline);
        }
        return;
    }
    // The reserved id is never looked up; it becomes null here and shares the error path of an id
    // that no timeline has.
    CAdvancedTimeline* timeline = atlId == kNoId ? nullptr : CAdvancedTimeline::GetAtlByAtlId(atlId);
    if (timeline == nullptr) {
        Error(responder, atlId, kNoId, kNoId, AtlErrorCode::NoTimeline);
        return;
    }
    call(*timeline);
}

}  // namespace

// Gives null when no memory is found at the address. The register is not part of the lookup;
// _AtlEditStart hands it to Attach afterwards.
CSeqMemoIfc* FindMemo(std::uint8_t cd, std::uint8_t co)
{
    const PVideoObject object = CDataBase::GetInstance()->GetVideoObject(_TCmdDestObj{cd, co}, 1);
    return object.TryAs<CSeqMemoIfc>();
}

// Null is a valid argument as well as a valid result: _AtlEditStart calls this for a timeline
// without a memory too, and the constructor then gets a null name for it.
const char* MemoName(const CSeqMemoIfc* memo)
{
    const CVideoObject* object = memo == nullptr ? nullptr : memo->AsVideoObject();
    return object == nullptr ? nullptr : object->GetName();
}

// Reads the cursor from the track at the moment of the call, so after an edit it must run when the
// track is already changed. The id sent is the node's own, which differs from the requested one
// when a group or every track was asked for.
void CAdvancedTimeline::AnswerCursor(std::uint32_t atlId, const CMixDescrNode& node, const CSequence& track,
                                     CAtlEditResponder* responder)
{
    // The cursor names the first track object of its element. An element that shows the editor no track
    // object (the master-track waits that stand for the ends and waits of a copied track) has no id that any
    // data answer names or any request can use: it is answered as no element, its times as they stand.
    const CSequenceObject* object = track.GetTrackCursorObject();
    // The object's id and its start time come from two separate calls on the track. Only the id
    // depends on the object being there, so the null test guards TrackObjectId alone and both
    // times are sent either way.
    CAtlEditResponder::AtlCursor(
        responder, CAtlCursor(atlId, node.TrackId(), object == nullptr ? kNoId : object->TrackObjectId(0),
                              track.GetTrackCursorObjectStartTime(), track.GetTrackCursorTime()));
}

// Common end of the edit requests. The caller has already let the track fill response; nothing
// here changes the track.
void CAdvancedTimeline::Answer(std::uint32_t atlId, CMixDescrNode& node, CSequence& track,
                               const CTrackDataResponse& response, CAtlEditResponder* responder, bool cursor)
{
    // The data goes out before the cursor, because the edit may have left the cursor on an element
    // whose id the editor learns only from this data.
    CAtlEditResponder::TrackDataResponse(responder, CTrackDataResponseMsg(atlId, response));
    // True for the edits that also ask ForTracks to consolidate, false for TrackInsertLoop and
    // TrackKeyframeUpdate. A new edit that can move the cursor or the element under it has to pass
    // true, or the editor keeps its old position.
    if (cursor) {
        AnswerCursor(atlId, node, track, responder);
    }
}

// loopCount stands before trackId here and in _TrackInsertLoop, unlike the other requests, where
// trackId follows atlId. All of these are 32-bit numbers, so a swapped pair compiles without a
// word.
CAdvancedTimeline& CAdvancedTimeline::TrackInsertLoop(std::uint32_t atlId, std::uint32_t loopCount,
                                                      std::uint32_t trackId, std::uint32_t firstObjectId,
                                                      std::uint32_t lastObjectId,
                                                      CAtlEditResponder* responder)
{
    // The only edit here that turns everyTrack off. Its entry point still takes 0xFFFFFFFF as the
    // timeline id, so the request can go to every timeline but names one track in each.
    return ForTracks(atlId, trackId, responder, {.everyTrack = false, .groups = false},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         // Built from the node's id, not from trackId, so that each answer names
                         // the track it is about even when one request reaches several. The other
                         // edits below do the same.
                         CTrackDataResponse response(node.TrackId());
                         track.TrackInsertLoop(m_pMemo, response, loopCount, firstObjectId, lastObjectId);
                         // Notify and Answer both work from the response that the track filled
                         // just before, so the edit has to stay ahead of the two. Notify also
                         // needs the cursor, the place of the node in the tree, which
                         // subscriptions are registered with.
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, false);
                     });
}

// Serves two entry points. For an object, insertMode and holdTime are both 0 and type is the
// object's; for a keyframe, type is a transition type already checked to be 1 to 3. The member
// does not check it again, so a new caller must do so itself.
CAdvancedTimeline& CAdvancedTimeline::TrackInsert(std::uint32_t atlId, std::uint32_t trackId,
                                                  std::uint8_t first, std::uint8_t type, std::uint32_t value,
                                                  std::uint8_t insertMode, std::uint32_t holdTime,
                                                  CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.editMarked = true, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         // m_pMemo can be null, as the timeline may have been made without a
                         // memory; the play code tests it for that reason. Of the edits here, the
                         // inserts, the delete and the clip hand it on, while the update and
                         // modify requests do without it.
                         track.TrackInsert(m_pMemo, &response, first, type, value, insertMode, holdTime);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

CAdvancedTimeline& CAdvancedTimeline::TrackDeleteObject(std::uint32_t atlId, std::uint32_t trackId,
                                                        std::uint8_t deleteMode, std::uint32_t objectId,
                                                        CAtlEditResponder* responder)
{
    // Groups are turned off because the request names a single objectId, which is handed unchanged
    // to the track that ForTracks finds.
    return ForTracks(atlId, trackId, responder, {.groups = false, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackDeleteObject(m_pMemo, response, deleteMode, objectId);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

// The range comes both as a pair of object ids and as a pair of times. All four go to the track
// unchanged, and the track with clipMode decides which of them count.
CAdvancedTimeline& CAdvancedTimeline::TrackClipRange(std::uint32_t atlId, std::uint32_t trackId,
                                                     std::uint8_t clipMode, std::uint32_t firstObjectId,
                                                     std::uint32_t lastObjectId, std::uint32_t startTime,
                                                     std::uint32_t endTime, CAtlEditResponder* responder)
{
    // This option set, with unknownAlways turned off, is shared only with TrackInsertClipboard.
    // The two clipboard requests should be changed together, so that they treat the same track ids
    // alike.
    return ForTracks(atlId, trackId, responder,
                     {.editMarked = true, .unknownAlways = false, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackClipRange(m_pMemo, response, clipMode, firstObjectId, lastObjectId,
                                              startTime, endTime);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

CAdvancedTimeline& CAdvancedTimeline::TrackInsertClipboard(std::uint32_t atlId, std::uint32_t trackId,
                                                           std::uint8_t value, CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder,
                     {.editMarked = true, .unknownAlways = false, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackInsertClipboard(m_pMemo, response, value);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

// Source and target go to the track as they came. Like the loop insert, this edit does not
// consolidate and sends no cursor, only the changed data.
CAdvancedTimeline& CAdvancedTimeline::TrackKeyframeUpdate(std::uint32_t atlId, std::uint32_t trackId,
                                                          std::uint32_t source, std::uint32_t target,
                                                          CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.editMarked = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackKeyframeUpdate(response, source, target);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, false);
                     });
}

CAdvancedTimeline& CAdvancedTimeline::TrackObjectModify(std::uint32_t atlId, std::uint32_t trackId,
                                                        std::uint32_t objectId, std::uint32_t value,
                                                        CAtlEditResponder* responder)
{
    // Leaves editMarked at its default, where the transition and keyframe modifications below set
    // it: this one names its element by objectId, while they take a range of ids and times.
    return ForTracks(atlId, trackId, responder, {.consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackObjectModify(response, objectId, value);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

// The range is given by ids and by times, and mask goes with the values to the track. parameters
// is the caller's array of count entries; it is handed to every track the request reaches, so it
// must stay valid until the call returns.
CAdvancedTimeline&
CAdvancedTimeline::TrackTransitionModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                         std::uint8_t type, std::uint32_t duration, std::uint32_t startId,
                                         std::uint32_t endId, std::uint32_t startTime, std::uint32_t endTime,
                                         int count, std::uint32_t* parameters, CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.editMarked = true, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackTransitionModify(response, mask, type, duration, startId, endId,
                                                     startTime, endTime, count, parameters);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

// Works as TrackTransitionModify does, with a block of length bytes in place of the parameter
// array. The same data pointer goes to each track served, so a track that wrote into it would
// change what the next one gets.
CAdvancedTimeline& CAdvancedTimeline::TrackKeyframeModify(std::uint32_t atlId, std::uint32_t trackId,
                                                          std::uint8_t mask, std::uint32_t hold,
                                                          std::uint32_t startId, std::uint32_t endId,
                                                          std::uint32_t startTime, std::uint32_t endTime,
                                                          int length, std::uint8_t* data,
                                                          CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.editMarked = true, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackKeyframeModify(response, mask, hold, startId, endId, startTime, endTime,
                                                   length, data);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

void CAdvancedTimeline::_TrackDataRequest(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mode,
                                          std::uint32_t w1, std::uint32_t w2, std::uint32_t w3,
                                          std::uint32_t w4, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        // Handled here because the member knows only reading, subscribing and unsubscribing by
        // track; given this mode it would do nothing. The timeline's own id is used, since atlId
        // may be 0xFFFFFFFF, and trackId and w1 to w4 are ignored.
        if (mode == DataMode::UnsubscribeAll) {
            SubscriptionRegistry()->Unsubscribe(timeline.GetAtlId(), &timeline, responder);
        } else {
            // atlId must go on as it came: the member answers NoTrack only when it is not
            // 0xFFFFFFFF. With the timeline's own id instead, a request for every timeline would
            // bring an error from each one that lacks the track.
            timeline.TrackDataRequest(atlId, trackId, mode, w1, w2, w3, w4, responder);
        }
    });
}

void CAdvancedTimeline::_TrackObjectDetails(std::uint32_t atlId, std::uint32_t trackId,
                                            std::uint32_t objectId, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackObjectDetails(atlId, trackId, objectId, responder);
    });
}

void CAdvancedTimeline::_TrackInsertLoop(std::uint32_t atlId, std::uint32_t loopCount, std::uint32_t trackId,
                                         std::uint32_t firstObjectId, std::uint32_t lastObjectId,
                                         CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackInsertLoop(atlId, loopCount, trackId, firstObjectId, lastObjectId, responder);
    });
}

void CAdvancedTimeline::_TrackInsertObject(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t first,
                                           std::uint8_t type, std::uint32_t value,
                                           CAtlEditResponder* responder)
{
    // The two zeros are insertMode and holdTime. type is not checked here, as the range of 1 to 3
    // holds for transitions only.
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackInsert(atlId, trackId, first, type, value, 0, 0, responder);
    });
}

void CAdvancedTimeline::_TrackInsertKeyframe(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t first,
                                             std::uint8_t transitionType, std::uint32_t value,
                                             std::uint32_t holdTime, CAtlEditResponder* responder)
{
    // Tested before any timeline is looked for, so a wrong type gives one error even for
    // 0xFFFFFFFF, and takes precedence over an unknown atlId.
    if (transitionType < kFirstTransitionType || transitionType > kLastTransitionType) {
        // The last id of the error carries the refused type, not an object: a request with type 4
        // is answered with 4 there, and with no track id.
        Error(responder, atlId, kNoId, transitionType, AtlErrorCode::WrongTransitionType);
        return;
    }
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackInsert(atlId, trackId, first, transitionType, value, kInsertKeyframeMode, holdTime,
                             responder);
    });
}

void CAdvancedTimeline::_TrackDeleteObject(std::uint32_t atlId, std::uint32_t trackId,
                                           std::uint8_t deleteMode, std::uint32_t objectId,
                                           CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackDeleteObject(atlId, trackId, deleteMode, objectId, responder);
    });
}

void CAdvancedTimeline::_TrackClipRange(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t clipMode,
                                        std::uint32_t firstObjectId, std::uint32_t lastObjectId,
                                        std::uint32_t startTime, std::uint32_t endTime,
                                        CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackClipRange(atlId, trackId, clipMode, firstObjectId, lastObjectId, startTime, endTime,
                                responder);
    });
}

void CAdvancedTimeline::_TrackInsertClipboard(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t value,
                                              CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackInsertClipboard(atlId, trackId, value, responder);
    });
}

void CAdvancedTimeline::_TrackKeyframeUpdate(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t source,
                                             std::uint32_t target, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackKeyframeUpdate(atlId, trackId, source, target, responder);
    });
}

void CAdvancedTimeline::_TrackObjectModify(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t objectId,
                                           std::uint32_t value, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackObjectModify(atlId, trackId, objectId, value, responder);
    });
}

void CAdvancedTimeline::_TrackTransitionModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                               std::uint8_t type, std::uint32_t duration,
                                               std::uint32_t startId, std::uint32_t endId,
                                               std::uint32_t startTime, std::uint32_t endTime, int count,
                                               std::uint32_t* parameters, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackTransitionModify(atlId, trackId, mask, type, duration, startId, endId, startTime,
                                       endTime, count, parameters, responder);
    });
}

void CAdvancedTimeline::_TrackKeyframeModify(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mask,
                                             std::uint32_t hold, std::uint32_t startId, std::uint32_t endId,
                                             std::uint32_t startTime, std::uint32_t endTime, int length,
                                             std::uint8_t* data, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackKeyframeModify(atlId, trackId, mask, hold, startId, endId, startTime, endTime, length,
                                     data, responder);
    });
}

void CAdvancedTimeline::_AtlCursor(std::uint32_t atlId, std::uint32_t trackId, std::uint32_t cursorTime,
                                   std::uint32_t objectId, std::uint8_t updateVideo,
                                   CAtlEditResponder* responder)
{
    // Neither the cursor nor the snap request accepts every timeline; 0xFFFFFFFF is answered with
    // NoTimeline and no cursor moves.
    ForTimelines(atlId, responder, false, false, [&](CAdvancedTimeline& timeline) {
        timeline.SetCursor(atlId, trackId, cursorTime, objectId, updateVideo, responder);
    });
}

void CAdvancedTimeline::_TrackSnapCursor(std::uint32_t atlId, std::uint32_t trackId,
                                         CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, false, false,
                 [&](CAdvancedTimeline& timeline) { timeline.TrackSnapCursor(atlId, trackId, responder); });
}

void CAdvancedTimeline::_AtlTapeMotion(std::uint32_t atlId, std::uint8_t motion, std::int16_t speed,
                                       CAtlEditResponder* responder)
{
    // The two tape requests are the ones that ask for the error after serving every timeline, so
    // the editor gets a NoTimeline answer for 0xFFFFFFFF although the motion was handed to each.
    ForTimelines(atlId, responder, true, true, [&](CAdvancedTimeline& timeline) {
        timeline.AtlTapeMotion(atlId, motion, speed, responder);
    });
}

void CAdvancedTimeline::_AtlTapePreset(std::uint32_t atlId, std::uint8_t operation, std::uint32_t value,
                                       CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, true, [&](CAdvancedTimeline& timeline) {
        timeline.AtlTapePreset(atlId, operation, value, responder);
    });
}

void CAdvancedTimeline::_AtlEditStart(std::uint8_t cd, std::uint8_t co, std::uint8_t reg,
                                      std::uint32_t treeId, const char* name, CAtlEditResponder* responder)
{
    // No timeline id exists yet for an error to name, so the errors carry the packed address
    // instead: cd 1, co 2 and reg 3 give 0x010203. The editor must read the id of an
    // EditStartFailed answer in that way.
    const std::uint32_t address = std::uint32_t{cd} << 16 | std::uint32_t{co} << 8 | reg;
    CSeqMemoIfc* memo = nullptr;
    if (!(cd == kMemoryless && co == kMemoryless && reg == kMemoryless)) {
        memo = FindMemo(cd, co);
        if (memo == nullptr) {
            Error(responder, address, kNoId, kNoId, AtlErrorCode::EditStartFailed);
            return;
        }
    }
    // Made before Attach, which needs the timeline itself. Until Attach has accepted it, this
    // function owns it and has to delete it on failure.
    auto* timeline = new CAdvancedTimeline(memo, 1, name, treeId, MemoName(memo));
    // A timeline without a memory skips Attach altogether and cannot fail from here on.
    if (memo != nullptr && !memo->Attach(*timeline, reg, 1)) {
        delete timeline;
        Error(responder, address, kNoId, kNoId, AtlErrorCode::EditStartFailed);
        return;
    }
    // This answer gives the editor the id that its later requests and the edit stop use, so it is
    // sent only once nothing can fail any more. cd, co and reg go back as they came, which lets
    // the editor match the answer to its request.
    CAtlEditResponder::AtlEditResponse(responder, CAtlEditResponse(timeline->GetAtlId(), cd, co, reg));
}

// Ends one edit only: 0xFFFFFFFF is refused as an unknown id and never means every timeline.
void CAdvancedTimeline::_AtlEditStop(std::uint32_t atlId, CAtlEditResponder* responder)
{
    CAdvancedTimeline* timeline = atlId == kNoId ? nullptr : GetAtlByAtlId(atlId);
    if (timeline == nullptr) {
        Error(responder, atlId, kNoId, kNoId, AtlErrorCode::NoTimeline);
        return;
    }
    // Asked before anything is taken apart, so that a refused stop leaves the timeline as it was
    // and the edit can go on.
    if (!timeline->AllowEditStop()) {
        Error(responder, atlId, kNoId, kNoId, AtlErrorCode::EditStopRefused);
        return;
    }
    // The end of a big edit (the memory's store of the register among it) goes in slices, with a field
    // between two; the memory waits meanwhile. Then the delete has nothing left to do. An editor's task
    // deleted in a gap is unwound from there, where it can wait for nothing: the timeline then stays among
    // the edits, taken apart as far as the slices went, and goes with the editor as an edit that no stop
    // ended does, its delete doing the rest in one piece.
    struct Ending
    {
        explicit Ending(CAdvancedTimeline* going) : timeline(going) {}
        ~Ending()
        {
            // The count is above zero while an exception unwinds the stack through here, and zero
            // at the normal end of the function. That is how one destructor tells a task taken
            // down in a gap from a finished stop.
            if (std::uncaught_exceptions() > 0) {
                timeline->StayAmongTheEdits();
            } else {
                delete timeline;
            }
        }
        // A copy would run the destructor a second time and delete the same timeline twice.
        Ending(const Ending&) = delete;
        Ending& operator=(const Ending&) = delete;
        CAdvancedTimeline* timeline;
    };
    // Declared before slices and therefore destroyed after it: the slices, which were given the
    // timeline's memory, have ended before the timeline is deleted. Swapping the two declarations
    // would run the delete with the slices still open.
    const Ending ending(timeline);
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, timeline->m_pMemo);
    // slices is not passed in, but it has to be in scope for the whole call, as it is what divides
    // this work between fields. The timeline must not be touched after this line except by ending.
    timeline->TakeApart();
}

}  // namespace mixer
