#include "memo_fixture.h"
#include "mixer/base/containers/static_node.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/storage/transfer/file_archive.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/external/extern_key.h"
#include "mixer/video/keyer/external/extern_key_records.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/keyer/object/key.h"
#include "mixer/video/keyer/stores/mask_store.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/sources/video_input.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

#include <algorithm>
#include <map>

#include <gmock/gmock.h>

namespace mixer {
namespace {

using test::Bytes;
using test::I16;
using test::Target;
using test_memo_object::kAutoTime;
using test_memo_object::kMe1Memo;
using test_memo_object::kOperation;
using test_memo_object::kSelect;
using test_memo_object::kTBar;

constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kBrightness{1, kBusCorrectionCo, CorrKeyword::Brightness};

// ME1's program brightness at 0 in register 5 and at 1000 in register 6; the bank stands at register 6.
class MemoRecallTest : public test_memo_object::MemoTest
{
protected:
    void SetUp() override
    {
        MemoTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        StoreBrightness(5, 0);
        StoreBrightness(6, 1000);
        panel->Set(kSelect, CMemo::MEMO_PRESET, 5);
        RunFields(2);
        ASSERT_EQ(memo->State().prstRegisterIndex, 5);
        ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SNAPSHOT);
    }

    void StoreBrightness(std::uint8_t reg, int value)
    {
        panel->Set(kBrightness, EColCorrBus::PGM, I16(value));
        RunFields(2);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
    }

    // The program bus of the eight that a read answers.
    std::int16_t Brightness()
    {
        const std::vector<Bytes> answers = panel->ReadAll(kBrightness);
        const Bytes& answer = answers.at(0);
        return test::Unpack<std::int16_t>({answer.begin() + 1, answer.end()});
    }

    std::uint8_t Mode() const { return memo->State().operationMode; }
};

TEST_F(MemoRecallTest, AnAutoRecallOver25FramesMovesTheValueLinearlyAndIsHalfWayAtField25)
{
    panel->Set(kAutoTime, std::uint16_t{25});
    RunFields(2);
    panel->Set(kOperation, OP_MODE_AUTO);
    // The run starts in the dominant field that the operation waits for.
    ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_AUTO; }, 4));
    const std::uint32_t start = os::tickGet();
    // The value in each field of the run, as the panel reads it.
    std::map<std::uint32_t, int> values;
    while (Mode() == OP_MODE_AUTO && os::tickGet() - start < 100) {
        const std::uint32_t field = os::tickGet() - start;
        values[field] = Brightness();
    }
    // The run's first step is where the value first left 1000; from there it falls 20 a field.
    const auto moved = std::ranges::find_if(values, [](const auto& sample) { return sample.second < 1000; });
    ASSERT_NE(moved, values.end());
    const int first = static_cast<int>(moved->first) - (1000 - moved->second) / 20;
    for (const auto& [field, value] : values) {
        const int step = std::max(0, static_cast<int>(field) - first);
        EXPECT_NEAR(value, std::max(0, 1000 - 20 * step), 2) << "a straight line, field " << step;
    }
    ASSERT_TRUE(values.contains(static_cast<std::uint32_t>(first + 25)));
    EXPECT_NEAR(values[static_cast<std::uint32_t>(first + 25)], 500, 2) << "half-way at field 25";
    EXPECT_LE(first, 3) << "the run starts at once";
    EXPECT_EQ(Mode(), OP_MODE_STOP) << "the run is over after 50 fields";
    EXPECT_LE(os::tickGet() - start, 56U);
    EXPECT_EQ(Brightness(), 0);
    EXPECT_EQ(memo->State().pgmRegisterIndex, 5);
}

TEST_F(MemoRecallTest, InFadeTheLeverDissolvesToThePresetAndBackWhenItIsReversed)
{
    panel->Set(kTBar, I16(0x200));
    RunFields(2);
    EXPECT_EQ(Mode(), OP_MODE_FADE) << "a lever that leaves its end starts the fade";
    panel->Set(kTBar, I16(0x4000));
    RunFields(2);
    EXPECT_NEAR(Brightness(), 500, 20);
    panel->Set(kTBar, I16(0x6000));
    RunFields(2);
    EXPECT_NEAR(Brightness(), 250, 20);
    panel->Set(kTBar, I16(0x2000));
    RunFields(2);
    EXPECT_NEAR(Brightness(), 750, 20) << "back towards where it came from";
    panel->Set(kTBar, I16(0x7FFF));
    RunFields(2);
    EXPECT_EQ(Brightness(), 0);
    EXPECT_EQ(Mode(), OP_MODE_STOP);
    EXPECT_EQ(memo->State().pgmRegisterIndex, 5);
}

// Each field of a dissolve moves the key's clean-up before its density. The key is driven from both once both
// have moved, so that a quick dissolve between levels far apart reports nothing.
TEST_F(MemoRecallTest, AQuickDissolveOfAKeysLevelsDrivesEachFieldFromBothLevelsOfThatField)
{
    constexpr _TCmdDestObj kKeyer{1, CO_KEY1};
    const auto storeLevels = [&](std::uint8_t reg, int cleanup, int density) {
        panel->Set({kKeyer, KeyKeyword::DensityLumKey}, I16(density));
        panel->Set({kKeyer, KeyKeyword::CleanupLumKey}, I16(cleanup));
        RunFields(2);
        ASSERT_EQ(FindObject<CKey>(kKeyer)->State().density[KEY_TYPE_LUMINANCE], density);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
    };
    const auto dissolveTo = [&](std::uint8_t reg) {
        panel->Set(kSelect, CMemo::MEMO_PRESET, reg);
        RunFields(2);
        panel->Set(kOperation, OP_MODE_AUTO);
        ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_AUTO; }, 4));
        ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_STOP; }, 40));
    };
    panel->Set({kKeyer, KeyKeyword::CDLuminanceKey}, std::uint8_t{1});
    storeLevels(7, 1000, 0);
    storeLevels(8, 4000, 3000);
    panel->Set(kAutoTime, std::uint16_t{4});
    dissolveTo(7);
    dissolveTo(8);
    EXPECT_EQ(FindObject<CKey>(kKeyer)->State().cleanup[KEY_TYPE_LUMINANCE], 4000);
    EXPECT_EQ(FindObject<CKey>(kKeyer)->State().density[KEY_TYPE_LUMINANCE], 3000);
}

TEST_F(MemoRecallTest, ADefaultMemoryRecallRelocatedToBank2LandsThere)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    constexpr Target kMe2Brightness{2, kBusCorrectionCo, CorrKeyword::Brightness};
    constexpr std::uint8_t kRegister = 5;
    // The application memory keeps ME1's objects in a register of its own.
    panel->Set(kBrightness, EColCorrBus::PGM, I16(321));
    RunFields(2);
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, kRegister, 1, 0xFF);
    RunFields(2);
    panel->Set({kAppMemo, MemoKeyword::Relocate}, 1);
    // Its define memo holds the bank that it relocates, and no other.
    panel->Set({kAppMemo, MemoKeyword::DefineMemo}, 0xFF, 0xFF, 0);
    panel->Set({kAppMemo, MemoKeyword::DefineMemo}, 1, 0xFF, 1);
    panel->Set({kAppMemo, MemoKeyword::DefineRelocation}, 1, 2);
    RunFields(2);
    panel->Set(kBrightness, EColCorrBus::PGM, I16(0));
    RunFields(2);
    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, kRegister, 0xFE, 0xFF);
    RunFields(4);
    const std::vector<Bytes> answers = panel->ReadAll(kMe2Brightness);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(test::Unpack<std::int16_t>({answers[0].begin() + 1, answers[0].end()}), 321);
    EXPECT_EQ(Brightness(), 0) << "ME1 itself is left alone";
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(MemoRecallTest, TheWholeFrameGoesIntoOneRegisterAndComesBack)
{
    constexpr Target kAppStore{CD_APP_MEMO, 0, MemoKeyword::StoreSnapshot};
    constexpr Target kAppRecall{CD_APP_MEMO, 0, MemoKeyword::RecallSnapshot};
    const CMemo* const app = CMemo::GetMemo(CD_APP_MEMO, 0);
    panel->Set(kBrightness, EColCorrBus::PGM, I16(444));
    RunFields(2);
    panel->Event(kAppStore, 6, 0xFF, 0xFF);
    RunFields(2);
    ASSERT_EQ(app->GetRegisterType(6), REG_TYPE_SNAPSHOT);
    EXPECT_GT(app->RegisterListEntry(6)->size.Get(), 20000U) << "every object of the frame";
    panel->Set(kBrightness, EColCorrBus::PGM, I16(0));
    RunFields(2);
    panel->Event(kAppRecall, 6, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(Brightness(), 444);
}

// A keyframe holds more than half of what a memory file's 16-bit sizes can carry, and no more.
TEST_F(MemoRecallTest, AKeyframeAsLargeAsTheFileCarriesIsWrittenAndReadBackWhole)
{
    const auto keyframeOf = [](std::size_t length) {
        std::vector<std::uint8_t> data(KeyframeEntry::HeadSize + length, 0x5A);
        data[0] = 1;
        data[1] = kBusCorrectionCo;
        KeyframeEntry::SetSizeWord(data.data(), static_cast<std::uint32_t>(length));
        return data;
    };
    const std::vector<std::uint8_t> large = keyframeOf(40000);
    Locked([&] {
        auto* block = static_cast<std::uint8_t*>(CStaticNode::Alloc(large.size()));
        std::copy(large.begin(), large.end(), block);
        CSeqKeyframe written(memo, std::uint8_t{0});
        written.Assign(block, static_cast<std::uint16_t>(large.size()), 1, 1);
        ASSERT_EQ(written.GetVideoObjectCount(), 1);
        ASSERT_EQ(memo->WriteRegister(written, 8, 0), 0);
        CSeqKeyframe read(memo, std::uint8_t{0});
        ASSERT_EQ(memo->ReadRegister(read, 8, 1), 0);
        const std::uint8_t* entry = read.GetKeyframeData({1, kBusCorrectionCo}, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(KeyframeEntry::Length(entry), 40000U);
        EXPECT_TRUE(std::equal(large.begin(), large.end(), entry));
    });

    const std::vector<std::uint8_t> tooLarge = keyframeOf(kMaxKeyframeData);
    Locked([&] {
        auto* block = static_cast<std::uint8_t*>(CStaticNode::Alloc(tooLarge.size()));
        std::copy(tooLarge.begin(), tooLarge.end(), block);
        CSeqKeyframe refused(memo, std::uint8_t{0});
        refused.Assign(block, static_cast<std::uint16_t>(tooLarge.size()), 1, 1);
        EXPECT_EQ(refused.GetVideoObjectCount(), 0);
    });
    ExpectError("keyframe of 65286 bytes refused");
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(MemoRecallTest, RegistersNamesAutoTimesAndTheDefineMemoListSurviveARestart)
{
    constexpr Target kName{kMe1Memo, MemoKeyword::Name};
    constexpr Target kDefineMemo{kMe1Memo, MemoKeyword::DefineMemo};
    panel->Set(kName, 5, LONG_NAME, "OPENER");
    panel->Set(kAutoTime, std::uint16_t{33});
    panel->Set(kDefineMemo, 1, kBusCorrectionCo, 0);
    RunFields(2);
    const auto included = [](const CMemo& memory) {
        const TMemo& state = memory.State();
        for (std::size_t n = 0; n < state.numDefineMemoObjects.Get(); ++n) {
            const TDefineMemo& entry = state.defineMemo[n];
            if (entry.cd == 1 && entry.co == kBusCorrectionCo) {
                return static_cast<int>(entry.included);
            }
        }
        return -1;
    };
    ASSERT_EQ(included(*memo), 0);
    const std::string file = ReadFile("/flash3/tmem_me1/reg.5");

    Restart();
    const CMemo* const again = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetRegisterType(5), REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(again->RegisterListEntry(5)->longName.data(), "OPENER");
    EXPECT_EQ(again->GetRegisterType(6), REG_TYPE_SNAPSHOT);
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == file);
    EXPECT_EQ(again->State().autoTime.Get(), 33);
    EXPECT_EQ(included(*again), 0) << "the object left out of the define memo stays out";
    EXPECT_EQ(panel->ReadAll({kMe1Memo, MemoKeyword::Dir}, 5).front().at(1), REG_TYPE_SNAPSHOT);
}

// The start reloads the edited register into the player; the objects keep what the operator left on air, and
// only the operator's next view shows the keyframe under the cursor again.
TEST_F(MemoRecallTest, AMemoryLeftEditingWithTheViewOnKeepsThePictureOnAirOverARestart)
{
    constexpr Target kView{kMe1Memo, MemoKeyword::View};
    constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
    constexpr std::uint8_t kInsertAfter = 8;
    constexpr std::uint16_t kKeyframeOfASnapshot = 2;
    // Register 5 becomes a sequence: a wait behind its keyframe.
    panel->Set(kView, 0);
    panel->Set(kOperation, OP_MODE_EDIT);
    RunFields(2);
    panel->Event(kElement, kKeyframeOfASnapshot, kInsertAfter, SeqObjKind::WaitTime, test::U32(10));
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
    panel->Set(kView, 1);
    panel->Set(kOperation, OP_MODE_EDIT);
    RunFields(2);
    ASSERT_EQ(Mode(), OP_MODE_EDIT);
    ASSERT_EQ(Brightness(), 0) << "editing with the view on shows the keyframe under the cursor";
    panel->Set(kBrightness, EColCorrBus::PGM, I16(700));
    RunFields(2);

    Restart();
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(Mode(), OP_MODE_EDIT);
    EXPECT_EQ(memo->State().show, 1);
    EXPECT_EQ(Brightness(), 700);

    panel->Set(kView, 1);
    RunFields(2);
    EXPECT_EQ(Brightness(), 0) << "the next view shows the keyframe again";
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

std::string Member(const std::string& name, const std::string& content)
{
    CFileArchive::FileHead head;
    name.copy(head.name.data(), head.name.size());
    head.size = static_cast<std::uint32_t>(content.size());
    return std::string(BytesOf(head).begin(), BytesOf(head).end()) + content;
}

// The registers travel as the archive of the memory's folder; one put back whole comes in, a damaged one
// changes nothing.
// A register cut short on its drive is reported when it is recalled, and the bank's next store still writes.
TEST_F(MemoRecallTest, ATruncatedRegisterIsReportedAndTheNextStoreStillWrites)
{
    const std::string register5 = "/flash3/tmem_me1/reg.5";
    const std::string whole = ReadFile(register5);
    WriteFile(register5, whole.substr(0, whole.size() / 2));
    Restart(By::PowerCycle);
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);

    panel->Set(kBrightness, EColCorrBus::PGM, I16(300));
    panel->Event({kMe1Memo, MemoKeyword::RecallSnapshot}, 5, 0xFE, 0xFF);
    RunFields(5);
    ExpectError("register 5 is damaged: /flash3/tmem_me1/reg.5");
    EXPECT_EQ(Brightness(), 300);
    EXPECT_EQ(Mode(), OP_MODE_STOP);

    StoreBrightness(7, 500);
    EXPECT_TRUE(os::fileExists("/flash3/tmem_me1/reg.7"));
}

TEST_F(MemoRecallTest, ARegisterArchivePutBackIsCheckedAndADamagedOneChangesNothing)
{
    constexpr const char* kArchive = "/appfiles/tmem_me1";
    test::TftpPeer client;
    const std::optional<std::string> archive = client.Get(kArchive);
    ASSERT_TRUE(archive.has_value());
    const std::string five = ReadFile("/flash3/tmem_me1/reg.5");
    const std::size_t at = archive->find(five);
    ASSERT_NE(at, std::string::npos) << "reg.5 inside the archive";
    const std::size_t head = sizeof(CFileArchive::FileHead);
    const std::string header = archive->substr(0, at - head);

    // Register 9 as a copy of register 5, and register 5 damaged beyond its file header.
    std::string damaged = five;
    std::fill(damaged.begin() + 60, damaged.end(), 'x');
    EXPECT_FALSE(client.Put(kArchive, header + Member("reg.9", five) + Member("reg.5", damaged)));
    ExpectError("register reg.5 of the archive refused");
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == five);
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/reg.9")) << "nothing of the archive comes in";
    EXPECT_EQ(memo->GetRegisterType(9), REG_TYPE_EMPTY);

    EXPECT_TRUE(client.Put(kArchive, header + Member("reg.9", five)));
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.9") == five);
    EXPECT_EQ(memo->GetRegisterType(9), REG_TYPE_SNAPSHOT) << "the register list knows it at once";
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == five);

    // A register cut short inside its records is refused too.
    EXPECT_FALSE(client.Put(kArchive, header + Member("reg.9", five.substr(0, five.size() / 2))));
    ExpectError("register reg.9 of the archive refused");
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.9") == five);
}

// The end of an edit writes the register under edit: an archive put meanwhile is refused with its reason,
// where the end of the edit overwrote what it brought.
TEST_F(MemoRecallTest, ARegisterArchivePutWhileTheMemoryEditsIsRefused)
{
    constexpr const char* kArchive = "/appfiles/tmem_me1";
    test::TftpPeer client;
    const std::optional<std::string> archive = client.Get(kArchive);
    ASSERT_TRUE(archive.has_value());
    const std::string six = ReadFile("/flash3/tmem_me1/reg.6");
    const std::size_t at = archive->find(ReadFile("/flash3/tmem_me1/reg.5"));
    ASSERT_NE(at, std::string::npos);
    const std::string header = archive->substr(0, at - sizeof(CFileArchive::FileHead));

    panel->ReadAll({kMe1Memo, MemoKeyword::SequenceObject}, std::uint16_t{0});
    ASSERT_EQ(memo->State().operationMode, OP_MODE_EDIT);
    EXPECT_FALSE(client.Put(kArchive, header + Member("reg.5", six)));
    EXPECT_EQ(client.errorText, "the memory edits a register: end the edit, then put the archive again");
    ExpectError("archive of memory 01 0e refused: the memory edits register 5");
    panel->Set({kMe1Memo, MemoKeyword::Operation}, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP);

    EXPECT_TRUE(client.Put(kArchive, header + Member("reg.5", six)));
    EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == six) << "a stopped memory takes it";
    panel->Event({kMe1Memo, MemoKeyword::RecallSnapshot}, 5, 0xFE, 0xFF);
    RunFields(5);
    EXPECT_EQ(Brightness(), 1000);
}

// A store that the drive refuses, full or read-only, says so to the panel and in the log, lists nothing new
// and leaves the register that was there.
TEST_F(MemoRecallTest, AStoreOnAFullOrReadOnlyDriveSaysSoAndKeepsTheRegister)
{
    const std::string five = ReadFile("/flash3/tmem_me1/reg.5");
    const struct
    {
        bool readOnly;
        const char* reason;
    } drives[] = {{true, "Read-only file system"}, {false, "No space left on device"}};
    for (const auto& drive : drives) {
        if (drive.readOnly) {
            ASSERT_EQ(os::driveReadOnlySet("/flash3", true), os::OK);
        } else {
            ASSERT_EQ(os::driveQuotaSet("/flash3", 1), os::OK);  // less than it holds
        }
        for (const std::uint8_t reg : {std::uint8_t{5}, std::uint8_t{8}}) {
            panel->Forget();
            StoreBrightness(reg, 700);
            const auto dialog = panel->Await({kWarningTarget, WarningKeyword::WarningDialog}, 100);
            ASSERT_TRUE(dialog) << drive.reason;
            const std::string text(dialog->value.begin(), dialog->value.end());
            EXPECT_THAT(text, testing::HasSubstr("Store failed"));
            EXPECT_THAT(text, testing::HasSubstr(drive.reason));
            ExpectError(os::format("register %d not stored: cannot write /flash3/tmem_me1/reg.%d: %s", reg,
                                   reg, drive.reason));
        }
        TakeErrors();
        EXPECT_TRUE(ReadFile("/flash3/tmem_me1/reg.5") == five) << drive.reason;
        EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/reg.8"));
        EXPECT_EQ(memo->GetRegisterType(8), REG_TYPE_EMPTY) << "nothing listed that is not on the drive";
        os::driveReadOnlySet("/flash3", false);
        os::driveQuotaSet("/flash3", -1);
    }
    StoreBrightness(8, 700);
    EXPECT_EQ(memo->GetRegisterType(8), REG_TYPE_SNAPSHOT);
}

// The half-written file of a store that a kill cut off is cleaned at the next start, and neither leaves nor
// enters by an archive.
TEST_F(MemoRecallTest, AFileLeftByAnInterruptedStoreIsCleanedAndNeverTravels)
{
    constexpr const char* kArchive = "/appfiles/tmem_me1";
    const std::string five = ReadFile("/flash3/tmem_me1/reg.5");
    WriteFile("/flash3/tmem_me1/~reg.7", five.substr(0, 100));
    test::TftpPeer client;
    const std::string packed = client.Get(kArchive).value_or("");
    EXPECT_EQ(packed.find("~reg.7"), std::string::npos) << "never packed";
    EXPECT_NE(packed.find("reg.5"), std::string::npos);

    Restart(By::PowerCycle);
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/~reg.7"));
    EXPECT_FALSE(os::fileExists("/appram/tmem_me1/~reg.7"));

    const std::string archive = client.Get(kArchive).value_or("");
    const std::size_t at = archive.find(five);
    ASSERT_NE(at, std::string::npos);
    const std::string header = archive.substr(0, at - sizeof(CFileArchive::FileHead));
    EXPECT_TRUE(client.Put(kArchive, header + Member("reg.5", five) + Member("~reg.8", "half")));
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/~reg.8"));
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The default memory's recall stops the bank memory that runs on a bank it reaches; the stop gives back what
// that bank memory held, and the rest of the recall goes on as it began: every later object is recalled and
// given back by the default memory.
TEST_F(MemoRecallTest, ADefaultMemoryRecallThatStopsARunningBankMemoryRecallsAndFreesEveryObject)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    constexpr Target kMe2Brightness{2, kBusCorrectionCo, CorrKeyword::Brightness};
    const auto me2Brightness = [&] {
        const std::vector<Bytes> answers = panel->ReadAll(kMe2Brightness);
        return test::Unpack<std::int16_t>({answers.at(0).begin() + 1, answers.at(0).end()});
    };
    panel->Set(kBrightness, EColCorrBus::PGM, I16(600));
    panel->Set(kMe2Brightness, EColCorrBus::PGM, I16(777));
    RunFields(2);
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, 0xFF, 0xFF);
    RunFields(2);
    panel->Set(kMe2Brightness, EColCorrBus::PGM, I16(0));
    panel->Set(kAutoTime, std::uint16_t{200});
    RunFields(2);
    panel->Set(kOperation, OP_MODE_AUTO);
    ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_AUTO; }, 4));
    RunFields(10);

    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, 6, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(Mode(), OP_MODE_STOP) << "the bank memory gave way";
    EXPECT_EQ(Brightness(), 600);
    EXPECT_EQ(me2Brightness(), 777) << "the bank after the stopped one is recalled too";
    Locked([&] {
        const CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(0);
        ASSERT_NE(buffer, nullptr);
        for (const _TCmdDestObj object :
             {_TCmdDestObj{1, kBusCorrectionCo}, _TCmdDestObj{2, kBusCorrectionCo}}) {
            EXPECT_EQ(buffer->DefineMemo(object)->m_access, 0U) << "no memory holds the object afterwards";
        }
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// A bank memory that edits is left alone by the default memory's recall of its bank.
TEST_F(MemoRecallTest, ADefaultMemoryRecallLeavesABankMemoryThatEdits)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, 0xFF, 0xFF);
    RunFields(2);
    panel->Set(kOperation, OP_MODE_EDIT);
    ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_EDIT; }, 4));
    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, 6, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(Mode(), OP_MODE_EDIT);
}

// A store on another memory while a bank memory dissolves takes the objects as they stand, and the dissolve
// still ends on the register it recalls: the values that switch at its end come from that register.
TEST_F(MemoRecallTest, AStoreDuringADissolveLeavesTheDissolveItsTarget)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    constexpr Target kColOff{1, kBusCorrectionCo, CorrKeyword::ColOff};
    const auto colOff = [&] {
        const std::vector<Bytes> answers = panel->ReadAll(kColOff);
        return static_cast<int>(answers.at(0).at(1));
    };
    panel->Set(kColOff, EColCorrBus::PGM, std::uint8_t{1});
    StoreBrightness(7, 0);
    panel->Set(kColOff, EColCorrBus::PGM, std::uint8_t{0});
    panel->Set(kBrightness, EColCorrBus::PGM, I16(1000));
    panel->Set(kSelect, CMemo::MEMO_PRESET, 7);
    panel->Set(kAutoTime, std::uint16_t{20});
    RunFields(2);
    ASSERT_EQ(colOff(), 0);
    panel->Set(kOperation, OP_MODE_AUTO);
    ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_AUTO; }, 4));
    RunFields(10);

    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 8, 0xFF, 0xFF);
    ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_STOP; }, 60));
    RunFields(2);
    EXPECT_EQ(Brightness(), 0);
    EXPECT_EQ(colOff(), 1) << "the switched value of the recalled register";
    EXPECT_EQ(CMemo::GetMemo(kAppMemo.cd, kAppMemo.co)->GetRegisterType(8), REG_TYPE_SNAPSHOT);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The lever is the panel's and stands where the operator left it: a state put back during a fade goes on from
// the picture that it brings, under the lever as it stands, and a start goes on from the lever that it kept.
TEST_F(MemoRecallTest, AFadeThatAPutBackOrARestartBringsGoesOnUnderTheLeverWithoutAJump)
{
    // A snapshot has one keyframe to halt at, so that a halt at keyframes holds no place in the fade.
    panel->Set({kMe1Memo, MemoKeyword::StopNextKFrame}, std::uint8_t{1});
    panel->Set(kTBar, I16(0x200));
    RunFields(2);
    panel->Set(kTBar, I16(0x4000));
    RunFields(2);
    ASSERT_NEAR(Brightness(), 500, 20);
    const std::optional<std::string> state = test::TftpPeer().Get("/state_mf.bin");
    ASSERT_TRUE(state.has_value());
    panel->Set(kTBar, I16(0x6000));
    RunFields(2);
    ASSERT_NEAR(Brightness(), 250, 20);

    ASSERT_TRUE(test::TftpPeer().Put("/state_mf.bin", *state));
    RunFields(4);
    EXPECT_EQ(Mode(), OP_MODE_FADE);
    EXPECT_EQ(memo->State().tBarPosition.Get(), 0x6000) << "the lever stands where it stood";
    EXPECT_NEAR(Brightness(), 500, 20) << "the picture that the state brought";
    panel->Set(kTBar, I16(0x6100));
    RunFields(2);
    EXPECT_NEAR(Brightness(), 484, 20) << "a small move of the lever moves the picture a little";
    panel->Set(kTBar, I16(0x3000));
    RunFields(2);
    EXPECT_EQ(Mode(), OP_MODE_FADE) << "behind where it went on the picture holds";
    EXPECT_NEAR(Brightness(), 500, 20);
    panel->Set(kTBar, I16(0x7000));
    RunFields(2);
    EXPECT_NEAR(Brightness(), 250, 20) << "half-way from where it went on to the end";

    Restart();
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    RunFields(2);
    EXPECT_EQ(Mode(), OP_MODE_FADE);
    EXPECT_EQ(memo->State().tBarPosition.Get(), 0x7000);
    EXPECT_NEAR(Brightness(), 250, 20);
    panel->Set(kTBar, I16(0x7800));
    RunFields(2);
    EXPECT_NEAR(Brightness(), 125, 20);
    panel->Set(kTBar, I16(0x7FFF));
    RunFields(2);
    EXPECT_EQ(Brightness(), 0);
    EXPECT_EQ(Mode(), OP_MODE_STOP);
    EXPECT_EQ(memo->State().pgmRegisterIndex, 5);
}

// A dissolve moves lift, white and gain of a colour each on a track of its own, and each rounds by itself.
// White must still be what lift and gain give wherever the memory stops, or the next start works the gain
// out again from a white that is a step off, and the picture that was on air moves.
TEST_F(MemoRecallTest, ADissolveOfAColourCorrectionStoppedHalfWayKeepsGainAndPictureOverARestart)
{
    constexpr std::uint8_t kInput = 5;
    constexpr _TCmdDestObj kRgbBus{1, kRgbBusCorrectionCo};
    constexpr int kEndLift = -1367;
    constexpr int kStopAfterFields = 17;
    const auto inputLevel = [](RgbItem item) {
        return Target{Cd::Input, kInput, InputRgbKeyword(RGB_RED, item)};
    };
    const auto busLevel = [&](RgbItem item) { return Target{kRgbBus, BusRgbKeyword(RGB_RED, item)}; };
    // The input on program; the bus correction on preset, which another input shows.
    panel->Set({Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program}, kInput);
    panel->Set({Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset}, 6);
    panel->Set(inputLevel(RgbItem::On), 1);
    panel->Set(busLevel(RgbItem::On), EColCorrBus::PST, 1);
    const auto storeLevels = [&](std::uint8_t reg, int lift, int gain) {
        panel->Set(inputLevel(RgbItem::Lift), I16(lift));
        panel->Set(inputLevel(RgbItem::Gain), I16(gain));
        panel->Set(busLevel(RgbItem::Lift), EColCorrBus::PST, I16(lift));
        panel->Set(busLevel(RgbItem::Gain), EColCorrBus::PST, I16(gain));
        RunFields(2);
        // Every object: the inputs belong to no bank.
        panel->Event(kStore, reg, 0xFF, 0xFF);
        RunFields(2);
    };
    storeLevels(7, 0, 2047);
    storeLevels(8, kEndLift, 525);

    const auto input = [] { return *FindVideoInput(kInput)->GetRgbInpCorrPtr(); };
    const auto bus = [&] {
        return *FindObject<CRgbBusCorrection>(kRgbBus)->GiveRgbCorrectionPtr(EColCorrBus::PST);
    };
    const auto levels = [](const _TRgbCorr& record) {
        return std::array<int, 3>{record.lift[RGB_RED], record.white[RGB_RED], record.gain[RGB_RED]};
    };
    const auto inStep = [](const _TRgbCorr& record) {
        return record.white[RGB_RED] == record.lift[RGB_RED] / 2 + record.gain[RGB_RED] / 2;
    };
    // The linear red gain on the board behind program and preset.
    const auto onAir = [] {
        RunFields(3);
        const auto gainOf = [](EColCorrBus corrected) {
            const TLogRgbCorrection& s = *test::Map().logME[1].logMeRgbCorr.ForBus(IndexOfBus(corrected));
            return test::OnBoard(s.rwRedGainLinear);
        };
        return std::array{gainOf(EColCorrBus::PGM), gainOf(EColCorrBus::PST)};
    };

    panel->Set(kSelect, CMemo::MEMO_PRESET, 7);
    panel->Set(kAutoTime, std::uint16_t{50});
    RunFields(2);
    panel->Set(kOperation, OP_MODE_AUTO);
    ASSERT_TRUE(RunUntil([&] { return Mode() == OP_MODE_AUTO; }, 4));
    for (int field = 0; field < kStopAfterFields; ++field) {
        RunFields(1);
        EXPECT_TRUE(inStep(input())) << "input, field " << field;
        EXPECT_TRUE(inStep(bus())) << "bus, field " << field;
    }
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(2);
    ASSERT_EQ(Mode(), OP_MODE_STOP);
    const std::array<int, 3> inputHeld = levels(input());
    const std::array<int, 3> busHeld = levels(bus());
    ASSERT_GT(inputHeld[0], kEndLift) << "the dissolve stopped before its end";
    ASSERT_LT(inputHeld[0], 0) << "and after its start";
    const auto pictureHeld = onAir();

    Restart();
    EXPECT_EQ(levels(input()), inputHeld);
    EXPECT_EQ(levels(bus()), busHeld);
    EXPECT_EQ(onAir(), pictureHeld);
}

// The same for a keyer's box: its edges and its centres move on tracks of their own, and the picture takes
// the edges. Each centre must stay between its edges wherever the memory stops, or the next start lays the
// box round the centre again and its edges move.
TEST_F(MemoRecallTest, ADissolveOfAKeyersBoxStoppedHalfWayKeepsItsEdgesOverARestart)
{
    using Box = std::array<int, 6>;  // left, centre, right, bottom, centre, top
    struct Keyer
    {
        const char* name;
        _TCmdDestObj object;
        std::array<std::uint8_t, 4> edges;  // the keywords of left, right, bottom, top
        Box (*box)(_TCmdDestObj);
    };
    const auto internal = [](_TCmdDestObj object) {
        const _TKey& key = FindObject<CKey>(object)->State();
        return Box{key.maskLeft, key.maskPosH, key.maskRight, key.maskBottom, key.maskPosV, key.maskTop};
    };
    const auto external = [](_TCmdDestObj object) {
        _TExternKey key{};
        FindObject<CExternKey>(object)->SaveExtra(WritableBytesOf(key));
        return Box{key.Left, key.HPos, key.Right, key.Bottom, key.VPos, key.Top};
    };
    const Keyer keyers[] = {
        {"keyer 1 of ME1",
         {1, CO_KEY1},
         {Keyword(KeyKeyword::MaskLeft), Keyword(KeyKeyword::MaskRight), Keyword(KeyKeyword::MaskBottom),
          Keyword(KeyKeyword::MaskTop)},
         internal},
        {"the first external keyer",
         {Cd::PP, kFirstExternKeyCo},
         {Keyword(ExternKeyKeyword::MaskLeft), Keyword(ExternKeyKeyword::MaskRight),
          Keyword(ExternKeyKeyword::MaskBottom), Keyword(ExternKeyKeyword::MaskTop)},
         external},
    };
    const auto inStep = [](const Box& b) {
        return b[1] == b[0] + (b[2] - b[0]) / 2 && b[4] == b[3] + (b[5] - b[3]) / 2;
    };
    for (const Keyer& keyer : keyers) {
        SCOPED_TRACE(keyer.name);
        // The bank's own memory: a memory recalls no object of another bank.
        const _TCmdDestObj memory{keyer.object.cd, kMemoCo};
        const auto storeBox = [&](std::uint8_t reg, const Box& b) {
            constexpr int kEdgeInBox[] = {0, 2, 3, 5};
            for (int edge = 0; edge < 4; ++edge) {
                panel->Set({keyer.object, keyer.edges[edge]}, I16(b[kEdgeInBox[edge]]));
            }
            RunFields(2);
            panel->Event({memory, MemoKeyword::StoreSnapshot}, reg, 0xFF, 0xFF);
            RunFields(2);
        };
        storeBox(7, {-512, 0, 512, -512, 0, 512});
        storeBox(8, {-1301, 0, 777, -1610, 0, 1203});
        const auto mode = [&] { return CMemo::GetMemo(memory.cd, memory.co)->State().operationMode; };

        panel->Set({memory, MemoKeyword::Select}, CMemo::MEMO_PRESET, 7);
        panel->Set({memory, MemoKeyword::AutoTime}, std::uint16_t{50});
        RunFields(2);
        panel->Set({memory, MemoKeyword::Operation}, OP_MODE_AUTO);
        ASSERT_TRUE(RunUntil([&] { return mode() == OP_MODE_AUTO; }, 4));
        for (int field = 0; field < 10; ++field) {
            RunFields(1);
            EXPECT_TRUE(inStep(keyer.box(keyer.object))) << "field " << field;
        }
        panel->Set({memory, MemoKeyword::Operation}, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(mode(), OP_MODE_STOP);
        const Box held = keyer.box(keyer.object);
        ASSERT_GT(held[0], -1301) << "the dissolve stopped before its end";
        ASSERT_LT(held[0], -512) << "and after its start";

        Restart();
        EXPECT_EQ(keyer.box(keyer.object), held);
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Whether a luminance key is the linear one depends on its levels: the internal keyer's clip and gain at the
// centre, the external keyer's gain near nought. A dissolve that moves them away must change the mode that
// the panels are shown as it goes, as a panel's own change would, and not leave it to the next start after a
// stop on the way.
TEST_F(MemoRecallTest, ADissolveOfALuminanceKeysLevelsShowsWhetherTheKeyIsLinearOnTheWayAndOverARestart)
{
    struct Seen
    {
        int level;
        std::uint8_t shown;
    };
    struct Keyer
    {
        const char* name;
        _TCmdDestObj object;
        std::uint8_t modeKeyword;
        std::uint8_t shownKeyword;
        std::uint8_t levelKeyword;  // the level that the dissolve moves
        int linearLevel;
        int farLevel;
        bool (*linear)(int level);
        std::uint8_t linearShown;
        std::uint8_t otherShown;
        Seen (*seen)(_TCmdDestObj);
    };
    const Keyer keyers[] = {
        {"keyer 1 of ME1",
         {1, CO_KEY1},
         Keyword(KeyKeyword::KeyMode),
         Keyword(KeyKeyword::KeyModeDisplay),
         Keyword(KeyKeyword::ClipLumKey),
         kKeyMidLevel,
         2600,
         [](int level) { return level > 2028 && level < 2068; },
         static_cast<std::uint8_t>(EKeyModes::LinearLuminanceSelf),
         static_cast<std::uint8_t>(EKeyModes::LuminanceSelf),
         [](_TCmdDestObj object) {
             const _TKey& key = FindObject<CKey>(object)->State();
             return Seen{key.clip[KEY_TYPE_LUMINANCE], static_cast<std::uint8_t>(key.keyModeDisplay)};
         }},
        {"the first external keyer",
         {Cd::PP, kFirstExternKeyCo},
         Keyword(ExternKeyKeyword::KeyMode),
         Keyword(ExternKeyKeyword::KeyModeDisplay),
         Keyword(ExternKeyKeyword::GainLumKey),
         0,
         2000,
         [](int level) { return level <= 9; },
         0x22,
         0x20,
         [](_TCmdDestObj object) {
             _TExternKey key{};
             FindObject<CExternKey>(object)->SaveExtra(WritableBytesOf(key));
             return Seen{key.LumGain, key.KeyModeDisp};
         }},
    };
    for (const Keyer& keyer : keyers) {
        SCOPED_TRACE(keyer.name);
        const _TCmdDestObj memory{keyer.object.cd, kMemoCo};
        const auto seen = [&] { return keyer.seen(keyer.object); };
        const auto shownFor = [&](int level) {
            return keyer.linear(level) ? keyer.linearShown : keyer.otherShown;
        };
        panel->Set({keyer.object, keyer.modeKeyword}, std::uint8_t{MODE_LUMINANCE});
        const auto storeLevel = [&](std::uint8_t reg, int level) {
            panel->Set({keyer.object, keyer.levelKeyword}, I16(level));
            RunFields(2);
            panel->Event({memory, MemoKeyword::StoreSnapshot}, reg, 0xFF, 0xFF);
            RunFields(2);
        };
        storeLevel(8, keyer.farLevel);
        storeLevel(7, keyer.linearLevel);
        ASSERT_EQ(seen().shown, keyer.linearShown);
        const auto mode = [&] { return CMemo::GetMemo(memory.cd, memory.co)->State().operationMode; };

        panel->Set({memory, MemoKeyword::Select}, CMemo::MEMO_PRESET, 8);
        panel->Set({memory, MemoKeyword::AutoTime}, std::uint16_t{50});
        RunFields(2);
        panel->Forget();
        panel->Set({memory, MemoKeyword::Operation}, OP_MODE_AUTO);
        ASSERT_TRUE(RunUntil([&] { return mode() == OP_MODE_AUTO; }, 4));
        for (int field = 0; field < 10; ++field) {
            RunFields(1);
            EXPECT_EQ(seen().shown, shownFor(seen().level)) << "field " << field;
        }
        panel->Set({memory, MemoKeyword::Operation}, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(mode(), OP_MODE_STOP);
        const Seen held = seen();
        ASSERT_FALSE(keyer.linear(held.level)) << "the dissolve left the linear key";
        ASSERT_NE(held.level, keyer.farLevel) << "and stopped before its end";
        EXPECT_EQ(held.shown, keyer.otherShown);
        const auto told = panel->Heard({keyer.object, keyer.shownKeyword});
        ASSERT_FALSE(told.empty()) << "the panels were told";
        EXPECT_EQ(told.back().As<std::uint8_t>(), keyer.otherShown);

        Restart();
        EXPECT_EQ(seen().shown, keyer.otherShown);
        EXPECT_EQ(seen().level, held.level);
    }
}

}  // namespace
}  // namespace mixer
