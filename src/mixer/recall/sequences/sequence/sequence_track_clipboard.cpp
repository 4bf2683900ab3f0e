// The clipboard of a sequence's track: delete, copy and cut a range, paste it back, and the repairs that
// leave the list whole after each. Times are frames from the track's start.
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/elements/walk_index.h"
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
#include <optional>
#include <utility>

namespace mixer {
namespace {

using namespace sequence_chain;

namespace ClipMode {
constexpr std::uint8_t DeleteKeepTime = 0;
constexpr std::uint8_t DeleteClose = 1;
constexpr std::uint8_t Copy = 2;
constexpr std::uint8_t CutKeepTime = 3;
constexpr std::uint8_t CutClose = 4;
}  // namespace ClipMode

}  // namespace

void CSequence::EmptyClipBoard(CSequenceObject*& chain)
{
    CSequenceObject* element = chain;
    while (element != nullptr) {
        CSequenceObject* next = Next(element);
        element->Remove();
        delete element;
        element = next;
    }
    chain = nullptr;
}

CSequence& CSequence::TrackClipRange(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint8_t mode,
                                     std::uint32_t startId, std::uint32_t endId, std::uint32_t startTime,
                                     std::uint32_t endTime)
{
    if (mode > ClipMode::CutClose) {
        return *this;
    }
    // An end before the start names no range: the track stays as it is.
    if (startTime != kNone && endTime != kNone && endTime < startTime) {
        return *this;
    }
    const bool keepTime = mode == ClipMode::DeleteKeepTime || mode == ClipMode::CutKeepTime;
    CSequenceObject* rangeStart = nullptr;
    CSequenceObject* rangeEnd = nullptr;
    CSequenceObject* wait = nullptr;
    std::uint32_t waitStart = 0;
    CSequenceObject* chain = nullptr;
    CSequenceObject* chainLast = nullptr;
    bool idPending = startId != kNone;
    bool timePending = startTime != kNone;
    std::uint32_t t = 0;
    // A copy leaves the list as it is and makes each keyframe it copies whole and purges it again: without
    // the map, every one of them would look back over all the keyframes before it.
    std::optional<CWalkIndex> walks;
    if (mode == ClipMode::Copy) {
        walks.emplace(m_pFirstObject);
    }
    CSequenceObject* element = m_pFirstObject;
    while (element != nullptr) {
        CSequenceObject* const next = Next(element);
        const std::uint32_t d = Frames(element);
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        if (idPending && element->HasTrackObjectId(startId)) {
            idPending = false;
        }
        if (timePending && (startTime <= t || startTime < t + d)) {
            timePending = false;
            if (t < startTime) {
                head = startTime - t;
            }
        }
        if (endTime != kNone && endTime < t + d) {
            tail = t + d - endTime;
        }
        const bool inside = !idPending && !timePending;
        const bool last =
            (endId != kNone && element->HasTrackObjectId(endId)) || (endTime != kNone && endTime < t + d);
        if (inside) {
            if (rangeStart == nullptr && wait == nullptr) {
                rangeStart = Prev(element) != nullptr ? Prev(element) : element;
                if (keepTime) {
                    wait = new CSeqWaitTime(memo, 0);
                    element->Append(wait, 0);
                    waitStart = t + head;
                }
            }
            rangeEnd = Next(element) == wait ? Next(wait) : Next(element);
            if (mode != ClipMode::Copy && element == m_pTrackCursorObject) {
                KeepTrackCursorOutOfCut(*element, t, head, d - std::min(d, tail), wait);
            }
            if (!IsSymbol(element)) {
                const bool cut = mode != ClipMode::Copy;
                const bool whole = head == 0 && tail == 0;
                if (cut && whole) {
                    if (wait != nullptr) {
                        HandOverWait(element, *wait, t - waitStart);
                    }
                    ForgetCutElement(element);
                    if (element == rangeEnd) {
                        rangeEnd = Next(element);
                    }
                }
                auto* const keyframe = walks ? dynamic_cast<CSeqKeyframe*>(element) : nullptr;
                CSequenceObject* piece = keyframe != nullptr && keyframe->IsInternalKeyframe()
                                             ? keyframe->TrackObjectClip(head, tail, 0, &*walks)
                                             : element->TrackObjectClip(head, tail, cut ? 1 : 0);
                if (piece != nullptr) {
                    if (chainLast == nullptr) {
                        chain = piece;
                    } else {
                        chainLast->Append(piece, 1);
                    }
                    chainLast = piece;
                }
            }
        }
        if (last) {
            break;
        }
        t += d;
        element = next;
    }
    Recount(m_pFirstObject, m_pLastObject, m_numObjects);
    if (wait != nullptr) {
        StretchWaitOverClip(*wait, chain);
    }
    if (mode == ClipMode::Copy || mode == ClipMode::CutKeepTime || mode == ClipMode::CutClose) {
        EmptyClipBoard(m_pTrackClipList);
        m_pTrackClipList = chain;
    } else {
        EmptyClipBoard(chain);
    }
    MoveTrackCursorOffEnd();
    // A copy took nothing out: the list stays as it was, even where a cut would have mended it, and so do
    // the keyframes' numbers, which the editor may have set itself.
    if (mode != ClipMode::Copy) {
        TrackCleanup(memo, rangeStart, rangeEnd);
        UpdateKeyframeNumbers();
    }
    Purge();
    RangeRead(response, rangeStart, rangeEnd);
    return *this;
}

// The track cursor stood in the part of an element that a cut takes: it goes to the wait that keeps the
// time, to the end of the element before, or to the start of what is left. `keepUpTo` is where the part
// that the cut leaves at the element's end begins, counted from the element's start.
void CSequence::KeepTrackCursorOutOfCut(const CSequenceObject& element, std::uint32_t start,
                                        std::uint32_t head, std::uint32_t keepUpTo, CSequenceObject* wait)
{
    const std::uint32_t offset = m_trackCursorTime - m_trackCursorObjectStart;
    if (offset < head || offset > keepUpTo) {
        return;
    }
    // A cut that keeps the time leaves the cursor at its time, on the wait that now fills the range.
    if (wait != nullptr) {
        m_pTrackCursorObject = wait;
        m_trackCursorObjectStart = start + head;
    } else if (head == 0 && Prev(&element) != nullptr) {
        m_pTrackCursorObject = Prev(&element);
        m_trackCursorObjectStart = start - Frames(Prev(&element));
        m_trackCursorTime = start;
    } else {
        m_trackCursorTime = m_trackCursorObjectStart + head;
    }
}

// Nothing of the play and no cursor may point at an element that a cut takes away whole.
void CSequence::ForgetCutElement(const CSequenceObject* element)
{
    ForgetElement(element);
    if (element == m_pCursorObject) {
        m_pCursorObject = Next(element) != nullptr ? Next(element) : Prev(element);
    }
    if (element == m_pTrackCursorObject) {
        m_pTrackCursorObject = Next(element) != nullptr ? Next(element) : Prev(element);
    }
}

void CSequence::HandOverWait(const CSequenceObject* gone, CSequenceObject& heir, std::uint32_t framesBefore)
{
    if (gone == nullptr || gone != m_pCurrentObject || !IsTimeWait(gone) || !IsTimeWait(&heir) ||
        !(gone->Prepared() || gone->Waiting())) {
        return;
    }
    heir.SetState(gone->State());
    m_pCurrentObject = &heir;
    // Both count fields; the heir's run began where it starts.
    m_exeTick -= 2 * framesBefore;
    m_waitStartTick -= 2 * framesBefore;
}

void CSequence::PassOverWait(CSequenceObject& gone)
{
    if (&gone != m_pCurrentObject || !IsTimeWait(&gone) || !(gone.Prepared() || gone.Waiting())) {
        return;
    }
    const bool shown = gone.Waiting();
    m_exeTick += 2 * Frames(&gone);
    m_pCurrentObject = Next(&gone);
    gone.SetState(CSequenceObject::STOPPED);
    // The memory shows no wait now; the element behind is due by the time alone.
    if (shown && m_pMemo != nullptr) {
        m_pMemo->DoWait(MemoWait::None, 0);
    }
}

// The wait that a cut leaves in place of the range lasts as long as what it took.
void CSequence::StretchWaitOverClip(CSequenceObject& wait, const CSequenceObject* chain)
{
    std::uint32_t total = 0;
    for (const CSequenceObject* piece = chain; piece != nullptr; piece = Next(piece)) {
        total += Frames(piece);
    }
    if (total != 0) {
        wait.TrackObjectModify(wait.GetTrackObjectId(), total);
    }
}

// A track cursor at the very end of its element stands at the start of the next one.
void CSequence::MoveTrackCursorOffEnd()
{
    const std::uint32_t cursorFrames = Frames(m_pTrackCursorObject);
    if (m_pTrackCursorObject != nullptr && cursorFrames != 0 &&
        m_trackCursorTime == m_trackCursorObjectStart + cursorFrames &&
        Next(m_pTrackCursorObject) != nullptr) {
        m_pTrackCursorObject = Next(m_pTrackCursorObject);
        m_trackCursorObjectStart = m_trackCursorTime;
    }
}

// Repairs the list between the two elements after a cut, a paste or a copy: every keyframe has its
// transition, a transition leads into a keyframe, loops are whole and neighbouring time waits are one.
void CSequence::TrackCleanup(CSeqMemoIfc* memo, CSequenceObject*& rangeStart, CSequenceObject*& rangeEnd)
{
    const auto forget = [this](CSequenceObject* gone, CSequenceObject* heir) {
        ForgetElement(gone);
        if (m_pCursorObject == gone) {
            m_pCursorObject = heir;
        }
        if (m_pFirstObject == gone) {
            m_pFirstObject = Next(gone) != nullptr ? Next(gone) : Prev(gone);
        }
    };
    CSequenceObject* element = rangeStart != nullptr ? rangeStart : m_pFirstObject;
    while (element != nullptr && element != rangeEnd && !element->IsSequenceEnd(PLAY_FORWARD)) {
        CSequenceObject* next = Next(element);
        if (next == nullptr) {
            break;
        }
        if (element->IsTransition() && !next->IsKeyframe()) {
            if (Frames(next) != 0) {
                element->TrackObjectModify(element->GetTrackObjectId(), Frames(element) + Frames(next));
                if (next == m_pTrackCursorObject) {
                    m_pTrackCursorObject = element;
                    m_trackCursorObjectStart -= Frames(element) - Frames(next);
                }
                if (next == rangeEnd) {
                    rangeEnd = Next(next);
                }
                PassOverWait(*next);
                forget(next, element);
                next->Remove();
                delete next;
                continue;
            }
            auto* wait = new CSeqWaitTime(memo, Frames(element));
            element->Append(wait, 0);
            if (element == m_pTrackCursorObject) {
                m_pTrackCursorObject = wait;
            }
            if (element == rangeStart) {
                rangeStart = Prev(element) != nullptr ? Prev(element) : wait;
            }
            forget(element, wait);
            element->Remove();
            delete element;
            element = wait;
            continue;
        }
        if (!element->IsTransition() && next->IsKeyframe()) {
            element->Append(new CSeqTransition(memo, 0, 0), 0);
        }
        auto* loop = dynamic_cast<CSeqLoop*>(element);
        if (loop != nullptr && (element->IsLoopBegin(PLAY_FORWARD) || element->IsLoopEnd(PLAY_FORWARD)) &&
            !loop->IsConnected()) {
            if (element == m_pTrackCursorObject) {
                m_pTrackCursorObject = next;
            }
            if (element == rangeStart) {
                rangeStart = Prev(next) == element ? Prev(element) : Prev(next);
            }
            forget(element, next);
            element->Remove();
            delete element;
            element = next;
            continue;
        }
        CSequenceObject* before = Prev(element);
        if (IsTimeWait(element) && before != nullptr && (IsTimeWait(before) || before->IsKeyframe())) {
            const std::uint32_t id =
                before->IsKeyframe() ? before->GetTrackObjectId() + 1 : before->GetTrackObjectId();
            before->TrackObjectModify(id, Frames(before) + Frames(element));
            if (element == m_pTrackCursorObject) {
                m_pTrackCursorObject = before;
                m_trackCursorObjectStart -= Frames(before) - Frames(element);
            }
            if (element == rangeStart) {
                rangeStart = before;
            }
            PassOverWait(*element);
            forget(element, before);
            element->Remove();
            delete element;
        }
        element = next;
    }
    Recount(m_pFirstObject, m_pLastObject, m_numObjects);
}

CSequence& CSequence::TrackInsertClipboard(CSeqMemoIfc* memo, CTrackDataResponse& response,
                                           std::uint8_t ripple)
{
    if (m_pTrackClipList == nullptr) {
        return *this;
    }
    PrepareTrackCursor();
    CSequenceObject* cursor = m_pTrackCursorObject;
    if (cursor == nullptr) {
        return *this;
    }
    CSequenceObject* rangeStart = Prev(cursor) != nullptr ? Prev(cursor) : cursor;
    CSequenceObject* rangeEnd = Next(cursor) != nullptr ? Next(cursor) : cursor;
    std::uint32_t total = 0;
    CSequenceObject* lastPiece = m_pTrackClipList;
    for (CSequenceObject* piece = m_pTrackClipList; piece != nullptr; piece = Next(piece)) {
        total += Frames(piece);
        lastPiece = piece;
    }
    if (m_trackCursorTime != m_trackCursorObjectStart) {
        TrackInsert(memo, nullptr, 1, 0, 0, 0, 0);
        CSequenceObject* split = m_pTrackCursorObject;
        CSequenceObject* copy = Prev(split);
        const bool pasteBrings = m_pTrackClipList->IsTransition() || m_pTrackClipList->IsKeyframe();
        if (split != nullptr && split->IsTransition() && copy != nullptr && copy->IsKeyframe() &&
            pasteBrings) {
            if (copy == rangeEnd) {
                rangeEnd = split;
            }
            copy->Remove();
            delete copy;
        }
    }
    CSequenceObject* target = m_pTrackCursorObject;
    CSequenceObject* chain = std::exchange(m_pTrackClipList, nullptr);
    CSequenceObject* firstPasted = chain;
    for (CSequenceObject* piece = lastPiece; piece != nullptr;) {
        CSequenceObject* previous = Prev(piece);
        piece->Remove();
        // A piece brings the play state of the element it was copied or cut from: pasted, it has yet to run.
        piece->SetState(CSequenceObject::STOPPED);
        target->Insert(piece, 0);
        target = piece;
        piece = previous;
    }
    m_pTrackCursorObject = firstPasted;
    Recount(m_pFirstObject, m_pLastObject, m_numObjects);
    CSequenceObject* following = Next(lastPiece);
    if (ripple == 0 && total != 0 && following != nullptr) {
        if (CSequenceObject* gainer = following->SubtractAddTime(total, 0, PLAY_FORWARD)) {
            rangeEnd = gainer;
        }
    }
    TrackCleanup(memo, rangeStart, rangeEnd);
    UpdateKeyframeNumbers();
    Purge();
    RangeRead(response, rangeStart, rangeEnd);
    return *this;
}

}  // namespace mixer
