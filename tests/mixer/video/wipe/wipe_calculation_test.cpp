/*
 * Checks the arithmetic behind clips, gains, pattern shifts and pattern numbers against worked
 * figures. The conversions and limits are called directly with plain numbers, so those cases need
 * no running frame. The pattern shift instead goes through keywords, one field and the board's
 * registers, and is compared with a second calculation written out in the test. Clips share one
 * scale, on which -256 to 8448 is the plain range.
 */
#include "wipe_test.h"

#include "mixer/hardware/registers/bank/log_wipe.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"
#include "mixer/video/wipe/generator/wipe_shape.h"
#include "mixer/video/wipe/generator/wipe_wash.h"
#include "mixer/video/wipe/object/wipe_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mixer {
namespace {

TEST(WipeCalculation, GainIsTheReciprocalOfTheSoftness)
{
    // The words are a small floating point format: the top four bits are an exponent, with 3
    // standing for a factor of one, and the low twelve bits a mantissa in 1024ths. For 0.1 the
    // gain is 10 = 8 * 1.25, so the exponent is 6 and the mantissa 1280, or 0x6500. Softness 0
    // gets the word of 0.0025, a finite gain of 400.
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
    // The full amount ends at 0x2100; softness 0.5 adds half of 0x2000 and the border its own 10
    // units.
    EXPECT_EQ(clip(WIPE_INPUT_COMPLEX1, 0, 1, 0.5F, 10), 0x2100 + 0x1000 + 10);
    EXPECT_EQ(clip(WIPE_INPUT_KEY_WIPE, 46, 0.3F, 1, 10), 0x1000);
    // The utility source has a longer range, up to 15808: half way from -256 is 7776, or 0x1E60.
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
    // Softness moves both ends out by up to 8192 and the border by its width: the second row is
    // -256 - 8192 - 100 = -8548 and 8448 + 8192 + 100 = 16740. With `fixed` the range ends at
    // 15808 and full softness is worth 14016. Rotation counts in whole turns, so -0.25 and 0.75
    // give the same limits.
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
        // Backward, the amount runs from the end to the start, so the two limits change places.
        EXPECT_EQ(clip(0, false), c.end);
        EXPECT_EQ(clip(1, false), c.start);
    }
}

// Shifts that lie a hair from a whole number: the generator rounds each step to single precision, and a
// calculation in double would truncate these one away.
using WipeShapeTest = WipeTest;

TEST_F(WipeShapeTest, ThePatternShiftIsWorkedOutInSinglePrecision)
{
    struct Case
    {
        int positionH;
        int positionV;
        int angle;
        int ratio;  // with the aspect on
    };
    const Case cases[] = {
        {838, 379, -300, 0},        {-1900, -1052, -271, 0},  {-938, -469, -19, 0},
        {-1308, 1386, -300, -1024}, {-790, -1847, -300, 700}, {-1789, 1651, -259, 700},
    };
    using Shift = std::array<int, 2>;  // C and F
    // Each operation rounds when `Real` is float; with double only the stored result does.
    const auto expected = []<typename Real>(const Case& c, Real) {
        // A negative ratio shrinks only the horizontal axis, a positive one only the vertical:
        // -1024 makes `ax` about 0.5 and leaves `ay` at 1.
        const float aspect = static_cast<float>(c.ratio) / 2047.0F;
        const float ax = aspect < 0 ? 1 + aspect : 1;
        const float ay = aspect > 0 ? 1 - aspect : 1;
        const auto scaled = [](int position) {
            return std::clamp(static_cast<float>(position) / 1023.0F, -2.0F, 2.0F) * 16383.0F;
        };
        const float turn = static_cast<float>(6.283185 * (static_cast<float>(c.angle) / 2047.0F));
        // Both variants round the angle, the cosine and the sine to float, so only the sums and
        // products below can tell them apart.
        const Real cosine = static_cast<float>(std::cos(double{turn}));
        const Real sine = static_cast<float>(std::sin(double{turn}));
        const Real x = scaled(c.positionH);
        const Real y = scaled(c.positionV);
        const auto low16 = [](Real value) {
            // Truncates toward zero, then keeps the low 16 bits, which is the width of the
            // register.
            return static_cast<std::int16_t>(static_cast<int>(static_cast<float>(value)));
        };
        return Shift{low16(Real{ax} * (sine * y - cosine * x)), low16(Real{ay} * (cosine * y + sine * x))};
    };

    Set(WipeKeyword::PatternNo, kBox);
    Set(WipeKeyword::PositionOn, 1);
    Set(WipeKeyword::AspectOn, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.positionH << ", " << c.positionV << " at " << c.angle);
        Set(WipeKeyword::PositionH, I16(c.positionH));
        Set(WipeKeyword::PositionV, I16(c.positionV));
        Set(WipeKeyword::RotationAngle, I16(c.angle));
        Set(WipeKeyword::Ratio, I16(c.ratio));
        RunFields(1);
        const TLogWipe::Rotation& pattern = Registers().wipeRotation;
        const Shift onBoard{Signed(pattern.xOffsetC[WIPE_ID_COMPLEX_1A]),
                            Signed(pattern.yOffsetF[WIPE_ID_COMPLEX_1A])};
        // A case on which both precisions agree would pass below and prove nothing.
        ASSERT_NE(expected(c, 0.0F), expected(c, 0.0)) << "no longer a case that tells the two apart";
        EXPECT_EQ(onBoard, expected(c, 0.0F));
    }
}

TEST(WipeCalculation, UnknownNumbersHaveAStandIn)
{
    EXPECT_EQ(CWipeCommon::ConvertPatternNoToOrvane(513), 38);
    EXPECT_EQ(CWipeCommon::ConvertPatternNoToOrvane(-1), 0);
    EXPECT_EQ(CWipeCommon::ConvertGenSorceToOrvane(-1), WIPE_INPUT_UTILITY);
    EXPECT_EQ(CWipeCommon::ConvertShapeToOrvaneWaveform(4), 0);
    // A pattern number is not an index: 137 sits at place 116 of the table. A number such as 8
    // gets the entry of pattern 1, so the result can be dereferenced.
    EXPECT_EQ(GetPattern(137), &PatternTable()[116]);
    EXPECT_EQ(GetPattern(8)->number, 1);
    EXPECT_EQ(GetPattern(0xFFFF)->number, 1);
}

}  // namespace
}  // namespace mixer
