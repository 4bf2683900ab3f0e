// A recall that a panel sends in the field that the field dominance holds it back from is run by the command
// task once its field has come, and goes to air on a dominant field, as one sent in the dominant field does;
// the read of a long register then goes in slices, never inside the field tick.
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

#include <memory>
#include <vector>

namespace mixer {
namespace {

using test::Target;

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kFieldDominance{kDefaultAppSettings, AppSettingsKeyword::FieldDominance};
constexpr _TCmdDestObj kDefineMemo{0xFE, 0xFF};
constexpr std::uint8_t kPaste = 7;
constexpr std::uint8_t kSnapshotRegister = 6;
constexpr std::uint8_t kTrackRegister = 7;

class MemoFieldDominanceTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        ASSERT_NE(memo, nullptr);
        panel->Set(kFieldDominance, FIELD_1);
        RunFields(2);
    }

    static bool OnAir(std::uint8_t input)
    {
        return test::OnBoard(test::Map().logME[Cd::ME1].logCrossbar.programSrc) == test::CrossbarCode(input);
    }

    void SetProgram(std::uint8_t input)
    {
        panel->Set(kProgram, input);
        RunFields(2);
    }

    // A track of many keyframes, its first with `first` on program: too long to be read inside a field.
    void StoreLongTrack(std::uint8_t reg, std::uint8_t first, int pairs)
    {
        std::vector<std::unique_ptr<CSeqKeyframe>> looks;
        for (const std::uint8_t input : {std::uint8_t{3}, std::uint8_t{4}}) {
            SetProgram(input);
            Locked([&] {
                looks.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
                memo->Store(kDefineMemo, looks.back().get(), 1);
            });
        }
        SetProgram(first);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(kSelect, CMemo::MEMO_PRESET, reg);
        panel->Set(kOperation, OP_MODE_EDIT);
        RunUntil([] { return !CFieldSlices::Busy(); });
        ASSERT_EQ(memo->State().operationMode, OP_MODE_EDIT);
        Locked([&] {
            CMemoClipboard* const clipboard = memo->Clipboard(0);
            clipboard->Purge();
            for (int pair = 0; pair < pairs; ++pair) {
                clipboard->Cut(new CSeqTransition(memo, std::uint16_t{10}), 2 * pair);
                clipboard->Cut(new CSeqKeyframe(*looks[static_cast<std::size_t>(pair) % looks.size()]),
                               2 * pair + 1);
            }
        });
        const auto end = static_cast<std::uint16_t>(memo->State().numSeqObjects.Get() - 1);
        panel->Event(kElement, end, kPaste, std::uint8_t{0});
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        ASSERT_EQ(memo->GetRegisterType(reg), REG_TYPE_SEQUENCE);
    }

    // Sends the recall in the field of that index, and counts the fields until its look is on air.
    int FieldsToAir(std::uint8_t reg, int field, std::uint8_t look)
    {
        RunFields(os::sysClkField() == field ? 2 : 1);
        EXPECT_EQ(os::sysClkField(), field);
        panel->Event(kRecall, reg, 0xFE, 0xFF);
        int fields = 0;
        while (!OnAir(look) && fields < 200) {
            RunFields(1);
            ++fields;
        }
        EXPECT_EQ(os::sysClkField(), 1) << "the look went to air after the tick of the dominant field";
        return fields;
    }

    CMemo* memo = nullptr;
};

TEST_F(MemoFieldDominanceTest, AHeldRecallGoesToAirOnTheDominantFieldThatFollowsIt)
{
    SetProgram(5);
    panel->Event(kStore, kSnapshotRegister, 0xFE, 0xFF);
    RunFields(2);
    // Sent in the dominant field, the recall waits for the next one; held back, it runs on the next one.
    for (const auto& [field, fields] : {std::pair{0, 3}, std::pair{1, 4}}) {
        SetProgram(9);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        EXPECT_EQ(FieldsToAir(kSnapshotRegister, field, 5), fields) << "sent in field " << field;
    }
}

TEST_F(MemoFieldDominanceTest, AHeldRecallOfALongTrackIsReadInSlicesByTheCommandTask)
{
    StoreLongTrack(kTrackRegister, 6, 60);
    ASSERT_GT(memo->RegisterListEntry(kTrackRegister)->size.Get(), 16U * 1024U);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(os::sysClkField() == 1 ? 2 : 1);
    ASSERT_EQ(os::sysClkField(), 1);
    const unsigned sliced = CFieldSlices::Done();
    panel->Event(kRecall, kTrackRegister, 0xFE, 0xFF);
    EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "held for the dominant field";
    RunFields(1);
    RunUntil([] { return !CFieldSlices::Busy(); });
    EXPECT_GT(CFieldSlices::Done(), sliced) << "the read went in slices: never inside the field tick";
    EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT);
    EXPECT_EQ(memo->State().pgmRegisterIndex, kTrackRegister);
    EXPECT_TRUE(TakeErrors().empty());
}

// A STOP is never held back, so it may come before a request that a panel sent ahead of it and that waits
// for the dominant field. It is the operator's latest word: the request held back goes with it, where it ran
// on the dominant field after the STOP and left the memory playing or in an edit.
TEST_F(MemoFieldDominanceTest, AStopTakesAwayTheOperationHeldBackBeforeIt)
{
    StoreLongTrack(kTrackRegister, 6, 2);
    SetProgram(9);
    panel->Event(kStore, kSnapshotRegister, 0xFE, 0xFF);
    RunFields(2);
    for (const auto& [reg, mode] :
         {std::pair{kTrackRegister, OP_MODE_CUT}, std::pair{kTrackRegister, OP_MODE_EDIT},
          std::pair{kSnapshotRegister, OP_MODE_EDIT}}) {
        panel->Set(kSelect, CMemo::MEMO_PRESET, reg);
        RunFields(2);
        RunFields(os::sysClkField() == 1 ? 2 : 1);
        ASSERT_EQ(os::sysClkField(), 1);
        panel->SendRun({{test::ArgClass::Absolute, kOperation, test::Pack(int{mode})},
                        {test::ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}});
        RunFields(4);
        RunUntil([] { return !CFieldSlices::Busy(); });
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "register " << int{reg} << ", mode " << mode;
        EXPECT_TRUE(OnAir(9)) << "register " << int{reg} << ", mode " << mode;
        // Alone, the request still runs on the dominant field.
        RunFields(os::sysClkField() == 1 ? 2 : 1);
        panel->Set(kOperation, mode);
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "held for the dominant field";
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        EXPECT_EQ(memo->State().operationMode, mode) << "register " << int{reg};
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP);
        SetProgram(9);
    }
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace mixer
