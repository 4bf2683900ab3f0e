/*
 * Runs one CTECalc on inputs that each test alters, then checks the CTELL record from getTELLref
 * and the fields written back into the inputs. The fixture hands over the addresses of its members
 * once, so a later change to info or frills takes effect at the next CalcTEResults without another
 * Assign. GoogleTest builds a new fixture for each test, so nothing carries over between tests,
 * but within a test every setting stays until it is overwritten.
 */
#include "mixer/video/transform/calc/te_calc.h"

#include <gtest/gtest.h>

namespace mixer {
namespace {

class TECalcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Top comes first and right fourth, so this window is 6 high and 8 wide, centred on the
        // origin.
        frills.mCrop = {3.0F, -3.0F, -4.0F, 4.0F, 0, 0, 0, 0};
        frills.mCropOn = true;
        Assign();
    }

    void Assign()
    {
        // The payload dies when Assign returns; only the members it points to live on.
        const CTEPayload payload{&globalInfo, &globalRef, &info, &frills, &ref};
        calc.AssignTEtoController(&payload);
    }

    CTETransInfo info;
    CTETransInfo globalInfo;
    CTEFrills frills;
    CTERefData ref;
    CTERefData globalRef;
    // Declared last and so destroyed first, while the members whose addresses it was given still
    // exist.
    CTECalc calc;
};

TEST_F(TECalcTest, APictureIsOnScreenWhenItMeetsOrSurroundsTheScreen)
{
    struct Case
    {
        float x;
        float size;
        std::uint16_t aspect;
        bool onScreen;
    };
    // With a crop of 4 to either side, x = 10 at size 1 puts the picture's side edges at 6 and 14.
    // At size 10 they lie at -40 and 40, so testing corners alone would miss a picture that covers
    // the screen.
    const Case cases[] = {
        {0.0F, 1.0F, kAspect4x3, true},    // wholly inside
        {10.0F, 1.0F, kAspect4x3, false},  // all corners beyond the right edge
        {10.0F, 1.0F, kAspect16x9, true},  // the same place on a wider screen
        {0.0F, 10.0F, kAspect4x3, true},   // all corners outside, around the centre
        {0.0F, 1.0F, 7, true},             // an unknown format counts as inside
    };
    for (const Case& c : cases) {
        info.mLocate = {c.x, 0.0F, 0.0F};
        info.mSize = {c.size, c.size, c.size};
        frills.mAspectType = c.aspect;
        calc.CalcTEResults();
        EXPECT_EQ(ref.mOnScreen, c.onScreen) << c.x << " " << c.size << " " << c.aspect;
    }
}

TEST_F(TECalcTest, AClosedCropIsOffScreenWithoutProjection)
{
    // Height becomes 3 - 3 = 0 while the placement stays at its default, so the empty crop alone
    // decides the result.
    frills.mCrop.mBottom = frills.mCrop.mTop;
    calc.CalcTEResults();
    EXPECT_FALSE(ref.mOnScreen);
}

TEST_F(TECalcTest, TheIdentityGivesTheEyeDistanceAndTheCentreDepth)
{
    info.mLocate = {1.0F, 2.0F, -3.0F};
    calc.CalcTEResults();
    const CTELL& out = calc.getTELLref();
    EXPECT_FALSE(out.mBlank);
    EXPECT_EQ(ref.mDepth, -3.0F);
    // The perspective keeps x and y and scales w by the depth: w = 1 + 0.06 * 3.
    EXPECT_NEAR(out.mMatrix(3, 3), 1.0 + 0.06 * 3.0, 1e-7);
    // Translation sits in the last column, so row 0 holds the x of mLocate.
    EXPECT_EQ(out.mMatrix(0, 3), 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(out.mWarps.mEyeZ), 0.06F);
    EXPECT_FALSE(ref.mBackNear) << "an unturned picture shows its front";
}

TEST_F(TECalcTest, TheNearSideSwapBlanksAPictureWhoseBackStaysNear)
{
    // The scalar part comes last: cos(90°) = 0 there and sin(90°) = 1 on y.
    info.mRotate = {0.0F, 1.0F, 0.0F, 0.0F};  // half a turn about y
    // CalcTEResults clears this request and reports it through mRotateMatrixChanged, so it is
    // raised again with each new rotation.
    info.mRotateChanged = true;
    info.mLocate = {0.0F, 0.0F, -20.0F};
    frills.mCubeOn = true;
    calc.CalcTEResults();
    EXPECT_TRUE(calc.getTELLref().mBlank);
    EXPECT_TRUE(ref.mBackNear);
    EXPECT_TRUE(ref.mRotateMatrixChanged);
    EXPECT_FALSE(info.mRotateChanged);

    // Only the switch changes, which proves that mBlank is worked out anew and does not stick from
    // the previous call.
    frills.mCubeOn = false;
    calc.CalcTEResults();
    EXPECT_FALSE(calc.getTELLref().mBlank);
}

TEST_F(TECalcTest, TheGlobalLevelMovesThePictureOnlyWhileItIsOn)
{
    globalInfo.mLocate = {2.0F, 0.0F, 0.0F};
    // A marker value: a depth taken from the global z of 0 would overwrite it.
    globalRef.mDepth = 99.0F;
    calc.CalcTEResults();
    EXPECT_EQ(calc.getTELLref().mMatrix(0, 3), 0.0);
    EXPECT_EQ(globalRef.mSpinRotateMatrix[0][0], 1.0F);
    EXPECT_EQ(globalRef.mDepth, 99.0F);

    frills.mGlobalOn = true;
    // The local x is 0, so doubling the size leaves the translation at 2 * 0 + 2 = 2, and the
    // inverse holds 1 / 2 = 0.5.
    globalInfo.mSize = {2.0F, 2.0F, 2.0F};
    calc.CalcTEResults();
    EXPECT_EQ(calc.getTELLref().mMatrix(0, 3), 2.0);
    EXPECT_EQ(calc.getTELLref().mMatrix(0, 0), 2.0);
    EXPECT_EQ(globalRef.mSpinRotateSizeMatrix[0][0], 2.0F);
    EXPECT_EQ(globalRef.mSpinRotateSizeInverse[1][1], 0.5F);
}

TEST_F(TECalcTest, CropsAndShadowFollowTheirSwitches)
{
    frills.mCrop = {2.0F, -1.0F, -3.0F, 1.0F, 0.0F, 0.1F, 0.0F, 0.0F};
    frills.mShadowOn = true;
    frills.mShadowOpacity = 0.5F;
    frills.mShadowCropState = 1;
    frills.mShadowCrop.mTopSoft = 0.25F;
    frills.mShadowColor = {360.0F, 0.5F, 0.5F};
    calc.CalcTEResults();
    // The reference is kept across the second calculation below, so results must land in the same
    // object each time.
    const CTELL& out = calc.getTELLref();
    EXPECT_EQ(out.mCrop.mTop, 2.0F);
    EXPECT_EQ(out.mCrop.mTopSoft, 0.005F * 0.99502486F);
    // The shadow adds its own softness to the picture's: about 0.004975 + 0.25 = 0.254975.
    EXPECT_EQ(out.mShadowCrop.mTopSoft, out.mCrop.mTopSoft + 0.25F);
    EXPECT_EQ(out.mShadowOpacity, 0.5F);
    // A hue of 360 is a full circle and wraps to 0.
    EXPECT_EQ(out.mShadowHue, 0.0F);

    // With the crop switch off, the edges come from the production crop of the current aspect, so
    // right is 16 and not the 1 still held in mCrop.
    frills.mCropOn = false;
    frills.mProductionCrop16by9 = {9.0F, -9.0F, -16.0F, 16.0F};
    frills.mAspectType = kAspect16x9;
    frills.mShadowOn = false;
    calc.CalcTEResults();
    EXPECT_EQ(out.mCrop.mRight, 16.0F);
    EXPECT_EQ(out.mCrop.mLeftSoft, kDefaultCropSoftness);
    EXPECT_EQ(out.mShadowOpacity, 0.0F);
}

TEST_F(TECalcTest, SplitSeparationsAddUpPerEdge)
{
    frills.mSplitsOn = true;
    frills.mSplitsSepAll = 1.0F;
    frills.mSplitsSepHor = 0.5F;
    frills.mSplitsSepVert = 0.25F;
    frills.mSplitsSepRight = 2.0F;
    frills.mSplitsSepBottom = 4.0F;
    frills.mSplitsMirrorLeft = true;
    calc.CalcTEResults();
    const CTESplitsLL& splits = calc.getTELLref().mWarps.mSplits;
    // Right is all + horizontal + its own, 1 + 0.5 + 2 = 3.5; left has no share of its own and
    // stops at 1.5. Bottom takes the vertical share: 1 + 0.25 + 4 = 5.25.
    EXPECT_EQ(splits.mRightSep, 3.5F);
    EXPECT_EQ(splits.mLeftSep, 1.5F);
    EXPECT_EQ(splits.mBottomSep, 5.25F);
    EXPECT_TRUE(splits.mMirrorLeft);

    // The separations stay set in frills, so the zeros below come from the switch alone.
    frills.mSplitsOn = false;
    calc.CalcTEResults();
    EXPECT_EQ(splits.mRightSep, 0.0F);
    EXPECT_FALSE(splits.mMirrorLeft);
}

// Each side has its own pair of switches; the picture shows the pair of the side that faces the viewer.
TEST_F(TECalcTest, MirrorSwitchesNegateColumnsOfTheSideInFront)
{
    struct Case
    {
        bool turned;  // half a turn about y: the back faces the viewer
        // A pointer to member lets each row name the switch it exercises.
        bool CTEFrills::*flip;
        int column;
        bool negated;
    };
    const Case cases[] = {
        {false, &CTEFrills::mFrontHorRev, 0, true}, {false, &CTEFrills::mFrontVertRev, 1, true},
        {false, &CTEFrills::mBackHorRev, 0, false}, {false, &CTEFrills::mBackVertRev, 1, false},
        {true, &CTEFrills::mBackHorRev, 0, true},   {true, &CTEFrills::mBackVertRev, 1, true},
        {true, &CTEFrills::mFrontHorRev, 0, false}, {true, &CTEFrills::mFrontVertRev, 1, false},
    };
    for (const Case& c : cases) {
        info.mRotate = c.turned ? CVectorQuat{0.0F, 1.0F, 0.0F, 0.0F} : CVectorQuat{0.0F, 0.0F, 0.0F, 1.0F};
        info.mRotateChanged = true;
        frills.*c.flip = false;
        calc.CalcTEResults();
        // The unflipped value is the baseline because the half turn about y already makes column 0
        // negative; a fixed expected sign would fail for turned rows.
        const double plain = calc.getTELLref().mMatrix(c.column, c.column);
        frills.*c.flip = true;
        calc.CalcTEResults();
        const double flipped = calc.getTELLref().mMatrix(c.column, c.column);
        // Reset so that the next row starts with all four switches off.
        frills.*c.flip = false;
        EXPECT_EQ(ref.mBackNear, c.turned);
        EXPECT_EQ(flipped, c.negated ? -plain : plain) << c.turned << " column " << c.column;
    }
}

}  // namespace
}  // namespace mixer
