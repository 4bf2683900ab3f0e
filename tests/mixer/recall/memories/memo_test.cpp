#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "platform/io/directory.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::I16;
using test::Target;
using ::testing::ElementsAre;

constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kDefineMemo{kMe1Memo, MemoKeyword::DefineMemo};
constexpr Target kWholeDefineMemo{kMe1Memo, MemoKeyword::WholeDefineMemo};
constexpr Target kTBar{kMe1Memo, MemoKeyword::TBar};
constexpr Target kDeviceTBar{kMe1Memo, MemoKeyword::DeviceTBar};
constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
constexpr Target kAutoTime{kMe1Memo, MemoKeyword::AutoTime};
constexpr Target kTension{kMe1Memo, MemoKeyword::Tension};
constexpr Target kNull{kMe1Memo, MemoKeyword::Null};
constexpr Target kVtrState{kMe1Memo, VtrKeyword::VtrState};
constexpr Target kDir{kMe1Memo, MemoKeyword::Dir};

class MemoTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        ASSERT_NE(memo, nullptr);
    }

    // The record, as start-up and the player write it.
    TMemo& Record() { return const_cast<TMemo&>(memo->State()); }

    int Check(MemoKeyword keyword, bool init = false)
    {
        return CheckKeyword(*memo, static_cast<std::uint8_t>(keyword), init);
    }

    CMemo* memo = nullptr;
};

TEST_F(MemoTest, TheFiveMemoriesAreCataloguedInTheOrderOfCreation)
{
    std::vector<std::string> names;
    for (const CMemo* each : CMemo::Catalogue()) {
        names.emplace_back(each->GetName());
    }
    EXPECT_THAT(names, ElementsAre("PP_MEMO", "ME1_MEMO", "ME2_MEMO", "ME3_MEMO", "DEF_APP_MEMO"));
    EXPECT_EQ(CMemo::GetMemo(CD_APP_MEMO, kAppMemoCo), CMemo::Catalogue().back());
    EXPECT_EQ(CMemo::GetMemo(CD_HALF_ME, kMemoCo), nullptr);
}

TEST_F(MemoTest, TheFolderNameLeavesRoomForAFileAndTheClockRateIsTheStandards)
{
    std::array<char, 32> folder{};
    EXPECT_EQ(memo->GetDirectoryName(folder), 0);
    EXPECT_STREQ(folder.data(), "/flash3/tmem_me1/");
    std::array<char, 8> tooShort{};
    EXPECT_EQ(memo->GetDirectoryName(tooShort), -1);
    EXPECT_EQ(memo->GetDirectoryName({}), -1);
    EXPECT_EQ(CMemo::GetClockRateFromEnv(), 50);
    EXPECT_EQ(CMemo::GetDropFrameFromEnv(), 0);
}

TEST_F(MemoTest, KeywordZeroAnswersTheHeadAndTheTailOfTheRecord)
{
    Record().effectDuration = TBinaryTime(1, 2, 3, 4);
    Record().vtrCtl.autoCue = 1;
    Record().pgmRegisterIndex = 9;
    const Bytes answer = panel->Read<Bytes>(kNull);
    ASSERT_EQ(answer.size(), 4 + TMemo::kImageSize);
    const ByteSpan image = ByteSpan(answer).subspan(4);
    EXPECT_TRUE(std::ranges::equal(image.first(TMemo::kHeadSize), Record().Head()));
    EXPECT_TRUE(std::ranges::equal(image.subspan(TMemo::kHeadSize), Record().Tail()));
    EXPECT_EQ(image[0], 9);
    EXPECT_EQ(image[TMemo::kHeadSize], 1) << "the effect duration begins the tail";
}

TEST_F(MemoTest, KeywordsBeyondTheTableAreRefusedAndTheDeviceKeywordsReachTheDevicePart)
{
    panel->Set(Target{kMe1Memo, 80}, 1);
    ExpectError("memo - keyword not supported");

    const Bytes state = panel->Read<Bytes>(kVtrState);
    ASSERT_EQ(state.size(), TVtrCtlOperational::kVtrStateSize);
    EXPECT_EQ(state[51 - 30], 1) << "a memory is always connected";

    EXPECT_EQ(Check(static_cast<MemoKeyword>(14)), CHK_NONE);
    EXPECT_TRUE(panel->ReadAll(Target{kMe1Memo, MemoKeyword::Trajectory}).empty());
}

TEST_F(MemoTest, BothFaderKeywordsMoveTheOneLever)
{
    panel->Set(kDeviceTBar, I16(0x5000));
    EXPECT_EQ(panel->Read<std::int16_t>(kTBar), 0x5000);
    panel->Set(kTBar, I16(0x7FFF));
    EXPECT_EQ(panel->Read<std::int16_t>(kDeviceTBar), 0x7FFF);
    EXPECT_EQ(Record().tBarDirection, 0) << "resting at the far end, the next fade runs back";
    panel->Set(kTBar, I16(0));
    EXPECT_EQ(Record().tBarDirection, 1);
}

TEST_F(MemoTest, PlayParametersKeepTheirLimits)
{
    panel->Set(kTension, I16(2047));
    panel->Increment(kTension, I16(1));
    EXPECT_EQ(panel->Read<std::int16_t>(kTension), -2048);

    panel->Set(kAutoTime, I16(9999));
    panel->Increment(kAutoTime, I16(1));
    EXPECT_EQ(panel->Read<std::int16_t>(kAutoTime), 9999);

    Record().autoTime = 20000;
    EXPECT_EQ(Check(MemoKeyword::AutoTime, true), CHK_INIT_OK);
    EXPECT_EQ(Record().autoTime.Get(), TBinaryTime::FieldsPerSecond() / 2);

    // An impossible countdown goes whatever the check may do; a possible one stays.
    for (const bool init : {false, true}) {
        Record().countdown = 12000;
        EXPECT_EQ(Check(MemoKeyword::Countdown, init), CHK_OK);
        EXPECT_EQ(Record().countdown.Get(), 0) << init;
        Record().countdown = 17;
        EXPECT_EQ(Check(MemoKeyword::Countdown, init), CHK_OK);
        EXPECT_EQ(Record().countdown.Get(), 17) << init;
    }
}

// A new frame's auto time is one second of the standard that it runs, though the start checks it before it
// drives a standard. While no panel has set it, it follows the standard; a time that a panel set stays.
TEST_F(MemoTest, TheDefaultAutoTimeIsOneSecondOfTheStandardThatRuns)
{
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 50);
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 25) << "625 lines on a new root";
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 60);
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 30);

    panel->Set(kAutoTime, std::uint16_t{30});
    os::sim::Main().SetReference(os::sim::Reference::Lines625);
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 50);
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 30) << "set by a panel";
    Restart();
    EXPECT_EQ(panel->Read<std::uint16_t>(kAutoTime), 30);
}

TEST_F(MemoTest, AnOperationModeThatIsNoModeStops)
{
    Record().operationMode = 9;
    EXPECT_EQ(Check(MemoKeyword::Operation), CHK_OK);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);

    // Every register is empty: a start changes nothing.
    panel->Set(kOperation, OP_MODE_CUT);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    panel->Set(kOperation, OP_MODE_AUTO);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
}

TEST_F(MemoTest, AWaitIsReportedAndAContinueForTheUserAloneLeavesAGpiWait)
{
    Locked([&] { memo->DoWait(WAIT_GPI, 5); });
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_WAITING);
    EXPECT_EQ(panel->Read<Bytes>(kPause), (Bytes{WAIT_GPI, 0, 0, 0, 0, 5}));

    panel->Set(kPause, 0, 1);
    RunFields(2);
    EXPECT_EQ(Record().waitForWhat, WAIT_GPI);
    Trigger(SystemEvent::GpiTriggered, _TCmdDestObj{0x15, 6});
    EXPECT_EQ(Record().waitForWhat, WAIT_GPI) << "another GPI";
    Trigger(SystemEvent::GpiTriggered, _TCmdDestObj{0x77, 5});
    EXPECT_EQ(Record().waitForWhat, WAIT_CONTINUE) << "only the co counts";
    EXPECT_EQ(Record().waitGpi, kNoGpi);

    Locked([&] { memo->DoWait(WAIT_TIME, 25); });
    EXPECT_EQ(Record().waitTimecode.Fields(), 50U);
    panel->Set(kPause, 0);
    RunFields(2);
    EXPECT_EQ(Record().waitStatus, WAIT_STATE_RUNNING);
}

TEST_F(MemoTest, ProgramAndPresetSwapOrFollow)
{
    const auto set = [&](int program, int preset, int take, int keep) {
        Locked([&] {
            memo->Select(CMemo::MEMO_PROGRAM, static_cast<std::uint8_t>(program));
            memo->Select(CMemo::MEMO_PRESET, static_cast<std::uint8_t>(preset));
            memo->ProgramPreset(take, keep);
        });
        return std::pair<int, int>{Record().pgmRegisterIndex, Record().prstRegisterIndex};
    };
    EXPECT_EQ(set(3, 7, 1, 0), (std::pair{7, 3}));
    EXPECT_EQ(set(3, 7, 1, -1), (std::pair{7, 7}));
    EXPECT_EQ(set(3, 7, -1, 0), (std::pair{3, 3}));
}

TEST_F(MemoTest, ASelectNamesARegisterByNumberOrByNameAndIsAnsweredForBothSides)
{
    // Selects wait for the dominant field of the application's setting.
    panel->Set(kSelect, CMemo::MEMO_PRESET, 42);
    RunFields(2);
    EXPECT_EQ(Record().prstRegisterIndex, 42);
    const std::vector<Bytes> answers = panel->ReadAll(kSelect);
    EXPECT_THAT(answers, ElementsAre(Bytes{0, 0}, Bytes{1, 42}));
    EXPECT_EQ(panel->Feedback<Bytes>(kSelect), (Bytes{1, 42}));

    panel->Set(kSelect, CMemo::MEMO_PRESET, 0xFF, "");
    RunFields(2);
    EXPECT_EQ(Record().prstRegisterIndex, 0) << "every long name is empty, and the lowest wins";

    panel->Set(kSelect, 2, 5);
    RunFields(2);
    ExpectError("memo - parse select msg error");
    panel->Set(kSelect, CMemo::MEMO_PRESET, 0xFF, "NONE");
    RunFields(2);
    ExpectError("memo - parse select msg error");
    RunFields(5);
    EXPECT_EQ(Record().prstRegisterIndex, 0);
}

TEST_F(MemoTest, TheDirectoryEntryOfAnEmptyRegisterHasBlankNames)
{
    const std::vector<Bytes> answers = panel->ReadAll(kDir, 7);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], test::Pack(7, REG_TYPE_EMPTY, "    ", "        ", "", "", test::U32(0), 0));
    panel->ReadAll(kDir, 100);
    ExpectError("memo - parse directory msg error");
}

class DefineMemoTest : public MemoTest
{
protected:
    void Fill(int count, std::uint8_t cd = 0x10)
    {
        for (int n = 0; n < count; ++n) {
            Record().defineMemo[static_cast<std::size_t>(n)] = {cd, static_cast<std::uint8_t>(n % 0x30 + 1),
                                                                0};
        }
        Record().numDefineMemoObjects = static_cast<std::uint16_t>(count);
    }
};

TEST_F(DefineMemoTest, ABanksMiscObjectFollowsItsTransitionAndTheRebuildSaysSo)
{
    constexpr std::uint8_t kTransi = 0x08;
    constexpr std::uint8_t kMeMisc = 0x40;
    Record().defineMemo[0] = {1, kTransi, 1};
    Record().defineMemo[1] = {1, kMeMisc, 0};
    Record().numDefineMemoObjects = 2;
    Locked([this] { memo->InitDefineMemoTree(); });
    ExpectError("in CMemo::InitDefineMemoTree. TRANSI and ME_MISC not synced.");
    EXPECT_EQ(Record().defineMemo[1].included, 1);
    EXPECT_EQ(Record().DefineMemoGrp & 0x02, 0x02);
    // Once they agree the rebuild is quiet.
    Locked([this] { memo->InitDefineMemoTree(); });
}

TEST_F(DefineMemoTest, TheListIsAnsweredInChunksBehindTheGroupBits)
{
    Fill(293);
    Record().DefineMemoGrp = 0x02;
    const std::vector<Bytes> answers = panel->Ask({ArgClass::Read, kDefineMemo, {}}, kWholeDefineMemo);
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0].size(), 2 + 300 * 3U);
    EXPECT_EQ(answers[0][0] | answers[0][1] << 8, 300);
    const Bytes groups(answers[0].end() - 24, answers[0].end());
    EXPECT_EQ((Bytes{groups.begin(), groups.begin() + 6}), (Bytes{0x24, 0, 0, 0x24, 1, 1}));
    EXPECT_EQ(answers[1], (Bytes{0x01, 0x80, 0x10, 293 % 0x30, 0}));
}

TEST_F(DefineMemoTest, AWholeBankOrEverythingIsIncludedAtOnce)
{
    Fill(3, 0x10);
    // A bank's transition and its misc object go together.
    Record().defineMemo[3] = {1, 0x08, 0};
    Record().defineMemo[4] = {1, 0x40, 0};
    Record().numDefineMemoObjects = 5;
    panel->Set(kDefineMemo, 0xFF, 0xFF, 1);
    EXPECT_EQ(Record().defineMemo[0].included, 1);
    EXPECT_EQ(Record().defineMemo[3].included, 1);

    panel->Set(kDefineMemo, 1, 0xFF, 0);
    EXPECT_EQ(Record().defineMemo[3].included, 0);
    EXPECT_EQ(Record().defineMemo[0].included, 1);
    EXPECT_EQ(Record().DefineMemoGrp & 0x02, 0);
    panel->Set(kDefineMemo, 1, 0xFF, 1);
    EXPECT_EQ(Record().DefineMemoGrp & 0x02, 0x02);

    panel->Set(kDefineMemo, 0x10, 0x02, 0);
    EXPECT_EQ(Record().defineMemo[1].included, 0);
    EXPECT_EQ(Record().defineMemo[2].included, 1);
}

// The group bits say what the list includes: the miscellaneous groups as much as the banks.
TEST_F(DefineMemoTest, TheGroupBitsFollowTheListForTheMiscellaneousGroupsToo)
{
    constexpr std::uint8_t kGroups = 0x24;
    constexpr std::uint8_t kMiscIntCo = 4;
    constexpr std::uint8_t kMiscExtCo = 5;
    constexpr std::uint8_t kMiscBits = 0x30;
    panel->Set(kDefineMemo, kGroups, kMiscIntCo, 1);
    panel->Set(kDefineMemo, kGroups, kMiscExtCo, 1);
    ASSERT_EQ(Record().DefineMemoGrp & kMiscBits, kMiscBits);
    panel->Set(kDefineMemo, 0xFF, 0xFF, 0);
    EXPECT_EQ(Record().DefineMemoGrp, 0) << "nothing is included";
    panel->Set(kDefineMemo, kGroups, kMiscIntCo, 1);
    EXPECT_EQ(Record().DefineMemoGrp, 0x10);
}

// A message cut short is reported under the name of its parser, with the field it lacks.
TEST_F(DefineMemoTest, AShortMessageIsReportedUnderItsParser)
{
    struct Row
    {
        MemoKeyword keyword;
        ArgClass argClass;
        Bytes value;
        const char* report;
    };
    const Row rows[] = {
        {MemoKeyword::DefineMemo,
         ArgClass::Absolute,
         {1, 0x08},
         "in ParseDefineMemoMsg():\n   can't parse TByte action in ParseDefineMemoMsg."},
        {MemoKeyword::Select,
         ArgClass::Absolute,
         {1, 0xFF, 5, 'A'},
         "in ParseSelectMsg():\n   can't parse String name in ParseSelectMsg."},
        {MemoKeyword::StoreSnapshot,
         ArgClass::Event,
         {5, 0xFE},
         "in ParseStoreRecallMsg():\n   can't parse TByte co in ParseStoreRecallMsg."},
    };
    for (const Row& row : rows) {
        panel->SendRun({{row.argClass, Target{kMe1Memo, row.keyword}, row.value}});
        RunFields(2);
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_FALSE(errors.empty()) << row.report;
        EXPECT_THAT(errors.front(), testing::HasSubstr(row.report));
    }
}

TEST_F(DefineMemoTest, ACountBeyondTheListIsReportedAndTakenAsEmpty)
{
    Record().numDefineMemoObjects = 761;
    panel->Set(kDefineMemo, 0xFF, 0xFF, 1);
    ExpectError("numDefineMemoObjects <= MAX_VIDEO_OBJECTS");
    EXPECT_EQ(Record().numDefineMemoObjects.Get(), 0);
    EXPECT_TRUE(panel->Ask({ArgClass::Read, kDefineMemo, {}}, kWholeDefineMemo).empty());

    Fill(2);
    EXPECT_EQ(Check(MemoKeyword::WholeDefineMemo, true), CHK_INIT_OK);
    EXPECT_EQ(Record().numDefineMemoObjects.Get(), 0);
}

TEST_F(MemoTest, TheRegisterListIsServedAndCannotBeWritten)
{
    test::TftpPeer client;
    const std::optional<std::string> file = client.Get("reglst.bin");
    ASSERT_TRUE(file.has_value());
    ASSERT_GE(file->size(), 115200U);
    const std::string body = file->substr(file->size() - 115200);
    // Slot 1 is ME1's; its entry 7 carries its number and blank names.
    const std::size_t entry = 1 * 19200 + 7 * 192;
    EXPECT_EQ(body[entry], 7);
    EXPECT_EQ(body.substr(entry + 4, 5), std::string("    \0", 5));
    EXPECT_NE(file->find("TMEM_REGLST_MF"), std::string::npos);

    EXPECT_FALSE(client.Put("reglst.bin", *file));
    EXPECT_EQ(client.errorText, "the register list is read only");
    EXPECT_EQ(client.Get("reglst.bin"), file);
}

}  // namespace
}  // namespace mixer

namespace mixer {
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

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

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

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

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

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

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
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/.tmp"));

    panel->Event(kReassign, 5, 9);
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.9"), seven);
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/reg.5"));
    EXPECT_EQ(memo->RegisterListEntry(5)->type, REG_TYPE_EMPTY);

    panel->Event(kReassign, 5, 9);
    ExpectError("Reassign register failed");
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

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

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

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

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(MemoTest, TheEditCountsAndTimesAreSetReadAndClearedByTheirChecks)
{
    constexpr Target kTotalObjects{kMe1Memo, MemoKeyword::TotalObjects};
    constexpr Target kCursorTime{kMe1Memo, MemoKeyword::CursorTime};
    constexpr Target kView{kMe1Memo, MemoKeyword::View};
    constexpr Target kTotalTime{kMe1Memo, MemoKeyword::TotalTime};
    panel->Set(kTotalObjects, std::uint16_t{12});
    RunFields(2);
    EXPECT_EQ(Record().numSeqObjects.Get(), 12);
    EXPECT_EQ(panel->Read<std::uint16_t>(kTotalObjects), 12);
    panel->Set(kTotalObjects, std::uint16_t{10000});
    RunFields(2);
    EXPECT_LE(Record().numSeqObjects.Get(), 9999) << "the count keeps its range";

    panel->Set(kCursorTime, Bytes{0x00, 0x00, 0x02, 0x05});
    RunFields(2);
    EXPECT_THAT(panel->Read<Bytes>(kCursorTime), ElementsAre(0x00, 0x00, 0x02, 0x05));
    Record().totalTimecode = Record().cursorTimecode;
    EXPECT_THAT(panel->Read<Bytes>(kTotalTime), ElementsAre(0x00, 0x00, 0x02, 0x05));
    panel->Set(kView, std::uint8_t{0});
    RunFields(2);
    EXPECT_EQ(Record().show, 0);

    EXPECT_EQ(Check(MemoKeyword::TotalObjects), CHK_OK);
    EXPECT_EQ(Record().numSeqObjects.Get(), 0);
    EXPECT_EQ(Check(MemoKeyword::CursorTime), CHK_OK);
    EXPECT_THAT(panel->Read<Bytes>(kCursorTime), ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(Check(MemoKeyword::TotalTime), CHK_OK);
    EXPECT_THAT(panel->Read<Bytes>(kTotalTime), ElementsAre(0, 0, 0, 0));
    Check(MemoKeyword::View, true);
    EXPECT_EQ(Record().show, 1) << "the view's default";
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
}  // namespace mixer
