// The fixture of the effect tests: an effect of the first bank made, played, stopped and recalled by a panel,
// watched where the studio sees it: the channel's picture size, the transform engine's words on the board,
// the channel's transport status and the timeline views that every panel of the group hears.
#pragma once

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transform/calc/te_constants.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace mixer::test_te {

using Kw = TEMasterKeyword;
using test::Target;

constexpr std::uint8_t kChannel1 = 0xA1;
constexpr std::uint8_t kChannel2 = 0xA2;
constexpr std::uint8_t kSetDefaults = 16;
constexpr std::uint8_t kSourceView = 2;  // entry 1 of the 3D source keyword is the size
constexpr std::uint8_t kEffect = 5;
constexpr float kEnd = 600.0F;  // two seconds in timeline units
constexpr float kStartSize = 1.0F;
constexpr float kEndSize = 2.0F;
constexpr Target kDataView{0x53, 0x01, 1};
constexpr Target kProjected{0x53, 0x01, 2};
constexpr Target kChannelTmc{Cd::ME1, kChannel1, VtrKeyword::Tmc};
constexpr Target kChannelVtrState{Cd::ME1, kChannel1, VtrKeyword::VtrState};
// The transport status that the channel shows while its level stands, and while it plays after the master.
constexpr int kStatusStopped = 0;
constexpr int kStatusSlavePlay = 1;

constexpr Target Master(Kw keyword)
{
    return {Cd::ME1, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

// The picture size of a channel of the first bank.
inline float Size(std::uint8_t co = kChannel1)
{
    float size = 0;
    test::FrameTest::Locked([&] {
        auto* channel = CDataBase::GetInstance()->GetVideoObject({Cd::ME1, co}).TryAs<CTECommonVidObj>();
        size = channel->StateRecord().mBasic.mSize;
    });
    return size;
}

// The horizontal step of keyer 1's picture plane on the first bank's engine.
inline std::uint16_t PlaneStep()
{
    constexpr std::uint32_t kEngineWindow = 0xC000;
    constexpr int kWord = kTransformsBaseRegisterOffsetCh0 + kPlaneXoffset + kDeltaXOffset;
    return os::sim::Bank(Cd::ME1).Read16(kEngineWindow + 2 * kWord);
}

inline double TimeAt(const test::Bytes& bytes, std::size_t offset)
{
    double time = 0;
    std::memcpy(&time, bytes.data() + offset, sizeof time);
    return time;
}

class TEEffectPlayTest : public test::FrameTest
{
protected:
    // Effect 5 on channel 1 alone: the picture whole at 0, twice as large two seconds later.
    void MakeEffect(std::uint16_t channels = 0x0001)
    {
        panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Kw::Enable), channels);
        panel->Set(Master(Kw::Store), kEffect);
        panel->Set(Master(Kw::EditCursorTime), kEnd);
        SetSize(kEndSize);
        panel->Set(Master(Kw::InsertAfter));
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        RunFields(10);
        ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd);
        ASSERT_EQ(Size(), kStartSize);
    }

    // Another effect of channel 1, and of channel 2 too where `channels` says so: each picture whole at 0 and
    // twice as large two seconds later. Channel 2 goes back to its defaults behind it.
    void MakeOtherEffect(std::uint8_t effect, std::uint16_t channels)
    {
        const std::uint8_t cos[] = {kChannel1, kChannel2};
        for (const std::uint8_t co : cos) {
            panel->Set({Cd::ME1, co, kSetDefaults}, std::uint8_t{1});
        }
        panel->Set(Master(Kw::Enable), channels);
        panel->Set(Master(Kw::Store), effect);
        panel->Set(Master(Kw::EditCursorTime), kEnd);
        for (const std::uint8_t co : cos) {
            panel->Set({Cd::ME1, co, kSourceView}, std::uint8_t{1}, kEndSize);
        }
        panel->Set(Master(Kw::InsertAfter));
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
        panel->Set({Cd::ME1, kChannel2, kSetDefaults}, std::uint8_t{1});
    }

    void SetSize(float size) { panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{1}, size); }

    // Key 1 comes in through the channels' effect: a transition of the bank drives the effect along.
    void PrepareVovTransition(int fields)
    {
        panel->Set({Cd::ME1, BankCo::Key1, KeyKeyword::FillSource}, _TVideoInputNumber{7});
        for (const int keyer : {0, 1}) {
            panel->Set({Cd::ME1, BankCo::Key1 + keyer, KeyKeyword::VovOn}, 1);
        }
        panel->Set(Transition(TransiKeyword::NextTrans), Comp::Key1, 1);
        panel->Set(Transition(TransiKeyword::NextTrans), Comp::BgndA, 0);
        panel->Set(Transition(TransiKeyword::TransitionType), 0, TransType::Vov);
        panel->Set(Transition(TransiKeyword::AutoTime), 0, test::U16(fields));
    }

    static constexpr Target Transition(TransiKeyword keyword) { return {Cd::ME1, BankCo::Transi, keyword}; }

    float Cursor() { return panel->Read<float>(Master(Kw::EditCursorTime)); }

    // Waits for a stop of the playing effect to show: the picture stands past its start, the panels hear the
    // pause, and twenty fields later it has not moved. Gives the size it stands at.
    float ExpectItStands()
    {
        RunFields(2);
        const float stood = Size();
        EXPECT_GT(stood, kStartSize);
        EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPause)
            << "the panels hear that it stands";
        RunFields(20);
        EXPECT_EQ(Size(), stood);
        return stood;
    }

    // The next run plays channel 1 to the end of the effect.
    void ExpectTheNextRunFinishes()
    {
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunSeconds(3);
        EXPECT_EQ(Size(), kEndSize);
        EXPECT_EQ(Cursor(), kEnd);
    }

    // The keyframe times of channel 1's level in the last view of it that the panel heard.
    std::vector<double> HeardKeyframes(test::TestPanel& listener)
    {
        std::vector<double> times;
        for (const test::Message& message : listener.Heard(kDataView)) {
            const test::Bytes& view = message.value;
            if (view.size() < 18 || view[0] != TEChan1 || view[1] != Cd::ME1) {
                continue;
            }
            times.clear();
            const std::size_t keyframes = view[8];
            const std::size_t first = 18 + 10 * std::size_t{view[6]};
            for (std::size_t index = 0; index < keyframes && first + 8 * index + 8 <= view.size(); ++index) {
                times.push_back(TimeAt(view, first + 8 * index));
            }
        }
        return times;
    }
};

}  // namespace mixer::test_te
