// The effect that the big show's measures build: effect 5 of ME1, a picture size of channel 1 on many
// keyframes. The effects bench edits it; the application bench copies it into many slots.
#pragma once

#include "support/mixer/frame_test.h"

#include "mixer/video/transform/master/te_master.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixer::bench_effect {

inline constexpr std::uint8_t kEffect = 5;
// The source view of channel 1 of ME1, whose entry 1 is the picture size.
inline constexpr test::Target kSourceView{Cd::ME1, 0xA1, 2};

constexpr test::Target Master(TEMasterKeyword keyword)
{
    return {Cd::ME1, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

// The keyframes of channel 1 in an effect of ME1; 0 for an empty one.
std::size_t Keyframes(std::uint8_t effect);

// The most keyframes of one bound value that an effect's file holds. Needs an effect 5 of a keyframe or more.
int LargestEffect();

// Messages that a panel sends, and the fields that it then waits.
struct Step
{
    std::vector<test::Message> messages;
    int fields = 0;
};

// Effect 5 of `keyframes` keyframes a second apart, the size growing a little from each to the next; the
// effect is saved and stands in edit mode with the cursor on its last keyframe. `spare` is emptied first.
std::vector<Step> EffectSteps(int keyframes, std::uint8_t spare);
void MakeEffect(test::TestPanel& panel, int keyframes, std::uint8_t spare);

// A copy of effect `from` into effect `to`, and the write of its file, which takes up to `kCopyFields`.
test::Message CopyOfEffect(std::uint8_t from, std::uint8_t to);
inline constexpr int kCopyFields = 20;
void CopyEffect(test::TestPanel& panel, std::uint8_t from, std::uint8_t to);

}  // namespace mixer::bench_effect
