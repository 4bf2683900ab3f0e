// A memory's register edited by a panel: elements inserted, cut, pasted and deleted, the edit ended, undone
// or refused, and registers copied to other memories.
#include "memo_edit_fixture.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/field_parity.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"
#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "support/mixer/continue_in_a_gap.h"
#include "support/mixer/framework_peer.h"
#include "support/mixer/index_checks.h"
#include "wire/byte_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace mixer::test_memo {
namespace {

TEST_F(MemoEditTest, AReadOfAStoppedMemoryEntersEditFirstAndAnswersTheElement)
{
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    const std::vector<Bytes> answers = panel->ReadAll(kElement, std::uint16_t{0});
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_THAT(answers[0], ElementsAre(0, 0, 0, SeqObjKind::SequenceStart));
    EXPECT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear,
                                                  SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
    EXPECT_TRUE(panel->ReadAll(kElement, Record().numSeqObjects.Get()).empty()) << "past the count";
}

TEST_F(MemoEditTest, InsertedElementsReadBackExactlyAndAnUndoDropsTheLastEdit)
{
    Edit();
    const std::vector<std::uint8_t> before = Kinds();
    const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);

    // A wait of 10 frames and a command trigger before the end symbol, told to the panels as sent.
    panel->Forget();
    panel->Event(kElement, end, kInsert, SeqObjKind::WaitTime, test::U32(10));
    RunFields(2);
    ASSERT_EQ(HeardEdits().size(), 1U);
    EXPECT_EQ(HeardEdits()[0], test::Pack(end, kInsert, SeqObjKind::WaitTime, test::U32(10)));
    const Bytes trigger = test::Pack(SeqObjKind::TriggerCommand, "TAKE", test::U32(0x0100007F),
                                     std::uint16_t{4000}, std::uint8_t{0}, std::uint16_t{3}, 'G', 'O', '!');
    panel->Event(kElement, static_cast<std::uint16_t>(end + 1), kInsert, trigger);
    RunFields(2);

    const std::uint16_t wait = IndexOfKind(SeqObjKind::WaitTime);
    EXPECT_EQ(panel->ReadAll(kElement, wait).front(),
              test::Pack(wait, std::uint8_t{0}, SeqObjKind::WaitTime, test::U32(10)));
    const std::uint16_t command = IndexOfKind(SeqObjKind::TriggerCommand);
    EXPECT_EQ(panel->ReadAll(kElement, command).front(), test::Pack(command, std::uint8_t{0}, trigger));
    EXPECT_EQ(Record().seqObject.seqObjType, SeqObjKind::TriggerCommand) << "the last edited element";

    // Register 238 holds the track as it was before the last edit.
    panel->Forget();
    panel->Event(kUndoEdit);
    RunFields(2);
    std::vector<std::uint8_t> undone = Kinds();
    EXPECT_EQ(std::ranges::count(undone, SeqObjKind::TriggerCommand), 0);
    EXPECT_EQ(std::ranges::count(undone, SeqObjKind::WaitTime), 1);
    EXPECT_EQ(undone.size(), before.size() + 1);
    // Every element goes to the panels after an undo, the last of them in track order.
    const std::vector<Bytes> heard = HeardEdits();
    ASSERT_GE(heard.size(), undone.size());
    for (std::size_t n = 0; n < undone.size(); ++n) {
        const Bytes& answer = heard[heard.size() - undone.size() + n];
        EXPECT_EQ(IndexOf(answer), n);
        EXPECT_EQ(answer.at(3), undone[n]);
    }
}

// An element edit that the track refuses changes nothing, so it leaves the undo register alone: the undo
// edit after it still takes back the last edit that changed the track.
TEST_F(MemoEditTest, ARefusedElementEditKeepsTheUndoOfTheEditBeforeIt)
{
    constexpr std::uint8_t kModify = 2;
    Edit();
    // Something in the clipboard that the whole clipboard cut empties.
    panel->Event(kElement, IndexOfKind(SeqObjKind::Keyframe), kCopy, std::uint8_t{1});
    RunFields(2);
    ASSERT_GT(memo->Clipboard(1)->Count(), 0);
    // An insert goes in at the cursor, whatever index it names.
    const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
    struct Refused
    {
        const char* what;
        Bytes request;
    };
    const Refused refused[] = {
        {"the whole clipboard cut", test::Pack(std::uint16_t{0xFFFF}, kCut, std::uint8_t{1})},
        {"a delete of the start symbol", test::Pack(std::uint16_t{0}, kDelete)},
        {"a delete past the end", test::Pack(std::uint16_t{200}, kDelete)},
        {"a loop end outside a loop", test::Pack(end, kInsert, SeqObjKind::LoopEnd, std::uint8_t{1})},
        {"a change past the end",
         test::Pack(std::uint16_t{200}, kModify, SeqObjKind::WaitTime, test::U32(10))},
        {"an unknown operation", test::Pack(end, std::uint8_t{12}, SeqObjKind::WaitTime, test::U32(10))},
    };
    const auto cursorTo = [this](std::uint16_t index) {
        panel->Set(kCursorIndex, index);
        RunFields(2);
    };
    for (const Refused& request : refused) {
        // Each round starts from what the round before left, so that each request fails on its own.
        const std::vector<std::uint8_t> start = Kinds();
        cursorTo(static_cast<std::uint16_t>(start.size() - 1));
        panel->Event(kElement, static_cast<std::uint16_t>(start.size() - 1), kInsert, SeqObjKind::WaitTime,
                     test::U32(30));
        RunFields(2);
        const std::vector<std::uint8_t> edited = Kinds();
        ASSERT_EQ(edited.size(), start.size() + 1);
        // The refused request meets the cursor on the end symbol.
        cursorTo(static_cast<std::uint16_t>(edited.size() - 1));
        panel->Forget();
        panel->Event(kElement, request.request);
        RunFields(2);
        EXPECT_FALSE(panel->HasHeard(kElement)) << request.what << " is refused";
        EXPECT_EQ(Kinds(), edited) << request.what << " leaves the track";

        panel->Event(kUndoEdit);
        RunFields(2);
        EXPECT_EQ(Kinds(), start) << "the undo after " << request.what;
    }
}

// The effect duration goes into the undo register only when it changes: set to the value it has, it leaves
// the undo of the last edit; a new duration is what the next undo goes back to.
TEST_F(MemoEditTest, AnEffectDurationLeftAsItWasKeepsTheUndoOfTheLastEdit)
{
    constexpr Target kEffectDuration{kMe1Memo, MemoKeyword::EffectDuration};
    const auto setDuration = [this, kEffectDuration](const TBinaryTime& duration) {
        const BcdTime effect = duration.ToBcd();
        panel->Set(kEffectDuration, effect[0], effect[1], effect[2], effect[3]);
        RunFields(2);
        ASSERT_EQ(Record().effectDuration, duration);
    };
    Edit();
    const std::vector<std::uint8_t> before = Kinds();
    panel->Set(kCursorIndex, IndexOfKind(SeqObjKind::SequenceEnd));
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                 test::U32(10));
    RunFields(2);
    const std::vector<std::uint8_t> edited = Kinds();
    ASSERT_EQ(edited.size(), before.size() + 1);

    setDuration(TBinaryTime(Record().effectDuration));
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Kinds(), before) << "the same duration";

    panel->Set(kCursorIndex, IndexOfKind(SeqObjKind::SequenceEnd));
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                 test::U32(10));
    RunFields(2);
    ASSERT_EQ(Kinds(), edited);
    setDuration(TBinaryTime(0, 0, 3, 0));
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Kinds(), edited) << "a new duration";
}

// The end of an edit writes the register as a store does: a new register, and a snapshot that became a
// sequence, get the default names of a sequence of their number; names that an operator gave stay, also those
// given while the edit was on.
TEST_F(MemoEditTest, TheEndOfAnEditNamesTheRegisterAsASequenceAndKeepsGivenNames)
{
    constexpr Target kDir{kMe1Memo, MemoKeyword::Dir};
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    constexpr Target kRename{kMe1Memo, MemoKeyword::Rename};
    const auto addWaitAndStop = [this] {
        Edit();
        panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                     test::U32(10));
        RunFields(2);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    };
    const auto names = [this, kDir](std::uint8_t reg) {
        const TRegisterListEntry& entry = *memo->RegisterListEntry(reg);
        EXPECT_EQ(panel->ReadAll(kDir, reg).front().at(1), REG_TYPE_SEQUENCE) << "register " << int{reg};
        return std::vector<std::string>{entry.shortName.data(), entry.normalName.data(),
                                        entry.longName.data(), entry.text.data()};
    };

    panel->Set(kSelect, CMemo::MEMO_PRESET, 7);
    RunFields(2);
    addWaitAndStop();
    EXPECT_THAT(names(7), ElementsAre("TL07", "TL07----", "TIMELINE 07", "")) << "a new register";

    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    panel->Set(kName, 5, LONG_NAME, "OPENER");
    addWaitAndStop();
    EXPECT_THAT(names(5), ElementsAre("TL05", "TL05----", "OPENER", "")) << "a snapshot made a sequence";

    Edit();
    panel->Event(kRename, 5, "CLOSER");
    RunFields(2);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EXPECT_THAT(names(5), ElementsAre("CLOS", "CLOSER", "CLOSER", "CLOSER")) << "renamed during the edit";
}

// Copying, moving or deleting another register while a sequence is edited leaves the edit as it is, and the
// end of the edit writes it: the register under edit is not emptied or read back from its file.
TEST_F(MemoEditTest, OtherRegistersChangedDuringAnEditLeaveTheEditWhole)
{
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
    panel->Event(kStore, 9, 0xFE, 0xFF);
    panel->Event(kStore, 10, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    Edit();
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                 test::U32(10));
    RunFields(2);
    const std::vector<std::uint8_t> edited = Kinds();
    ASSERT_EQ(std::ranges::count(edited, SeqObjKind::WaitTime), 1);

    panel->Event(kCopy, 9, 11);
    RunFields(2);
    EXPECT_EQ(Kinds(), edited) << "after a copy";
    panel->Event(kReassign, 10, 12);
    RunFields(2);
    EXPECT_EQ(Kinds(), edited) << "after a reassign";
    panel->Event(kDelete, 9);
    RunFields(2);
    EXPECT_EQ(Kinds(), edited) << "after a delete";
    ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    EXPECT_EQ(memo->GetRegisterType(11), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(memo->GetRegisterType(12), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(memo->GetRegisterType(9), REG_TYPE_EMPTY);
}

// The end of an edit writes the register number under edit. Moving that register away while it is edited
// would bring another register to the number, and the edit would then be written over it: such a move is
// refused until the edit ends, and both registers keep their content.
TEST_F(MemoEditTest, TheRegisterUnderEditIsNotMovedAndTheRegisterThatWouldComeThereIsKept)
{
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    panel->Set(kProgram, 2);
    RunFields(2);
    panel->Event(kStore, 9, 0xFE, 0xFF);
    RunFields(2);
    const std::string nine = ReadFile("/flash3/tmem_me1/reg.9");
    Edit();
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                 test::U32(10));
    RunFields(2);
    for (const auto& [from, to] : {std::pair{5, 9}, std::pair{9, 5}, std::pair{5, 12}}) {
        panel->Event(kReassign, from, to);
        RunFields(2);
        ExpectError("Reassign register failed.");
    }
    ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE) << "the edit";
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.9") == nine) << "the other register";
    EXPECT_EQ(memo->GetRegisterType(12), REG_TYPE_EMPTY);

    panel->Event(kReassign, 5, 9);
    RunFields(2);
    EXPECT_EQ(memo->GetRegisterType(9), REG_TYPE_SEQUENCE) << "once stopped, the move goes in";
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == nine);
}

// An edit whose register was protected meanwhile cannot be written, so it cannot end. A select or a recall
// that would end it first then selects nothing: the edit stays on its own register, and once that register
// is free again the edit is written there and nowhere else.
TEST_F(MemoEditTest, ASelectThatCannotEndTheEditLeavesTheEditOnItsRegister)
{
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
    panel->Set(kProgram, 2);
    RunFields(2);
    panel->Event(kStore, 9, 0xFE, 0xFF);
    RunFields(2);
    const std::string nine = ReadFile("/flash3/tmem_me1/reg.9");
    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    Edit();
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                 test::U32(10));
    RunFields(2);
    panel->Set(kProtect, 5, 1);
    RunFields(2);

    panel->Set(kSelect, CMemo::MEMO_PRESET, 9);
    RunFields(2);
    panel->Event(kRecall, 9, 0xFE, 0xFF);
    RunFields(4);
    for (const std::string& refused : TakeErrors()) {
        EXPECT_THAT(refused, testing::HasSubstr("WriteRegister")) << "only the protected register refuses";
    }
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT);
    EXPECT_EQ(Record().prstRegisterIndex, 5);

    panel->Set(kProtect, 5, 0);
    RunFields(2);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE) << "the edit";
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.9") == nine) << "the register that was selected";
}

// An undo that cannot end the edit either leaves the objects under edit as they are: the state that it would
// put back is not the edit's, and the next element change would take it into the sequence.
TEST_F(MemoEditTest, AnUndoThatCannotEndTheEditLeavesTheObjectsUnderEdit)
{
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
    constexpr Target kUndo{kMe1Memo, MemoKeyword::Undo};
    constexpr std::uint8_t kChangeToNow = 2;
    // The undo snapshot holds program 7, the state that a recall of register 9 replaced.
    panel->Set({kMe1Memo, MemoKeyword::UndoEnable}, 1);
    panel->Set(kProgram, 2);
    RunFields(2);
    panel->Event(kStore, 9, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kRecall, 9, 0xFE, 0xFF);
    RunFields(4);
    ASSERT_EQ(panel->Read<Bytes>(kProgram).front(), 2);

    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    Edit();
    panel->Set(kProgram, 3);
    RunFields(2);
    panel->Set(kProtect, 5, 1);
    RunFields(2);
    panel->Event(kUndo);
    RunFields(4);
    for (const std::string& refused : TakeErrors()) {
        EXPECT_THAT(refused, testing::HasSubstr("WriteRegister")) << "only the protected register refuses";
    }
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT);
    EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 3) << "the state under edit";

    // The keyframe takes the bank as the edit left it.
    const std::uint16_t keyframe = IndexOfKind(SeqObjKind::Keyframe);
    panel->Event(kElement, keyframe, kChangeToNow, SeqObjKind::Keyframe, test::U32(0), std::uint16_t{1});
    RunFields(2);
    panel->Set(kProtect, 5, 0);
    RunFields(2);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    panel->Set(kProgram, 8);
    RunFields(2);
    panel->Event(kRecall, 5, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 3) << "the edited sequence";
}

// In the americanized layout an edit left with the cursor between the first and the last keyframe cues the
// memory to the cursor's time; a cancel, or a cursor on the first keyframe, leaves it stopped.
TEST_F(MemoEditTest, AnAmericanizedEditLeftInsideTheSequenceCuesToTheCursor)
{
    constexpr Target kCursorTime{kMe1Memo, MemoKeyword::CursorTime};
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    ASSERT_TRUE(CSystem::GetInstance()->IsAmericanizedTMem());
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    Edit();
    for (const std::uint8_t source : {3, 4}) {
        panel->Set(kProgram, source);
        RunFields(2);
        const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
        panel->Set(kCursorIndex, end);
        RunFields(2);
        panel->Event(kElement, end, kInsert, SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0});
        RunFields(2);
    }
    const std::vector<std::uint8_t> kinds = Kinds();
    ASSERT_EQ(std::ranges::count(kinds, SeqObjKind::Keyframe), 3);
    const auto second =
        static_cast<std::uint16_t>(std::ranges::find(kinds.begin() + IndexOfKind(SeqObjKind::Keyframe) + 1,
                                                     kinds.end(), SeqObjKind::Keyframe) -
                                   kinds.begin());

    const auto leave = [this](std::uint16_t cursor, std::uint8_t mode) {
        if (Record().operationMode != OP_MODE_EDIT) {
            Edit();
        }
        panel->Set(kCursorIndex, cursor);
        panel->Set(kCursorTime, Bytes{0x00, 0x00, 0x01, 0x00});
        RunFields(2);
        ASSERT_EQ(Record().seqObjectIndex.Get(), cursor);
        panel->Set(kOperation, mode);
        RunFields(2);
    };
    leave(IndexOfKind(SeqObjKind::Keyframe), OP_MODE_STOP);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the cursor on the first keyframe";
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    leave(second, OP_MODE_CANCEL);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "a cancel does not cue";
    leave(second, OP_MODE_STOP);
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT) << "cued, at speed 0";
    EXPECT_EQ(Record().vtrCtl.cueUpDone, 1);
    EXPECT_THAT(test::Pack(Record().vtrCtl.cueUpMark), ElementsAre(0x00, 0x00, 0x01, 0x00));
}

// The last keyframe of a track may lie in the list of an extern sequence: an edit left with the cursor
// between the first keyframe and the extern sequence that plays the last one cues the memory there, and one
// left on the extern sequence leaves it stopped, as on the last keyframe.
TEST_F(MemoEditTest, AnAmericanizedEditLeftBeforeAnExternSequenceOfKeyframesCuesToTheCursor)
{
    constexpr Target kCursorTime{kMe1Memo, MemoKeyword::CursorTime};
    constexpr std::uint8_t kNested = 7;
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    ASSERT_TRUE(CSystem::GetInstance()->IsAmericanizedTMem());
    const auto insertBeforeEnd = [this](const auto&... element) {
        const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
        panel->Set(kCursorIndex, end);
        RunFields(2);
        panel->Event(kElement, end, kInsert, element...);
        RunFields(2);
    };
    // The nested register holds keyframes of programs 3 and 4; register 5 one of program 5, a wait and the
    // extern sequence.
    panel->Set(kProgram, 3);
    RunFields(2);
    panel->Event(kStore, kNested, 0xFE, 0xFF);
    RunFields(2);
    Preset(kNested);
    Edit();
    panel->Set(kProgram, 4);
    RunFields(2);
    insertBeforeEnd(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0});
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(kNested), REG_TYPE_SEQUENCE);

    panel->Set(kProgram, 5);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    Preset(5);
    Edit();
    const auto insertBehind = [this](std::uint16_t at, const auto&... element) {
        panel->Set(kCursorIndex, at);
        RunFields(2);
        panel->Event(kElement, at, test_memo::kInsertAfter, element...);
        RunFields(2);
    };
    insertBehind(IndexOfKind(SeqObjKind::Keyframe), SeqObjKind::WaitTime, test::U32(10));
    insertBehind(IndexOfKind(SeqObjKind::WaitTime), SeqObjKind::ExternSequence, test::U32(0),
                 std::uint16_t{kNested});
    const std::vector<std::uint8_t> kinds = Kinds();
    ASSERT_EQ(std::ranges::count(kinds, SeqObjKind::Keyframe), 1);
    const std::uint16_t wait = IndexOfKind(SeqObjKind::WaitTime);
    const std::uint16_t plays = IndexOfKind(SeqObjKind::ExternSequence);
    ASSERT_LT(IndexOfKind(SeqObjKind::Keyframe), wait);
    ASSERT_LT(wait, plays);

    const auto leave = [this](std::uint16_t cursor) {
        if (Record().operationMode != OP_MODE_EDIT) {
            panel->Set(kOperation, OP_MODE_STOP);
            RunFields(2);
            Edit();
        }
        panel->Set(kCursorIndex, cursor);
        panel->Set(kCursorTime, Bytes{0x00, 0x00, 0x01, 0x00});
        RunFields(2);
        ASSERT_EQ(Record().seqObjectIndex.Get(), cursor);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
    };
    leave(plays);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the cursor on what plays the last keyframe";
    leave(wait);
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT) << "cued, at speed 0";
}

TEST_F(MemoEditTest, ARequestThatDoesNotParseIsRefusedAndChangesNothing)
{
    Edit();
    const std::vector<std::uint8_t> before = Kinds();
    const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
    const auto refused = [&](const Bytes& request, const char* why) {
        panel->Forget();
        panel->Event(kElement, request);
        RunFields(2);
        ExpectError(why);
        ExpectError("memo - parse seq obj msg error");
        EXPECT_FALSE(panel->HasHeard(kElement));
        EXPECT_EQ(Kinds(), before);
    };
    refused(test::Pack(end, kInsert, SeqObjKind::WaitTime, std::uint16_t{10}),
            "can't parse TUInt32 obj.duration in ParseSequenceObjectMsg.");
    refused(test::Pack(end, kInsert, SeqObjKind::Trackframe, test::U32(0), std::uint16_t{0}),
            "can't parse TByte obj.seqObjType in ParseSequenceObjectMsg.");
    Bytes tooLong = test::Pack(end, kInsert, SeqObjKind::TriggerCommand, "X", test::U32(0x0100007F),
                               std::uint16_t{4000}, std::uint8_t{0}, std::uint16_t{1024});
    tooLong.resize(tooLong.size() + 1024, 'x');
    refused(tooLong, "can't parse TUInt16 obj.cmdlen in ParseSequenceObjectMsg.");
    refused(test::Pack(std::uint8_t{1}), "can't parse TUInt16 obj.seqObjIndex in ParseSequenceObjectMsg.");
}

TEST_F(MemoEditTest, CutElementsGoToTheClipboardInTheirOrderAndPasteAsOftenAsWanted)
{
    Edit();
    const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
    panel->Event(kElement, end, kInsert, SeqObjKind::WaitTime, test::U32(10));
    RunFields(2);
    panel->Event(kElement, static_cast<std::uint16_t>(end + 1), kInsert, SeqObjKind::WaitTime, test::U32(20));
    RunFields(2);
    const std::uint16_t first = IndexOfKind(SeqObjKind::WaitTime);

    // The second cut is taken first; the clipboard still lists them in the order of the track.
    panel->Forget();
    panel->Event(kElement, static_cast<std::uint16_t>(first + 1), kCut, std::uint8_t{1});
    RunFields(2);
    EXPECT_THAT(HeardEdits(),
                ElementsAre(test::Pack(static_cast<std::uint16_t>(first + 1), kDelete, std::uint8_t{1})))
        << "a cut is told as a delete";
    panel->Event(kElement, first, kCut, std::uint8_t{1});
    RunFields(2);
    EXPECT_EQ(std::ranges::count(Kinds(), SeqObjKind::WaitTime), 0);
    ASSERT_EQ(memo->Clipboard(1)->Count(), 2);

    const std::uint16_t before = IndexOfKind(SeqObjKind::SequenceEnd);
    panel->Forget();
    panel->Event(kElement, before, kPaste, std::uint8_t{1});
    RunFields(2);
    EXPECT_THAT(HeardEdits(), ElementsAre(test::Pack(before, kInsert, std::uint8_t{1})))
        << "a paste is told as an insert";
    const std::uint16_t pasted = IndexOfKind(SeqObjKind::WaitTime);
    EXPECT_EQ(panel->ReadAll(kElement, pasted).front(),
              test::Pack(pasted, std::uint8_t{0}, SeqObjKind::WaitTime, test::U32(10)));
    EXPECT_EQ(panel->ReadAll(kElement, static_cast<std::uint16_t>(pasted + 1)).front(),
              test::Pack(static_cast<std::uint16_t>(pasted + 1), std::uint8_t{0}, SeqObjKind::WaitTime,
                         test::U32(20)));
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{1});
    RunFields(2);
    EXPECT_EQ(std::ranges::count(Kinds(), SeqObjKind::WaitTime), 4) << "the clipboard keeps its content";

    // A copy leaves the track and the panels alone, and a new edit's first cut replaces the content.
    panel->Forget();
    panel->Event(kElement, pasted, kCopy, std::uint8_t{2});
    RunFields(2);
    EXPECT_FALSE(panel->HasHeard(kElement));
    EXPECT_EQ(memo->Clipboard(2)->Count(), 1);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    Edit();
    EXPECT_TRUE(memo->Clipboard(1)->EditStarted());
    panel->Event(kElement, IndexOfKind(SeqObjKind::WaitTime), kCut, std::uint8_t{1});
    RunFields(2);
    EXPECT_EQ(memo->Clipboard(1)->Count(), 1);

    // Element 0xFFFF with a cut empties the clipboard and answers nothing.
    panel->Forget();
    panel->Event(kElement, std::uint16_t{0xFFFF}, kCut, std::uint8_t{1});
    RunFields(2);
    EXPECT_EQ(memo->Clipboard(1)->Count(), 0);
    EXPECT_FALSE(panel->HasHeard(kElement));
}

// A copy of a keyframe, named by it or by its transition, leaves the track as it was: the transition in front
// of the first keyframe keeps the time that it was given.
TEST_F(MemoEditTest, ACopyOfTheFirstKeyframeLeavesItsTransitionAlone)
{
    constexpr std::uint8_t kChange = 4;
    Edit();
    const std::uint16_t keyframe = IndexOfKind(SeqObjKind::Keyframe);
    const auto transition = static_cast<std::uint16_t>(keyframe - 1);
    panel->Event(kElement, transition, kChange, SeqObjKind::TransitionLinear, test::U32(20));
    RunFields(2);
    const Bytes given = test::Pack(transition, std::uint8_t{0}, SeqObjKind::TransitionLinear, test::U32(20));
    ASSERT_EQ(panel->ReadAll(kElement, transition).front(), given);

    for (const std::uint16_t named : {keyframe, transition}) {
        panel->Event(kElement, named, kCopy, std::uint8_t{0});
        RunFields(2);
        EXPECT_EQ(panel->ReadAll(kElement, transition).front(), given) << "a copy of element " << named;
    }
    EXPECT_EQ(memo->Clipboard(0)->Count(), 4) << "each copy took the keyframe and its transition";
}

// A keyframe cut into a clipboard leaves its data there; the pasted copy is whole again and recalls its
// state.
TEST_F(MemoEditTest, KeyframesCutAndPastedKeepTheStatesTheyHeld)
{
    constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
    const auto recalled = [&] {
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Event(kRecall, 5, 0xFE, 0xFF);
        RunFields(4);
        return panel->Read<Bytes>(kProgram).front();
    };
    const auto keyframes = [&] { return std::ranges::count(Kinds(), SeqObjKind::Keyframe); };
    // A second keyframe, of program 7, behind the first one of program 5.
    Edit();
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::Keyframe, test::U32(0),
                 std::uint16_t{0});
    RunFields(2);
    ASSERT_EQ(keyframes(), 2);
    const std::uint8_t stored = recalled();
    ASSERT_EQ(stored, 7);

    // The later keyframe is cut first, so that the second cut gathers what the two have in common.
    Edit();
    std::vector<std::uint8_t> kinds = Kinds();
    const auto last = static_cast<std::uint16_t>(
        kinds.rend() - std::ranges::find(kinds.rbegin(), kinds.rend(), SeqObjKind::Keyframe) - 1);
    panel->Event(kElement, last, kCut, std::uint8_t{0});
    RunFields(2);
    panel->Event(kElement, IndexOfKind(SeqObjKind::Keyframe), kCut, std::uint8_t{0});
    RunFields(2);
    ASSERT_EQ(keyframes(), 0);
    ASSERT_GE(memo->Clipboard(0)->Count(), 2);

    // Pasted while the bank shows another program: the copies bring their own states, not the live one.
    panel->Set(kProgram, 9);
    RunFields(2);
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    RunFields(2);
    ASSERT_EQ(keyframes(), 2);
    EXPECT_EQ(recalled(), stored);
}

// A paste of a long clipboard is copied and purged in slices, a field between two of them: the request
// behind it waits for the end, and the track is stored with every copy. So is the cut of one keyframe from
// the long track.
TEST_F(MemoEditTest, ALongPasteAndACutGoInSlicesBetweenFieldsAndTheRequestBehindWaits)
{
    constexpr _TCmdDestObj kDefine{0xFE, 0xFF};
    constexpr int kPairs = 600;
    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (const int program : {7, 9}) {
        panel->Set(kProgram, program);
        RunFields(2);
        Locked([&] {
            states.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
            memo->Store(kDefine, states.back().get(), 1);
        });
    }
    Edit();
    const int before = Record().numSeqObjects.Get();
    const auto keyframes = [&] { return std::ranges::count(Kinds(), SeqObjKind::Keyframe); };
    const auto keyframesBefore = keyframes();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*states[pair % 2]), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the copies and their purge go on in the fields that follow";
    EXPECT_EQ(Record().numSeqObjects.Get(), before) << "the track counts the copies when the last is in";
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT) << "the stop waits for the paste";
    int fields = 1;
    for (; CFieldSlices::Busy() && fields < 500; ++fields) {
        RunFields(1);
    }
    EXPECT_GT(fields, 3);
    ASSERT_FALSE(CFieldSlices::Busy());
    EXPECT_EQ(Record().numSeqObjects.Get(), before + 2 * kPairs) << "the track counts every copy";
    RunFields(4);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP) << "the stop came behind the paste and stored the track";

    // Read again from the register: every copy is there.
    Edit();
    EXPECT_EQ(Record().numSeqObjects.Get(), before + 2 * kPairs);
    EXPECT_EQ(keyframes(), keyframesBefore + kPairs);

    // The cut of one keyframe in the middle purges the long track in slices too.
    const auto kinds = Kinds();
    auto middle = static_cast<std::uint16_t>(kinds.size() / 2);
    while (kinds[middle] != SeqObjKind::Keyframe) {
        ++middle;
    }
    panel->Event(kElement, middle, kCut, std::uint8_t{1});
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the cut and its purge go on in the fields that follow";
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT) << "the stop waits for the cut";
    for (fields = 1; CFieldSlices::Busy() && fields < 500; ++fields) {
        EXPECT_EQ(Record().operationMode, OP_MODE_EDIT) << "the stop waits for the cut";
        RunFields(1);
    }
    EXPECT_GT(fields, 3) << "more than the undo's copy of the track goes in slices";
    ASSERT_FALSE(CFieldSlices::Busy());
    const int afterCut = Record().numSeqObjects.Get();
    EXPECT_EQ(afterCut, before + 2 * kPairs - 2) << "the keyframe went with its transition";
    RunFields(4);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    Edit();
    EXPECT_EQ(Record().numSeqObjects.Get(), afterCut);
    EXPECT_EQ(keyframes(), keyframesBefore + kPairs - 1);

    EXPECT_TRUE(TakeErrors().empty());
}

// On a track long enough that one walk along it fills a slice, the cursor set on its own stays in one piece,
// while a cut at the same keyframe counts the walks of its cursor's placing into its slices.
TEST_F(MemoEditTest, ACursorSetOnALongTrackStaysInOnePieceAndACutThereGoesInSlices)
{
    constexpr _TCmdDestObj kDefine{0xFE, 0xFF};
    constexpr int kPairs = 3300;
    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (const int program : {7, 9}) {
        panel->Set(kProgram, program);
        RunFields(2);
        Locked([&] {
            states.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
            memo->Store(kDefine, states.back().get(), 1);
        });
    }
    Edit();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*states[pair % 2]), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    RunFields(1);
    for (int fields = 0; CFieldSlices::Busy() && fields < 2000; ++fields) {
        RunFields(1);
    }
    ASSERT_FALSE(CFieldSlices::Busy());
    const std::vector<std::uint8_t> whole = Kinds();
    ASSERT_GT(whole.size(), 2U * kPairs);
    auto middle = static_cast<std::uint16_t>(whole.size() / 2);
    while (whole[middle] != SeqObjKind::Keyframe) {
        ++middle;
    }

    panel->Set(kCursorIndex, middle);
    RunFields(1);
    EXPECT_FALSE(CFieldSlices::Busy()) << "a cursor set on its own hands no field over";
    EXPECT_EQ(Record().seqObjectIndex.Get(), middle);

    const unsigned done = CFieldSlices::Done();
    panel->Event(kElement, middle, kCut, std::uint8_t{1});
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the cut goes on in the fields that follow";
    int fields = 1;
    for (; CFieldSlices::Busy() && fields < 2000; ++fields) {
        RunFields(1);
    }
    ASSERT_FALSE(CFieldSlices::Busy());
    EXPECT_GT(fields, 3);
    EXPECT_GT(CFieldSlices::Done(), done);
    EXPECT_EQ(Record().numSeqObjects.Get(), whole.size() - 2) << "the keyframe went with its transition";
    std::vector<std::uint8_t> expected = whole;
    expected.erase(expected.begin() + middle - 1, expected.begin() + middle + 1);
    EXPECT_EQ(Kinds(), expected);
    EXPECT_TRUE(TakeErrors().empty());
}

// The undo of an edit of a long track reads the track back and answers every element to the panels, in
// slices between fields: the stop behind it waits, and each run of answers holds the elements in order.
TEST_F(MemoEditTest, TheUndoOfALongTracksEditGoesInSlicesAndAnswersEveryElementInOrder)
{
    constexpr _TCmdDestObj kDefine{0xFE, 0xFF};
    constexpr int kPairs = 1000;
    const auto runOn = [this] {
        int fields = 0;
        for (; CFieldSlices::Busy() && fields < 500; ++fields) {
            EXPECT_EQ(Record().operationMode, OP_MODE_EDIT) << "the stop waits for the request";
            RunFields(1);
        }
        return fields;
    };
    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (const int program : {7, 9}) {
        panel->Set(kProgram, program);
        RunFields(2);
        Locked([&] {
            states.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
            memo->Store(kDefine, states.back().get(), 1);
        });
    }
    Edit();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*states[pair % 2]), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    RunFields(1);
    runOn();
    const std::vector<std::uint8_t> whole = Kinds();
    ASSERT_GT(whole.size(), 2U * kPairs);

    auto middle = static_cast<std::uint16_t>(whole.size() / 2);
    while (whole[middle] != SeqObjKind::Keyframe) {
        ++middle;
    }
    panel->Event(kElement, middle, kCut, std::uint8_t{1});
    RunFields(1);
    runOn();
    ASSERT_EQ(Record().numSeqObjects.Get(), whole.size() - 2);

    panel->Forget();
    panel->Event(kUndoEdit);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the read and the answers go on in the fields that follow";
    EXPECT_GT(runOn(), 3);
    EXPECT_EQ(Record().numSeqObjects.Get(), whole.size()) << "the cut is taken back";
    const std::vector<Bytes> heard = HeardEdits();
    ASSERT_FALSE(heard.empty());
    ASSERT_EQ(heard.size() % whole.size(), 0U) << "only whole runs of the track";
    for (std::size_t n = 0; n < heard.size(); ++n) {
        ASSERT_EQ(IndexOf(heard[n]), n % whole.size());
        ASSERT_EQ(heard[n].at(3), whole[n % whole.size()]) << "element " << n % whole.size();
    }
    RunFields(4);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the stop came behind the undo";
    EXPECT_TRUE(TakeErrors().empty());
}

// The remote services ask for every element of a long track: the answers go in slices between fields, and a
// local command that a field sends in a gap (as a transition switches an aux bus to its preview) takes none
// of those after it to the panel that spoke last.
TEST_F(MemoEditTest, ARequestForAWholeLongTrackAnswersItsSenderThroughEveryGap)
{
    constexpr _TCmdDestObj kDefine{0xFE, 0xFF};
    constexpr Target kRequest{kMe1Memo, MemoKeyword::SeqObjectRequest};
    constexpr _TCmdDestObj kAux{kAuxBusCd, 3};
    constexpr std::uint8_t kAuxSource = 1;
    constexpr std::uint8_t kSession = 9;
    constexpr int kPairs = 2000;

    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (const int program : {7, 9}) {
        panel->Set(kProgram, program);
        RunFields(2);
        Locked([&] {
            states.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
            memo->Store(kDefine, states.back().get(), 1);
        });
    }
    Edit();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*states[pair % 2]), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    RunFields(1);
    for (int fields = 0; CFieldSlices::Busy() && fields < 1000; ++fields) {
        RunFields(1);
    }
    ASSERT_FALSE(CFieldSlices::Busy());
    const std::vector<std::uint8_t> whole = Kinds();
    ASSERT_GT(whole.size(), 2U * kPairs);

    // Stands in for the field's own work, which alone takes the lock between two slices.
    static bool sent = false;
    sent = false;
    os::taskSpawn("tGapWork", 90, 0, 0, [] {
        const CFieldSlices::FieldWork fieldWork;
        while (!CFieldSlices::Busy()) {
            os::taskDelay(1);
        }
        const VideoLock lock;
        CCommandSender().Send(Route::Local, AC_ABSOLUTE, kAux, kAuxSource,
                              _TVideoInputNumber{static_cast<std::uint8_t>(IN_PREVIEW_PP + 1)});
        sent = CFieldSlices::Busy();
    });
    test::FrameworkPeer framework;
    framework.RequestService();
    panel->Forget();
    framework.received.clear();
    framework.SendKeywords(kSession, test::Encode({test::ArgClass::Event, kRequest,
                                                   test::Pack(std::uint16_t{0xFFFF}, std::uint16_t{0})}));
    ASSERT_TRUE(CFieldSlices::Busy()) << "the answers go on in the fields that follow";
    int fields = 0;
    for (; CFieldSlices::Busy() && fields < 1000; ++fields) {
        RunFields(1);
    }
    ASSERT_FALSE(CFieldSlices::Busy());
    EXPECT_GT(fields, 3);
    EXPECT_TRUE(sent) << "the local command ran between two slices";
    framework.Settle();

    std::vector<Bytes> answered;
    for (const test::FrameworkPeer::HostMessage& message : framework.received) {
        if (message.header.type != wire::HapType::Keyword) {
            continue;
        }
        EXPECT_EQ(message.header.session, kSession);
        for (const test::Message& answer : test::Decode(message.params)) {
            if (answer.target == kElement) {
                answered.push_back(answer.value);
            }
        }
    }
    EXPECT_FALSE(panel->HasHeard(kElement)) << "nothing went to the panel that spoke last";
    ASSERT_EQ(answered.size(), whole.size()) << "every element, to the link that asked";
    for (std::size_t n = 0; n < answered.size(); ++n) {
        ASSERT_EQ(IndexOf(answered[n]), n);
        ASSERT_EQ(answered[n].at(3), whole[n]) << "element " << n;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// A panel asks for every element of the long track that the memory plays: the answers go in slices between
// fields, the play goes on in each of them, and the answers are those of the track as it stood.
TEST_F(MemoEditTest, ARequestForTheWholeTrackThatTheMemoryPlaysLetsThePlayGoOn)
{
    constexpr Target kRequest{kMe1Memo, MemoKeyword::SeqObjectRequest};
    constexpr int kPairs = 2000;
    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (const int program : {7, 9}) {
        panel->Set(kProgram, program);
        RunFields(2);
        Locked([&] {
            states.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
            memo->Store({0xFE, 0xFF}, states.back().get(), 1);
        });
    }
    Preset(5);
    Edit();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*states[pair % 2]), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    RunFields(1);
    ASSERT_TRUE(RunUntil([] { return !CFieldSlices::Busy(); }, 1000));
    const std::vector<std::uint8_t> whole = Kinds();
    ASSERT_GT(whole.size(), 2U * kPairs);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_TRUE(RunUntil([] { return !CFieldSlices::Busy(); }, 1000));
    // Starts the play in the mode and lets it run until `ready`.
    const auto play = [&](std::uint8_t mode, const std::function<bool()>& ready) {
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        panel->Set(kOperation, mode);
        RunFields(2);
        ASSERT_TRUE(RunUntil([&] { return !CFieldSlices::Busy() && ready(); }, 1000));
        ASSERT_EQ(Record().operationMode, mode);
    };
    // Looked at between two fields without the lock, which the test's task takes only once the request is
    // done.
    const auto playTime = [&] { return memo->Player()->GetCurrentTrack()->CursorTimeFields(); };
    const auto holdsStop = [&] { return memo->Player()->GetCurrentTrack()->HoldsPlayStop(); };
    // Asks for every element; the answers, the fields of the request after `since` came true, and those of
    // them in which play moved.
    struct Served
    {
        std::vector<Bytes> answers;
        int busy = 0;
        int moved = 0;
    };
    const auto served = [&](const std::function<bool()>& since) {
        Served done;
        panel->Forget();
        panel->Set(kRequest, std::uint16_t{0xFFFF}, std::uint16_t{0});
        std::int32_t before = playTime();
        for (int fields = 0; (fields < 2 || CFieldSlices::Busy()) && fields < 1000; ++fields) {
            RunFields(1);
            if (CFieldSlices::Busy()) {
                const std::int32_t now = playTime();
                if (since()) {
                    ++done.busy;
                    done.moved += now > before ? 1 : 0;
                }
                before = now;
            }
        }
        done.answers = HeardEdits();
        return done;
    };
    const auto expectWhole = [&](const std::vector<Bytes>& answered, const std::vector<std::uint8_t>& whole) {
        ASSERT_EQ(answered.size(), whole.size()) << "every element";
        for (std::size_t n = 0; n < answered.size(); ++n) {
            ASSERT_EQ(IndexOf(answered[n]), n);
            ASSERT_EQ(answered[n].at(3), whole[n]) << "element " << n;
        }
    };

    // An auto runs through the keyframes, for long enough: the play moves in every field of the request.
    panel->Set({kMe1Memo, MemoKeyword::AutoTime}, std::uint16_t{9999});
    play(OP_MODE_AUTO, [] { return true; });
    RunFields(5);
    Served done = served([] { return true; });
    EXPECT_GT(done.busy, 3) << "the answers went in slices";
    EXPECT_EQ(done.moved, done.busy) << "the play moved in every field of the request";
    expectWhole(done.answers, whole);

    // A cut halts at the stop behind the first keyframe, where the request, asked once more, answers it in
    // its first slice; a continue in the first gap after it lets play take it out, and the answers stay those
    // of the track as it was.
    panel->Set({kMe1Memo, MemoKeyword::AutoRun}, 0);
    play(OP_MODE_CUT, [&] { return holdsStop() && Record().waitForWhat == WAIT_USER; });
    const std::vector<Bytes> standing = served([] { return false; }).answers;
    ASSERT_TRUE(holdsStop());
    test::ContinueInAGap continuing(*memo, kMe1Memo.cd, kMe1Memo.co);
    continuing.Arm();
    done = served([&] { return !holdsStop(); });
    EXPECT_FALSE(continuing.Armed());
    EXPECT_GT(done.busy, 3) << "the stop went early in the request";
    EXPECT_EQ(done.moved, done.busy) << "the play moved in every field after it";
    ASSERT_EQ(done.answers.size(), standing.size());
    EXPECT_TRUE(done.answers == standing);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(3);
    EXPECT_TRUE(TakeErrors().empty());
}

// A recall reads a long track in slices between fields: meanwhile the memory counts no element, the stop
// behind the recall waits, and then the player holds the whole track. The delete of the register gives the
// track up in slices too.
TEST_F(MemoEditTest, TheRecallAndTheDeleteOfALongTrackGoInSlicesAndTheStopBehindWaits)
{
    constexpr int kPairs = 2100;
    constexpr int kDominantField = 0;
    std::unique_ptr<CSeqKeyframe> state;
    Locked([&] {
        state = std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0});
        memo->Store({0xFE, 0xFF}, state.get(), 1);
    });
    Edit();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*state), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    panel->Set(kOperation, OP_MODE_STOP);
    for (int fields = 0; (fields < 2 || CFieldSlices::Busy()) && fields < 1000; ++fields) {
        RunFields(1);
    }
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    const int stored = Record().numSeqObjects.Get();
    ASSERT_GT(stored, 2 * kPairs);

    // Sent in the dominant field, the recall starts the play at once, in the command task.
    while (CurrentFieldIndex() != kDominantField) {
        RunFields(1);
    }
    panel->Event({kMe1Memo, MemoKeyword::RecallSnapshot}, std::uint8_t{5}, std::uint8_t{0xFE},
                 std::uint8_t{0xFF});
    panel->Set(kOperation, OP_MODE_STOP);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the read goes on in the fields that follow";
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT) << "the stop waits for the recall";
    int fields = 0;
    for (; CFieldSlices::Busy() && fields < 1000; ++fields) {
        RunFields(1);
    }
    EXPECT_GE(fields, 2);
    RunFields(2);
    EXPECT_EQ(Record().numSeqObjects.Get(), stored) << "the player holds the whole track";
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the stop came behind the recall";

    // The delete of the register: the memory at rest gives the long track up in slices.
    panel->Event({kMe1Memo, MemoKeyword::Delete}, std::uint8_t{5});
    ASSERT_TRUE(CFieldSlices::Busy()) << "the track's elements go in the fields that follow";
    for (fields = 0; CFieldSlices::Busy() && fields < 1000; ++fields) {
        RunFields(1);
    }
    EXPECT_GE(fields, 1);
    int missing = 0;
    Locked([&] {
        CFileInfoMemo info;
        missing = memo->GetFileInfo(5, info, false, nullptr);
    });
    EXPECT_NE(missing, 0) << "the register is gone";
    EXPECT_TRUE(TakeErrors().empty());
}

// Register 5 with a long track: stored, and held by the memory at rest.
class LongTrackTest : public MemoEditTest
{
protected:
    // Gives the number of elements stored.
    int StoreLongTrack(int pairs)
    {
        Locked([&] {
            state = std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0});
            memo->Store({0xFE, 0xFF}, state.get(), 1);
        });
        Edit();
        Locked([&] {
            CMemoClipboard& clipboard = *memo->Clipboard(0);
            for (int pair = 0; pair < pairs; ++pair) {
                EXPECT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
                EXPECT_TRUE(clipboard.Cut(new CSeqKeyframe(*state), 2 * pair + 1));
            }
        });
        const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
        EXPECT_EQ(end, Record().numSeqObjects.Get() - 1) << "the end closes the track";
        panel->Event(kElement, end, kPaste, std::uint8_t{0});
        panel->Set(kOperation, OP_MODE_STOP);
        for (int fields = 0; (fields < 2 || CFieldSlices::Busy()) && fields < 1000; ++fields) {
            RunFields(1);
        }
        EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
        state.reset();
        return Record().numSeqObjects.Get();
    }

    std::unique_ptr<CSeqKeyframe> state;
};

// An orderly stop that comes while the end of an edit writes a long register in slices lets the write end
// first: after the start the register holds the whole track, its last element too.
TEST_F(LongTrackTest, AnOrderlyStopInTheMiddleOfALongWriteLetsTheWriteEnd)
{
    const int stored = StoreLongTrack(2100);
    ASSERT_GT(stored, 4200);
    Edit();
    ASSERT_EQ(Record().numSeqObjects.Get(), stored);
    // The end of the edit writes the long track again, in slices.
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the write goes on in the fields that follow";

    Restart(By::Stop);
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    Preset(5);
    Edit();
    EXPECT_EQ(Record().numSeqObjects.Get(), stored) << "the register holds the whole track";
    EXPECT_TRUE(TakeErrors().empty());
}

// On a slow drive each write of a file waits. The end of an edit writes a long track in slices, and every
// buffer that fills on the way goes to the drive with the lock handed over to the fields' own work, as the
// last one does: the command task never holds the lock through a write, and the register holds the track.
TEST_F(LongTrackTest, ALongWriteOnASlowDriveNeverHoldsTheLockThroughAWrite)
{
    constexpr int kTicksAWrite = 3;
    static constexpr std::array kDrives{"/flash3", "/appram"};
    // Taken away however the test ends: the drives' slowness outlasts the frame.
    struct SlowWrites
    {
        SlowWrites()
        {
            for (const char* drive : kDrives) {
                EXPECT_EQ(os::driveWriteTicksSet(drive, kTicksAWrite), os::OK) << drive;
            }
        }
        ~SlowWrites()
        {
            for (const char* drive : kDrives) {
                os::driveWriteTicksSet(drive, 0);
            }
        }
        SlowWrites(const SlowWrites&) = delete;
        SlowWrites& operator=(const SlowWrites&) = delete;
    };
    const int stored = StoreLongTrack(2100);
    ASSERT_GT(stored, 4200);
    ASSERT_GT(ReadFile("/flash3/tmem_me1/reg.5").size(), 4U * kMemoFileBuffer)
        << "the write fills the buffer several times";
    Edit();
    ASSERT_EQ(Record().numSeqObjects.Get(), stored);

    // A watcher more urgent than the command task looks at each field who holds the lock, without taking it.
    const os::TASK_ID writer = yieldingTasks.command;
    int held = 0;
    int longest = 0;
    bool watching = true;
    const os::TASK_ID watcher = os::taskSpawn("tWatch", 50, 0, 0, [&] {
        while (watching) {
            os::taskDelay(1);
            held = os::semOwner(semMVideoObject) == writer ? held + 1 : 0;
            longest = std::max(longest, held);
        }
    });
    ASSERT_NE(watcher, os::ERROR);
    int fields = 0;
    {
        const SlowWrites slow;
        // The end of the edit writes the long track again.
        panel->Set(kOperation, OP_MODE_STOP);
        for (; (fields < 2 || CFieldSlices::Busy()) && fields < 3000; ++fields) {
            RunFields(1);
        }
    }
    watching = false;
    RunFields(2);
    EXPECT_GE(fields, 4 * kTicksAWrite) << "the write waited for the drive";
    EXPECT_LT(longest, kTicksAWrite) << "the command task held the lock through a write";
    Preset(5);
    Edit();
    EXPECT_EQ(Record().numSeqObjects.Get(), stored);
    EXPECT_TRUE(TakeErrors().empty());
}

// The command task deleted between two slices of a long track's delete is unwound from there: the request is
// over, nothing waits for it any longer, and every element of the track is freed.
TEST_F(LongTrackTest, ATaskDeletedBetweenTwoSlicesOfALongDeleteLeavesNothingWaiting)
{
    ASSERT_GT(StoreLongTrack(2100), 4200);
    panel->Event({kMe1Memo, MemoKeyword::Delete}, std::uint8_t{5});
    ASSERT_TRUE(CFieldSlices::Busy()) << "the track's elements go in the fields that follow";

    ASSERT_EQ(os::taskDelete(yieldingTasks.command), os::OK);
    EXPECT_FALSE(CFieldSlices::Busy());
    EXPECT_FALSE(CFieldSlices::Bars(yieldingTasks.feedbackDemon));
    RunFields(2);
    EXPECT_TRUE(TakeErrors().empty());
    Shutdown();
    EXPECT_EQ(TakePoolGrowth(), "");
}

// The command task deleted in the middle of a long write is unwound from there: the first and the last
// keyframe get back what the write's combined keyframe took of them, so the track stays as it was and a later
// write stores the same record as before.
TEST_F(LongTrackTest, ATaskDeletedInTheMiddleOfALongWriteLeavesTheTrackAsItWas)
{
    const int stored = StoreLongTrack(2100);
    ASSERT_GT(stored, 4200);
    Edit();
    const auto record = [stored] {
        std::vector<std::uint8_t> bytes;
        Locked([&] {
            for (const CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
                const CSequence* track = timeline->GetTrack(0);
                if (bytes.empty() && track != nullptr && track->GetNumObjects() == stored) {
                    COutputStreamBytes stream;
                    track->WriteRecord(stream);
                    bytes = stream.Bytes();
                }
            }
        });
        return bytes;
    };
    const std::vector<std::uint8_t> before = record();
    ASSERT_FALSE(before.empty());
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the write goes on in the fields that follow";

    ASSERT_EQ(os::taskDelete(yieldingTasks.command), os::OK);
    EXPECT_FALSE(CFieldSlices::Busy());
    EXPECT_EQ(record(), before);
    Shutdown();
    EXPECT_EQ(TakePoolGrowth(), "");
}

// A register that an extern sequence plays is read for the element alone: the edited register keeps the scale
// of its track, which the nested register's effect duration would change.
TEST_F(MemoEditTest, AnExternSequenceLeavesTheScaleOfTheEditedRegister)
{
    constexpr std::uint8_t kNested = 7;
    EditWithWait(kNested, TBinaryTime(0, 0, 2, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);

    EditWithWait(5, TBinaryTime(0, 0, 10, 0));
    const double scale = memo->GetScaleFactor();
    ASSERT_NE(scale, 0.0);
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::ExternSequence,
                 test::U32(0), std::uint16_t{kNested});
    RunFields(2);
    EXPECT_EQ(std::ranges::count(Kinds(), SeqObjKind::ExternSequence), 1);
    EXPECT_EQ(memo->GetScaleFactor(), scale);
}

// A wait that can cut its link to the element behind it without telling the chain's places, as a fault in one
// of the link operations would.
class LinkCuttingWait : public CSeqWaitTime
{
public:
    using CSeqWaitTime::CSeqWaitTime;
    void CutLink() { m_cut = std::exchange(m_pNext, nullptr); }
    void MendLink() { m_pNext = std::exchange(m_cut, nullptr); }

private:
    CSequenceObject* m_cut = nullptr;
};

// The index checks of the sweeps walk every chain the frame holds, also the list that an extern sequence
// plays, where the extern sequence stands in the track under edit and where a cut took it into a clipboard:
// a broken link there is found and named, and the chain mended agrees again.
TEST_F(MemoEditTest, TheIndexChecksFindABrokenLinkInTheListThatAnExternSequencePlays)
{
    constexpr std::uint8_t kNested = 7;
    constexpr std::uint8_t kClipboard = 2;
    EditWithWait(kNested, TBinaryTime(0, 0, 2, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    Preset(5);
    Edit();
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::ExternSequence,
                 test::U32(0), std::uint16_t{kNested});
    RunFields(2);
    const std::uint16_t plays = IndexOfKind(SeqObjKind::ExternSequence);

    // A wait linked into the list as an edit links it, then its link cut behind it.
    const auto breakAndMend = [&](const CSeqExternSequence* element, const std::string& named) {
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->Nested(), nullptr);
        Locked([&] {
            auto* wait = new LinkCuttingWait(memo, 1);
            element->Nested()->GetFirstObject()->Append(wait, 0);
            EXPECT_EQ(test::IndexDisagreement(0), "");
            wait->CutLink();
            EXPECT_THAT(test::IndexDisagreement(0), ::testing::HasSubstr(named));
            wait->MendLink();
            EXPECT_EQ(test::IndexDisagreement(0), "");
            wait->Remove();
            delete wait;
        });
    };
    const CSeqExternSequence* inTrack = nullptr;
    Locked([&] {
        inTrack =
            dynamic_cast<const CSeqExternSequence*>(memo->Player()->GetCurrentTrack()->GetObject(plays));
    });
    breakAndMend(inTrack, "the list of register 7 that element " + std::to_string(plays) + " of track 0 ");

    // A cut takes the element with its list into the clipboard.
    panel->Event(kElement, plays, kCut, kClipboard);
    RunFields(2);
    const CSeqExternSequence* inClipboard = nullptr;
    Locked([&] {
        memo->Clipboard(kClipboard)->ForEachElement([&](const CSequenceObject& element) {
            inClipboard =
                inClipboard != nullptr ? inClipboard : dynamic_cast<const CSeqExternSequence*>(&element);
        });
    });
    breakAndMend(inClipboard,
                 "the list of register 7 that element 0 of the chain from element 0 of clipboard 2 ");
}

// A check of a register reads it for itself alone: the edited register keeps its effect duration and scale,
// which the next write of the working timeline takes into its file.
TEST_F(MemoEditTest, ACheckOfAnotherRegisterLeavesTheEditedRegistersDurationAndScale)
{
    EditWithWait(7, TBinaryTime(0, 0, 2, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EditWithWait(5, TBinaryTime(0, 0, 10, 0));
    const double scale = memo->GetScaleFactor();
    ASSERT_NE(scale, 0.0);

    int bits = -1;
    Locked([&] { bits = memo->CheckRegister(7, 0, 0); });
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));
    EXPECT_EQ(memo->GetScaleFactor(), scale);
}

// A stored register that a change of all keyframes reaches straight in its file is read and written for
// itself: it keeps its own effect duration, and the memory that stands still keeps its own and its scale.
TEST_F(MemoEditTest, AChangeOfAllKeyframesInAStoredRegisterLeavesBothEffectDurations)
{
    EditWithWait(7, TBinaryTime(0, 0, 2, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EditWithWait(5, TBinaryTime(0, 0, 10, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    const double scale = memo->GetScaleFactor();

    int changed = -1;
    Locked([&] { changed = memo->ModifyAllKeyframes(7, CMemo::MODIFY_DURATIONS_ONLY, 0, 0xFFFF); });
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));
    EXPECT_EQ(memo->GetScaleFactor(), scale);

    Preset(7);
    Edit();
    EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 2, 0)) << "the changed register, opened for an edit";
}

// Reset register 224 and the undo snapshot are stored while the memory works on register 7 with an effect
// duration of two seconds; then the memory stands still with register 5 and ten seconds.
class MemoOwnReadTest : public MemoEditTest
{
protected:
    static constexpr std::uint8_t kReset = 224;
    static constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};

    void SetUp() override
    {
        MemoEditTest::SetUp();
        panel->Set({kMe1Memo, MemoKeyword::UndoEnable}, 1);
        EditWithWait(7, TBinaryTime(0, 0, 2, 0));
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        panel->Event(kStore, kReset, 0xFF, 0xFF);
        RunFields(2);
        panel->Event(kRecall, kReset, 0xFF, 0xFF);
        RunFields(2);
        EditWithWait(5, TBinaryTime(0, 0, 10, 0));
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
        ASSERT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));
        ASSERT_EQ(DurationOf(kReset), TBinaryTime(0, 0, 2, 0));
        ASSERT_EQ(DurationOf(kUndoSnapshotRegister), TBinaryTime(0, 0, 2, 0));
        scale = memo->GetScaleFactor();
        ASSERT_NE(scale, 0.0);
    }

    TBinaryTime DurationOf(std::uint8_t reg)
    {
        TBinaryTime duration;
        Locked([&] {
            CSeqKeyframe keyframe(memo, std::uint8_t{0});
            if (memo->ReadNestedRegister(keyframe, reg) == 0) {
                duration = keyframe.EffectDuration();
            }
        });
        return duration;
    }

    double scale = 0.0;
};

// A store that adds onto a reset register reads that register for itself: the register keeps its own effect
// duration, and the memory keeps its own and the scale of its play.
TEST_F(MemoOwnReadTest, AStoreAddedOntoAResetRegisterLeavesBothEffectDurations)
{
    panel->Event({kMe1Memo, MemoKeyword::StoreAccumulate}, kReset, 0xFF, 0xFF);
    RunFields(2);
    EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));
    EXPECT_EQ(memo->GetScaleFactor(), scale);
    EXPECT_EQ(DurationOf(kReset), TBinaryTime(0, 0, 2, 0));
}

// A reset register and the undo snapshot, recalled at once, hand the objects their states and nothing else:
// the memory keeps its effect duration and the scale of its play.
TEST_F(MemoOwnReadTest, ARecallAtOnceLeavesTheEffectDuration)
{
    for (const std::uint8_t reg : {kReset, kUndoSnapshotRegister}) {
        panel->Event(kRecall, reg, 0xFF, 0xFF);
        RunFields(2);
        EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0)) << int{reg};
        EXPECT_EQ(memo->GetScaleFactor(), scale) << int{reg};
    }
}

// The undo recalls the objects' states that the last recall replaced: the memory keeps its effect duration
// and the scale of its play.
TEST_F(MemoOwnReadTest, AnUndoLeavesTheEffectDuration)
{
    panel->Event({kMe1Memo, MemoKeyword::Undo});
    RunFields(2);
    EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));
    EXPECT_EQ(memo->GetScaleFactor(), scale);
}

// A register copied to another bank's memory keeps its own effect duration, and the copying memory's working
// register keeps its own.
TEST_F(MemoEditTest, ARegisterCopiedToAnotherMemoryKeepsItsEffectDuration)
{
    constexpr Target kCopyFromTo{kMe1Memo, MemoKeyword::CopyRegFromTo};
    CMemo* const me2 = CMemo::GetMemo(kMe2Memo.cd, kMe2Memo.co);
    ASSERT_NE(me2, nullptr);
    EditWithWait(7, TBinaryTime(0, 0, 2, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EditWithWait(5, TBinaryTime(0, 0, 10, 0));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));

    panel->Event(kCopyFromTo, 1, 7, 8, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    ASSERT_EQ(me2->GetRegisterType(8), REG_TYPE_SEQUENCE);
    EXPECT_EQ(Record().effectDuration, TBinaryTime(0, 0, 10, 0));

    panel->Set({kMe2Memo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 8);
    RunFields(2);
    panel->Set({kMe2Memo, MemoKeyword::Operation}, OP_MODE_EDIT);
    RunFields(2);
    ASSERT_EQ(me2->State().operationMode, OP_MODE_EDIT);
    EXPECT_EQ(me2->State().effectDuration, TBinaryTime(0, 0, 2, 0)) << "the copy, opened for an edit";
}

TEST_F(MemoEditTest, AnInsertAfterIsToldAsAnInsert)
{
    Edit();
    const std::uint16_t keyframe = IndexOfKind(SeqObjKind::Keyframe);
    panel->Forget();
    panel->Event(kElement, keyframe, kInsertAfter, SeqObjKind::WaitUser);
    RunFields(2);
    EXPECT_THAT(HeardEdits(), ElementsAre(test::Pack(keyframe, kInsert, SeqObjKind::WaitUser)));
    EXPECT_EQ(std::ranges::count(Kinds(), SeqObjKind::WaitUser), 1);
}

// A delete of the end symbol takes the element before it: the panels hear that element's index, so that a
// panel that keeps its list from what it hears takes out what went.
TEST_F(MemoEditTest, ADeleteOfTheEndSymbolIsToldAsTheDeleteOfTheElementBeforeIt)
{
    Edit();
    const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
    panel->Event(kElement, end, kInsertAfter, SeqObjKind::WaitTime, test::U32(10));
    RunFields(2);
    std::vector<std::uint8_t> kinds = Kinds();
    const auto last = static_cast<std::uint16_t>(IndexOfKind(SeqObjKind::SequenceEnd) - 1);
    ASSERT_EQ(kinds.at(last), SeqObjKind::WaitTime);
    panel->Forget();
    panel->Event(kElement, static_cast<std::uint16_t>(last + 1), kDelete, std::uint8_t{0});
    RunFields(2);
    EXPECT_THAT(HeardEdits(), ElementsAre(test::Pack(last, kDelete, std::uint8_t{0})));
    kinds.erase(kinds.begin() + last);
    EXPECT_EQ(Kinds(), kinds);
}

TEST_F(MemoEditTest, AnUndoEditOutsideEditBringsBackTheStoredRegisterButNeverOverAProtection)
{
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
    const auto file = [] { return ReadFile("/flash3/tmem_me1/reg.5"); };
    const auto recalled = [&] {
        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Event(kRecall, 5, 0xFE, 0xFF);
        RunFields(4);
        return panel->Read<Bytes>(kProgram).front();
    };
    // Register 5 holds program 5 and the name FIRST; a store of program 7 replaces it.
    panel->Set(kName, 5, LONG_NAME, "FIRST");
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    ASSERT_EQ(recalled(), 7);

    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_STREQ(memo->RegisterListEntry(5)->longName.data(), "FIRST");
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/~reg.5"));
    EXPECT_EQ(recalled(), 5);
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(recalled(), 5) << "the same file again";

    panel->Set(kProgram, 9);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kProtect, 5, 1);
    const std::string protectedFile = file();
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_TRUE(file() == protectedFile) << "a protected register is not rewritten";
    EXPECT_EQ(recalled(), 9);
}

TEST_F(MemoEditTest, TheSpaceFiguresOfTheDiskGoToEveryPanel)
{
    constexpr Target kSpace{kMe1Memo, MemoKeyword::Space};
    panel->Forget();
    panel->Event(kSpace);
    RunFields(2);
    int memories = 0;
    for (const test::Message& message : panel->Heard()) {
        if (message.target.keyword == static_cast<std::uint8_t>(MemoKeyword::Space)) {
            ++memories;
            ASSERT_EQ(message.value.size(), 8U);
            std::uint32_t total = 0;
            std::uint32_t used = 0;
            std::memcpy(&total, message.value.data(), 4);
            std::memcpy(&used, message.value.data() + 4, 4);
            EXPECT_GT(total, 0U);
            EXPECT_LE(used, total);
        }
    }
    EXPECT_GE(memories, static_cast<int>(CMemo::Catalogue().size())) << "each memory, and the answer";
    EXPECT_GT(Record().totalBytes.Get(), 0U);
}

TEST_F(MemoEditTest, ACheckOfAStoredRegisterReportsItsContent)
{
    int bits = -1;
    const std::string printed = Capture([&] { Locked([&] { bits = memo->CheckRegister(5, 0, 1); }); });
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(printed, "Check: memo 01 0e register 5 is ok.\n");
    Locked([&] { bits = memo->CheckRegister(6, 0, 1); });
    EXPECT_EQ(bits, 0) << "an empty register cannot be read";
}

// The check of a register of a long track, in a task that serves requests, goes in slices between fields and
// finds what the same check in one piece finds.
TEST_F(MemoEditTest, ACheckOfALongRegisterLetsTheFieldsRunAndFindsWhatOnePieceFinds)
{
    constexpr int kPairs = 600;
    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (const int program : {7, 9}) {
        panel->Set(kProgram, program);
        RunFields(2);
        Locked([&] {
            states.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
            memo->Store({0xFE, 0xFF}, states.back().get(), 1);
        });
    }
    Edit();
    Locked([&] {
        CMemoClipboard& clipboard = *memo->Clipboard(0);
        for (int pair = 0; pair < kPairs; ++pair) {
            ASSERT_TRUE(clipboard.Cut(new CSeqTransition(memo, 10), 2 * pair));
            ASSERT_TRUE(clipboard.Cut(new CSeqKeyframe(*states[pair % 2]), 2 * pair + 1));
        }
    });
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kPaste, std::uint8_t{0});
    panel->Set(kOperation, OP_MODE_STOP);
    RunUntil([] { return !CFieldSlices::Busy(); }, 500);
    RunFields(4);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);

    // The register's check, and the check alone of the track read into the edit.
    Edit();
    CAdvancedTimeline* edited = nullptr;
    Locked([&] {
        for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
            const CSequence* track = timeline->NumberOfTracks() > 0 ? timeline->GetTrack(0) : nullptr;
            if (track != nullptr && track->GetNumObjects() > 2 * kPairs) {
                edited = timeline;
            }
        }
    });
    ASSERT_NE(edited, nullptr);
    const auto checked = [&](bool servesRequests, std::uint32_t& fields) {
        std::array<int, 2> bits{-1, -1};
        if (servesRequests) {
            CFieldSlices::ServesRequests(os::taskIdSelf());
        }
        const std::uint32_t before = os::tickGet();
        Locked([&] { bits[0] = edited->Check(0); });
        fields = os::tickGet() - before;
        Locked([&] { bits[1] = memo->CheckRegister(5, 0, 0); });
        CFieldSlices::ServesRequests(os::taskNameToId("tAtlEditor"));
        return bits;
    };
    std::uint32_t fields = 0;
    const std::array<int, 2> inOnePiece = checked(false, fields);
    EXPECT_EQ(fields, 0U) << "the test's own task checks in one piece";
    const std::array<int, 2> inSlices = checked(true, fields);
    EXPECT_GE(fields, 2U) << "the check let the fields run";
    EXPECT_EQ(inSlices, inOnePiece);
    EXPECT_TRUE(TakeErrors().empty());
}

class MemoCopyTest : public MemoEditTest
{
protected:
    static constexpr Target kCopyFromTo{kMe1Memo, MemoKeyword::CopyRegFromTo};
};

// The edit-list editor may delete the reference that carries the track under edit, move it to a tree of its
// own, or delete it through a tree of its own that refers to the timeline. The timeline keeps an empty track:
// the panels are told its two symbols as the count, reads answer them, and what the operator then inserts is
// in the register that the edit's end writes.
TEST_F(MemoEditTest, AnEditorThatTakesTheTrackUnderEditLeavesAnEmptyTrackThatTheEditKeeps)
{
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    constexpr Target kCount{kMe1Memo, MemoKeyword::TotalObjects};
    const auto editor = [this](AtlEditorKeyword keyword, const Bytes& arguments) {
        return panel->Ask({test::ArgClass::Absolute, {kAtlEditorAddress, keyword}, arguments},
                          {kAtlEditorAddress, AtlEditorKeyword::TrackResponse});
    };
    enum class Door
    {
        Delete,
        Move,
        DeleteThroughAnotherTree
    };
    for (const Door door : {Door::Delete, Door::Move, Door::DeleteThroughAnotherTree}) {
        SCOPED_TRACE(static_cast<int>(door));
        Preset(5);
        Edit();
        ASSERT_EQ(Kinds().size(), 4U);
        std::uint32_t atlId = kAll;
        std::uint32_t reference = kAll;
        Locked([&] {
            for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
                if (timeline->AttachedToClient() && timeline->GetMemo() == static_cast<CSeqMemoIfc*>(memo)) {
                    atlId = timeline->GetAtlId();
                    reference = timeline->GetAtlNode().NthChild(0)->TrackId();
                }
            }
        });
        ASSERT_NE(atlId, kAll);
        const std::vector<Bytes> made =
            editor(AtlEditorKeyword::TrackAddChild,
                   test::Pack(U32(kAll), U32(kAll), "MINE", U32(kAll), U32(kAll), 0));
        ASSERT_EQ(made.size(), 1U);
        const std::uint32_t mine = ByteReader(made.front()).U32();
        panel->Forget();
        switch (door) {
        case Door::Delete:
            editor(AtlEditorKeyword::TrackDelete, test::Pack(U32(atlId), U32(reference)));
            break;
        case Door::Move:
            editor(AtlEditorKeyword::TrackMove, test::Pack(U32(atlId), U32(reference), U32(mine), U32(mine)));
            break;
        case Door::DeleteThroughAnotherTree:
            ASSERT_EQ(editor(AtlEditorKeyword::TrackAddChild,
                             test::Pack(U32(mine), U32(mine), "ATL", U32(atlId), U32(atlId), 0))
                          .size(),
                      1U);
            editor(AtlEditorKeyword::TrackDelete, test::Pack(U32(mine), U32(reference)));
            break;
        }
        RunFields(2);
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            EXPECT_EQ(timeline->NumberOfTracks(), 1);
            EXPECT_EQ(*CMixDescrNode::FindTrack(&timeline->GetAtlNode(), reference, kAll), nullptr);
        });
        EXPECT_EQ(Record().numSeqObjects.Get(), 2);
        EXPECT_EQ(panel->Read(kCount), 2);
        EXPECT_TRUE(panel->HasHeard(kCount)) << "the panels follow the count";
        EXPECT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::SequenceEnd}));

        panel->Event(kElement, std::uint16_t{1}, kInsert, SeqObjKind::WaitTime, test::U32(10));
        RunFields(2);
        const std::vector<std::uint8_t> edited{SeqObjKind::SequenceStart, SeqObjKind::WaitTime,
                                               SeqObjKind::SequenceEnd};
        EXPECT_EQ(Kinds(), edited);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        Edit();
        EXPECT_EQ(Kinds(), edited) << "the register holds the edit";
        panel->Set(kOperation, OP_MODE_AUTO);
        RunFields(20);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        Restart();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        Preset(5);
        Edit();
        EXPECT_EQ(Kinds(), edited) << "and keeps it over a restart";
        EXPECT_TRUE(TakeErrors().empty());
        // The next round starts from the bank's own snapshot again.
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        panel->Event(kStore, 5, 0xFE, 0xFF);
        RunFields(2);
    }
}

// The edit list that a memory plays: its atl id, the track id of its bank's tree, and that of a part of the
// bank that no track of the list stands for yet; all 0xFFFFFFFF where the memory plays none.
struct PlayedIds
{
    std::uint32_t atlId = 0xFFFFFFFF;
    std::uint32_t bankTree = 0xFFFFFFFF;
    std::uint32_t target = 0xFFFFFFFF;
};

PlayedIds PlayedTimeline(const CMemo* memo)
{
    PlayedIds ids;
    test::FrameTest::Locked([&] {
        for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
            if (timeline->AttachedToClient() &&
                timeline->GetMemo() == static_cast<const CSeqMemoIfc*>(memo)) {
                ids.atlId = timeline->GetAtlId();
                CMixDescrNode* const carrier = timeline->GetAtlNode().NthChild(0);
                ids.bankTree = CMixDescrNode::FindTree(timeline->GetMixerName())->TrackId();
                ids.target = (**timeline_tree::AsReference(carrier))->NthChild(0)->TrackId();
            }
        }
    });
    return ids;
}

// The editor may reach the tree of the timeline under edit through a reference of a tree of its own, and copy
// a reference into it there or add one. The timeline takes its tracks again: the new reference carries a
// track of its own, as after a request that names the timeline itself.
TEST_F(MemoEditTest, AReferenceAddedThroughAnotherTreeIsATrackOfTheTimelineThatHoldsIt)
{
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    const auto editor = [this](AtlEditorKeyword keyword, const Bytes& arguments) {
        return panel->Ask({test::ArgClass::Absolute, {kAtlEditorAddress, keyword}, arguments},
                          {kAtlEditorAddress, AtlEditorKeyword::TrackResponse});
    };
    // The track of the node that an answer names.
    const auto trackOf = [](const Bytes& answer) {
        ByteReader record(answer);
        record.Skip(4 + 2);
        return record.U32();
    };
    for (const AtlEditorKeyword request : {AtlEditorKeyword::TrackCopy, AtlEditorKeyword::TrackAddChild}) {
        SCOPED_TRACE(static_cast<int>(request));
        Preset(5);
        Edit();
        const PlayedIds played = PlayedTimeline(memo);
        const std::uint32_t atlId = played.atlId;
        const std::uint32_t bankTree = played.bankTree;
        const std::uint32_t target = played.target;
        ASSERT_NE(atlId, kAll);
        const std::vector<Bytes> grouped =
            editor(AtlEditorKeyword::TrackAddChild,
                   test::Pack(U32(atlId), U32(atlId), "GROUP", U32(kAll), U32(kAll), 0));
        ASSERT_EQ(grouped.size(), 1U);
        const std::uint32_t group = trackOf(grouped.front());
        const std::vector<Bytes> made =
            editor(AtlEditorKeyword::TrackAddChild,
                   test::Pack(U32(kAll), U32(kAll), "MINE", U32(kAll), U32(kAll), 0));
        ASSERT_EQ(made.size(), 1U);
        const std::uint32_t mine = ByteReader(made.front()).U32();
        ASSERT_EQ(editor(AtlEditorKeyword::TrackAddChild,
                         test::Pack(U32(mine), U32(mine), "ATL", U32(atlId), U32(atlId), 0))
                      .size(),
                  1U);
        const std::vector<Bytes> own =
            editor(AtlEditorKeyword::TrackAddChild,
                   test::Pack(U32(mine), U32(mine), "OWN", U32(bankTree), U32(target), 0));
        ASSERT_EQ(own.size(), 1U);
        // Into the group, reached through the reference of the tree that the request names.
        const std::vector<Bytes> added =
            request == AtlEditorKeyword::TrackCopy
                ? editor(request, test::Pack(U32(mine), U32(trackOf(own.front())), U32(group)))
                : editor(request, test::Pack(U32(mine), U32(group), "MORE", U32(bankTree), U32(target), 0));
        ASSERT_FALSE(added.empty());
        RunFields(2);
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            CMixDescrNode* const inGroup =
                (*CMixDescrNode::FindTrack(&timeline->GetAtlNode(), group, kAll))->NthChild(0);
            ASSERT_NE(inGroup, nullptr);
            EXPECT_NE(inGroup->AttachedTimeline(), nullptr) << "a track of its own";
            EXPECT_EQ(timeline->NumberOfTracks(), 2);
        });
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        panel->Event(kStore, 5, 0xFE, 0xFF);
        RunFields(2);
    }
}

// A register whose timeline holds a second track with nothing on it, as a copy into the timeline may leave:
// the empty track always stands at 0, and the tape time that the panels read goes with the first track's
// play, forward and backwards, and not with it.
TEST_F(MemoEditTest, AnEmptySecondTrackLeavesTheTapeTimeToThePlayOfTheFirst)
{
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    constexpr int kLength = 80;  // fields
    const auto editor = [this](AtlEditorKeyword keyword, const Bytes& arguments) {
        return panel->Ask({test::ArgClass::Absolute, {kAtlEditorAddress, keyword}, arguments},
                          {kAtlEditorAddress, AtlEditorKeyword::TrackResponse});
    };
    Preset(5);
    Edit();
    const PlayedIds played = PlayedTimeline(memo);
    const std::uint32_t atlId = played.atlId;
    const std::uint32_t bankTree = played.bankTree;
    const std::uint32_t target = played.target;
    ASSERT_NE(atlId, kAll);
    ASSERT_EQ(editor(AtlEditorKeyword::TrackAddChild,
                     test::Pack(U32(atlId), U32(atlId), "MORE", U32(bankTree), U32(target), 0))
                  .size(),
              1U);
    RunFields(2);
    // The new track began as a copy of the snapshot, which takes no time; the memory's own track gets a wait.
    panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                 test::U32(kLength / 2));
    RunFields(2);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    const auto tapeTime = [this] { return static_cast<int>(TBinaryTime(Record().vtrCtl.tc).Fields()); };
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "backwards" : "forward");
        Preset(5);
        panel->Set({kMe1Memo, MemoKeyword::Reverse}, static_cast<std::uint8_t>(reverse ? 1 : 0));
        RunFields(2);
        panel->Set(kOperation, OP_MODE_CUT);
        RunFields(20);
        ASSERT_EQ(Record().operationMode, OP_MODE_CUT) << "the register plays";
        Locked([&] {
            const CAdvancedTimeline* timeline = memo->Player()->GetCurrentTimeline();
            ASSERT_EQ(timeline->NumberOfTracks(), 2);
            EXPECT_EQ(timeline->GetTrack(0)->Eot(), std::uint32_t{kLength});
            EXPECT_EQ(timeline->GetTrack(1)->Eot(), 0U);
            const int position = static_cast<int>(timeline->GetTrack(0)->CursorTimeFields());
            EXPECT_TRUE(reverse ? position < kLength - 10 : position > 10) << "the run moved to " << position;
            EXPECT_NEAR(tapeTime(), position, 1) << "the tape time goes with the run";
        });
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
    }
    panel->Set({kMe1Memo, MemoKeyword::Reverse}, std::uint8_t{0});
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
}

// Each edit of the edit-list editor that adds or takes elements of the track a memory edits, on the track
// itself or on the tree that carries it, leaves the memory's element count at what the track holds, and the
// panels hear it: an operator's edit by number then acts on the element that the panels were told of.
TEST_F(MemoEditTest, AnEditorEditOfTheTrackUnderEditTellsThePanelsItsElementCount)
{
    using test::U16;
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    constexpr Target kCount{kMe1Memo, MemoKeyword::TotalObjects};
    const auto editor = [this](AtlEditorKeyword keyword, const Bytes& arguments) {
        return panel->Ask({test::ArgClass::Absolute, {kAtlEditorAddress, keyword}, arguments},
                          {kAtlEditorAddress, AtlEditorKeyword::TrackResponse});
    };
    // The memory's timeline, its current track and the element ids of that track's objects, in track order.
    struct Track
    {
        std::uint32_t atl = kAll;
        std::uint32_t carrier = kAll;  // the reference that carries the current track
        std::uint32_t bankTree = kAll;
        std::uint32_t bankChild = kAll;  // a node of the bank's tree below its root
        std::vector<std::uint32_t> ids;
        std::uint32_t length = 0;  // fields
    };
    const auto look = [this] {
        Track seen;
        Locked([&] {
            for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
                if (!timeline->AttachedToClient() || timeline->GetMemo() != static_cast<CSeqMemoIfc*>(memo)) {
                    continue;
                }
                seen.atl = timeline->GetAtlId();
                CSequence* track = timeline->GetTrack(-1);
                for (CMixDescrPtr cursor(&timeline->GetAtlNode(), 0); *cursor != nullptr; ++cursor) {
                    if ((*cursor)->AttachedTimeline() == track) {
                        seen.carrier = (*cursor)->TrackId();
                    }
                }
                if (CMixDescrNode* bank = CMixDescrNode::FindTree(timeline->GetMixerName())) {
                    seen.bankTree = bank->TrackId();
                    if (CMixDescrNode* child = bank->NthChild(0)) {
                        seen.bankChild = child->TrackId();
                    }
                }
                for (const CSequenceObject* element = track->GetFirstObject(); element != nullptr;
                     element = element->GetNextObject(0)) {
                    seen.ids.push_back(element->TrackObjectId(0));
                }
                seen.length = track->GetDuration(timeline->GetMemo(), 0);
            }
        });
        return seen;
    };
    enum class Change
    {
        InsertObject,
        InsertKeyframe,
        InsertLoop,
        DeleteObject,
        DeleteRange,
        PasteClipboard,
        KeyframeHold,
        DeleteCarrier,
        MoveCarrier,
    };
    struct Case
    {
        Change change;
        const char* what;
    };
    for (const Case& round :
         {Case{Change::InsertObject, "an element put in"}, Case{Change::InsertKeyframe, "a keyframe put in"},
          Case{Change::InsertLoop, "a loop put round the keyframe"},
          Case{Change::DeleteObject, "the keyframe deleted"},
          Case{Change::DeleteRange, "the keyframe's range deleted"},
          Case{Change::PasteClipboard, "a copied keyframe pasted"},
          Case{Change::KeyframeHold, "the keyframe's hold changed"},
          Case{Change::DeleteCarrier, "the carrier deleted, another track left"},
          Case{Change::MoveCarrier, "the carrier moved away, another track left"}}) {
        SCOPED_TRACE(round.what);
        Preset(5);
        Edit();
        ASSERT_EQ(Kinds().size(), 4U);
        Track before = look();
        ASSERT_NE(before.atl, kAll);
        ASSERT_EQ(before.ids.size(), 4U);
        const std::uint32_t keyframe = before.ids[2];
        const auto insertWait = [&](std::uint32_t track) {
            panel->Ask(
                {test::ArgClass::Absolute,
                 {kAtlEditorAddress, AtlEditorKeyword::TrackInsertObject},
                 test::Pack(U32(before.atl), 0, int{TrackObjectType::WaitTime}, U32(10), U16(1), U32(track))},
                {kAtlEditorAddress, AtlEditorKeyword::TrackData});
        };
        const auto elementEdit = [&](AtlEditorKeyword keyword, const Bytes& arguments) {
            panel->Ask({test::ArgClass::Absolute, {kAtlEditorAddress, keyword}, arguments},
                       {kAtlEditorAddress, AtlEditorKeyword::TrackData});
        };
        // A second track of the timeline, over a part of the bank, which an element makes longer.
        const auto secondTrack = [&] {
            const std::vector<Bytes> made = editor(
                AtlEditorKeyword::TrackAddChild, test::Pack(U32(before.atl), U32(before.atl), "PART",
                                                            U32(before.bankTree), U32(before.bankChild), 0));
            EXPECT_EQ(made.size(), 1U);
            const Bytes record = made.empty() ? Bytes(8, 0xFF) : made.front();
            ByteReader answer(record);
            answer.Skip(4 + 2);
            const std::uint32_t part = answer.U32();
            insertWait(part);
            return part;
        };
        if (round.change == Change::PasteClipboard) {
            elementEdit(AtlEditorKeyword::TrackClipRange,
                        test::Pack(U32(before.atl), 2, U32(keyframe), U32(keyframe), U32(kAll), U32(kAll),
                                   U16(1), U32(before.carrier)));
            RunFields(2);
            before = look();
        }
        std::uint32_t part = kAll;
        if (round.change == Change::DeleteCarrier || round.change == Change::MoveCarrier) {
            part = secondTrack();
        }
        RunFields(2);
        panel->Forget();
        switch (round.change) {
        case Change::InsertObject:
            insertWait(before.carrier);
            break;
        case Change::InsertKeyframe:
            elementEdit(AtlEditorKeyword::TrackInsertKeyframe,
                        test::Pack(U32(before.atl), 0, 1, U32(10), U32(5), U16(1), U32(before.carrier)));
            break;
        case Change::InsertLoop:
            elementEdit(AtlEditorKeyword::TrackInsertLoop,
                        test::Pack(U32(before.atl), U32(2), U16(1), U32(before.carrier), U32(before.ids[1]),
                                   U32(keyframe)));
            break;
        case Change::DeleteObject:
            elementEdit(AtlEditorKeyword::TrackDeleteObject,
                        test::Pack(U32(before.atl), 0, U16(1), U32(before.carrier), U16(1), U32(keyframe)));
            break;
        case Change::DeleteRange:
            elementEdit(AtlEditorKeyword::TrackClipRange,
                        test::Pack(U32(before.atl), 0, U32(keyframe), U32(keyframe), U32(kAll), U32(kAll),
                                   U16(1), U32(before.carrier)));
            break;
        case Change::PasteClipboard:
            elementEdit(AtlEditorKeyword::TrackInsertClipboard,
                        test::Pack(U32(before.atl), 0, U16(1), U32(before.carrier)));
            break;
        case Change::KeyframeHold:
            elementEdit(AtlEditorKeyword::TrackKeyframeModify,
                        test::Pack(U32(before.atl), 1, U16(1), U32(before.carrier), U16(1), U32(keyframe),
                                   U32(25), U32(0)));
            break;
        case Change::DeleteCarrier:
            editor(AtlEditorKeyword::TrackDelete, test::Pack(U32(before.atl), U32(before.carrier)));
            break;
        case Change::MoveCarrier: {
            const std::vector<Bytes> mine =
                editor(AtlEditorKeyword::TrackAddChild,
                       test::Pack(U32(kAll), U32(kAll), "MINE", U32(kAll), U32(kAll), 0));
            ASSERT_EQ(mine.size(), 1U);
            const std::uint32_t tree = ByteReader(mine.front()).U32();
            panel->Forget();
            editor(AtlEditorKeyword::TrackMove,
                   test::Pack(U32(before.atl), U32(before.carrier), U32(tree), U32(tree)));
            break;
        }
        }
        RunFields(2);
        const Track after = look();
        ASSERT_TRUE(after.ids != before.ids || after.length != before.length) << "the edit changed the track";
        if (part != kAll) {
            EXPECT_EQ(after.carrier, part) << "the memory edits the track that is left";
        }
        EXPECT_EQ(Record().numSeqObjects.Get(), after.ids.size());
        EXPECT_EQ(Record().totalTimecode.Fields(), after.length) << "and its length";
        const std::vector<test::Message> heard = panel->Heard(kCount);
        if (after.ids.size() != before.ids.size()) {
            EXPECT_TRUE(!heard.empty() && IndexOf(heard.back().value) == after.ids.size())
                << "the panels follow the count";
        }
        EXPECT_EQ(panel->Read(kCount), static_cast<int>(after.ids.size()));
        const std::vector<std::uint8_t> kinds = Kinds();
        EXPECT_EQ(kinds.size(), after.ids.size());
        if (kinds.size() == after.ids.size()) {
            // A track over a part of the bank ends with a wait for the bank's own track.
            EXPECT_EQ(kinds.back(), part == kAll ? SeqObjKind::SequenceEnd : SeqObjKind::WaitMasterTrack);
            // The operator puts the cursor on the last element, by the number the panels were told of it, and
            // an element in before it.
            const auto end = static_cast<std::uint16_t>(kinds.size() - 1);
            panel->Set(kCursorIndex, end);
            RunFields(2);
            EXPECT_EQ(Record().seqObjectIndex.Get(), end);
            panel->Event(kElement, end, kInsert, SeqObjKind::WaitTime, test::U32(10));
            RunFields(2);
            std::vector<std::uint8_t> expected = kinds;
            expected.insert(expected.end() - 1, SeqObjKind::WaitTime);
            EXPECT_EQ(Kinds(), expected);
            EXPECT_EQ(look().ids.size(), expected.size());
        }
        EXPECT_TRUE(TakeErrors().empty());
        // The next round starts from the bank's own snapshot again.
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        panel->Event(kStore, 5, 0xFE, 0xFF);
        RunFields(2);
    }
}

// The editor's edit stop takes its timeline away from the memory that plays the register there, and the
// memory's player goes back to the memory's own timeline: the memory counts that one's elements from then on
// and the panels hear the count, so a read or an edit by number reaches what the track holds.
TEST_F(MemoEditTest, TheEditorsEditStopTellsTheMemoryTheElementsOfItsOwnTrack)
{
    using test::U16;
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    constexpr Target kCount{kMe1Memo, MemoKeyword::TotalObjects};
    // The elements of the memory's own timeline: the memory's timeline that is not the editor's.
    const auto ownCount = [this](std::uint32_t editorAtl) {
        int count = -1;
        Locked([&] {
            for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
                const CSequence* track = std::as_const(*timeline).GetTrack(-1);
                if (timeline->GetMemo() == static_cast<CSeqMemoIfc*>(memo) &&
                    timeline->GetAtlId() != editorAtl && track != nullptr) {
                    count = track->GetNumObjects();
                }
            }
        });
        return count;
    };
    const std::vector<Bytes> started = panel->Ask({test::ArgClass::Absolute,
                                                   {kAtlEditorAddress, AtlEditorKeyword::AtlEditStart},
                                                   test::Pack(kMe1Memo.cd, kMe1Memo.co, 5)},
                                                  {kAtlEditorAddress, AtlEditorKeyword::AtlEdit});
    ASSERT_EQ(started.size(), 1U);
    const std::uint32_t atl = ByteReader(started.front()).U32();
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_ATL);
    std::uint32_t carrier = kAll;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
        ASSERT_NE(timeline, nullptr);
        CSequence* track = timeline->GetTrack(-1);
        for (CMixDescrPtr cursor(&timeline->GetAtlNode(), 0); *cursor != nullptr; ++cursor) {
            if ((*cursor)->AttachedTimeline() == track) {
                carrier = (*cursor)->TrackId();
            }
        }
    });
    ASSERT_NE(carrier, kAll);
    // Two waits in the editor's track, which the memory's own track does not have.
    for (int n = 0; n < 2; ++n) {
        panel->Ask({test::ArgClass::Absolute,
                    {kAtlEditorAddress, AtlEditorKeyword::TrackInsertObject},
                    test::Pack(U32(atl), 0, int{TrackObjectType::WaitTime}, U32(10), U16(1), U32(carrier))},
                   {kAtlEditorAddress, AtlEditorKeyword::TrackData});
        RunFields(2);
    }
    const int own = ownCount(atl);
    ASSERT_GE(own, 0);
    ASSERT_NE(Record().numSeqObjects.Get(), own) << "the editor's track holds other elements";

    panel->Forget();
    panel->Set({kAtlEditorAddress, AtlEditorKeyword::AtlEditStop}, U32(atl));
    RunFields(2);
    Locked([&] { ASSERT_EQ(CAdvancedTimeline::GetAtlByAtlId(atl), nullptr); });
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    ASSERT_EQ(ownCount(kAll), own);
    EXPECT_EQ(Record().numSeqObjects.Get(), own);
    const std::vector<test::Message> heard = panel->Heard(kCount);
    EXPECT_TRUE(!heard.empty() && IndexOf(heard.back().value) == own) << "the panels follow the count";
    EXPECT_EQ(panel->Read(kCount), own);
    EXPECT_TRUE(TakeErrors().empty());
}

// A state put back from a file holds the element count that the memory had when it was kept; the memory's
// track holds what the state's program register reads into it, or what it held before where that register
// reads nothing, and the count follows the track.
TEST_F(MemoEditTest, AStatePutBackCountsTheElementsOfTheTrackThatTheMemoryHolds)
{
    for (const std::uint8_t program : {std::uint8_t{5}, kNoRegister, std::uint8_t{7}}) {
        SCOPED_TRACE(int{program});
        int held = -1;
        Locked([&] {
            TMemo kept = Record();
            kept.numSeqObjects = 9;
            kept.pgmRegisterIndex = program;
            memo->RecallExtra(BytesOf(kept), 0x40);
            memo->DriveState();
            for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
                const CSequence* track = std::as_const(*timeline).GetTrack(-1);
                if (timeline->AttachedToClient() && timeline->GetMemo() == static_cast<CSeqMemoIfc*>(memo) &&
                    track != nullptr) {
                    held = track->GetNumObjects();
                }
            }
        });
        ASSERT_GE(held, 0);
        EXPECT_EQ(Record().numSeqObjects.Get(), held);
    }
}

// A state put back while the editor edits a register through the memory (a load, or a state file put back
// whole) leaves that edit to the editor: the memory stays in the editor's mode whatever mode the state kept,
// the editor's track keeps the elements it was given, and the editor's edit stop ends the edit.
// An undo edit while the editor edits the memory's timeline puts back the register's file but leaves the
// editor's timeline, and what the editor was told of it, to the editor.
TEST_F(MemoEditTest, AnUndoEditDuringTheEditorsEditLeavesTheEditorsTimeline)
{
    using test::U16;
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    const std::vector<Bytes> started = panel->Ask({test::ArgClass::Absolute,
                                                   {kAtlEditorAddress, AtlEditorKeyword::AtlEditStart},
                                                   test::Pack(kMe1Memo.cd, kMe1Memo.co, 5)},
                                                  {kAtlEditorAddress, AtlEditorKeyword::AtlEdit});
    ASSERT_EQ(started.size(), 1U);
    const std::uint32_t atl = ByteReader(started.front()).U32();
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_ATL);
    std::uint32_t carrier = kAll;
    const auto editorCount = [&] {
        int count = -1;
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
            ASSERT_NE(timeline, nullptr);
            CSequence* track = timeline->GetTrack(-1);
            ASSERT_NE(track, nullptr);
            count = track->GetNumObjects();
            for (CMixDescrPtr cursor(&timeline->GetAtlNode(), 0); *cursor != nullptr; ++cursor) {
                if ((*cursor)->AttachedTimeline() == track) {
                    carrier = (*cursor)->TrackId();
                }
            }
        });
        return count;
    };
    ASSERT_GE(editorCount(), 0);
    ASSERT_NE(carrier, kAll);
    panel->Ask({test::ArgClass::Absolute,
                {kAtlEditorAddress, AtlEditorKeyword::TrackInsertObject},
                test::Pack(U32(atl), 0, int{TrackObjectType::WaitTime}, U32(10), U16(1), U32(carrier))},
               {kAtlEditorAddress, AtlEditorKeyword::TrackData});
    RunFields(2);
    const int edited = editorCount();

    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Record().operationMode, OP_MODE_ATL);
    EXPECT_EQ(editorCount(), edited) << "the editor's elements stay";
}

TEST_F(MemoEditTest, AStatePutBackDuringTheEditorsEditLeavesTheEditToTheEditor)
{
    using test::U16;
    using test::U32;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    for (const std::uint8_t keptMode : {OP_MODE_EDIT, OP_MODE_STOP, OP_MODE_ATL}) {
        SCOPED_TRACE(int{keptMode});
        const std::vector<Bytes> started = panel->Ask({test::ArgClass::Absolute,
                                                       {kAtlEditorAddress, AtlEditorKeyword::AtlEditStart},
                                                       test::Pack(kMe1Memo.cd, kMe1Memo.co, 5)},
                                                      {kAtlEditorAddress, AtlEditorKeyword::AtlEdit});
        ASSERT_EQ(started.size(), 1U);
        const std::uint32_t atl = ByteReader(started.front()).U32();
        RunFields(2);
        ASSERT_EQ(Record().operationMode, OP_MODE_ATL);
        std::uint32_t carrier = kAll;
        const auto editorCount = [&] {
            int count = -1;
            Locked([&] {
                CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
                ASSERT_NE(timeline, nullptr);
                CSequence* track = timeline->GetTrack(-1);
                ASSERT_NE(track, nullptr);
                count = track->GetNumObjects();
                for (CMixDescrPtr cursor(&timeline->GetAtlNode(), 0); *cursor != nullptr; ++cursor) {
                    if ((*cursor)->AttachedTimeline() == track) {
                        carrier = (*cursor)->TrackId();
                    }
                }
            });
            return count;
        };
        ASSERT_GE(editorCount(), 0);
        ASSERT_NE(carrier, kAll);
        panel->Ask({test::ArgClass::Absolute,
                    {kAtlEditorAddress, AtlEditorKeyword::TrackInsertObject},
                    test::Pack(U32(atl), 0, int{TrackObjectType::WaitTime}, U32(10), U16(1), U32(carrier))},
                   {kAtlEditorAddress, AtlEditorKeyword::TrackData});
        RunFields(2);
        const int edited = editorCount();

        Locked([&] {
            TMemo kept = Record();
            kept.operationMode = keptMode;
            memo->RecallExtra(BytesOf(kept), 0x40);
            memo->DriveState();
        });
        RunFields(2);
        EXPECT_EQ(Record().operationMode, OP_MODE_ATL) << "the editor still holds the memory";
        EXPECT_EQ(editorCount(), edited) << "the editor's elements stay";
        EXPECT_EQ(Record().numSeqObjects.Get(), edited);

        panel->Set({kAtlEditorAddress, AtlEditorKeyword::AtlEditStop}, U32(atl));
        RunFields(2);
        Locked([&] { ASSERT_EQ(CAdvancedTimeline::GetAtlByAtlId(atl), nullptr); });
        EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
        EXPECT_TRUE(TakeErrors().empty());
    }
}

// A state put back in an edit, as at a start, begins that edit anew: an undo edit takes back nothing of the
// register it edits, though the undo register is gone.
TEST_F(MemoEditTest, AnUndoEditInAnEditThatAStateBroughtLeavesItsRegister)
{
    Edit();
    const std::vector<std::uint8_t> kinds = Kinds();
    TMemo kept{};
    Locked([&] { kept = Record(); });
    panel->Set(kOperation, OP_MODE_CANCEL);
    RunFields(2);
    // A start makes the RAM device anew, without the undo registers.
    ASSERT_TRUE(os::fileExists("/appram/tmem_me1/undo.238"));
    ASSERT_EQ(os::remove("/appram/tmem_me1/undo.238"), os::OK);

    Locked([&] {
        memo->RecallExtra(BytesOf(kept), 0x40);
        memo->DriveState();
    });
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
    ASSERT_EQ(Record().pgmRegisterIndex, 5);
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Kinds(), kinds);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SNAPSHOT) << "the edit's end wrote the register back";
}

TEST_F(MemoCopyTest, ARegisterCopiedFromMe1ToMe2PlaysThere)
{
    constexpr Target kMe2Program{2, 1, 1};
    constexpr Target kMe2Recall{kMe2Memo, MemoKeyword::RecallSnapshot};
    const CMemo* const me2 = CMemo::GetMemo(kMe2Memo.cd, kMe2Memo.co);
    ASSERT_NE(me2, nullptr);
    panel->Forget();
    // Mode 1: from this memory to the other.
    panel->Event(kCopyFromTo, 1, 5, 7, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    EXPECT_THAT(panel->Heard(kCopyFromTo).at(0).value, ElementsAre(1, 5, 7, 2, kMemoCo, 0, 0));
    ASSERT_EQ(me2->GetRegisterType(7), REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(me2->RegisterListEntry(7)->shortName.data(), "SN05") << "another bank keeps the names";

    panel->Set(kMe2Program, 3);
    RunFields(2);
    panel->Event(kMe2Recall, 7, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(panel->Read<Bytes>(kMe2Program).front(), 5) << "ME1's program, now on ME2";
    EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 5);
}

TEST_F(MemoCopyTest, ACopyOfTenSkipsEmptySourcesAndOccupiedPlacesAndTakesTheFirstFreeOne)
{
    CMemo* const me2 = CMemo::GetMemo(kMe2Memo.cd, kMe2Memo.co);
    // ME1 registers 0 to 9 into ME2 0 to 9: only 5 holds anything.
    panel->Event(kCopyFromTo, 1, 0xB0, 0xB0, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    EXPECT_EQ(me2->GetRegisterType(5), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(me2->GetRegisterType(4), REG_TYPE_EMPTY);
    const std::string five = ReadFile("/flash3/tmem_me2/reg.5");
    panel->Set(kProgram, 9);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kCopyFromTo, 1, 5, 5, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    EXPECT_TRUE(ReadFile("/flash3/tmem_me2/reg.5") == five) << "overwrite 0 keeps an occupied register";
    panel->Event(kCopyFromTo, 1, 5, 0xFF, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    EXPECT_EQ(me2->GetRegisterType(0), REG_TYPE_SNAPSHOT) << "the first free one from ME2's preset, 0";

    // Refused: an impossible mode, a register code, a memory that is no memory, a copy onto itself.
    const auto refused = [&](auto... request) {
        panel->Forget();
        panel->Event(kCopyFromTo, request...);
        RunFields(2);
        ExpectError("Copy local remote failed.");
        EXPECT_FALSE(panel->HasHeard(kCopyFromTo));
    };
    refused(4, 5, 5, 2, kMemoCo, 0, 0);
    refused(1, 120, 5, 2, kMemoCo, 0, 0);
    refused(1, 5, 5, 0x10, 1, 0, 0);
    refused(1, 5, 5, kMe1Memo.cd, kMemoCo, 0, 0);
    refused(1, 5, 5, 2, kMemoCo, 3, 0);
    panel->Forget();
    panel->Event(kCopyFromTo, 1, 5, 5, CD_HALF_ME, kMemoCo, 0, 0);
    RunFields(2);
    EXPECT_FALSE(panel->HasHeard(kCopyFromTo)) << "a memory that the frame has not: no answer, no error";
}

// The answer echoes the request whatever the single copies did, as the panels expect; a copy that fails is
// heard all the same, in a dialog to the panel that asked, and the error log names each register. A copy
// that is skipped, from an empty register or onto an occupied one without overwrite, is no failure.
TEST_F(MemoCopyTest, ACopyThatFailsIsHeardThoughTheAnswerStaysTheSame)
{
    constexpr Target kMe2Protect{kMe2Memo, MemoKeyword::DeleteProtect};
    const CMemo* const me2 = CMemo::GetMemo(kMe2Memo.cd, kMe2Memo.co);
    ASSERT_NE(me2, nullptr);
    panel->Event(kCopyFromTo, 1, 5, 5, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    ASSERT_EQ(me2->GetRegisterType(5), REG_TYPE_SNAPSHOT);
    const std::string five = ReadFile("/flash3/tmem_me2/reg.5");
    struct Case
    {
        const char* what;
        std::function<void(bool)> stand;  // puts the obstacle in place, or takes it away
        const char* reason;
    };
    const Case cases[] = {
        {"a protected register",
         [this](bool on) {
             panel->Set(kMe2Protect, 5, on ? 1 : 0);
             RunFields(2);
         },
         "register 5 is protected or could not be written"},
        {"a read-only drive", [](bool on) { ASSERT_EQ(os::driveReadOnlySet("/flash3", on), os::OK); },
         "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.stand(true);
        panel->Forget();
        // Registers 0 to 9 with overwrite: only 5 holds anything.
        panel->Event(kCopyFromTo, 1, 0xB0, 0xB0, kMe2Memo.cd, kMe2Memo.co, 1, 0);
        RunFields(2);
        const std::vector<test::Message> answers = panel->Heard(kCopyFromTo);
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_THAT(answers.front().value, ElementsAre(1, 0xB0, 0xB0, 2, kMemoCo, 1, 0));
        const auto dialog = panel->Await({kWarningTarget, WarningKeyword::WarningDialog}, 100);
        ASSERT_TRUE(dialog);
        const std::string text(dialog->value.begin(), dialog->value.end());
        EXPECT_THAT(text, testing::HasSubstr("Copy failed"));
        EXPECT_THAT(text, testing::HasSubstr("1 of the registers were not copied (register 5 to 5)"));
        EXPECT_THAT(text, testing::HasSubstr(c.reason));
        ExpectError("Copy from memory 01 0e to memory 02 0e: register 5 to 5 not copied");
        TakeErrors();
        c.stand(false);
        EXPECT_TRUE(ReadFile("/flash3/tmem_me2/reg.5") == five) << "the register as it was";
    }

    // Skipped copies only: the answer and no dialog.
    panel->Forget();
    panel->Event(kCopyFromTo, 1, 0xB0, 0xB0, kMe2Memo.cd, kMe2Memo.co, 0, 0);
    RunFields(2);
    EXPECT_TRUE(panel->HasHeard(kCopyFromTo));
    EXPECT_FALSE(panel->HasHeard({kWarningTarget, WarningKeyword::WarningDialog}));
}

TEST(MemoClipboard, ATrackframeCutAndPastedKeepsItsSlice)
{
    CMemoClipboard clipboard(nullptr);
    const std::uint8_t slice[] = {7, 8};
    ASSERT_TRUE(clipboard.Cut(new CSeqTrackframe(nullptr, 1, 10, _TCmdDestObj{1, 0x20}, 4, slice, 2), 0));

    CSeqStartEndSymbol start(nullptr, PLAY_FORWARD);
    CSeqStartEndSymbol end(nullptr, PLAY_REVERSE);
    start.Append(&end, 0);
    EXPECT_EQ(clipboard.Paste(&end, 0), 1);
    std::unique_ptr<CSequenceObject> pasted(start.GetNextObject(0));
    ASSERT_NE(pasted.get(), &end);
    pasted->Remove();
    const auto* frame = dynamic_cast<const CSeqTrackframe*>(pasted.get());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetKeyframeDataSize(), 2);
    EXPECT_EQ(frame->GetKeyframeData()[0], 7);
    EXPECT_EQ(frame->GetKeyframeData()[1], 8);
}

// An element cut while play stood in it keeps its play state in the clipboard; what is pasted from it has
// yet to run, so play that meets it prepares it first.
TEST(MemoClipboard, WhatIsPastedHasNotRunWhateverThePlayStateOfWhatWasCut)
{
    CMemoClipboard clipboard(nullptr);
    const std::uint8_t slice[] = {7, 8};
    auto* const cut = new CSeqTrackframe(nullptr, 1, 10, _TCmdDestObj{1, 0x20}, 4, slice, 2);
    cut->SetState(CSequenceObject::EXECUTING);
    ASSERT_TRUE(clipboard.Cut(cut, 0));

    CSeqStartEndSymbol start(nullptr, PLAY_FORWARD);
    CSeqStartEndSymbol end(nullptr, PLAY_REVERSE);
    start.Append(&end, 0);
    EXPECT_EQ(clipboard.Paste(&end, 0), 1);
    std::unique_ptr<CSequenceObject> pasted(start.GetNextObject(0));
    ASSERT_NE(pasted.get(), &end);
    pasted->Remove();
    EXPECT_TRUE(pasted->Stopped());
    EXPECT_TRUE(cut->Executing()) << "the clipboard's own element is left as it was";
}

}  // namespace
}  // namespace mixer::test_memo
