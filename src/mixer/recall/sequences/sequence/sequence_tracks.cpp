// The track operations of the edit-list editor on one sequence: times are frames from the track's start, and
// elements are addressed by their track object ids. Each operation answers the changed range, from the
// element before the edit to the element after it, in the response it is handed; one that cannot act leaves
// the response empty and the track as it was.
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

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint8_t kKeyframeMode = 5;

namespace ClipMode {
constexpr std::uint8_t DeleteKeepTime = 0;
constexpr std::uint8_t DeleteClose = 1;
constexpr std::uint8_t Copy = 2;
constexpr std::uint8_t CutKeepTime = 3;
constexpr std::uint8_t CutClose = 4;
}  // namespace ClipMode

namespace TransitionChange {
constexpr std::uint8_t Type = 1;
constexpr std::uint8_t Duration = 2;
constexpr std::uint8_t Parameters = 4;
}  // namespace TransitionChange

namespace KeyframeChange {
constexpr std::uint8_t Hold = 1;
constexpr std::uint8_t Data = 2;
}  // namespace KeyframeChange

bool IsSymbol(const CSequenceObject* element)
{
    return element->IsSequenceStart(PLAY_FORWARD) || element->IsSequenceEnd(PLAY_FORWARD);
}

bool IsTimeWait(const CSequenceObject* element)
{
    return element != nullptr && element->TrackObjectType(0) == TrackObjectType::WaitTime;
}

void Answer(CTrackDataResponse& response, CSequenceObject& element, bool details)
{
    for (int i = 0; i < element.TrackObjects(); ++i) {
        CTrackDataResponseObject& object = response.Append(
            element.TrackObjectId(i), element.TrackObjectParameter(i), element.TrackObjectType(i));
        if (details && i == 0) {
            const int length = element.TrackObjectDetails(nullptr);
            if (length > 0) {
                element.TrackObjectDetails(object.Details(static_cast<std::uint32_t>(length)).data());
            }
        }
    }
}

// The element that a new one is made of, by the editor's type codes.
CSequenceObject* MakeTrackElement(CSeqMemoIfc* memo, std::uint8_t type, std::uint32_t parameter,
                                  std::uint8_t mode)
{
    const auto low = static_cast<std::uint8_t>(parameter);
    switch (type) {
    case TrackObjectType::TriggerGpo:
        return new CSeqTriggerGPO(memo, low);
    case TrackObjectType::TriggerTmc:
        return new CSeqTriggerTMC(memo, parameter);
    case TrackObjectType::TriggerPBus:
        return new CSeqTriggerPBus(memo, parameter);
    case TrackObjectType::TriggerMakeMemo:
        return new CSeqTriggerMAKEMEMO(memo, low);
    case TrackObjectType::WaitGpi:
        return new CSeqWaitGpi(memo, low);
    case TrackObjectType::WaitTimecode:
        return new CSeqWaitTimecode(memo, parameter);
    case TrackObjectType::WaitUser:
        return new CSeqWaitUser(memo, -1);
    case TrackObjectType::WaitTime:
        return new CSeqWaitTime(memo, parameter);
    case TrackObjectType::WaitTimeOfDay:
        return new CSeqWaitTimeOfDay(memo, TBinaryTime(parameter));
    default:
        return mode == kKeyframeMode ? new CSeqTransition(memo, parameter) : nullptr;
    }
}

}  // namespace

void CSequence::Purge()
{
    if (m_pFirstObject != nullptr) {
        CSequenceObject::PurgeKeyframeData(m_pFirstObject);
    }
}

void CSequence::PrepareTrackCursor()
{
    if (m_pTrackCursorObject == nullptr) {
        PlaceTrackCursor();
    }
    if (m_pTrackCursorObject != nullptr && m_pTrackCursorObject->IsSequenceStart(PLAY_FORWARD) &&
        Next(m_pTrackCursorObject) != nullptr) {
        m_pTrackCursorObject = Next(m_pTrackCursorObject);
    }
}

// After an element operation has linked or unlinked on its own, the ends and the count follow the list.
namespace {

void Recount(CSequenceObject*& first, CSequenceObject*& last, std::uint16_t& count)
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

}  // namespace

void CSequence::StoreLive(CSequenceObject* keyframe)
{
    auto* dataframe = dynamic_cast<CSeqDataframe*>(keyframe);
    if (dataframe == nullptr || m_pathName == nullptr || m_pathName[0] == '\0') {
        return;
    }
    const char* path = m_pathName[0] == '/' ? m_pathName + 1 : m_pathName;
    const CMixDescrPtr cursor(CMixDescrNode::FindTree(path), path, 1);
    if (cursor.Level() == 0) {
        return;
    }
    if (CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(1)) {
        buffer->Store(cursor, nullptr, this, dataframe, 1);
    }
}

void CSequence::RangeRead(CTrackDataResponse& response, const CSequenceObject* from,
                          const CSequenceObject* to)
{
    std::uint32_t start = 0;
    CSequenceObject* element = m_pFirstObject;
    if (from != nullptr) {
        while (element != nullptr && element != from) {
            start += Frames(element);
            element = Next(element);
        }
        if (element == nullptr) {
            return;
        }
    }
    response.StartTime(start);
    for (; element != nullptr; element = Next(element)) {
        Answer(response, *element, false);
        if (element == to) {
            break;
        }
    }
}

namespace {

// Walks a range of the track, from an element id or a time to another, and gives each element inside it
// to `change`, which may replace it; `first` and `last` receive the range's ends.
template <typename Change>
void ForRange(CSequenceObject* list, std::uint32_t startId, std::uint32_t endId, std::uint32_t startTime,
              std::uint32_t endTime, CTrackDataResponse& response, CSequenceObject*& first,
              CSequenceObject*& last, Change&& change)
{
    bool idPending = startId != kNone;
    bool timePending = startTime != kNone;
    std::uint32_t t = 0;
    response.StartTime(0);
    for (CSequenceObject* element = list; element != nullptr; element = Next(element)) {
        const std::uint32_t d = Frames(element);
        if (idPending && element->HasTrackObjectId(startId)) {
            idPending = false;
            response.StartTime(t);
        }
        if (timePending && (startTime <= t || startTime < t + d)) {
            timePending = false;
            response.StartTime(t);
        }
        if (!idPending && !timePending) {
            element = change(element);
            if (first == nullptr) {
                first = element;
            }
            last = element;
        }
        if ((endId != kNone && element->HasTrackObjectId(endId)) || (endTime != kNone && endTime < t + d)) {
            break;
        }
        t += d;
    }
}

}  // namespace

CSequence& CSequence::TrackDataRead(CTrackDataResponse& response, std::uint32_t startId, std::uint32_t endId,
                                    std::uint32_t startTime, std::uint32_t endTime, std::uint8_t details)
{
    CSequenceObject* first = nullptr;
    CSequenceObject* last = nullptr;
    ForRange(m_pFirstObject, startId, endId, startTime, endTime, response, first, last,
             [&](CSequenceObject* element) {
                 Answer(response, *element, details != 0);
                 return element;
             });
    return *this;
}

CSequence& CSequence::TrackDataRequest(CTrackDataResponse& response, std::uint8_t kind, std::uint32_t startId,
                                       std::uint32_t endId, std::uint32_t startTime, std::uint32_t endTime)
{
    constexpr std::uint8_t kRead = 0;
    constexpr std::uint8_t kSubscribeAndRead = 3;
    if (kind == kRead || kind == kSubscribeAndRead) {
        TrackDataRead(response, startId, endId, startTime, endTime, 0);
    }
    return *this;
}

CSequence& CSequence::TrackObjectDetails(CTrackDataResponse& response, std::uint32_t id)
{
    for (const CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        if (element->HasTrackObjectId(id)) {
            return TrackDataRead(response, id, id, kNone, kNone, 1);
        }
    }
    return *this;
}

CSequence& CSequence::TrackInsertLoop(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint32_t count,
                                      std::uint32_t firstId, std::uint32_t lastId)
{
    CSequenceObject* first = nullptr;
    for (CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        if (first == nullptr && element->HasTrackObjectId(firstId) &&
            !element->IsSequenceStart(PLAY_FORWARD)) {
            first = element;
        }
        if (!element->HasTrackObjectId(lastId)) {
            continue;
        }
        if (first == nullptr || element->IsSequenceEnd(PLAY_FORWARD)) {
            return *this;
        }
        const auto loops = static_cast<std::uint8_t>(count);
        auto* begin = new CSeqLoop(memo, PLAY_FORWARD, 0, loops, std::uint8_t{0});
        auto* end = new CSeqLoop(memo, PLAY_REVERSE, 0, loops, begin, 0);
        first->Insert(begin, 1);
        element->Append(end, 1);
        Recount(m_pFirstObject, m_pLastObject, m_numObjects);
        Purge();
        RangeRead(response, Prev(begin) != nullptr ? Prev(begin) : begin,
                  Next(end) != nullptr ? Next(end) : end);
        return *this;
    }
    return *this;
}

CSequence& CSequence::TrackInsert(CSeqMemoIfc* memo, CTrackDataResponse* response, std::uint8_t ripple,
                                  std::uint8_t type, std::uint32_t parameter, std::uint8_t mode,
                                  std::uint32_t hold)
{
    PrepareTrackCursor();
    CSequenceObject* cursor = m_pTrackCursorObject;
    if (cursor == nullptr) {
        return *this;
    }
    const std::uint32_t start = m_trackCursorObjectStart;
    const std::uint32_t time = m_trackCursorTime;
    CSequenceObject* rangeFrom = Prev(cursor) != nullptr ? Prev(cursor) : cursor;
    CSequenceObject* rangeTo = Next(cursor) != nullptr ? Next(cursor) : cursor;
    CSequenceObject* following = cursor;
    std::uint32_t inserted = 0;
    bool done = false;

    if (time != start || cursor->IsKeyframe()) {
        CSequenceObject* split = cursor->TrackInsert(time - start);
        if (split == nullptr) {
            return *this;
        }
        Recount(m_pFirstObject, m_pLastObject, m_numObjects);
        CSequenceObject* copy = Prev(split);
        const bool transitionSplit = split->IsTransition() && copy != nullptr && copy->IsKeyframe();
        if (transitionSplit) {
            StoreLive(copy);
        }
        auto* firstHalf = transitionSplit ? dynamic_cast<CSeqTransition*>(Prev(copy)) : nullptr;
        if (mode == kKeyframeMode && firstHalf != nullptr) {
            // The split made the keyframe already: the first half takes the type and the time asked for.
            CSeqTransition& changed = firstHalf->ChangeTransitionType(type);
            changed.ChangeTransitionTime(changed.GetDuration(nullptr) + parameter);
            if (auto* dataframe = dynamic_cast<CSeqDataframe*>(copy)) {
                dataframe->ChangeHoldTime(hold);
            }
            Recount(m_pFirstObject, m_pLastObject, m_numObjects);
            inserted = parameter + hold;
            following = split;
            if (parameter == 0) {
                m_pTrackCursorObject = copy;
                m_trackCursorObjectStart = time;
            } else {
                m_pTrackCursorObject = &changed;
            }
            done = true;
        } else {
            m_pTrackCursorObject = split;
            m_trackCursorObjectStart = time;
            m_trackCursorTime = time;
            following = split;
        }
    }
    if (!done) {
        if (CSequenceObject* element = MakeTrackElement(memo, type, parameter, mode)) {
            following = m_pTrackCursorObject;
            following->Insert(element, 1);
            inserted = type == TrackObjectType::WaitTime ? parameter : 0;
            m_pTrackCursorObject = element;
            if (mode == kKeyframeMode) {
                CSequenceObject* transition = element;
                if (auto* asTransition = dynamic_cast<CSeqTransition*>(element)) {
                    transition = &asTransition->ChangeTransitionType(type);
                    m_pTrackCursorObject = transition;
                }
                CSequenceObject* keyframe = nullptr;
                const char* path =
                    m_pathName == nullptr ? "" : (m_pathName[0] == '/' ? m_pathName + 1 : m_pathName);
                const CMixDescrPtr tree(CMixDescrNode::FindTree(path), path, 1);
                const _TCmdDestObj* cdco = tree.GetCdco();
                if (path[0] != '\0' && tree.Level() > 0 && cdco != nullptr &&
                    (cdco->cd != 0 || cdco->co != 0) && tree.GetOffset() != kNone) {
                    keyframe = new CSeqTrackframe(memo, 0, hold, *cdco, tree.GetOffset());
                } else {
                    keyframe = new CSeqKeyframe(memo, 0, hold);
                }
                if (path[0] != '\0' && tree.Level() > 0) {
                    StoreLive(keyframe);
                }
                transition->Append(keyframe, 1);
                inserted = parameter + hold;
            }
            Recount(m_pFirstObject, m_pLastObject, m_numObjects);
        }
    }
    if (ripple == 0 && inserted != 0 && following != nullptr) {
        if (CSequenceObject* gainer = following->SubtractAddTime(inserted, 0, PLAY_FORWARD)) {
            rangeTo = gainer;
        }
    }
    Recount(m_pFirstObject, m_pLastObject, m_numObjects);
    UpdateKeyframeNumbers();
    Purge();
    if (response != nullptr) {
        RangeRead(*response, rangeFrom, rangeTo);
    }
    return *this;
}

CSequence& CSequence::TrackDeleteObject(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint8_t ripple,
                                        std::uint32_t id)
{
    CSequenceObject* element = m_pFirstObject;
    while (element != nullptr && !element->HasTrackObjectId(id)) {
        element = Next(element);
    }
    if (element == nullptr) {
        return *this;
    }
    // A keyframe goes together with the transition that leads into it.
    if (element->IsKeyframe() && Prev(element) != nullptr) {
        element = Prev(element);
    }
    CSequenceObject* second = element->IsTransition() ? Next(element) : nullptr;
    CSequenceObject* rangeFrom = Prev(element);
    CSequenceObject* rangeTo = rangeFrom;
    if (rangeFrom == nullptr) {
        RangeRead(response, nullptr, nullptr);
        return *this;
    }
    for (CSequenceObject* victim : {element, second}) {
        if (victim == nullptr || IsSymbol(victim)) {
            break;
        }
        rangeTo = Next(victim);
        const std::uint32_t d = Frames(victim);
        if (ripple == 0 && d != 0) {
            victim->Append(new CSeqWaitTime(memo, d), 0);
            rangeTo = Next(victim);
        }
        if (victim == m_pTrackCursorObject) {
            m_pTrackCursorObject = Next(victim);
            if (ripple != 0 && d != 0) {
                m_trackCursorTime = m_trackCursorObjectStart;
            }
        } else if (ripple != 0 && d != 0 && GetObjectIndex(victim) < GetObjectIndex(m_pTrackCursorObject)) {
            m_trackCursorObjectStart -= d;
            m_trackCursorTime -= d;
        }
        if (victim == m_pCursorObject) {
            m_pCursorObject = Next(victim);
        }
        if (victim == m_pCurrentObject) {
            m_pCurrentObject = nullptr;
        }
        for (CSequenceObject** pointer :
             {&m_pTrackPrevObject, &m_pPrevStopKeyframe, &m_pNextStopKeyframe, &m_pFirstPlayed}) {
            if (*pointer == victim) {
                *pointer = nullptr;
            }
        }
        if (victim == m_pFirstObject) {
            m_pFirstObject = Next(victim);
        }
        victim->Remove();
        delete victim;
        Recount(m_pFirstObject, m_pLastObject, m_numObjects);
    }
    UpdateKeyframeNumbers();
    Purge();
    RangeRead(response, rangeFrom, rangeTo);
    return *this;
}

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
    CSequenceObject* chain = nullptr;
    CSequenceObject* chainLast = nullptr;
    bool idPending = startId != kNone;
    bool timePending = startTime != kNone;
    std::uint32_t t = 0;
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
                    ForgetCutElement(element);
                    if (element == rangeEnd) {
                        rangeEnd = Next(element);
                    }
                }
                CSequenceObject* piece = element->TrackObjectClip(head, tail, cut ? 1 : 0);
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
    TrackCleanup(memo, rangeStart, rangeEnd);
    UpdateKeyframeNumbers();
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
    if (wait != nullptr) {
        m_pTrackCursorObject = wait;
        m_trackCursorObjectStart = start + head;
        m_trackCursorTime = start + head;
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
    for (CSequenceObject** pointer : {&m_pTrackPrevObject, &m_pPrevStopKeyframe, &m_pNextStopKeyframe,
                                      &m_pFirstPlayed, &m_pCurrentObject}) {
        if (*pointer == element) {
            *pointer = nullptr;
        }
    }
    if (element == m_pCursorObject) {
        m_pCursorObject = Next(element) != nullptr ? Next(element) : Prev(element);
    }
    if (element == m_pTrackCursorObject) {
        m_pTrackCursorObject = Next(element) != nullptr ? Next(element) : Prev(element);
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
        for (CSequenceObject** pointer : {&m_pTrackPrevObject, &m_pPrevStopKeyframe, &m_pNextStopKeyframe,
                                          &m_pFirstPlayed, &m_pCurrentObject}) {
            if (*pointer == gone) {
                *pointer = nullptr;
            }
        }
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

CSequence& CSequence::TrackKeyframeUpdate(CTrackDataResponse& response, std::uint32_t sourceId,
                                          std::uint32_t targetId)
{
    CSequenceObject* target = nullptr;
    if (targetId == kNone) {
        target = TrackNextKeyframe(0, 0, 1, 1);
    } else {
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
    if (after != before && GetObjectIndex(element) < GetObjectIndex(m_pTrackCursorObject)) {
        m_trackCursorObjectStart += after - before;
        m_trackCursorTime += after - before;
    }
    TrackDataRead(response, id, id, kNone, kNone, 0);
    return *this;
}

CSequence& CSequence::TrackTransitionModify(CTrackDataResponse& response, std::uint8_t mask,
                                            std::uint8_t type, std::uint32_t duration, std::uint32_t startId,
                                            std::uint32_t endId, std::uint32_t startTime,
                                            std::uint32_t endTime, int count, std::uint32_t* parameters)
{
    CSequenceObject* first = nullptr;
    CSequenceObject* last = nullptr;
    CTrackDataResponse scratch(response.TrackId());
    ForRange(m_pFirstObject, startId, endId, startTime, endTime, scratch, first, last,
             [&](CSequenceObject* element) -> CSequenceObject* {
                 auto* transition = dynamic_cast<CSeqTransition*>(element);
                 if (transition == nullptr) {
                     return element;
                 }
                 if ((mask & TransitionChange::Type) != 0) {
                     CSeqTransition& changed = transition->ChangeTransitionType(type);
                     for (CSequenceObject** pointer :
                          {&m_pTrackCursorObject, &m_pCursorObject, &m_pCurrentObject, &m_pFirstObject,
                           &m_pTrackPrevObject, &m_pFirstPlayed}) {
                         if (*pointer == transition) {
                             *pointer = &changed;
                         }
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
    if (first != nullptr) {
        response.StartTime(scratch.Start() == CTrackDataResponse::kNone ? 0 : scratch.Start());
        RangeRead(response, first, last);
    }
    return *this;
}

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
                     dataframe->TrackObjectModify(dataframe->GetTrackObjectId() + 1, hold);
                 }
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
    if (offset < d - std::min(d, offset)) {
        from = element->SubtractAddTime(offset, offset, PLAY_REVERSE);
        to = element;
    } else {
        const std::uint32_t rest = d - std::min(d, offset);
        to = element->SubtractAddTime(rest, rest, PLAY_FORWARD);
        from = element;
        if (Next(element) != nullptr) {
            m_pTrackCursorObject = Next(element);
        }
    }
    m_trackCursorObjectStart = m_trackCursorTime;
    RangeRead(response, from, to);
    return *this;
}

}  // namespace mixer
