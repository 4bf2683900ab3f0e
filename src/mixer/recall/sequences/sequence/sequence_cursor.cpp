// The two cursors of a sequence and the element edits at the edit cursor. Every edit leaves the count equal
// to the linked elements, the internal keyframes numbered 1, 2, 3 ... in list order, the total time reported
// and the edit cursor on an element of the list.
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_dataframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence/sequence_chain.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using namespace sequence_chain;

// The command that bars the clipboard: DeleteObject drops the clipboard number for it, so the
// element is destroyed.
constexpr std::uint8_t kPlainDelete = 3;
constexpr std::uint8_t kNoClipboardNumber = 0xFF;
// A slice of a request is about half a millisecond of work, in units of about a microsecond; a walk that
// only looks at each element costs a unit every dozen or so of them.
constexpr int kUnitsPerSlice = 400;
// CountWalks divides by this in whole numbers, so a list of fewer than 16 elements costs nothing.
constexpr int kElementsWalkedPerUnit = 16;

}  // namespace

// Leaves a track of two symbols, start at index 0 and end at index 1. SetCursor(1) therefore puts
// the edit cursor on the end symbol, where the first insertion goes in before it, while the track
// cursor stands on the start symbol at time 0.
void CSequence::Init(CSeqMemoIfc* memo)
{
    m_pMemo = memo;
    Delete();
    auto* start = new CSeqStartEndSymbol(memo, PLAY_FORWARD);
    auto* end = new CSeqStartEndSymbol(memo, PLAY_REVERSE);
    start->Append(end, 0);
    m_pFirstObject = start;
    m_pLastObject = end;
    m_pCursorObject = start;
    m_numObjects = 2;
    NumSeqObjects();
    TotalTime(0);
    SetCursor(1);
    m_pTrackCursorObject = start;
    m_trackCursorObjectStart = 0;
    m_trackCursorTime = 0;
    m_trackPosition = 0;
    m_followPending = 0;
    ForgetFollowWay();
}

void CSequence::Delete()
{
    if (sPrintTrk != 0) {
        os::printf("CSequence::Delete tlid = %08x\n", m_tlid);
    }
    // The elements go first, while the list can still be reached. Empty comes last because it only
    // drops the pointers and frees nothing.
    DeleteElements();
    DetachTree(0);
    Empty();
}

// m_pClient is handed on without a test here, and the relays below do the same.
void CSequence::NumSeqObjects()
{
    CSequenceClient::NumSeqObjects(m_pClient, *this, m_numObjects);
}

void CSequence::TellElements(CSeqMemoIfc* memo)
{
    NumSeqObjects();
    // A cursor that has no place in the list is not reported, while the count and the total time
    // still are.
    if (const int index = GetObjectIndex(); index >= 0) {
        CursorIndex(index, m_pCursorObject);
    }
    UpdateTotalTime(memo);
}

void CSequence::TotalTime(std::uint32_t fields)
{
    CSequenceClient::TotalTime(m_pClient, *this, fields);
}

void CSequence::CursorIndex(int index, CSequenceObject* element)
{
    CSequenceClient::CursorIndex(m_pClient, *this, index, element);
}

void CSequence::CursorTime(std::uint32_t fields)
{
    CSequenceClient::CursorTime(m_pClient, *this, fields);
}

void CSequence::TapeTime(std::uint32_t fields)
{
    CSequenceClient::TapeTime(m_pClient, *this, fields);
}

void CSequence::InsideLoop(std::uint8_t inside)
{
    CSequenceClient::InsideLoop(m_pClient, *this, inside);
}

void CSequence::StopSequencePlay(std::uint8_t keep)
{
    CSequenceClient::StopSequencePlay(m_pClient, *this, keep);
}

// Takes over the element: when -1 comes back for one that was not null, it has already been
// deleted and must not be touched again.
int CSequence::Insert(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t before, std::uint8_t restore,
                      std::uint8_t purge)
{
    if (element == nullptr) {
        return -1;
    }
    return before != 0 ? InsertBeforeCursor(memo, element, restore, purge)
                       : InsertBehindCursor(memo, element, restore, purge);
}

// Unlike Insert, a refusal deletes nothing; the element stays in the list where it was.
int CSequence::Move(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t before)
{
    if (element == nullptr) {
        return -1;
    }
    return before != 0 ? MoveBeforeCursor(memo, element) : MoveBehindCursor(memo, element);
}

// Starts beside the cursor, so a transition under the cursor itself is not found. Without a cursor
// the answer is null.
CSequenceObject* CSequence::GetPrevTransition() const
{
    for (CSequenceObject* element = Prev(m_pCursorObject); element != nullptr; element = Prev(element)) {
        if (element->IsTransition()) {
            return element;
        }
    }
    return nullptr;
}

CSequenceObject* CSequence::GetNextTransition() const
{
    for (CSequenceObject* element = Next(m_pCursorObject); element != nullptr; element = Next(element)) {
        if (element->IsTransition()) {
            return element;
        }
    }
    return nullptr;
}

// Forgets the list without deleting it, so the elements must have been freed or handed on before.
// The list pointers are cleared before the client hears the zeros.
void CSequence::Empty()
{
    m_numObjects = 0;
    m_pFirstObject = nullptr;
    m_pLastObject = nullptr;
    m_pCursorObject = nullptr;
    m_pCurrentObject = nullptr;
    m_pFirstPlayed = nullptr;
    m_pPrevStopKeyframe = nullptr;
    m_pNextStopKeyframe = nullptr;
    NumSeqObjects();
    TotalTime(0);
    CursorIndex(0);
    CursorTime(0);
    InsideLoop(0);
    m_pTrackCursorObject = nullptr;
    m_trackCursorObjectStart = 0;
    m_trackCursorTime = 0;
    m_trackPosition = 0;
    m_followPending = 0;
    ForgetFollowWay();
    m_pTrackPrevObject = nullptr;
    m_trackPrevStart = 0;
    m_trackPrevTime = 0;
}

// Counts from 0 at the first element, so index 0 is normally the start symbol.
CSequenceObject* CSequence::GetObject(int index) const
{
    if (index < 0 || m_pFirstObject == nullptr) {
        return nullptr;
    }
    return CElementPlaces::Beside(*m_pFirstObject, index);
}

// The americanized end step keeps the edit cursor off the end symbol, and the transition rule off
// transitions: a transition belongs to the keyframe beside it.
CSequenceObject* CSequence::CursorRules(CSequenceObject* element, int& index, bool endStep,
                                        bool transitionRule) const
{
    const bool americanized = AmericanizedTMem();
    // The test for the start symbol keeps the cursor on the end of an empty track. With start,
    // keyframe, end, index 2 becomes 1; with start, end, index 1 stays.
    if (endStep && americanized && IsEnd(element) && Prev(element) != nullptr && !IsStart(Prev(element))) {
        element = Prev(element);
        --index;
    }
    if (!transitionRule || element == nullptr || !element->IsTransition()) {
        return element;
    }
    CSequenceObject* const before = Prev(element);
    CSequenceObject* const after = Next(element);
    bool forward = true;
    // The transition belongs to the keyframe before it, so the cursor normally goes back. It goes
    // on when only the start symbol lies before, or when it came from that keyframe, as otherwise
    // AdvanceCursor would never get past the transition. An end symbol behind the transition still
    // sends it back.
    if (americanized) {
        forward = IsStart(before) || (before == m_pCursorObject && !IsEnd(after));
    } else if (after != nullptr && after == m_pCursorObject) {
        // Coming from the element behind means stepping backward. With start, K1, T, K2 and the
        // cursor on K2 at index 3, a step to T at index 2 goes on to K1 at index 1; moving forward
        // would return it to K2.
        forward = IsStart(before);
    }
    if (forward && after != nullptr) {
        ++index;
        return after;
    }
    if (!forward && before != nullptr) {
        --index;
        return before;
    }
    return element;
}

// The cursor must be set first, since both the loop test and the cursor time are worked out from
// m_pCursorObject.
int CSequence::PlaceEditCursor(CSequenceObject* element, int index)
{
    m_pCursorObject = element;
    CursorIndex(index, element);
    InsideLoop(GetNextLoopEnd() != nullptr ? 1 : 0);
    UpdateCursorTime();
    return 0;
}

int CSequence::SetCursor(int index)
{
    // Keeps the cursor off the start symbol at index 0. An index for which there is no element
    // gives -1 and leaves the cursor where it was.
    if (index < 1) {
        index = 1;
    }
    CSequenceObject* element = GetObject(index);
    if (element == nullptr) {
        return -1;
    }
    element = CursorRules(element, index, true, true);
    return PlaceEditCursor(element, index);
}

// A nonzero allowTransition lets the cursor rest on a transition, and a nonzero keepEnd lets it
// rest on the end symbol in the americanized layout. An element that is not in the list gives -1
// and changes nothing.
int CSequence::SetCursor(CSequenceObject* element, std::uint8_t allowTransition, std::uint8_t keepEnd)
{
    int index = GetObjectIndex(element);
    // The index is checked against m_numObjects, so an edit must bring the count up to date before
    // it sets the cursor.
    if (index < 0 || index >= m_numObjects) {
        return -1;
    }
    // The start symbol is never a place for the cursor while anything follows it; the element
    // behind it is taken instead.
    if (index == 0 && m_numObjects > 1) {
        return SetCursor(1);
    }
    element = CursorRules(element, index, keepEnd == 0, allowTransition == 0);
    return PlaceEditCursor(element, index);
}

int CSequence::AdvanceCursor()
{
    CSequenceObject* next = Next(m_pCursorObject);
    // The end symbol may be reached by a step, hence the 1, but transitions are still passed over
    // by the cursor rules.
    return m_pCursorObject == nullptr || next == nullptr ? -1 : SetCursor(next, 0, 1);
}

int CSequence::RecedeCursor()
{
    CSequenceObject* prev = Prev(m_pCursorObject);
    return m_pCursorObject == nullptr || prev == nullptr ? -1 : SetCursor(prev, 0, 1);
}

void CSequence::UpdateCursorTime()
{
    CursorTime(m_pCursorObject == nullptr ? 0 : m_pCursorObject->GetAbsoluteTime());
}

int CSequence::InsertBeforeCursor(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t restore,
                                  std::uint8_t purge)
{
    if (element == nullptr) {
        return -1;
    }
    if (m_pCursorObject == nullptr) {
        delete element;
        return -1;
    }
    // The start symbol stays first, or a store would write a list that no read takes back: an element put
    // in before it goes in behind it, as one put in behind the end symbol goes in before that.
    if (IsStart(m_pCursorObject) && Next(m_pCursorObject) != nullptr) {
        m_pCursorObject->Append(element, restore);
    } else {
        m_pCursorObject->Insert(element, restore);
    }
    // Only an element put in before the first one changes an end of the list here; behind the
    // start symbol something always follows, so m_pLastObject holds.
    if (Prev(element) == nullptr) {
        m_pFirstObject = element;
    }
    // The purge needs both flags: an insertion without restore skips it whatever the caller asked.
    return Inserted(memo, element, true, restore != 0 && purge != 0);
}

int CSequence::InsertBehindCursor(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t restore,
                                  std::uint8_t purge)
{
    if (element == nullptr) {
        return -1;
    }
    if (m_pCursorObject == nullptr) {
        delete element;
        return -1;
    }
    if (IsEnd(m_pCursorObject)) {
        return InsertBeforeCursor(memo, element, restore, 1);
    }
    m_pCursorObject->Append(element, restore);
    if (Next(element) == nullptr) {
        m_pLastObject = element;
    }
    return Inserted(memo, element, false, restore != 0 && purge != 0);
}

// Brings numbers, count, times and cursor into line with a list in which the element is already
// linked.
int CSequence::Inserted(CSeqMemoIfc* memo, CSequenceObject* element, bool pastTransition, bool purge)
{
    // Other kinds of element do not shift the keyframe numbers, so the walk over the track is
    // spared for them.
    if (element->IsInternalKeyframe()) {
        UpdateKeyframeNumbers();
    }
    // Must precede SetCursor. When a transition goes in before the end symbol of a two-element
    // track, the cursor is sent to index 2, which a count still at 2 would refuse.
    ++m_numObjects;
    NumSeqObjects();
    UpdateTotalTime(memo);
    CSequenceObject* cursor = element;
    // A transition put in before the cursor leaves the cursor on the element that it was put
    // before, not on the transition.
    if (pastTransition && element->IsTransition() && Next(element) != nullptr) {
        cursor = Next(element);
    }
    SetCursor(cursor, 0, 0);
    if (purge) {
        CSequenceObject::PurgeKeyframeData(m_pFirstObject);
    }
    return 0;
}

int CSequence::MoveBeforeCursor(CSeqMemoIfc* memo, CSequenceObject* element)
{
    // Every refusal comes before the removal, so a failed move leaves the track whole. The
    // cursor's own element is refused because the cursor marks the destination, and removing it
    // would lose that place.
    if (m_pCursorObject == nullptr || IsStart(m_pCursorObject) || element == nullptr || IsStart(element) ||
        IsEnd(element) || element == m_pCursorObject || GetObjectIndex(element) < 0) {
        return -1;
    }
    // Only unlinks the element, which lives on to be inserted again. Allowing transitions keeps
    // the transition rule from shifting a cursor that marks the destination on one.
    RemoveObject(memo, element, 1, 1);
    return InsertBeforeCursor(memo, element, 1, 1);
}

int CSequence::MoveBehindCursor(CSeqMemoIfc* memo, CSequenceObject* element)
{
    // Mirrors MoveBeforeCursor, except that here the end symbol is the cursor place refused, as
    // nothing may go behind it.
    if (m_pCursorObject == nullptr || IsEnd(m_pCursorObject) || element == nullptr || IsStart(element) ||
        IsEnd(element) || element == m_pCursorObject || GetObjectIndex(element) < 0) {
        return -1;
    }
    RemoveObject(memo, element, 1, 1);
    return InsertBehindCursor(memo, element, 1, 1);
}

// Takes the element out of the list without deleting it; the caller owns it from here on. The
// neighbour that comes back is where the edit cursor can go, and null means that the list is
// empty.
CSequenceObject* CSequence::UnlinkElement(CSequenceObject* element)
{
    // Both neighbours are read while the element is still linked, because the ends and the track
    // cursor are moved before Remove.
    CSequenceObject* const before = Prev(element);
    CSequenceObject* const after = Next(element);
    if (element == m_pFirstObject) {
        m_pFirstObject = after;
    }
    if (element == m_pLastObject) {
        m_pLastObject = before;
    }
    // The element behind is preferred: it now begins where the removed one did, so
    // m_trackCursorObjectStart still fits it.
    if (element == m_pTrackCursorObject) {
        m_pTrackCursorObject = after != nullptr ? after : before;
    }
    // Nothing may point at an element that leaves the list, nor into the list that it plays.
    ForgetElement(element);
    return element->Remove();
}

// Unlinks and renumbers but does not free: the element must outlive the call, since its kind is
// asked after it has left the list.
int CSequence::RemoveObject(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t purge,
                            std::uint8_t allowTransition)
{
    if (element == nullptr || GetObjectIndex(element) < 0) {
        return -1;
    }
    CSequenceObject* neighbour = UnlinkElement(element);
    --m_numObjects;
    if (element == m_pCursorObject) {
        // Set directly before SetCursor, whose rules compare with m_pCursorObject and which can
        // refuse; the removed element must not stay behind as the cursor.
        m_pCursorObject = neighbour;
        if (neighbour == nullptr) {
            m_pFirstObject = nullptr;
            m_pLastObject = nullptr;
            m_pCurrentObject = nullptr;
        } else {
            SetCursor(neighbour, 0, 0);
        }
    }
    if (element->IsInternalKeyframe()) {
        UpdateKeyframeNumbers();
    }
    NumSeqObjects();
    UpdateTotalTime(memo);
    if (m_pCursorObject != nullptr) {
        // Even a cursor that did not move may have a new index and time: with the cursor at 4,
        // removing the element at 2 leaves it at 3. Setting it again reports both.
        SetCursor(m_pCursorObject, allowTransition, 0);
    }
    // The track is in its new order: on a long one the purge goes in slices between fields.
    if (m_pFirstObject != nullptr && purge != 0) {
        CSequenceObject::PurgeKeyframeData(m_pFirstObject, memo);
    }
    return 0;
}

// Charges whole walks over the list to the request at once, rather than element by element. For 3
// walks over 100 elements, 100 / 16 gives 6, so 18 units of the 400 in a slice.
void CSequence::CountWalks(CSeqMemoIfc* memo, int walks) const
{
    CFieldSlices slices(kUnitsPerSlice, memo);
    slices.Step(walks * (m_numObjects / kElementsWalkedPerUnit));
}

int CSequence::DeleteObject(CSeqMemoIfc* memo, int index, std::uint8_t purge)
{
    // A bad index becomes a null element, which the other form refuses with -1.
    return DeleteObject(memo, GetObject(index), purge, kPlainDelete, kNoClipboardNumber);
}

// Takes an element out, or copies it, and offers the result to a clipboard. The two symbols are
// refused, so the track keeps its ends.
int CSequence::DeleteObject(CSeqMemoIfc* memo, CSequenceObject* element, std::uint8_t purge,
                            std::uint8_t command, std::uint8_t clipboard)
{
    if (element == nullptr || IsStart(element) || IsEnd(element)) {
        return -1;
    }
    int index = 0;
    if (command == kPlainDelete) {
        clipboard = kNoClipboardNumber;
    } else {
        // Asked before the removal, as the clipboard is told the place that the element had in the
        // track.
        index = GetObjectIndex(element);
    }
    CSequenceObject* handed = element;
    // A copy leaves the element in the track and hands over a clip of it instead, so neither count
    // nor numbers change.
    if (command == SEQ_OBJ_OP_COPY) {
        if (element == m_pCursorObject && !AmericanizedTMem()) {
            AdvanceCursor();
        }
        handed = element->TrackObjectClip(0, 0, 0);
    } else {
        RemoveObject(memo, element, purge, 0);
    }
    // A copy can come back empty; the cursor may have stepped on by then, and the call still
    // counts as done.
    if (handed == nullptr) {
        return 0;
    }
    // Once the clipboard takes the element, it is no longer deleted here. A plain delete, a
    // missing memo and a clipboard that declines all lead to its destruction below.
    const bool taken =
        memo != nullptr && clipboard != kNoClipboardNumber && memo->ClipboardCut(clipboard, handed, index);
    if (!taken) {
        // A loop end whose begin is destroyed plays on as an element of no time, not towards it.
        handed->Disconnect();
        delete handed;
    }
    return 0;
}

// The clipboard links the copies into the list by itself and answers how many there were; the rest
// of the method brings this object's own state after them.
int CSequence::Paste(CSeqMemoIfc* memo, std::uint8_t clipboard, std::uint8_t purge)
{
    if (m_pCursorObject == nullptr || IsStart(m_pCursorObject)) {
        return -1;
    }
    const int pasted = memo == nullptr ? 0 : memo->ClipboardPaste(clipboard, m_pCursorObject, purge);
    m_numObjects = static_cast<std::uint16_t>(m_numObjects + pasted);
    // Copies linked in front of the first element would otherwise be left out of every walk from
    // m_pFirstObject.
    while (Prev(m_pFirstObject) != nullptr) {
        m_pFirstObject = Prev(m_pFirstObject);
    }
    UpdateKeyframeNumbers();
    NumSeqObjects();
    UpdateTotalTime(memo);
    // The cursor keeps its element, but the copies can change its index and time, so it is set
    // again. The last argument lets it stay on the end symbol.
    SetCursor(m_pCursorObject, 0, 1);
    // One purge for the whole paste, the copies having gone in whole; a long one goes in slices between
    // fields, the track already in its new order.
    if (m_pFirstObject != nullptr && purge != 0) {
        CSequenceObject::PurgeKeyframeData(m_pFirstObject, memo);
    }
    return 0;
}

// Puts the loop end before the next loop marker or the end symbol, so the new loop cannot cross
// one that begins later. With K1, K2, a loop begin and the cursor on K1, it lands between K2 and
// that begin. The loop end is owned from the call on and deleted when no place is found.
int CSequence::InsertLoopEnd(CSeqMemoIfc* memo, CSequenceObject* loopEnd)
{
    CSequenceObject* place = Next(m_pCursorObject);
    while (place != nullptr && !place->IsLoopBegin(PLAY_FORWARD) && !place->IsLoopEnd(PLAY_FORWARD) &&
           !IsEnd(place)) {
        place = Next(place);
    }
    if (place == nullptr) {
        delete loopEnd;
        return -1;
    }
    SetCursor(place, 0, 1);
    // The purge is held back with the 0 until the loop end is connected. On failure the insertion
    // has already disposed of the loop end.
    if (InsertBeforeCursor(memo, loopEnd, 1, 0) != 0) {
        return -1;
    }
    loopEnd->Connect();
    CSequenceObject::PurgeKeyframeData(m_pFirstObject);
    return 0;
}

// Numbers from 1 in list order. The number rises only for an element that takes one, so an
// internal keyframe of another class leaves no gap.
void CSequence::UpdateKeyframeNumbers()
{
    int number = 0;
    // Hands over the field itself, not its present value, so the walk sees a stop that play puts
    // in or takes out during a gap.
    WalkSlices slices(m_pFirstKeyframeStop);
    for (CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        slices.Element(element);
        if (element->IsInternalKeyframe()) {
            if (auto* dataframe = dynamic_cast<CSeqDataframe*>(element)) {
                dataframe->SetKeyframeNumber(++number);
            }
        }
    }
}

// The element at the index is not counted. In start, K1, T, K2, end, index 3 gives 1; index 0
// gives 0, and an index past the end counts the whole list.
int CSequence::NumberOfKeyframesBefore(int index) const
{
    int count = 0;
    int position = 0;
    WalkSlices slices(m_pFirstKeyframeStop);
    for (const CSequenceObject* element = m_pFirstObject; element != nullptr && position < index;
         element = Next(element), ++position) {
        slices.Element(element);
        count += element->IsInternalKeyframe() ? 1 : 0;
    }
    return count;
}

// The keyframes that play meets, those in the lists of extern sequences with them, counted up to `atMost`.
// The numbers and the edits go by the list's own keyframes; a run goes by these.
int CSequence::PlayedKeyframes(int atMost) const
{
    int count = 0;
    for (const CSequenceObject* element = m_pFirstObject; element != nullptr && count < atMost;
         element = Next(element)) {
        if (element->IsKeyframe()) {
            ++count;
        } else if (const auto* plays = dynamic_cast<const CSeqExternSequence*>(element)) {
            if (const CSequence* nested = plays->Nested(); nested != nullptr) {
                // The nested list gets only what is left: with atMost 5 and 2 found, it may add 3
                // at most, so the sum never passes the limit.
                count += nested->PlayedKeyframes(atMost - count);
            }
        }
    }
    return count;
}

// The index of the element that is, or whose extern sequence plays, the first keyframe that play meets
// going forward from the start, or reverse from the end; -1 when play meets none.
int CSequence::PlayedKeyframeIndex(EPlayDirection from) const
{
    const bool reverse = from == PLAY_REVERSE;
    for (const CSequenceObject* element = reverse ? m_pLastObject : m_pFirstObject; element != nullptr;
         element = reverse ? Prev(element) : Next(element)) {
        const auto* plays = dynamic_cast<const CSeqExternSequence*>(element);
        const CSequence* nested = plays != nullptr ? plays->Nested() : nullptr;
        // One keyframe is enough to decide, so the nested count stops at the first. The index
        // returned is that of the extern sequence in this list, not a place inside the nested one.
        if (element->IsKeyframe() || (nested != nullptr && nested->PlayedKeyframes(1) > 0)) {
            return IndexOf(element);
        }
    }
    return -1;
}

// The list that an extern sequence plays stands in place of the element: its keyframes are the track's too.
bool CSequence::HasKeyframes() const
{
    for (const CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        if (element->IsKeyframe()) {
            return true;
        }
        if (const auto* plays = dynamic_cast<const CSeqExternSequence*>(element)) {
            if (const CSequence* nested = plays->Nested(); nested != nullptr && nested->HasKeyframes()) {
                return true;
            }
        }
    }
    return false;
}

// Finds the begin of the innermost loop still open at the cursor by walking backward, with depth
// counting the loop ends whose begins have yet to be met.
CSequenceObject* CSequence::GetPrevLoopBegin(std::uint8_t includeCursor) const
{
    CSequenceObject* element = includeCursor != 0 ? m_pCursorObject : Prev(m_pCursorObject);
    int depth = 0;
    // Only the loop markers count: the chain passes the stretches without one in a step each.
    for (element = CElementPlaces::LoopMarkerAtOrBefore(element); element != nullptr;
         element = CElementPlaces::LoopMarkerAtOrBefore(Prev(element))) {
        if (element->IsLoopBegin(PLAY_FORWARD)) {
            // Going back over B1, B2, E2 from behind E2, depth rises to 1 at E2, falls to 0 at B2
            // and reaches -1 at B1, which is the answer.
            if (--depth == -1) {
                return element;
            }
        } else if (element->IsLoopEnd(PLAY_FORWARD)) {
            ++depth;
        }
    }
    return nullptr;
}

// Goes back to the open loop's begin and takes its partner instead of searching forward. The
// cursor's own element is left out, so a cursor on a loop begin counts as outside that loop, and
// one on the loop end as inside.
CSequenceObject* CSequence::GetNextLoopEnd() const
{
    const auto* begin = dynamic_cast<const CSeqLoop*>(GetPrevLoopBegin(0));
    return begin == nullptr ? nullptr : begin->Partner();
}

void CSequence::PlaceTrackCursor()
{
    m_pTrackCursorObject = m_pFirstObject;
    m_trackCursorObjectStart = 0;
    m_trackCursorTime = 0;
    m_trackPosition = 0;
    m_followPending = 0;
    ForgetFollowWay();
}

// Moves the track cursor, not the edit cursor, to a time, an id or both, with kNone for the one
// not given. An unknown id on its own leaves the cursor as it is, and 0 comes back in every case.
int CSequence::SetCursor(std::uint32_t time, std::uint32_t id)
{
    if (m_pTrackCursorObject == nullptr) {
        PlaceTrackCursor();
    }
    CSequenceObject* element = m_pTrackCursorObject;
    if (element == nullptr) {
        return 0;
    }
    if (time == kNone) {
        if (id == kNone) {
            return 0;
        }
        if (element->HasTrackObjectId(id)) {
            m_trackCursorTime = m_trackCursorObjectStart;
            return 0;
        }
        time = GetTrackCursorTime(id);
        if (time == kNone) {
            return 0;
        }
    } else if (time == m_trackCursorTime && (id == kNone || element->HasTrackObjectId(id))) {
        return 0;
    }
    // The walk sets out from the present cursor rather than the head of the track, so
    // m_trackCursorObjectStart must be the true start of that element.
    std::uint32_t start = m_trackCursorObjectStart;
    while (Next(element) != nullptr && start < time) {
        // A time on a border belongs to the later element. With 10, 20 and 30 frames from the
        // first element, time 25 stops in the second at start 10, and time 30 goes on to the
        // third.
        if (time < start + Frames(element)) {
            break;
        }
        start += Frames(element);
        element = Next(element);
    }
    while (Prev(element) != nullptr && time < start) {
        element = Prev(element);
        start -= Frames(element);
    }
    if (id != kNone) {
        // Elements of no duration share one start time, so time alone cannot tell them apart. This
        // goes back to the first of such a group, or to the id, before the search forward; start
        // needs no change.
        while (Prev(element) != nullptr && !element->HasTrackObjectId(id) && Frames(Prev(element)) == 0) {
            element = Prev(element);
        }
    }
    const auto qualifies = [&](const CSequenceObject* e) {
        return id != kNone ? e->HasTrackObjectId(id) : time <= start;
    };
    while (Next(element) != nullptr && !qualifies(element) && Frames(element) == 0) {
        element = Next(element);
    }
    m_pTrackCursorObject = element;
    m_trackCursorObjectStart = start;
    // A time outside the element falls back to its start: time 100 in a track whose end symbol
    // lies at 60 gives 60.
    m_trackCursorTime = time >= start && time <= start + Frames(element) ? time : start;
    return 0;
}

// Adds up durations from the head, with undetermined ones as 0, to the first element that holds
// the id. That sum is its start time; kNone means that the id was not found.
std::uint32_t CSequence::GetTrackCursorTime(std::uint32_t id) const
{
    std::uint32_t start = 0;
    for (const CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        if (element->HasTrackObjectId(id)) {
            return start;
        }
        start += Frames(element);
    }
    return kNone;
}

// Finds the keyframe, or transition, whose start is nearest to the track cursor, searching both
// ways at once or only in the directions asked for.
CSequenceObject* CSequence::TrackNextKeyframe(std::uint8_t setCursor, std::uint8_t transitions,
                                              std::uint8_t backward, std::uint8_t forward)
{
    CSequenceObject* const origin = m_pTrackCursorObject;
    if (origin == nullptr) {
        return nullptr;
    }
    const auto matches = [transitions](const CSequenceObject* e) {
        return transitions != 0 ? e->IsTransition() : e->IsKeyframe();
    };
    // Distances from the cursor to the start of each candidate, signed because ahead begins at or
    // below 0. At time 13 in an element that starts at 10, back is 3 and ahead is -3.
    std::int64_t back = std::int64_t{m_trackCursorTime} - m_trackCursorObjectStart;
    std::int64_t ahead = std::int64_t{m_trackCursorObjectStart} - m_trackCursorTime;
    CSequenceObject* backCandidate = backward != 0 ? origin : nullptr;
    CSequenceObject* aheadCandidate = forward != 0 ? origin : nullptr;
    const auto backWins = [&] {
        return backCandidate != nullptr && matches(backCandidate) &&
               (aheadCandidate == nullptr || back <= ahead);
    };
    const auto aheadWins = [&] {
        return aheadCandidate != nullptr && matches(aheadCandidate) && ahead >= 0 &&
               (backCandidate == nullptr || ahead <= back);
    };
    CSequenceObject* answer = nullptr;
    while (backCandidate != nullptr || aheadCandidate != nullptr) {
        // Asked first, so at equal distances the element ahead wins.
        if (aheadWins()) {
            answer = aheadCandidate;
            break;
        }
        if (backWins()) {
            answer = backCandidate;
            break;
        }
        // A candidate that matches waits here until the other side has matched, gone farther away
        // or run out; only then is it known to be the nearest.
        if (backCandidate != nullptr && !matches(backCandidate)) {
            backCandidate = Prev(backCandidate);
            if (backCandidate != nullptr) {
                back += Frames(backCandidate);
            }
        }
        if (aheadCandidate != nullptr && (!matches(aheadCandidate) || ahead < 0)) {
            // Ahead grows by the element being left, so the sum must come before the step; back
            // grows by the element arrived at. From time 13 in a 20-frame element that starts at
            // 10, ahead goes from -3 to 17.
            ahead += Frames(aheadCandidate);
            aheadCandidate = Next(aheadCandidate);
        }
    }
    if (answer != nullptr && setCursor != 0) {
        // Goes by id alone, so the cursor time becomes the start of the element found.
        SetCursor(kNone, answer->GetTrackObjectId());
    }
    return answer;
}

CSequence& CSequence::TrackUpdateVideo(std::uint8_t on)
{
    m_trackUpdateVideo = on;
    // Returns the sequence itself so that calls can be chained.
    return *this;
}

// A null sequence passes through untouched, so the result can be used in place of the argument.
CSequence* CSequence::DefineMemoView(CSequence* sequence, std::uint8_t on)
{
    if (sequence != nullptr) {
        sequence->m_defineMemoView = on;
    }
    return sequence;
}

}  // namespace mixer
