/*
 * Checks the transform matrices against elements worked out by hand and against the general
 * product. The shortcut operator* of the elementary matrices must agree with tempMult on the same
 * operands. Two inverses are pinned down: the double one leaves row and column 3 out, and the
 * float one keeps its target when the source is singular. The last tests fix a few screen-edge
 * constants and the values that a new CTELL holds. The tests share no state, so their order does
 * not matter.
 */
#include "mixer/video/transform/calc/matrix4x4.h"
#include "mixer/video/transform/calc/matrix_f3x3.h"
#include "mixer/video/transform/calc/te_constants.h"
#include "mixer/video/transform/calc/te_ll.h"
#include "mixer/video/transform/calc/te_matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mixer {
namespace {

constexpr double kNear = 1e-12;

TEST(TEMatrixTest, SpinIsYAfterXAfterZ)
{
    // Angles are given in turns: 0.25 is a quarter turn, so the cosine 0 stands at (1, 1), the
    // sine 1 at (2, 1) and its negative at (1, 2).
    const CMatrix4x4Spin quarterX(0.25, 0, 0);
    EXPECT_NEAR(quarterX(1, 1), 0.0, kNear);
    EXPECT_NEAR(quarterX(1, 2), -1.0, kNear);
    EXPECT_NEAR(quarterX(2, 1), 1.0, kNear);
    EXPECT_EQ(quarterX(3, 3), 1.0);

    // Yrot * Xrot: element (0, 1) is sin y * sin x.
    const CMatrix4x4Spin xy(0.25, 0.25, 0);
    // In the opposite order, Xrot * Yrot, this element would be 0, so the one value tells the two
    // orders apart.
    EXPECT_NEAR(xy(0, 1), 1.0, kNear);
}

TEST(TEMatrixTest, PerspectiveDropsZAndIgnoresANonPositiveDistance)
{
    CMatrix4x4Perspective perspective(1, 2, 0.5);
    // Column 2 holds the first two arguments times the negated distance, -1 * 0.5 and -2 * 0.5,
    // and then the negated distance itself in row 3.
    EXPECT_EQ(perspective(0, 2), -0.5);
    EXPECT_EQ(perspective(1, 2), -1.0);
    EXPECT_EQ(perspective(3, 2), -0.5);
    // The sign bit is read because a comparison with == cannot tell -0.0 from 0.0.
    EXPECT_TRUE(std::signbit(perspective(2, 2)));
    perspective.setPerspective(3, 3, 0);
    // A distance of 0 is refused as a whole: the first argument 3 does not get in either, and the
    // element keeps the value from the constructor.
    EXPECT_EQ(perspective(0, 2), -0.5);

    // Its product equals the full product.
    CMatrix4x4Spin spin(0.1, 0.2, 0.3);
    const CMatrix4x4 fast = perspective * spin;
    const CMatrix4x4 full = tempMult(perspective, spin);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(fast.Elements()[static_cast<std::size_t>(i)],
                    full.Elements()[static_cast<std::size_t>(i)], kNear);
    }
}

TEST(TEMatrixTest, ElementaryProductsMatchTheFullProduct)
{
    const CMatrix4x4Spin m(0.05, -0.1, 0.2);
    CMatrix4x4Rotate rotate;
    // The squared length of this quaternion is 0.95, so it is not a unit one. Both products below
    // read the same finished matrix.
    rotate.setRotate(0.1, 0.2, 0.3, 0.9);
    const CMatrix4x4Translate translate(1, -2, 3);
    const CMatrix4x4Scale scale(2, 3, 4);
    const CMatrix4x4SkewXY skew(0.5, -0.25);
    const std::array<std::pair<CMatrix4x4, CMatrix4x4>, 4> cases{{
        {translate * m, tempMult(translate, m)},
        {scale * m, tempMult(scale, m)},
        {skew * m, tempMult(skew, m)},
        {rotate * m, tempMult(rotate, m)},
    }};
    for (const auto& [fast, full] : cases) {
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(fast.Elements()[i], full.Elements()[i], kNear) << i;
        }
    }
}

TEST(TEMatrixTest, RotateNormalisesItsQuaternion)
{
    CMatrix4x4Rotate rotate;
    // Dividing by the length 2 is exact in binary, which allows the comparisons without a
    // tolerance.
    rotate.setRotate(0, 0, 0, 2);
    EXPECT_EQ(rotate(0, 0), 1.0);
    EXPECT_EQ(rotate(0, 1), 0.0);
    EXPECT_TRUE(rotate.isChanged());
    rotate.setRotate(0, 0, 0.7071068, 0.7071068);
    EXPECT_NEAR(rotate(0, 1), -1.0, 1e-6);
    // The zero quaternion is no rotation rather than not-a-number.
    rotate.setRotate(0, 0, 0, 0);
    EXPECT_EQ(rotate(0, 0), 1.0);
}

TEST(TEMatrixTest, KeyerMatrixInvertsOnlyItsXYWPart)
{
    // The full 4x4 determinant would be 0 because row 3 is empty. Rows and columns 1, 2 and 4
    // alone form an identity, which gives 1.
    const cTEMatrix4x4 zOnly(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(zOnly.determinant(), 1.0);
    // The product of the diagonal is 1e-7, yet the determinant is reported as 0: a value this
    // small counts as singular, and invert then fills its target with zeros.
    const cTEMatrix4x4 tiny(1e-4, 0, 0, 0, 0, 1e-3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(tiny.determinant(), 0.0);
    cTEMatrix4x4 out(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    tiny.invert(out);
    for (const double element : out.Elements()) {
        EXPECT_EQ(element, 0.0);
    }

    // The 7s fill row and column 3 and must not reach the result. Row 3 of out is 0, so they add
    // nothing to the product either.
    const cTEMatrix4x4 m(2, 1, 7, 3, 0.5, 4, 7, -1, 7, 7, 7, 7, 0.01, 0.02, 7, 1);
    m.invert(out);
    const cTEMatrix4x4 product = m * out;
    for (const int row : {1, 2, 4}) {
        for (const int column : {1, 2, 4}) {
            EXPECT_NEAR(product.elementValue(row, column), row == column ? 1.0 : 0.0, 1e-12);
        }
        EXPECT_EQ(out.elementValue(row, 3), 0.0);
        EXPECT_EQ(out.elementValue(3, row), 0.0);
    }

    // Into itself as into another.
    cTEMatrix4x4 self = m;
    self.invert(self);
    EXPECT_EQ(self.Elements(), out.Elements());

    cTEMatrix4x4 e;
    // Rows count from 1 to 4. The write to row 5 and the read of row 0 lie outside; both calls are
    // accepted, and the read answers 0.0.
    e.setElement(5, 1, 9);
    e.setElement(1, 1, 9);
    EXPECT_EQ(e.elementValue(0, 1), 0.0);
    EXPECT_EQ(e.elementValue(1, 1), 9.0);
}

TEST(TEMatrixTest, AFloatInverseOfASingularMatrixKeepsTheTarget)
{
    CMatrixF3x3 target({1, 2, 3}, {4, 5, 6}, {7, 8, 10});
    CMatrixF3x3 zero({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    // The argument is the matrix to invert and the object receives the result. With a determinant
    // of 0 the flag is set and the old elements stay, hence the 2 at [0][1].
    target.inverse(zero);
    EXPECT_TRUE(target.determinantWasZero());
    EXPECT_EQ(target[0][1], 2.0F);

    CMatrixF3x3 m({2, 0, 0}, {0, 4, 0}, {1, 0, 1});
    target.inverse(m);
    EXPECT_FALSE(target.determinantWasZero());
    EXPECT_EQ(target[0][0], 0.5F);
    EXPECT_EQ(target[1][1], 0.25F);
    // By hand: row 2 of the inverse is (-0.5, 0, 1), since -0.5 * 2 + 1 * 1 gives 0 in column 0.
    // The expected elements are exact in binary.
    EXPECT_EQ(target[2][0], -0.5F);
    EXPECT_EQ(target[2][2], 1.0F);
}

TEST(TEMatrixTest, TheOddScreenEdgesAreExactFractions)
{
    EXPECT_EQ(kScreenUnitsMax16X9Right, 960.0 / 59.0);
    EXPECT_EQ(kScreenUnits625Max4X3Top, 864.0 / 283.0);
    // The literal is -240 / 59, a quarter of the right edge above with its sign changed.
    EXPECT_EQ(kScreenUnitsMax4X3Left, -4.0677966101694913);
}

TEST(TEMatrixTest, AFreshResultRecordHasItsDefaults)
{
    const CTELL record;
    EXPECT_EQ(record.mMatrix(0, 0), 1.0);
    EXPECT_EQ(record.mMatrix(0, 3), 0.0);
    EXPECT_EQ(record.mMatrix(3, 3), 1.0);
    EXPECT_EQ(record.mWarps.mWarpMode, kWarpOff);
    EXPECT_EQ(record.mWarps.mPage.mFrontOpacity, 1.0F);
    EXPECT_EQ(record.mWarps.mPage.mBackOpacity, 1.0F);
    const COutputRecur& recursion = record.mOutputRecur;
    EXPECT_EQ(recursion.mDecay, kORDecayDefault);
    EXPECT_EQ(recursion.mStarDecay, kORStarDecayDefault);
    EXPECT_EQ(recursion.mBlur, kORBlurDefault);
    EXPECT_EQ(recursion.mStrobePeriod, kORStrobePeriodDefault);
    EXPECT_EQ(recursion.mStrobeDutyCycle, kORStrobeDutyCycleDefault);
    EXPECT_EQ(recursion.mWindDirection, kORWindDirectionDefault);
    EXPECT_EQ(recursion.mWindSpeed, kORWindSpeedDefault);
    EXPECT_EQ(record.mDefocus.mFlags, (std::array<bool, 3>{true, false, false}));
}

}  // namespace
}  // namespace mixer
