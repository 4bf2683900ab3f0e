// The panel's edit commands on a memory's sequence: each builds, finds or changes elements at the edit
// cursor, and keeps every keyframe paired with its transition. In the standard layout the transition leads
// into its keyframe and the first one lasts 0 frames; in the americanized layout it leads out of it and the
// last one lasts 0 frames.
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence/sequence_chain.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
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
#include <vector>

namespace mixer {
namespace {

using namespace sequence_chain;

// The element kinds of the panel.
namespace Kind {
// These numbers are compared with record.seqObjType and equal the codes of the same kinds in
// SeqObjKind of sequence_object_record.h, so a change in one place has to be made in the other as
// well.
constexpr std::uint8_t Keyframe = 3;
constexpr std::uint8_t ExternSnapshot = 4;
constexpr std::uint8_t ExternSequence = 5;
constexpr std::uint8_t LoopBegin = 6;
constexpr std::uint8_t LoopEnd = 7;
constexpr std::uint8_t TriggerGpo = 12;
constexpr std::uint8_t WaitGpi = 13;
constexpr std::uint8_t WaitUser = 14;
constexpr std::uint8_t WaitTime = 15;
constexpr std::uint8_t WaitTimeOfDay = 16;
constexpr std::uint8_t Trackframe = 18;
constexpr std::uint8_t TriggerTmc = 19;
constexpr std::uint8_t WaitTimecode = 20;
constexpr std::uint8_t TriggerMakeMemo = 21;
constexpr std::uint8_t TriggerPBus = 22;
constexpr std::uint8_t TriggerCommand = 23;
}  // namespace Kind

// The edit commands.
namespace Command {
// The numbers follow SeqObjOp. InsertBehind (8) and PasteBehind (9) have no entry here, because
// the memory turns them into Insert and Paste behind the cursor; arriving as they are, they would
// end in the default branch of Modify with -1.
constexpr std::uint8_t Insert = 1;
constexpr std::uint8_t Modify = 2;
constexpr std::uint8_t Delete = 3;
constexpr std::uint8_t ChangeParameters = 4;
constexpr std::uint8_t Cut = CSequence::SEQ_OBJ_OP_CUT;
constexpr std::uint8_t Copy = CSequence::SEQ_OBJ_OP_COPY;
constexpr std::uint8_t Paste = 7;
}  // namespace Command

constexpr std::uint8_t kNoClipboard = 0xFF;
constexpr _TCmdDestObj kDefineMemoSelector{0xFE, 0xFF};

// Null counts as no transition, so callers can pass the result of Prev or Next unchecked at either
// end of the list.
bool IsTransition(const CSequenceObject* element)
{
    return element != nullptr && element->IsTransition();
}

bool IsKeyframe(const CSequenceObject* element)
{
    return element != nullptr && element->IsKeyframe();
}

// Whether the loop of `end` would hold only whole loops if the end stood right behind `last`: every paired
// marker from the loop's begin up to `last`, the moving end aside, has its partner there too, in order. A
// loop across another would send the walks over the keyframes from one loop to the other without end.
bool HoldsWholeLoops(const CSeqLoop& end, const CSequenceObject* last)
{
    // The walk starts behind the loop's own begin, so that marker is not put on the stack. With
    // `last` equal to the begin the walk has no steps, and the empty loop is accepted.
    const CSequenceObject* const begin = end.Partner();
    if (begin == nullptr || last == nullptr) {
        return false;
    }
    std::vector<const CSeqLoop*> open;
    for (const CSequenceObject* element = begin; element != last;) {
        element = Next(element);
        // Running off the list means that `last` stands ahead of the begin; the end would then
        // come before its own begin.
        if (element == nullptr) {
            return false;
        }
        const auto* loop = dynamic_cast<const CSeqLoop*>(element);
        if (loop == nullptr || loop == &end || loop->Partner() == nullptr) {
            continue;
        }
        if (loop->IsLoopBegin(PLAY_FORWARD)) {
            // Begins wait here for their ends, innermost on top. Take begin A, begin B, end B, end
            // A: moving end A right behind begin B leaves B open and is refused, while moving it
            // behind end B empties the stack and is accepted.
            open.push_back(loop);
        } else if (open.empty() || open.back() != loop->Partner()) {
            return false;
        } else {
            open.pop_back();
        }
    }
    return open.empty();
}

// The duration as the element gives it: an undetermined one is not 0.
std::uint32_t DurationOf(const CSequenceObject* element)
{
    // A missing element also gives 0, so callers that look for a zero-length transition test the
    // pointer first.
    return element == nullptr ? 0 : element->GetDuration(nullptr);
}

// Elements other than transitions, and null, are left alone without an error. The total time is
// not refreshed here; the caller has to call UpdateTotalTime once its changes are done.
void SetTime(CSequenceObject* element, std::uint32_t frames)
{
    if (auto* transition = dynamic_cast<CSeqTransition*>(element)) {
        transition->ChangeTransitionTime(frames);
    }
}

bool IsKeyframeKind(std::uint8_t kind)
{
    return kind == Kind::Keyframe || kind == Kind::ExternSnapshot || kind == Kind::Trackframe;
}

// The element of an insert command, or null for a kind that is not inserted this way.
CSequenceObject* Build(CSeqMemoIfc* memo, TSequenceObject& record)
{
    // The new element belongs to the caller. Kinds numbered by a byte take the low half of the
    // identity, so 0x0102 gives them 2.
    const auto identity = static_cast<std::uint16_t>(record.objectIdentity);
    const auto low = static_cast<std::uint8_t>(identity);
    switch (record.seqObjType) {
    case Kind::ExternSequence:
        return new CSeqExternSequence(memo, identity);
    case Kind::TriggerGpo:
        return new CSeqTriggerGPO(memo, low);
    case Kind::WaitGpi:
        return new CSeqWaitGpi(memo, low);
    case Kind::WaitUser:
        return new CSeqWaitUser(memo, -1);
    case Kind::WaitTime:
        return new CSeqWaitTime(memo, record.duration);
    case Kind::WaitTimeOfDay:
        return new CSeqWaitTimeOfDay(memo, record.absoluteTime);
    case Kind::TriggerTmc:
        return new CSeqTriggerTMC(memo, identity, record.tmc, record.absoluteTime);
    case Kind::WaitTimecode:
        return new CSeqWaitTimecode(memo, identity, record.absoluteTime);
    case Kind::TriggerMakeMemo:
        return new CSeqTriggerMAKEMEMO(memo, low);
    case Kind::TriggerPBus:
        return new CSeqTriggerPBus(memo, record.tmc, record.loopCount, identity);
    case Kind::TriggerCommand: {
        // The memory's keyword handler always hands over the whole record with the command; one longer than
        // the element's record holds is refused.
        auto& command = static_cast<TSequenceObjectTriggerCmd&>(record);
        if (command.cmdlen > TSequenceObjectTriggerCmd::kLongestCommand) {
            return nullptr;
        }
        return new CSeqTriggerCommand(memo, command.name.data(), command.ip, command.port,
                                      command.destination, command.cmdlen, command.cmd.data());
    }
    default:
        return nullptr;
    }
}

}  // namespace

// The keyframe is built first, then the cursor is moved to the outer edge of its pair, and then
// the command runs. Commands that insert or paste work from the cursor, while deletes and
// parameter changes find their element by record.seqObjIndex. The result is -1 when a command is
// refused.
int CSequence::Modify(std::uint8_t operationMode, TSequenceObject& record, std::uint8_t insertBefore,
                      CSeqMemoIfc* memo, std::uint32_t autoTime, std::uint8_t clipBoardIndex)
{
    const bool americanized = AmericanizedTMem();
    // Stays null for every command and kind but the insert of a keyframe, so the deletes on the
    // refusing paths do nothing in the other cases.
    CSequenceObject* keyframe = nullptr;
    if (operationMode == Command::Insert && record.seqObjType == Kind::Keyframe) {
        // The new number is one more than the count of keyframes ahead: with two of them before
        // the position, the keyframe becomes number 3.
        const auto number = static_cast<std::uint16_t>(NumberOfKeyframesBefore(GetObjectIndex()) + 1);
        auto* made = new CSeqKeyframe(memo, number, record.holdTime);
        if (memo != nullptr) {
            memo->Store(kDefineMemoSelector, made, 1);
        }
        keyframe = made;
    }
    const bool onPair = operationMode == Command::Insert || operationMode == Command::Delete ||
                        operationMode == Command::Cut || operationMode == Command::Copy ||
                        operationMode == Command::Paste;
    if (onPair && m_pCursorObject != nullptr) {
        // An element put directly before a keyframe would part it from the transition leading into
        // it. In T1 K1 T2 K2 with the cursor on K2, the cursor goes to T2 and the new element
        // lands between K1 and T2. The next branch mirrors this for the americanized layout, where
        // the transition stands behind the keyframe.
        if (insertBefore == 1 && !americanized && IsKeyframe(m_pCursorObject) &&
            IsTransition(Prev(m_pCursorObject))) {
            SetCursor(Prev(m_pCursorObject), 1, 0);
        } else if (insertBefore == 0 && americanized && IsKeyframe(m_pCursorObject) &&
                   IsTransition(Next(m_pCursorObject))) {
            SetCursor(Next(m_pCursorObject), 1, 0);
        } else if (insertBefore == 0 && !americanized && IsTransition(m_pCursorObject)) {
            // Behind a transition of the standard layout comes its keyframe, so nothing may go in
            // between. No list has taken the keyframe built above yet, so it is freed here.
            delete keyframe;
            return -1;
        }
    }
    switch (operationMode) {
    case Command::Insert:
        return InsertCommand(memo, record, insertBefore, autoTime, keyframe);
    case Command::Modify:
        // The last argument separates the two commands: 1 also takes the data of an internal
        // keyframe anew, 0 changes parameters alone.
        return ChangeParameters(memo, record, 1);
    case Command::ChangeParameters:
        return ChangeParameters(memo, record, 0);
    case Command::Delete:
    case Command::Cut:
    case Command::Copy:
        return DeleteCommand(memo, operationMode, record, clipBoardIndex);
    case Command::Paste:
        return PasteCommand(memo, insertBefore, autoTime, clipBoardIndex);
    default:
        delete keyframe;
        return -1;
    }
}

int CSequence::InsertKeyframe(CSeqMemoIfc* memo, CSequenceObject* keyframe, std::uint8_t insertBefore,
                              std::uint32_t autoTime)
{
    if (Insert(memo, keyframe, insertBefore, 1, 0) != 0) {
        return -1;
    }
    // A keyframe with no transition ahead of it is the first one, and its own transition must last
    // 0 frames. Any other gets autoTime: with autoTime 25, a K2 added behind T1(0) K1 gives T1(0)
    // K1 T2(25) K2.
    const std::uint32_t frames = GetPrevTransition() != nullptr ? autoTime : 0;
    if (InsertBeforeCursor(memo, new CSeqTransition(memo, frames), 1, 1) != 0) {
        return -1;
    }
    CSequenceObject* before = GetPrevTransition();
    CSequenceObject* after = GetNextTransition();
    // Two zero transitions around the new keyframe mean that it went in ahead of the former first
    // one, whose transition is no longer the first of the track. With autoTime 25, T1(0) K1
    // becomes T(0) K T1(25) K1.
    if (before != nullptr && after != nullptr && DurationOf(before) == 0 && DurationOf(after) == 0) {
        SetTime(after, autoTime);
    }
    if (insertBefore == 1 && AdvanceCursor() != 0) {
        return -1;
    }
    UpdateTotalTime(memo);
    return 0;
}

int CSequence::InsertKeyframeAmericanized(CSeqMemoIfc* memo, CSequenceObject* keyframe,
                                          std::uint8_t insertBefore, std::uint32_t autoTime)
{
    CSequenceObject* const cursor = m_pCursorObject;
    // Has to be worked out before the insert, which changes the neighbours of the cursor. The last
    // test covers a keyframe that has just its own transition between it and the end symbol.
    const bool atEnd =
        IsEnd(cursor) || IsEnd(Next(cursor)) || (IsKeyframe(cursor) && IsEnd(Next(Next(cursor))));
    const bool recede = insertBefore == 0 && !atEnd;
    if (Insert(memo, keyframe, insertBefore, 1, 0) != 0) {
        return -1;
    }
    // Mirror of the standard layout: without a transition further on, the new keyframe is the last
    // one and the transition leading out of it lasts 0 frames.
    const std::uint32_t frames = GetNextTransition() != nullptr ? autoTime : 0;
    if (InsertBehindCursor(memo, new CSeqTransition(memo, frames), 1, 1) != 0) {
        return -1;
    }
    if (recede && RecedeCursor() != 0) {
        return -1;
    }
    CSequenceObject* after = GetNextTransition();
    // When a keyframe is appended, the transition that was last until now has to get a real
    // length. With autoTime 25, K1 T1(0) becomes K1 T1(25) K2 T2(0). A transition that already has
    // a length keeps it.
    if (insertBefore == 0 || (after != nullptr && DurationOf(after) == 0)) {
        CSequenceObject* before = GetPrevTransition();
        if (before != nullptr && DurationOf(before) == 0) {
            SetTime(before, autoTime);
        }
    }
    if (insertBefore == 1 && RecedeCursor() != 0) {
        return -1;
    }
    // Index 0 is the first keyframe and -1 the last, so equality means a single keyframe. It gets
    // a zero-length transition in front as well, giving T K T; DeleteCommand takes this leading
    // one out again with the last keyframe.
    if (GetKeyframe(0) == GetKeyframe(-1)) {
        InsertBeforeCursor(memo, new CSeqTransition(memo, 0), 1, 1);
    }
    UpdateTotalTime(memo);
    return 0;
}

int CSequence::InsertCommand(CSeqMemoIfc* memo, TSequenceObject& record, std::uint8_t insertBefore,
                             std::uint32_t autoTime, CSequenceObject* keyframe)
{
    const bool americanized = AmericanizedTMem();
    switch (record.seqObjType) {
    case Kind::Keyframe:
    case Kind::ExternSnapshot: {
        CSequenceObject* made = keyframe;
        // Modify builds an internal keyframe beforehand but leaves `keyframe` null for an external
        // snapshot, which is therefore built here. From then on both kinds go the same way, each
        // with a transition of its own.
        if (record.seqObjType == Kind::ExternSnapshot) {
            made = new CSeqExternSnapshot(memo, static_cast<std::uint8_t>(record.objectIdentity),
                                          record.holdTime);
        }
        return americanized ? InsertKeyframeAmericanized(memo, made, insertBefore, autoTime)
                            : InsertKeyframe(memo, made, insertBefore, autoTime);
    }
    case Kind::LoopBegin: {
        const auto identity = static_cast<std::uint16_t>(record.objectIdentity);
        // One command creates both markers with the same identity and loop count, so no loop is
        // begun without an end. On success the cursor is put on the element right behind the begin
        // marker.
        auto* begin = new CSeqLoop(memo, PLAY_FORWARD, identity, record.loopCount, std::uint8_t{0});
        if (Insert(memo, begin, insertBefore, 1, 0) != 0) {
            return -1;
        }
        auto* end = new CSeqLoop(memo, PLAY_REVERSE, identity, record.loopCount, std::uint8_t{0});
        if (InsertLoopEnd(memo, end) != 0) {
            return -1;
        }
        CSequenceObject* found = GetPrevLoopBegin(0);
        return found == nullptr || Next(found) == nullptr ? -1 : SetCursor(Next(found), 0, 0);
    }
    case Kind::LoopEnd: {
        // Nothing new is built: this command moves the end marker of an existing loop to the
        // cursor.
        CSequenceObject* const end = GetNextLoopEnd();
        // This is the element that the end would stand behind. The check on it comes before Move,
        // so a refused command leaves the list as it was.
        CSequenceObject* const last = insertBefore != 0 ? Prev(m_pCursorObject) : m_pCursorObject;
        if (end == nullptr || !HoldsWholeLoops(*static_cast<CSeqLoop*>(end), last)) {
            return -1;
        }
        return Move(memo, end, insertBefore);
    }
    case Kind::WaitGpi:
    case Kind::WaitUser:
    case Kind::WaitTimeOfDay:
        // In the americanized layout these waits go behind the element at the cursor even when
        // asked for before it: the cursor steps on, the wait goes in before that next element, and
        // the cursor steps back. With the cursor on K1, K1 T1 becomes K1 W T1. With no next
        // element, the ordinary insert below is used.
        if (americanized && insertBefore == 1 && Next(m_pCursorObject) != nullptr) {
            if (SetCursor(Next(m_pCursorObject), 1, 1) != 0 ||
                Insert(memo, Build(memo, record), 1, 1, 1) != 0) {
                return -1;
            }
            return RecedeCursor();
        }
        break;
    default:
        break;
    }
    // Null stands for a kind that Build does not make or a command trigger that is too long; both
    // end in -1 with the list untouched.
    CSequenceObject* element = Build(memo, record);
    if (element == nullptr || Insert(memo, element, insertBefore, 1, 1) != 0) {
        return -1;
    }
    return insertBefore == 1 ? AdvanceCursor() : 0;
}

int CSequence::DeleteCommand(CSeqMemoIfc* memo, std::uint8_t command, TSequenceObject& record,
                             std::uint8_t clipboard)
{
    const bool americanized = AmericanizedTMem();
    // The element is looked up by the index in the record, whatever the cursor stands on.
    CSequenceObject* element = GetObject(record.seqObjIndex);
    if (element == nullptr) {
        return -1;
    }
    // The end symbol stands for the element before it, and the record then names that element: the panels
    // hear which one went. An empty sequence has nothing before its end.
    if (IsEnd(element)) {
        element = Prev(element);
        if (element == nullptr || IsStart(element)) {
            return -1;
        }
        record.seqObjIndex = static_cast<std::uint16_t>(GetObjectIndex(element));
    }
    if (IsKeyframe(element)) {
        // A keyframe is exchanged for its transition, so that naming either half of a pair leads
        // into the same branch below. A keyframe without its transition next to it is refused.
        element = americanized ? Next(element) : Prev(element);
        if (!IsTransition(element)) {
            return -1;
        }
    }
    if (IsTransition(element)) {
        if (americanized) {
            CSequenceObject* keyframe = Prev(element);
            if (!IsKeyframe(keyframe)) {
                return -1;
            }
            // A copy takes nothing out of the track, so nothing around the pair needs mending.
            const bool copy = command == Command::Copy;
            const int result = DeleteObject(memo, keyframe, 1, command, clipboard);
            if (IsTransition(element) && GetObjectIndex(element) >= 0) {
                // Has to be asked before the delete. If the last pair goes, the transition before
                // it becomes the last and must drop to 0 frames: K1 T1(25) K2 T2(0) without K2
                // leaves K1 T1(0).
                const bool wasLast = element == GetLastTransition();
                DeleteObject(memo, element, 0, command, clipboard);
                if (wasLast && !copy) {
                    if (CSequenceObject* last = GetLastTransition()) {
                        SetTime(last, 0);
                        UpdateTotalTime(memo);
                    }
                }
            }
            if (!copy && GetKeyframe(0) == nullptr) {
                // Once no keyframe is left, the leading transition that InsertKeyframeAmericanized
                // adds has nothing to lead into. It is deleted outright even during a cut, so it
                // does not reach the clipboard.
                if (CSequenceObject* first = GetFirstTransition()) {
                    DeleteObject(memo, first, 0, Command::Delete, kNoClipboard);
                }
            }
            return result;
        }
        CSequenceObject* keyframe = Next(element);
        if (!IsKeyframe(keyframe)) {
            return -1;
        }
        CSequenceObject* before = Prev(keyframe);
        if (IsTransition(before)) {
            // The standard counterpart: T1(0) K1 T2(25) K2 without K1 leaves T2 as the first
            // transition, which must then last 0 frames. The pair is handed over in track order,
            // transition before keyframe.
            const bool wasFirst = before == GetFirstTransition();
            DeleteObject(memo, before, 0, command, clipboard);
            if (wasFirst && command != Command::Copy) {
                if (CSequenceObject* first = GetFirstTransition()) {
                    SetTime(first, 0);
                    UpdateTotalTime(memo);
                }
            }
        }
        return DeleteObject(memo, keyframe, 1, command, clipboard);
    }
    // Either marker may be named. A begin is exchanged for its end here, so the code below deals
    // with the end marker alone; a marker without a partner is refused.
    auto* loop = dynamic_cast<CSeqLoop*>(element);
    if (loop != nullptr && element->IsLoopBegin(PLAY_FORWARD)) {
        element = loop->Partner();
        loop = dynamic_cast<CSeqLoop*>(element);
        if (element == nullptr) {
            return -1;
        }
    }
    if (loop != nullptr && element->IsLoopEnd(PLAY_FORWARD)) {
        CSequenceObject* begin = loop->Partner();
        if (begin == nullptr) {
            return -1;
        }
        // A plain delete takes the two markers and leaves what stands between them. In the
        // standard layout, cut and copy take everything from begin to end; in the americanized
        // layout they too take just the markers.
        const bool markersOnly = command == Command::Delete || americanized;
        CSequenceObject* walk = begin;
        while (walk != nullptr && walk != element) {
            // The next element is fetched first, because `walk` may no longer be in the list after
            // the call.
            CSequenceObject* next = Next(walk);
            DeleteObject(memo, walk, 0, command, clipboard);
            if (markersOnly) {
                break;
            }
            walk = next;
        }
    }
    return DeleteObject(memo, element, 1, command, clipboard);
}

int CSequence::PasteCommand(CSeqMemoIfc* memo, std::uint8_t insertBefore, std::uint32_t autoTime,
                            std::uint8_t clipboard)
{
    // Pasting behind is done by stepping on one element, pasting there, and stepping back further
    // down.
    if (insertBefore == 0) {
        AdvanceCursor();
    }
    const int result = Paste(memo, clipboard, 1);
    if (insertBefore == 1) {
        CSequenceObject* before = GetPrevTransition();
        // A zero-length transition belongs to the first keyframe alone in the standard layout. If
        // one now stands before a later position, it gets autoTime.
        if (m_pCursorObject != GetKeyframe(0) && before != nullptr && DurationOf(before) == 0) {
            SetTime(before, autoTime);
            UpdateTotalTime(memo);
        }
    } else {
        RecedeCursor();
        if (IsKeyframe(m_pCursorObject)) {
            // The keyframe at the cursor is now the last one: the transition before it gets a
            // length if it had none, and the one behind it drops to 0 frames. Any other keyframe
            // has just a zero-length transition behind it filled with autoTime.
            if (m_pCursorObject == GetKeyframe(-1)) {
                CSequenceObject* before = GetPrevTransition();
                if (before != nullptr && DurationOf(before) == 0) {
                    SetTime(before, autoTime);
                }
                if (CSequenceObject* after = GetNextTransition()) {
                    SetTime(after, 0);
                }
            } else if (CSequenceObject* after = GetNextTransition();
                       after != nullptr && DurationOf(after) == 0) {
                SetTime(after, autoTime);
            }
            UpdateTotalTime(memo);
        }
    }
    // As after an insert, a single keyframe needs a transition on both sides. If the first and the
    // last transition are the same, one is missing; without this test a second paste could add one
    // too many.
    if (AmericanizedTMem() && GetKeyframe(0) == GetKeyframe(-1) &&
        GetFirstTransition() == GetLastTransition()) {
        InsertBeforeCursor(memo, new CSeqTransition(memo), 1, 1);
    }
    return result;
}

int CSequence::ChangeParameters(CSeqMemoIfc* memo, TSequenceObject& record, std::uint8_t changeData)
{
    const bool americanized = AmericanizedTMem();
    CSequenceObject* element = GetObject(record.seqObjIndex);
    if (element == nullptr) {
        return -1;
    }
    // The index may name either half of a pair, so the kind in the record decides which half is
    // meant.
    const bool keyframeKind = IsKeyframeKind(record.seqObjType);
    if (IsTransition(element) && keyframeKind) {
        element = Next(element);
    } else if (IsKeyframe(element) && !keyframeKind) {
        // Walks on until a transition turns up instead of looking at the direct neighbour, since a
        // wait can stand between them, as in K1 W T1. Without any transition the walk ends in null
        // and the command in -1.
        CSequenceObject* walk = element;
        do {
            walk = americanized ? Next(walk) : Prev(walk);
        } while (walk != nullptr && !walk->IsTransition());
        element = walk;
    }
    if (element == nullptr) {
        return -1;
    }
    if (auto* transition = dynamic_cast<CSeqTransition*>(element)) {
        CSeqTransition& changed = transition->ChangeTransitionType(record);
        // A change of curve may give back a different object. It then has to take the old one's
        // place in the list, and the parameters below must go to the new one.
        if (&changed != transition) {
            ReplaceElement(transition, &changed);
        }
        element = &changed;
    }
    if (element->IsInternalKeyframe() && changeData == 1) {
        if (auto* keyframe = dynamic_cast<CSeqKeyframe*>(element)) {
            keyframe->ChangeKeyframeData(memo, record);
            // Starts at the first object because new data in one keyframe affects what can be
            // purged along the track, not just in that keyframe.
            CSequenceObject::PurgeKeyframeData(m_pFirstObject);
        }
    }
    element->ChangeParameters(record);
    // New parameters can alter durations, so the total is worked out again last, after they have
    // been applied.
    UpdateTotalTime(memo);
    return 0;
}

}  // namespace mixer
