#include "big_show_effect.h"

#include "mixer/video/transform/timelines/files/file_oper_base.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"

namespace mixer::bench_effect {
namespace {

using Kw = TEMasterKeyword;

constexpr std::uint8_t kChannel1 = 0xA1;
constexpr std::uint8_t kSetDefaults = 16;
constexpr std::uint8_t kCopyEffect = 5;

const CTimeline* Line(std::uint8_t effect)
{
    CTEMaster* master = CTEMaster::Find(Cd::ME1);
    auto* level = master == nullptr ? nullptr : dynamic_cast<CTimelineLevel*>(master->Level(TEChan1));
    return level == nullptr ? nullptr : &level->effect(effect).line();
}

}  // namespace

std::size_t Keyframes(std::uint8_t effect)
{
    std::size_t count = 0;
    test::FrameTest::Locked([&] {
        const CTimeline* line = Line(effect);
        count = line == nullptr ? 0 : line->keyframes().size();
    });
    return count;
}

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

void MakeEffect(test::TestPanel& panel, int keyframes, std::uint8_t spare)
{
    panel.Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel.Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel.Set(Master(Kw::Enable), std::uint16_t{0x0001});
    panel.Set(Master(Kw::DeleteEffect), kEffect);
    panel.Set(Master(Kw::DeleteEffect), spare);
    panel.Set(Master(Kw::Store), kEffect);
    test::PlatformTest::RunFields(2);
    for (int n = 1; n < keyframes; ++n) {
        panel.SendRun({{test::ArgClass::Absolute, kSourceView,
                        test::Pack(std::uint8_t{1}, 1.0F + 0.001F * static_cast<float>(n))},
                       {test::ArgClass::Absolute, Master(Kw::InsertAfter), {}}});
        test::PlatformTest::RunFields(1);
    }
    panel.Set(Master(Kw::Save));
    test::PlatformTest::RunFields(20);
}

void CopyEffect(test::TestPanel& panel, std::uint8_t from, std::uint8_t to)
{
    panel.Set(Master(Kw::EffectCutCopyPasteSwap), kCopyEffect, Cd::ME1, from, Cd::ME1, to);
    test::PlatformTest::RunFields(20);
}

}  // namespace mixer::bench_effect
