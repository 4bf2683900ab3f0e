/*
 * Turns one channel's geometry, optionally placed inside a global level, into the final matrix and
 * the result records of the field. CalcTEResults drives a fixed order: load the channel's values,
 * let the global level adjust them, multiply the elementary matrices, decide which side faces the
 * eye, project, then write out. The steps share mResult, which holds the unprojected placement
 * until the projection overwrites it, so side and depth have to be taken before that point and the
 * screen test after it. The input and reference records are reached through borrowed pointers set
 * by AssignTEtoController.
 */
#include "mixer/video/transform/calc/te_calc.h"

#include "mixer/base/logging/error_box.h"

namespace mixer {

// CalcTEResults refills the entry of its own channel; channel ids outside 0 to 2 have no entry.
std::array<CTestInfo, kTestInfoChannels> gTestInfo{};

namespace {

constexpr float kMinPerspectiveZ = 1e-20F;
constexpr float kSoftnessOffset = 0.005F;
constexpr float kSoftnessScale = 0.99502486F;
constexpr float kMaxShadowHue = 359.99F;

using Vector4 = std::array<double, 4>;

// Takes the sign of the dot product of (eye - center) with the normal, which is positive when the
// normal points towards the eye. The fourth terms cancel because both points carry 1 there. With
// the eye at z = 16.67, the centre at the origin and the normal (0, 0, 1) the sum is 16.67: front.
std::int16_t calcNearerSide(const Vector4& eye, const Vector4& center, const Vector4& normal)
{
    double d = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        d += (eye[i] - center[i]) * normal[i];
    }
    if (d < 0.0) {
        return kNearSideBack;
    }
    return d > 0.0 ? kNearSideFront : kNearSideEdgeOn;
}

Vector4 Center(const CMatrix4x4Base& m)
{
    return {m(0, 3), m(1, 3), m(2, 3), 1.0};
}

CMatrixF3x3 Upper3x3(const CMatrix4x4Base& m)
{
    CMatrixF3x3 result;
    for (short row = 0; row < 3; ++row) {
        for (short column = 0; column < 3; ++column) {
            result[row][column] = static_cast<float>(m(row, column));
        }
    }
    return result;
}

CCrop DefaultCrop()
{
    return {static_cast<float>(kScreenUnitsClean4X3Top),
            static_cast<float>(kScreenUnitsClean4X3Bottom),
            static_cast<float>(kScreenUnitsClean4X3Left),
            static_cast<float>(kScreenUnitsClean4X3Right),
            kDefaultCropSoftness,
            kDefaultCropSoftness,
            kDefaultCropSoftness,
            kDefaultCropSoftness};
}

CCrop FullPictureCrop(const CTEProductionCrop& crop)
{
    return {crop.mTop,
            crop.mBottom,
            crop.mLeft,
            crop.mRight,
            kDefaultCropSoftness,
            kDefaultCropSoftness,
            kDefaultCropSoftness,
            kDefaultCropSoftness};
}

// Maps softness 0 to 1 onto 0.004975 to 1: 0 gives 0.005 * 0.99502486 = 0.004975, which agrees
// with kDefaultCropSoftness, and 1 gives 1.005 * 0.99502486 = 1.
float SoftenedEdge(float softness)
{
    return (softness + kSoftnessOffset) * kSoftnessScale;
}

struct Point
{
    float x = 0.0F;
    float y = 0.0F;
};

// One bit for each side of the screen, so that ANDing the codes of two points shows whether both
// lie beyond the same side. A point to the right and above has 2 | 8 = 10.
enum SectorCode : int
{
    kInside = 0,
    kLeftOf = 1,
    kRightOf = 2,
    kBelow = 4,
    kAbove = 8,
};

struct Screen
{
    float halfWidth = 0.0F;
    float halfHeight = 0.0F;

    // The comparisons are strict, so a point exactly on the border counts as inside.
    int getSectorCode(const Point& p) const
    {
        int code = kInside;
        if (p.x < -halfWidth) {
            code |= kLeftOf;
        } else if (p.x > halfWidth) {
            code |= kRightOf;
        }
        if (p.y < -halfHeight) {
            code |= kBelow;
        } else if (p.y > halfHeight) {
            code |= kAbove;
        }
        return code;
    }

    // Clips the segment against the screen rectangle. With half sizes 4 and 3, the segment from
    // (-8, 0) to (0, 8) has codes 1 and 8 and slope 1; it meets x = -4 at y = 4, above the screen,
    // so it passes the corner and the answer is false.
    bool segmentIntersectsScreen(const Point& p1, const Point& p2) const
    {
        const int code1 = getSectorCode(p1);
        const int code2 = getSectorCode(p2);
        if (code1 == kInside || code2 == kInside) {
            return true;
        }
        if ((code1 & code2) != 0) {
            return false;
        }
        // Both ends are outside and share no bit. With equal x they would share a left or right
        // bit, so x is in range and one end is above, the other below: the segment crosses.
        // Returning here also keeps the slope's divisor from being zero.
        if (p1.x == p2.x) {
            return true;
        }
        const float slope = (p2.y - p1.y) / (p2.x - p1.x);
        // Only the sides that p1 lies beyond need testing, since a segment that starts outside can
        // enter the rectangle only through one of those.
        for (const int bit : {kLeftOf, kRightOf}) {
            if ((code1 & bit) != 0) {
                const float x = bit == kLeftOf ? -halfWidth : halfWidth;
                const float y = p1.y + (x - p1.x) * slope;
                if (y >= -halfHeight && y <= halfHeight) {
                    return true;
                }
            }
        }
        // A level segment that crosses the screen has already returned true in the loop above; the
        // test keeps the division by slope below from a zero divisor.
        if (slope == 0.0F) {
            return false;
        }
        for (const int bit : {kBelow, kAbove}) {
            if ((code1 & bit) != 0) {
                const float y = bit == kBelow ? -halfHeight : halfHeight;
                const float x = p1.x + (y - p1.y) / slope;
                if (x >= -halfWidth && x <= halfWidth) {
                    return true;
                }
            }
        }
        return false;
    }
};

float Cross(const Point& a, const Point& b)
{
    return a.x * b.y - a.y * b.x;
}

// The corners must come in order around the picture. Equal signs of all four cross products put
// the origin inside, whichever way round they run, so a mirrored picture works too. Corners (-2,
// 2), (-2, -2), (2, -2), (2, 2) give 8 four times, and in reverse order -8.
bool imageSurroundsOrigin(const Point& p1, const Point& p2, const Point& p3, const Point& p4)
{
    const float c1 = Cross(p1, p2);
    const float c2 = Cross(p2, p3);
    const float c3 = Cross(p3, p4);
    const float c4 = Cross(p4, p1);
    return (c1 > 0 && c2 > 0 && c3 > 0 && c4 > 0) || (c1 < 0 && c2 < 0 && c3 < 0 && c4 < 0);
}

}  // namespace

CTECalc::CTECalc()
{
    mTELL.mCrop = DefaultCrop();
    mTELL.mAspectRatio = kAspect4x3;
}

// A null payload keeps the records already assigned.
void CTECalc::AssignTEtoController(const CTEPayload* payload)
{
    if (payload != nullptr) {
        mpGlobalTransInfo = payload->mpGlobalTransInfo;
        mpGlobalTERef = payload->mpGlobalTERef;
        mpCurrentTransInfo = payload->mpChannelTransInfo;
        mpFrills = payload->mpFrills;
        mpLocaleTERef = payload->mpChannelTERef;
    }
    // Forces the next field to rebuild mRotate, which may still hold the rotation of an earlier
    // record or the identity.
    if (mpCurrentTransInfo != nullptr) {
        mpCurrentTransInfo->mRotateChanged = true;
    }
}

// CalcTEResults can still run afterwards: it then uses identity matrices and the default crop, and
// writes no reference data.
void CTECalc::ReleaseTEtoController()
{
    mpCurrentTransInfo = nullptr;
    mpGlobalTransInfo = nullptr;
    mpFrills = nullptr;
    mpLocaleTERef = nullptr;
    mpGlobalTERef = nullptr;
}

void CTECalc::CalcTEResults()
{
    inputLocaleValues();
    inputGlobalValues();
    // Has to follow inputGlobalValues, which still changes mEye. For an eye value of 0 or less in
    // z the matrix of the previous calculation stays in use.
    mPerspective.setPerspective(mEye[0], mEye[1], mEye[2]);
    buildResult();
    mSide = kNearSideNotComputed;
    mSide2 = kNearSideNotComputed;
    if (mpFrills != nullptr) {
        calcNearSide();
    }
    // The depth must be read before the projection, which drops z, and after calcNearSide, which
    // may have moved the picture to the opposite cube face.
    if (mpLocaleTERef != nullptr) {
        mpLocaleTERef->mDepth = static_cast<float>(mResult(2, 3));
    }
    // The post-locate multiplies last, so it shifts the projected picture on the screen without
    // changing its perspective.
    mResult = mPostLocate * (mPerspective * mResult);
    if (mChannelId >= 0 && mChannelId < kTestInfoChannels) {
        CTestInfo& info = gTestInfo[static_cast<std::size_t>(mChannelId)];
        info.mResult.m = mResult.Elements();
        info.mPictCenter = mCenter;
        info.mNormal = mNormal;
        info.FrontOfCubeNearSide = mSide;
        info.BackOfCubeNearerSide = mSide2;
    }
    outputResults();
}

void CTECalc::inputLocaleValues()
{
    const CTETransInfo* r = mpCurrentTransInfo;
    if (r == nullptr) {
        for (CMatrix4x4Base* m : std::initializer_list<CMatrix4x4Base*>{
                 &mScale, &mSkew, &mAxisTranslate, &mSpinTarget, &mSpinSource, &mRotate, &mLocate}) {
            m->SetIdentity();
        }
        mPerspective.SetIdentity();
        mPostLocate.SetIdentity();
        mEye[2] = kPerspectiveDistance4x3;
    } else {
        const double postZ = r->mPostLocate[2];
        const double aspectRatio = r->mAspect[2];
        // The keyer frame's ratio widens x and narrows y by the same factor, so the area is kept:
        // a ratio of 1.25 with all else 1 gives 1.25 by 0.8. It must not be 0, as y is divided by
        // it. The z of the post-locate acts here as a zoom, which is why mPostLocate gets 0 for z.
        mScale.setScale(r->mSize[0] * r->mAspect[0] * aspectRatio * postZ,
                        r->mSize[1] * r->mAspect[1] * postZ / aspectRatio, r->mSize[2]);
        mAxisTranslate.setTranslate(r->mLocateAxis[0], r->mLocateAxis[1], r->mLocateAxis[2]);
        // Element 1 of the record turns about x and element 0 about y, with x and z reversed: (0,
        // 0.25, 0) becomes a turn of -0.25 about x.
        mSpinTarget.setSpin(-r->mSpinTarget[1], r->mSpinTarget[0], -r->mSpinTarget[2]);
        mSpinSource.setSpin(-r->mSpinSource[1], r->mSpinSource[0], -r->mSpinSource[2]);
        // The quaternion is converted only when flagged; otherwise mRotate carries over from the
        // field before. The flag is cleared through the member because r points to const.
        if (r->mRotateChanged) {
            mRotate.setRotate(r->mRotate[0], r->mRotate[1], r->mRotate[2], r->mRotate[3]);
            mpCurrentTransInfo->mRotateChanged = false;
        }
        mLocate.setTranslate(r->mLocate[0], r->mLocate[1], r->mLocate[2]);
        mEye = {r->mPerspective[0], r->mPerspective[1], r->mPerspective[2]};
        mPostLocate.setTranslate(r->mPostLocate[0], r->mPostLocate[1], 0.0);
    }

    if (mpFrills == nullptr) {
        mGlobalOn = false;
        return;
    }
    mSkew.setSkew(mpFrills->mSkewX, mpFrills->mSkewY);
    // Compares with the state of the previous field, so it must come before mGlobalOn is
    // overwritten.
    mGlobalChanged = mpFrills->mGlobalOn != mGlobalOn;
    mGlobalOn = mpFrills->mGlobalOn;
    mAspectType = mpFrills->mAspectType;
    if (mAspectType == kAspect4x3) {
        mPerspectiveDistance = kPerspectiveDistance4x3;
    } else if (mAspectType == kAspect16x9) {
        mPerspectiveDistance = kPerspectiveDistance16x9;
    }
}

void CTECalc::inputGlobalValues()
{
    const CTETransInfo* g = mpGlobalTransInfo;
    // With identities the global product is the identity too, so the picture keeps its channel
    // placement, and mEye stays as the channel set it.
    if (!mGlobalOn || g == nullptr ||
        !ASSERT_TEXT(mpCurrentTransInfo != nullptr, "mpCurrentTransInfo != NULL")) {
        for (CMatrix4x4Base* m :
             std::initializer_list<CMatrix4x4Base*>{&mGlobalScale, &mGlobalAxisTranslate, &mGlobalSpinSource,
                                                    &mGlobalSpinTarget, &mGlobalRotate, &mGlobalLocate}) {
            m->SetIdentity();
        }
        return;
    }
    // Adding in place does not build up over the fields, because inputLocaleValues has just
    // reloaded mEye from the channel record; the check above returns when there is no such record.
    mEye[0] += g->mPerspective[0];
    mEye[1] += g->mPerspective[1];
    // Multiplying by the distance makes the format's normal global value neutral: on 4:3,
    // 16.666667 * 0.06 is 1, so a global z of 0.06 leaves the channel's value unchanged.
    mEye[2] = mPerspectiveDistance * g->mPerspective[2] * mEye[2];
    mGlobalScale.setScale(g->mSize[0], g->mSize[1], g->mSize[2]);
    mGlobalAxisTranslate.setTranslate(g->mLocateAxis[0], g->mLocateAxis[1], g->mLocateAxis[2]);
    mGlobalSpinTarget.setSpin(-g->mSpinTarget[1], g->mSpinTarget[0], -g->mSpinTarget[2]);
    mGlobalSpinSource.setSpin(-g->mSpinSource[1], g->mSpinSource[0], -g->mSpinSource[2]);
    const std::array<float, 4> rotation{g->mRotate[0], g->mRotate[1], g->mRotate[2], g->mRotate[3]};
    // Changes are found by comparing with a private copy, which leaves the global record
    // untouched. mGlobalChanged is needed as well: while the global level was off the matrix was
    // reset to the identity, but the cache kept the old quaternion.
    if (mGlobalChanged || rotation != mGlobalRotateCache) {
        mGlobalRotateCache = rotation;
        mGlobalRotate.setRotate(rotation[0], rotation[1], rotation[2], rotation[3]);
    }
    mGlobalLocate.setTranslate(g->mLocate[0], g->mLocate[1], g->mLocate[2]);
}

// Each factor is applied from the left, so the steps act in the order written: scale, skew, move
// the axis to the origin, source spin, rotation, target spin, move back, locate. With the axis at
// x = 1 and half a turn about z, the point 1 goes to 0, 0, 1 and stays put, while the point 0 goes
// to -1, 1, 2.
CMatrix4x4 CTECalc::localProduct() const
{
    const CMatrix4x4Translate minusAxis(-mAxisTranslate.x(), -mAxisTranslate.y(), -mAxisTranslate.z());
    CMatrix4x4 m = mSkew * mScale;
    m = minusAxis * m;
    m = mSpinSource * m;
    m = mRotate * m;
    m = mSpinTarget * m;
    m = mAxisTranslate * m;
    return mLocate * m;
}

CMatrix4x4 CTECalc::globalProduct() const
{
    const CMatrix4x4Translate minusAxis(-mGlobalAxisTranslate.x(), -mGlobalAxisTranslate.y(),
                                        -mGlobalAxisTranslate.z());
    CMatrix4x4 m = minusAxis * mGlobalScale;
    m = mGlobalSpinSource * m;
    m = mGlobalRotate * m;
    m = mGlobalSpinTarget * m;
    m = mGlobalAxisTranslate * m;
    return mGlobalLocate * m;
}

// Both partial products are kept because calcNearSide may change the local one and combine them
// again. mGlobalMatrix is refreshed only while the global level is on, so its users must test
// mGlobalOn first.
void CTECalc::buildResult()
{
    mLocalMatrix = localProduct();
    if (mGlobalOn) {
        mGlobalMatrix = globalProduct();
        mResult = mGlobalMatrix * mLocalMatrix;
    } else {
        mResult = mLocalMatrix;
    }
    mBlank = false;
}

void CTECalc::calcNearSide()
{
    CTETransInfo& r = *mpCurrentTransInfo;
    // Keeps the division below from a zero or negative value. The raised value is written back
    // into the channel's record.
    if (r.mPerspective[2] < kMinPerspectiveZ) {
        r.mPerspective[2] = kMinPerspectiveZ;
    }
    const Vector4 eye{r.mPerspective[0], r.mPerspective[1], 1.0 / r.mPerspective[2], 1.0};
    mCenter = Center(mResult);
    mNormal = {mResult(0, 2), mResult(1, 2), mResult(2, 2), 0.0};
    mSide = calcNearerSide(eye, mCenter, mNormal);
    if (mSide == kNearSideBack) {
        mBackSide = false;
        if (mpFrills->mCubeOn) {
            // Reversing the whole translation moves the picture to the opposite face of the cube,
            // on the other side of the local origin. Its orientation is unchanged, so mNormal
            // still holds for the second test. If that face does not show its back either, the
            // picture is blanked.
            for (int row = 0; row < 3; ++row) {
                mLocalMatrix(row, 3) = -mLocalMatrix(row, 3);
            }
            mResult = mGlobalOn ? mGlobalMatrix * mLocalMatrix : mLocalMatrix;
            mCenter = Center(mResult);
            mSide2 = calcNearerSide(eye, mCenter, mNormal);
            if (mSide2 != kNearSideBack) {
                mBlank = true;
            }
        }
    } else {
        mBackSide = true;
    }
    // The switches of the side that the viewer sees: an unturned picture shows its front.
    const bool backFaces = !mBackSide;
    const bool mirrorH = backFaces ? mpFrills->mBackHorRev : mpFrills->mFrontHorRev;
    const bool mirrorV = backFaces ? mpFrills->mBackVertRev : mpFrills->mFrontVertRev;
    // Negating column 0 or 1 mirrors the picture in its own coordinates, before any other
    // transform, so its centre in column 3 stays where it is.
    for (int row = 0; row < 4; ++row) {
        if (mirrorH) {
            mResult(row, 0) = -mResult(row, 0);
        }
        if (mirrorV) {
            mResult(row, 1) = -mResult(row, 1);
        }
    }
}

void CTECalc::outputResults()
{
    fillTELL();
    if (mpLocaleTERef == nullptr) {
        return;
    }
    outputResultsToLocaleTERef();
    if (mGlobalOn && mpGlobalTERef != nullptr) {
        outputResultsToGlobalTERef();
    }
}

// Must run before outputResultsToLocaleTERef, which reads the crop from mTELL.
void CTECalc::fillTELL()
{
    CTELL& out = mTELL;
    out.mMatrix.m = mResult.Elements();
    out.mBlank = mBlank;
    out.mWarps.mCarriedWord = 0;
    out.mWarps.mEyeZ = mEye[2];
    const CTEFrills* f = mpFrills;
    if (f == nullptr) {
        out.mCrop = DefaultCrop();
        out.mAspectRatio = kAspect4x3;
        out.mCarriedA1 = out.mCarriedA2 = out.mCarriedB1 = out.mCarriedB2 = 0.05F;
        out.mCropOn = false;
        out.mFullRaster = false;
        out.mDefocus.mOn = false;
        out.mDefocus.mSecondStage = false;
        out.mDefocus.mThirdStage = false;
        out.mDefocus.mNamMatteEnable = false;
        out.mDefocus.mCarriedWord = 0;
        return;
    }
    if (!f->mCropOn) {
        out.mCrop =
            FullPictureCrop(mAspectType == kAspect16x9 ? f->mProductionCrop16by9 : f->mProductionCrop4x3);
    } else {
        out.mCrop = f->mCrop;
        out.mCrop.mTopSoft = SoftenedEdge(f->mCrop.mTopSoft);
        out.mCrop.mBottomSoft = SoftenedEdge(f->mCrop.mBottomSoft);
        out.mCrop.mLeftSoft = SoftenedEdge(f->mCrop.mLeftSoft);
        out.mCrop.mRightSoft = SoftenedEdge(f->mCrop.mRightSoft);
    }
    out.mAspectRatio = static_cast<std::int16_t>(mAspectType);
    out.mCarriedA1 = out.mCarriedA2 = f->mCarriedA;
    out.mCarriedAWord = f->mCarriedAWord;
    out.mCarriedB1 = out.mCarriedB2 = f->mCarriedB;
    out.mCarriedBWord = f->mCarriedBWord;
    // Set even when the operator's crop is off, since the production crop of the screen format
    // then takes its place.
    out.mCropOn = true;
    out.mFullRaster = f->mFullRaster;

    out.mShadowOn = f->mShadowOn;
    out.mShadowOpacity = f->mShadowOn ? f->mShadowOpacity : 0.0F;
    out.mShadowCrop = out.mCrop;
    // State 1 keeps the picture's edges and adds the shadow's softness: a picture softness of 0
    // and a shadow softness of 0.1 give 0.004975 + 0.1 = 0.104975. State 2 takes the shadow's crop
    // unchanged.
    if (f->mShadowOn && f->mShadowCropState == 1) {
        out.mShadowCrop.mTopSoft += f->mShadowCrop.mTopSoft;
        out.mShadowCrop.mBottomSoft += f->mShadowCrop.mBottomSoft;
        out.mShadowCrop.mLeftSoft += f->mShadowCrop.mLeftSoft;
        out.mShadowCrop.mRightSoft += f->mShadowCrop.mRightSoft;
    } else if (f->mShadowOn && f->mShadowCropState == 2) {
        out.mShadowCrop = f->mShadowCrop;
    }
    out.mShadowHue = f->mShadowColor.mHue;
    // Hue is circular, so a value at the top of the range, such as 360, becomes 0.
    if (f->mShadowOn && out.mShadowHue > kMaxShadowHue) {
        out.mShadowHue = 0.0F;
    }
    out.mShadowSat = f->mShadowColor.mSat;
    out.mShadowBright = f->mShadowColor.mBright;
    out.mShadowCarried = f->mGlowShadowSoftness;
    if (f->mShadowOn) {
        out.mShadowOffsetX = f->mShadowOffsetX;
        out.mShadowOffsetY = f->mShadowOffsetY;
        out.mShadowScale = f->mShadowScale;
    }
    out.mCarriedPair = f->mCarriedPair;

    // Assigns only the CTEWarpParams part of the record. The splits are then cleared, so that no
    // separation or mirror of an earlier field survives when they are off.
    static_cast<CTEWarpParams&>(out.mWarps) = f->mWarps;
    CTESplitsLL& splits = out.mWarps.mSplits;
    splits = {};
    splits.mOn = f->mSplitsOn;
    splits.mDoubleImage = f->mSplitsDoubleImage;
    if (f->mSplitsOn) {
        // An overall separation of 0.1, a horizontal one of 0.2 and a right one of 0.05 add up to
        // 0.35 on the right edge; the left edge gets 0.3 plus its own.
        splits.mRightSep = f->mSplitsSepAll + f->mSplitsSepHor + f->mSplitsSepRight;
        splits.mLeftSep = f->mSplitsSepAll + f->mSplitsSepHor + f->mSplitsSepLeft;
        splits.mTopSep = f->mSplitsSepAll + f->mSplitsSepVert + f->mSplitsSepTop;
        splits.mBottomSep = f->mSplitsSepAll + f->mSplitsSepVert + f->mSplitsSepBottom;
        splits.mHorAxis = f->mSplitsAxisHor;
        splits.mVertAxis = f->mSplitsAxisVert;
        splits.mMirrorRight = f->mSplitsMirrorRight;
        splits.mMirrorLeft = f->mSplitsMirrorLeft;
        splits.mMirrorTop = f->mSplitsMirrorTop;
        splits.mMirrorBottom = f->mSplitsMirrorBottom;
    }
}

void CTECalc::outputResultsToLocaleTERef()
{
    CTERefData& ref = *mpLocaleTERef;
    const CCrop& crop = mTELL.mCrop;
    // An empty or reversed crop counts as off screen, and the projection is then skipped.
    ref.mOnScreen = crop.mTop > crop.mBottom && crop.mRight > crop.mLeft && calcOnScreenTally();
    ref.mBackNear = !mBackSide;
    if (mRotate.isChanged()) {
        mRotate.setChanged(false);
        ref.mRotateMatrix = Upper3x3(mRotate);
        ref.mRotateMatrixChanged = true;
    }
    const CMatrix4x4 spinRotate = mSpinTarget * (mRotate * mSpinSource);
    ref.mSpinRotateMatrix = Upper3x3(spinRotate);
    ref.mSpinRotateSizeMatrix = Upper3x3(spinRotate * mScale);
    // A size of 0 on one axis makes the matrix singular; the inverse then keeps its last elements
    // and raises its flag.
    ref.mSpinRotateSizeInverse.inverse(ref.mSpinRotateSizeMatrix);
}

// Runs only while the global level is on, so the record otherwise keeps its last matrices.
void CTECalc::outputResultsToGlobalTERef()
{
    CTERefData& ref = *mpGlobalTERef;
    if (mGlobalRotate.isChanged()) {
        mGlobalRotate.setChanged(false);
        ref.mRotateMatrix = Upper3x3(mGlobalRotate);
        ref.mRotateMatrixChanged = true;
    }
    const CMatrix4x4 spinRotate = mGlobalSpinTarget * (mGlobalRotate * mGlobalSpinSource);
    ref.mSpinRotateMatrix = Upper3x3(spinRotate);
    ref.mSpinRotateSizeMatrix = Upper3x3(spinRotate * mGlobalScale);
    ref.mSpinRotateSizeInverse.inverse(ref.mSpinRotateSizeMatrix);
}

// Projects the corners of a picture as large as the screen, uncropped, through the final mResult.
// Unknown formats count as on screen.
bool CTECalc::calcOnScreenTally() const
{
    Screen screen;
    if (mAspectType == kAspect4x3) {
        screen = {static_cast<float>(kScreenUnitsMax4X3Right), static_cast<float>(kScreenUnitsMax4X3Top)};
    } else if (mAspectType == kAspect16x9) {
        screen = {static_cast<float>(kScreenUnitsMax16X9Right), static_cast<float>(kScreenUnitsMax16X9Top)};
    } else {
        return true;
    }
    // The picture lies in its own plane z = 0, so column 2 of the matrix plays no part.
    const auto project = [&](float x, float y) {
        const float m00 = static_cast<float>(mResult(0, 0));
        const float m01 = static_cast<float>(mResult(0, 1));
        const float m03 = static_cast<float>(mResult(0, 3));
        const float m10 = static_cast<float>(mResult(1, 0));
        const float m11 = static_cast<float>(mResult(1, 1));
        const float m13 = static_cast<float>(mResult(1, 3));
        const float m30 = static_cast<float>(mResult(3, 0));
        const float m31 = static_cast<float>(mResult(3, 1));
        const float m33 = static_cast<float>(mResult(3, 3));
        const float px = m00 * x + m01 * y + m03;
        const float py = m10 * x + m11 * y + m13;
        float w = m30 * x + m31 * y + m33;
        // A corner level with the eye has no finite image; the tiny divisor sends it far off the
        // screen instead of dividing by zero.
        if (w == 0.0F) {
            w = 1e-20F;
        }
        return Point{px / w, py / w};
    };
    const float hw = screen.halfWidth;
    const float hh = screen.halfHeight;
    const Point leftTop = project(-hw, hh);
    const Point leftBottom = project(-hw, -hh);
    const Point rightTop = project(hw, hh);
    const Point rightBottom = project(hw, -hh);
    // If no edge meets the screen, the screen is either wholly inside the picture or wholly
    // outside it, so testing its centre, the origin, settles the case of a picture that covers
    // everything.
    return screen.segmentIntersectsScreen(leftTop, leftBottom) ||
           screen.segmentIntersectsScreen(leftBottom, rightBottom) ||
           screen.segmentIntersectsScreen(rightBottom, rightTop) ||
           screen.segmentIntersectsScreen(rightTop, leftTop) ||
           imageSurroundsOrigin(leftTop, leftBottom, rightBottom, rightTop);
}

}  // namespace mixer
