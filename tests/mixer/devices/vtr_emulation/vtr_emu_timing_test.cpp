/*
 * Checks the timing parts of the emulation without booting a mixer frame: the delay line for
 * timecodes, the conversions of field correction, speed and field rate, and the simulated preroll
 * up to midnight. The delay line and the preroll get their time as a tick argument, so the
 * fixtures keep a counter of their own and step it by one. Results are compared with ticks worked
 * out from that counter.
 */
#include "mixer/devices/vtr_emulation/vtr_emu_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/clock.h"
#include "support/platform_test.h"

namespace mixer {
namespace {

struct Sent
{
    VtrEmuTimecode timecode;
    std::uint32_t generated;
    std::uint32_t due;
    // The tick at which the callback ran, kept beside the due tick that the line reported, so that
    // a late sending can be told from a wrong due tick.
    std::uint32_t at;
    bool operator==(const Sent&) const = default;
};

class VtrTimecodeDelayTest : public test::PlatformTest
{
protected:
    void SetUp() override
    {
        test::PlatformTest::SetUp();
        line.Reset([this](const VtrEmuTimecode& timecode, std::uint32_t generated, std::uint32_t due) {
            sent.push_back({timecode, generated, due, now});
        });
    }
    void RunTo(std::uint32_t tick)
    {
        // The counter moves before the look, so the tick of the queueing itself is not looked at
        // again. A timecode with delay 0 must therefore leave from within QueueOrSend.
        while (now < tick) {
            line.LookAndSend(++now);
        }
    }

    CVtrTimecodeDelay line;
    std::vector<Sent> sent;
    std::uint32_t now = 100;
};

TEST_F(VtrTimecodeDelayTest, EachTimecodeLeavesAtItsTickAndALongDelayIsHeldToNine)
{
    for (const std::uint8_t delay : {0, 2, 9, 12}) {
        SCOPED_TRACE(static_cast<int>(delay));
        sent.clear();
        line.SetDelay(delay);
        const std::uint32_t from = now;
        line.QueueOrSend(now, {0x10, 0, 0, 1});
        // The second timecode is queued one tick after the first, so with delays 2, 9 and 12 both
        // are waiting at once and must keep their order and distance.
        RunTo(now + 1);
        line.QueueOrSend(now, {0x10, 0, 0, 2});
        // Twelve more ticks reach past the latest due tick, which is ten after from: one for the
        // later queueing and nine for the longest delay.
        RunTo(now + 12);
        const std::uint32_t late = std::min<std::uint8_t>(delay, 9);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Sent{{0x10, 0, 0, 1}, from, from + late, from + late}));
        EXPECT_EQ(sent[1], (Sent{{0x10, 0, 0, 2}, from + 1, from + 1 + late, from + 1 + late}));
    }
}

// The board's clock reads 1 in the first field and anything else in the second. A timecode goes out on the
// field that the rule names: one tick later when its due tick falls on the other field.
TEST_F(VtrTimecodeDelayTest, ARuleOfFieldsPutsTheSendingOntoThatField)
{
    struct Case
    {
        std::uint8_t sendAt;
        std::uint8_t delay;
        int clockReading;  // when the timecode is handed in
        // Rule 1 wants reading 1, rule 2 the other field, and 0 takes either. For {1, 1, 1, 2} the
        // clock reads 1 now and 0 at the due tick one later, so the sending moves on to the second
        // tick.
        std::uint32_t late;
    };
    const Case cases[] = {
        {1, 0, 0, 1}, {1, 0, 1, 0}, {2, 0, 1, 1}, {2, 0, 0, 0}, {1, 1, 1, 2},
        {1, 1, 0, 1}, {2, 1, 0, 2}, {2, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sendAt " << int{c.sendAt} << " delay " << int{c.delay}
                                        << " clock " << c.clockReading);
        // This turns the board's clock to the wanted field; now is a separate count and stays as
        // it is.
        while (os::sysClkField() != c.clockReading) {
            RunFields(1);
        }
        sent.clear();
        line.SetSendAt(c.sendAt);
        line.SetDelay(c.delay);
        const std::uint32_t from = now;
        line.QueueOrSend(now, {0, 0, 0, 5});
        RunTo(now + 3);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].due, from + c.late);
        EXPECT_EQ(sent[0].at, from + c.late);
    }
}

TEST(VtrFieldCorrectionTest, ACorrectionShiftsOrDelaysTheTimecode)
{
    const struct
    {
        // The first number less the second gives the correction, until the second reaches its
        // limit of 9. The first is even, so 3 becomes 4 ahead and 1 held back.
        std::int32_t fields;
        TVtrFieldCorrection expected;
    } cases[] = {
        {0, {0, 0}}, {-2, {0, 2}}, {-9, {0, 9}}, {-10, {0, 9}}, {-100000, {0, 9}}, {2, {2, 0}}, {3, {4, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldCorrectionOf(c.fields), c.expected) << c.fields;
    }
}

TEST(VtrConvertSpeedTest, TheEditorsValueBecomesASpeedWithADeadBandAndLimits)
{
    const struct
    {
        // The centre is 8192, and 599 above it still gives 0. Speeds are 16.16 fixed point with
        // 65536 as play speed, so the limits seen here are three times play forwards and once play
        // backwards.
        std::uint16_t value;
        std::int32_t speed;
    } cases[] = {
        {8192 + 700, 768}, {8192 + 100, 0},        {8192 - 199, 0},
        {8192 + 599, 0},   {8192 + 30000, 196608}, {0, -65536},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertSpeed(c.value), c.speed) << c.value;
    }
    // A rate given as 59 is counted as 60 timecode fields a second; 50 stays as it is.
    EXPECT_EQ(TimecodeFieldRate(59), 60);
    EXPECT_EQ(TimecodeFieldRate(50), 50);
}

class PrerollSimulationTest : public testing::Test
{
protected:
    CPrerollSimulation::Step Tick(std::uint8_t transport)
    {
        return preroll.Tick(++now, transport, playDelay);
    }

    CPrerollSimulation preroll;
    std::uint32_t now = 1000;
    std::int32_t playDelay = 2;
};

// From 23:59:55:00 at play speed the tape moves a field a tick; six fields before midnight the device's
// play is queued for the tick of midnight less its delay, and midnight itself is reported as 00:00:00:00.
TEST_F(PrerollSimulationTest, APrerollFromBeforeMidnightQueuesThePlayForMidnightLessTheDelay)
{
    preroll.SetRate(50);
    preroll.SetUp({0x23, 0x59, 0x55, 0x00});
    EXPECT_TRUE(Tick(0).cueUp);
    const auto first = Tick(1);
    EXPECT_TRUE(first.moving && first.sendMotion && first.report);
    EXPECT_EQ(first.timecode, (VtrEmuTimecode{0x23, 0x59, 0x55, 0x00}));
    // The first running tick reports the start position itself, so midnight lies five seconds of
    // 50 fields after that tick.
    const std::uint32_t midnight = now + 5 * 50;
    std::uint32_t queuedAt = 0;
    std::uint32_t queuedFor = 0;
    VtrEmuTimecode queuedPosition{};
    CPrerollSimulation::Step step;
    while (preroll.Running()) {
        step = Tick(1);
        if (step.queuePlay) {
            // A repeated request would overwrite these values, so the check for midnight - 6 also
            // proves that none followed.
            queuedAt = now;
            queuedFor = step.playTick;
            queuedPosition = step.timecode;
        }
        // Stops the loop if the preroll runs past midnight without ending.
        ASSERT_LE(now, midnight);
    }
    EXPECT_EQ(now, midnight);
    EXPECT_TRUE(step.ended);
    EXPECT_EQ(step.timecode, (VtrEmuTimecode{0x00, 0x00, 0x00, 0x00}));
    // Two fields make a frame and 25 frames a second, so six fields before midnight is frame 22.
    EXPECT_EQ(queuedPosition, (VtrEmuTimecode{0x23, 0x59, 0x59, 0x22}));
    EXPECT_EQ(queuedAt, midnight - 6);
    EXPECT_EQ(queuedFor, midnight - 2);
}

// A cue to 23:00:00:00 leaves an hour of fields to run, which a 32-bit 16.16 accumulator would not hold.
TEST_F(PrerollSimulationTest, HalfSpeedMovesEverySecondTickAndSpeedZeroHoldsWithoutEnding)
{
    preroll.SetRate(50);
    preroll.SetUp({0x23, 0x00, 0x00, 0x00});
    Tick(0);
    Tick(8);
    // 0x8000 is one half in 16.16, so the 20 ticks below move ten fields.
    preroll.SetSpeed(0x8000);
    const std::int32_t start = preroll.Position();
    for (int i = 0; i < 20; ++i) {
        Tick(8);
    }
    EXPECT_EQ(preroll.Position() - start, 10);
    preroll.SetSpeed(0);
    const std::int32_t held = preroll.Position();
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(Tick(8).report);
    }
    EXPECT_EQ(preroll.Position(), held);
    EXPECT_TRUE(preroll.Running());
    // The hour holds 180000 fields, about 60000 ticks at triple speed. The ten or so fields
    // already run save three or four ticks, which the tolerance of 5 covers.
    preroll.SetSpeed(3 * CPrerollSimulation::kPlaySpeed);
    int ticks = 0;
    while (preroll.Running() && ticks < 100000) {
        Tick(8);
        ++ticks;
    }
    EXPECT_FALSE(preroll.Running());
    EXPECT_NEAR(ticks, 3600 * 50 / 3, 5);  // less the few fields moved before
}

}  // namespace
}  // namespace mixer
