// The changes of a sequence's track in place: a keyframe updated from another, an element's value, a
// transition's or a keyframe's parameters over a range, and the cursor snapped to an element.
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_dataframe.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence/sequence_chain.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_gpo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_make_memo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_pbus.h"
#include "mixer/recall/sequences/triggers/seq_trigger_tmc.h"
#include "mixer/recall/sequences/waits/seq_wait_gpi.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "mixer/recall/sequences/waits/seq_wait_timecode.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"

#include <algorithm>
#include <utility>

namespace mixer {
namespace {

using namespace sequence_chain;

namespace TransitionChange {
// Bits of the mask that TrackTransitionModify tests one by one: a mask of 5 changes the type and
// the parameters and leaves the duration alone.
constexpr std::uint8_t Type = 1;
constexpr std::uint8_t Duration = 2;
constexpr std::uint8_t Parameters = 4;
}  // namespace TransitionChange

namespace KeyframeChange {
constexpr std::uint8_t Hold = 1;
constexpr std::uint8_t Data = 2;
}  // namespace KeyframeChange

}  // namespace

// With kNone as the target the keyframe comes from TrackNextKeyframe, and with kNone as the source
// the data comes from the live state instead of another keyframe. An id that is not in the list,
// or that belongs to something other than a keyframe, ends the call with the response untouched.
CSequence& CSequence::TrackKeyframeUpdate(CTrackDataResponse& response, std::uint32_t sourceId,
                                          std::uint32_t targetId)
{
    CSequenceObject* target = nullptr;
    if (targetId == kNone) {
        target = TrackNextKeyframe(0, 0, 1, 1);
    } else {
        // The condition on `target` ends the walk at the first element that carries the id; until
        // then each miss sets it back to null.
        for (CSequenceObject* e = m_pFirstObject; e != nullptr && target == nullptr; e = Next(e)) {
            target = e->HasTrackObjectId(targetId) ? e : nullptr;
        }
    }
    if (target == nullptr || !target->IsKeyframe()) {
        return *this;
    }
    CSequenceObject* source = nullptr;
    if (sourceId != kNone) {
        for (CSequenceObject* e = m_pFirstObject; e != nullptr && source == nullptr; e = Next(e)) {
            source = e->HasTrackObjectId(sourceId) ? e : nullptr;
        }
        if (source == nullptr || !source->IsKeyframe()) {
            return *this;
        }
    }
    auto* dataframe = dynamic_cast<CSeqDataframe*>(target);
    if (dataframe == nullptr) {
        return *this;
    }
    // The early returns all lie above this line, so a refused request leaves the keyframe with its
    // old data.
    dataframe->Clear();
    if (source == nullptr) {
        StoreLive(target);
    } else if (auto* from = dynamic_cast<CSeqDataframe*>(source)) {
        dataframe->Copy(*from);
    }
    Purge();
    RangeRead(response, target, target);
    return *this;
}

// The id picks the value as well as the element: an element can answer to more than one id, as a
// keyframe does for its hold time, so the id is passed on to it unchanged.
CSequence& CSequence::TrackObjectModify(CTrackDataResponse& response, std::uint32_t id, std::uint32_t value)
{
    CSequenceObject* element = m_pFirstObject;
    while (element != nullptr && !element->HasTrackObjectId(id)) {
        element = Next(element);
    }
    if (element == nullptr) {
        return *this;
    }
    const std::uint32_t before = Frames(element);
    element->TrackObjectModify(id, value);
    const std::uint32_t after = Frames(element);
    // A change of length ahead of the track cursor moves the cursor along with its element. The
    // difference is unsigned and may wrap, which still adds up: from 100 frames to 60 it is 2^32 -
    // 40, and a cursor at 250 lands on 210. A change in the cursor's own element leaves that
    // element's start where it was.
    if (after != before && GetObjectIndex(element) < GetObjectIndex(m_pTrackCursorObject)) {
        m_trackCursorObjectStart += after - before;
        m_trackCursorTime += after - before;
    }
    TrackDataRead(response, id, id, kNone, kNone, 0);
    return *this;
}

// ForRange picks the elements by ids or by times and hands them to the callback, which returns the
// element that stands in that place afterwards. Elements that are not transitions pass through
// unchanged.
CSequence& CSequence::TrackTransitionModify(CTrackDataResponse& response, std::uint8_t mask,
                                            std::uint8_t type, std::uint32_t duration, std::uint32_t startId,
                                            std::uint32_t endId, std::uint32_t startTime,
                                            std::uint32_t endTime, int count, std::uint32_t* parameters)
{
    CSequenceObject* first = nullptr;
    CSequenceObject* last = nullptr;
    // The walk notes its findings in a response of its own, so that the caller's takes nothing
    // until the changes are done and the range is read back.
    CTrackDataResponse scratch(response.TrackId());
    ForRange(m_pFirstObject, startId, endId, startTime, endTime, scratch, first, last,
             [&](CSequenceObject* element) -> CSequenceObject* {
                 auto* transition = dynamic_cast<CSeqTransition*>(element);
                 if (transition == nullptr) {
                     return element;
                 }
                 if ((mask & TransitionChange::Type) != 0) {
                     // The change of type may hand back another object. That one then takes the
                     // old one's place in the list, and `transition` must follow it, or the
                     // duration and the parameters below would go to the object that was replaced.
                     CSeqTransition& changed = transition->ChangeTransitionType(type);
                     if (&changed != transition) {
                         ReplaceElement(transition, &changed);
                     }
                     transition = &changed;
                 }
                 if ((mask & TransitionChange::Duration) != 0) {
                     transition->TrackObjectModify(transition->GetTrackObjectId(), duration);
                 }
                 if ((mask & TransitionChange::Parameters) != 0) {
                     transition->ChangeTransitionParameters(count, parameters);
                 }
                 return transition;
             });
    Recount(m_pFirstObject, m_pLastObject, m_numObjects);
    // No element in the range: the caller's response stays as it came.
    if (first != nullptr) {
        response.StartTime(scratch.Start() == CTrackDataResponse::kNone ? 0 : scratch.Start());
        RangeRead(response, first, last);
    }
    return *this;
}

// The keyframes change in place, so the callback returns the element it was given and the list
// needs no recount. The answer is read after the walk and so shows the new hold times.
CSequence& CSequence::TrackKeyframeModify(CTrackDataResponse& response, std::uint8_t mask, std::uint32_t hold,
                                          std::uint32_t startId, std::uint32_t endId, std::uint32_t startTime,
                                          std::uint32_t endTime, int length, std::uint8_t* data)
{
    CSequenceObject* first = nullptr;
    CSequenceObject* last = nullptr;
    CTrackDataResponse scratch(response.TrackId());
    ForRange(m_pFirstObject, startId, endId, startTime, endTime, scratch, first, last,
             [&](CSequenceObject* element) -> CSequenceObject* {
                 auto* dataframe = dynamic_cast<CSeqDataframe*>(element);
                 if (dataframe == nullptr || !element->IsKeyframe()) {
                     return element;
                 }
                 if ((mask & KeyframeChange::Hold) != 0) {
                     // A keyframe's hold time goes by the id after its own: for a keyframe with id
                     // 40 it is set through 41.
                     dataframe->TrackObjectModify(dataframe->GetTrackObjectId() + 1, hold);
                 }
                 // The data bit alone changes nothing; it needs a buffer and a positive length
                 // with it.
                 if ((mask & KeyframeChange::Data) != 0 && data != nullptr && length > 0) {
                     dataframe->ChangeData(length, data);
                     Purge();
                 }
                 return element;
             });
    if (first != nullptr) {
        RangeRead(response, first, last);
    }
    return *this;
}

// The cursor keeps its time and the nearer edge of its element moves to it. In an element of 40
// frames from 100, a cursor at 110 has 10 frames before it and 30 behind, so the start moves; at
// 130 the end moves. At 120 both sides are 20 and the end is taken.
CSequence& CSequence::TrackSnapCursor(CTrackDataResponse& response)
{
    CSequenceObject* element = m_pTrackCursorObject;
    if (element == nullptr || m_trackCursorTime == m_trackCursorObjectStart) {
        return *this;
    }
    const std::uint32_t offset = m_trackCursorTime - m_trackCursorObjectStart;
    const std::uint32_t d = Frames(element);
    CSequenceObject* from = nullptr;
    CSequenceObject* to = nullptr;
    // The minimum keeps the subtraction from wrapping when the offset exceeds the element's
    // length: what is left then counts as 0 and the other branch is taken.
    if (offset < d - std::min(d, offset)) {
        from = element->SubtractAddTime(offset, offset, PLAY_REVERSE);
        to = element;
    } else {
        const std::uint32_t rest = d - std::min(d, offset);
        to = element->SubtractAddTime(rest, rest, PLAY_FORWARD);
        from = element;
        // The end of this element now lies at the cursor, so the cursor passes to the element that
        // begins there.
        if (Next(element) != nullptr) {
            m_pTrackCursorObject = Next(element);
        }
    }
    m_trackCursorObjectStart = m_trackCursorTime;
    // A null `from` makes the read begin at the first element, and a null `to` lets it run to the
    // end of the list.
    RangeRead(response, from, to);
    return *this;
}

}  // namespace mixer
