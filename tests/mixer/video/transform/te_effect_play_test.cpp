// An effect played, stopped and recalled by a panel: the picture along the interpolation, the channel's
// timecode and transport, keyframe stops and waits, and the views that the panels hear.
#include "te_effect_play_fixture.h"

namespace mixer::test_te {
namespace {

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
// The position that a memory keeps of the effect is rounded to the nearest of its 32767 steps: half of the
// effect is 16384, the end 32767.
TEST_F(TEEffectPlayTest, TheStoredPositionOfTheEffectIsRoundedToTheNearestStep)
{
    MakeEffect();
    for (const auto& [time, expected] :
         {std::pair{kEnd / 2, 16384}, std::pair{kEnd, 32767}, std::pair{0.0F, 0}}) {
        SCOPED_TRACE(time);
        panel->Set(Master(Kw::EditCursorTime), time);
        RunFields(4);
        Locked([&] {
            auto* master = FindObject<CTEMaster>({Cd::ME1, CTEMaster::kCo});
            std::vector<std::uint8_t> image(sizeof(TTEMasterOper));
            ASSERT_EQ(master->SaveExtra(CVideoObject::Block(image)), static_cast<int>(image.size()));
            EXPECT_EQ(master->Oper().mEffectPosHist[0], expected);
        });
    }
}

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
    EXPECT_EQ(Size(kChannel2), kStartSize);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_EQ(Size(kChannel2), kStartSize) << "the run waits at 300 with the picture of the wait";
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(1);
    EXPECT_GT(Size(kChannel2), kStartSize);
    RunSeconds(2);
    EXPECT_EQ(Size(kChannel2), kEndSize);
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

// A range that begins past the last keyframe names no keyframe, also where its number keeps only its low
// eight bits: the edit at the cursor stays there and the other keyframes keep what they hold.
TEST_F(TEEffectPlayTest, AModifyOverARangeBeyondTheLastKeyframeReachesNone)
{
    constexpr std::uint8_t kRangeAbsolute = 4;
    const std::pair<std::uint16_t, std::uint16_t> ranges[] = {{3, 5}, {257, 258}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(first);
        MakeEffect();
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        SetSize(1.5F);
        panel->Set(Master(Kw::Modify), kRangeAbsolute, first, last);
        panel->Set(Master(Kw::EditCursorTime), kEnd);
        RunFields(4);
        EXPECT_EQ(Size(), kEndSize);
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    }
}

// A change of the size that a modify adds to the other keyframes stops at the size's limit: neither the play
// nor the next start finds a size below nothing, and the stored effect holds the limit.
TEST_F(TEEffectPlayTest, ARelativeModifyPastTheSizeLimitLeavesNothingForTheStartToSetRight)
{
    constexpr std::uint8_t kAllRelative = 1;
    constexpr std::uint8_t kRangeRelative = 3;
    for (const std::uint8_t mode : {kAllRelative, kRangeRelative}) {
        SCOPED_TRACE(static_cast<int>(mode));
        MakeEffect();
        // At the end 2 becomes 0.5: the keyframe at 0 would take 1 - 1.5.
        panel->Set(Master(Kw::EditCursorTime), kEnd);
        SetSize(0.5F);
        panel->Set(Master(Kw::Modify), mode, std::uint16_t{1}, std::uint16_t{2});
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
        panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
        panel->Set(Master(Kw::Rewind), std::uint8_t{0});
        RunFields(4);
        EXPECT_EQ(Size(), 0.0F);

        panel->Set(Master(Kw::Run), std::uint8_t{0});
        float smallest = Size();
        for (int field = 0; field < 130; ++field) {
            RunFields(1);
            smallest = std::min(smallest, Size());
        }
        EXPECT_EQ(smallest, 0.0F);
        EXPECT_EQ(Size(), 0.5F);

        // The picture stands at the start when the frame goes down; the start checks the channel's state.
        panel->Set(Master(Kw::Rewind), std::uint8_t{0});
        RunFields(4);
        EXPECT_EQ(Size(), 0.0F);
        Restart(By::Stop);
        EXPECT_EQ(Size(), 0.0F);
        panel->Set(Master(Kw::RecallRegister), kEffect);
        panel->Set(Master(Kw::EditCursorTime), kEnd);
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        RunFields(4);
        EXPECT_EQ(Size(), 0.0F) << "the stored effect";
    }
}

// Sizes 0, 0 and 2 on a curve: between the first two keyframes the curve swings below nothing, past the
// size's lower limit. The picture stands at the limit there, the panels hear no size below it, and when the
// frame goes down mid-way, the next start finds the channel's state whole and logs nothing.
TEST_F(TEEffectPlayTest, ACurveThatSwingsPastTheSizeLimitPlaysTheLimitAndLeavesNothingForTheStart)
{
    const Target size{Cd::ME1, kChannel1, kSourceView};
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    SetSize(0.0F);
    panel->Set(Master(Kw::Store), kEffect);
    for (const auto& [time, value] : {std::pair{300.0F, 0.0F}, std::pair{kEnd, kEndSize}}) {
        panel->Set(Master(Kw::EditCursorTime), time);
        SetSize(value);
        panel->Set(Master(Kw::InsertAfter));
    }
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(10);
    ASSERT_EQ(Size(), 0.0F);
    const auto sizeIn = [](const test::Bytes& bytes) {
        float value = 1.0F;
        if (bytes.size() >= 5) {
            std::memcpy(&value, bytes.data() + 1, sizeof value);
        }
        return value;
    };

    // Through the swing the board keeps the words of the limit.
    const std::uint16_t atTheLimit = PlaneStep();
    panel->Forget();
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    float smallest = Size();
    for (int field = 0; field < 25; ++field) {
        RunFields(1);
        smallest = std::min(smallest, Size());
        EXPECT_EQ(PlaneStep(), atTheLimit) << field;
    }
    EXPECT_EQ(smallest, 0.0F) << "the picture stands at the limit";
    EXPECT_EQ(sizeIn(panel->Read<test::Bytes>(size, std::uint8_t{1})), 0.0F) << "what a panel reads";
    const std::vector<test::Message> heard = panel->Heard(size);
    EXPECT_FALSE(heard.empty());
    for (const test::Message& message : heard) {
        EXPECT_GE(sizeIn(message.value), 0.0F) << "what the panels hear";
    }

    // The run stops where the curve is below nothing and the frame goes down; the start checks the channel's
    // state.
    panel->Set(Master(Kw::Stop), std::uint8_t{0});
    RunFields(2);
    EXPECT_EQ(Size(), 0.0F);
    Restart(By::Stop);
    EXPECT_EQ(Size(), 0.0F);
}

// Glow hues 0, 0 and 360 on a curve: between the first two keyframes the curve swings below nothing, past the
// hue's lower end. A hue goes round: the glow plays the colours at the top of the range there, the panels
// hear no hue outside it, and when the frame goes down mid-way the next start finds the channel's state whole
// and keeps the colour that it showed.
TEST_F(TEEffectPlayTest, ACurveThatSwingsAHuePastItsRangePlaysItRoundTheRangeAndLeavesNothingForTheStart)
{
    constexpr std::uint8_t kGlowColour = 147;
    constexpr float kFullCircle = 360.0F;
    const Target glow{Cd::ME1, kChannel1, kGlowColour};
    const auto hueIn = [](const test::Bytes& bytes) {
        float value = -1.0F;
        if (bytes.size() >= 5) {
            std::memcpy(&value, bytes.data() + 1, sizeof value);
        }
        return value;
    };
    const auto hue = [&] { return hueIn(panel->Read<test::Bytes>(glow, std::uint8_t{1})); };
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    panel->Set(glow, std::uint8_t{1}, 0.0F);
    panel->Set(Master(Kw::Store), kEffect);
    for (const auto& [time, value] : {std::pair{300.0F, 0.0F}, std::pair{kEnd, kFullCircle}}) {
        panel->Set(Master(Kw::EditCursorTime), time);
        panel->Set(glow, std::uint8_t{1}, value);
        panel->Set(Master(Kw::InsertAfter));
    }
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(10);
    ASSERT_EQ(hue(), 0.0F);

    panel->Forget();
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    float largest = 0.0F;
    for (int field = 0; field < 25; ++field) {
        RunFields(1);
        const float now = hue();
        EXPECT_GE(now, 0.0F) << field;
        EXPECT_LE(now, kFullCircle) << field;
        largest = std::max(largest, now);
    }
    EXPECT_GT(largest, kFullCircle / 2) << "the swing below nothing goes round to the top of the range";
    const std::vector<test::Message> heard = panel->Heard(glow);
    EXPECT_FALSE(heard.empty());
    for (const test::Message& message : heard) {
        EXPECT_GE(hueIn(message.value), 0.0F) << "what the panels hear";
        EXPECT_LE(hueIn(message.value), kFullCircle) << "what the panels hear";
    }

    // The run stops in the swing and the frame goes down; the start checks the channel's state.
    panel->Set(Master(Kw::Stop), std::uint8_t{0});
    RunFields(2);
    const float stood = hue();
    EXPECT_GT(stood, kFullCircle / 2);
    Restart(By::Stop);
    EXPECT_NEAR(hue(), stood, 0.1F) << "the start finds the effect's position again, to a step of it";
}

// The same with a phase speed at 20, 20 and -20: between the first two keyframes the curve swings past the
// upper limit, plays at it, and a stop there leaves a state that the next start keeps.
TEST_F(TEEffectPlayTest, ACurveThatSwingsAPhaseSpeedPastItsLimitPlaysTheLimitAndLeavesNothingForTheStart)
{
    constexpr std::uint8_t kHorizontalPhaseSpeed = 111;
    constexpr float kLimit = 20.0F;
    const Target speed{Cd::ME1, kChannel1, kHorizontalPhaseSpeed};
    panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    panel->Set(speed, kLimit);
    panel->Set(Master(Kw::Store), kEffect);
    for (const auto& [time, value] : {std::pair{300.0F, kLimit}, std::pair{kEnd, -kLimit}}) {
        panel->Set(Master(Kw::EditCursorTime), time);
        panel->Set(speed, value);
        panel->Set(Master(Kw::InsertAfter));
    }
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(10);
    ASSERT_EQ(panel->Read<float>(speed), kLimit);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    for (int field = 0; field < 25; ++field) {
        RunFields(1);
        EXPECT_LE(panel->Read<float>(speed), kLimit) << field;
    }
    panel->Set(Master(Kw::Stop), std::uint8_t{0});
    RunFields(2);
    const float stood = panel->Read<float>(speed);
    Restart(By::Stop);
    EXPECT_NEAR(panel->Read<float>(speed), stood, 0.01F);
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
    constexpr Target kChannel2Tmc{Cd::ME1, kChannel2, VtrKeyword::Tmc};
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

// An enable mask changed while the effect plays stops it where it stands, and the panels hear the stop; the
// next run plays the channels that the mask keeps to the end.
TEST_F(TEEffectPlayTest, AnEnableMaskChangedWhileTheEffectPlaysStopsIt)
{
    MakeEffect(0x0003);
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunFields(30);
    ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPlay);

    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    EXPECT_LT(ExpectItStands(), kEndSize);
    ExpectTheNextRunFinishes();
}

// An effect copied over the one that plays stops it where it stands, as a change of the enable mask does, and
// the panels hear the stop, whether the copy has other channels or the same; the next run plays the channels
// of the copy to their end.
TEST_F(TEEffectPlayTest, AnEffectCopiedOverThePlayingOneStopsItWhereItStands)
{
    constexpr std::uint8_t kOther = 7;
    for (const std::uint16_t channels : {std::uint16_t{0x0003}, std::uint16_t{0x0001}}) {
        SCOPED_TRACE(channels);
        MakeOtherEffect(kOther, channels);
        MakeEffect();
        panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunFields(30);
        ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPlay);

        panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kOther, Cd::ME1, kEffect);
        EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), channels);
        EXPECT_LT(ExpectItStands(), kEndSize);
        ExpectTheNextRunFinishes();
        EXPECT_EQ(Size(kChannel2), channels == 0x0003 ? kEndSize : kStartSize);
    }
}

// A store of another effect while a locked one plays stops the run for the edit all the same: the stored
// effect takes its keyframes and keeps its file, where it used to lose both to levels that stayed in play.
TEST_F(TEEffectPlayTest, AStoreWhileALockedEffectPlaysStillStoresTheOther)
{
    constexpr std::uint8_t kOther = 7;
    MakeOtherEffect(kOther, 0x0001);
    MakeEffect();
    panel->Set(Master(Kw::Lock), kEffect, std::uint8_t{1});
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunFields(30);
    ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPlay);

    panel->Set(Master(Kw::Store), kOther);
    RunFields(10);
    bool empty = true;
    bool keyframes = false;
    Locked([&] {
        CTEMaster* master = CTEMaster::Find(Cd::ME1);
        empty = master->isEffectEmpty(kOther);
        keyframes = !master->Level(TEChan1)->isEmpty(kOther);
    });
    EXPECT_FALSE(empty);
    EXPECT_TRUE(keyframes);
    EXPECT_TRUE(os::fileExists("/flash3/TE_EFF1/eff007.qte"));
}

// Leaving edit mode while the effect plays saves it and stops it where it stands, and the panels hear the
// stop; the next run finishes it.
TEST_F(TEEffectPlayTest, LeavingEditModeWhileTheEffectPlaysStopsIt)
{
    MakeEffect(0x0003);
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditMode), std::uint8_t{1});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunFields(30);
    ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPlay);

    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    ExpectItStands();
    ExpectTheNextRunFinishes();
}

}  // namespace
}  // namespace mixer::test_te
