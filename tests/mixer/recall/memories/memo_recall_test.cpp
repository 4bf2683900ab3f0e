#include "mixer/recall/memories/object/memo.h"
#include "mixer/video/keyer/stores/mask_store.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"

#include <algorithm>
#include <map>

#include <gmock/gmock.h>

namespace mixer {
namespace {

using test::Bytes;
using test::I16;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kAutoTime{kMe1Memo, MemoKeyword::AutoTime};
constexpr Target kTBar{kMe1Memo, MemoKeyword::TBar};
constexpr Target kBrightness{1, kBusCorrectionCo, CorrKeyword::Brightness};

// ME1's program brightness at 0 in register 5 and at 1000 in register 6; the bank stands at register 6.
class MemoRecallTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        ASSERT_NE(memo, nullptr);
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

    CMemo* memo = nullptr;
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
