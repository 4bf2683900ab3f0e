// What the timeline's request files share: the error answer, the data modes of a track data request, the
// units that an answered track counts into a request's slices, the word to a node's subscribers and to a
// track's player, and the walk that serves a request's track or tracks.
#pragma once

#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"

#include <cstdint>

namespace mixer::timeline_requests {

inline void Error(CAtlEditResponder* responder, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                  std::uint32_t code)
{
    CAtlEditResponder::AtlError(responder, CAtlError(a, b, c, code));
}

namespace DataMode {
inline constexpr std::uint8_t Read = 0;
inline constexpr std::uint8_t UnsubscribeAll = 1;
inline constexpr std::uint8_t Unsubscribe = 2;
inline constexpr std::uint8_t SubscribeAndRead = 3;
}  // namespace DataMode

// A track's data read and answered to the editor that asked, beside the walk along its elements, which the
// track counts itself: a unit and a little for each object answered.
inline constexpr int kUnitsPerTrackAnswered = 3;
inline constexpr int kObjectsAnsweredPerUnit = 2;

inline int AnswerUnits(const CTrackDataResponse& response)
{
    return kUnitsPerTrackAnswered + static_cast<int>(response.Objects().size()) / kObjectsAnsweredPerUnit;
}

// Tells the node's subscribers what changed.
inline void Notify(CAdvancedTimeline& timeline, CMixDescrNode& node, const CMixDescrPtr& cursor,
                   const CTrackDataResponse& response)
{
    if (node.Subscriptions(true, true) != 0) {
        CAdvancedTimeline::SubscriptionRegistry()->Send(timeline.GetAtlId(), cursor, response);
    }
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
inline void ServeTold(CSeqMemoIfc* memo, CMixDescrNode& node, CSequence& track, CMixDescrPtr& cursor,
                      Serve& serve)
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

}  // namespace mixer::timeline_requests

namespace mixer {

// Serves the request's track, the tracks of its group, or every track of the timeline.
template <typename Serve>
CAdvancedTimeline& CAdvancedTimeline::ForTracks(std::uint32_t atlId, std::uint32_t trackId,
                                                CAtlEditResponder* responder, const TrackWalk& walk,
                                                Serve&& serve)
{
    CMixDescrPtr cursor = timeline_tree::OwnTreeCursor(m_atlNode);
    if (trackId != timeline_tree::kNoId) {
        while (*cursor != nullptr && !(*cursor)->TrackId(trackId)) {
            ++cursor;
        }
        CMixDescrNode* node = *cursor;
        if (node == nullptr) {
            // Of a request to every timeline only the edits complain; the memories' own timelines keep quiet.
            if (atlId != timeline_tree::kNoId || (walk.unknownAlways && AllowEditStop())) {
                timeline_requests::Error(responder, atlId, trackId, timeline_tree::kNoId,
                                         AtlErrorCode::NoTrack);
            }
            return *this;
        }
        if (CSequence* track = OwnTrack(*node)) {
            timeline_requests::ServeTold(m_pMemo, *node, *track, cursor, serve);
        } else if (!walk.groups || CMixDescrNode::IsReference(node)) {
            timeline_requests::Error(responder, atlId, trackId, timeline_tree::kNoId,
                                     AtlErrorCode::NoTrackData);
        } else {
            cursor.VisitThisSubtreeOnly().VisitEachNodeOnce();
            for (++cursor; *cursor != nullptr; ++cursor) {
                CMixDescrNode* member = *cursor;
                CSequence* memberTrack = OwnTrack(*member);
                if (memberTrack != nullptr && (!walk.editMarked || member->DefineMemoEdit())) {
                    timeline_requests::ServeTold(m_pMemo, *member, *memberTrack, cursor, serve);
                }
            }
        }
    } else if (!walk.everyTrack) {
        timeline_requests::Error(responder, atlId, trackId, timeline_tree::kNoId, AtlErrorCode::NoTrack);
        return *this;
    } else {
        for (; *cursor != nullptr; ++cursor) {
            CMixDescrNode* node = *cursor;
            CSequence* track = OwnTrack(*node);
            if (track != nullptr && (!walk.editMarked || node->DefineMemoEdit())) {
                timeline_requests::ServeTold(m_pMemo, *node, *track, cursor, serve);
            }
        }
    }
    if (walk.consolidate) {
        ConsolidateCursorPositions();
    }
    return *this;
}

}  // namespace mixer
