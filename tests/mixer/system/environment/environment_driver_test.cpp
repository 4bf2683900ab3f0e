/*
 * Runs a separately built driver against the simulated main board and checks what reaches the
 * genlock registers and the status structure. The tests change a setting or an input signal, call
 * a Drive or Update method, and let fields pass where the board takes part. UpdateExtRef runs
 * before UpdateTiming, because the phasing window is that of the reference.
 */
#include "mixer/system/environment/mf_environment_driver.h"

#include "mixer/hardware/options/sys_config.h"

#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using os::sim::Reference;

// A second driver beside the frame's own, with a fixed 625-line standard.
class EnvironmentDriver : public test::FrameTest
{
protected:
    EnvironmentDriver()
    {
        settings.standard = 1;
        status.currentStandard = 1;
    }

    // The driver works on the fixture's members, so a test can change settings after this call and
    // read status back.
    CMfEnvironmentDriver MakeDriver() { return {status, &settings, pixels, lines, internals}; }

    _TMfEnvrnmVolatile status;
    _TMfEnvrnmEnvironment settings;
    _TGenlockPhaseInternals internals;
    int pixels = 0;
    int lines = 0;
};

TEST_F(EnvironmentDriver, PhaseBecomesADelayInSamplesAndLines)
{
    CMfEnvironmentDriver driver = MakeDriver();
    const std::tuple<std::int16_t, int, int> delays[] = {
        {0, 500, 26}, {-1, 500, 26}, {3, 501, 26}, {728, 0, 27}, {-32768, 532, 7}};
    for (const auto& [phase, samples, wholeLines] : delays) {
        settings.genlockPhase = phase;
        driver.DriveGenlockPhase();
        RunFields(1);
        EXPECT_EQ(test::OnBoard(test::Map().logGenlock.hDelay), samples) << phase;
        EXPECT_EQ(test::OnBoard(test::Map().logGenlock.vDelay), wholeLines) << phase;
    }
}

TEST_F(EnvironmentDriver, KeepsTheLastReferenceWhileThereIsNone)
{
    struct Step
    {
        ESyncInput input;
        Reference reference;
        int detected;
        int kept;
    };
    CMfEnvironmentDriver driver = MakeDriver();
    // The rows build on each other: the third detects nothing and must still show the 1 that the
    // second left in extRef.
    for (const Step& step : std::initializer_list<Step>{{SYNC_ANALOG_RP154, Reference::Lines625, 0, 0x102},
                                                        {SYNC_DIGITAL, Reference::Lines625, 1, 1},
                                                        {SYNC_ANALOG, Reference::None, 0, 1},
                                                        {SYNC_ANALOG, Reference::Lines525, 0x102, 0x102}}) {
        settings.syncInputSelect = step.input;
        os::sim::Main().SetReference(step.reference);
        RunFields(test::kFieldsForStatus);
        driver.UpdateExtRef();
        EXPECT_EQ(status.extRef_0.Get(), step.detected);
        EXPECT_EQ(status.extRef.Get(), step.kept);
        EXPECT_EQ(status.currentStandard.Get(), 1);
    }
}

TEST_F(EnvironmentDriver, TimingOfAux1IgnoresJitter)
{
    CMfEnvironmentDriver driver = MakeDriver();
    driver.UpdateExtRef();
    const auto measure = [&](std::uint16_t pixel, std::uint16_t line) {
        os::sim::Main().SetAux1Timing(pixel, line);
        RunFields(test::kFieldsForStatus);
        return driver.UpdateTiming(false);
    };

    EXPECT_TRUE(measure(100, 400));
    EXPECT_EQ(status.aux1Timing.v.Get(), -225);
    EXPECT_EQ(status.phasingRange.lowPixel.Get(), 240);
    EXPECT_EQ(status.phasingRange.highPixel.Get(), 862);
    EXPECT_FALSE(measure(101, 400));
    EXPECT_TRUE(measure(103, 400));
    EXPECT_EQ(status.aux1Timing.h.Get(), 103);

    os::sim::Main().SetAuxSignal(1, os::sim::Signal::Missing);
    EXPECT_TRUE(measure(103, 400));
    EXPECT_EQ(status.aux1Timing.v.Get(), CMfEnvironmentDriver::kNoSignal);
}

// The earliest pixel depends on the banks of the frame type; an unknown type is taken as the largest frame.
TEST_F(EnvironmentDriver, TimingWindowFollowsTheFrameType)
{
    CMfEnvironmentDriver driver = MakeDriver();
    driver.UpdateExtRef();
    CSysConfig* config = CSysConfig::GetInstance();
    const int original = config->GetMainframeType();
    const std::pair<std::uint8_t, int> types[] = {{0x70, 480}, {0x71, 120}, {0x72, 240}, {0x73, 360},
                                                  {0x80, 480}, {0x81, 120}, {0x82, 240}, {0x83, 360},
                                                  {0x75, 480}, {0x01, 480}, {0x86, 480}};
    for (const auto& [type, lowPixel] : types) {
        // Low digits 1 to 3 of the 0x70 and 0x80 types give 120 pixels each.
        config->AssumeMainframeType(type);
        EXPECT_TRUE(driver.UpdateTiming(true));
        EXPECT_EQ(status.phasingRange.lowPixel.Get(), lowPixel) << std::hex << int{type};
    }
    // The configuration is shared with the frame, so its own type goes back.
    config->AssumeMainframeType(static_cast<std::uint8_t>(original));
}

}  // namespace
}  // namespace mixer
