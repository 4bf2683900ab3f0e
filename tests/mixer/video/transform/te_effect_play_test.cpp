// An effect of the first bank made, played, stopped and recalled by a panel, watched where the studio sees
// it: the channel's picture size, the transform engine's words on the board, the channel's transport status
// and the timeline views that every panel of the group hears.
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

namespace mixer {
namespace {

using Kw = TEMasterKeyword;
using test::Target;

constexpr std::uint8_t kChannel1 = 0xA1;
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

float Size()
{
    float size = 0;
    test::FrameTest::Locked([&] {
        auto* channel =
            CDataBase::GetInstance()->GetVideoObject({Cd::ME1, kChannel1}).TryAs<CTECommonVidObj>();
        size = channel->StateRecord().mBasic.mSize;
    });
    return size;
}

// The horizontal step of keyer 1's picture plane on the first bank's engine.
std::uint16_t PlaneStep()
{
    constexpr std::uint32_t kEngineWindow = 0xC000;
    constexpr int kWord = kTransformsBaseRegisterOffsetCh0 + kPlaneXoffset + kDeltaXOffset;
    return os::sim::Bank(Cd::ME1).Read16(kEngineWindow + 2 * kWord);
}

double TimeAt(const test::Bytes& bytes, std::size_t offset)
{
    double time = 0;
    std::memcpy(&time, bytes.data() + offset, sizeof time);
    return time;
}

class TEEffectPlayTest : public test::FrameTest
{
protected:
    // The inputs among the first twenty that have a red tally.
    std::set<int> OnAir()
    {
        RunFields(6);
        const test::Bytes red = panel->Read<test::Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
        std::set<int> inputs;
        for (int input = 1; input <= 20; ++input) {
            const int bit =
                TallyPlaces().at(FindTallyPlace({Cd::Input, static_cast<std::uint8_t>(input)}, 0)).bit;
            if ((red.at(1 + bit / 8) >> bit % 8 & 1) != 0) {
                inputs.insert(input);
            }
        }
        return inputs;
    }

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

// Play runs the picture along the interpolation, one step each field, and halts at the end; the transport
// status follows the level's run state and every change of it reaches the panels.
TEST_F(TEEffectPlayTest, PlayMovesTheRegistersEveryFieldAndStopsAtTheEnd)
{
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    const std::uint16_t still = PlaneStep();
    EXPECT_EQ(panel->Read(kChannelTmc), kStatusStopped);
    panel->Forget();

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    std::vector<float> sizes;
    std::vector<std::uint16_t> steps;
    for (int field = 0; field < 130; ++field) {
        RunFields(1);
        sizes.push_back(Size());
        steps.push_back(PlaneStep());
    }
    EXPECT_EQ(panel->Read(kChannelTmc), kStatusStopped) << "stopped at the end";
    // Half-way the curve passes the mean of the two keyframes.
    const auto halfway = std::find_if(sizes.begin(), sizes.end(), [](float size) { return size >= 1.5F; });
    ASSERT_NE(halfway, sizes.end());
    const auto fields = halfway - sizes.begin();
    EXPECT_NEAR(fields, 50, 2) << "300 units at 50 fields a second";

    int sizeMoves = 0;
    int stepMoves = 0;
    for (std::size_t field = 1; field < sizes.size(); ++field) {
        EXPECT_GE(sizes[field], sizes[field - 1]);
        EXPECT_LE(steps[field], steps[field - 1]) << "a larger picture takes smaller steps";
        sizeMoves += sizes[field] != sizes[field - 1] ? 1 : 0;
        stepMoves += steps[field] != steps[field - 1] ? 1 : 0;
    }
    EXPECT_GE(sizeMoves, 95);
    EXPECT_EQ(stepMoves, sizeMoves) << "each new size reaches the board";
    EXPECT_EQ(sizes.back(), kEndSize);
    EXPECT_LT(steps.back(), still);
    EXPECT_EQ(sizes[sizes.size() - 20], kEndSize);
    EXPECT_EQ(steps[steps.size() - 10], steps.back());

    // The channel's level follows the master's clock: it showed slave play until it stopped. Its transport
    // state went to the panels with the time code of every field.
    const std::vector<test::Message> reports = panel->Heard(kChannelVtrState);
    ASSERT_GE(reports.size(), 90U);
    std::set<test::Bytes> timecodes;
    for (const test::Message& report : reports) {
        ASSERT_EQ(report.value.size(), TVtrCtlOperational::kVtrStateSize);
        timecodes.insert(test::Bytes(report.value.begin() + 4, report.value.begin() + 8));
    }
    EXPECT_GE(timecodes.size(), 90U);

    panel->Set(Master(Kw::Rewind), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunFields(20);
    EXPECT_EQ(panel->Read(kChannelTmc), kStatusSlavePlay);
    RunSeconds(3);
    EXPECT_EQ(panel->Read(kChannelTmc), kStatusStopped);
}

// The channel's time code counts the frames of the running standard: 25 a second at 625 lines, 30 at 525.
// Each field of the play moves it by one field, and the end of the two-second effect reads 00:00:02:00.
TEST_F(TEEffectPlayTest, TheChannelTimecodeCountsTheFramesOfTheStandard)
{
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    struct Case
    {
        os::sim::Reference reference;
        int fieldsPerSecond;
    };
    for (const auto [reference, fieldsPerSecond] :
         {Case{os::sim::Reference::Lines625, 50}, Case{os::sim::Reference::Lines525, 60}}) {
        SCOPED_TRACE(fieldsPerSecond);
        os::sim::Main().SetReference(reference);
        RunSeconds(2);
        panel->Set(Master(Kw::Rewind), std::uint8_t{0});
        RunFields(4);
        panel->Forget();
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunFields(fieldsPerSecond * 2 + 30);
        ASSERT_EQ(panel->Read(kChannelTmc), kStatusStopped);

        const std::vector<test::Message> reports = panel->Heard(kChannelVtrState);
        ASSERT_GE(reports.size(), static_cast<std::size_t>(fieldsPerSecond * 2 - 10));
        const auto bcd = [](std::uint8_t byte) { return byte / 16 * 10 + byte % 16; };
        int previous = -1;
        int highestFrame = 0;
        for (const test::Message& report : reports) {
            ASSERT_EQ(report.value.size(), TVtrCtlOperational::kVtrStateSize);
            const std::uint8_t* tc = report.value.data() + 4;
            const int frame = bcd(tc[3]);
            const int seconds = bcd(tc[2] & 0x7F);
            const int fields =
                ((bcd(tc[0]) * 60 + bcd(tc[1])) * 60 + seconds) * fieldsPerSecond + 2 * frame + (tc[2] >> 7);
            highestFrame = std::max(highestFrame, frame);
            if (previous >= 0) {
                EXPECT_GE(fields, previous);
                EXPECT_LE(fields - previous, 1) << "one field at a time";
            }
            previous = fields;
        }
        EXPECT_EQ(highestFrame, fieldsPerSecond / 2 - 1);
        const test::Bytes last(reports.back().value.begin() + 4, reports.back().value.begin() + 8);
        EXPECT_EQ(last, (test::Bytes{0x00, 0x00, 0x02, 0x00}));
    }
}

// A keyframe stop halts a run where it stands; the next play finishes the effect.
TEST_F(TEEffectPlayTest, AKeyframeStopHaltsTheRunAndPlayFinishesIt)
{
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 300.0F);
    RunFields(2);
    panel->Set(Master(Kw::InsertUserWait), std::uint8_t{1});
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(2);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    const float halted = Size();
    EXPECT_NEAR(halted, 1.5F, 1e-3F);
    RunFields(20);
    EXPECT_EQ(Size(), halted) << "it waits";
    EXPECT_EQ(panel->Read(kChannelTmc), kStatusStopped);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_EQ(Size(), kEndSize);
}

// A wait is the first thing that a channel's level holds of an effect when the channel joins the effect
// after it was made: its keyframe begins the level's line there, and a keyframe after it moves the channel's
// picture as in any other effect.
TEST_F(TEEffectPlayTest, AWaitIsTheFirstKeyframeOfAChannelThatJoinedAndTheNextOneMovesIt)
{
    constexpr std::uint8_t kChannel2 = 0xA2;
    const auto size2 = [] {
        float size = 0;
        Locked([&] {
            auto* channel =
                CDataBase::GetInstance()->GetVideoObject({Cd::ME1, kChannel2}).TryAs<CTECommonVidObj>();
            size = channel->StateRecord().mBasic.mSize;
        });
        return size;
    };
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set({Cd::ME1, kChannel2, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0003});
    panel->Set(Master(Kw::EditCursorTime), 300.0F);
    panel->Set(Master(Kw::InsertUserWait), std::uint8_t{1});
    panel->Set(Master(Kw::EditCursorTime), 900.0F);
    panel->Set({Cd::ME1, kChannel2, kSourceView}, std::uint8_t{1}, kEndSize);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(4);
    EXPECT_EQ(size2(), kStartSize);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_EQ(size2(), kStartSize) << "the run waits at 300 with the picture of the wait";
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(1);
    EXPECT_GT(size2(), kStartSize);
    RunSeconds(2);
    EXPECT_EQ(size2(), kEndSize);
}

// A modify over a range of keyframes carries the edit of the keyframe at the cursor to every keyframe of the
// range; a range that runs past the last keyframe ends there.
TEST_F(TEEffectPlayTest, AModifyOverARangeReachesEveryKeyframeUpToTheLast)
{
    constexpr std::uint8_t kRangeAbsolute = 4;
    for (const std::uint16_t last : {std::uint16_t{2}, std::uint16_t{200}, std::uint16_t{256}}) {
        SCOPED_TRACE(last);
        MakeEffect();
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        SetSize(1.5F);
        panel->Set(Master(Kw::Modify), kRangeAbsolute, std::uint16_t{1}, last);
        panel->Set(Master(Kw::EditCursorTime), kEnd);
        RunFields(4);
        EXPECT_EQ(Size(), 1.5F);
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    }
}

// The channel driven like a tape: a still holds the picture where it is, and play goes on from there.
TEST_F(TEEffectPlayTest, AStillOnTheChannelHoldsThePictureAndPlayGoesOn)
{
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(kChannelTmc, std::uint8_t{VTRCTL_PLAY});
    RunFields(30);
    panel->Set(kChannelTmc, std::uint8_t{VTRCTL_STILL});
    RunFields(4);
    const float held = Size();
    EXPECT_GT(held, kStartSize);
    EXPECT_LT(held, kEndSize);
    RunFields(10);
    EXPECT_EQ(Size(), held);

    panel->Set(kChannelTmc, std::uint8_t{VTRCTL_PLAY});
    RunFields(10);
    EXPECT_GT(Size(), held) << "play goes on after a still";
    RunSeconds(3);
    EXPECT_EQ(Size(), kEndSize);
}

// A channel put into the enable mask joins the master's effect: the master reports that effect for the
// channel and its global level, the panels' view of its level shows it, and a transport command on the
// channel moves the whole effect. The channel comes first from an effect of its own, then from outside the
// mask.
TEST_F(TEEffectPlayTest, AChannelEnabledOntoTheEffectPlaysItAndIsReportedWithIt)
{
    constexpr std::uint8_t kOther = 6;
    constexpr std::size_t kViewEffect = 4;  // the byte of a timeline view that names its level's effect
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0002});
    panel->Set(Master(Kw::Store), kOther);
    panel->Set(Master(Kw::EditCursorTime), kEnd);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::RecallRegister), kEffect);
    panel->Set(Master(Kw::RecallRegister), kOther);
    RunFields(4);
    ASSERT_EQ(panel->Read<test::Bytes>(Master(Kw::ChannelEffNums)).at(0), kEffect)
        << "channel 1 keeps its own";

    for (const char* from : {"its own effect", "outside the mask"}) {
        panel->Forget();
        panel->Set(Master(Kw::Enable), std::uint16_t{0x0013});
        RunFields(4);
        const test::Bytes numbers = panel->Read<test::Bytes>(Master(Kw::ChannelEffNums));
        EXPECT_EQ(test::Bytes(numbers.begin(), numbers.begin() + 2), (test::Bytes{kOther, kOther})) << from;
        std::int16_t playing = -1;
        std::uint8_t global = 0;
        Locked([&] {
            CTLTime time;
            CTLTime line;
            CTEMaster::Find(Cd::ME1)->Level(TEChan1)->readPosition(playing, time, line);
            global = CTEMaster::Find(Cd::ME1)->globalEffect(0);
        });
        EXPECT_EQ(playing, kOther) << from;
        EXPECT_EQ(global, kOther) << from;
        int shown = -1;
        for (const test::Message& message : panel->Heard(kDataView)) {
            if (message.value.size() > kViewEffect && message.value[0] == TEChan1 &&
                message.value[1] == Cd::ME1) {
                shown = message.value[kViewEffect];
            }
        }
        EXPECT_EQ(shown, kOther) << from;

        panel->Set(kChannelTmc, std::uint8_t{VTRCTL_PLAY});
        RunFields(4);
        EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPlay)
            << from << ": the whole effect runs";
        panel->Set(Master(Kw::Stop), std::uint8_t{0});
        panel->Set(Master(Kw::Enable), std::uint16_t{0x0002});
        RunFields(2);
    }
}

// Channels taken out of the enable mask play no effect together: the transport of one of them moves that
// channel alone, not the others that left the mask.
TEST_F(TEEffectPlayTest, TheTransportOfAChannelOutsideTheMaskMovesThatChannelAlone)
{
    constexpr Target kChannel2Tmc{Cd::ME1, 0xA2, VtrKeyword::Tmc};
    MakeEffect(0x0003);
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0004});
    RunFields(2);
    ASSERT_EQ(panel->Read<test::Bytes>(Master(Kw::ChannelEffNums)).at(1), kTENoEffect);

    panel->Set(kChannel2Tmc, std::uint8_t{VTRCTL_PLAY});
    RunFields(30);
    EXPECT_EQ(Size(), kStartSize) << "channel 1 stands";
    panel->Set(kChannelTmc, std::uint8_t{VTRCTL_PLAY});
    RunFields(30);
    EXPECT_GT(Size(), kStartSize) << "and its own transport moves it";
}

// With the relative recall the effect's path starts from the picture as it is on air.
TEST_F(TEEffectPlayTest, ARelativeRecallStartsAtTheLiveValue)
{
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::VelquorMode), std::uint8_t{2});
    panel->Set(Master(Kw::RestoreToDefault), std::uint8_t{0});
    SetSize(0.5F);
    RunFields(2);

    panel->Set(Master(Kw::RecallRegister), kEffect);
    RunFields(4);
    EXPECT_EQ(Size(), 0.5F);
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(3);
    EXPECT_NEAR(Size(), 0.5F + (kEndSize - kStartSize), 1e-5F);

    // The absolute recall goes back to the stored path.
    panel->Set(Master(Kw::VelquorMode), std::uint8_t{1});
    panel->Set(Master(Kw::RecallRegister), kEffect);
    RunFields(4);
    EXPECT_EQ(Size(), kStartSize);
}

// Every panel of the group hears the levels and the projected line as they change; "next keyframe" walks
// the keyframes, and a pasted keyframe moves the later ones on.
TEST_F(TEEffectPlayTest, PanelsHearTheLevelsAndAPasteShiftsTheLaterKeyframes)
{
    test::TestPanel other("127.0.0.21");
    MakeEffect();
    panel->Set(Master(Kw::EditCursorTime), 300.0F);
    SetSize(1.25F);
    panel->Set(Master(Kw::InsertAfter));
    RunFields(4);
    EXPECT_EQ(HeardKeyframes(other), (std::vector<double>{0, 300, 600}));
    EXPECT_EQ(HeardKeyframes(*panel), (std::vector<double>{0, 300, 600}));
    EXPECT_TRUE(other.HasHeard(kProjected));
    EXPECT_TRUE(other.HasHeard({Cd::ME1, kChannel1, kSourceView})) << "the other panel sees the new size";
    other.Forget();
    panel->Set({Cd::ME1, 0xB1, kSourceView}, std::uint8_t{1}, 0.75F);
    EXPECT_TRUE(other.Await({Cd::ME1, 0xB1, kSourceView})) << "and the global level's";

    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    panel->Increment(Master(Kw::GoToKeyframe), std::int16_t{1});
    EXPECT_EQ(Cursor(), 300.0F);
    panel->Increment(Master(Kw::GoToKeyframe), std::int16_t{1});
    EXPECT_EQ(Cursor(), 600.0F);
    panel->Increment(Master(Kw::GoToKeyframe), std::int16_t{-1});
    EXPECT_EQ(Cursor(), 300.0F);
    // A keyframe number counts from 1; one beyond the last stops on the last, as the step does.
    for (const auto& [number, time] : std::vector<std::pair<std::uint16_t, float>>{{2, 300.0F},
                                                                                   {3, 600.0F},
                                                                                   {1, 0.0F},
                                                                                   {4, 600.0F},
                                                                                   {2, 300.0F},
                                                                                   {99, 600.0F},
                                                                                   {258, 300.0F},
                                                                                   {0, 0.0F}}) {
        panel->Set(Master(Kw::GoToKeyframe), number);
        EXPECT_EQ(Cursor(), time) << "keyframe " << number;
    }

    // Copy the first keyframe and paste it after the one at 300: the one at 600 moves on by a keyframe's
    // duration, and the copy takes its place.
    panel->Set(Master(Kw::KeyframeDuration), 300.0F);
    panel->Set(Master(Kw::KeyframeCutCopyPaste), std::uint16_t{CKeyframeCutCopyPasteInfo::kCopy}, 0.0F, 0.0F);
    other.Forget();
    panel->Set(Master(Kw::KeyframeCutCopyPaste), std::uint16_t{CKeyframeCutCopyPasteInfo::kPasteAfter}, 0.0F,
               300.0F);
    RunFields(4);
    EXPECT_EQ(HeardKeyframes(other), (std::vector<double>{0, 300, 600, 900}));
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 900.0F);
    panel->Set(Master(Kw::EditCursorTime), 600.0F);
    RunFields(2);
    EXPECT_EQ(Size(), kStartSize) << "the copy of the first keyframe";
    panel->Set(Master(Kw::EditCursorTime), 900.0F);
    RunFields(2);
    EXPECT_EQ(Size(), kEndSize) << "the old last keyframe, moved on";
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

std::array<int, 2> KeyPriorities()
{
    std::array<int, 2> priorities{};
    test::FrameTest::Locked([&] {
        const CTransiCoreParam& transition =
            *FindObject<CTransi>({Cd::ME1, BankCo::Transi})->GetTransiCoreParam();
        priorities = {transition.GetKeyerPri(0), transition.GetKeyerPri(1)};
    });
    return priorities;
}

// A transition of the whole bank through the effect: key 1 comes in through channel 1 while the effect runs
// along the transition. Its fill is on air while the channel's picture is on the screen, and the order of the
// channels becomes the order of the keys.
TEST_F(TEEffectPlayTest, ABankTransitionThroughTheEffectDrivesItAndItsTallyAndOrder)
{
    constexpr std::uint8_t kChannel2 = 0xA2;
    constexpr std::uint8_t kChannelPriority = 45;
    MakeEffect(0x0003);
    PrepareVovTransition(50);
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program},
               _TVideoInputNumber{static_cast<std::uint8_t>(IN_PROGRAM_PP + Cd::ME1)});
    EXPECT_THAT(OnAir(), testing::IsEmpty());

    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    RunFields(50);
    EXPECT_NEAR(Size(), (kStartSize + kEndSize) / 2, 0.2F) << "half-way through the transition";
    EXPECT_EQ(OnAir(), std::set<int>{7});
    RunFields(60);
    EXPECT_EQ(Size(), kEndSize);
    EXPECT_EQ(OnAir(), std::set<int>{7});

    // Out of the picture, off air.
    panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{2}, 100.0F);
    EXPECT_THAT(OnAir(), testing::IsEmpty());
    panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{2}, 0.0F);
    EXPECT_EQ(OnAir(), std::set<int>{7});

    // Channel 2 in front: key 2 goes before key 1, and back.
    const std::array<int, 2> before = KeyPriorities();
    panel->Set({Cd::ME1, kChannel2, kChannelPriority}, std::uint16_t{3});
    panel->Set({Cd::ME1, kChannel1, kChannelPriority}, std::uint16_t{0});
    RunFields(4);
    EXPECT_EQ(KeyPriorities(), (std::array<int, 2>{before[1], before[0]}));
    panel->Set({Cd::ME1, kChannel1, kChannelPriority}, std::uint16_t{3});
    panel->Set({Cd::ME1, kChannel2, kChannelPriority}, std::uint16_t{0});
    RunFields(4);
    EXPECT_EQ(KeyPriorities(), before);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Effects saved to flash, swapped, renamed and loaded while a transition runs through the current effect: the
// transition moves the effect on in every field, for no field waits for a flash file.
TEST_F(TEEffectPlayTest, ATransitionMovesEveryFieldWhileEffectsAreSavedSwappedAndLoaded)
{
    constexpr int kFields = 60;
    for (const std::uint8_t effect : {1, 2}) {
        panel->Set(Master(Kw::Store), effect);
    }
    MakeEffect();
    PrepareVovTransition(kFields);
    const Target clipboard = Master(Kw::EffectCutCopyPasteSwap);
    const std::vector<test::Message> work = {
        {test::ArgClass::Absolute, Master(Kw::StartUpLoad), {}},
        {test::ArgClass::Absolute, Master(Kw::Save), test::Pack(0)},
        {test::ArgClass::Absolute, clipboard, test::Pack(8, 1, 1, 1, 2)},
        {test::ArgClass::Absolute, Master(Kw::EffectName), test::Pack(2, "two")},
        {test::ArgClass::Absolute, Master(Kw::Load), test::Pack(1)},
    };
    const auto position = [] {
        double time = 0;
        Locked([&] { time = CTEMaster::Find(Cd::ME1)->masterLocalTime().get(); });
        return time;
    };

    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    // Key 1 stands parked at the effect's end until the transition takes it to the start.
    ASSERT_TRUE(RunUntil([&] { return position() > 0 && position() < kEnd; }));
    const double start = position();
    const std::uint32_t startTick = os::tickGet();
    RunFields(1);
    const double step = (position() - start) / (os::tickGet() - startTick);
    ASSERT_GT(step, 0.0);
    for (int field = 0; field < kFields / 2; ++field) {
        panel->SendRun({work[static_cast<std::size_t>(field) % work.size()]});
        RunFields(1);
        // The field of every tick has moved the effect on by one step.
        EXPECT_NEAR(position(), start + step * (os::tickGet() - startTick), step / 4) << "in field " << field;
    }
    RunFields(4 * kFields);
    EXPECT_EQ(Size(), kEndSize);
    for (const char* file : {"/flash3/TE_EFF1/eff001.qte", "/flash3/TE_EFF1/eff002.qte"}) {
        EXPECT_TRUE(os::fileExists(file)) << file;
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// With the cursor on a keyframe, an insert before puts the new keyframe in the old one's place and moves that
// one a keyframe duration (a second) on; an insert after puts the new one a second behind, the cursor with
// it.
TEST_F(TEEffectPlayTest, InsertBeforeAndAfterOnAKeyframeTakeTheirSides)
{
    constexpr float kSecond = 300.0F;
    struct Case
    {
        Kw insert;
        float newKeyframe;
        float oldKeyframe;
    };
    for (const Case& c : {Case{Kw::InsertBefore, 0, kSecond}, Case{Kw::InsertAfter, kSecond, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.insert));
        panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
        panel->Set(Master(Kw::Store), kEffect);
        SetSize(kEndSize);
        panel->Set(Master(c.insert));
        EXPECT_EQ(Cursor(), c.newKeyframe);
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kSecond);
        panel->Set(Master(Kw::EditCursorTime), c.oldKeyframe);
        RunFields(2);
        EXPECT_EQ(Size(), kStartSize);
        panel->Set(Master(Kw::EditCursorTime), c.newKeyframe);
        RunFields(2);
        EXPECT_EQ(Size(), kEndSize);
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// After a transition has run the effect, the master's cursor stands where the picture stands, and so does
// the position that a memory stored then keeps; during the run it follows the picture.
TEST_F(TEEffectPlayTest, ABankTransitionLeavesTheCursorWhereItLeftThePicture)
{
    constexpr int kFields = 50;
    MakeEffect();
    PrepareVovTransition(kFields);
    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    RunFields(kFields / 2);
    const float halfway = Cursor();
    EXPECT_GT(halfway, 0.0F);
    EXPECT_LT(halfway, kEnd);
    RunFields(2 * kFields);
    ASSERT_EQ(Size(), kEndSize);
    EXPECT_EQ(Cursor(), kEnd);
    RunFields(10);
    EXPECT_EQ(Cursor(), kEnd) << "the fields after the transition keep it";

    std::array<std::uint8_t, sizeof(TTEMasterOper)> stored{};
    Locked([&] { CTEMaster::Find(Cd::ME1)->SaveExtra(stored); });
    std::int16_t position = 0;
    std::memcpy(&position, stored.data() + offsetof(TTEMasterOper, mEffectPosHist), sizeof position);
    EXPECT_EQ(position, TTEMasterOper::kFullPosition) << "a memory stored now keeps the effect at its end";
}

// A copy of an effect is that effect: a wait in it halts the copy's run, as it halts the original's.
TEST_F(TEEffectPlayTest, AWaitInACopiedEffectHaltsTheCopy)
{
    constexpr std::uint8_t kCopy = 7;
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 300.0F);
    RunFields(2);
    panel->Set(Master(Kw::InsertUserWait), std::uint8_t{1});
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kEffect, Cd::ME1, kCopy);
    panel->Set(Master(Kw::RecallRegister), kCopy);
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(2);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_NEAR(Size(), 1.5F, 1e-3F);
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPause) << "the master heard its wait";
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_EQ(Size(), kEndSize);
}

// An effect of two channels, one of them enabled alone for a while and not saved so, is whole again at its
// next recall, and so is a copy made meanwhile: each lasts as long as its longer channel, which plays to its
// end.
TEST_F(TEEffectPlayTest, AnEnableMaskLeftUnsavedDoesNotShortenTheEffect)
{
    constexpr std::uint8_t kChannel2 = 0xA2;
    constexpr std::uint8_t kCopy = 7;
    constexpr float kLonger = 900.0F;
    const auto size2 = [] {
        float size = 0;
        Locked([&] {
            auto* channel =
                CDataBase::GetInstance()->GetVideoObject({Cd::ME1, kChannel2}).TryAs<CTECommonVidObj>();
            size = channel->StateRecord().mBasic.mSize;
        });
        return size;
    };
    panel->Set({Cd::ME1, kChannel2, kSetDefaults}, std::uint8_t{1});
    MakeEffect(0x0003);
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Delegate), std::uint16_t{0x0002});
    panel->Set(Master(Kw::EditCursorTime), kLonger);
    panel->Set({Cd::ME1, kChannel2, kSourceView}, std::uint8_t{1}, kEndSize);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kLonger);

    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd) << "channel 1 alone";
    panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kEffect, Cd::ME1, kCopy);
    for (const std::uint8_t effect : {kEffect, kCopy}) {
        panel->Set(Master(Kw::RecallRegister), effect);
        EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), 0x0003) << int{effect};
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kLonger) << int{effect};
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        RunFields(2);
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunSeconds(4);
        EXPECT_EQ(size2(), kEndSize) << int{effect};
        EXPECT_EQ(Cursor(), kLonger) << int{effect};
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The default effect comes from its start, whatever the effect before had run to. It has no length until its
// second keyframe, and a duration asked before then changes nothing; the keyframes then come where the
// cursor says.
TEST_F(TEEffectPlayTest, TheDefaultEffectComesFromItsStartAndHasALengthFromItsSecondKeyframe)
{
    constexpr float kSecond = 300.0F;
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(3);
    ASSERT_EQ(Cursor(), kEnd);

    panel->Set(Master(Kw::RestoreToDefault), std::uint8_t{0});
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::RecallRegister)), kTEDefaultEffect);
    EXPECT_EQ(Cursor(), 0.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EffectDuration), 900.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F)
        << "one keyframe has no length to stretch";
    EXPECT_EQ(Cursor(), 0.0F);

    panel->Set(Master(Kw::InsertAfter));
    EXPECT_EQ(Cursor(), kSecond);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kSecond);
    panel->Set(Master(Kw::EffectDuration), 900.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 900.0F);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// What an effect's file holds is the effect, not how it was last played: a save after a run, after a bank
// transition through it and after a copy there and back gives the file it had.
TEST_F(TEEffectPlayTest, AnEffectsFileKeepsNoTraceOfItsRunsOrCopies)
{
    const char* file = "/flash3/TE_EFF1/eff005.qte";
    const auto save = [&] {
        panel->Set(Master(Kw::Save), std::uint8_t{0});
        RunFields(5);
        return ReadFile(file);
    };
    MakeEffect();
    const std::string made = save();
    ASSERT_FALSE(made.empty());

    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(3);
    EXPECT_EQ(save(), made) << "after a run";

    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    PrepareVovTransition(20);
    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    RunFields(60);
    ASSERT_EQ(Size(), kEndSize);
    EXPECT_EQ(save(), made) << "after a transition";

    const Target clipboard = Master(Kw::EffectCutCopyPasteSwap);
    panel->Set(clipboard, 5, Cd::ME1, kEffect, Cd::ME1, 7);
    panel->Set(clipboard, 5, Cd::ME1, 7, Cd::ME1, kEffect);
    RunFields(5);
    EXPECT_EQ(ReadFile(file), made) << "after a copy and back";
}

}  // namespace
}  // namespace mixer
