/*
 * Checks the fixed-point type, the curve tables and the vector and quaternion arithmetic against
 * known values. Fixed-point and table results have to match exactly. Most quaternion results go
 * through AboutZ, Slerp and ExpectNear, which build rotations about one axis, interpolate them and
 * compare with a small tolerance.
 */
#include "mixer/base/math/curves.h"
#include "mixer/base/math/fixpoint.h"
#include "mixer/base/math/vector_quat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <sstream>

namespace mixer {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr CFixpoint kHalf{0x80000000};

TEST(Fixpoint, DividesExactly)
{
    struct Case
    {
        // The dividend is num * 2^32 + ext; whole and raw are the upper and lower 32 bits of the
        // quotient, cut off and not rounded. With num 0, ext 0x80000000 and den 5, raw is
        // 0x19999999.
        std::uint32_t num, den, ext, whole, raw;
    };
    for (const Case& c : {Case{1, 3, 0, 0, 0x55555555}, Case{5, 2, 0, 2, 0x80000000}, Case{7, 7, 0, 1, 0},
                          Case{0, 5, 0x80000000, 0, 0x19999999}, Case{0xC0000000, 3, 0, 0x40000000, 0},
                          Case{0x60000000, 0xC0000000, 0, 0, 0x80000000}}) {
        CFixpoint value;
        EXPECT_EQ(value.fraction(c.num, c.den, c.ext), c.whole);
        EXPECT_EQ(value.Raw(), c.raw) << c.num << "/" << c.den;
    }
}

TEST(Fixpoint, ProductsRoundAwayFromZeroOrSplitDownwards)
{
    EXPECT_EQ(kHalf * 3, 2);
    EXPECT_EQ(kHalf * -3, -2);
    EXPECT_EQ(kHalf * INT32_MIN, INT32_MIN / 2);

    CFixpoint rest;
    // -1.5 splits into the next lower integer, -2, and a rest of +0.5, since the rest cannot be
    // negative.
    EXPECT_EQ(kHalf.times(-3, rest), -2);
    EXPECT_EQ(rest, kHalf);

    int carry = 0;
    rest.addc(CFixpoint(0x7FFFFFFF), carry);
    EXPECT_EQ(carry, 0);
    rest.addc(CFixpoint(1), carry);
    EXPECT_EQ(carry, 1);
    EXPECT_EQ(rest.Raw(), 0U);
}

TEST(Curves, MeetTheirKnownPoints)
{
    const std::pair<int, unsigned> exponential[]{{0, 0},       {1, 4},       {2, 8},       {3, 12},
                                                 {4, 17},      {10, 41},     {100, 396},   {512, 1669},
                                                 {1024, 2668}, {1536, 3268}, {2048, 3627}, {2560, 3842},
                                                 {3072, 3971}, {3584, 4048}, {4000, 4088}, {4095, 4095}};
    for (const auto& [index, value] : exponential) {
        EXPECT_EQ(public_exptab[index], value) << index;
    }
    EXPECT_TRUE(std::ranges::is_sorted(public_exptab));

    // A full turn is 4096 steps and the amplitude 4095, so -1 gives 4095 * sin(-2 pi / 4096) =
    // -6.28, cut to -6.
    const std::pair<int, int> sine[]{{0, 0},    {512, 2895},   {1024, 4095},   {1536, 2895},
                                     {2048, 0}, {3072, -4095}, {-1024, -4095}, {-1, -6}};
    for (const auto& [angle, value] : sine) {
        EXPECT_EQ(Sinus(angle), value) << angle;
        EXPECT_EQ(Cosinus(angle - 1024), value) << angle;
    }
}

CVectorQuat AboutZ(float angle)
{
    CVectorQuat rotation;
    rotation.setFromEulerZRot(angle);
    return rotation;
}

CVectorQuat Slerp(const CVectorQuat& p, const CVectorQuat& q, float t, int spin = 0)
{
    CVectorQuat result;
    result.setToSlerp(p, q, t, spin);
    return result;
}

// Bounds the squared length of the difference by 1e-10, which is 1e-5 in length. The sign counts:
// a quaternion and its negative describe the same rotation but are not near.
void ExpectNear(const CVectorQuat& actual, const CVectorQuat& expected)
{
    EXPECT_LT((actual - expected) % (actual - expected), 1e-10F) << actual << " is not " << expected;
}

TEST(Vectors, ProductsHaveTheRightHand)
{
    EXPECT_EQ(CVectorF3(1, 0, 0) ^ CVectorF3(0, 1, 0), CVectorF3(0, 0, 1));
    EXPECT_EQ(CVectorF3(1, 2, 3) % CVectorF3(4, 5, 6), 32);
    ExpectNear(CVectorQuat(1, 0, 0, 0) * CVectorQuat(0, 1, 0, 0), {0, 0, 1, 0});
    ExpectNear(AboutZ(0.3F) * AboutZ(0.5F), AboutZ(0.8F));
}

TEST(Vectors, NormalisingLeavesWhatIsCloseEnough)
{
    EXPECT_EQ(CVectorQuat(0, 0, 0, 0).norm(), CVectorQuat());
    EXPECT_EQ(CVectorQuat(0, 0, 0, 2).norm(), CVectorQuat());
    EXPECT_FALSE(CVectorQuat(0, 0, 0, 1.000001F).normalize());
}

TEST(Vectors, InterpolationTakesTheShorterArc)
{
    const CVectorQuat none;
    ExpectNear(Slerp(none, AboutZ(kPi / 2), 0.5F), AboutZ(kPi / 4));
    // Three quarters of a turn forwards equal one quarter backwards, so the middle lies at -pi /
    // 4.
    ExpectNear(Slerp(none, AboutZ(1.5F * kPi), 0.5F), AboutZ(-kPi / 4));
    // A spin of 1 adds half a turn by t = 0.5, on top of the pi / 4 reached without it.
    ExpectNear(Slerp(none, AboutZ(kPi / 2), 0.5F, 1), AboutZ(kPi / 4 + kPi));
    ExpectNear(Slerp(none, none, 0.3F, 2), none);
    ExpectNear(Slerp(none, -none, 0.5F), none);
}

TEST(Vectors, ControlPointsOfAnEvenPathLieAThirdOfAStepFromTheKey)
{
    const CVectorQuat key = AboutZ(0.6F);
    // The neighbours lie 0.6 away from the key, and a third of that is 0.2: the outgoing point is
    // at 0.6 + 0.2 = 0.8, and the incoming one mirrors it at 0.4.
    const CVectorQuat outgoing = key.calcOutgoingCntrlQuat(AboutZ(0), AboutZ(1.2F));
    ExpectNear(outgoing, AboutZ(0.8F));
    ExpectNear(key.calcIncomingCntrlQuat(outgoing), AboutZ(0.4F));
}

}  // namespace
}  // namespace mixer
