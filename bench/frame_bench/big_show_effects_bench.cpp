// The transform effects of a big show: an effect of channel 1 on ME1 with many keyframes, each a picture size
// of its own, and every request that a panel can ask of such an effect, measured at two sizes. The largest
// is as many keyframes as the effect's file can hold: a longer effect could not be saved.

#include "big_show.h"
#include "measures.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/files/file_oper_base.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"

#include <map>

namespace mixer {
namespace {

using Kw = TEMasterKeyword;

constexpr std::uint8_t kChannel1 = 0xA1;
constexpr std::uint8_t kSetDefaults = 16;
constexpr std::uint8_t kSourceView = 2;  // entry 1 is the size
constexpr std::uint8_t kEffect = 5;
constexpr std::uint8_t kCopy = 7;
constexpr std::uint8_t kCopyEffect = 5;
constexpr float kSecond = 300.0F;

constexpr test::Target Master(Kw keyword)
{
    return {Cd::ME1, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

CTimeline* Line(std::uint8_t effect)
{
    CTEMaster* master = CTEMaster::Find(Cd::ME1);
    auto* level = master == nullptr ? nullptr : dynamic_cast<CTimelineLevel*>(master->Level(TEChan1));
    return level == nullptr ? nullptr : &level->effect(effect).line();
}

std::size_t Keyframes(std::uint8_t effect)
{
    std::size_t count = 0;
    test::FrameTest::Locked([&] {
        const CTimeline* line = Line(effect);
        count = line == nullptr ? 0 : line->keyframes().size();
    });
    return count;
}

// The most keyframes of one bound value that an effect's file holds.
int LargestEffect()
{
    std::size_t record = 0;
    test::FrameTest::Locked([&] {
        const CTimeline* line = Line(kEffect);
        record = line == nullptr ? 0 : sizeof(double) + line->currentKFSize();
    });
    // The line's head (its scale and start) comes before the keyframes.
    constexpr std::size_t kHead = 16;
    return record == 0 ? 0 : static_cast<int>((CFileOperBase::kMaxEntrySize - kHead) / record);
}

// Effect 5 of `keyframes` keyframes a second apart, the size growing a little from each to the next; the
// effect is saved and stands in edit mode with the cursor on its last keyframe.
void MakeEffect(test::TestPanel& panel, int keyframes)
{
    panel.Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel.Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel.Set(Master(Kw::Enable), std::uint16_t{0x0001});
    panel.Set(Master(Kw::DeleteEffect), kEffect);
    panel.Set(Master(Kw::DeleteEffect), kCopy);
    panel.Set(Master(Kw::Store), kEffect);
    test::PlatformTest::RunFields(2);
    for (int n = 1; n < keyframes; ++n) {
        panel.SendRun({{test::ArgClass::Absolute,
                        {Cd::ME1, kChannel1, kSourceView},
                        test::Pack(std::uint8_t{1}, 1.0F + 0.001F * static_cast<float>(n))},
                       {test::ArgClass::Absolute, Master(Kw::InsertAfter), {}}});
        test::PlatformTest::RunFields(1);
    }
    panel.Set(Master(Kw::Save));
    test::PlatformTest::RunFields(20);
}

using Costs = std::map<std::string, std::map<int, bench::LockCost>>;

const std::vector<std::string> kMeasures{
    "insert of a keyframe after the last",
    "insert of a keyframe before the first (every later one moves)",
    "delete of the first keyframe (the later ones close the gap)",
    "modify of every keyframe",
    "change of the effect's duration",
    "copy of a keyframe to the keyframe clipboard",
    "paste of the keyframe clipboard after the last keyframe",
    "save of the effect and the write of its file",
    "recall of the effect",
    "a field of play of the effect",
    "copy of the effect into another",
    "delete of the copy",
};

void MeasureEffect(test::FrameTest& test, test::TestPanel& panel, int keyframes, Costs& costs)
{
    MakeEffect(panel, keyframes);
    ASSERT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes));
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        costs[kMeasures[index]][keyframes] = bench::Timed(request);
    };
    const float last = kSecond * static_cast<float>(keyframes - 1);
    const auto cursor = [&](float time) {
        panel.Set(Master(Kw::EditCursorTime), time);
        test::PlatformTest::RunFields(2);
    };
    const auto ask = [&](std::size_t index, const test::Message& message) {
        measure(index, [&] {
            panel.SendRun({message});
            test::PlatformTest::RunFields(3);
        });
    };
    const auto set = [](Kw keyword, const test::Bytes& value) {
        return test::Message{test::ArgClass::Absolute, Master(keyword), value};
    };

    cursor(last);
    ask(0, set(Kw::InsertAfter, {}));
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 1));
    cursor(0);
    ask(1, set(Kw::InsertBefore, {}));
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 2));
    cursor(0);
    ask(2, set(Kw::DeleteKeyframe, test::Pack(std::uint8_t{kTLKFDeleteRipple})));
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 1));
    cursor(0);
    panel.Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{1}, 0.5F);
    ask(3, set(Kw::Modify, test::Pack(std::uint8_t{kTLKFModifyAllRelative})));
    const float duration = panel.Read<float>(Master(Kw::EffectDuration));
    ask(4, set(Kw::EffectDuration, test::Pack(duration * 2)));
    EXPECT_EQ(panel.Read<float>(Master(Kw::EffectDuration)), duration * 2);
    ask(4, set(Kw::EffectDuration, test::Pack(duration)));
    ask(5,
        set(Kw::KeyframeCutCopyPaste, test::Pack(test::U16(CKeyframeCutCopyPasteInfo::kCopy), 0.0F, 0.0F)));
    const float end = panel.Read<float>(Master(Kw::EffectDuration));
    ask(6, set(Kw::KeyframeCutCopyPaste,
               test::Pack(test::U16(CKeyframeCutCopyPasteInfo::kPasteAfter), 0.0F, end)));
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 2));
    measure(7, [&] {
        panel.Set(Master(Kw::EditMode), std::uint8_t{0});
        test::PlatformTest::RunFields(20);
    });
    measure(8, [&] {
        panel.Set(Master(Kw::RecallRegister), kEffect);
        test::PlatformTest::RunFields(3);
    });
    cursor(0);
    panel.Set(Master(Kw::Run), std::uint8_t{0});
    test::PlatformTest::RunFields(5);
    measure(9, [&] { test::PlatformTest::RunFields(50); });
    panel.Set(Master(Kw::Stop), std::uint8_t{0});
    test::PlatformTest::RunFields(3);
    measure(10, [&] {
        panel.Set(Master(Kw::EffectCutCopyPasteSwap), kCopyEffect, Cd::ME1, kEffect, Cd::ME1, kCopy);
        test::PlatformTest::RunFields(20);
    });
    EXPECT_EQ(Keyframes(kCopy), static_cast<std::size_t>(keyframes + 2));
    measure(11, [&] {
        panel.Set(Master(Kw::DeleteEffect), kCopy);
        test::PlatformTest::RunFields(20);
    });
    EXPECT_EQ(Keyframes(kCopy), 0u);
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, EffectRequests)
{
    MakeEffect(*panel, 2);
    const int largest = LargestEffect();
    ASSERT_GT(largest, 100);
    // Room for the keyframes that the measures add.
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EFFECT", largest - 4));
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_EFFECT", large / 4));
    Costs costs;
    MeasureEffect(*this, *panel, small, costs);
    MeasureEffect(*this, *panel, large, costs);
    for (const std::string& name : kMeasures) {
        bench::ReportGrowth("effect: " + name, "keyframes", small, costs[name][small], large,
                            costs[name][large]);
    }
}

}  // namespace mixer
