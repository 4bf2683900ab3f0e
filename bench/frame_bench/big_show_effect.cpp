/*
 * Builds the measured effect from the messages a panel would send, and reads the result straight
 * from the master's timeline under the frame's lock. EffectSteps only lists messages and waits, so
 * a caller can send them through a test panel, as MakeEffect does, or in its own way.
 * LargestEffect sizes a keyframe of the effect that stands, so a small one has to be built first.
 */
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
    // Null when ME1 has no master or its level is of another type. The result points into the
    // master, so both callers use it only inside Locked.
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
    // The division rounds down, as part of a keyframe is no use: with records of 40 bytes, 1039
    // bytes after the head hold 25. A record of 0 means that no timeline was found.
    return record == 0 ? 0 : static_cast<int>((CFileOperBase::kMaxEntrySize - kHead) / record);
}

std::vector<Step> EffectSteps(int keyframes, std::uint8_t spare)
{
    const auto set = [](test::Target target, const test::Bytes& value) {
        return test::Message{test::ArgClass::Absolute, target, value};
    };
    std::vector<Step> steps;
    // Both slots are emptied before Store, so keyframes of an earlier build cannot add to the new
    // count.
    steps.push_back(
        {{set({Cd::ME1, kChannel1, kSetDefaults}, test::Pack(std::uint8_t{1})),
          set(Master(Kw::AutoRun), test::Pack(std::uint8_t{0})),
          set(Master(Kw::Enable), test::Pack(std::uint16_t{0x0001})),
          set(Master(Kw::DeleteEffect), test::Pack(kEffect)),
          set(Master(Kw::DeleteEffect), test::Pack(spare)), set(Master(Kw::Store), test::Pack(kEffect))},
         2});
    // Store has made the first keyframe, so 3 keyframes take two inserts, with sizes 1.001 and
    // 1.002.
    for (int n = 1; n < keyframes; ++n) {
        steps.push_back(
            {{set(kSourceView, test::Pack(std::uint8_t{1}, 1.0F + 0.001F * static_cast<float>(n))),
              set(Master(Kw::InsertAfter), {})},
             1});
    }
    steps.push_back({{set(Master(Kw::Save), {})}, 20});
    return steps;
}

void MakeEffect(test::TestPanel& panel, int keyframes, std::uint8_t spare)
{
    for (const Step& step : EffectSteps(keyframes, spare)) {
        for (const test::Message& message : step.messages) {
            panel.SendRun({message});
        }
        test::PlatformTest::RunFields(step.fields);
    }
}

test::Message CopyOfEffect(std::uint8_t from, std::uint8_t to)
{
    return {test::ArgClass::Absolute, Master(Kw::EffectCutCopyPasteSwap),
            test::Pack(kCopyEffect, Cd::ME1, from, Cd::ME1, to)};
}

void CopyEffect(test::TestPanel& panel, std::uint8_t from, std::uint8_t to)
{
    panel.SendRun({CopyOfEffect(from, to)});
    test::PlatformTest::RunFields(kCopyFields);
}

}  // namespace mixer::bench_effect
