// The track operations of the edit-list editor on one sequence: times are frames from the track's start, and
// elements are addressed by their track object ids. Each operation answers the changed range, from the
// element before the edit to the element after it, in the response it is handed; one that cannot act leaves
// the response empty and the track as it was. Here: reading, inserting and deleting elements.
#include "mixer/core/scheduling/field_slices.h"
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
#include <vector>

namespace mixer {
namespace {

using namespace sequence_chain;

// In this mode TrackInsert places a transition with a keyframe behind it, and the type it is given
// names the kind of transition.
constexpr std::uint8_t kKeyframeMode = 5;

// An element can stand for several track objects, and each gets an entry of its own. Details go
// with the first of them.
void Answer(CTrackDataResponse& response, CSequenceObject& element, bool details)
{
    for (int i = 0; i < element.TrackObjects(); ++i) {
        CTrackDataResponseObject& object = response.Append(
            element.TrackObjectId(i), element.TrackObjectParameter(i), element.TrackObjectType(i));
        if (details && i == 0) {
            // Asked twice: without a buffer the element tells the length, then it fills the space
            // that the response has set aside for that length.
            const int length = element.TrackObjectDetails(nullptr);
            if (length > 0) {
                element.TrackObjectDetails(object.Details(static_cast<std::uint32_t>(length)).data());
            }
        }
    }
}

// Whether each paired loop marker from `first` to `last` has its partner there too, in order, so that a loop
// around them nests with the loops there. A loop that crossed another would send the walks over the keyframes
// from one loop to the other without end. A marker whose partner has gone counts for nothing.
bool HoldsWholeLoops(CSequenceObject* first, CSequenceObject* last)
{
    // Loops opened and not yet closed, the innermost last. For begin A, begin B, end A the last
    // one open is B, which is not the partner of A's end, so the range is refused.
    std::vector<const CSeqLoop*> open;
    for (CSequenceObject* element = first; element != nullptr; element = Next(element)) {
        const auto* loop = dynamic_cast<const CSeqLoop*>(element);
        if (loop != nullptr && loop->Partner() != nullptr) {
            if (loop->IsLoopBegin(PLAY_FORWARD)) {
                open.push_back(loop);
            } else if (open.empty() || open.back() != loop->Partner()) {
                return false;
            } else {
                open.pop_back();
            }
        }
        if (element == last) {
            break;
        }
    }
    // A begin still open here has its end behind `last`.
    return open.empty();
}

// The element that a new one is made of, by the editor's type codes.
CSequenceObject* MakeTrackElement(CSeqMemoIfc* memo, std::uint8_t type, std::uint32_t parameter,
                                  std::uint8_t mode)
{
    // The GPO, make-memo and GPI elements take the lowest byte of the parameter: 300 arrives as
    // 44.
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
        // A code not listed above makes a transition in keyframe mode, with the parameter as its
        // time; the caller then sets its type. In other modes it makes nothing, and TrackInsert
        // has no element to put in.
        return mode == kKeyframeMode ? new CSeqTransition(memo, parameter) : nullptr;
    }
}

}  // namespace

// Edits that add or remove elements or change keyframe data run this before they read their
// answer. An empty list is left alone.
void CSequence::Purge()
{
    if (m_pFirstObject != nullptr) {
        CSequenceObject::PurgeKeyframeData(m_pFirstObject);
    }
}

// Places the cursor if it has no element yet and moves it off the start symbol, so that an
// insertion in front of the cursor's element lands behind that symbol. The cursor can still be
// null afterwards, which the callers check.
void CSequence::PrepareTrackCursor()
{
    if (m_pTrackCursorObject == nullptr) {
        PlaceTrackCursor();
    }
    if (ShowsStart(m_pTrackCursorObject) && Next(m_pTrackCursorObject) != nullptr) {
        m_pTrackCursorObject = Next(m_pTrackCursorObject);
    }
}

// Fills the keyframe from the live state of the part of the mixer that the sequence's path names.
// Without a path, with one that resolves to level 0, without a buffer or with an element that
// holds no data, it returns and leaves the keyframe as it is.
void CSequence::StoreLive(CSequenceObject* keyframe)
{
    auto* dataframe = dynamic_cast<CSeqDataframe*>(keyframe);
    if (dataframe == nullptr || m_pathName == nullptr || m_pathName[0] == '\0') {
        return;
    }
    // FindTree gets the path without its leading slash.
    const char* path = m_pathName[0] == '/' ? m_pathName + 1 : m_pathName;
    const CMixDescrPtr cursor(CMixDescrNode::FindTree(path), path, 1);
    if (cursor.Level() == 0) {
        return;
    }
    if (CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(1)) {
        buffer->Store(cursor, nullptr, this, dataframe, 1);
    }
}

// The start time is the sum of the frames before `from`: with elements of 0, 50 and 20 frames, a
// read from the third starts at 50. A null `from` reads from the first element. A null `to`, or
// one that does not come after `from`, lets the read run to the end of the list.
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
        // `from` is not in this list, so the response is left without a start time and without
        // entries.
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

CSequence& CSequence::TrackDataRead(CTrackDataResponse& response, std::uint32_t startId, std::uint32_t endId,
                                    std::uint32_t startTime, std::uint32_t endTime, std::uint8_t details)
{
    CSequenceObject* first = nullptr;
    CSequenceObject* last = nullptr;
    // Within a request in slices a long track's read goes in slices too. A read that holds the play until it
    // has answered the stop that play put behind the first keyframe lets it go on from there.
    WalkSlices walk(m_pFirstKeyframeStop);
    // The caller's response goes straight into the walk here, since a read changes nothing that
    // would have to be read back afterwards.
    ForRange(
        m_pFirstObject, startId, endId, startTime, endTime, response, first, last,
        [&](CSequenceObject* element) {
            Answer(response, *element, details != 0);
            // Reported after the element's answer is in the response, so that a slice which ends
            // here leaves no element half answered.
            CFieldSlices::Reached(element);
            return element;
        },
        &walk);
    return *this;
}

// The other kinds are accepted without an answer: the response stays empty.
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

// Looks first whether the id exists, and then has TrackDataRead answer that one object with its
// details. An unknown id leaves the response empty.
CSequence& CSequence::TrackObjectDetails(CTrackDataResponse& response, std::uint32_t id)
{
    // Only the read of the object found answers; this walk lets nothing go that the read holds.
    WalkSlices walk(m_pFirstKeyframeStop);
    for (const CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        walk.Element(element);
        if (element->HasTrackObjectId(id)) {
            return TrackDataRead(response, id, id, kNone, kNone, 1);
        }
    }
    return *this;
}

// One pass finds both ends. The first id is tested before the last on each element, so the same id
// for both puts a loop around a single element. If the last id turns up before the first, `first`
// is still null and the track stays as it is.
CSequence& CSequence::TrackInsertLoop(CSeqMemoIfc* memo, CTrackDataResponse& response, std::uint32_t count,
                                      std::uint32_t firstId, std::uint32_t lastId)
{
    CSequenceObject* first = nullptr;
    for (CSequenceObject* element = m_pFirstObject; element != nullptr; element = Next(element)) {
        if (first == nullptr && element->HasTrackObjectId(firstId) && !ShowsStart(element)) {
            first = element;
        }
        if (!element->HasTrackObjectId(lastId)) {
            continue;
        }
        // The end symbol has to stay behind the loop, just as the start symbol was passed over as
        // its beginning.
        if (first == nullptr || ShowsEnd(element) || !HoldsWholeLoops(first, element)) {
            return *this;
        }
        const auto loops = static_cast<std::uint8_t>(count);
        // The begin marker has to exist first, since the end marker is built with it as its
        // partner.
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

// Works in two steps: an element that the cursor stands inside is split, then the new element goes
// in front of the second part. In keyframe mode a split transition has its new keyframe already,
// and the second step is left out. TrackInsertClipboard calls this without a response when its
// cursor stands inside an element, and pastes at the split.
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
    // The neighbours are noted before the list changes. They bound the answer, and `rangeTo` moves
    // further back if the time is made up by a later element.
    CSequenceObject* rangeFrom = Prev(cursor) != nullptr ? Prev(cursor) : cursor;
    CSequenceObject* rangeTo = Next(cursor) != nullptr ? Next(cursor) : cursor;
    CSequenceObject* following = cursor;
    std::uint32_t inserted = 0;
    bool done = false;

    // A cursor at the start of another element needs no split. A keyframe is asked to split even
    // there, because an element put in front of it would part it from the transition that leads
    // into it.
    if (time != start || cursor->IsKeyframe()) {
        CSequenceObject* split = cursor->TrackInsert(time - start);
        // The element declined the split, so the call ends with the list and the cursor as they
        // are.
        if (split == nullptr) {
            return *this;
        }
        Recount(m_pFirstObject, m_pLastObject, m_numObjects);
        // A transition splits into its first half, a keyframe and its second half, with `split` as
        // the last of these. The new keyframe takes the live state, since it has to hold something
        // at the cursor's time.
        CSequenceObject* copy = Prev(split);
        const bool transitionSplit = split->IsTransition() && copy != nullptr && copy->IsKeyframe();
        if (transitionSplit) {
            StoreLive(copy);
        }
        auto* firstHalf = transitionSplit ? dynamic_cast<CSeqTransition*>(Prev(copy)) : nullptr;
        if (mode == kKeyframeMode && firstHalf != nullptr) {
            // The split made the keyframe already: the first half takes the type and the time asked for.
            CSeqTransition& changed = firstHalf->ChangeTransitionType(type);
            if (&changed != firstHalf) {
                ReplaceElement(firstHalf, &changed);
            }
            // The time asked for comes on top of what the first half already has: a half of 40
            // frames with a parameter of 25 becomes 65. With a hold of 10 the track has grown by
            // 35, which is what `inserted` records.
            changed.ChangeTransitionTime(changed.GetDuration(nullptr) + parameter);
            if (auto* dataframe = dynamic_cast<CSeqDataframe*>(copy)) {
                dataframe->ChangeHoldTime(hold);
            }
            Recount(m_pFirstObject, m_pLastObject, m_numObjects);
            inserted = parameter + hold;
            following = split;
            // Without extra time the first half ends at the cursor, which therefore stands at the
            // start of the keyframe. Otherwise the half now reaches past the cursor: from 100 with
            // 40 + 25 frames it runs to 165 while the cursor stays at 140, inside it, and the
            // element's start still holds.
            if (parameter == 0) {
                m_pTrackCursorObject = copy;
                m_trackCursorObjectStart = time;
            } else {
                m_pTrackCursorObject = &changed;
            }
            done = true;
        } else {
            // The cursor's time is now the start of the second part, and the new element goes in
            // there.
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
            // Outside keyframe mode, a time wait is the one new element counted as taking up time
            // on the track.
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
                // A path that leads to a single parameter, with a cd or co and an offset, gets a
                // keyframe for that parameter alone; other paths, and none at all, get a full one.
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
    // Without ripple the elements behind give up the time that was put in, so that what comes
    // later keeps its place. With ripple the rest of the track moves back by that much. The
    // element that SubtractAddTime returns becomes the end of the answer.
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

// A transition and its keyframe go as a pair, whichever of the two the id names. Without ripple a
// time wait takes the place of each deleted element that has a length: a transition of 40 frames
// and a keyframe held for 10 leave waits of 40 and 10. With ripple the track closes up.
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
    // The first element has nothing before it and is not deleted; the answer is then the whole
    // track.
    if (rangeFrom == nullptr) {
        RangeRead(response, nullptr, nullptr);
        return *this;
    }
    for (CSequenceObject* victim : {element, second}) {
        // The start and end symbols stay in the list, and meeting one ends the deletion.
        if (victim == nullptr || IsSymbol(victim)) {
            break;
        }
        rangeTo = Next(victim);
        const std::uint32_t d = Frames(victim);
        if (ripple == 0 && d != 0) {
            auto* standIn = new CSeqWaitTime(memo, d);
            victim->Append(standIn, 0);
            HandOverWait(victim, *standIn, 0);
        }
        if (victim == m_pTrackCursorObject) {
            m_pTrackCursorObject = Next(victim);
            if (ripple != 0 && d != 0) {
                m_trackCursorTime = m_trackCursorObjectStart;
            }
        } else if (ripple != 0 && d != 0 && GetObjectIndex(victim) < GetObjectIndex(m_pTrackCursorObject)) {
            // The cursor stands behind the deleted element and moves forward with its own: with 30
            // frames gone, a cursor at 200 goes to 170.
            m_trackCursorObjectStart -= d;
            m_trackCursorTime -= d;
        }
        if (victim == m_pCursorObject) {
            m_pCursorObject = Next(victim);
        }
        // The play, the cursors and the list's head must let go of the element while it is still
        // linked, because their new places are found through its neighbour.
        ForgetElement(victim);
        if (victim == m_pFirstObject) {
            m_pFirstObject = Next(victim);
        }
        victim->Remove();
        victim->Disconnect();
        delete victim;
        Recount(m_pFirstObject, m_pLastObject, m_numObjects);
    }
    UpdateKeyframeNumbers();
    Purge();
    RangeRead(response, rangeFrom, rangeTo);
    return *this;
}

}  // namespace mixer
