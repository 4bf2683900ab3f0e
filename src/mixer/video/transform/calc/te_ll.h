// The result of one transform channel for one field: the picture's transform in screen units, its crop, the
// drop shadow, the warps and the splits. The channel calculation fills one each field, the hardware layer
// hands it to the keyer of the channel, and the keyer keeps nine of them in its delay line. It never leaves
// the frame, so it is plain data; the fields marked carried are filled but drive no register here.
#pragma once

#include "mixer/video/transform/calc/matrix4x4.h"
#include "mixer/video/transform/calc/te_constants.h"

#include <array>
#include <cstdint>

namespace mixer {

enum eAspectRatio : std::int16_t
{
    kAspect4x3 = 0,
    kAspect16x9 = 1,
};

// Edges in screen units, y up.
struct CCrop
{
    float mTop = 0.0F;
    float mBottom = 0.0F;
    float mLeft = 0.0F;
    float mRight = 0.0F;
    float mTopSoft = 0.0F;
    float mBottomSoft = 0.0F;
    float mLeftSoft = 0.0F;
    float mRightSoft = 0.0F;
};

struct CTEColorLL
{
    float mHue = 0.0F;  // degrees
    float mSat = 1.0F;
    float mBright = 1.0F;
};

enum eWarpMode : std::uint16_t
{
    kWarpOff = 0,
    kWarpPageTurn1 = 1,
    kWarpPageTurn2 = 2,
    kWarpModulation3 = 3,
    kWarpModulation4 = 4,
    kWarpRipple = 5,
    kWarpSlits = 6,
    kWarpSphere = 7,
};

struct CTEWarpsPage
{
    float mRadius = 0.0F;
    float mAngle = 0.0F;  // turns
    float mOffset = 0.0F;
    std::uint16_t mDirection = 0;
    float mFrontOpacity = 1.0F;
    float mBackOpacity = 1.0F;
    CTEColorLL mBack{0.0F, 0.0F, 0.0F};
    bool mHorSplitAxisOn = false;
    bool mVertSplitAxisOn = false;
    float mSplitAxisHorPos = 0.0F;
    float mSplitAxisVertPos = 0.0F;
    std::uint16_t mShowSides = 0;  // 1 front only, 2 back only, else both
    bool mBackIsMatte = false;
};

// What the modulations, the ripple and the slits share at their end.
struct CTEWavePattern
{
    std::uint16_t mPattern = 0;  // wave table 0 to 9
    bool mPlusOnly = false;
    bool mCycleLimit = false;
    std::uint16_t mCycleCount = 0;
};

struct CTEWarpsModHor
{
    std::uint16_t mMode = 0;  // 0 off, 1 position, 2 size
    float mCenterX = 0.0F;
    float mCenterY = 0.0F;
    float mAngle = 0.0F;
    float mAmplitude = 0.0F;
    float mFrequency = 0.0F;       // cycles per screen unit
    std::uint16_t mPhaseRuns = 0;  // 0: the phase is given; else it advances with the speed
    float mPhase = 0.0F;
    float mPhaseSpeed = 0.0F;  // cycles per second
    CTEWavePattern mWave;
};

struct CTEWarpsModVert
{
    std::uint16_t mMode = 0;
    bool mFollowsHor = false;
    float mAmplitude = 0.0F;
    float mFrequency = 0.0F;
    std::uint16_t mPhaseRuns = 0;
    float mPhase = 0.0F;
    float mPhaseSpeed = 0.0F;
    CTEWavePattern mWave;
};

struct CTEWarpsRipple
{
    float mAmplitude = 0.0F;
    float mFrequency = 0.0F;
    std::uint16_t mPhaseRuns = 0;
    float mPhase = 0.0F;
    float mPhaseSpeed = 0.0F;
    float mHorPos = 0.0F;
    float mVertPos = 0.0F;
    float mAngle = 0.0F;
    float mAspect = 0.0F;
    CTEWavePattern mWave;
};

struct CTEWarpsSlits
{
    float mModAmplitude = 0.0F;
    float mFrequency = 0.0F;
    std::uint16_t mPhaseRuns = 0;
    float mModPhase = 0.0F;
    float mPhaseSpeed = 0.0F;
    float mPosOffset = 0.0F;
    float mAngle = 0.0F;
    float mPosPhase = 0.0F;
    float mNumber = 0.0F;
    float mRandomness = 0.0F;
    CTEWavePattern mWave;
};

struct CTEWarpsSphere
{
    float mHorWrap = 0.0F;
    float mVertWrap = 0.0F;
    float mSize = 0.0F;
    float mAspect = 0.0F;
    float mHorPos = 0.0F;
    float mVertPos = 0.0F;
};

// The warp part that the channel's frills carry and the calculation copies whole.
struct CTEWarpParams
{
    std::uint16_t mWarpMode = kWarpOff;  // any value above 7 acts as off
    CTEWarpsPage mPage;
    CTEWarpsModHor mModHor;
    CTEWarpsModVert mModVert;
    CTEWarpsRipple mRipple;
    CTEWarpsSlits mSlits;
    CTEWarpsSphere mSphere;
};

struct CTESplitsLL
{
    bool mOn = false;
    bool mDoubleImage = false;
    float mRightSep = 0.0F;
    float mLeftSep = 0.0F;
    float mTopSep = 0.0F;
    float mBottomSep = 0.0F;
    float mHorAxis = 0.0F;
    float mVertAxis = 0.0F;
    bool mMirrorRight = false;
    bool mMirrorLeft = false;
    bool mMirrorTop = false;
    bool mMirrorBottom = false;
};

struct CTEWarps : CTEWarpParams
{
    CTESplitsLL mSplits;
    std::uint16_t mCarriedWord = 0;  // always 0
    double mEyeZ = 0.0;              // carried: the eye distance of the field
};

// Carried.
struct CTEDefocusLL
{
    bool mOn = false;
    std::array<bool, 3> mFlags{true, false, false};
    bool mSecondStage = false;
    bool mThirdStage = false;
    bool mNamMatteEnable = false;
    std::uint16_t mCarriedWord = 0;
    float mAmount = 0.0F;
    float mAspect = 0.0F;
    CTEColorLL mNamMatte;
    float mNamRatio = 0.0F;
};

// Carried.
struct CTELightLL
{
    std::uint16_t mLightType = 0;
    std::array<float, 3> mPosition{0.0F, 0.0F, -16.0F};
    std::array<float, 3> mRotation{};
    CTEColorLL mLightColor{180.0F, 0.0F, 1.0F};
    CTEColorLL mFlareColor{0.0F, 1.0F, 1.0F};
    float mIntensity = 0.75F;
    float mSoftness = 0.2F;
    float mGloss = 0.5F;
    float mFlareIntensity = 1.0F;
    float mFlareRatio = 0.0F;
    bool mIndepFlare = false;
};

// Carried.
struct COutputRecur
{
    std::array<std::uint8_t, 3> mFlags{1, 0, 0};
    std::array<std::uint16_t, 5> mModes{0, 0, 1, 0, 0};
    float mDecay = kORDecayDefault;
    float mStarDecay = kORStarDecayDefault;
    float mBlur = kORBlurDefault;
    float mStrobePeriod = kORStrobePeriodDefault;
    float mStrobeDutyCycle = kORStrobeDutyCycleDefault;
    float mWindDirection = kORWindDirectionDefault;
    float mWindSpeed = kORWindSpeedDefault;
    std::uint16_t mMatteMode = 0;
    CTEColorLL mMatte;
};

inline constexpr int kTELLLights = 3;

struct CTELL
{
    CMat4x4 mMatrix;  // source picture to screen, in screen units
    CCrop mCrop;
    std::int16_t mAspectRatio = kAspect4x3;
    float mCarriedA1 = 0.0F;
    float mCarriedA2 = 0.0F;
    std::uint16_t mCarriedAWord = 0;
    float mCarriedB1 = 0.0F;
    float mCarriedB2 = 0.0F;
    std::uint16_t mCarriedBWord = 0;
    bool mCropOn = false;
    bool mFullRaster = false;
    bool mBlank = false;
    bool mShadowOn = false;  // a shadow that is off comes with opacity 0
    float mShadowOpacity = 0.0F;
    CCrop mShadowCrop;
    float mShadowHue = 0.0F;  // degrees
    float mShadowSat = 0.0F;
    float mShadowBright = 0.0F;
    float mShadowCarried = 0.0F;
    float mShadowOffsetX = 0.0F;
    float mShadowOffsetY = 0.0F;
    float mShadowScale = 0.0F;
    std::array<float, 2> mCarriedPair{};
    CTEWarps mWarps;
    CTEDefocusLL mDefocus;
    std::array<CTELightLL, kTELLLights> mLights{};
    CTEColorLL mColor;
    COutputRecur mOutputRecur;
};

}  // namespace mixer
