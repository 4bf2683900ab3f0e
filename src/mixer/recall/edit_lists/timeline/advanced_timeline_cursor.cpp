// The editor's cursors and tape of a timeline: the cursor snapped, set by time or by object on one track or
// spread over all of them, the cursors' consolidation, and the tape's motion and its in and out points.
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

// What a tape preset request does to the in and out points.
namespace TapePreset {
constexpr std::uint8_t InAtPosition = 0;
constexpr std::uint8_t OutAtPosition = 1;
constexpr std::uint8_t InAtValue = 2;
constexpr std::uint8_t OutAtValue = 3;
// Operations 4 to 7 move a point by one from where it stands and do not read the request's value.
constexpr std::uint8_t InForward = 4;
constexpr std::uint8_t InBack = 5;
constexpr std::uint8_t OutForward = 6;
constexpr std::uint8_t OutBack = 7;
// 8 to 11 are taken and change nothing.
constexpr std::uint8_t FirstIgnored = 8;
constexpr std::uint8_t LastIgnored = 11;
}  // namespace TapePreset

}  // namespace

// Hands each track that ForTracks picks to the lambda below, which lets the track snap its own
// cursor and fill a response. The response is made anew for each track and carries the id of the
// track's node, so one track's data never mixes with another's. Notify gets it before the
// responder is answered.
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

// Brings the tracks that take part to one time after an object has set the cursor on one of them.
// The walk covers the timeline's whole tree, so the track that gave the time is set and answered
// once more if it takes part itself.
void CAdvancedTimeline::SpreadCursor(std::uint32_t atlId, std::uint32_t cursorTime,
                                     CAtlEditResponder* responder)
{
    // Counted into the slices of the cursor's request.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, SlicesSubject());
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
        CSequence* track = OwnTrack(**cursor);
        // A track whose update flag is zero keeps its cursor where it is and gets no answer.
        if (track == nullptr || track->TrackUpdateVideo() == 0) {
            continue;
        }
        track->SetCursor(cursorTime, kNoId);
        AnswerCursor(atlId, **cursor, *track, responder);
        slices.Step(kUnitsPerTrackAnswered);
    }
}

// Moves cursors by time or by object. A time alone goes to every own track that takes part. An
// object goes to one track: the one named, or the first that takes part below a named node without
// a track, or in the whole tree if no track is named. The time found there is then spread over the
// others.
CAdvancedTimeline& CAdvancedTimeline::SetCursor(std::uint32_t atlId, std::uint32_t trackId,
                                                std::uint32_t cursorTime, std::uint32_t objectId,
                                                std::uint8_t updateVideo, CAtlEditResponder* responder)
{
    // Single steps hold off while the cursors move. The cursors of thousands of tracks move in slices
    // between fields, each answered in turn; the memory that plays them stands still meanwhile.
    m_playEnabled = 0;
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, SlicesSubject());
    // Without an object the track id is dropped: a request for track 5 at time 100 moves all
    // tracks that take part, not just track 5. The lookup by id further down therefore runs only
    // for objects.
    if (objectId == kNoId) {
        trackId = kNoId;
    }
    const bool moves = cursorTime != kNoId || objectId != kNoId;
    // Gives false when the call ends with this track.
    const auto serve = [&](CMixDescrNode& node, CSequence& track, bool walking) {
        // Only a request with a responder may change the flag. ConsolidateCursorPositions passes 0
        // and no responder; without this test its call would take every track out of the walk.
        if (responder != nullptr) {
            track.TrackUpdateVideo(updateVideo);
        }
        // The flag filters only tracks met on a walk; a track addressed by its id is served even
        // when its flag is zero.
        if (walking && track.TrackUpdateVideo() == 0) {
            return true;
        }
        // With neither time nor object the walk still goes on, so the new flag reaches every track
        // while the cursors stay.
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
        // The time is spread only if the object moved the cursor: from 100 to 250, the others go
        // to 250; from 100 to 100, they are left alone.
        if (track.GetCursorTc() != before) {
            SpreadCursor(atlId, track.GetCursorTc(), responder);
        }
        return false;
    };

    CMixDescrPtr cursor = OwnTreeCursor(m_atlNode);
    bool walking = trackId == kNoId;
    if (!walking) {
        // The search stops on the node with this id, or on null when the tree holds none.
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
            // The node has no track of its own and is no reference, so the walk goes on below it,
            // starting after the node itself.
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
    // A request that went in slices moved the cursors of many tracks: their follow goes in slices too.
    if (slices.Gaps() > 0) {
        FollowInSlices(slices);
    }
    return *this;
}

// Draws the cursors together at the earliest one: tracks at 300, 120 and 200 all go to 120. If no
// track takes part, the smallest time stays kNoId, and SetCursor then moves nothing.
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

// Only shuttle, jog and variable use the speed passed in; the other motions that set a speed have
// a fixed one. An unknown motion is reported and leaves both motion and speed as they were.
CAdvancedTimeline& CAdvancedTimeline::AtlTapeMotion(std::uint32_t atlId, std::uint8_t motion,
                                                    std::int16_t speed, CAtlEditResponder* responder)
{
    constexpr std::int16_t kNormal = 256;
    // Fast is 32 times normal, and its negative still fits the 16 bits of the speed.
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
        // The motion is taken over but the speed stays: record after play keeps 256.
        break;
    default:
        // The refused motion goes where other errors carry the track id.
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
        // The points are unsigned, so a step back stops at zero instead of wrapping round: 5
        // becomes 4, 0 stays 0.
        m_presetIn -= m_presetIn != 0 ? 1 : 0;
        break;
    case TapePreset::OutForward:
        ++m_presetOut;
        break;
    case TapePreset::OutBack:
        m_presetOut -= m_presetOut != 0 ? 1 : 0;
        break;
    default:
        // Operation 9 passes silently, while 12 is reported; neither changes a point.
        if (operation < TapePreset::FirstIgnored || operation > TapePreset::LastIgnored) {
            Error(responder, atlId, operation, kNoId, AtlErrorCode::UnknownTapePreset);
        }
        break;
    }
    return *this;
}

}  // namespace mixer
