// What the transform calculation reads from the channel and global objects and writes back to them each
// field. The objects own these records (in the object, not in the state area) and hand their addresses to
// the manager once through a payload; before the calculation they fill the transform values and frills
// (field calculation, action 0), after it they read the reference data (action 1). Plain data, used under
// the video-object lock in the periodic task.
#pragma once

#include "mixer/base/math/vector.h"
#include "mixer/base/math/vector_quat.h"
#include "mixer/video/transform/calc/matrix_f3x3.h"
#include "mixer/video/transform/calc/te_ll.h"

#include <array>
#include <cstdint>

namespace mixer {

// The geometry of a channel or a global level in the calculation's frame: z of the locates is negated.
struct CTETransInfo
{
    CVectorF3 mLocateAxis{};  // x, y, -z
    CVectorF3 mLocate{};      // x, y, -z
    CVectorF3 mPerspective{0.0F, 0.0F, 0.06F};
    CVectorF3 mSize{1.0F, 1.0F, 1.0F};
    CVectorF3 mPostLocate{0.0F, 0.0F, 1.0F};  // z scales the picture
    CVectorF3 mAspect{1.0F, 1.0F, 1.0F};      // aspect x, aspect y, aspect ratio of the keyer frame
    CVectorF3 mSpinSource{};                  // turns
    CVectorF3 mSpinTarget{};                  // turns
    CVectorQuat mRotate{0.0F, 0.0F, 0.0F, 1.0F};
    bool mRotateChanged =
        false;  // the object sets it with a new rotation; the channel's calculator clears it
    bool mFlag = false;
};

// A crop as the channel's application settings give the full picture.
struct CTEProductionCrop
{
    float mTop = 0.0F;
    float mBottom = 0.0F;
    float mLeft = 0.0F;
    float mRight = 0.0F;
};

struct CTEGlowLL
{
    std::uint16_t mMode = 0;
    float mWidth = 0.0F;
    float mOpacity = 0.0F;
    float mAspect = 0.0F;
    CTEColorLL mColor{0.0F, 0.0F, 0.0F};
};

struct CTEAmbientLL
{
    float mIntensity = 1.0F;
    CTEColorLL mColor;
};

inline constexpr int kTEFrillsLights = 4;

// Everything of a channel's keyer that the calculation needs besides its geometry.
struct CTEFrills
{
    float mSkewX = 0.0F;
    float mSkewY = 0.0F;
    bool mGlobalOn = false;
    bool mCubeOn = false;  // the near side swap
    bool mFrontHorRev = false;
    bool mFrontVertRev = false;
    bool mBackHorRev = false;
    bool mBackVertRev = false;
    bool mFullRaster = false;
    bool mCropOn = false;
    CCrop mCrop;
    std::uint16_t mAspectType = kAspect4x3;  // 0: 4:3 screen, 1: 16:9
    // Carried into the result: a float and a word, twice.
    float mCarriedA = 0.05F;
    std::uint16_t mCarriedAWord = 0;
    float mCarriedB = 0.05F;
    std::uint16_t mCarriedBWord = 0;
    bool mShadowOn = false;
    float mShadowOffsetX = 0.0F;
    float mShadowOffsetY = 0.0F;
    float mShadowScale = 0.0F;
    float mShadowOpacity = 0.0F;
    std::uint16_t mShadowCropState =
        0;  // 1: the picture's crop softened by the shadow's; 2: the shadow's own
    CCrop mShadowCrop;
    CTEColorLL mShadowColor{0.0F, 0.0F, 0.0F};
    float mGlowShadowSoftness = 0.0F;
    CTEProductionCrop mProductionCrop4x3;
    CTEProductionCrop mProductionCrop16by9;
    std::array<float, 2> mCarriedPair{};
    CTEWarpParams mWarps;
    // Splits and mirrors; the separations add up per edge.
    bool mSplitsOn = false;
    bool mSplitsDoubleImage = false;
    float mSplitsSepAll = 0.0F;
    float mSplitsSepHor = 0.0F;
    float mSplitsSepVert = 0.0F;
    float mSplitsSepLeft = 0.0F;
    float mSplitsSepRight = 0.0F;
    float mSplitsSepTop = 0.0F;
    float mSplitsSepBottom = 0.0F;
    float mSplitsAxisHor = 0.0F;
    float mSplitsAxisVert = 0.0F;
    bool mSplitsMirrorLeft = false;
    bool mSplitsMirrorRight = false;
    bool mSplitsMirrorTop = false;
    bool mSplitsMirrorBottom = false;
    CTEDefocusLL mDefocus;
    CTEGlowLL mGlow;
    CTEAmbientLL mAmbient;
    std::array<CTELightLL, kTEFrillsLights> mLights{};
    COutputRecur mOutputRecur;
};

// What the calculation leaves for the object after each field: whether the picture is on screen, which side
// faces the viewer, the matrices of its source and target views, and its depth for the channel order.
struct CTERefData
{
    bool mOnScreen = false;
    // True after a field in which the picture's normal pointed away from the eye (nearer-side code 1): the
    // back of the picture faces the viewer. False otherwise and at the start.
    bool mBackNear = false;
    CMatrixF3x3 mRotateMatrix;           // R, written only when the rotation changed
    CMatrixF3x3 mSpinRotateSizeMatrix;   // L = A * scale
    CMatrixF3x3 mSpinRotateSizeInverse;  // L inverse; its flag is set while L is singular
    bool mRotateMatrixChanged = false;   // set with a new R; the object clears it
    CMatrixF3x3 mSpinRotateMatrix;       // A = target spin * R * source spin
    float mDepth = 0.0F;                 // channels only: the picture centre's z
};

// The records of one calculator: its global level's two, then its channel's three.
struct CTEPayload
{
    CTETransInfo* mpGlobalTransInfo = nullptr;
    CTERefData* mpGlobalTERef = nullptr;
    CTETransInfo* mpChannelTransInfo = nullptr;
    CTEFrills* mpFrills = nullptr;
    CTERefData* mpChannelTERef = nullptr;
};

}  // namespace mixer
