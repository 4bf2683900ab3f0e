// A memory's registers: store, recall and undo, protection, names, reassignment, copies, refused messages
// and numbers, files of other types, and the modify-all requests over a stored sequence.
#include "memo_fixture.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/keyer/key_state.h"
#include "platform/io/io.h"

#include <algorithm>
#include <fcntl.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mixer::test_memo_object {
namespace {

class MemoRegisterTest : public MemoTest
{
protected:
    static constexpr Target kProgram{1, 1, 1};  // ME1's crossbar, program
    static constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
    static constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
    static constexpr Target kUndo{kMe1Memo, MemoKeyword::Undo};
};

TEST_F(MemoRegisterTest, AStoredBankComesBackWithARecallAndAnUndoTakesItBack)
{
    Record().undoEnable = 1;
    panel->Set(kProgram, 5);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    const TRegisterListEntry* entry = memo->RegisterListEntry(5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(entry->shortName.data(), "SN05");
    EXPECT_GT(entry->size.Get(), 0U);
    EXPECT_EQ(entry->size.Get(), ReadFile("/flash3/tmem_me1/reg.5").size());
    EXPECT_EQ(Record().pgmRegisterIndex, 5);

    panel->Set(kProgram, 3);
    RunFields(2);
    EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 3);
    panel->Event(kRecall, 5, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 5);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);

    panel->Event(kUndo);
    RunFields(4);
    EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 3) << "the bank as it was before the recall";
}

// A register is recalled from its copy on the RAM device. A copy that the device refuses is removed and
// logged, and a recall takes the register's own file where the copy is missing or damaged.
TEST_F(MemoRegisterTest, ARegisterWhoseCopyIsMissingOrDamagedIsRecalledFromItsOwnFile)
{
    ASSERT_EQ(os::driveQuotaSet("/appram", 100), os::OK);
    panel->Set(kProgram, 5);
    RunFields(2);
    panel->Event(kStore, 10, 0xFE, 0xFF);
    RunFields(2);
    ASSERT_EQ(os::driveQuotaSet("/appram", -1), os::OK);
    ExpectError(
        "copy of /flash3/tmem_me1/reg.10 not written to /appram/tmem_me1/reg.10: No space left on device");
    EXPECT_FALSE(os::fileExists("/appram/tmem_me1/reg.10"));
    const std::string stored = ReadFile("/flash3/tmem_me1/reg.10");
    ASSERT_FALSE(stored.empty());

    const struct
    {
        const char* copy;
        std::optional<std::string> contents;
    } cases[] = {{"missing", std::nullopt}, {"damaged", stored.substr(0, stored.size() / 2)}};
    for (const auto& [copy, contents] : cases) {
        SCOPED_TRACE(copy);
        if (contents) {
            WriteFile("/appram/tmem_me1/reg.10", *contents);
        }
        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Event(kRecall, 10, 0xFE, 0xFF);
        RunFields(4);
        EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), 5);
    }
    ExpectError("register 10: its copy /appram/tmem_me1/reg.10 is damaged, /flash3/tmem_me1/reg.10 is read");
}

// Register files changed behind the frame and announced by a rebuild of the list, of every register or of the
// one, are played as the list then names them: a replaced file with its new content, a removed one not at
// all.
TEST_F(MemoRegisterTest, ARegisterIsPlayedAsTheRebuiltListNamesItsFile)
{
    constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
    const struct
    {
        std::uint8_t rebuilt;
        bool removed;
    } kCases[] = {{0xFF, false}, {0xFF, true}, {10, false}, {10, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.removed ? "removed" : "replaced") + ", list rebuilt for " +
                     std::to_string(c.rebuilt));
        for (const auto& [program, reg] : {std::pair{5, 10}, std::pair{6, 11}}) {
            panel->Set(kProgram, program);
            RunFields(2);
            panel->Event(kStore, reg, 0xFE, 0xFF);
            RunFields(2);
        }
        ASSERT_TRUE(os::fileExists("/appram/tmem_me1/reg.10"));
        if (c.removed) {
            ASSERT_EQ(os::remove("/flash3/tmem_me1/reg.10"), os::OK);
        } else {
            WriteFile("/flash3/tmem_me1/reg.10", ReadFile("/flash3/tmem_me1/reg.11"));
        }
        panel->Event(kInitList, c.rebuilt);
        RunFields(2);
        EXPECT_EQ(memo->RegisterListEntry(10)->type, c.removed ? REG_TYPE_EMPTY : REG_TYPE_SNAPSHOT);
        EXPECT_STREQ(memo->RegisterListEntry(10)->shortName.data(), c.removed ? "    " : "SN11");

        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Event(kRecall, 10, 0xFE, 0xFF);
        RunFields(4);
        EXPECT_EQ(panel->Read<Bytes>(kProgram).front(), c.removed ? 3 : 6) << "what the list names";
        EXPECT_EQ(os::fileExists("/appram/tmem_me1/reg.10"), !c.removed);
    }
}

// A copy that a rebuild of the list makes again goes into its place whole: one that is open meanwhile, as
// the memory's play may read a register while the rebuild hands the lock over, still reads the old copy to
// its end, never a copy half written over it, and no part of a copy is left beside it.
TEST_F(MemoRegisterTest, ACopyMadeAgainByARebuildOfTheListLeavesAnOpenCopyWhole)
{
    constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
    constexpr const char* kCopy = "/appram/tmem_me1/reg.10";
    for (const std::uint8_t rebuilt : {std::uint8_t{10}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE("list rebuilt for " + std::to_string(rebuilt));
        for (const auto& [program, reg] : {std::pair{5, 10}, std::pair{6, 11}}) {
            panel->Set(kProgram, program);
            RunFields(2);
            panel->Event(kStore, reg, 0xFE, 0xFF);
            RunFields(2);
        }
        const std::string old = ReadFile(kCopy);
        ASSERT_FALSE(old.empty());
        WriteFile("/flash3/tmem_me1/reg.10", ReadFile("/flash3/tmem_me1/reg.11"));
        ASSERT_NE(ReadFile("/flash3/tmem_me1/reg.10"), old);
        const int open = os::open(kCopy, O_RDONLY);
        ASSERT_GE(open, 0);
        panel->Event(kInitList, rebuilt);
        RunFields(2);
        std::string seen(old.size() + 1, '\0');
        const int read = os::read(open, seen.data(), seen.size());
        os::close(open);
        seen.resize(static_cast<std::size_t>(std::max(read, 0)));
        EXPECT_TRUE(seen == old) << "the copy that was open reads " << seen.size()
                                 << " bytes of another copy";
        EXPECT_TRUE(ReadFile(kCopy) == ReadFile("/flash3/tmem_me1/reg.10")) << "the copy made again";
        EXPECT_FALSE(os::fileExists("/appram/tmem_me1/reg.10.part"));
    }
}

TEST_F(MemoRegisterTest, AProtectedRegisterRefusesAStoreAndADeleteAndKeepsItsFile)
{
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
    constexpr Target kFileInfo{kMe1Memo, MemoKeyword::FileInfo};
    const auto file = [] { return ReadFile("/flash3/tmem_me1/reg.5"); };

    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    const Bytes info = panel->Read<Bytes>(kFileInfo, 5);
    ASSERT_GE(info.size(), 2U);
    EXPECT_EQ(info[1], REG_TYPE_SNAPSHOT);

    panel->Set(kProtect, 5, 1);
    EXPECT_EQ(memo->RegisterListEntry(5)->protection, 1);
    const std::string stored = file();
    ASSERT_FALSE(stored.empty());
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    ExpectError("store refused: register 5: the register is protected");
    EXPECT_EQ(file(), stored) << "byte for byte";
    panel->Event(kDelete, 5);
    ExpectError("Delete register failed");
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_SNAPSHOT);

    panel->Set(kProtect, 5, 0);
    panel->Event(kDelete, 5);
    RunFields(1);
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_EMPTY);
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/reg.5"));
}

TEST_F(MemoRegisterTest, ANameChangesOneKindAndARenameAllFour)
{
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    constexpr Target kRename{kMe1Memo, MemoKeyword::Rename};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kName, 5, LONG_NAME, "OPENING TITLES");
    const TRegisterListEntry* entry = memo->RegisterListEntry(5);
    EXPECT_STREQ(entry->longName.data(), "OPENING TITLES");
    EXPECT_STREQ(entry->shortName.data(), "SN05") << "the other names stay";

    panel->Event(kRename, 5, "CLOSER");
    EXPECT_STREQ(entry->shortName.data(), "CLOS");
    EXPECT_STREQ(entry->normalName.data(), "CLOSER");
    EXPECT_STREQ(entry->longName.data(), "CLOSER");
    EXPECT_EQ(panel->ReadAll(kDir, 5).front(), test::Pack(5, REG_TYPE_SNAPSHOT, "CLOS", "CLOSER", "CLOSER",
                                                          "CLOSER", test::U32(entry->size.Get()), 0));

    panel->Event(kRename, 6, "NONE");
    ExpectError("Rename register failed");
}

TEST_F(MemoRegisterTest, AReassignSwapsTwoRegistersOrMovesOneToAFreeNumber)
{
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kStore, 7, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kName, 5, LONG_NAME, "FIVE");
    panel->Set(kName, 7, LONG_NAME, "SEVEN");
    const std::string five = ReadFile("/flash3/tmem_me1/reg.5");
    const std::string seven = ReadFile("/flash3/tmem_me1/reg.7");

    panel->Event(kReassign, 5, 7);
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.7"), five);
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.5"), seven);
    EXPECT_STREQ(memo->RegisterListEntry(7)->longName.data(), "FIVE");
    EXPECT_STREQ(memo->RegisterListEntry(5)->longName.data(), "SEVEN");
    EXPECT_THAT(os::listDirectory("/flash3/tmem_me1"), testing::Each(testing::Not(testing::StartsWith("~"))));

    panel->Event(kReassign, 5, 9);
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.9"), seven);
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/reg.5"));
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_EMPTY);

    panel->Event(kReassign, 5, 9);
    ExpectError("Reassign register failed");
}

// A power cut can stop a swap of registers 5 and 7 after any of its three renames. The next start finds each
// register under one of the two numbers: the swap undone before its second rename, done after it. A register
// set aside beside two whole ones is left where it is.
TEST_F(MemoRegisterTest, ASwapCutShortIsWholeAtTheNextStart)
{
    const std::string folder = "/flash3/tmem_me1/";
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kStore, 7, 0xFE, 0xFF);
    RunFields(2);
    const std::string five = ReadFile(folder + "reg.5");
    const std::string seven = ReadFile(folder + "reg.7");
    ASSERT_NE(five, seven);
    const std::string aside = folder + "~swap.7.5";  // register 7 set aside while 5 moves there
    struct Cut
    {
        const char* after;
        std::vector<std::pair<std::string, std::string>> files;  // the folder as the cut leaves it
        const std::string& at5;
        const std::string& at7;
        bool asideKept;
    };
    const std::string other = "another";
    const std::vector<Cut> cuts = {
        {"the first rename", {{folder + "reg.5", five}, {aside, seven}}, five, seven, false},
        {"the second rename", {{folder + "reg.7", five}, {aside, seven}}, seven, five, false},
        {"the third rename", {{folder + "reg.7", five}, {folder + "reg.5", seven}}, seven, five, false},
        {"a swap beside two whole registers",
         {{folder + "reg.5", five}, {folder + "reg.7", seven}, {aside, other}},
         five,
         seven,
         true},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.after);
        for (const std::string& name : os::listDirectory(folder.c_str())) {
            os::remove((folder + name).c_str());
        }
        for (const auto& [path, contents] : cut.files) {
            WriteFile(path, contents);
        }
        Restart(By::PowerCycle);
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(ReadFile(folder + "reg.5") == cut.at5);
        EXPECT_TRUE(ReadFile(folder + "reg.7") == cut.at7);
        EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SNAPSHOT);
        EXPECT_EQ(memo->GetRegisterType(7), REG_TYPE_SNAPSHOT);
        EXPECT_EQ(os::fileExists(aside.c_str()), cut.asideKept);
    }
}

TEST_F(MemoRegisterTest, AShortRegisterMessageNamesItsParserAndTheFieldItLacks)
{
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    const std::string five = ReadFile("/flash3/tmem_me1/reg.5");
    const struct
    {
        MemoKeyword keyword;
        ArgClass argClass;
        Bytes data;
        const char* parse;
        const char* failure;
    } kCases[] = {
        {MemoKeyword::Delete,
         ArgClass::Event,
         {},
         "can't parse TByte regIndex in ParseDeleteMsg.",
         "Delete register failed"},
        {MemoKeyword::Reassign,
         ArgClass::Event,
         {5},
         "can't parse TByte newRegIndex in ParseReassignMsg.",
         "Reassign register failed"},
        {MemoKeyword::Copy,
         ArgClass::Event,
         {5},
         "can't parse TByte newRegIndex in ParseCopyMsg.",
         "Copy register failed"},
        {MemoKeyword::Rename,
         ArgClass::Event,
         {},
         "can't parse TByte regIndex in ParseRenameMsg.",
         "Rename register failed"},
        {MemoKeyword::Name,
         ArgClass::Absolute,
         {5},
         "can't parse TByte nameType in ParseNameMsg.",
         "Can't change names of register"},
        {MemoKeyword::DeleteProtect,
         ArgClass::Absolute,
         {5},
         "can't parse TByte deleteProtection in ParseDeleteProtectMsg.",
         "Protect register failed"},
        {MemoKeyword::Dir,
         ArgClass::Read,
         {},
         "can't parse TByte regIndex in ParseDirectoryMsg.",
         "memo - parse directory msg error"},
        {MemoKeyword::CopyRegFromTo,
         ArgClass::Event,
         {0, 5, 6},
         "can't parse TByte remoteCD in ParseCopyFromToMsg.",
         "Copy local remote failed"},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.parse);
        panel->SendRun({{each.argClass, Target{kMe1Memo, each.keyword}, each.data}});
        RunFields(2);
        ExpectError(each.parse);
        ExpectError(each.failure);
    }
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.5"), five);
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_SNAPSHOT);

    // The register list's rebuild takes every register when the message names none.
    constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
    panel->SendRun({{ArgClass::Event, kInitList, {}}});
    EXPECT_EQ(panel->Feedback<std::uint8_t>(kInitList), 0xFF);
}

// A register number that no keyword may write is refused whole: nothing is stored, moved, named, protected or
// deleted in the register that a limit would have made of it.
TEST_F(MemoRegisterTest, ARegisterNumberOutOfRangeChangesNoRegister)
{
    panel->Event(kStore, 99, 0xFE, 0xFF);
    panel->Event(kStore, 0, 0xFE, 0xFF);
    RunFields(2);
    const std::string last = ReadFile("/flash3/tmem_me1/reg.99");
    const std::string first = ReadFile("/flash3/tmem_me1/reg.0");
    ASSERT_FALSE(last.empty());
    const struct
    {
        MemoKeyword keyword;
        ArgClass argClass;
        Bytes data;
        const char* failure;
    } kCases[] = {
        {MemoKeyword::StoreSnapshot,
         ArgClass::Event,
         {100, 0xFE, 0xFF},
         "memo - parse store snapshot msg error"},
        {MemoKeyword::StoreAccumulate,
         ArgClass::Event,
         {223, 0xFE, 0xFF},
         "memo - parse store snapshot msg error"},
        {MemoKeyword::Delete, ArgClass::Event, {100}, "Delete register failed"},
        {MemoKeyword::Delete, ArgClass::Event, {255}, "Delete register failed"},
        {MemoKeyword::Copy, ArgClass::Event, {0, 100}, "Copy register failed"},
        {MemoKeyword::Copy, ArgClass::Event, {0, 240}, "Copy register failed"},
        {MemoKeyword::Copy, ArgClass::Event, {150, 99}, "Copy register failed"},
        {MemoKeyword::Reassign, ArgClass::Event, {0, 100}, "Reassign register failed"},
        {MemoKeyword::Reassign, ArgClass::Event, {200, 99}, "Reassign register failed"},
        {MemoKeyword::Rename, ArgClass::Event, {100, 3, 'N', 'E', 'W'}, "Rename register failed"},
        {MemoKeyword::Name, ArgClass::Absolute, {150, ALL_NAMES, 3, 'N', 'E', 'W'}, "Can't change names"},
        {MemoKeyword::DeleteProtect, ArgClass::Absolute, {100, 1}, "Protect register failed"},
        {MemoKeyword::CopyRegFromTo,
         ArgClass::Event,
         {1, 120, 5, 2, kMemoCo, 1, 0},
         "Copy local remote failed"},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "keyword " << int(each.keyword) << ", register " << int(each.data[0]));
        panel->SendRun({{each.argClass, Target{kMe1Memo, each.keyword}, each.data}});
        RunFields(2);
        ExpectError(each.failure);
    }
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.99"), last);
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.0"), first);
    EXPECT_STREQ(memo->RegisterListEntry(99)->shortName.data(), "SN99");
    EXPECT_EQ(memo->RegisterListEntry(99)->protection, 0);
    for (const char* file : {"reg.100", "reg.223", "reg.150", "reg.200", "undo.240"}) {
        EXPECT_FALSE(os::fileExists((std::string("/flash3/tmem_me1/") + file).c_str())) << file;
    }
}

// The directory check with init, which a start that finds the memory's state damaged and the shell's clear of
// the state run, rebuilds the list from the register files, and the list then says what the files hold: a
// register stored before is no free register to a copy that looks for one, and plays as it was stored.
TEST_F(MemoRegisterTest, TheDirectoryCheckWithInitLeavesTheListAsTheFilesGiveIt)
{
    constexpr Target kCopyFromTo{kMe1Memo, MemoKeyword::CopyRegFromTo};
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    for (const auto& [program, reg] : {std::pair{5, 0}, std::pair{6, 1}}) {
        panel->Set(kProgram, program);
        RunFields(2);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
    }
    panel->Set(kProtect, 1, 1);
    RunFields(1);
    const std::string first = ReadFile("/flash3/tmem_me1/reg.0");
    // Written behind the frame, as a file server writes it: the check's rebuild finds it.
    WriteFile("/flash3/tmem_me1/reg.4", first);
    Record().pgmRegisterIndex = 0;
    Record().prstRegisterIndex = 0;

    EXPECT_EQ(CheckKeyword(*memo, static_cast<std::uint8_t>(MemoKeyword::Dir), true), CHK_INIT_OK);
    const struct
    {
        std::uint8_t reg;
        std::uint8_t type;
        const char* shortName;
        std::uint8_t protection;
    } kEntries[] = {
        {0, REG_TYPE_SNAPSHOT, "SN00", 0},
        {1, REG_TYPE_SNAPSHOT, "SN01", 1},
        {2, REG_TYPE_EMPTY, "    ", 0},
        {4, REG_TYPE_SNAPSHOT, "SN00", 0},
    };
    for (const auto& entry : kEntries) {
        const TRegisterListEntry* listed = memo->RegisterListEntry(entry.reg);
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(listed->registerNumber, entry.reg);
        EXPECT_EQ(listed->type, entry.type) << "register " << int{entry.reg};
        EXPECT_STREQ(listed->shortName.data(), entry.shortName) << "register " << int{entry.reg};
        EXPECT_EQ(listed->protection, entry.protection) << "register " << int{entry.reg};
    }
    EXPECT_EQ(CheckKeyword(*memo, static_cast<std::uint8_t>(MemoKeyword::Dir), false), CHK_OK)
        << "a sound list";

    // A copy to the first free register from the preset on takes register 2, the first that holds nothing.
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kStore, 3, 0xFE, 0xFF);
    RunFields(2);
    Record().prstRegisterIndex = 0;
    panel->Event(kCopyFromTo, 0, 0xFF, 3, kMe1Memo.cd, kMe1Memo.co, 0, 0);
    RunFields(2);
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.0") == first) << "the stored register keeps its file";
    EXPECT_EQ(memo->GetRegisterType(2), REG_TYPE_SNAPSHOT);
}

// A delete, a copy or a change of protection that cannot be carried out is told to the panel that asked, with
// what stood in the way; a read of the protection of a register that holds nothing is not.
TEST_F(MemoRegisterTest, ARegisterRequestThatFailsIsToldToThePanelThatAsked)
{
    constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kDialog{kWarningTarget, WarningKeyword::WarningDialog};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    panel->Event(kStore, 6, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kProtect, 6, 1);
    RunFields(1);
    const struct
    {
        const char* what;
        std::function<void()> ask;
        const char* logged;
        const char* told;
    } kCases[] = {
        {"a delete of a protected register", [&] { panel->Event(kDelete, 6); }, "Delete register 6 failed",
         "Register 6 was not deleted: register 6 is delete-protected."},
        {"a delete of an empty register", [&] { panel->Event(kDelete, 7); }, "Delete register 7 failed",
         "Register 7 was not deleted: register 7 is empty."},
        {"a delete beyond the registers", [&] { panel->Event(kDelete, 100); }, "Delete register 100 failed",
         "Register 100 was not deleted: there is no register 100."},
        {"a copy of an empty register", [&] { panel->Event(kCopy, 7, 8); }, "Copy register 7 to 8 failed",
         "Register 7 was not copied to 8: register 7 is empty."},
        {"a copy onto a protected register", [&] { panel->Event(kCopy, 5, 6); },
         "Copy register 5 to 6 failed", "Register 5 was not copied to 6: register 6 is delete-protected."},
        {"a copy to no register", [&] { panel->Event(kCopy, 5, 240); }, "Copy register 5 to 240 failed",
         "Register 5 was not copied to 240: there is no register 240 to copy to."},
        {"a protection of an empty register", [&] { panel->Set(kProtect, 7, 1); },
         "Protect register 7 protection 1 failed",
         "The protection of register 7 was not changed: register 7 is empty."},
        {"a protection on a read-only drive",
         [&] {
             ASSERT_EQ(os::driveReadOnlySet("/flash3", true), os::OK);
             panel->Set(kProtect, 5, 1);
             RunFields(2);
             ASSERT_EQ(os::driveReadOnlySet("/flash3", false), os::OK);
         },
         "Protect register 5 protection 1 failed",
         "The protection of register 5 was not changed: the drive refused the register's file."},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.what);
        panel->Forget();
        each.ask();
        RunFields(2);
        ExpectError(each.logged);
        const auto dialog = panel->Await(kDialog, 100);
        ASSERT_TRUE(dialog);
        EXPECT_THAT(std::string(dialog->value.begin(), dialog->value.end()), testing::HasSubstr(each.told));
    }
    EXPECT_EQ(memo->RegisterListEntry(6)->type, REG_TYPE_SNAPSHOT);
    EXPECT_EQ(memo->RegisterListEntry(5)->protection, 0);

    panel->Forget();
    panel->SendRun({{ArgClass::Read, kProtect, {7}}});
    RunFields(2);
    ExpectError("Protect register 7 protection 0 failed");
    EXPECT_FALSE(panel->HasHeard(kDialog));
}

TEST_F(MemoRegisterTest, ACopyTakesTheNumbersDefaultNamesOrANewOne)
{
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kCopy, 5, 8);
    EXPECT_STREQ(memo->RegisterListEntry(8)->shortName.data(), "SN08");
    EXPECT_EQ(memo->RegisterListEntry(8)->type, REG_TYPE_SNAPSHOT);
    panel->Event(kCopy, 5, 9, "SECOND");
    EXPECT_STREQ(memo->RegisterListEntry(9)->longName.data(), "SECOND");
    panel->Event(kCopy, 5, 5);
    ExpectError("Copy register failed");
}

// A copy that stops part-way, as a full drive, a kill or a power cut stops it, leaves the register that it
// was to replace as it was: the copy takes the register's name only once it is whole.
TEST_F(MemoRegisterTest, ACopyCutShortLeavesTheRegisterItWasToReplaceWhole)
{
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    constexpr std::uint8_t kReset = kFirstResetRegister;
    const std::string reset = "/flash/preset/reg." + std::to_string(kReset);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kCopy, 5, kReset);
    const std::string before = ReadFile(reset);
    ASSERT_FALSE(before.empty());
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    const std::string source = ReadFile("/flash3/tmem_me1/reg.5");
    ASSERT_NE(source, before);

    // Room for half the source once the reset register's file were gone, and for nothing beside it.
    constexpr std::int64_t kLarge = std::int64_t{1} << 40;
    ASSERT_EQ(os::driveQuotaSet("/flash", kLarge), os::OK);
    os::DriveSpace space;
    ASSERT_EQ(os::driveSpace("/flash", space), os::OK);
    const std::int64_t used = kLarge - space.freeBytes;
    ASSERT_EQ(os::driveQuotaSet("/flash", used - static_cast<std::int64_t>(before.size()) +
                                              static_cast<std::int64_t>(source.size() / 2)),
              os::OK);
    panel->Event(kCopy, 5, kReset);
    ASSERT_EQ(os::driveQuotaSet("/flash", -1), os::OK);
    ExpectError("Copy register failed");
    EXPECT_EQ(ReadFile(reset), before);
    EXPECT_THAT(os::listDirectory("/flash/preset"), testing::Each(testing::Not(testing::StartsWith("~"))));

    panel->Event(kCopy, 5, kReset);
    EXPECT_EQ(ReadFile(reset), source);
}

// A copy of a protected register onto a user register is all or nothing on a drive that is nearly full: with
// room for the copy it is made, unprotected and named, and listed so; with no room, the register it was to
// replace keeps its file and its entry. A copy put in place but left protected under the source's names,
// with the list still telling of the register as it was, would refuse the stores and the delete that the
// list offers.
TEST_F(MemoRegisterTest, ACopyOfAProtectedRegisterOntoANearlyFullDriveIsMadeWholeOrNotAtAll)
{
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
    constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
    constexpr std::uint8_t kTo = 8;
    const std::string to = "/flash3/tmem_me1/reg." + std::to_string(kTo);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kProtect, 5, 1);
    ASSERT_EQ(memo->RegisterListEntry(5)->protection, 1);
    const auto source = static_cast<std::int64_t>(ReadFile("/flash3/tmem_me1/reg.5").size());
    ASSERT_GT(source, 0);

    // Room for one copy and half of another: the copy fits once.
    ASSERT_FALSE(os::fileExists(to.c_str()));
    LeaveRoom(source + source / 2);
    panel->Event(kCopy, 5, kTo);
    RunFields(2);
    ASSERT_EQ(os::driveQuotaSet(kRegisterDrive, -1), os::OK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
    const TRegisterListEntry* entry = memo->RegisterListEntry(kTo);
    EXPECT_EQ(entry->type, REG_TYPE_SNAPSHOT);
    EXPECT_EQ(entry->protection, 0);
    EXPECT_STREQ(entry->shortName.data(), "SN08");
    EXPECT_EQ(entry->size.Get(), ReadFile(to).size());
    panel->Event(kDelete, kTo);
    RunFields(1);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{}) << "the copy is no protected one";
    EXPECT_FALSE(os::fileExists(to.c_str()));

    // A register of its own in the way, and room for half a copy: it stays as it was.
    panel->Set(kProgram, 7);
    RunFields(2);
    panel->Event(kStore, kTo, 0xFE, 0xFF);
    RunFields(2);
    const std::string before = ReadFile(to);
    ASSERT_FALSE(before.empty());
    LeaveRoom(source / 2);
    panel->Event(kCopy, 5, kTo);
    RunFields(2);
    ASSERT_EQ(os::driveQuotaSet(kRegisterDrive, -1), os::OK);
    ExpectError("Copy register failed");
    TakeErrors();
    EXPECT_EQ(ReadFile(to), before);
    entry = memo->RegisterListEntry(kTo);
    EXPECT_EQ(entry->protection, 0);
    EXPECT_EQ(entry->size.Get(), before.size());
    EXPECT_THAT(os::listDirectory("/flash3/tmem_me1"), testing::Each(testing::Not(testing::StartsWith("~"))));
}

// A kill between the write of a register's half-written file and its rename leaves that file in whichever
// folder the register lives: the memory's own, the reset registers' and the shared undo registers'. The next
// start removes each, and nothing else there, whatever its name is like.
TEST_F(MemoRegisterTest, TheNextStartRemovesTheHalfWrittenRegistersOfEveryFolderAndNothingElse)
{
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kCopy, 5, kFirstResetRegister);
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    const std::string own = "/flash3/tmem_me1/";
    const std::string reset = "/flash/preset/";
    const std::string shared = "/ramdisk/";
    ASSERT_TRUE(os::fileExists((reset + "reg.224").c_str()));
    const std::vector<std::string> leftovers = {own + "~reg.7", own + "~undo.239", reset + "~reg.224",
                                                shared + "~undo.240", shared + "~reg.225"};
    const std::vector<std::string> others = {reset + "~reg.224.old", reset + "~notes",     shared + "~undo.",
                                             shared + "~reg.x",      shared + "~reg.2401", own + "reg.7~",
                                             reset + "reg.225"};
    for (const std::string& path : leftovers) {
        WriteFile(path, "half");
    }
    for (const std::string& path : others) {
        WriteFile(path, "kept");
    }
    std::map<std::string, std::string> registers;
    for (const std::string& folder : {own, reset}) {
        for (const std::string& name : os::listDirectory(folder.c_str())) {
            if (!name.starts_with("~")) {
                registers[folder + name] = ReadFile(folder + name);
            }
        }
    }
    ASSERT_TRUE(registers.contains(own + "reg.5"));

    Restart(By::Stop);
    for (const std::string& path : leftovers) {
        EXPECT_FALSE(os::fileExists(path.c_str())) << path;
    }
    for (const std::string& path : others) {
        EXPECT_EQ(ReadFile(path), "kept") << path;
    }
    for (const auto& [path, contents] : registers) {
        EXPECT_TRUE(ReadFile(path) == contents) << path;
    }
}

TEST_F(MemoRegisterTest, AFileOfAnUnknownTypeIsListedEmptyAndTheOtherRegistersStay)
{
    constexpr std::size_t kTypeByte = 62;
    panel->Event(kStore, 5, 0xFE, 0xFF);
    panel->Event(kStore, 6, 0xFE, 0xFF);
    RunFields(2);
    std::string file = ReadFile("/flash3/tmem_me1/reg.5");
    ASSERT_GT(file.size(), kTypeByte);
    ASSERT_EQ(file[kTypeByte], REG_TYPE_SNAPSHOT);
    file[kTypeByte] = 9;
    WriteFile("/flash3/tmem_me1/reg.5", file);
    Restart();
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_EMPTY);
    EXPECT_EQ(memo->RegisterListEntry(6)->type, REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(memo->RegisterListEntry(6)->shortName.data(), "SN06");
}

// An extern element reads only a register of a type that it can take: a keyframe a snapshot, a sequence a
// snapshot or a sequence. The fixture is a stored snapshot whose information block names another type, so
// the record itself would pass every layout check of the element.
TEST_F(MemoRegisterTest, AnExternElementReadsNothingFromARegisterOfAnotherType)
{
    constexpr std::size_t kTypeByte = 62;
    constexpr std::uint8_t kNested = 7;
    panel->Set(kProgram, 5);
    RunFields(2);
    panel->Event(kStore, kNested, 0xFE, 0xFF);
    RunFields(2);
    // The register file and its copy on the RAM device, which the reads take.
    constexpr std::array<const char*, 2> kPaths{"/flash3/tmem_me1/reg.7", "/appram/tmem_me1/reg.7"};
    const std::string stored = ReadFile(kPaths[1]);
    ASSERT_GT(stored.size(), kTypeByte);
    ASSERT_EQ(stored[kTypeByte], REG_TYPE_SNAPSHOT);
    struct Case
    {
        std::uint8_t type;
        bool snapshotLoads;
        // A sequence register holds no snapshot record: the extern sequence is not tried on it.
        std::optional<bool> sequenceLoads;
    };
    for (const Case& c : {Case{REG_TYPE_SNAPSHOT, true, true}, Case{REG_TYPE_SEQUENCE, false, std::nullopt},
                          Case{REG_TYPE_TIMELINE, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        std::string file = stored;
        file[kTypeByte] = static_cast<char>(c.type);
        for (const char* path : kPaths) {
            WriteFile(path, file);
        }
        Locked([&] {
            CSeqExternSnapshot snapshot(memo, kNested, 0);
            snapshot.Reset(memo);
            EXPECT_EQ(snapshot.GetKeyframeData() != nullptr, c.snapshotLoads);
            if (!c.sequenceLoads.has_value()) {
                return;
            }
            CSeqExternSequence sequence(memo, kNested);
            sequence.Reset(memo);
            EXPECT_EQ(sequence.Nested() != nullptr, *c.sequenceLoads);
        });
    }
}

TEST_F(MemoRegisterTest, TheProgramAndPresetRegistersCopyFollowTheListWithoutARead)
{
    constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    ASSERT_EQ(Record().prstRegisterIndex, 5);
    ASSERT_EQ(Record().prstRegisterType, REG_TYPE_SNAPSHOT);
    os::remove("/flash3/tmem_me1/reg.5");
    panel->Event(kInitList, 5);
    RunFields(2);
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_EMPTY);
    EXPECT_EQ(Record().prstRegisterType, REG_TYPE_EMPTY);
}

TEST_F(MemoRegisterTest, AStepToAnotherRegisterTakesThatRegistersTypeAsItIs)
{
    for (const std::uint8_t reg : {5, 6}) {
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
    }
    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    const struct
    {
        std::uint8_t index;
        std::uint8_t type;
    } steps[] = {{6, REG_TYPE_SNAPSHOT}, {7, REG_TYPE_EMPTY}};
    for (const auto& step : steps) {
        panel->Increment(kSelect, CMemo::MEMO_PRESET, 1);
        RunFields(2);
        EXPECT_EQ(Record().prstRegisterIndex, step.index);
        EXPECT_EQ(Record().prstRegisterType, step.type) << "register " << int{step.index};
        EXPECT_EQ(Record().prstRegisterType, memo->GetRegisterType(step.index));
    }
}

TEST_F(MemoRegisterTest, ANameWithControlCharactersIsListedAsTheCheckOfTheNextStartWantsIt)
{
    constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Event(kCopy, 5, 9, "TAB\tBELL\a");
    panel->Set(kName, 5, LONG_NAME, "LINE\r\n");
    EXPECT_STREQ(memo->RegisterListEntry(9)->longName.data(), "TAB_BELL_");
    EXPECT_STREQ(memo->RegisterListEntry(5)->longName.data(), "LINE__");
    Restart();
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    EXPECT_STREQ(memo->RegisterListEntry(9)->longName.data(), "TAB_BELL_");
    EXPECT_STREQ(memo->RegisterListEntry(5)->longName.data(), "LINE__");
}

class ModifyAllTest : public MemoRegisterTest
{
protected:
    static constexpr Target kModify{kMe1Memo, MemoKeyword::ModifyAllKeyframes};
    static constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
    static constexpr std::uint8_t kWorking = 255;

    void SetUp() override
    {
        MemoRegisterTest::SetUp();
        panel->Set(kProgram, 5);
        RunFields(2);
        panel->Event(kStore, 5, 0xFE, 0xFF);
        RunFields(2);
        ASSERT_EQ(Record().pgmRegisterIndex, 5);
        panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
        RunFields(2);
        ASSERT_EQ(Record().prstRegisterIndex, 5);
    }

    void Edit()
    {
        panel->Set(kOperation, OP_MODE_EDIT);
        RunFields(2);
        ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
    }

    // Keyword 7 with the objects of the bank, the times and the first range field.
    void Modify(std::uint8_t stage, std::uint8_t mode, std::uint16_t hold = 0xFFFF)
    {
        panel->Forget();
        panel->Event(kModify, kWorking, stage, mode, std::uint8_t{1}, std::uint8_t{0xFF},
                     std::uint16_t{0xFFFF}, hold);
        RunFields(2);
    }

    // The hold times that the element answers report, keyframes only.
    std::vector<std::uint32_t> HeardHoldTimes() const
    {
        std::vector<std::uint32_t> holds;
        for (const test::Message& message : panel->Heard(kElement)) {
            const test::Bytes& bytes = message.value;
            if (bytes.size() >= 8 && bytes[3] == SeqObjKind::Keyframe) {
                std::uint32_t hold = 0;
                std::memcpy(&hold, &bytes[4], sizeof hold);
                holds.push_back(hold);
            }
        }
        return holds;
    }
};

TEST_F(ModifyAllTest, DurationsOnlyChangesTheWorkingTimelineAtOnceAndSwitchesToEdit)
{
    Modify(CMemo::MODIFY_FINISH, CMemo::MODIFY_DURATIONS_ONLY, 40);
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT);
    Modify(CMemo::MODIFY_FINISH, CMemo::MODIFY_DURATIONS_ONLY, 45);
    EXPECT_THAT(HeardHoldTimes(), ElementsAre(45U));
    EXPECT_EQ(memo->ModifyAllKeyframesStage(), 0U) << "durations only leave the stages alone";
}

TEST_F(ModifyAllTest, AFinishNeedsAStartAndARepeatNeedsAFinish)
{
    Edit();
    Modify(CMemo::MODIFY_FINISH, 0, 30);
    EXPECT_FALSE(panel->HasHeard(kElement)) << "a finish without a start";
    Modify(CMemo::MODIFY_START, 0, 30);
    EXPECT_EQ(memo->ModifyAllKeyframesStage(), 1U);
    EXPECT_FALSE(panel->HasHeard(kElement));
    Modify(CMemo::MODIFY_REPEAT, 0);
    EXPECT_FALSE(panel->HasHeard(kElement)) << "a repeat right after a start";
    Modify(CMemo::MODIFY_FINISH, 0);
    EXPECT_EQ(memo->ModifyAllKeyframesStage(), 2U);
    EXPECT_THAT(HeardHoldTimes(), ElementsAre(30U)) << "the start's hold time is kept by the finish";
    Modify(CMemo::MODIFY_REPEAT, 0, 50);
    EXPECT_THAT(HeardHoldTimes(), ElementsAre(30U)) << "a repeat applies what was captured";
    EXPECT_EQ(memo->ModifyAllKeyframesStage(), 2U);
}

TEST_F(ModifyAllTest, AFinishFromTheActualKeyframeNeedsNoStart)
{
    Edit();
    Modify(CMemo::MODIFY_FINISH_ACTUAL, 0, 25);
    EXPECT_EQ(memo->ModifyAllKeyframesStage(), 2U);
    EXPECT_THAT(HeardHoldTimes(), ElementsAre(25U));
}

// A relative change adds the operator's change to every keyframe of the range; one that already holds the
// key at full stays at full, in the register and in the bank that recalls it, and the next start finds
// nothing to set right.
TEST_F(ModifyAllTest, ARelativeChangeStopsAValueAtTheEndOfItsRange)
{
    constexpr Target kKeyOpacity{kMe1Memo.cd, BankCo::Key1,
                                 static_cast<std::uint8_t>(KeyKeyword::KeyOpacity)};
    constexpr std::uint8_t kRelative = 4;
    constexpr std::int16_t kFull = 4095;
    ASSERT_EQ(panel->Read<std::int16_t>(kKeyOpacity), kFull) << "the register holds the key at full";
    Edit();
    panel->Set(kKeyOpacity, I16(3000));
    RunFields(2);
    Modify(CMemo::MODIFY_START, kRelative);
    panel->Set(kKeyOpacity, I16(3642));
    RunFields(2);
    Modify(CMemo::MODIFY_FINISH, kRelative);
    ASSERT_TRUE(panel->HasHeard(kElement)) << "the change was made";
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);

    int findings = -1;
    Locked([&] { findings = memo->CheckRegister(5, 0, 0); });
    EXPECT_EQ(findings & BLOCK_CHANGED, 0) << "the register's check has nothing to set right";
    panel->Event(kRecall, 5, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(panel->Read<std::int16_t>(kKeyOpacity), kFull);
    // The start checks the live state of every object and logs what it finds out of range.
    Restart();
    EXPECT_EQ(panel->Read<std::int16_t>(kKeyOpacity), kFull);
}

// The editor may hand a keyframe of the edited register whole entries with any value in them. A key past
// full opacity is set right as the keyframe takes it: the register that the edit's end writes holds the key
// at full, the bank that recalls it too, and the next start finds nothing to set right.
TEST_F(ModifyAllTest, AnEditorsKeyframeDataStopsAValueAtTheEndOfItsRange)
{
    constexpr _TCmdDestObj kKey{kMe1Memo.cd, BankCo::Key1};
    constexpr Target kKeyOpacity{kKey, static_cast<std::uint8_t>(KeyKeyword::KeyOpacity)};
    constexpr std::size_t kOpacity = KeyframeEntry::HeadSize + offsetof(_TKey, keyOpacity);
    constexpr std::uint8_t kChangeData = 2;
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    constexpr std::int16_t kFull = 4095;
    using test::U16;
    using test::U32;
    Edit();
    std::uint32_t atlId = kAll;
    std::uint32_t trackId = kAll;
    std::uint32_t keyframeId = kAll;
    test::Bytes entry;
    Locked([&] {
        for (CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
            for (int n = 0; n < timeline->NumberOfTracks() && entry.empty(); ++n) {
                CSequence* const track = timeline->GetTrack(n);
                for (int i = 0; track != nullptr && i < track->GetNumObjects() && entry.empty(); ++i) {
                    const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(track->GetObject(i));
                    const std::uint8_t* const held =
                        keyframe != nullptr ? keyframe->GetKeyframeData(kKey, 1) : nullptr;
                    if (held != nullptr && KeyframeEntry::Length(held) > kOpacity) {
                        entry.assign(held, held + KeyframeEntry::Size(held));
                        atlId = timeline->GetAtlId();
                        trackId = track->TrackId();
                        keyframeId = keyframe->GetTrackObjectId();
                    }
                }
            }
        }
    });
    ASSERT_FALSE(entry.empty()) << "the edit's keyframe records the key";
    entry[kOpacity] = static_cast<std::uint8_t>(5000 & 0xFF);
    entry[kOpacity + 1] = static_cast<std::uint8_t>(5000 >> 8);
    panel->Send(ArgClass::Absolute, {kAtlEditorAddress, AtlEditorKeyword::TrackKeyframeModifyRange},
                U32(atlId), U32(keyframeId), U32(keyframeId), U32(kAll), U32(kAll), int{kChangeData}, U32(0),
                U32(static_cast<std::uint32_t>(entry.size())), entry, U16(1), U32(trackId));
    RunFields(2);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);

    int findings = -1;
    Locked([&] { findings = memo->CheckRegister(5, 0, 0); });
    EXPECT_EQ(findings & BLOCK_CHANGED, 0) << "the register's check has nothing to set right";
    panel->Event(kRecall, 5, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(panel->Read<std::int16_t>(kKeyOpacity), kFull);
    Restart();
    EXPECT_EQ(panel->Read<std::int16_t>(kKeyOpacity), kFull);
}

// A change of all keyframes in the edit is undone as an element edit is: the undo edit takes back that change
// alone, and the element put in before it stays.
TEST_F(ModifyAllTest, AnUndoEditTakesBackTheChangeAndKeepsTheEditBeforeIt)
{
    constexpr Target kUndoEdit{kMe1Memo, MemoKeyword::UndoEdit};
    constexpr std::uint8_t kInsert = 1;
    Modify(CMemo::MODIFY_FINISH, CMemo::MODIFY_DURATIONS_ONLY, 40);
    const auto end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
    ASSERT_EQ(panel->ReadAll(kElement, end).front().at(3), SeqObjKind::SequenceEnd);
    panel->Event(kElement, end, kInsert, SeqObjKind::WaitTime, test::U32(10));
    RunFields(2);
    const std::uint16_t count = Record().numSeqObjects.Get();
    ASSERT_EQ(count, end + 2);

    Modify(CMemo::MODIFY_FINISH, CMemo::MODIFY_DURATIONS_ONLY, 45);
    ASSERT_THAT(HeardHoldTimes(), ElementsAre(45U));
    panel->Forget();
    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Record().numSeqObjects.Get(), count) << "the wait put in before the change";
    EXPECT_THAT(HeardHoldTimes(),
                ::testing::AllOf(::testing::Not(::testing::IsEmpty()), ::testing::Each(40U)));
}

TEST_F(ModifyAllTest, AStoppedMemoryChangesAStoredRegisterOnlyWhenItHoldsOne)
{
    Modify(CMemo::MODIFY_FINISH, CMemo::MODIFY_DURATIONS_ONLY, 60);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    int stored = 0;
    int empty = 0;
    int working = 0;
    Locked([&] {
        stored = memo->ModifyAllKeyframes(5, CMemo::MODIFY_DURATIONS_ONLY, 0, 0xFFFF);
        empty = memo->ModifyAllKeyframes(6, CMemo::MODIFY_DURATIONS_ONLY, 0, 0xFFFF);
        working = memo->ModifyAllKeyframes(kWorking, CMemo::MODIFY_DURATIONS_ONLY, 0, 0xFFFF);
    });
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(empty, -1);
    EXPECT_EQ(working, -1) << "the working timeline is changed in edit mode only";
}

TEST_F(ModifyAllTest, AMessageWithoutItsRequiredFieldsIsRefused)
{
    Edit();
    panel->Forget();
    panel->Event(kModify, kWorking, std::uint8_t{CMemo::MODIFY_START});
    RunFields(2);
    ExpectError("can't parse TByte mode in ParseModifyAllKeyframesMsg.");
    ExpectError("memo - parse msg modify all keyframes error");
    EXPECT_FALSE(panel->HasHeard(kElement));
    EXPECT_EQ(memo->ModifyAllKeyframesStage(), 0U);
    EXPECT_EQ(Check(MemoKeyword::ModifyAllKeyframes), 255);
}

TEST_F(ModifyAllTest, ARequestRunsToTheEndSymbolAndStopsWhereTheTrackEnds)
{
    constexpr Target kRequest{kMe1Memo, MemoKeyword::SeqObjectRequest};
    constexpr Target kTotalObjects{kMe1Memo, MemoKeyword::TotalObjects};
    Edit();
    const auto heardIndexes = [this] {
        std::vector<int> indexes;
        for (const test::Message& message : panel->Heard(kElement)) {
            indexes.push_back(message.value.at(0) | (message.value.at(1) << 8));
        }
        return indexes;
    };
    panel->Forget();
    panel->Event(kRequest, std::uint16_t{1}, std::uint16_t{0});
    RunFields(2);
    EXPECT_THAT(heardIndexes(), ElementsAre(0));
    panel->Forget();
    panel->Event(kRequest, std::uint16_t{50}, std::uint16_t{0});
    RunFields(2);
    const std::vector<int> whole = heardIndexes();
    ASSERT_GE(whole.size(), 2U);
    EXPECT_EQ(panel->Heard(kElement).back().value.at(3), SeqObjKind::SequenceEnd) << "on to the end symbol";

    panel->Set(kTotalObjects, std::uint16_t{40});
    RunFields(2);
    panel->Forget();
    panel->Event(kRequest, std::uint16_t{60}, std::uint16_t{1});
    RunFields(2);
    EXPECT_EQ(heardIndexes(), std::vector<int>(whole.begin() + 1, whole.end()))
        << "a count set too high ends at the last element";

    // A request without its two numbers, empty or short, is refused, names the number it lacks and is
    // answered with nothing.
    const std::pair<Bytes, const char*> shortRequests[] = {
        {Bytes{}, "can't parse TUInt16 numObjects in ParseSeqObjRequestMsg."},
        {test::Pack(std::uint16_t{4}, std::uint8_t{0}),
         "can't parse TUInt16 obj.seqObjIndex in ParseSeqObjRequestMsg."},
    };
    for (const auto& [request, field] : shortRequests) {
        panel->Forget();
        panel->Event(kRequest, request);
        RunFields(2);
        ExpectError(field);
        ExpectError("memo - parse seq obj request msg error");
        EXPECT_FALSE(panel->HasHeard(kElement)) << request.size() << " bytes";
    }
}

TEST_F(ModifyAllTest, TheCursorMovesInEditModeOnlyAndStaysInsideTheTrack)
{
    constexpr Target kCursorIndex{kMe1Memo, MemoKeyword::CursorIndex};
    const std::uint16_t before = Record().seqObjectIndex.Get();
    panel->Set(kCursorIndex, std::uint16_t{1});
    RunFields(2);
    EXPECT_EQ(Record().seqObjectIndex.Get(), before) << "a stopped memory keeps its cursor";
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);

    Edit();
    const std::uint16_t count = Record().numSeqObjects.Get();
    ASSERT_GE(count, 2);
    panel->Set(kCursorIndex, std::uint16_t{9000});
    RunFields(2);
    // Kept to the last element; the track may then settle its cursor on the element it can stand on.
    EXPECT_LE(Record().seqObjectIndex.Get(), count);
    EXPECT_EQ(panel->Read<std::uint16_t>(kCursorIndex), Record().seqObjectIndex.Get());
    EXPECT_EQ(Check(MemoKeyword::CursorIndex), CHK_OK);
    EXPECT_EQ(Record().seqObjectIndex.Get(), 1);
}

}  // namespace
}  // namespace mixer::test_memo_object
