#include "memo_fixture.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/system/system.h"
#include "mixer/system/system_keywords.h"
#include "platform/io/directory.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <functional>

namespace mixer {
namespace {

using test::Target;
using test_memo_object::kMe1Memo;

constexpr Target kProgram{1, 1, 1};  // ME1's crossbar, program
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kAccumulate{kMe1Memo, MemoKeyword::StoreAccumulate};
constexpr Target kName{kMe1Memo, MemoKeyword::Name};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kUndoEdit{kMe1Memo, MemoKeyword::UndoEdit};
constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};

// ME1's memory with register 5 stored from program 5 and given the long name MINE.
class MemoStoreTest : public test_memo_object::MemoTest
{
protected:
    void SetUp() override
    {
        MemoTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        panel->Set(kProgram, 5);
        RunFields(2);
        Store(kStore, 5);
        panel->Set(kName, 5, LONG_NAME, "MINE");
        RunFields(2);
        ASSERT_STREQ(LongName(5), "MINE");
    }

    void Store(const Target& keyword, std::uint8_t reg)
    {
        panel->Event(keyword, reg, 0xFE, 0xFF);
        RunFields(2);
    }

    // The program source that a recall of the register puts on ME1, from program 3.
    int Recalled(std::uint8_t reg)
    {
        panel->Set(kProgram, 3);
        RunFields(2);
        Store(kRecall, reg);
        RunFields(2);
        return panel->Read<test::Bytes>(kProgram).front();
    }

    const char* LongName(std::uint8_t reg) const { return memo->RegisterListEntry(reg)->longName.data(); }
};

// Outside the americanized layout a store keeps the register's names; inside it a plain store makes the
// register anew with its number's names, while an accumulation builds on the register and keeps it whole.
TEST_F(MemoStoreTest, AnAmericanizedStoreMakesTheRegisterAnewButAnAccumulationKeepsIt)
{
    Store(kStore, 5);
    EXPECT_STREQ(LongName(5), "MINE");

    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    ASSERT_TRUE(CSystem::GetInstance()->IsAmericanizedTMem());
    // Without the one-shot dissolve a stored snapshot stays a snapshot.
    panel->Set({kMe1Memo, MemoKeyword::EffectDissolve}, 0);
    RunFields(2);
    Store(kAccumulate, 5);
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SNAPSHOT) << "an accumulation needs the register's file";
    EXPECT_STREQ(LongName(5), "MINE");

    Store(kStore, 5);
    EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(LongName(5), "SNAPSHOT 05");
    EXPECT_TRUE(os::fileExists("/flash3/tmem_me1/reg.5"));
}

// In the americanized layout the one-shot dissolve goes to a user register, which a recall plays through the
// preset. A reset register and the undo snapshot go to the objects at once, as snapshots: they stay
// snapshots, and a recall and an undo bring back what they hold.
TEST_F(MemoStoreTest, AnAmericanizedDissolveLeavesTheResetRegisterAndTheUndoSnapshotRecallable)
{
    constexpr std::uint8_t kReset = 224;
    const auto typeOf = [this](std::uint8_t reg) {
        CFileInfoMemo info;
        Locked([&] { memo->GetFileInfo(reg, info, false, nullptr); });
        return info.info.type;
    };
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    panel->Set({kMe1Memo, MemoKeyword::EffectDissolve}, 1);
    panel->Set({kMe1Memo, MemoKeyword::UndoEnable}, 1);
    RunFields(2);
    ASSERT_TRUE(CSystem::GetInstance()->IsAmericanizedTMem());
    for (const int source : {7, 8}) {
        panel->Set(kProgram, source);
        RunFields(2);
        panel->Event(kStore, kReset, 0xFF, 0xFF);
        RunFields(2);
        EXPECT_EQ(typeOf(kReset), REG_TYPE_SNAPSHOT) << source;
    }

    panel->Set(kProgram, 3);
    RunFields(2);
    panel->Event(kRecall, kReset, 0xFF, 0xFF);
    RunFields(2);
    EXPECT_EQ(panel->Read<test::Bytes>(kProgram).front(), 8) << "the reset register";
    panel->Event({kMe1Memo, MemoKeyword::Undo});
    RunFields(4);
    EXPECT_EQ(panel->Read<test::Bytes>(kProgram).front(), 3) << "the undo snapshot";

    Store(kStore, 6);
    EXPECT_EQ(memo->GetRegisterType(6), REG_TYPE_SEQUENCE) << "a user register gets its dissolve";
}

// A store while the memory plays or edits is refused where the panel sees it, in a dialog, and the error log
// says why; the register stays as it was, and once the memory is stopped the store goes in.
TEST_F(MemoStoreTest, AStoreWhileTheMemoryPlaysOrEditsIsRefusedInADialog)
{
    constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
    constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
    const std::string stored = ReadFile("/flash3/tmem_me1/reg.5");
    panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
    RunFields(2);
    for (const std::uint8_t mode : {OP_MODE_AUTO, OP_MODE_EDIT}) {
        SCOPED_TRACE(testing::Message() << "mode " << int{mode});
        panel->Set(kOperation, mode);
        RunFields(2);
        ASSERT_EQ(memo->State().operationMode, mode);
        panel->Set(kProgram, 8);
        RunFields(2);
        panel->Forget();
        Store(kStore, 5);
        const std::vector<test::Message> heard = panel->Heard();
        EXPECT_TRUE(std::ranges::any_of(heard, [](const test::Message& message) {
            return std::string(message.value.begin(), message.value.end()).find("Store refused") !=
                   std::string::npos;
        })) << "the dialog";
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_THAT(errors.front(), testing::HasSubstr("store refused"));
        EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == stored) << "the register as it was";
        panel->Set(kOperation, OP_MODE_CANCEL);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP);
    }
    Store(kStore, 5);
    EXPECT_EQ(Recalled(5), 8) << "a stopped memory stores";
}

// A store that a rule keeps from taking anything leaves the register as it was, and is no silent failure: the
// panel that asked hears why in a dialog, and the error log says it too. Once the rule no longer stands in
// its way, the same store goes in.
TEST_F(MemoStoreTest, AStoreThatTakesNothingIsRefusedInADialogThatSaysWhy)
{
    constexpr Target kDefineMemo{kMe1Memo, MemoKeyword::DefineMemo};
    struct Case
    {
        const char* rule;
        Target keyword;
        std::uint8_t reg;
        std::function<void(bool)> stand;  // puts the rule in place, or takes it away
        const char* why;
    };
    const Case cases[] = {
        {"a define memo that leaves out every object of the bank", kStore, 5,
         [this, kDefineMemo](bool on) { panel->Set(kDefineMemo, 1, 0xFF, on ? 0 : 1); },
         "the define memo holds none of the objects to store"},
        {"the same, into a register without a file", kStore, 42,
         [this, kDefineMemo](bool on) { panel->Set(kDefineMemo, 1, 0xFF, on ? 0 : 1); },
         "the define memo holds none of the objects to store"},
        {"a protected register", kStore, 5, [this](bool on) { panel->Set(kProtect, 5, on ? 1 : 0); },
         "the register is protected"},
        {"an accumulation into a register without a file", kAccumulate, 43, [](bool) {},
         "it holds no file that could be read to add to"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.rule);
        const std::string path = "/flash3/tmem_me1/reg." + std::to_string(each.reg);
        each.stand(true);
        panel->Set(kProgram, 8);
        RunFields(2);
        const std::uint8_t type = memo->GetRegisterType(each.reg);
        const bool present = type != REG_TYPE_EMPTY;
        const std::string stored = present ? ReadFile(path) : std::string();
        panel->Forget();
        Store(each.keyword, each.reg);
        std::string dialog;
        for (const test::Message& message : panel->Heard()) {
            const std::string text(message.value.begin(), message.value.end());
            if (text.find("Store refused") != std::string::npos) {
                dialog = text;
            }
        }
        EXPECT_THAT(dialog, testing::HasSubstr(each.why)) << "the dialog to the panel that asked";
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_THAT(errors.front(), testing::HasSubstr("store refused"));
        EXPECT_THAT(errors.front(), testing::HasSubstr(each.why));
        EXPECT_EQ(memo->GetRegisterType(each.reg), type);
        if (present) {
            EXPECT_TRUE(ReadFile(path) == stored) << "the register as it was";
        }
        each.stand(false);
        RunFields(2);
        if (each.keyword == kStore) {
            Store(kStore, each.reg);
            EXPECT_EQ(Recalled(each.reg), 8) << "the store once nothing stands in its way";
        }
    }
}

// A store, copy or delete that a protected register refuses replaces nothing, so the undo of the register
// that the last store did replace is still there.
TEST_F(MemoStoreTest, ARefusedReplacementOfAProtectedRegisterKeepsTheUndoOfTheLastStore)
{
    panel->Set(kProgram, 4);
    RunFields(2);
    Store(kStore, 7);
    panel->Set(kProtect, 7, 1);
    panel->Set(kProgram, 8);
    RunFields(2);
    Store(kStore, 5);
    ASSERT_EQ(Recalled(5), 8);

    panel->Set(kProgram, 9);
    RunFields(2);
    Store(kStore, 7);
    ExpectError("store refused");
    panel->Event(kCopy, 5, 7);
    RunFields(2);
    ExpectError("Copy register failed");
    panel->Event(kDelete, 7);
    RunFields(2);
    ExpectError("Delete register failed");
    EXPECT_EQ(Recalled(7), 4) << "the protected register as it was";

    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Recalled(5), 5) << "register 5 before the store of program 8";
    EXPECT_STREQ(LongName(5), "MINE");
}

// The undo of a store follows the register that the store replaced when a reassign moves it, and leaves the
// register that came to its old number.
TEST_F(MemoStoreTest, AnUndoOfAStoreAfterAReassignBringsBackTheMovedRegister)
{
    panel->Set(kProgram, 4);
    RunFields(2);
    Store(kStore, 7);
    panel->Set(kProgram, 8);
    RunFields(2);
    Store(kStore, 5);
    panel->Event(kReassign, 5, 7);
    RunFields(2);
    ASSERT_EQ(Recalled(5), 4);
    ASSERT_EQ(Recalled(7), 8);

    panel->Event(kUndoEdit);
    RunFields(2);
    EXPECT_EQ(Recalled(5), 4) << "the register that the swap brought to number 5 stays";
    EXPECT_EQ(Recalled(7), 5) << "the stored register, moved to 7, as it was before the store";
    EXPECT_STREQ(LongName(7), "MINE");
}

// The undo of a delete on a drive that is nearly full brings the register back whole, named and listed, or
// leaves it deleted: never a file back in place while the list still tells of an empty register.
TEST_F(MemoStoreTest, AnUndoOfADeleteOntoANearlyFullDriveBringsTheRegisterBackWholeOrNotAtAll)
{
    const std::string file = "/flash3/tmem_me1/reg.5";
    const std::string stored = test::PlatformTest::ReadFile(file);
    ASSERT_FALSE(stored.empty());
    const auto size = static_cast<std::int64_t>(stored.size());
    struct Row
    {
        const char* what;
        std::int64_t room;  // left on the drive for the undo, as a part of the register's size
        bool back;
    };
    const Row rows[] = {
        {"room for half the register", size / 2, false},
        {"room for the register and half of it again", size + size / 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        panel->Event(kDelete, 5);
        RunFields(2);
        ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_EMPTY);
        LeaveRoom(row.room);
        panel->Event(kUndoEdit);
        RunFields(2);
        ASSERT_EQ(os::driveQuotaSet(kRegisterDrive, -1), os::OK);
        TakeErrors();
        EXPECT_EQ(os::fileExists(file.c_str()), row.back);
        EXPECT_EQ(memo->GetRegisterType(5), row.back ? REG_TYPE_SNAPSHOT : REG_TYPE_EMPTY)
            << "the list tells what the drive holds";
        if (row.back) {
            EXPECT_STREQ(LongName(5), "MINE");
            EXPECT_EQ(memo->RegisterListEntry(5)->size.Get(), test::PlatformTest::ReadFile(file).size());
            EXPECT_EQ(Recalled(5), 5);
        }
        EXPECT_THAT(os::listDirectory("/flash3/tmem_me1"),
                    testing::Each(testing::Not(testing::StartsWith("~"))));
    }
}

}  // namespace
}  // namespace mixer
