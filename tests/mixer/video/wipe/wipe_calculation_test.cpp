#include "mixer/video/wipe/drivers/transition_wipe_driver.h"
#include "mixer/video/wipe/generator/wipe_wash.h"
#include "mixer/video/wipe/object/wipe_patterns.h"

#include <gtest/gtest.h>

namespace mixer {
namespace {

TEST(WipeCalculation, GainIsTheReciprocalOfTheSoftness)
{
    const std::pair<float, int> cases[] = {{1.0F, 0x3400},   {0.5F, 0x4400},    {0.1F, 0x6500},
                                           {0.005F, 0xA640}, {0.0025F, 0xB640}, {0.0F, 0xB640},
                                           {2.0F, 0x2400},   {20.0F, 0xF666}};
    for (const auto& [softness, word] : cases) {
        EXPECT_EQ(CWipeWash::DoGainOnly(softness), word) << softness;
    }
}

TEST(WipeCalculation, AMaskSweepsTheWholeRangeOfItsSource)
{
    const auto clip = CWipeWash::PresetPatternSizeCalc;
    EXPECT_EQ(clip(WIPE_INPUT_COMPLEX1, 0, 0, 0, 0), -256);
    EXPECT_EQ(clip(WIPE_INPUT_COMPLEX1, 0, 1, 0.5F, 10), 0x2100 + 0x1000 + 10);
    EXPECT_EQ(clip(WIPE_INPUT_KEY_WIPE, 46, 0.3F, 1, 10), 0x1000);
    EXPECT_EQ(clip(WIPE_INPUT_UTILITY, 46, 0.5F, 0, 0), 0x1E60);
    EXPECT_EQ(clip(WIPE_INPUT_BOX, 9, 0, 0, 0), -256);
    EXPECT_EQ(clip(WIPE_INPUT_COMPLEX2, 13, 1, 0, 0), 0x2100) << "a transition takes this shape further";
}

TEST(WipeCalculation, TransitionLimitsGrowWithEdgeAndRotation)
{
    struct Case
    {
        bool fixed;
        int pattern;
        float softness;
        int border;
        float rotation;
        int start;
        int end;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 0, -256, 8448},        {false, 0, 1, 100, 0, -8548, 16740},
        {true, 46, 0, 0, 0.125F, -256, 15808},  {true, 0, 1, 0, 0, -14272, 29824},
        {false, 6, 0, 0, 0, -32, 32},           {false, 46, 1, 50, 0, 4096, 4096},
        {false, 13, 0, 0, 0, -256, 14592},      {false, 52, 0, 0, 0.1F, -16640, 16640},
        {false, 0, 0, 0, 0.125F, -3647, 11839}, {false, 0, 0, 0, -0.25F, -1951, 10143},
        {false, 0, 0, 0, 0.75F, -1951, 10143},  {false, 10, 0, 0, 0.25F, 846, 7346},
        {false, 42, 0, 0, 0.3F, -256, 10652},   {false, -7, 0, 0, 0.1F, -256, 8448},
    };
    for (const Case& c : cases) {
        const auto clip = [&c](float amount, bool forward) {
            return CTransitionWipeDriver::LimitToLimitCalcs(c.fixed, true, c.pattern, amount, c.softness,
                                                            c.border, c.rotation, forward);
        };
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " at " << c.rotation);
        EXPECT_EQ(clip(0, true), c.start);
        EXPECT_EQ(clip(1, true), c.end);
        EXPECT_EQ(clip(0, false), c.end);
        EXPECT_EQ(clip(1, false), c.start);
    }
}

TEST(WipeCalculation, UnknownNumbersHaveAStandIn)
{
    EXPECT_EQ(CWipeCommon::ConvertPatternNoToOrvane(513), 38);
    EXPECT_EQ(CWipeCommon::ConvertPatternNoToOrvane(-1), 0);
    EXPECT_EQ(CWipeCommon::ConvertGenSorceToOrvane(-1), WIPE_INPUT_UTILITY);
    EXPECT_EQ(CWipeCommon::ConvertShapeToOrvaneWaveform(4), 0);
    EXPECT_EQ(GetPattern(137), &PatternTable()[116]);
    EXPECT_EQ(GetPattern(8)->number, 1);
    EXPECT_EQ(GetPattern(0xFFFF)->number, 1);
}

}  // namespace
}  // namespace mixer
