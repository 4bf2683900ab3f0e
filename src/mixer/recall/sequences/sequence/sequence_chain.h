// The steps along a sequence's chain of elements that its own files share: each takes a null element and
// gives null or nothing for it. No lock of their own; the sequence's callers hold the video lock. Then the
// little sums of play time that the play files share.
#pragma once

#include "mixer/base/math/fixpoint.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"

#include <cstdint>
#include <optional>

namespace mixer::sequence_chain {

inline CSequenceObject* Next(const CSequenceObject* element)
{
    return element == nullptr ? nullptr : const_cast<CSequenceObject*>(element)->GetNextObject(0);
}

inline CSequenceObject* Prev(const CSequenceObject* element)
{
    return element == nullptr ? nullptr : const_cast<CSequenceObject*>(element)->GetPreviousObject(0);
}

// Frames, with an undetermined duration as 0.
inline std::uint32_t Frames(const CSequenceObject* element)
{
    constexpr std::uint32_t kUndetermined = 0xFFFFFFFF;
    const std::uint32_t frames = element == nullptr ? 0 : element->GetDuration(nullptr);
    return frames == kUndetermined ? 0 : frames;
}

inline bool IsStart(const CSequenceObject* element)
{
    return element != nullptr && element->IsSequenceStart(PLAY_FORWARD);
}

inline bool IsEnd(const CSequenceObject* element)
{
    return element != nullptr && element->IsSequenceEnd(PLAY_FORWARD);
}

// No element id, or no time, in a track request.
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The start or the end of the track as the editor sees it: the symbol, or in a copied track the wait for the
// master track that stands in its place. The track's edits keep them where they are.
inline bool ShowsStart(const CSequenceObject* element)
{
    return element != nullptr && element->TrackObjects() > 0 &&
           element->TrackObjectType(0) == TrackObjectType::SequenceStart;
}

inline bool ShowsEnd(const CSequenceObject* element)
{
    return element != nullptr && element->TrackObjects() > 0 &&
           element->TrackObjectType(0) == TrackObjectType::SequenceEnd;
}

inline bool IsSymbol(const CSequenceObject* element)
{
    return ShowsStart(element) || ShowsEnd(element);
}

inline bool IsTimeWait(const CSequenceObject* element)
{
    return element != nullptr && element->TrackObjectType(0) == TrackObjectType::WaitTime;
}

// After an element operation has linked or unlinked on its own, the ends and the count follow the list.
inline void Recount(CSequenceObject*& first, CSequenceObject*& last, std::uint16_t& count)
{
    while (Prev(first) != nullptr) {
        first = Prev(first);
    }
    count = 0;
    last = first;
    for (CSequenceObject* element = first; element != nullptr; element = Next(element)) {
        ++count;
        last = element;
    }
}

// Counts the elements of a walk along the whole track (numbering the keyframes, adding up the times) into
// the slices of the request that it is part of, a unit for every few elements, so that on a long track the
// walk itself goes in slices between fields. A walk outside a request in slices (a cursor set on its own, a
// field of play) stays in one piece.
//
// A read may let the memory that plays the track go on in its gaps. Play takes only one element out of the
// track: the stop that it put behind the first keyframe (`stop`, where the track keeps it). So the walk never
// stands on that element across a gap: where a gap falls due there, it comes one element later, and whatever
// play then takes out lies behind the walk.
class WalkSlices
{
public:
    explicit WalkSlices(CSequenceObject* const& stop) : m_stop(&stop)
    {
        if (CFieldSlices::Busy()) {
            m_slices.emplace(kUnitsPerSlice, nullptr);
        }
    }

    // The walk has come to `at`, which it is about to look at.
    void Element(const CSequenceObject* at)
    {
        if (!m_slices) {
            return;
        }
        if (m_elements < kElementsPerUnit) {
            ++m_elements;
        }
        if (m_elements == kElementsPerUnit && at != *m_stop) {
            m_elements = 0;
            m_slices->Step();
        }
    }

private:
    // A slice of a request is about half a millisecond of work, in units of about a microsecond. These walks
    // ask each element a question or two through its class, and a long track lies all over the memory: a
    // unit for every four elements.
    static constexpr int kUnitsPerSlice = 400;
    static constexpr int kElementsPerUnit = 4;

    CSequenceObject* const* m_stop;
    std::optional<CFieldSlices> m_slices;
    int m_elements = 0;
};

// Walks a range of the track, from an element id or a time to another, and gives each element inside it
// to `change`, which may replace it; `first` and `last` receive the range's ends. Where the range ends is
// asked of the element as it was: one that replaces it holds other ids and may last longer. With `walk`, each
// element met counts into the slices of the request.
template <typename Change>
void ForRange(CSequenceObject* list, std::uint32_t startId, std::uint32_t endId, std::uint32_t startTime,
              std::uint32_t endTime, CTrackDataResponse& response, CSequenceObject*& first,
              CSequenceObject*& last, Change&& change, WalkSlices* walk = nullptr)
{
    bool idPending = startId != kNone;
    bool timePending = startTime != kNone;
    std::uint32_t t = 0;
    response.StartTime(0);
    for (CSequenceObject* element = list; element != nullptr; element = Next(element)) {
        if (walk != nullptr) {
            walk->Element(element);
        }
        const std::uint32_t d = Frames(element);
        if (idPending && element->HasTrackObjectId(startId)) {
            idPending = false;
            response.StartTime(t);
        }
        if (timePending && (startTime <= t || startTime < t + d)) {
            timePending = false;
            response.StartTime(t);
        }
        const bool endsHere =
            (endId != kNone && element->HasTrackObjectId(endId)) || (endTime != kNone && endTime < t + d);
        if (!idPending && !timePending) {
            element = change(element);
            if (first == nullptr) {
                first = element;
            }
            last = element;
        }
        if (endsHere) {
            break;
        }
        t += d;
    }
}

// In the americanized layout a keyframe's transition leads out of it rather than into it.
bool AmericanizedTMem();

inline constexpr int kModeFade = OP_MODE_FADE;
inline constexpr int kModeTimeline = OP_MODE_ATL;

inline bool FollowsTime(int mode)
{
    return mode == kModeFade || mode == kModeTimeline;
}

template <typename Whole>
void SubtractFraction(CFixpoint& frac, CFixpoint other, Whole& whole)
{
    if (frac < other) {
        --whole;
    }
    frac = frac - other;
}

inline char Sign(bool reversed)
{
    return reversed ? '-' : '+';
}

}  // namespace mixer::sequence_chain
