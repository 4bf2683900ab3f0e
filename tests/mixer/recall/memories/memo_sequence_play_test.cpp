// A memory's sequence played by a panel: its elements in order, waits, loops and triggers, tape steps, undo
// and changes of the register list during the play, and an application load over a play or an edit.
#include "memo_edit_fixture.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "platform/io/driver.h"
#include "support/mixer/command_trigger.h"

#include <cerrno>

namespace mixer::test_memo {
namespace {

constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
constexpr Target kTapeMotion{kMe1Memo, VtrKeyword::Tmc};

// Register 5 of ME1 holds a sequence: its keyframe, a wait of 10 frames, a loop of 3 around a command
// trigger, a wait for the user and a last command trigger.
class MemoSequenceTest : public MemoEditTest
{
protected:
    void SetUp() override
    {
        MemoEditTest::SetUp();
        Edit();
        InsertBeforeEnd(test::Pack(SeqObjKind::WaitTime, test::U32(10)));
        // A loop begin comes with its end, and the cursor stands on that end: the trigger goes inside.
        InsertBeforeEnd(test::Pack(SeqObjKind::LoopBegin, 3));
        InsertAtCursor(Trigger('G'));
        InsertBeforeEnd(test::Pack(SeqObjKind::WaitUser));
        InsertBeforeEnd(Trigger('D'));
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear,
                                                      SeqObjKind::Keyframe, SeqObjKind::WaitTime,
                                                      SeqObjKind::LoopBegin, SeqObjKind::TriggerCommand,
                                                      SeqObjKind::LoopEnd, SeqObjKind::WaitUser,
                                                      SeqObjKind::TriggerCommand, SeqObjKind::SequenceEnd}));
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Forget();
    }

    // An insert goes before the element under the edit cursor.
    void InsertBeforeEnd(const Bytes& element)
    {
        const std::uint16_t end = IndexOfKind(SeqObjKind::SequenceEnd);
        panel->Set(kCursorIndex, end);
        RunFields(2);
        panel->Event(kElement, end, kInsert, element);
        RunFields(2);
    }

    void InsertAtCursor(const Bytes& element)
    {
        panel->Event(kElement, Record().seqObjectIndex.Get(), kInsert, element);
        RunFields(2);
    }

    Bytes Trigger(char mark) const { return test::TriggerTo(*panel, mark); }
    std::string Triggered() const { return test::TriggeredAt(*panel); }

    std::uint8_t ProgramSource() { return panel->Read<Bytes>(kProgram).front(); }

    // Two snapshots of different sources, in registers 9 and 8.
    void StoreNineAndEight()
    {
        for (const auto& [program, reg] : {std::pair{4, 9}, std::pair{6, 8}}) {
            panel->Set(kProgram, program);
            RunFields(2);
            panel->Event(kStore, reg, 0xFE, 0xFF);
            RunFields(2);
        }
    }

    // Register 5 played by the tape motion: the track that plays, or null where the play did not start.
    const CSequence* PlayFive()
    {
        Preset(5);
        panel->Set(kTapeMotion, VTRCTL_PLAY);
        RunFields(2);
        EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
        panel->Forget();
        return Record().operationMode == OP_MODE_CUT ? memo->Player()->GetCurrentTrack() : nullptr;
    }
};

TEST_F(MemoSequenceTest, ATapeMotionPlayRunsTheElementsInOrderAndAUserWaitHoldsItUntilAContinue)
{
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(2);
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
    EXPECT_EQ(Record().vtrCtl.tmcState, VTRCTL_PLAY);
    EXPECT_EQ(ProgramSource(), 5) << "the keyframe";
    EXPECT_EQ(Triggered(), "") << "the wait of 10 frames";
    RunFields(16);
    EXPECT_EQ(Triggered(), "");
    RunFields(10);
    EXPECT_EQ(Triggered(), "GGG") << "the loop of 3";
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
    EXPECT_EQ(panel->Feedback<Bytes>(kPause).front(), WAIT_USER);
    RunFields(50);
    EXPECT_EQ(Triggered(), "GGG") << "held by the user wait";

    panel->Set(kPause, WAIT_CONTINUE);
    RunFields(4);
    EXPECT_EQ(Triggered(), "GGGD");
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_RUNNING);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the end of the sequence ends the play";
    EXPECT_EQ(Record().vtrCtl.tmcState, VTRCTL_STOP);
}

// A wait for a GPI that the frame does not have is not passed over: it holds play, is read as a wait for that
// input, and a continue lets play go on.
TEST_F(MemoSequenceTest, AWaitForAGpiThatTheFrameDoesNotHaveHoldsPlayUntilAContinue)
{
    constexpr std::uint8_t kMissingGpi = 0x40;
    Edit();
    InsertBeforeEnd(test::Pack(SeqObjKind::WaitGpi, test::U16(kMissingGpi)));
    InsertBeforeEnd(Trigger('E'));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    panel->Forget();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(30);
    ASSERT_EQ(Record().waitForWhat, WAIT_USER);
    panel->Set(kPause, WAIT_CONTINUE);
    RunFields(4);
    ASSERT_EQ(Triggered(), "GGGD");

    EXPECT_EQ(Record().waitForWhat, WAIT_GPI);
    EXPECT_EQ(panel->Read<Bytes>(kPause), (Bytes{WAIT_GPI, 0, 0, 0, 0, kMissingGpi}));
    RunFields(100);
    EXPECT_EQ(Triggered(), "GGGD") << "held by the wait";
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT);

    panel->Set(kPause, WAIT_CONTINUE);
    RunFields(4);
    EXPECT_EQ(Triggered(), "GGGDE");
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the end of the sequence ends the play";
}

// A make-memo trigger goes to the panel that started the play, also when it started it as a tape.
TEST_F(MemoSequenceTest, AMakeMemoTriggerReachesThePanelThatStartedATapePlay)
{
    constexpr Target kMakeMemo{0x21, 2, 19};
    panel->Set(kSelect, 1, 5);
    RunFields(2);
    Edit();
    InsertBeforeEnd(test::Pack(SeqObjKind::TriggerMakeMemo, test::U16(0x2A)));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    panel->Forget();

    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(30);
    panel->Set(kPause, WAIT_CONTINUE);
    RunFields(4);
    ASSERT_EQ(Triggered(), "GGGD");
    const std::vector<test::Message> heard = panel->Heard(kMakeMemo);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard.front().argClass, test::ArgClass::Event);
    EXPECT_EQ(heard.front().value, Bytes{0x2A});
}

// A register deleted while another one plays leaves the play alone.
TEST_F(MemoSequenceTest, ADeleteOfAnotherRegisterDuringPlayLeavesThePlay)
{
    constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
    panel->Event(kStore, 9, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    panel->Event(kDelete, 9);
    RunFields(26);
    EXPECT_EQ(memo->GetRegisterType(9), REG_TYPE_EMPTY);
    EXPECT_EQ(Triggered(), "GGG");
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
}

// What a panel does to the register list while the program register plays leaves the play alone: the player
// holds its register's timeline, and reading the register again under it would start the track anew.
TEST_F(MemoSequenceTest, RegisterListChangesDuringPlayLeaveThePlay)
{
    constexpr Target kCopyRegister{kMe1Memo, MemoKeyword::Copy};
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    constexpr Target kRename{kMe1Memo, MemoKeyword::Rename};
    struct Row
    {
        const char* what;
        std::function<void()> act;
    };
    const Row rows[] = {
        {"a copy of the playing register", [&] { panel->Event(kCopyRegister, 5, 9); }},
        {"a reassign of two others", [&] { panel->Event(kReassign, 8, 9); }},
        {"a rename of the playing register", [&] { panel->Event(kRename, 5, "PLAY"); }},
        {"an undo of the store over the playing register", [&] { panel->Event(kUndoEdit); }},
        {"a copy onto the playing register, last as it makes a snapshot of it",
         [&] { panel->Event(kCopyRegister, 8, 5); }},
    };
    panel->Set(kProgram, 4);
    RunFields(2);
    panel->Event(kStore, 8, 0xFE, 0xFF);
    RunFields(2);
    // A store over the sequence, taken back: the undo of the store restores the sequence again when asked.
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kUndoEdit);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
        RunFields(2);
        panel->Forget();
        panel->Set(kTapeMotion, VTRCTL_PLAY);
        RunFields(2);
        ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
        RunFields(14);
        ASSERT_EQ(Triggered(), "");
        row.act();
        RunFields(12);
        EXPECT_EQ(Triggered(), "GGG") << "the play goes on from where it stood";
        EXPECT_EQ(Record().waitForWhat, WAIT_USER);
        EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
    }
}

// The playing register deleted, or moved to a free number, leaves the play running to its end, as the
// player holds the sequence.
TEST_F(MemoSequenceTest, ThePlayingRegisterGoneFromTheListPlaysToItsEnd)
{
    constexpr Target kDeleteRegister{kMe1Memo, MemoKeyword::Delete};
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    struct Round
    {
        std::function<void()> act;
        std::function<void()> undo;
    };
    const Round rounds[] = {
        {[&] { panel->Event(kDeleteRegister, 5); }, [&] { panel->Event(kUndoEdit); }},
        {[&] { panel->Event(kReassign, 5, 9); }, [&] { panel->Event(kReassign, 9, 5); }},
    };
    for (const Round& round : rounds) {
        panel->Set(kTapeMotion, VTRCTL_PLAY);
        RunFields(14);
        ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
        round.act();
        RunFields(12);
        EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_EMPTY);
        EXPECT_EQ(Triggered(), "GGG") << "the play goes on";
        EXPECT_EQ(Record().waitForWhat, WAIT_USER);
        panel->Set(kPause, WAIT_CONTINUE);
        RunFields(4);
        EXPECT_EQ(Triggered(), "GGGD");
        EXPECT_EQ(Record().operationMode, OP_MODE_STOP);

        round.undo();
        RunFields(2);
        ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
        panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
        RunFields(2);
        panel->Forget();
    }
}

// A drive that takes a few ticks for each write, the RAM device unless named; taken away however the test
// ends, since the drive's slowness outlasts the frame.
class SlowDrive
{
public:
    static constexpr int kTicksAWrite = 2;
    explicit SlowDrive(const char* drive = "/appram") : m_drive(drive)
    {
        EXPECT_EQ(os::driveWriteTicksSet(m_drive, kTicksAWrite), os::OK);
    }
    ~SlowDrive() { os::driveWriteTicksSet(m_drive, 0); }
    SlowDrive(const SlowDrive&) = delete;
    SlowDrive& operator=(const SlowDrive&) = delete;

private:
    const char* m_drive;
};

// A rebuild of the register list makes each register's copy on the RAM device again with the lock given up.
// On a drive so slow that the copies take several fields, the playing register moves on in every one of
// them, and whoever reads a copy meanwhile finds it whole: the old one, or the new one once it is in place.
TEST_F(MemoSequenceTest, ARebuildOfTheListWhoseCopiesTakeFieldsLeavesThePlayMovingInEach)
{
    constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
    constexpr const char* kCopy = "/appram/tmem_me1/reg.9";
    constexpr int kTicksAWrite = SlowDrive::kTicksAWrite;
    StoreNineAndEight();
    const std::string old = ReadFile(kCopy);
    ASSERT_FALSE(old.empty());
    // Changed behind the frame, as a file server would: the rebuild makes its copy anew.
    const std::string replaced = ReadFile("/flash3/tmem_me1/reg.8");
    WriteFile("/flash3/tmem_me1/reg.9", replaced);
    ASSERT_NE(replaced, old);
    const CSequence* const played = PlayFive();
    ASSERT_NE(played, nullptr);

    const SlowDrive slow;
    panel->Event(kInitList, 0xFF);
    int fields = 0;
    std::int32_t before = played->CursorTimeFields();
    while (!panel->HasHeard(kInitList) && fields < 100) {
        RunFields(1);
        ++fields;
        const std::int32_t now = played->CursorTimeFields();
        EXPECT_GT(now, before) << "the play stood still in field " << fields << " of the rebuild";
        before = now;
        const std::string seen = ReadFile(kCopy);
        EXPECT_TRUE(seen == old || seen == replaced)
            << "field " << fields << ": the copy reads " << seen.size() << " bytes, neither copy whole";
    }
    ASSERT_TRUE(panel->HasHeard(kInitList));
    EXPECT_GE(fields, 3 * kTicksAWrite) << "each of the three copies takes the drive's time";
    EXPECT_TRUE(ReadFile(kCopy) == replaced) << "the copy made anew";
    EXPECT_FALSE(os::fileExists("/appram/tmem_me1/reg.9.part"));
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
    EXPECT_EQ(Triggered(), "") << "still in the wait of 10 frames";
}

// A reassign that swaps two registers makes both copies on the RAM device anew with the lock given up: on a
// drive so slow that the copies take fields, the playing register moves on in every one of them.
TEST_F(MemoSequenceTest, AReassignWhoseCopiesTakeFieldsLeavesThePlayMovingInEach)
{
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    const auto file = [](const char* device, int reg) {
        return std::string(device) + "/tmem_me1/reg." + std::to_string(reg);
    };
    StoreNineAndEight();
    const std::string nine = ReadFile(file("/flash3", 9));
    const std::string eight = ReadFile(file("/flash3", 8));
    ASSERT_NE(nine, eight);
    const CSequence* const played = PlayFive();
    ASSERT_NE(played, nullptr);

    const SlowDrive slow;
    panel->Event(kReassign, 9, 8);
    int fields = 0;
    std::int32_t before = played->CursorTimeFields();
    for (; fields < 2 || (CFieldSlices::Busy() && fields < 100); ++fields) {
        RunFields(1);
        const std::int32_t now = played->CursorTimeFields();
        EXPECT_GT(now, before) << "the play stood still in field " << fields + 1 << " of the reassign";
        before = now;
    }
    EXPECT_GE(fields, 2 * SlowDrive::kTicksAWrite) << "each of the two copies takes the drive's time";
    EXPECT_EQ(ReadFile(file("/flash3", 8)), nine);
    EXPECT_EQ(ReadFile(file("/flash3", 9)), eight);
    EXPECT_EQ(ReadFile(file("/appram", 8)), nine) << "the copies made anew";
    EXPECT_EQ(ReadFile(file("/appram", 9)), eight);
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
    EXPECT_EQ(Triggered(), "") << "still in the wait of 10 frames";
}

// A drive that is slow to take a file, as a busy RAM device is: the task that opens it waits a few fields,
// and then finds no room there.
struct SlowFile : os::DEV_HDR
{
    static constexpr int kFields = 6;
    static os::Arg Open(os::DEV_HDR*, const char*, int, int)
    {
        os::taskDelay(kFields);
        return static_cast<os::Arg>(os::failWith(ENOSPC));
    }
};

// A register given new names, protected or copied onto while another one plays has its file written again
// and its copy on the RAM device made anew; the play goes on meanwhile, however long the drive takes. Each
// file is put in place whole, so a field that reads the register in between reads the old one or the new.
TEST_F(MemoSequenceTest, AnotherRegisterChangedDuringPlayLetsThePlayGoOnWhileTheDriveTakesItsFiles)
{
    constexpr Target kRename{kMe1Memo, MemoKeyword::Rename};
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kCopyRegister{kMe1Memo, MemoKeyword::Copy};
    constexpr const char* kCopyOf9 = "/appram/tmem_me1/reg.9.part";
    constexpr const char* kCopyOf12 = "/appram/tmem_me1/reg.12.part";
    constexpr const char* kFileOf12 = "/flash3/tmem_me1/~reg.12";
    constexpr const char* kFileOf9 = "/flash3/tmem_me1/~reg.9";
    const std::string kRefused = ": No space left on device";
    struct Row
    {
        const char* what;
        const char* slow;  // the file that the drive is slow to take, and then refuses
        std::function<void()> act;
        std::vector<std::string> errors;  // what the error log then says, in part
    };
    const Row rows[] = {
        {"a rename", kCopyOf9, [&] { panel->Event(kRename, 9, "NINE"); }, {"reg.9" + kRefused}},
        {"a protect", kCopyOf9, [&] { panel->Set(kProtect, 9, 1); }, {"reg.9" + kRefused}},
        {"an unprotect", kCopyOf9, [&] { panel->Set(kProtect, 9, 0); }, {"reg.9" + kRefused}},
        {"a copy onto another register, whose copy on the RAM device is made once, with its names",
         kCopyOf12,
         [&] { panel->Event(kCopyRegister, 9, 12); },
         {"reg.12" + kRefused}},
        {"a copy onto another register, whose file the drive refuses",
         kFileOf12,
         [&] { panel->Event(kCopyRegister, 9, 12); },
         {"Copy register 9 to 12 failed"}},
        {"a rename whose file the drive refuses, which keeps the register's names",
         kFileOf9,
         [&] { panel->Event(kRename, 9, "LOST"); },
         {"in CMemo::RenameFile", "Rename register 9 failed"}},
    };
    panel->Event(kStore, 9, 0xFE, 0xFF);
    RunFields(2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
        RunFields(2);
        panel->Set(kTapeMotion, VTRCTL_PLAY);
        RunFields(2);
        ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
        const CSequence* const played = memo->Player()->GetCurrentTrack();
        ASSERT_NE(played, nullptr);

        SlowFile slow;
        const int driver =
            os::iosDrvInstall(nullptr, nullptr, SlowFile::Open, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(os::iosDevAdd(&slow, row.slow, driver), os::OK);
        row.act();
        int moved = 0;
        int fields = 0;
        for (; fields < 4 * SlowFile::kFields && (fields < SlowFile::kFields || CFieldSlices::Busy());
             ++fields) {
            // Looked at without the lock, which the test's task would take only once the request is done.
            const std::int32_t before = played->CursorTimeFields();
            RunFields(1);
            moved += played->CursorTimeFields() != before ? 1 : 0;
        }
        RunFields(2);
        os::iosDrvRemove(driver, true);
        EXPECT_GE(moved, fields - 1) << "fields of play while the drive took the files, of " << fields;
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_EQ(errors.size(), row.errors.size()) << ::testing::PrintToString(errors);
        for (std::size_t n = 0; n < errors.size(); ++n) {
            EXPECT_THAT(errors[n], ::testing::HasSubstr(row.errors[n]));
        }
        EXPECT_EQ(Record().operationMode, OP_MODE_CUT) << "the play goes on";
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
    }
    const TRegisterListEntry* const renamed = memo->RegisterListEntry(9);
    ASSERT_NE(renamed, nullptr);
    EXPECT_STREQ(renamed->longName.data(), "NINE");
    EXPECT_EQ(renamed->protection, 0);
    EXPECT_EQ(memo->GetRegisterType(12), REG_TYPE_SNAPSHOT) << "the copy that the drive took";
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.12").size(), ReadFile("/flash3/tmem_me1/reg.9").size());
    EXPECT_NE(ReadFile("/flash3/tmem_me1/reg.9").find("NINE"), std::string::npos)
        << "the file keeps its names";
    EXPECT_FALSE(os::fileExists(kFileOf9)) << "no half-written file is left";
}

// Where a register file of the newest version keeps its protection count.
constexpr std::size_t kProtectionAt = 114;

// The file that a whole write of a register's object gives: `before`, the file as it stood, read as the
// object that it holds, named as the list now names `reg`, and written again over itself, unprotected first
// where a copy unprotects it. Its time of writing is taken from `written`, which it is compared with.
std::string WholeRewrite(CMemo& memo, const std::string& before, std::uint8_t reg, bool unprotect,
                         const std::string& written)
{
    constexpr const char* kScratch = "/flash3/whole_rewrite";
    constexpr std::size_t kCreatedAt = 66;
    constexpr std::size_t kCreatedSize = 36;
    std::string source = before;
    if (unprotect && source.size() > kProtectionAt) {
        source[kProtectionAt] = 0;
    }
    test::PlatformTest::WriteFile(kScratch, source);
    test::FrameTest::Locked([&] {
        std::unique_ptr<CMemoObject> object;
        {
            CInputStreamMemo reader(&memo, kScratch);
            object.reset(reader.Read());
        }
        ASSERT_NE(object, nullptr);
        const TRegisterListEntry* const entry = memo.RegisterListEntry(reg);
        ASSERT_NE(entry, nullptr);
        object->SetNames(entry->shortName.data(), entry->normalName.data(), entry->longName.data(),
                         entry->text.data());
        COutputStreamMemo writer(&memo, kScratch, kMemoFileBuffer, 1);
        writer.Write(*object);
        EXPECT_EQ(writer.Close(), 0);
    });
    std::string whole = test::PlatformTest::ReadFile(kScratch);
    os::remove(kScratch);
    if (whole.size() >= kCreatedAt + kCreatedSize && written.size() >= kCreatedAt + kCreatedSize) {
        whole.replace(kCreatedAt, kCreatedSize, written, kCreatedAt, kCreatedSize);
    }
    return whole;
}

// A rename, a copy and the undo of a delete write a register's file anew while the bank plays another. Of a
// file of the newest version only the head is made under the lock and the drive copies the record behind it,
// so a long register leaves the play moving in every field; an older file is read and written whole. Either
// way the register's file is the one that a whole write of its object gives, for every kind of register. A
// protect changes its count alone, and only the head's bytes, whatever its version.
TEST_F(MemoSequenceTest, ARenameOrCopyOfALongRegisterLetsThePlayGoOnAndWritesTheFileAsAWholeWriteWould)
{
    constexpr Target kRename{kMe1Memo, MemoKeyword::Rename};
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    constexpr Target kCopyRegister{kMe1Memo, MemoKeyword::Copy};
    constexpr Target kDeleteRegister{kMe1Memo, MemoKeyword::Delete};
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
    constexpr std::uint8_t kPlayed = 7;
    constexpr std::uint8_t kSnapshot = 8;
    constexpr std::uint8_t kLong = 9;
    constexpr std::uint8_t kTimeline = 10;
    constexpr std::uint8_t kOlder = 11;
    constexpr std::uint8_t kCopyTo = 12;
    constexpr int kPlayedPairs = 40;
    constexpr int kLongPairs = 1500;
    const auto path = [](std::uint8_t reg) { return "/flash3/tmem_me1/reg." + std::to_string(reg); };

    // A track of `pairs` transitions of 10 frames, each into a keyframe of the bank as it stands.
    const auto writeTrack = [&](std::uint8_t reg, int pairs) {
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
        Preset(reg);
        Edit();
        Locked([&] {
            CSeqKeyframe look(memo, std::uint16_t{1}, std::uint32_t{0});
            memo->Store({0xFE, 0xFF}, &look, 1);
            CMemoClipboard* const clipboard = memo->Clipboard(0);
            clipboard->Purge();
            for (int pair = 0; pair < pairs; ++pair) {
                clipboard->Cut(new CSeqTransition(memo, 10), 2 * pair);
                clipboard->Cut(new CSeqKeyframe(look), 2 * pair + 1);
            }
        });
        panel->Event(kElement, static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1), kPaste, 0);
        RunFields(2);
        panel->Set(kOperation, OP_MODE_STOP);
        for (int fields = 0; fields < 2 || (CFieldSlices::Busy() && fields < 1000); ++fields) {
            RunFields(1);
        }
        ASSERT_EQ(memo->GetRegisterType(reg), REG_TYPE_SEQUENCE);
    };
    writeTrack(kPlayed, kPlayedPairs);
    writeTrack(kLong, kLongPairs);
    ASSERT_GT(ReadFile(path(kLong)).size(), 100'000u);
    panel->Event(kStore, kSnapshot, 0xFE, 0xFF);
    RunFields(2);
    // A timeline of no tracks is no basic one: its register holds a timeline's record.
    Locked([&] {
        CAdvancedTimeline timeline(memo, 0, "EDIT", 0xFFFFFFFF, "ME1_MEMO");
        CMixDescrNode* const reference = timeline.GetAtlNode().NthChild(0);
        reference->DetachTimeline();
        timeline.GetAtlNode().RemoveFromSubtree(reference);
        CMixDescrNode::DeleteTree(reference);
        timeline.ConsolidateTracks();
        timeline.SetNames("TL", "TIMELINE", "A TIMELINE", "");
        ASSERT_EQ(timeline.Type(), REG_TYPE_TIMELINE);
        COutputStreamMemo writer(memo, path(kTimeline).c_str(), kMemoFileBuffer, 1);
        writer.Write(timeline);
        ASSERT_EQ(writer.Close(), 0);
    });
    // The same timeline in a file of the version before, which its record reads alike.
    std::string older = ReadFile(path(kTimeline));
    const std::size_t version = older.find("VERSION: 1.4");
    ASSERT_NE(version, std::string::npos);
    older.replace(version, 12, "VERSION: 1.3");
    WriteFile(path(kOlder), older);
    panel->Event(kInitList, 0xFF);
    RunFields(4);
    ASSERT_EQ(memo->GetRegisterType(kTimeline), REG_TYPE_TIMELINE);
    ASSERT_EQ(memo->GetRegisterType(kOlder), REG_TYPE_TIMELINE);

    Preset(kPlayed);
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    for (int fields = 0; fields < 4 || (CFieldSlices::Busy() && fields < 1000); ++fields) {
        RunFields(1);
    }
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    const CSequence* const played = memo->Player()->GetCurrentTrack();
    ASSERT_NE(played, nullptr);
    panel->Forget();

    struct Row
    {
        std::uint8_t from;
        const char* what;
        std::uint8_t written;  // the register whose file the row writes
        bool unprotect;        // a copy loses the source's protection
    };
    const Row rows[] = {
        {kLong, "a protect", kLong, false},
        // A copy of a protected register is not protected.
        {kLong, "a copy", kCopyTo, true},
        {kLong, "an unprotect", kLong, false},
        {kLong, "a rename", kLong, false},
        {kLong, "a name of one kind", kLong, false},
        {kLong, "a copy", kCopyTo, true},
        {kLong, "the undo of a delete", kCopyTo, false},
        {kSnapshot, "a rename", kSnapshot, false},
        {kSnapshot, "a copy", kCopyTo, true},
        {kTimeline, "a rename", kTimeline, false},
        {kTimeline, "a copy", kCopyTo, true},
        // The older file first copied, then renamed: either makes a file of the newest version.
        {kOlder, "a copy", kCopyTo, true},
        {kOlder, "a rename", kOlder, false},
    };
    // The drive's own time goes by with the lock given up.
    const SlowDrive slow("/flash3");
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " of register " + std::to_string(row.from));
        const std::string name = "NEW" + std::to_string(++round);
        const std::string what = row.what;
        // What the register's file is built from: the source, or the copy that the delete took.
        std::string before = ReadFile(path(row.from));
        std::function<void()> act;
        if (what == "a rename") {
            act = [&] { panel->Event(kRename, row.from, name); };
        } else if (what == "a name of one kind") {
            act = [&] { panel->Set(kName, row.from, LONG_NAME, name); };
        } else if (what == "a copy") {
            act = [&] { panel->Event(kCopyRegister, row.from, kCopyTo); };
        } else if (what == "a protect" || what == "an unprotect") {
            act = [&] { panel->Set(kProtect, row.from, what == "a protect" ? 1 : 0); };
        } else {
            panel->Event(kCopyRegister, row.from, kCopyTo);
            RunFields(2);
            while (CFieldSlices::Busy()) {
                RunFields(1);
            }
            before = ReadFile(path(kCopyTo));
            panel->Event(kDeleteRegister, kCopyTo);
            RunFields(2);
            ASSERT_EQ(memo->GetRegisterType(kCopyTo), REG_TYPE_EMPTY);
            act = [&] { panel->Event(kUndoEdit); };
        }
        panel->Forget();
        act();
        int fields = 0;
        int stood = 0;
        for (; fields < 2 || CFieldSlices::Busy(); ++fields) {
            ASSERT_LT(fields, 200) << "the request never ended";
            const std::int32_t at = played->CursorTimeFields();
            RunFields(1);
            stood += played->CursorTimeFields() == at ? 1 : 0;
        }
        RunFields(2);
        // An older file is read and written whole, and its writer's drive work holds the play.
        if (row.from != kOlder) {
            EXPECT_EQ(stood, 0) << "fields in which the play stood still, of " << fields;
        }
        ASSERT_EQ(Record().operationMode, OP_MODE_CUT) << "the play goes on";
        const std::string written = ReadFile(path(row.written));
        EXPECT_NE(memo->GetRegisterType(row.written), REG_TYPE_EMPTY);
        if (what == "a protect" || what == "an unprotect") {
            // The count is all that changes.
            std::string counted = before;
            counted.at(kProtectionAt) = what == "a protect" ? 1 : 0;
            EXPECT_TRUE(written == counted) << written.size() << " bytes, unlike the file with its new count";
        } else {
            EXPECT_TRUE(written == WholeRewrite(*memo, before, row.written, row.unprotect, written))
                << written.size() << " bytes, unlike the whole write's";
        }
        EXPECT_EQ(memo->RegisterListEntry(row.written)->protection, what == "a protect" ? 1 : 0);
        EXPECT_EQ(memo->RegisterListEntry(row.written)->size.Get(), written.size()) << "the list's size";
        EXPECT_EQ(ReadFile("/appram/tmem_me1/reg." + std::to_string(row.written)), written)
            << "the copy on the RAM device";
        EXPECT_EQ(written.find("VERSION: 1.4"), version) << "the newest version";
    }
    EXPECT_STREQ(memo->RegisterListEntry(kLong)->longName.data(), "NEW5");
    EXPECT_STREQ(memo->RegisterListEntry(kLong)->shortName.data(), "NEW4")
        << "a name of one kind keeps the others";
}

// A reset register recalled during a play goes to the objects at once, and the play goes on.
TEST_F(MemoSequenceTest, AResetRecallDuringPlayLeavesThePlay)
{
    constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
    constexpr std::uint8_t kReset = 224;
    panel->Set(kProgram, 4);
    RunFields(2);
    panel->Event(kStore, kReset, kMe1Memo.cd, 0xFF);
    RunFields(2);
    panel->Set(kProgram, 3);
    RunFields(2);
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(14);
    ASSERT_EQ(ProgramSource(), 5);
    panel->Event(kRecall, kReset, 0xFE, 0xFF);
    RunFields(2);
    EXPECT_EQ(ProgramSource(), 4) << "the reset register";
    RunFields(10);
    EXPECT_EQ(Triggered(), "GGG") << "the play goes on";
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
}

// The tape steps of the device part move the memory one field at a time, back as well as forward, and each
// step shows its field at once.
TEST_F(MemoSequenceTest, TapeStepsMoveOneFieldEachWayAndShowIt)
{
    const auto tapeFields = [&] { return TBinaryTime(Record().vtrCtl.tc).Fields(); };
    for (int step = 1; step <= 3; ++step) {
        panel->Set(kTapeMotion, VTRCTL_STEP_FORWARD);
        RunFields(2);
        EXPECT_EQ(tapeFields(), static_cast<std::uint32_t>(step));
    }
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
    panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
    RunFields(2);
    EXPECT_EQ(tapeFields(), 2U);
    EXPECT_EQ(Record().cursorTimecode.Fields(), 2U) << "the cursor time says the same";
    RunFields(10);
    EXPECT_EQ(tapeFields(), 2U) << "a step holds";
}

// An undo during a play stops it and brings back the state that the play replaced.
TEST_F(MemoSequenceTest, AnUndoDuringPlayStopsItAndBringsBackTheStateBeforeIt)
{
    constexpr Target kUndo{kMe1Memo, MemoKeyword::Undo};
    panel->Set({kMe1Memo, MemoKeyword::UndoEnable}, 1);
    RunFields(2);
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(14);
    ASSERT_EQ(ProgramSource(), 5);
    panel->Event(kUndo);
    RunFields(4);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(ProgramSource(), 3) << "the state before the play";
    RunFields(30);
    EXPECT_EQ(Triggered(), "") << "stopped";
}

// A state put back while the memory plays leaves it as the state says, stopped, and a later play runs as
// before.
TEST_F(MemoSequenceTest, AStatePutBackDuringPlayStopsThePlay)
{
    const std::optional<std::string> state = test::TftpPeer().Get("/state_mf.bin");
    ASSERT_TRUE(state.has_value());
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(20);
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    ASSERT_TRUE(test::TftpPeer().Put("/state_mf.bin", *state));
    RunFields(10);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Triggered(), "") << "nothing plays on";
    EXPECT_EQ(ProgramSource(), 3);

    panel->Forget();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(26);
    EXPECT_EQ(ProgramSource(), 5);
    EXPECT_EQ(Triggered(), "GGG");
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
}

// A state kept while the memory played is put back stopped: it holds no place to go on from, and a memory
// left showing the play would answer no continue. A later play runs as before.
TEST_F(MemoSequenceTest, AStateKeptDuringAPlayIsPutBackStopped)
{
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(30);
    ASSERT_EQ(Triggered(), "GGG");
    const std::optional<std::string> state = test::TftpPeer().Get("/state_mf.bin");
    ASSERT_TRUE(state.has_value());
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(4);
    ASSERT_TRUE(test::TftpPeer().Put("/state_mf.bin", *state));
    RunFields(10);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Record().vtrCtl.tmcState, VTRCTL_STOP);
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_RUNNING);

    panel->Forget();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(28);
    EXPECT_EQ(Triggered(), "GGG");
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
}

// An auto run plays the whole track in the auto time, under tape control: the waits and triggers act, each at
// its share of the run.
TEST_F(MemoSequenceTest, InAutoARunWithAnEndPlaysItsWaitsAndTriggersInTheAutoTimeAndStops)
{
    constexpr Target kAutoTime{kMe1Memo, MemoKeyword::AutoTime};
    panel->Set(kAutoTime, std::uint16_t{50});
    RunFields(2);
    panel->Set(kOperation, OP_MODE_AUTO);
    RunFields(2);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "a wait for the user leaves the run without an end";
    EXPECT_EQ(ProgramSource(), 3);

    Edit();
    panel->Event(kElement, IndexOfKind(SeqObjKind::WaitUser), kDelete);
    RunFields(2);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    panel->Forget();
    panel->Set(kOperation, OP_MODE_AUTO);
    RunFields(4);
    EXPECT_EQ(Record().operationMode, OP_MODE_AUTO);
    EXPECT_EQ(Record().vtrCtl.tmcState, VTRCTL_PLAY);
    EXPECT_EQ(ProgramSource(), 5) << "the keyframe";
    // The wait is the only element with a time of its own: it takes the run up to its end.
    EXPECT_EQ(Record().waitForWhat, WAIT_TIME);
    EXPECT_EQ(panel->Feedback<Bytes>(kPause).front(), WAIT_TIME);
    RunFields(80);
    EXPECT_EQ(Triggered(), "");
    EXPECT_EQ(Record().operationMode, OP_MODE_AUTO);
    ASSERT_TRUE(RunUntil([&] { return Record().operationMode == OP_MODE_STOP; }, 30)) << "the run ends";
    EXPECT_EQ(Triggered(), "GGGD");
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_RUNNING);
    EXPECT_EQ(Record().vtrCtl.tmcState, VTRCTL_STOP);
}

// An application loaded from a server while a memory plays or edits.
class MemoApplicationLoadTest : public MemoSequenceTest
{
protected:
    void SetUp() override
    {
        MemoSequenceTest::SetUp();
        server = std::make_unique<test::TftpPeer>();
        panel->Connect();
        panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
                   "show");
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        RunFields(2);
        Store();
    }

    void Store()
    {
        panel->Forget();
        panel->Set({kAppControl, AppControlKeyword::StoreApplication}, panel->Address(), 0);
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::StoreAppliReady}, 3000).has_value());
        // The load asks for the names with a backslash; those that an earlier store turned have no "/" left.
        for (const auto& [name, contents] : std::map(server->files)) {
            if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
                server->files[std::string(name).replace(slash, 1, "\\")] = contents;
            }
        }
        panel->Forget();
    }

    void TearDown() override
    {
        server.reset();
        MemoSequenceTest::TearDown();
    }

    // The answer of an earlier load must not pass for this one's.
    void Load()
    {
        panel->Forget();
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        const auto ready = panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000);
        ASSERT_TRUE(ready.has_value());
        const std::string text(ready->value.begin(), ready->value.end());
        EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    }

    std::unique_ptr<test::TftpPeer> server;
};

// The loaded application's memory stands still: a play stops, and an edit gives way to the register as the
// application brought it. The next play runs as ever.
TEST_F(MemoApplicationLoadTest, ALoadDuringAPlayOrAnEditLeavesTheMemoryStoppedOnTheLoadedRegisters)
{
    const std::string stored = ReadFile("/flash3/tmem_me1/reg.5");
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(14);
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    Load();
    RunFields(30);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Triggered(), "") << "nothing plays on";

    Edit();
    InsertBeforeEnd(test::Pack(SeqObjKind::WaitTime, test::U32(10)));
    Load();
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == stored) << "the register as the application holds it";

    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    panel->Forget();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(28);
    EXPECT_EQ(Triggered(), "GGG");
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
}

// An application stored while the memory edits brings the edit back with the register that it edits. The
// edit ends on that register as the application holds it, though the frame had meanwhile deleted its own.
TEST_F(MemoApplicationLoadTest, AnEditThatTheApplicationKeptEndsOnTheRegisterThatTheApplicationBrought)
{
    Edit();
    const std::vector<std::uint8_t> kinds = Kinds();
    Store();
    panel->Set(kOperation, OP_MODE_CANCEL);
    RunFields(2);
    panel->Event({kMe1Memo, MemoKeyword::Delete}, 5);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_EMPTY);

    Load();
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_EDIT) << "as the application was stored";
    ASSERT_EQ(Record().prstRegisterIndex, 5);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE) << "the edit's end wrote the register back";
    Edit();
    EXPECT_EQ(Kinds(), kinds);
}

// An application stored while the memory played comes back stopped, on the register as the application holds
// it, and plays that as ever.
TEST_F(MemoApplicationLoadTest, APlayThatTheApplicationKeptComesBackStoppedOnTheRegisterThatItBrought)
{
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(30);
    ASSERT_EQ(Triggered(), "GGG");
    Store();
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(4);
    panel->Event({kMe1Memo, MemoKeyword::Delete}, 5);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_EMPTY);

    Load();
    RunFields(2);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Record().vtrCtl.tmcState, VTRCTL_STOP);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    panel->Forget();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    RunFields(28);
    EXPECT_EQ(Triggered(), "GGG");
    EXPECT_EQ(Record().waitForWhat, WAIT_USER);
}

// The undo registers hold what the frame did before the load, not what the application brought: an undo edit
// of an edit that the application kept takes back nothing, and the register that the edit ends on stays
// whole.
TEST_F(MemoApplicationLoadTest, AnUndoEditInAnEditThatTheApplicationKeptLeavesItsTimeline)
{
    Edit();
    const std::vector<std::uint8_t> kinds = Kinds();
    Store();
    panel->Set(kOperation, OP_MODE_CANCEL);
    RunFields(2);

    Load();
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Kinds(), kinds);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    Edit();
    EXPECT_EQ(Kinds(), kinds);
}

}  // namespace
}  // namespace mixer::test_memo
