/*
 * Gives sequence elements their common behaviour: the links of the chain, steps in either play
 * direction, walks along the chain, track object ids and rescaled durations. Each walk has a
 * public method that fills a small walk record and then calls the step method of the current
 * element until the record's current element is null or, in the keyframe search, a result is set.
 * The steps here just pass the walk on to a neighbour, so an element that has nothing to add lets
 * it through. Operations that change links also report to CElementPlaces, in an order that its
 * counts depend on.
 */
#include "mixer/recall/sequences/elements/sequence_object.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/walk_index.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {

namespace {

// The longest duration that a rescale gives: one more would read as still to be determined.
constexpr std::uint32_t kLongestScaled = kUndetermined - 1;

// A duration cut toward zero; a scale far beyond the elements' own times stops at the longest.
std::uint32_t Truncated(double duration)
{
    // The negated comparison also catches a value that is not a number, which would pass a plain
    // test for too large. The limit must come before the cast, since casting a double beyond the
    // range of the integer is undefined.
    if (!(duration < kLongestScaled)) {
        return kLongestScaled;
    }
    return duration > 0 ? static_cast<std::uint32_t>(duration) : 0;
}

}  // namespace

char CSequenceObject::s_buffer[20] = {};

// With the counter at 4, the element gets 5 and 6 and the next one starts at 7. The second id
// stays reserved even if the element shows one track object.
std::uint32_t CSequenceObject::NextObjectIds()
{
    // Two ids to an element: no element shows more than two track objects.
    const std::uint32_t first = ++s_objectid;
    ++s_objectid;
    return first;
}

CSequenceObject::CSequenceObject(CSeqMemoIfc* memo) : m_trackObjectId(NextObjectIds()), m_pMemo(memo) {}

// The copy starts with fresh links and ids of its own, so it stands in no chain and cannot be
// mistaken for its source on a track. It keeps the state, the memory pointer and the absolute
// time.
CSequenceObject::CSequenceObject(const CSequenceObject& other)
    : CStaticNode(), CObject(), m_trackObjectId(NextObjectIds()), m_state(other.m_state),
      m_pMemo(other.m_pMemo), m_absoluteTime(other.m_absoluteTime)
{
}

CSequenceObject::~CSequenceObject()
{
    // The derived part is already gone here, so Leaving counts with the stored loop marker and
    // does not ask the element again.
    CElementPlaces::Leaving(*this);
}

const char* CSequenceObject::GetName() const
{
    return "SEQOBJ";
}

void CSequenceObject::TraceCall(const char* signature) const
{
    if (TracesCalls()) {
        DebugPrint("%s\n", signature);
    }
}

int CSequenceObject::Transfer(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t)
{
    return 0;
}

// Takes the element out without deleting it and gives the next element, else the previous one, or
// null if it stood alone. Leaving comes first because it may need m_pNext to find the new first
// element of the run.
CSequenceObject* CSequenceObject::Remove()
{
    CElementPlaces::Leaving(*this);
    CSequenceObject* const next = m_pNext;
    CSequenceObject* const prev = m_pPrev;
    if (next != nullptr) {
        next->m_pPrev = prev;
    }
    if (prev != nullptr) {
        prev->m_pNext = next;
    }
    m_pNext = nullptr;
    m_pPrev = nullptr;
    return next != nullptr ? next : prev;
}

// Links the element in directly before this one. A null element changes nothing and comes back as
// null. The restore walks run before the links change, so they pass through the old neighbours and
// not the new element: forward from this one, and backward from the one before it.
CSequenceObject* CSequenceObject::Insert(CSequenceObject* element, std::uint8_t restore)
{
    if (element == nullptr) {
        return element;
    }
    if (restore != 0) {
        RestoreNextKeyframe(this, PLAY_FORWARD, 0);
        if (m_pPrev != nullptr) {
            m_pPrev->RestoreNextKeyframe(this, PLAY_REVERSE, 0);
        }
    }
    // This releases the element's place in its old chain but does not join its old neighbours to
    // each other, so an element that still stands in a chain has to go through Remove first.
    CElementPlaces::Leaving(*element);
    element->m_pPrev = m_pPrev;
    element->m_pNext = this;
    if (m_pPrev != nullptr) {
        m_pPrev->m_pNext = element;
    }
    m_pPrev = element;
    // Linked may split the run by following m_pNext, so all four links must be set by now.
    CElementPlaces::Linked(*element, *this, true);
    return element;
}

// The mirror of Insert: links the element in directly behind this one, with the forward restore
// starting at the next element and the backward one at this element.
CSequenceObject* CSequenceObject::Append(CSequenceObject* element, std::uint8_t restore)
{
    if (element == nullptr) {
        return element;
    }
    if (restore != 0) {
        if (m_pNext != nullptr) {
            m_pNext->RestoreNextKeyframe(this, PLAY_FORWARD, 0);
        }
        RestoreNextKeyframe(this, PLAY_REVERSE, 0);
    }
    CElementPlaces::Leaving(*element);
    element->m_pNext = m_pNext;
    element->m_pPrev = this;
    if (m_pNext != nullptr) {
        m_pNext->m_pPrev = element;
    }
    m_pNext = element;
    CElementPlaces::Linked(*element, *this, false);
    return element;
}

// Puts `other` in this element's position, including its exit from a nested chain, and leaves this
// one unlinked. The result is the old element, which is not deleted, so the caller still has to
// deal with it.
CSequenceObject& CSequenceObject::ReplaceWith(CSequenceObject& other)
{
    CElementPlaces::Leaving(other);
    CElementPlaces::Replaced(*this, other);
    other.m_pPrev = m_pPrev;
    other.m_pNext = m_pNext;
    other.m_pExit = m_pExit;
    if (m_pPrev != nullptr) {
        m_pPrev->m_pNext = &other;
    }
    if (m_pNext != nullptr) {
        m_pNext->m_pPrev = &other;
    }
    m_pPrev = nullptr;
    m_pNext = nullptr;
    m_pExit = nullptr;
    return *this;
}

// At the end of a nested chain, a nonzero `leaveNested` goes on behind the element in m_pExit. If
// that element is itself the last of its chain, the call repeats one level further out, until a
// next element turns up or there is no exit.
CSequenceObject* CSequenceObject::GetNextObject(std::uint8_t leaveNested)
{
    if (m_pNext != nullptr) {
        return m_pNext;
    }
    return leaveNested != 0 && m_pExit != nullptr ? m_pExit->GetNextObject(1) : nullptr;
}

const CSequenceObject* CSequenceObject::GetNextObject(std::uint8_t leaveNested) const
{
    return const_cast<CSequenceObject*>(this)->GetNextObject(leaveNested);
}

CSequenceObject* CSequenceObject::GetPreviousObject(std::uint8_t leaveNested)
{
    if (m_pPrev != nullptr) {
        return m_pPrev;
    }
    return leaveNested != 0 && m_pExit != nullptr ? m_pExit->GetPreviousObject(1) : nullptr;
}

const CSequenceObject* CSequenceObject::GetPreviousObject(std::uint8_t leaveNested) const
{
    return const_cast<CSequenceObject*>(this)->GetPreviousObject(leaveNested);
}

// Next is meant in the sense of play: in reverse it is the element before this one in the chain.
CSequenceObject* CSequenceObject::GetNextObject(EPlayDirection direction, std::uint8_t leaveNested)
{
    return direction == PLAY_FORWARD ? GetNextObject(leaveNested) : GetPreviousObject(leaveNested);
}

const CSequenceObject* CSequenceObject::GetNextObject(EPlayDirection direction,
                                                      std::uint8_t leaveNested) const
{
    return const_cast<CSequenceObject*>(this)->GetNextObject(direction, leaveNested);
}

CSequenceObject* CSequenceObject::GetPreviousObject(EPlayDirection direction, std::uint8_t leaveNested)
{
    return direction == PLAY_FORWARD ? GetPreviousObject(leaveNested) : GetNextObject(leaveNested);
}

const CSequenceObject* CSequenceObject::GetPreviousObject(EPlayDirection direction,
                                                          std::uint8_t leaveNested) const
{
    return const_cast<CSequenceObject*>(this)->GetPreviousObject(direction, leaveNested);
}

// Play leaves a nested chain at its end, while the data walks below pass 0 and stay inside their
// chain.
CSequenceObject* CSequenceObject::GetNextExecutionObject(EPlayDirection direction)
{
    return GetNextObject(direction, 1);
}

// --- walks

void CSequenceObject::_GetNextKeyframe(__GetNextKeyframe& walk)
{
    const std::uint32_t duration = GetDuration(nullptr);
    // An undetermined duration is a marker and not a time, so adding it would spoil the sum.
    if (duration != kUndetermined) {
        walk.time += duration;
    }
    walk.current = GetNextObject(walk.direction, 1);
}

// Without `time` the search begins with this element itself. With `time`, a keyframe first takes
// the base step, which adds its own duration and moves on, so the search finds the one behind it.
// The time is written even if the chain ends without a keyframe, and then holds the sum of what
// was passed.
CSequenceObject* CSequenceObject::GetNextKeyframe(EPlayDirection direction, std::uint8_t followLoops,
                                                  std::uint32_t* time)
{
    __GetNextKeyframe walk{this, direction, followLoops, nullptr, 0};
    if (time != nullptr && IsKeyframe()) {
        // The next keyframe, not this one.
        CSequenceObject::_GetNextKeyframe(walk);
    }
    while (walk.current != nullptr && walk.result == nullptr) {
        walk.current->_GetNextKeyframe(walk);
    }
    if (time != nullptr) {
        *time = walk.time;
    }
    return walk.result;
}

void CSequenceObject::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    CSequenceObject* const previous = GetPreviousObject(walk.direction, 0);
    if (previous != nullptr && previous != walk.origin) {
        walk.current = previous;
        return;
    }
    // The walk ends here in one of two ways: 1 says that the chain ran out, 0 that the next stop
    // would have been the origin.
    walk.current = nullptr;
    walk.result = previous == nullptr ? 1 : 0;
}

std::uint8_t CSequenceObject::PreserveKeyframeData(CSequenceObject* origin, const std::uint8_t* entry,
                                                   EPlayDirection direction, int count,
                                                   const CWalkIndex* index)
{
    __PreserveKeyframeData walk{this, origin, entry, direction, count, 1, index};
    // The index can name the stop directly and save the walk to it. Without an entry there are no
    // bytes to look up, and when the stop is not indexed the walk starts from this element as
    // usual. An indexed stop with a null element skips the loop.
    if (index != nullptr && entry != nullptr) {
        // An entry starts with its cd and co.
        const CWalkIndex::Stop stop =
            index->FindPreserve(*this, _TCmdDestObj{entry[0], entry[1]}, direction, origin);
        if (stop.indexed) {
            walk.current = stop.element;
        }
    }
    while (walk.current != nullptr) {
        walk.current->_PreserveKeyframeData(walk);
    }
    return walk.result;
}

void CSequenceObject::_DistributeKeyframeData(__DistributeKeyframeData& walk)
{
    CSequenceObject* const previous = GetPreviousObject(walk.direction, 0);
    walk.current = previous != nullptr && previous != walk.origin ? previous : nullptr;
}

CSequenceObject* CSequenceObject::DistributeKeyframeData(CSequenceObject* origin, const std::uint8_t* entry,
                                                         EPlayDirection direction, int count)
{
    // The steps compare just the neighbour with the origin, so a walk that began on the origin
    // would visit it. Starting one element earlier avoids that; if there is none, nothing is
    // visited.
    CSequenceObject* const start = this == origin ? GetPreviousObject(direction, 0) : this;
    __DistributeKeyframeData walk{start, origin, entry, direction, count};
    while (walk.current != nullptr) {
        walk.current->_DistributeKeyframeData(walk);
    }
    return this;
}

void CSequenceObject::_RestoreNextKeyframe(__RestoreNextKeyframe& walk)
{
    CSequenceObject* const next = GetNextObject(walk.direction, 0);
    walk.current = next != nullptr && next != walk.origin ? next : nullptr;
}

// Unlike DistributeKeyframeData, this visits the starting element even when it is the origin, as
// Insert and Append need when they pass themselves or start beside themselves. The origin stops
// the walk when it turns up as a neighbour.
CSequenceObject* CSequenceObject::RestoreNextKeyframe(CSequenceObject* origin, EPlayDirection direction,
                                                      int count)
{
    __RestoreNextKeyframe walk{this, origin, direction, count};
    while (walk.current != nullptr) {
        walk.current->_RestoreNextKeyframe(walk);
    }
    return this;
}

void CSequenceObject::_SubtractAddTime(__SubtractAddTime& walk)
{
    // With both amounts used up, the walk ends and gives the element it has reached. An element
    // without a time of its own takes nothing from either amount, so it passes them on unchanged;
    // at the end of the chain the result is null.
    if (walk.subtract == 0 && walk.add == 0) {
        walk.current = nullptr;
        walk.result = this;
        return;
    }
    CSequenceObject* const next = GetNextObject(walk.direction, 0);
    walk.current = next;
    if (next == nullptr) {
        walk.result = nullptr;
    }
}

CSequenceObject* CSequenceObject::SubtractAddTime(std::uint32_t subtract, std::uint32_t add,
                                                  EPlayDirection direction)
{
    __SubtractAddTime walk{this, subtract, add, direction, this};
    while (walk.current != nullptr) {
        walk.current->_SubtractAddTime(walk);
    }
    return walk.result;
}

// --- play

int CSequenceObject::Execute(CSeqMemoIfc*, std::uint32_t, std::uint32_t, EPlayDirection)
{
    return 1;
}

// Rounds the elapsed time to whole fields for elements that take no fraction. The elapsed value is
// read as signed, and a fraction with its top bit set moves it one away from zero: 5 becomes 6,
// and -3 becomes -4.
int CSequenceObject::Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed, CFixpoint fraction,
                             EPlayDirection direction)
{
    auto fields = static_cast<std::int32_t>(elapsed);
    if (fraction.Raw() >= 0x80000000U) {
        fields += fields < 0 ? -1 : 1;
    }
    return Execute(memo, tick, static_cast<std::uint32_t>(fields), direction);
}

int CSequenceObject::Continue(EPlayDirection)
{
    m_state = EXECUTING;
    return 0;
}

int CSequenceObject::FinishExecute(CSeqMemoIfc*, EPlayDirection)
{
    m_state = STOPPED;
    return 0;
}

int CSequenceObject::View(CSeqMemoIfc*)
{
    return 0;
}

std::uint32_t CSequenceObject::GetDuration(CSeqMemoIfc*) const
{
    // An element without a duration of its own counts as 0, so the keyframe walk passes it without
    // adding time.
    return 0;
}

CSequenceObject& CSequenceObject::Reset(CSeqMemoIfc*)
{
    return *this;
}

int CSequenceObject::Check(std::uint8_t)
{
    return 0;
}

const CSequenceObject& CSequenceObject::Printf() const
{
    os::printf(" %s %p\n", GetName(), static_cast<const void*>(this));
    return *this;
}

CSequenceObject* CSequenceObject::CopyTrack(const CMixDescrPtr&) const
{
    return nullptr;
}

// --- track objects

bool CSequenceObject::HasTrackObjectId(std::uint32_t id) const
{
    // The sum is formed in 64 bits because ids near the top of the 32-bit range would wrap: for a
    // first id of 0xFFFFFFFF and one track object, the end would become 0 and the id would not be
    // found.
    return id >= m_trackObjectId && std::uint64_t{id} < std::uint64_t{m_trackObjectId} + TrackObjects();
}

std::uint32_t CSequenceObject::TrackObjectId(int index) const
{
    if (index < 0 || index >= TrackObjects()) {
        return kNoTrackObject;
    }
    return m_trackObjectId + static_cast<std::uint32_t>(index);
}

std::uint32_t CSequenceObject::TrackObjectParameter(int index) const
{
    // The first track object carries the duration; a further one has no parameter here.
    return index == 0 ? GetDuration(nullptr) : kNoTrackObject;
}

// --- rescaling

void CSequenceObject::_Rescale(std::uint32_t& base, std::uint32_t& current, std::uint8_t carry)
{
    // An element without a memory is treated as if scaling were off.
    const double scale = m_pMemo != nullptr ? m_pMemo->GetScaleFactor() : 0.0;
    if (scale == 0.0) {
        // Scaling is off: a kept base becomes the duration again and is then cleared, so a second
        // call changes nothing. An undetermined base holds no value to put back, so the duration
        // stays as it is.
        if (base != 0) {
            if (base != kUndetermined) {
                current = base;
            }
            base = 0;
        }
        return;
    }
    // Here the duration is already a scaled one and its base is still unknown, so the base is
    // worked back from it: 50 at a scale of 2 gives 25. The duration itself does not change.
    if (base == kUndetermined) {
        base = Truncated(current / scale);
        return;
    }
    // The first rescale keeps the unscaled duration, and later ones start from it again. A
    // duration of 100 goes to 150 at 1.5 and then to 50 at 0.5, not to 75.
    if (base == 0) {
        base = current;
    }
    const double scaled = base * scale;
    current = Truncated(scaled);
    // A capped duration must not take part in the carry: the part cut off could be huge, and one
    // frame more would turn it into the undetermined marker.
    if (carry == 0 || current == kLongestScaled) {
        return;
    }
    // The truncated parts carry over, so the scaled total stays within half a frame of the exact one.
    s_cutoff += scaled - current;
    // Three durations of 1 at a scale of 1.4, starting without a carry, become 1, 2 and 1: the
    // carry goes to 0.4, then to 0.8 and back to -0.2, then to 0.2. The total is 4 for an exact
    // 4.2, where cutting alone would give 3.
    if (s_cutoff >= 0.5) {
        ++current;
        s_cutoff -= 1.0;
    }
}

}  // namespace mixer
