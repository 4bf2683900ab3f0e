// Sequences' triggers, waits and moves through the element keyword and the editor: a trigger or a wait put
// in or changed by the keyword, a loop's end or another element moved, and the one value that the editor
// gives a trigger or a wait that it puts in.
#include "show_sweep.h"

#include "elements.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "mixer/system/system.h"
#include "platform/kernel/clock.h"
#include "platform/sim/controller.h"
#include "support/mixer/command_trigger.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <utility>

namespace mixer::show {

bool IsKind(const Bytes& element, std::initializer_list<std::uint8_t> kinds)
{
    return !element.empty() && std::find(kinds.begin(), kinds.end(), element.front()) != kinds.end();
}

bool Americanized()
{
    bool americanized = false;
    test::FrameTest::Locked([&americanized] {
        const CSystem* system = CSystem::FindInstance();
        americanized = system != nullptr && system->IsAmericanizedTMem();
    });
    return americanized;
}

namespace {

int ElementCount(std::uint8_t bank)
{
    int count = 0;
    test::FrameTest::Locked([bank, &count] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            count = memo->State().numSeqObjects.Get();
        }
    });
    return count;
}

Bytes Bcd(int hours, int minutes, int seconds, int frames)
{
    const auto bcd = [](int value) { return static_cast<std::uint8_t>(value / 10 << 4 | value % 10); };
    return Bytes{bcd(hours), bcd(minutes), bcd(seconds), bcd(frames)};
}

// The frame's time of day, some seconds on.
Bytes TimeOfDayAhead(int seconds)
{
    std::time_t now = os::time() + seconds;
    std::tm fields{};
    os::localtime_r(&now, &fields);
    return Bcd(fields.tm_hour, fields.tm_min, fields.tm_sec, 0);
}

// Another bank's memory, or this one's: a device that has a tape timecode.
_TCmdDestObj MemoryDevice(const Step& step, std::uint8_t bank)
{
    const std::uint8_t other = kBanks[step.r[7] % std::size(kBanks)];
    return _TCmdDestObj{step.r[7] % 5 == 0 ? bank : other, kMemoCo};
}

bool IsEventKind(std::uint8_t kind)
{
    switch (kind) {
    case SeqObjKind::TriggerGpo:
    case SeqObjKind::WaitGpi:
    case SeqObjKind::WaitUser:
    case SeqObjKind::WaitTime:
    case SeqObjKind::WaitTimeOfDay:
    case SeqObjKind::TriggerTmc:
    case SeqObjKind::WaitTimecode:
    case SeqObjKind::TriggerMakeMemo:
    case SeqObjKind::TriggerPBus:
    case SeqObjKind::TriggerCommand:
        return true;
    default:
        return false;
    }
}

// Whether the memory's cursor stands inside a loop, as the memory last told the panels.
bool InsideLoop(std::uint8_t bank)
{
    bool inside = false;
    test::FrameTest::Locked([bank, &inside] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            inside = memo->State().loop != 0;
        }
    });
    return inside;
}

// The loop begin that opens the loop around the element at `cursor`: walking back from the element before
// it, each loop end met goes one loop deeper and each begin one loop out; the begin that leads out of the
// walk's own level opens it. -1 when there is none.
int EnclosingLoopBegin(const Elements& elements, int cursor)
{
    int depth = 0;
    for (int i = std::min(cursor, static_cast<int>(elements.size())) - 1; i >= 0; --i) {
        const Bytes& element = elements[static_cast<std::size_t>(i)];
        if (IsKind(element, {SeqObjKind::LoopBegin}) && --depth == -1) {
            return i;
        }
        if (IsKind(element, {SeqObjKind::LoopEnd})) {
            ++depth;
        }
    }
    return -1;
}

// The loop end that closes, level for level, the loop opened at `begin`; -1 when none does.
int ClosingLoopEnd(const Elements& elements, int begin)
{
    int depth = 0;
    for (std::size_t i = static_cast<std::size_t>(begin) + 1; i < elements.size(); ++i) {
        if (IsKind(elements[i], {SeqObjKind::LoopBegin})) {
            ++depth;
        } else if (IsKind(elements[i], {SeqObjKind::LoopEnd}) && --depth == -1) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

int CursorIndex(std::uint8_t bank)
{
    int index = 0;
    test::FrameTest::Locked([bank, &index] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            index = memo->State().seqObjectIndex.Get();
        }
    });
    return index;
}

// What stays of an element when others change around it: a transition keeps its kind (a neighbour's
// edit may give it the auto time), a keyframe its kind and hold (its number counts the keyframes before
// it).
Bytes Steady(const Bytes& element)
{
    if (element.empty()) {
        return element;
    }
    switch (element.front()) {
    case SeqObjKind::TransitionLinear:
    case SeqObjKind::TransitionLinear2:
    case SeqObjKind::TransitionSLinear:
    case SeqObjKind::TransitionTcb:
        return Bytes{element.front()};
    case SeqObjKind::Keyframe:
    case SeqObjKind::Trackframe:
        return Bytes(element.begin(), element.begin() + std::min<std::size_t>(element.size(), 5));
    default:
        return element;
    }
}

Elements Steady(const Elements& elements)
{
    Elements steady;
    for (const Bytes& element : elements) {
        steady.push_back(Steady(element));
    }
    return steady;
}

std::string Kinds(const Elements& elements)
{
    std::string text;
    for (const Bytes& element : elements) {
        text += (text.empty() ? "" : " ") + std::to_string(element.empty() ? 0 : element.front());
    }
    return text;
}

// Where `after` is `before` with one run of elements put in: the run's first index, or -1.
int InsertedRun(const Elements& before, const Elements& after)
{
    if (after.size() < before.size()) {
        return -1;
    }
    const std::size_t added = after.size() - before.size();
    std::size_t head = 0;
    while (head < before.size() && before[head] == after[head]) {
        ++head;
    }
    for (std::size_t i = head; i < before.size(); ++i) {
        if (before[i] != after[i + added]) {
            return -1;
        }
    }
    return static_cast<int>(head);
}

// The elements of the track under edit, as `who` reads them with one request: each element's
// description, in track order. None when the answers do not hold every element.
// The bank of an element step: mostly one whose memory edits, else the step's own, which now and then
// starts an edit for it. None when that bank does not edit.
std::uint8_t ShowSweepRun::EditedBank(const Step& step, TestPanel& who)
{
    const std::uint8_t editing = step.r[6] % 4 != 0 ? BankInEdit() : kNoBank;
    const std::uint8_t bank = editing != kNoBank ? editing : Bank(step);
    if (OperationMode(bank) != OP_MODE_EDIT && step.r[6] % 3 == 0) {
        Say("edit");
        who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(1);
        Touched(bank);
    }
    if (OperationMode(bank) != OP_MODE_EDIT) {
        Say("bank " + std::to_string(bank) + " not in edit");
        return kNoBank;
    }
    return bank;
}

std::optional<Elements> ShowSweepRun::ReadElements(TestPanel& who, std::uint8_t bank)
{
    const int count = ElementCount(bank);
    if (count < 2) {
        return std::nullopt;
    }
    // As many as the memory counts: the answer runs on to the end symbol should the track hold more.
    const Target answer = Memo(bank, MemoKeyword::SequenceObject);
    const std::size_t first = who.Heard().size();
    who.SendRun({{ArgClass::Read, Memo(bank, MemoKeyword::SeqObjectRequest), Pack(U16(count), U16(0))}});
    RunFields(2);
    std::map<int, Bytes> byIndex;
    for (std::size_t i = first; i < who.Heard().size(); ++i) {
        const Message& message = who.Heard()[i];
        if (message.target != answer || message.multicast || message.argClass != ArgClass::Answer ||
            message.value.size() < 4) {
            continue;
        }
        const int index = message.value[0] | message.value[1] << 8;
        byIndex[index] = Bytes(message.value.begin() + 3, message.value.end());
    }
    Elements elements;
    for (int index = 0; byIndex.contains(index); ++index) {
        elements.push_back(byIndex[index]);
        if (elements.back().front() == SeqObjKind::SequenceEnd) {
            // Every edit of the track, the editor's too, tells the memory the count that the panels go by;
            // the count read after the answer holds should a trigger have changed the track meanwhile.
            if (std::cmp_not_equal(elements.size(), count) &&
                std::cmp_not_equal(elements.size(), ElementCount(bank))) {
                Find("element count", "the memory counts " + std::to_string(count) +
                                          " elements where its track holds " +
                                          std::to_string(elements.size()));
            }
            return elements;
        }
    }
    Find("element read", "a read of the elements answered " + std::to_string(byIndex.size()) +
                             " of them without the end of the track");
    return std::nullopt;
}

ShowSweepRun::SentElement ShowSweepRun::TriggerElement(const Step& step, std::uint8_t bank, TestPanel& who)
{
    const std::uint32_t word = step.r[5];
    switch (step.r[4] % 6) {
    case 0: {
        // An output, or through the high numbers one of the inputs, which a wait for it may hear.
        const int output =
            word % 3 == 0 ? 0x41 + static_cast<int>(word / 3 % 8) : 1 + static_cast<int>(word / 3 % 32);
        const Bytes fields = Pack(SeqObjKind::TriggerGpo, U16(output));
        return {fields, fields};
    }
    case 1: {
        const _TCmdDestObj device = MemoryDevice(step, bank);
        constexpr std::uint32_t kCommands[] = {0, 1, 1, 5};
        return {Pack(SeqObjKind::TriggerTmc, U32(kCommands[word % std::size(kCommands)]), Bcd(0, 0, 1, 0),
                     U16(device.cd | device.co << 8)),
                {}};
    }
    case 2: {
        const Bytes fields = Pack(SeqObjKind::TriggerMakeMemo, U16(static_cast<int>(word % 256)));
        return {fields, fields};
    }
    case 3: {
        const Bytes fields = Pack(SeqObjKind::TriggerPBus, U32(word % 0x1000000),
                                  static_cast<int>(step.r[6] % 4), U16(static_cast<int>(step.r[6] / 4 % 16)));
        return {fields, fields};
    }
    default:
        // A command, sent back to the operator's panel.
        return {test::TriggerTo(who, static_cast<char>('A' + word % 26)), {}};
    }
}

ShowSweepRun::SentElement ShowSweepRun::WaitElement(const Step& step, std::uint8_t bank)
{
    const std::uint32_t word = step.r[5];
    switch (step.r[4] % 6) {
    case 0: {
        const Bytes fields = Pack(SeqObjKind::WaitGpi, U16(1 + static_cast<int>(word % 8)));
        return {fields, fields};
    }
    case 1: {
        const Bytes fields = Pack(SeqObjKind::WaitTime, U32(word % 40));
        return {fields, fields};
    }
    case 2:
        return {Pack(SeqObjKind::WaitUser), Pack(SeqObjKind::WaitUser, U16(0))};
    case 3: {
        const Bytes fields = Pack(SeqObjKind::WaitTimeOfDay, TimeOfDayAhead(1 + static_cast<int>(word % 20)));
        return {fields, fields};
    }
    default: {
        const _TCmdDestObj device = MemoryDevice(step, bank);
        const Bytes fields = Pack(SeqObjKind::WaitTimecode,
                                  Bcd(0, 0, static_cast<int>(word % 10), static_cast<int>(word / 10 % 25)),
                                  U16(device.cd | device.co << 8));
        return {fields, fields};
    }
    }
}

// A trigger or a wait, by the element keyword: put in before or after the cursor, or changed in place.
// Only the element that the edit names changes.
void ShowSweepRun::EventElementStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = EditedBank(step, who);
    if (bank == kNoBank) {
        return;
    }
    const AtEnd unnamed = WatchEditRegisters(who, bank);
    const std::optional<Elements> before = ReadElements(who, bank);
    if (!before) {
        return;
    }
    const SentElement event =
        step.op == Op::ElementTrigger ? TriggerElement(step, bank, who) : WaitElement(step, bank);
    const std::uint8_t kind = event.fields.front();
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    // A change names an element of the same family; otherwise the element goes in at the cursor.
    std::vector<std::uint16_t> changeable;
    for (std::size_t i = 0; i < before->size(); ++i) {
        if (!(*before)[i].empty() && (*before)[i].front() == kind) {
            changeable.push_back(static_cast<std::uint16_t>(i));
        }
    }
    const bool change = step.r[3] % 3 == 0 && !changeable.empty();
    if (change) {
        const std::uint16_t index = changeable[Pick(step.r[2], changeable.size())];
        Say("bank " + std::to_string(bank) + " change element " + std::to_string(index) + " kind " +
            std::to_string(kind));
        who.Event(element, index, 4, event.fields);
        RunFields(1);
        const std::optional<Elements> after = ReadElements(who, bank);
        if (!after) {
            return;
        }
        if (after->size() != before->size()) {
            Find("element edit", "a change of element " + std::to_string(index) + " made " +
                                     std::to_string(before->size()) + " elements " +
                                     std::to_string(after->size()));
            return;
        }
        for (std::size_t i = 0; i < before->size(); ++i) {
            if (i != index && (*after)[i] != (*before)[i]) {
                Find("element edit", "a change of element " + std::to_string(index) + " changed element " +
                                         std::to_string(i) + " too");
                return;
            }
        }
        if (!event.reads.empty() && (*after)[index] != event.reads) {
            Find("element edit", "element " + std::to_string(index) + " does not read as it was changed");
        }
        return;
    }
    const int cursor = CursorIndex(bank);
    const bool behind = step.r[3] % 2 == 1;
    Say("bank " + std::to_string(bank) + " insert " + (behind ? "after" : "before") + " cursor " +
        std::to_string(cursor) + " kind " + std::to_string(kind));
    who.Event(element, static_cast<std::uint16_t>(cursor), behind ? 8 : 1, event.fields);
    RunFields(1);
    const std::optional<Elements> after = ReadElements(who, bank);
    if (!after) {
        return;
    }
    if (after->size() == before->size()) {
        // Refused: behind a transition, which belongs to the keyframe after it.
        const bool refusable = behind && cursor < static_cast<int>(before->size()) &&
                               Steady((*before)[static_cast<std::size_t>(cursor)]).size() == 1;
        if (!refusable) {
            Find("element edit", "an insert at element " + std::to_string(cursor) + " was refused");
        } else if (*after != *before) {
            Find("element edit", "a refused insert changed the track");
        }
        return;
    }
    const int at = InsertedRun(*before, *after);
    if (after->size() != before->size() + 1 || at < 0) {
        Find("element edit", "an insert turned " + Kinds(*before) + " into " + Kinds(*after));
        return;
    }
    // An element put in before the start symbol goes in behind it: a list with anything ahead of its start
    // would be stored as one that no read takes back.
    if (at == 0 && !before->empty() && IsKind(before->front(), {SeqObjKind::SequenceStart})) {
        Find("element edit", "an insert put an element ahead of the start: " + Kinds(*after));
        return;
    }
    const Bytes& inserted = (*after)[static_cast<std::size_t>(at)];
    if (inserted.empty() || inserted.front() != kind || (!event.reads.empty() && inserted != event.reads)) {
        Find("element edit", "the element put in at " + std::to_string(at) + " does not read as it was sent");
    }
    Touched(bank);
}

// A paste before the cursor is refused with the cursor on the start symbol, where a snapshot read leaves the
// cursor. There the paste must leave `track`, the track as it stands, unchanged and the clipboard full; the
// cursor then goes behind the start, where the caller's paste brings the clipboard.
// False, with a finding, where the refused paste changed the track.
bool ShowSweepRun::PasteOnTheStartRefused(TestPanel& who, std::uint8_t bank, int clipboard,
                                          const Elements& track, const std::string& kind)
{
    const int cursor = CursorIndex(bank);
    if (cursor < 0 || std::cmp_greater_equal(cursor, track.size()) ||
        !IsKind(track[static_cast<std::size_t>(cursor)], {SeqObjKind::SequenceStart})) {
        return true;
    }
    Say("a paste on the start is refused");
    who.Event(Memo(bank, MemoKeyword::SequenceObject), static_cast<std::uint16_t>(cursor), 7, clipboard);
    RunFields(1);
    const std::optional<Elements> refused = ReadElements(who, bank);
    if (!refused) {
        return false;
    }
    if (Steady(*refused) != Steady(track)) {
        Find(kind, "a paste on the start symbol turned " + Kinds(track) + " into " + Kinds(*refused));
        return false;
    }
    who.Set(Memo(bank, MemoKeyword::CursorIndex), static_cast<std::uint16_t>(cursor + 1));
    RunFields(1);
    return true;
}

// A loop's end moved to the cursor by the element keyword, mostly with the cursor inside a loop when the
// track has one, or another element cut and pasted elsewhere: the elements are the same, only the one moved
// stands elsewhere.
void ShowSweepRun::ElementMoveStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = EditedBank(step, who);
    if (bank == kNoBank) {
        return;
    }
    const AtEnd unnamed = WatchEditRegisters(who, bank);
    const std::optional<Elements> before = ReadElements(who, bank);
    if (!before) {
        return;
    }
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    const auto count = static_cast<std::uint32_t>(before->size());
    auto to = static_cast<std::uint16_t>(1 + step.r[2] % (count - 1));
    if (step.r[3] % 2 == 0) {
        // Mostly a cursor within a loop of the track, where the loop's end comes to it, when there is one.
        std::vector<int> begins;
        for (std::size_t i = 0; i < before->size(); ++i) {
            if (IsKind((*before)[i], {SeqObjKind::LoopBegin})) {
                begins.push_back(static_cast<int>(i));
            }
        }
        if (!begins.empty() && step.r[4] % 4 != 0) {
            const int begin = begins[Pick(step.r[5], begins.size())];
            const int end = ClosingLoopEnd(*before, begin);
            const int last = end >= 0 ? end : static_cast<int>(count) - 1;
            to = static_cast<std::uint16_t>(begin + 1 + static_cast<int>(step.r[2] % (last - begin)));
        }
        Say("bank " + std::to_string(bank) + " loop end to " + std::to_string(to));
        who.Set(Memo(bank, MemoKeyword::CursorIndex), to);
        RunFields(1);
        const int cursor = CursorIndex(bank);
        const bool inside = InsideLoop(bank);
        who.Event(element, to, 1, SeqObjKind::LoopEnd, 0);
        RunFields(1);
        if (const std::optional<Elements> after = ReadElements(who, bank)) {
            JudgeLoopEndMove(*before, *after, cursor, inside, CursorIndex(bank));
        }
        Touched(bank);
        return;
    }
    std::vector<std::uint16_t> movable;
    for (std::size_t i = 0; i < before->size(); ++i) {
        if (!(*before)[i].empty() && IsEventKind((*before)[i].front())) {
            movable.push_back(static_cast<std::uint16_t>(i));
        }
    }
    if (movable.empty()) {
        Say("nothing to move");
        return;
    }
    const std::uint16_t from = movable[Pick(step.r[4], movable.size())];
    const int clipboard = static_cast<int>(step.r[5] % 3);
    Say("bank " + std::to_string(bank) + " element " + std::to_string(from) + " to " + std::to_string(to) +
        " through clipboard " + std::to_string(clipboard));
    // An empty clipboard first, so that the paste brings the one element.
    who.Event(element, U16(0xFFFF), 5, clipboard);
    who.Event(element, from, 5, clipboard);
    RunFields(1);
    who.Set(Memo(bank, MemoKeyword::CursorIndex), static_cast<std::uint16_t>(to));
    RunFields(1);
    Elements taken = *before;
    taken.erase(taken.begin() + from);
    if (!PasteOnTheStartRefused(who, bank, clipboard, taken, "element move")) {
        return;
    }
    who.Event(element, static_cast<std::uint16_t>(CursorIndex(bank)), 7, clipboard);
    RunFields(1);
    const std::optional<Elements> after = ReadElements(who, bank);
    if (!after) {
        return;
    }
    // Apart from the element moved, the elements keep their order: take the moved one out of both.
    if (after->size() != before->size()) {
        Find("element move", "a move turned " + Kinds(*before) + " into " + Kinds(*after));
        return;
    }
    Elements was = Steady(*before);
    Elements now = Steady(*after);
    std::size_t head = 0;
    while (head < was.size() && was[head] == now[head]) {
        ++head;
    }
    if (head == was.size()) {
        return;
    }
    // Either an element of `was` at head went further down, or one from further down came up to head.
    const auto same = [](Elements a, std::size_t i, Elements b, std::size_t j) {
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(j));
        return a == b;
    };
    bool moved = false;
    for (std::size_t j = head; j < now.size() && !moved; ++j) {
        moved = (now[j] == was[head] && same(was, head, now, j)) ||
                (was[j] == now[head] && same(was, j, now, head));
    }
    if (!moved) {
        Find("element move", "a move turned " + Kinds(*before) + " into " + Kinds(*after));
    }
    Touched(bank);
}

// A loop end brought to the cursor: the end of the loop around the cursor leaves its place and goes in
// before the cursor element, which in the standard layout is a keyframe's transition when the cursor is on
// the keyframe; the cursor goes with it. Outside a loop, or with the cursor on that end itself, nothing
// moves; nor where the loop would then hold part of another, which only loop markers between its begin and
// the cursor can make. Which end closes a loop the answers do not show, so any loop end whose move gives
// the new track will do; the memory tells whether the cursor is inside a loop, and the walk back from the
// cursor must agree with it.
void ShowSweepRun::JudgeLoopEndMove(const Elements& before, const Elements& after, int cursor, bool inside,
                                    int cursorAfter)
{
    if (cursor < 0 || cursor >= static_cast<int>(before.size())) {
        Say("the cursor stands outside the track");
        return;
    }
    int at = cursor;
    if (!Americanized() && at >= 1 && at < static_cast<int>(before.size()) &&
        IsKind(before[static_cast<std::size_t>(at)],
               {SeqObjKind::Keyframe, SeqObjKind::ExternSnapshot, SeqObjKind::Trackframe}) &&
        IsKind(before[static_cast<std::size_t>(at) - 1],
               {SeqObjKind::TransitionLinear, SeqObjKind::TransitionLinear2, SeqObjKind::TransitionSLinear,
                SeqObjKind::TransitionTcb})) {
        --at;
    }
    const std::string where = " with the cursor at " + std::to_string(cursor) + " in " + Kinds(before);
    const int begin = EnclosingLoopBegin(before, at);
    if (inside && begin < 0) {
        Find("loop end move", "the memory is inside a loop" + where + ", which no loop begin opens");
        return;
    }
    Say(inside ? "inside a loop" : "outside a loop");
    if (Steady(after) == Steady(before)) {
        Say("nothing moved");
        // Refused, rightly so only outside a loop, on the loop's own end, or with loop markers between the
        // loop's begin and the cursor, whose pairs the answers do not show.
        if (!inside || IsKind(before[static_cast<std::size_t>(at)], {SeqObjKind::LoopEnd})) {
            return;
        }
        for (int i = begin + 1; i < at; ++i) {
            if (IsKind(before[static_cast<std::size_t>(i)], {SeqObjKind::LoopBegin, SeqObjKind::LoopEnd})) {
                return;
            }
        }
        Find("loop end move", "a loop end move inside a loop was refused" + where);
        return;
    }
    if (!inside) {
        Find("loop end move", "a loop end move outside a loop turned " + Kinds(before) + " into " +
                                  Kinds(after) + " with the cursor at " + std::to_string(cursor));
        return;
    }
    for (int j = 0; j < static_cast<int>(before.size()); ++j) {
        if (j == at || !IsKind(before[static_cast<std::size_t>(j)], {SeqObjKind::LoopEnd})) {
            continue;
        }
        Elements moved = before;
        const Bytes end = moved[static_cast<std::size_t>(j)];
        moved.erase(moved.begin() + j);
        const int to = j < at ? at - 1 : at;
        moved.insert(moved.begin() + to, end);
        if (Steady(moved) == Steady(after)) {
            Say("the loop end at " + std::to_string(j) + " came to " + std::to_string(to));
            if (cursorAfter != to) {
                Find("loop end move", "the cursor stands at " + std::to_string(cursorAfter) +
                                          ", not on the loop end moved to " + std::to_string(to) + where);
            }
            return;
        }
    }
    Find("loop end move", "no loop end came to the cursor: " + Kinds(before) + " became " + Kinds(after) +
                              " with the cursor at " + std::to_string(cursor));
}

// A trigger or a wait that the editor puts in at its cursor: the type it asks for and the one value it
// gives the element.
std::pair<std::uint8_t, std::uint32_t> ShowSweepRun::EditorEvent(const Step& step)
{
    const std::uint32_t word = step.r[6];
    const _TCmdDestObj device = MemoryDevice(step, Bank(step));
    const std::uint32_t address = device.cd | static_cast<std::uint32_t>(device.co) << 8;
    switch (step.r[3] % 9) {
    case 0:
        return {TrackObjectType::WaitTime, step.r[5] % 40};
    case 1:
        return {TrackObjectType::WaitUser, 0};
    case 2:
        return {TrackObjectType::WaitGpi, 1 + word % kGpiCount};
    case 3: {
        // A time of day some seconds on, counted in fields.
        TBinaryTime now;
        HRSystemTime(now);
        return {TrackObjectType::WaitTimeOfDay,
                now.Fields() + static_cast<std::uint32_t>(os::sysClkRateGet()) * (1 + word % 20)};
    }
    case 4:
        return {TrackObjectType::WaitTimecode, address};
    case 5:
        return {TrackObjectType::TriggerGpo, word % 3 == 0 ? 0x41 + word / 3 % 8 : 1 + word / 3 % 32};
    case 6:
        return {TrackObjectType::TriggerTmc, address << 16 | (word % 2)};
    case 7:
        return {TrackObjectType::TriggerPBus, word % 0x1000000};
    default:
        return {TrackObjectType::TriggerMakeMemo, word % 256};
    }
}

// The point objects of a track: those that a cut, a paste or a cleanup around them leaves as they are.
std::vector<TrackObject> ShowSweepRun::Points(const std::vector<TrackObject>& objects)
{
    std::vector<TrackObject> points;
    for (const TrackObject& object : objects) {
        switch (object.type) {
        case TrackObjectType::TriggerGpo:
        case TrackObjectType::WaitGpi:
        case TrackObjectType::WaitUser:
        case TrackObjectType::TriggerMakeMemo:
        case TrackObjectType::TriggerCommand:
            points.push_back(object);
            break;
        default:
            break;
        }
    }
    return points;
}

std::uint32_t ShowSweepRun::ModifiedValue(const TrackObject& object, const Step& step)
{
    const std::uint32_t frames = step.r[5] % 40;
    const std::uint32_t word = step.r[6];
    const _TCmdDestObj device = MemoryDevice(step, Bank(step));
    const std::uint32_t address = device.cd | static_cast<std::uint32_t>(device.co) << 8;
    const auto bcd = [](const Bytes& time) {
        return static_cast<std::uint32_t>(time[0] | time[1] << 8 | time[2] << 16 | time[3] << 24);
    };
    switch (object.type) {
    case TrackObjectType::TriggerGpo:
        return word % 3 == 0 ? 0x41 + word / 3 % kGpiCount : 1 + word / 3 % 32;
    case TrackObjectType::WaitGpi:
        return 1 + word % kGpiCount;
    case TrackObjectType::TriggerTmc:
        return address << 16 | (word % 2);
    case TrackObjectType::WaitTimecode:
        return address;
    case TrackObjectType::TimeValue:
        return bcd(Bcd(0, 0, static_cast<int>(word % 10), static_cast<int>(frames % 25)));
    case TrackObjectType::WaitTimeOfDay:
        return bcd(TimeOfDayAhead(1 + static_cast<int>(word % 20)));
    case TrackObjectType::TriggerCommand:
        // The command goes to a panel that hears it.
        return Operator(step).Address();
    default:
        return frames;
    }
}

}  // namespace mixer::show
