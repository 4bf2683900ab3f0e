// Sequences' triggers, waits and moves through the element keyword and the editor, elements copied between
// registers through a memory's clipboards, registers copied between banks, keyframes changed over a range,
// the other operator at a memory while one edits or plays it, and the world outside that fires what the
// waits wait for: an input's edge, the time of day, a timecode that runs.
#include "show_sweep.h"

#include "mixer/devices/gpi/gpi.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "platform/kernel/clock.h"
#include "platform/sim/controller.h"
#include "support/mixer/command_trigger.h"

#include <ctime>

namespace mixer::show {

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

bool Protected(std::uint8_t bank, int reg)
{
    bool protectedRegister = false;
    test::FrameTest::Locked([bank, reg, &protectedRegister] {
        if (CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            protectedRegister = memo->FileProtected(static_cast<std::uint8_t>(reg)) != 0;
        }
    });
    return protectedRegister;
}

// A bank whose memory edits or plays, or none.
std::uint8_t BankAtWork(std::uint32_t word)
{
    std::vector<std::uint8_t> busy;
    test::FrameTest::Locked([&busy] {
        for (const std::uint8_t bank : kBanks) {
            const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
            if (memo != nullptr && memo->State().operationMode != OP_MODE_STOP) {
                busy.push_back(bank);
            }
        }
    });
    return busy.empty() ? kNoBank : busy[word % busy.size()];
}

// What a bank's memory waits for now, and for which input or time.
struct Awaited
{
    std::uint8_t what = WAIT_CONTINUE;
    std::uint8_t gpi = 0;
    TBinaryTime time;
};

Awaited AwaitedBy(std::uint8_t bank)
{
    Awaited awaited;
    test::FrameTest::Locked([bank, &awaited] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            const TMemo& state = memo->State();
            if (state.waitStatus == WAIT_STATE_WAITING) {
                awaited = Awaited{state.waitForWhat, state.waitGpi, state.waitTimecode};
            }
        }
    });
    return awaited;
}

// Runs its action when it goes out of scope, whichever way the step ends.
struct AtEnd
{
    std::function<void()> action;
    ~AtEnd() { action(); }
};

// A bank waiting for something, or none.
std::uint8_t BankWaiting(std::uint32_t word)
{
    std::vector<std::uint8_t> waiting;
    test::FrameTest::Locked([&waiting] {
        for (const std::uint8_t bank : kBanks) {
            const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
            if (memo != nullptr && memo->State().waitStatus == WAIT_STATE_WAITING) {
                waiting.push_back(bank);
            }
        }
    });
    return waiting.empty() ? kNoBank : waiting[word % waiting.size()];
}

// Whether a stored register's content is empty, as the memory reads it for a copy.
bool HoldsNothing(std::uint8_t bank, int reg)
{
    bool nothing = false;
    test::FrameTest::Locked([bank, reg, &nothing] {
        if (CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            CAdvancedTimeline content(memo, 0, nullptr, kAnyId, nullptr);
            nothing =
                memo->ReadNestedRegister(content, static_cast<std::uint8_t>(reg)) == 0 && content.IsEmpty();
        }
    });
    return nothing;
}

}  // namespace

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
    if (ElementCount(bank) < 2) {
        return std::nullopt;
    }
    // More than there are: the answer runs to the end symbol, whatever count the memory last heard.
    const Target answer = Memo(bank, MemoKeyword::SequenceObject);
    const std::size_t first = who.Heard().size();
    who.SendRun({{ArgClass::Read, Memo(bank, MemoKeyword::SeqObjectRequest), Pack(U16(9999), U16(0))}});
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
    // An edit of the track writes no register: the edit's register when the edit ends, the undo register
    // on the way.
    const AtEnd unnamed{[this, files = RegisterFiles()] { CheckRegistersOutside(files, {}); }};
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
    const Bytes& inserted = (*after)[static_cast<std::size_t>(at)];
    if (inserted.empty() || inserted.front() != kind || (!event.reads.empty() && inserted != event.reads)) {
        Find("element edit", "the element put in at " + std::to_string(at) + " does not read as it was sent");
    }
    Touched(bank);
}

// A loop's end moved to the cursor by the element keyword, or another element cut and pasted elsewhere:
// the elements are the same, only the one moved stands elsewhere.
void ShowSweepRun::ElementMoveStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = EditedBank(step, who);
    if (bank == kNoBank) {
        return;
    }
    // An edit of the track writes no register: the edit's register when the edit ends, the undo register
    // on the way.
    const AtEnd unnamed{[this, files = RegisterFiles()] { CheckRegistersOutside(files, {}); }};
    const std::optional<Elements> before = ReadElements(who, bank);
    if (!before) {
        return;
    }
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    const auto count = static_cast<std::uint32_t>(before->size());
    const auto to = static_cast<std::uint16_t>(1 + step.r[2] % (count - 1));
    if (step.r[3] % 2 == 0) {
        Say("bank " + std::to_string(bank) + " loop end to " + std::to_string(to));
        who.Set(Memo(bank, MemoKeyword::CursorIndex), to);
        RunFields(1);
        who.Event(element, to, 1, SeqObjKind::LoopEnd, 0);
    } else {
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
        Say("bank " + std::to_string(bank) + " element " + std::to_string(from) + " to " +
            std::to_string(to) + " through clipboard " + std::to_string(clipboard));
        // An empty clipboard first, so that the paste brings the one element.
        who.Event(element, U16(0xFFFF), 5, clipboard);
        who.Event(element, from, 5, clipboard);
        RunFields(1);
        who.Set(Memo(bank, MemoKeyword::CursorIndex), static_cast<std::uint16_t>(to));
        RunFields(1);
        who.Event(element, static_cast<std::uint16_t>(CursorIndex(bank)), 7, clipboard);
    }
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

// The register's type in the directory, 0 when it is empty.
int ShowSweepRun::RegisterType(std::uint8_t bank, int reg)
{
    const std::vector<Bytes> answers = panel->ReadAll(Memo(bank, MemoKeyword::Dir), reg);
    return answers.empty() || answers.front().size() < 2 ? -1 : answers.front()[1];
}

std::string ShowSweepRun::FileOf(const std::map<std::string, std::string>& files, std::uint8_t bank,
                                 int reg) const
{
    const auto found = files.find(RegisterFile(bank, reg));
    return found == files.end() ? std::string() : found->second;
}

// An element of one register copied into a clipboard and pasted into another register of the same
// memory: the first register stays as it was, the second gets the copy and nothing else changes.
void ShowSweepRun::ClipboardAcrossStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    const std::vector<int> stored = Stored(bank);
    if (stored.size() < 2 || OperationMode(bank) != OP_MODE_STOP) {
        Say("bank " + std::to_string(bank) + " has not two registers or does not stand still");
        return;
    }
    const int from = stored[Pick(step.r[2], stored.size())];
    int to = stored[Pick(step.r[3], stored.size())];
    if (to == from) {
        to = stored[(Pick(step.r[3], stored.size()) + 1) % stored.size()];
    }
    const int clipboard = static_cast<int>(step.r[4] % 3);
    Say("bank " + std::to_string(bank) + " register " + std::to_string(from) + " to " + std::to_string(to) +
        " through clipboard " + std::to_string(clipboard));
    if (Protected(bank, from) || Protected(bank, to)) {
        Say("protected");
        return;
    }
    const std::map<std::string, std::string> filesBefore = RegisterFiles();
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    const auto edit = [&](int reg) {
        who.Set(Memo(bank, MemoKeyword::Select), 1, reg);
        RunFields(1);
        who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(1);
        return OperationMode(bank) == OP_MODE_EDIT;
    };
    if (!edit(from)) {
        Find("clipboard", "register " + std::to_string(from) + " did not open for an edit");
        return;
    }
    const std::optional<Elements> source = ReadElements(who, bank);
    if (!source) {
        return;
    }
    const auto index = static_cast<std::uint16_t>(1 + step.r[5] % (source->size() - 2 + 1));
    who.Event(element, index, 6, clipboard);
    RunFields(1);
    // What the copy took: a keyframe comes with its transition, a loop with all that is in it.
    const std::optional<Elements> still = ReadElements(who, bank);
    if (!still) {
        return;
    }
    if (*still != *source) {
        Find("clipboard", "a copy of element " + std::to_string(index) + " changed the track");
        return;
    }
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_CANCEL);
    RunFields(2);
    if (!edit(to)) {
        Find("clipboard", "register " + std::to_string(to) + " did not open for an edit");
        return;
    }
    const std::optional<Elements> before = ReadElements(who, bank);
    if (!before) {
        return;
    }
    const auto at = static_cast<std::uint16_t>(1 + step.r[6] % (before->size() - 1));
    who.Set(Memo(bank, MemoKeyword::CursorIndex), at);
    RunFields(1);
    who.Event(element, static_cast<std::uint16_t>(CursorIndex(bank)), step.r[7] % 2 == 0 ? 7 : 9, clipboard);
    RunFields(1);
    const std::optional<Elements> after = ReadElements(who, bank);
    if (!after) {
        return;
    }
    const int run = InsertedRun(Steady(*before), Steady(*after));
    if (run < 0 || after->size() <= before->size()) {
        Find("clipboard", "a paste of element " + std::to_string(index) + " of register " +
                              std::to_string(from) + " turned " + Kinds(*before) + " into " + Kinds(*after));
    } else {
        // The pasted run holds the element copied.
        const Bytes copied = Steady((*source)[index]);
        const auto pasted = after->begin() + run;
        const bool holds =
            std::any_of(pasted, pasted + static_cast<std::ptrdiff_t>(after->size() - before->size()),
                        [&copied](const Bytes& e) { return Steady(e) == copied; });
        if (!holds && copied.front() != SeqObjKind::SequenceEnd) {
            Find("clipboard", "the paste does not hold the element copied");
        }
    }
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
    RunFields(2);
    Touched(bank);
    std::set<std::string> named{RegisterFile(bank, to)};
    CheckRegistersOutside(filesBefore, named);
}

// A register copied into another bank's memory by keyword 58, from the other memory or to it: the
// source stays as it was, the destination takes its kind of content, and no other register changes.
void ShowSweepRun::CopyAcrossStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t from = Bank(step);
    const std::uint8_t to = kBanks[step.r[2] % std::size(kBanks)];
    const int source = Register(from, step.r[3]);
    if (source < 0) {
        Say("bank " + std::to_string(from) + " holds nothing");
        return;
    }
    int destination = static_cast<int>(step.r[4] % kRegisters);
    if (from == to && destination == source) {
        destination = (destination + 1) % kRegisters;
    }
    const int overwrite = static_cast<int>(step.r[5] % 2);
    // Keyword 58 goes to either memory: to the destination with mode 0 (from the other), to the source
    // with mode 1 (to the other).
    const bool toOther = step.r[6] % 2 == 0;
    Say("bank " + std::to_string(from) + " register " + std::to_string(source) + " to bank " +
        std::to_string(to) + " register " + std::to_string(destination) + " overwrite " +
        std::to_string(overwrite) + (toOther ? " sent to the source" : " sent to the destination"));
    const int sourceType = RegisterType(from, source);
    const int destinationType = RegisterType(to, destination);
    // The memory that takes the keyword copies only while it stands still, and so does the destination.
    const bool stopped =
        OperationMode(to) == OP_MODE_STOP && OperationMode(toOther ? from : to) == OP_MODE_STOP;
    const bool locked = Protected(to, destination);
    const std::map<std::string, std::string> filesBefore = RegisterFiles();
    const std::size_t heard = who.Heard().size();
    if (toOther) {
        who.Event(Memo(from, MemoKeyword::CopyRegFromTo), 1, source, destination, static_cast<int>(to),
                  static_cast<int>(kMemoCo), overwrite, 0);
    } else {
        who.Event(Memo(to, MemoKeyword::CopyRegFromTo), 0, destination, source, static_cast<int>(from),
                  static_cast<int>(kMemoCo), overwrite, 0);
    }
    RunFields(2);
    const Target answer = Memo(toOther ? from : to, MemoKeyword::CopyRegFromTo);
    bool answered = false;
    for (std::size_t i = heard; i < who.Heard().size(); ++i) {
        answered = answered || (who.Heard()[i].target == answer && !who.Heard()[i].multicast);
    }
    if (!answered) {
        Find("copy across", "keyword 58 was not answered");
    }
    const bool copies = stopped && !locked && (destinationType == 0 || overwrite != 0);
    const int typeAfter = RegisterType(to, destination);
    // A register whose content is empty, as an edit that ended without elements may leave it, copies as
    // nothing: an empty content is never written.
    if (copies && typeAfter == 0 && sourceType != 0 && HoldsNothing(from, source)) {
        Say("the source holds nothing");
    } else if (copies && typeAfter != sourceType) {
        Find("copy across", "the destination holds type " + std::to_string(typeAfter) + ", the source " +
                                std::to_string(sourceType));
    }
    // A memory that plays may stop by itself before the copy comes, and then it copies.
    const bool mayCopy = !stopped && !locked && (destinationType == 0 || overwrite != 0);
    if (!copies && typeAfter != destinationType && !(mayCopy && typeAfter == sourceType)) {
        Find("copy across", "a copy that could not be made changed the destination");
    }
    if (FileOf(RegisterFiles(), from, source) != FileOf(filesBefore, from, source)) {
        Find("copy across", "the source register changed");
    }
    Touched(to);
    // An edit or play of the destination bank writes its preset register when it ends; the copy does not.
    std::set<std::string> named{RegisterFile(to, destination)};
    CheckRegistersOutside(filesBefore, named);
}

// Keyword 7 over a range of the edit: a start and a finish around a change of the bank, or new times and
// transition kind alone. Only the keyframes of the range, and the transitions that belong to them, change.
void ShowSweepRun::ModifyAllStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = EditedBank(step, who);
    if (bank == kNoBank) {
        return;
    }
    // An edit of the track writes no register: the edit's register when the edit ends, the undo register
    // on the way.
    const AtEnd unnamed{[this, files = RegisterFiles()] { CheckRegistersOutside(files, {}); }};
    const std::optional<Elements> before = ReadElements(who, bank);
    if (!before) {
        return;
    }
    const auto count = static_cast<std::uint32_t>(before->size());
    auto first = static_cast<std::uint16_t>(step.r[2] % count);
    auto last = static_cast<std::uint16_t>(step.r[3] % count);
    if (first > last) {
        std::swap(first, last);
    }
    // A capture takes the objects that the track's keyframes hold: without a keyframe there is none to
    // take, and only the times and the transition kind can change.
    const bool keyframes = std::ranges::any_of(*before, [](const Bytes& element) {
        return !element.empty() && element.front() == SeqObjKind::Keyframe;
    });
    const bool durationsOnly = step.r[4] % 2 == 0 || !keyframes;
    const int mode = durationsOnly ? CMemo::MODIFY_DURATIONS_ONLY : static_cast<int>(step.r[4] / 2 % 5);
    const std::uint16_t transition = step.r[5] % 3 == 0 ? 0xFFFF : U16(static_cast<int>(step.r[5] / 3 % 40));
    const std::uint16_t hold = step.r[6] % 3 == 0 ? 0xFFFF : U16(static_cast<int>(step.r[6] / 3 % 40));
    const int type =
        step.r[7] % 3 == 0 ? 0xFF : SeqObjKind::TransitionLinear + static_cast<int>(step.r[7] % 3);
    Say("bank " + std::to_string(bank) + " elements " + std::to_string(first) + " to " +
        std::to_string(last) + " mode " + std::to_string(mode));
    const Target keyword = Memo(bank, MemoKeyword::ModifyAllKeyframes);
    const auto send = [&](int stage) {
        who.Event(keyword, 255, stage, mode, 0xFE, 0xFF, transition, hold, first, last, type);
        RunFields(1);
    };
    if (durationsOnly) {
        send(CMemo::MODIFY_START);
    } else {
        send(CMemo::MODIFY_START);
        who.Set(Target{bank, BankCo::Key1, 0x0d}, test::I16(static_cast<int>(step.r[5] % 4096)));
        RunFields(1);
        // The finish may take the start from the keyframe at the cursor, when the cursor stands on one.
        const auto cursor = static_cast<std::size_t>(CursorIndex(bank));
        const bool onKeyframe = cursor < before->size() && !(*before)[cursor].empty() &&
                                (*before)[cursor].front() == SeqObjKind::Keyframe;
        send(onKeyframe && step.r[7] % 2 == 0 ? CMemo::MODIFY_FINISH_ACTUAL : CMemo::MODIFY_FINISH);
    }
    if (OperationMode(bank) != OP_MODE_EDIT) {
        Find("modify all", "the memory left its edit");
        return;
    }
    const std::optional<Elements> after = ReadElements(who, bank);
    if (!after) {
        return;
    }
    if (after->size() != before->size()) {
        Find("modify all", "a change of keyframes turned " + Kinds(*before) + " into " + Kinds(*after));
        return;
    }
    // The transition in front of each keyframe of the range is its own.
    std::set<std::size_t> named;
    for (std::size_t i = first; i <= last && i < before->size(); ++i) {
        named.insert(i);
        const Bytes& was = (*before)[i];
        if (!was.empty() &&
            (was.front() == SeqObjKind::Keyframe || was.front() == SeqObjKind::ExternSnapshot ||
             was.front() == SeqObjKind::Trackframe) &&
            i > 0) {
            named.insert(i - 1);
        }
    }
    for (std::size_t i = 0; i < before->size(); ++i) {
        if (!named.contains(i) && (*after)[i] != (*before)[i]) {
            Find("modify all", "element " + std::to_string(i) + " outside " + std::to_string(first) + " to " +
                                   std::to_string(last) + " changed");
            return;
        }
    }
}

// The other operator turns to a bank while one edits or plays it. What the frame refuses there leaves
// the edit's elements and picture alone; what it takes names its own registers only.
void ShowSweepRun::MeddleStep(const Step& step)
{
    const std::uint8_t bank = BankAtWork(step.r[1]);
    if (bank == kNoBank) {
        Say("no memory edits or plays");
        return;
    }
    TestPanel& who = Operator(step);
    const int mode = OperationMode(bank);
    const bool editing = mode == OP_MODE_EDIT;
    const int preset = PresetRegister(bank);
    const int reg = Register(bank, step.r[2], true);
    Say("bank " + std::to_string(bank) + " in mode " + std::to_string(mode) + " register " +
        std::to_string(reg));
    const std::optional<Elements> before = editing ? ReadElements(who, bank) : std::nullopt;
    if (editing && !before) {
        return;
    }
    const bool still = editing && !TransitionRuns(bank);
    const Bytes picture = still ? BankPicture(bank) : Bytes{};
    const std::map<std::string, std::string> filesBefore = RegisterFiles();
    std::set<std::string> named;
    const std::uint8_t other = kBanks[step.r[4] % std::size(kBanks)];
    // Whatever ends an edit writes the register on preset.
    bool mayEnd = false;
    switch (step.r[3] % 10) {
    case 0:
        Say("store");
        who.Event(Memo(bank, MemoKeyword::StoreSnapshot), reg, 0xFE, 0xFF);
        break;
    case 1:
        Say("recall");
        who.Event(Memo(bank, MemoKeyword::RecallSnapshot),
                  Register(bank, step.r[2]) < 0 ? reg : Register(bank, step.r[2]), 0xFE, 0xFF);
        mayEnd = true;
        break;
    case 2:
        Say("copy");
        // A copy and a delete take the stored register, whatever the memory does with its working one.
        who.Event(Memo(bank, MemoKeyword::Copy), reg, static_cast<int>(step.r[5] % kRegisters));
        named.insert(RegisterFile(bank, static_cast<int>(step.r[5] % kRegisters)));
        break;
    case 3:
        Say("delete");
        who.Event(Memo(bank, MemoKeyword::Delete), reg);
        named.insert(RegisterFile(bank, reg));
        break;
    case 4:
        Say("rename");
        who.Event(Memo(bank, MemoKeyword::Rename), reg, "MEDDLE" + std::to_string(step.r[5] % 10));
        named.insert(RegisterFile(bank, reg));
        break;
    case 5:
        Say("protect");
        who.Set(Memo(bank, MemoKeyword::DeleteProtect), reg, static_cast<int>(step.r[5] % 2));
        named.insert(RegisterFile(bank, reg));
        break;
    case 6:
        Say("define memo");
        who.Set(Memo(bank, MemoKeyword::DefineMemo), bank, 0xFF, static_cast<int>(step.r[5] % 4 != 0));
        break;
    case 7:
        Say("auto time");
        who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[5] % 40)));
        break;
    case 8: {
        // A copy into the busy memory, which takes none while it is not stopped.
        const int source = Register(other, step.r[5]);
        Say("copy from bank " + std::to_string(other));
        if (source >= 0 && other != bank) {
            who.Event(Memo(bank, MemoKeyword::CopyRegFromTo), 0, reg, source, static_cast<int>(other),
                      static_cast<int>(kMemoCo), 1, 0);
        }
        break;
    }
    default:
        // A copy out of the busy memory into another that may take it.
        Say("copy to bank " + std::to_string(other));
        if (other != bank && Register(bank, step.r[2]) >= 0) {
            const int destination = static_cast<int>(step.r[5] % kRegisters);
            who.Event(Memo(bank, MemoKeyword::CopyRegFromTo), 1, Register(bank, step.r[2]), destination,
                      static_cast<int>(other), static_cast<int>(kMemoCo), 1, 0);
            named.insert(RegisterFile(other, destination));
            Touched(other);
        }
        break;
    }
    RunFields(1);
    Touched(bank);
    const bool stillEditing = OperationMode(bank) == OP_MODE_EDIT;
    if (editing && !stillEditing && !mayEnd) {
        Find("meddle", "the other operator's step ended the edit");
    }
    if (editing && stillEditing) {
        const std::optional<Elements> after = ReadElements(who, bank);
        if (after && *after != *before) {
            Find("meddle", "the edit's elements changed: " + Kinds(*before) + " to " + Kinds(*after));
        }
        if (still && !TransitionRuns(bank) && BankPicture(bank) != picture) {
            Find("meddle", "the edit's picture changed");
        }
    }
    if (preset >= 0 && (mayEnd || !editing)) {
        named.insert(RegisterFile(bank, preset));
    }
    if (const int now = PresetRegister(bank); now >= 0) {
        named.insert(RegisterFile(bank, now));
    }
    CheckRegistersOutside(filesBefore, named);
}

// The world outside answers the waits and fires what the triggers wait for: an input's edge or its
// trigger keyword, the clock of the day moved on, a tape play that runs a timecode, or the time that
// passes.
void ShowSweepRun::SatisfyStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t waiting = step.r[6] % 4 != 0 ? BankWaiting(step.r[1]) : kNoBank;
    const std::uint8_t bank = waiting != kNoBank ? waiting : Bank(step);
    const Awaited awaited = AwaitedBy(bank);
    Say("bank " + std::to_string(bank) + " waits for " + std::to_string(awaited.what));
    switch (step.r[2] % 5) {
    case 0:
    case 1: {
        // The input that the wait names, or another.
        const int gpi = awaited.what == WAIT_GPI && step.r[3] % 4 != 0
                            ? awaited.gpi
                            : 1 + static_cast<int>(step.r[3] % kGpiCount);
        if (step.r[2] % 5 == 0) {
            Say("trigger gpi " + std::to_string(gpi));
            who.Event(Target{kGpiCd, gpi, GpiKeyword::Trigger});
        } else {
            // A rising edge on the contact, which fires while the input is enabled. Its edge stays as it is:
            // that is a setting of the frame's environment file.
            Say("edge on gpi " + std::to_string(gpi));
            who.Set(Target{kGpiCd, gpi, GpiKeyword::Enable}, 1);
            const std::uint32_t bit = 1U << (gpi - 1);
            os::sim::Controller().gpiLevels &= ~bit;
            RunFields(2);
            os::sim::Controller().gpiLevels |= bit;
        }
        RunFields(2);
        break;
    }
    case 2: {
        // The clock of the day moves to the time awaited, or some seconds on.
        std::time_t now = os::time();
        std::time_t then = now + 1 + static_cast<std::time_t>(step.r[3] % 30);
        if (awaited.what == WAIT_TIME_OF_DAY) {
            std::tm fields{};
            os::localtime_r(&now, &fields);
            const std::time_t midnight = now - (fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec);
            then = midnight + static_cast<std::time_t>(awaited.time.Fields() / os::sysClkRateGet());
            if (then <= now) {
                then += 24 * 3600;
            }
        }
        Say("clock " + std::to_string(then - now) + " s on");
        os::timeSet(then);
        RunFields(2);
        break;
    }
    case 3:
        // A tape play of the bank, whose timecode another bank's wait may watch.
        Say("tape play");
        who.Set(Target{bank, kMemoCo, 65}, 1);
        RunFields(1 + static_cast<int>(step.r[3] % 50));
        break;
    default:
        Say("continue");
        who.Set(Memo(bank, MemoKeyword::Pause), 0);
        RunFields(2);
        break;
    }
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
