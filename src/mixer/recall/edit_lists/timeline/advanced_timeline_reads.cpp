// The editor's reads of a timeline's tracks: the data of one track, a group or every track, and the details
// of an object looked for on them. Thousands of tracks, and a track of thousands of elements, are read in
// slices between fields, and the memory that plays the timeline goes on in every gap: the only element that
// its play takes out of a track is the stop that it put behind the first keyframe, and a read never stands
// on that one in a gap. A read that is to meet that stop holds the play until it has answered it.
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

#include <algorithm>
#include <exception>

namespace mixer {
namespace {

using timeline_requests::AnswerUnits;
using timeline_requests::Error;
using timeline_requests::kUnitsPerTrackAnswered;
using timeline_requests::Notify;
using timeline_tree::kNoId;
using timeline_tree::OwnTreeCursor;
namespace DataMode = timeline_requests::DataMode;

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
    // The read comes to the stop's track for every track, for that track and for each group above it.
    const std::uint32_t carrier = timeline->CarrierId(*stop);
    const CMixDescrPtr place =
        CMixDescrNode::FindTrack(&const_cast<CAdvancedTimeline*>(timeline)->m_atlNode, carrier, kNoId);
    const auto passes = std::ranges::count_if(trackIds, [&](std::uint32_t trackId) {
        return trackId == kNoId || trackId == carrier ||
               std::ranges::any_of(place.Path(),
                                   [trackId](const CMixDescrNode* node) { return node->TrackId(trackId); });
    });
    if (passes == 0) {
        return;
    }
    // A read that comes to the stop's track more than once answers the stop each time: the play waits until
    // the read is done (the timeline is no mark that any read reaches).
    const void* const mark = passes == 1 ? static_cast<const void*>(stop->FirstKeyframeStop()) : timeline;
    CFieldSlices::HoldUntil(timeline->PlaySubject(), mark);
}

const CSequenceObject* CAdvancedTimeline::HoldPlayForRead(std::uint32_t trackId, CMixDescrNode* node) const
{
    const CSequence* stop = PlayStopTrack();
    if (stop == nullptr) {
        return nullptr;
    }
    // Every track, that track, or a group, which may hold it among its own.
    const bool meets =
        trackId == kNoId || (node != nullptr ? OwnTrack(*node) == stop || OwnTrack(*node) == nullptr
                                             : trackId == CarrierId(*stop));
    const CSequenceObject* const mark = stop->FirstKeyframeStop();
    return meets && CFieldSlices::HoldUntil(PlaySubject(), mark) ? mark : nullptr;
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
    // The data of thousands of tracks goes in slices between fields, and so does the walk along a track of
    // thousands of elements; the memory that plays the timeline goes on in every gap.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, ReadSubject());
    const auto serveTrack = [&](CMixDescrNode& node, CSequence& track, const CMixDescrPtr& cursor) {
        subscriptions(node, cursor);
        if (reads) {
            CTrackDataResponse response(node.TrackId());
            track.TrackDataRequest(response, mode, w1, w2, w3, w4);
            // Whether or not its range held the stop, the read is done with the track.
            CFieldSlices::Reached(track.FirstKeyframeStop());
            slices.Step(AnswerUnits(response));
            CAtlEditResponder::TrackDataResponse(responder, CTrackDataResponseMsg(atlId, response));
        }
    };

    CMixDescrPtr cursor = OwnTreeCursor(m_atlNode);
    if (trackId == kNoId) {
        const CSequenceObject* const held = reads ? HoldPlayForRead(trackId, nullptr) : nullptr;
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
    const CSequenceObject* const held = reads ? HoldPlayForRead(trackId, node) : nullptr;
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
                track->TrackDataRequest(response, mode, w1, w2, w3, w4);
                CFieldSlices::Reached(track->FirstKeyframeStop());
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
    // The details of an object on each of thousands of tracks go in slices between fields, as above.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, ReadSubject());
    const CSequenceObject* const held = HoldPlayForRead(trackId, nullptr);
    CAdvancedTimeline& served = ForTracks(atlId, trackId, responder, {.groups = false},
                                          [&](CMixDescrNode& node, CSequence& track, CMixDescrPtr&) {
                                              CTrackDataResponse response(node.TrackId());
                                              track.TrackObjectDetails(response, objectId);
                                              CFieldSlices::Reached(track.FirstKeyframeStop());
                                              slices.Step(AnswerUnits(response));
                                              CAtlEditResponder::TrackObjectDetailsResponse(
                                                  responder, CTrackDataResponseMsg(atlId, response));
                                          });
    CFieldSlices::Reached(held);
    return served;
}

}  // namespace mixer
