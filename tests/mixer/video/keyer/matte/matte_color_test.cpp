/*
 * Checks the colour arithmetic by itself, without a running frame. Hue, brightness and saturation
 * go through genMatte or a matte class and come out as video components, which are compared with
 * fixed numbers for each limiting mode. The limiter is tested apart from these: it takes hue,
 * chroma and luminance in panel units, corrects the last two and remembers something between
 * calls, so the order of calls on one limiter matters.
 */
#include "mixer/video/keyer/matte/color_limiter.h"
#include "mixer/video/keyer/matte/matte_limit.h"

#include "support/platform_test.h"

#include <gmock/gmock.h>

namespace mixer {
namespace {

using testing::ElementsAre;
using Type = eMatteLimiterType;
using MatteColorTest = test::PlatformTest;

std::array<int, 3> Yuv(float hue, float brightness, float saturation, Type mode)
{
    // The odd starting values show whether genMatte wrote anything: a bad mode leaves 1, 2, 3, a
    // bad hue gives zeros.
    YUVcomponents out{1, 2, 3};
    genMatte({brightness, saturation, hue}, out, mode);
    return {out.Y, out.U, out.V};
}

TEST_F(MatteColorTest, EachModeConvertsWithinItsOwnGamut)
{
    EXPECT_THAT(Yuv(0, 1, 1, Type::DecodedRgb), ElementsAre(206, 935, 512));
    EXPECT_THAT(Yuv(123, 1, 0, Type::DecodedRgb), ElementsAre(940, 512, 512));
    EXPECT_THAT(Yuv(180, 1, 1, Type::DecodedRgb), ElementsAre(797, 88, 512));
    EXPECT_THAT(Yuv(180, 1, 1, Type::Composite), ElementsAre(778, 99, 512));
    EXPECT_THAT(Yuv(90, 1, 1, Type::ReducedChroma), ElementsAre(940, 512, 691));
    // Chroma is reduced less in the dark: V is 295 above the neutral 512 at brightness 0, but 179
    // above it at full brightness.
    EXPECT_THAT(Yuv(90, 0, 1, Type::ReducedChroma), ElementsAre(64, 512, 807));
    EXPECT_THAT(Yuv(90, 1, 1, Type::Unlimited), ElementsAre(940, 512, 960));
    EXPECT_EQ(Yuv(359.9f, 1, 1, Type::Unlimited), Yuv(359.5f, 1, 1, Type::Unlimited));
}

TEST_F(MatteColorTest, ABadHueGivesZeroAndABadModeNothing)
{
    EXPECT_EQ(Capture([] { EXPECT_THAT(Yuv(360, 1, 1, Type::Unlimited), ElementsAre(0, 0, 0)); }),
              "Something wrong with the colors.\n");
    EXPECT_EQ(Capture([] { EXPECT_THAT(Yuv(0, 1, 1, Type{3}), ElementsAre(1, 2, 3)); }),
              "Incorrect matte limit mode.\n");
}

TEST_F(MatteColorTest, TheTablesHoldTheMostSaturatedLegalColours)
{
    const auto expectEntry = [](const CMatte& matte, MatteLimitEntry expected) {
        const MatteLimitEntry& entry = *matte.getMatteLimitTableEntry();
        EXPECT_NEAR(entry.Y, expected.Y, 0.001);
        EXPECT_NEAR(entry.Pr, expected.Pr, 0.001);
        EXPECT_NEAR(entry.Pb, expected.Pb, 0.001);
    };
    expectEntry(CBt601Matte(Type::Composite, 270, 1, 1), {567.525097, -414.038724, 0});
    expectEntry(CBt709Matte(Type::DecodedRgb, 0, 1, 1), {80.324105, 0, 438.586986});
    expectEntry(CBt709Matte(Type::Composite, 180, 1, 1), {754.054413, 0, -415.644679});
    // Unlimited is plain trigonometry: at 30 degrees Pr is 448 times the sine, 224, and Pb 448
    // times the cosine, 387.98.
    expectEntry(CBt709Matte(Type::Unlimited, 30, 1, 1), {438, 224, 387.979381});
}

TEST_F(MatteColorTest, AMatteCorrectsWhatItIsGiven)
{
    CBt601Matte matte;
    matte.setMatte(360, 1.5f, 2, Type::Unlimited);
    std::uint16_t y = 0, cb = 0, cr = 0;
    ASSERT_TRUE(matte.getMatteComponentsWithoutOffset(y, cb, cr));
    // Hue 360 and the excess brightness and saturation end as hue 0 at full strength in
    // DecodedRgb, 206 and 935 above, here without the offsets: 206 - 64 = 142 and 935 - 512 = 423.
    EXPECT_THAT((std::array{y, cb, cr}), ElementsAre(142, 423, 0));

    matte.setMatte(180, 1, 1, Type::DecodedRgb);
    ASSERT_TRUE(matte.getMatteComponentsWithoutOffset(y, cb, cr));
    // Negative components come in an unsigned type, -423 as 65113, and need the cast to be read.
    EXPECT_EQ(static_cast<std::int16_t>(cb), -423);
}

struct Limited
{
    int result = 0;
    std::int16_t chroma = 0;
    std::int16_t lum = 0;
    bool operator==(const Limited&) const = default;
};

// Chroma and luminance are copies that the limiter corrects in place, so the caller's numbers stay
// as they were.
Limited Limit(CColorLimiter& limiter, int hue, std::int16_t chroma, std::int16_t lum, int level,
              LimitComponentType changed, bool init = true)
{
    const int result = limiter.Limit(static_cast<std::int16_t>(hue), chroma, lum, level, changed, init);
    return {result, chroma, lum};
}

TEST_F(MatteColorTest, TheLimiterKeepsWhatTheOperatorHasJustSet)
{
    using enum LimitComponentType;
    CColorLimiter limiter;
    // The result has 2 for a changed chroma and 4 for a changed luminance, so 6 means both. A
    // higher level lets more colour through, 3376 against 2688.
    EXPECT_EQ(Limit(limiter, 2047, 4080, 2048, 0, Chroma), (Limited{6, 2688, 2720}));
    EXPECT_EQ(Limit(limiter, 2047, 4080, 2048, 4095, Chroma), (Limited{6, 3376, 3408}));
    // After a change of luminance or hue the chroma gives way, and the luminance stays at 1024.
    EXPECT_EQ(Limit(limiter, 2047, 3376, 1024, 4095, Luminance), (Limited{2, 1008, 1024}));
    EXPECT_EQ(Limit(limiter, 2047, 3376, 1024, 4095, Hue), (Limited{2, 1008, 1024}));
    // Two steps too far are let pass, low bits and all.
    EXPECT_EQ(Limit(limiter, 2047, 1045, 1024, 4095, Hue), (Limited{0, 1045, 1024}));
}

TEST_F(MatteColorTest, AColourOnTheCornerFollowsItRoundUntilInitialised)
{
    using enum LimitComponentType;
    CColorLimiter limiter;
    ASSERT_EQ(Limit(limiter, 2047, 4080, 2048, 4095, Chroma), (Limited{6, 3376, 3408}));
    // The same colour has two answers. Going on from the corner found before, the chroma stays and
    // the luminance drops to 656; a fresh start keeps the luminance and drops the chroma to 656.
    EXPECT_EQ(Limit(limiter, -1, 3376, 3408, 4095, Hue, false), (Limited{4, 3376, 41 * 16}));
    EXPECT_EQ(Limit(limiter, -1, 3376, 3408, 4095, Hue, true), (Limited{2, 41 * 16, 3408}));
}

}  // namespace
}  // namespace mixer
