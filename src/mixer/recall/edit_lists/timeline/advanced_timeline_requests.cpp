// The server side of the edit-list editor's track requests: an entry point finds the timeline by its atl id,
// the member operation finds the track or the group of tracks by track id in the timeline's own tree, hands
// the edit to the track's sequence, and answers through the responder: the changed part of the track, its
// cursor, or an error. Edit start and edit stop make and delete the timeline of a register being edited.
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/edit_lists/timeline/timeline_memo.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/transport/vtr_keywords.h"

#include <algorithm>
#include <exception>

namespace mixer {
namespace {

constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr std::uint8_t kMemoryless = 0xFF;
constexpr std::uint8_t kInsertKeyframeMode = 5;
constexpr std::uint8_t kFirstTransitionType = 1;
constexpr std::uint8_t kLastTransitionType = 3;

namespace DataMode {
constexpr std::uint8_t Read = 0;
constexpr std::uint8_t UnsubscribeAll = 1;
constexpr std::uint8_t Unsubscribe = 2;
constexpr std::uint8_t SubscribeAndRead = 3;
}  // namespace DataMode

// What a tape preset request does to the in and out points.
namespace TapePreset {
constexpr std::uint8_t InAtPosition = 0;
constexpr std::uint8_t OutAtPosition = 1;
constexpr std::uint8_t InAtValue = 2;
constexpr std::uint8_t OutAtValue = 3;
constexpr std::uint8_t InForward = 4;
constexpr std::uint8_t InBack = 5;
constexpr std::uint8_t OutForward = 6;
constexpr std::uint8_t OutBack = 7;
// 8 to 11 are taken and change nothing.
constexpr std::uint8_t FirstIgnored = 8;
constexpr std::uint8_t LastIgnored = 11;
}  // namespace TapePreset

void Error(CAtlEditResponder* responder, std::uint32_t a, std::uint32_t b, std::uint32_t c,
           std::uint32_t code)
{
    CAtlEditResponder::AtlError(responder, CAtlError(a, b, c, code));
}

using timeline_tree::OwnTreeCursor;

// Serves the timeline of the id, or with 0xFFFFFFFF every one where the request allows it.
template <typename Call>
void ForTimelines(std::uint32_t atlId, CAtlEditResponder* responder, bool acceptAll, bool errorAfterAll,
                  Call&& call)
{
    if (atlId == kNoId && acceptAll) {
        // A copy: an answer may lead to a change of the list.
        const std::vector<CAdvancedTimeline*> timelines = CAdvancedTimeline::Timelines();
        for (CAdvancedTimeline* timeline : timelines) {
            call(*timeline);
        }
        if (errorAfterAll) {
            Error(responder, atlId, kNoId, kNoId, AtlErrorCode::NoTimeline);
        }
        return;
    }
    CAdvancedTimeline* timeline = atlId == kNoId ? nullptr : CAdvancedTimeline::GetAtlByAtlId(atlId);
    if (timeline == nullptr) {
        Error(responder, atlId, kNoId, kNoId, AtlErrorCode::NoTimeline);
        return;
    }
    call(*timeline);
}

// A track's data read and answered to the editor that asked, beside the walk along its elements, which the
// track counts itself: a unit and a little for each object answered.
constexpr int kUnitsPerTrackAnswered = 3;
constexpr int kObjectsAnsweredPerUnit = 2;

int AnswerUnits(const CTrackDataResponse& response)
{
    return kUnitsPerTrackAnswered + static_cast<int>(response.Objects().size()) / kObjectsAnsweredPerUnit;
}

// What a track's player was last told of it: its element count, the place of its edit cursor and its length.
struct TrackTold
{
    static TrackTold Of(CSequence& track, CSeqMemoIfc* memo)
    {
        return {track.GetNumObjects(), track.GetObjectIndex(), track.GetDuration(memo, 0)};
    }
    bool operator==(const TrackTold&) const = default;

    std::uint16_t count = 0;
    int cursor = -1;
    std::uint32_t length = 0;
};

// An editor's request edits a track as a memory's own element edits do, which tell the memory each change;
// the track's player hears the count, the cursor's place and the length again when the request changed them,
// so the memory that edits or plays the track goes on from the elements that are there.
template <typename Serve>
void ServeTold(CSeqMemoIfc* memo, CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor, Serve& serve)
{
    if (track.Client() == nullptr) {
        serve(node, track, cursor);
        return;
    }
    const TrackTold before = TrackTold::Of(track, memo);
    serve(node, track, cursor);
    if (TrackTold::Of(track, memo) != before) {
        track.TellElements(memo);
    }
}

}  // namespace

CSeqMemoIfc* FindMemo(std::uint8_t cd, std::uint8_t co)
{
    const PVideoObject object = CDataBase::GetInstance()->GetVideoObject(_TCmdDestObj{cd, co}, 1);
    return object.TryAs<CSeqMemoIfc>();
}

const char* MemoName(const CSeqMemoIfc* memo)
{
    const CVideoObject* object = memo == nullptr ? nullptr : memo->AsVideoObject();
    return object == nullptr ? nullptr : object->GetName();
}

template <typename Serve>
CAdvancedTimeline& CAdvancedTimeline::ForTracks(std::uint32_t atlId, std::uint32_t trackId,
                                                CAtlEditResponder* responder, const TrackWalk& walk,
                                                Serve&& serve)
{
    CMixDescrPtr cursor = OwnTreeCursor(m_atlNode);
    if (trackId != kNoId) {
        while (*cursor != nullptr && !(*cursor)->TrackId(trackId)) {
            ++cursor;
        }
        CMixDescrNode* node = *cursor;
        if (node == nullptr) {
            // Of a request to every timeline only the edits complain; the memories' own timelines keep quiet.
            if (atlId != kNoId || (walk.unknownAlways && AllowEditStop())) {
                Error(responder, atlId, trackId, kNoId, AtlErrorCode::NoTrack);
            }
            return *this;
        }
        if (CSequence* track = OwnTrack(*node)) {
            ServeTold(m_pMemo, *node, *track, cursor, serve);
        } else if (!walk.groups || CMixDescrNode::IsReference(node)) {
            Error(responder, atlId, trackId, kNoId, AtlErrorCode::NoTrackData);
        } else {
            cursor.VisitThisSubtreeOnly().VisitEachNodeOnce();
            for (++cursor; *cursor != nullptr; ++cursor) {
                CMixDescrNode* member = *cursor;
                CSequence* memberTrack = OwnTrack(*member);
                if (memberTrack != nullptr && (!walk.editMarked || member->DefineMemoEdit())) {
                    ServeTold(m_pMemo, *member, *memberTrack, cursor, serve);
                }
            }
        }
    } else if (!walk.everyTrack) {
        Error(responder, atlId, trackId, kNoId, AtlErrorCode::NoTrack);
        return *this;
    } else {
        for (; *cursor != nullptr; ++cursor) {
            CMixDescrNode* node = *cursor;
            CSequence* track = OwnTrack(*node);
            if (track != nullptr && (!walk.editMarked || node->DefineMemoEdit())) {
                ServeTold(m_pMemo, *node, *track, cursor, serve);
            }
        }
    }
    if (walk.consolidate) {
        ConsolidateCursorPositions();
    }
    return *this;
}

void CAdvancedTimeline::AnswerCursor(std::uint32_t atlId, const CMixDescrNode& node, const CSequence& track,
                                     CAtlEditResponder* responder)
{
    // The cursor names the first track object of its element. An element that shows the editor no track
    // object (the master-track waits that stand for the ends and waits of a copied track) has no id that any
    // data answer names or any request can use: it is answered as no element, its times as they stand.
    const CSequenceObject* object = track.GetTrackCursorObject();
    CAtlEditResponder::AtlCursor(
        responder, CAtlCursor(atlId, node.TrackId(), object == nullptr ? kNoId : object->TrackObjectId(0),
                              track.GetTrackCursorObjectStartTime(), track.GetTrackCursorTime()));
}

void CAdvancedTimeline::Answer(std::uint32_t atlId, CMixDescrNode& node, CSequence& track,
                               const CTrackDataResponse& response, CAtlEditResponder* responder, bool cursor)
{
    CAtlEditResponder::TrackDataResponse(responder, CTrackDataResponseMsg(atlId, response));
    if (cursor) {
        AnswerCursor(atlId, node, track, responder);
    }
}

namespace {

// Tells the node's subscribers what changed.
void Notify(CAdvancedTimeline& timeline, CMixDescrNode& node, const CMixDescrPtr& cursor,
            const CTrackDataResponse& response)
{
    if (node.Subscriptions(true, true) != 0) {
        CAdvancedTimeline::SubscriptionRegistry()->Send(timeline.GetAtlId(), cursor, response);
    }
}

}  // namespace

const CSequence* CAdvancedTimeline::PlayStopTrack() const
{
    if (m_pMemo == nullptr || !CFieldSlices::Busy()) {
        return nullptr;
    }
    for (const std::unique_ptr<CSequence>& track : m_tracks) {
        if (track != nullptr && track->HoldsPlayStop()) {
            return track.get();
        }
    }
    return nullptr;
}

std::uint32_t CAdvancedTimeline::CarrierId(const CSequence& track) const
{
    // A track knows the node that it is attached to; one that is not is looked for.
    if (track.TrackId() != kNoId) {
        return track.TrackId();
    }
    for (CMixDescrPtr cursor = OwnTreeCursor(const_cast<CMixDescrObject&>(m_atlNode)); *cursor != nullptr;
         ++cursor) {
        if (OwnTrack(**cursor) == &track) {
            return (*cursor)->TrackId();
        }
    }
    return kNoId;
}

void CAdvancedTimeline::HoldPlayForRead(std::uint32_t atlId, const std::vector<std::uint32_t>& trackIds)
{
    // For every timeline each one's own read holds what it needs.
    const CAdvancedTimeline* timeline = atlId == kNoId ? nullptr : GetAtlByAtlId(atlId);
    const CSequence* stop = timeline == nullptr ? nullptr : timeline->PlayStopTrack();
    if (stop == nullptr) {
        return;
    }
    const std::uint32_t carrier = timeline->CarrierId(*stop);
    if (std::ranges::any_of(
            trackIds, [carrier](std::uint32_t trackId) { return trackId == kNoId || trackId == carrier; })) {
        CFieldSlices::HoldUntil(timeline->PlaySubject(), stop);
    }
}

const CSequence* CAdvancedTimeline::HoldPlayForRead(std::uint32_t trackId, CMixDescrNode* node) const
{
    const CSequence* stop = PlayStopTrack();
    if (stop == nullptr) {
        return nullptr;
    }
    // Every track, that track, or a group, which may hold it among its own.
    const bool meets =
        trackId == kNoId || (node != nullptr ? OwnTrack(*node) == stop || OwnTrack(*node) == nullptr
                                             : trackId == CarrierId(*stop));
    return meets && CFieldSlices::HoldUntil(PlaySubject(), stop) ? stop : nullptr;
}

CAdvancedTimeline& CAdvancedTimeline::TrackDataRequest(std::uint32_t atlId, std::uint32_t trackId,
                                                       std::uint8_t mode, std::uint32_t w1, std::uint32_t w2,
                                                       std::uint32_t w3, std::uint32_t w4,
                                                       CAtlEditResponder* responder)
{
    CTrackDataSubscriptionRegistry* registry = SubscriptionRegistry();
    const auto subscriptions = [&](CMixDescrNode& node, const CMixDescrPtr& cursor) {
        if (mode == DataMode::SubscribeAndRead) {
            registry->Subscribe(GetAtlId(), node.TrackId(), this, cursor, responder);
            node.DefineMemo(MixDescrOption::Subscribed, MixDescrOption::Subscribed, 1, 0);
        } else if (mode == DataMode::Unsubscribe) {
            if (registry->Unsubscribe(GetAtlId(), node.TrackId(), this, cursor, responder)) {
                node.DefineMemo(MixDescrOption::Subscribed, 0, 1, 0);
            }
        }
    };
    const bool reads = mode == DataMode::Read || mode == DataMode::SubscribeAndRead;
    // The data of thousands of tracks goes in slices between fields. The memory that plays the timeline goes
    // on between two tracks, and each track is read whole in one slice, where its play may not change it: a
    // track of thousands of elements alone is read in slices too, with the play waiting meanwhile.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, ReadSubject());
    const auto serveTrack = [&](CMixDescrNode& node, CSequence& track, const CMixDescrPtr& cursor) {
        subscriptions(node, cursor);
        if (reads) {
            CTrackDataResponse response(node.TrackId());
            {
                const CFieldSlices::Holding holding(PlaySubject());
                track.TrackDataRequest(response, mode, w1, w2, w3, w4);
            }
            CFieldSlices::Reached(&track);
            slices.Step(AnswerUnits(response));
            CAtlEditResponder::TrackDataResponse(responder, CTrackDataResponseMsg(atlId, response));
        }
    };

    CMixDescrPtr cursor = OwnTreeCursor(m_atlNode);
    if (trackId == kNoId) {
        const CSequence* const held = reads ? HoldPlayForRead(trackId, nullptr) : nullptr;
        for (; *cursor != nullptr; ++cursor) {
            if (CSequence* track = OwnTrack(**cursor)) {
                serveTrack(**cursor, *track, cursor);
            }
        }
        // What this read held the play for it has met, or never will.
        CFieldSlices::Reached(held);
        return *this;
    }
    while (*cursor != nullptr && !(*cursor)->TrackId(trackId)) {
        ++cursor;
    }
    CMixDescrNode* node = *cursor;
    if (node == nullptr) {
        if (atlId != kNoId) {
            Error(responder, atlId, trackId, kNoId, AtlErrorCode::NoTrack);
        }
        return *this;
    }
    const CSequence* const held = reads ? HoldPlayForRead(trackId, node) : nullptr;
    if (CSequence* track = OwnTrack(*node)) {
        serveTrack(*node, *track, cursor);
        return *this;
    }
    // A group: one answer for all its tracks, laid over each other.
    subscriptions(*node, cursor);
    if (!reads) {
        return *this;
    }
    CTrackDataResponse merged(node->TrackId());
    if (!CMixDescrNode::IsReference(node)) {
        cursor.VisitThisSubtreeOnly().VisitEachNodeOnce();
        for (++cursor; *cursor != nullptr; ++cursor) {
            if (CSequence* track = OwnTrack(**cursor)) {
                CTrackDataResponse response((*cursor)->TrackId());
                {
                    const CFieldSlices::Holding holding(PlaySubject());
                    track->TrackDataRequest(response, mode, w1, w2, w3, w4);
                }
                CFieldSlices::Reached(track);
                merged = merged + response;
                slices.Step(AnswerUnits(merged));
            }
        }
    }
    CFieldSlices::Reached(held);
    CAtlEditResponder::TrackDataResponse(responder, CTrackDataResponseMsg(atlId, merged));
    return *this;
}

CAdvancedTimeline& CAdvancedTimeline::TrackObjectDetails(std::uint32_t atlId, std::uint32_t trackId,
                                                         std::uint32_t objectId, CAtlEditResponder* responder)
{
    // The details of an object on each of thousands of tracks go in slices between fields, each track read
    // whole in one slice as above.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, ReadSubject());
    const CSequence* const held = HoldPlayForRead(trackId, nullptr);
    CAdvancedTimeline& served = ForTracks(atlId, trackId, responder, {.groups = false},
                                          [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr&) {
                                              CTrackDataResponse response(node.TrackId());
                                              {
                                                  const CFieldSlices::Holding holding(PlaySubject());
                                                  track.TrackObjectDetails(response, objectId);
                                              }
                                              CFieldSlices::Reached(&track);
                                              slices.Step(AnswerUnits(response));
                                              CAtlEditResponder::TrackObjectDetailsResponse(
                                                  responder, CTrackDataResponseMsg(atlId, response));
                                          });
    CFieldSlices::Reached(held);
    return served;
}

CAdvancedTimeline& CAdvancedTimeline::TrackInsertLoop(std::uint32_t atlId, std::uint32_t loopCount,
                                                      std::uint32_t trackId, std::uint32_t firstObjectId,
                                                      std::uint32_t lastObjectId,
                                                      CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.everyTrack = false, .groups = false},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackInsertLoop(m_pMemo, response, loopCount, firstObjectId, lastObjectId);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, false);
                     });
}

CAdvancedTimeline& CAdvancedTimeline::TrackInsert(std::uint32_t atlId, std::uint32_t trackId,
                                                  std::uint8_t first, std::uint8_t type, std::uint32_t value,
                                                  std::uint8_t insertMode, std::uint32_t holdTime,
                                                  CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.editMarked = true, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackInsert(m_pMemo, &response, first, type, value, insertMode, holdTime);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

CAdvancedTimeline& CAdvancedTimeline::TrackDeleteObject(std::uint32_t atlId, std::uint32_t trackId,
                                                        std::uint8_t deleteMode, std::uint32_t objectId,
                                                        CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.groups = false, .consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackDeleteObject(m_pMemo, response, deleteMode, objectId);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

CAdvancedTimeline& CAdvancedTimeline::TrackClipRange(std::uint32_t atlId, std::uint32_t trackId,
                                                     std::uint8_t clipMode, std::uint32_t firstObjectId,
                                                     std::uint32_t lastObjectId, std::uint32_t startTime,
                                                     std::uint32_t endTime, CAtlEditResponder* responder)
{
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
    return ForTracks(atlId, trackId, responder, {.consolidate = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackObjectModify(response, objectId, value);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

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

CAdvancedTimeline& CAdvancedTimeline::TrackSnapCursor(std::uint32_t atlId, std::uint32_t trackId,
                                                      CAtlEditResponder* responder)
{
    return ForTracks(atlId, trackId, responder, {.editMarked = true},
                     [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor) {
                         CTrackDataResponse response(node.TrackId());
                         track.TrackSnapCursor(response);
                         Notify(*this, node, cursor, response);
                         Answer(atlId, node, track, response, responder, true);
                     });
}

void CAdvancedTimeline::SpreadCursor(std::uint32_t atlId, std::uint32_t cursorTime,
                                     CAtlEditResponder* responder)
{
    // Counted into the slices of the cursor's request.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, SlicesSubject());
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
        CSequence* track = OwnTrack(**cursor);
        if (track == nullptr || track->TrackUpdateVideo() == 0) {
            continue;
        }
        track->SetCursor(cursorTime, kNoId);
        AnswerCursor(atlId, **cursor, *track, responder);
        slices.Step(kUnitsPerTrackAnswered);
    }
}

CAdvancedTimeline& CAdvancedTimeline::SetCursor(std::uint32_t atlId, std::uint32_t trackId,
                                                std::uint32_t cursorTime, std::uint32_t objectId,
                                                std::uint8_t updateVideo, CAtlEditResponder* responder)
{
    // Single steps hold off while the cursors move. The cursors of thousands of tracks move in slices
    // between fields, each answered in turn; the memory that plays them stands still meanwhile.
    m_playEnabled = 0;
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, SlicesSubject());
    if (objectId == kNoId) {
        trackId = kNoId;
    }
    const bool moves = cursorTime != kNoId || objectId != kNoId;
    // Gives false when the call ends with this track.
    const auto serve = [&](CMixDescrNode& node, CSequence& track, bool walking) {
        if (responder != nullptr) {
            track.TrackUpdateVideo(updateVideo);
        }
        if (walking && track.TrackUpdateVideo() == 0) {
            return true;
        }
        if (!moves) {
            return true;
        }
        const std::uint32_t before = track.GetCursorTc();
        track.SetCursor(cursorTime, objectId);
        AnswerCursor(atlId, node, track, responder);
        slices.Step(kUnitsPerTrackAnswered);
        if (objectId == kNoId) {
            return true;
        }
        if (track.GetCursorTc() != before) {
            SpreadCursor(atlId, track.GetCursorTc(), responder);
        }
        return false;
    };

    CMixDescrPtr cursor = OwnTreeCursor(m_atlNode);
    bool walking = trackId == kNoId;
    if (!walking) {
        while (*cursor != nullptr && !(*cursor)->TrackId(trackId)) {
            ++cursor;
        }
        CMixDescrNode* node = *cursor;
        if (node == nullptr) {
            Error(responder, atlId, trackId, kNoId, AtlErrorCode::NoTrack);
        } else if (CSequence* track = OwnTrack(*node)) {
            serve(*node, *track, false);
        } else if (CMixDescrNode::IsReference(node)) {
            Error(responder, atlId, trackId, kNoId, AtlErrorCode::NoTrackData);
        } else {
            cursor.VisitThisSubtreeOnly().VisitEachNodeOnce();
            ++cursor;
            walking = true;
        }
    }
    if (walking) {
        for (; *cursor != nullptr; ++cursor) {
            CSequence* track = OwnTrack(**cursor);
            if (track != nullptr && !serve(**cursor, *track, true)) {
                break;
            }
        }
    }
    m_playEnabled = 1;
    m_cursorTraced = 0;
    return *this;
}

CAdvancedTimeline& CAdvancedTimeline::ConsolidateCursorPositions()
{
    std::uint32_t smallest = kNoId;
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
        const CSequence* track = OwnTrack(**cursor);
        if (track != nullptr && track->TrackUpdateVideo() != 0 && track->GetCursorTc() < smallest) {
            smallest = track->GetCursorTc();
        }
    }
    if (smallest != m_cursorTc) {
        m_cursorTc = smallest;
        SetCursor(kNoId, kNoId, smallest, kNoId, 0, nullptr);
    }
    return *this;
}

CAdvancedTimeline& CAdvancedTimeline::AtlTapeMotion(std::uint32_t atlId, std::uint8_t motion,
                                                    std::int16_t speed, CAtlEditResponder* responder)
{
    constexpr std::int16_t kNormal = 256;
    constexpr std::int16_t kFast = 8192;
    // An edit timeline's tape motions are numbered as a device's tape-motion keyword numbers them.
    switch (motion) {
    case VTRCTL_STOP:
    case VTRCTL_STILL:
        m_tapeSpeed = 0;
        break;
    case VTRCTL_PLAY:
        m_tapeSpeed = kNormal;
        break;
    case VTRCTL_REV_PLAY:
        m_tapeSpeed = -kNormal;
        break;
    case VTRCTL_FAST_FORWARD:
        m_tapeSpeed = kFast;
        break;
    case VTRCTL_REWIND:
        m_tapeSpeed = -kFast;
        break;
    case VTRCTL_SHUTTLE:
    case VTRCTL_JOG:
    case VTRCTL_VARIABLE:
        m_tapeSpeed = speed;
        break;
    case VTRCTL_RECORD:
    case VTRCTL_PAUSE:
        break;
    default:
        Error(responder, atlId, motion, kNoId, AtlErrorCode::UnknownTapeMotion);
        return *this;
    }
    m_tapeMotion = motion;
    return *this;
}

CAdvancedTimeline& CAdvancedTimeline::AtlTapePreset(std::uint32_t atlId, std::uint8_t operation,
                                                    std::uint32_t value, CAtlEditResponder* responder)
{
    switch (operation) {
    case TapePreset::InAtPosition:
        m_presetIn = m_tapePosition;
        break;
    case TapePreset::OutAtPosition:
        m_presetOut = m_tapePosition;
        break;
    case TapePreset::InAtValue:
        m_presetIn = value;
        break;
    case TapePreset::OutAtValue:
        m_presetOut = value;
        break;
    case TapePreset::InForward:
        ++m_presetIn;
        break;
    case TapePreset::InBack:
        m_presetIn -= m_presetIn != 0 ? 1 : 0;
        break;
    case TapePreset::OutForward:
        ++m_presetOut;
        break;
    case TapePreset::OutBack:
        m_presetOut -= m_presetOut != 0 ? 1 : 0;
        break;
    default:
        if (operation < TapePreset::FirstIgnored || operation > TapePreset::LastIgnored) {
            Error(responder, atlId, operation, kNoId, AtlErrorCode::UnknownTapePreset);
        }
        break;
    }
    return *this;
}

void CAdvancedTimeline::_TrackDataRequest(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t mode,
                                          std::uint32_t w1, std::uint32_t w2, std::uint32_t w3,
                                          std::uint32_t w4, CAtlEditResponder* responder)
{
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        if (mode == DataMode::UnsubscribeAll) {
            SubscriptionRegistry()->Unsubscribe(timeline.GetAtlId(), &timeline, responder);
        } else {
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
    ForTimelines(atlId, responder, true, false, [&](CAdvancedTimeline& timeline) {
        timeline.TrackInsert(atlId, trackId, first, type, value, 0, 0, responder);
    });
}

void CAdvancedTimeline::_TrackInsertKeyframe(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t first,
                                             std::uint8_t transitionType, std::uint32_t value,
                                             std::uint32_t holdTime, CAtlEditResponder* responder)
{
    if (transitionType < kFirstTransitionType || transitionType > kLastTransitionType) {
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
    const std::uint32_t address = std::uint32_t{cd} << 16 | std::uint32_t{co} << 8 | reg;
    CSeqMemoIfc* memo = nullptr;
    if (!(cd == kMemoryless && co == kMemoryless && reg == kMemoryless)) {
        memo = FindMemo(cd, co);
        if (memo == nullptr) {
            Error(responder, address, kNoId, kNoId, AtlErrorCode::EditStartFailed);
            return;
        }
    }
    auto* timeline = new CAdvancedTimeline(memo, 1, name, treeId, MemoName(memo));
    if (memo != nullptr && !memo->Attach(*timeline, reg, 1)) {
        delete timeline;
        Error(responder, address, kNoId, kNoId, AtlErrorCode::EditStartFailed);
        return;
    }
    CAtlEditResponder::AtlEditResponse(responder, CAtlEditResponse(timeline->GetAtlId(), cd, co, reg));
}

void CAdvancedTimeline::_AtlEditStop(std::uint32_t atlId, CAtlEditResponder* responder)
{
    CAdvancedTimeline* timeline = atlId == kNoId ? nullptr : GetAtlByAtlId(atlId);
    if (timeline == nullptr) {
        Error(responder, atlId, kNoId, kNoId, AtlErrorCode::NoTimeline);
        return;
    }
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
            if (std::uncaught_exceptions() > 0) {
                timeline->StayAmongTheEdits();
            } else {
                delete timeline;
            }
        }
        Ending(const Ending&) = delete;
        Ending& operator=(const Ending&) = delete;
        CAdvancedTimeline* timeline;
    };
    const Ending ending(timeline);
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, timeline->m_pMemo);
    timeline->TakeApart();
}

}  // namespace mixer
