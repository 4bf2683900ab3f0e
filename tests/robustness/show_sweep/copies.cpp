// Elements copied between registers through a memory's clipboards, registers copied between banks, and
// keyframes changed over a range by modify-all.
#include "show_sweep.h"

#include "elements.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/transport/vtr_keywords.h"

#include <utility>

namespace mixer::show {

namespace {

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

// What a memory's clipboard holds, and whether it still waits for the first cut of the edit: a copy that
// the memory refused (a keyframe with no transition in front of it, say) leaves it waiting.
struct ClipboardContent
{
    int count = 0;
    bool waiting = false;
};

ClipboardContent ClipboardOf(std::uint8_t bank, int index)
{
    ClipboardContent content;
    test::FrameTest::Locked([bank, index, &content] {
        const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CMemoClipboard* clipboard =
            memo == nullptr ? nullptr : memo->Clipboard(static_cast<std::uint8_t>(index));
        if (clipboard != nullptr) {
            content = ClipboardContent{clipboard->Count(), clipboard->EditStarted()};
        }
    });
    return content;
}

}  // namespace

// The register's type in the directory, 0 when it is empty; -1 when the directory does not answer. A read
// waits behind whatever the frame works through in slices before it (a long track walk, say), which can take
// longer than one read's patience: it is asked again, and only an answer that names the register counts, so a
// late answer to an earlier read of another register is never taken for this one.
int ShowSweepRun::RegisterType(std::uint8_t bank, int reg)
{
    constexpr int kReads = 4;
    for (int read = 0; read < kReads; ++read) {
        for (const Bytes& answer : panel->ReadAll(Memo(bank, MemoKeyword::Dir), reg)) {
            if (answer.size() >= 2 && answer[0] == reg) {
                return answer[1];
            }
        }
    }
    return -1;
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
    const std::map<std::uint8_t, int> editsBefore = Edits();
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    // A trigger of what another memory plays may play this one as a tape, which ends its edit.
    const auto playedAsTape = [bank](std::set<std::uint32_t>& driven) {
        for (const std::uint32_t command : TapeCommandsTo(bank)) {
            driven.insert(command);
        }
        return driven.contains(static_cast<std::uint32_t>(TimelineTmc::Play));
    };
    const auto edit = [&](int reg) {
        std::set<std::uint32_t> driven;
        playedAsTape(driven);
        who.Set(Memo(bank, MemoKeyword::Select), 1, reg);
        RunFields(1);
        who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(1);
        if (OperationMode(bank) == OP_MODE_EDIT) {
            return true;
        }
        if (playedAsTape(driven)) {
            Say("a trigger of a memory that plays played this one as a tape");
        } else {
            Find("clipboard", "register " + std::to_string(reg) + " did not open for an edit");
        }
        return false;
    };
    if (!edit(from)) {
        return;
    }
    const std::size_t editingFrom = who.Heard().size();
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
    const ClipboardContent taken = ClipboardOf(bank, clipboard);
    if (taken.waiting) {
        Say("the copy was refused; the clipboard holds " + std::to_string(taken.count));
    }
    // The copy writes nothing, and the cancel ends the edit unsaved; a trigger that ended the edit before
    // then saved the register, and the element keywords after it opened a new edit on it.
    const bool fromSaved = HeardEditEnd(who, bank, editingFrom);
    if (fromSaved) {
        Say("the edit ended meanwhile");
    }
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_CANCEL);
    RunFields(2);
    if (!edit(to)) {
        return;
    }
    const std::optional<Elements> before = ReadElements(who, bank);
    if (!before) {
        return;
    }
    const auto at = static_cast<std::uint16_t>(1 + step.r[6] % (before->size() - 1));
    who.Set(Memo(bank, MemoKeyword::CursorIndex), at);
    RunFields(1);
    // A paste behind the cursor steps past the start first; one before it is refused on the start.
    const bool behind = step.r[7] % 2 != 0;
    if (!behind && !PasteOnTheStartRefused(who, bank, clipboard, *before, "clipboard")) {
        return;
    }
    const int cursor = CursorIndex(bank);
    // Behind a transition, which belongs to the keyframe after it, a paste is refused.
    const bool refused = behind && !Americanized() && cursor >= 0 && std::cmp_less(cursor, before->size()) &&
                         IsKind((*before)[static_cast<std::size_t>(cursor)],
                                {SeqObjKind::TransitionLinear, SeqObjKind::TransitionLinear2,
                                 SeqObjKind::TransitionSLinear, SeqObjKind::TransitionTcb});
    who.Event(element, static_cast<std::uint16_t>(cursor), behind ? 9 : 7, clipboard);
    RunFields(1);
    const std::optional<Elements> after = ReadElements(who, bank);
    if (!after) {
        return;
    }
    const int run = InsertedRun(Steady(*before), Steady(*after));
    if (refused) {
        Say("a paste behind the transition at " + std::to_string(cursor) + " is refused");
        if (Steady(*after) != Steady(*before)) {
            Find("clipboard", "a paste behind the transition at element " + std::to_string(cursor) +
                                  " turned " + Kinds(*before) + " into " + Kinds(*after));
        }
    } else if (taken.waiting) {
        // The clipboard kept what it held before the copy: nothing, or elements of an earlier edit. A paste
        // of nothing may still give the transition before the cursor the auto time.
        if (taken.count == 0 && Steady(*after) != Steady(*before)) {
            Find("clipboard",
                 "a paste of an empty clipboard turned " + Kinds(*before) + " into " + Kinds(*after));
        }
    } else if (run < 0 || after->size() <= before->size()) {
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
    if (fromSaved) {
        named.insert(RegisterFile(bank, from));
    }
    NameEndedEdits(editsBefore, bank, named);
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
    const std::map<std::uint8_t, int> editsBefore = Edits();
    const std::size_t heard = who.Heard().size();
    // A trigger of what another memory plays may start either memory as a tape before the copy comes, and
    // then it copies nothing.
    std::set<std::uint32_t> driven;
    const auto gather = [&] {
        for (const std::uint8_t each : {from, to}) {
            for (const std::uint32_t command : TapeCommandsTo(each)) {
                driven.insert(command);
            }
        }
    };
    gather();
    if (toOther) {
        who.Event(Memo(from, MemoKeyword::CopyRegFromTo), 1, source, destination, static_cast<int>(to),
                  static_cast<int>(kMemoCo), overwrite, 0);
    } else {
        who.Event(Memo(to, MemoKeyword::CopyRegFromTo), 0, destination, source, static_cast<int>(from),
                  static_cast<int>(kMemoCo), overwrite, 0);
    }
    RunFields(2);
    gather();
    const Target answer = Memo(toOther ? from : to, MemoKeyword::CopyRegFromTo);
    bool answered = false;
    for (std::size_t i = heard; i < who.Heard().size(); ++i) {
        answered = answered || (who.Heard()[i].target == answer && !who.Heard()[i].multicast);
    }
    if (!answered) {
        Find("copy across", "keyword 58 was not answered");
    }
    const bool startable = driven.contains(static_cast<std::uint32_t>(TimelineTmc::Play)) ||
                           driven.contains(static_cast<std::uint32_t>(TimelineTmc::Step));
    const auto started = [&](std::uint8_t bank) {
        if (OperationMode(bank) != OP_MODE_STOP) {
            return true;
        }
        const Target mode = Memo(bank, MemoKeyword::Operation);
        for (std::size_t i = heard; i < who.Heard().size(); ++i) {
            const Message& message = who.Heard()[i];
            if (message.target == mode && message.argClass == ArgClass::Answer && message.value.size() == 1 &&
                message.value[0] != OP_MODE_STOP) {
                return true;
            }
        }
        return false;
    };
    const bool startedOnTheWay = stopped && startable && (started(to) || started(toOther ? from : to));
    if (startedOnTheWay) {
        Say("a trigger of a memory that plays started a memory of the copy");
    }
    // An empty source is passed over: the destination keeps what it holds.
    const bool copies =
        stopped && !startedOnTheWay && !locked && sourceType > 0 && (destinationType == 0 || overwrite != 0);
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
    const bool mayCopy = (!stopped || startedOnTheWay) && !locked && sourceType > 0 &&
                         (destinationType == 0 || overwrite != 0);
    if (!copies && typeAfter != destinationType && !(mayCopy && typeAfter == sourceType)) {
        Find("copy across", "a copy that could not be made changed the destination");
    }
    if (FileOf(RegisterFiles(), from, source) != FileOf(filesBefore, from, source)) {
        Find("copy across", "the source register changed");
    }
    Touched(to);
    // An edit or play of the destination bank writes its preset register when it ends; the copy does not.
    std::set<std::string> named{RegisterFile(to, destination)};
    // A memory's edit that a playing sequence's trigger ends writes the register on its preset, the
    // destination's own edit as much as another memory's: the copy waits for it to stand still.
    NameEndedEdits(editsBefore, kNoBank, named);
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
    const AtEnd unnamed = WatchEditRegisters(who, bank);
    // A trigger of what another memory plays may play this one as a tape, which ends its edit.
    std::set<std::uint32_t> driven = TapeCommandsTo(bank);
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
        for (const std::uint32_t command : TapeCommandsTo(bank)) {
            driven.insert(command);
        }
        if (driven.contains(static_cast<std::uint32_t>(TimelineTmc::Play))) {
            Say("a trigger of a memory that plays played this one as a tape, which ended the edit");
        } else {
            Find("modify all", "the memory left its edit");
        }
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

}  // namespace mixer::show
