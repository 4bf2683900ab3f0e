// What a transform channel holds besides its geometry: the keyer side (crop, reverses, sources, priority, the
// keyer frame and its paths) and the effect settings (shadow, warps, page turn, modulation, slits, splits,
// defocus, glow, lights, output recursion, ripple and sphere). Both lie in the channel's state record behind
// its basic record and travel byte for byte in snapshots and effect files: every offset is a stored format.
// Keyword parameters are bound to the fields; the channel turns them into the calculation's frills each
// field. Used under the video-object lock.
#pragma once

#include "mixer/video/transform/records/te_basic_data.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

struct CTEKeyerFrameParams
{
    Le<float> mSkewX = 0.0F;
    Le<float> mSkewY = 0.0F;
    Le<float> mAspectX = 1.0F;
    Le<float> mAspectY = 1.0F;
    Le<float> mAspectRatio = 1.0F;
    LeVectorF4 mCropPos{4.0F, -4.0F, 3.0F, -3.0F};  // right, left, top, bottom: the clean 4:3 picture
    LeVectorF4 mCropSof{};                          // right, left, top, bottom
};
static_assert(Record<CTEKeyerFrameParams> && sizeof(CTEKeyerFrameParams) == 52);

struct CTEKeyerData
{
    std::uint8_t mCropOn = 0;
    std::uint8_t mReservedFlag = 0;
    std::uint8_t mFrontHorizRevOn = 0;
    std::uint8_t mFrontVertRevOn = 0;
    std::uint8_t mBackHorizRevOn = 0;
    std::uint8_t mBackVertRevOn = 0;
    std::uint8_t mFullRasterOn = 0;
    std::uint8_t mAuxOn = 0;  // stored and answered; nothing here reads it
    Le<std::uint32_t> mFrontVideoSource = 0U;
    Le<std::uint32_t> mFrontVideoKey = 0U;
    Le<std::uint32_t> mBackVideoSource = 0U;
    Le<std::uint32_t> mBackVideoKey = 0U;
    Le<std::uint16_t> mChannelPriority = 0;
    Le<std::uint16_t> mReservedWord = 0;
    CTEKeyerFrameParams mFrameParams;
    CTLPathTCB mSkewPath;
    CTLPathTCB mAspectPath;
    CTLPathTCB mCropPath;  // crop position and softness

    // As the channel's show-state prints it.
    void dump() const;
};
static_assert(Record<CTEKeyerData> && sizeof(CTEKeyerData) == 122);
static_assert(offsetof(CTEKeyerData, mFrontVideoSource) == 8 &&
              offsetof(CTEKeyerData, mChannelPriority) == 24);
static_assert(offsetof(CTEKeyerData, mFrameParams) == 28 && offsetof(CTEKeyerData, mSkewPath) == 80);
static_assert(offsetof(CTEKeyerData, mCropPath) == 108);

struct CTELightParams
{
    std::uint8_t mLightType = 0;
    std::uint8_t mbIndepFlareIntensityOn = 0;
    LeVectorF3 mLightPosition{};
    LeVectorF3 mLightRotation{};
    LeVectorF3 mLightIntensSoftnGloss{};
    LeVectorF3 mLightColor{};  // hue, saturation, brightness
    LeVectorF2 mFlareIntensityRatio{};
    LeVectorF3 mFlareColor{};
};
static_assert(Record<CTELightParams> && sizeof(CTELightParams) == 70);

inline constexpr int kTELights = 4;

struct CTEAdvancedKeyerData
{
    // Drop shadow.
    std::uint8_t mTEShadowOn = 0;
    std::uint8_t mTEShadowCropState = 1;
    LeVectorF4 mShadowOffsetXOffsetYScaleOpac{};
    LeVectorF4 mShadowCropRightLeftTopBottom{};
    LeVectorF4 mShadowCropSoftRightLeftTopBottom{};
    LeVectorF4 mShadowHueSatBright{};  // the fourth is the softness of glow and shadow
    CTLPathTCB mShadowPath;
    // Warps.
    std::uint8_t mbCubrixOn = 0;
    std::uint8_t mWarpMode = 0;
    CTLPathTCB mSwirkWarpPath;  // page turn, modulation, slits, ripple and sphere
    // Page turn.
    std::uint8_t mPageTurnShowSides = 0;
    std::uint8_t mPageTurnReserved = 0;
    std::uint8_t mbPageBackIsMatte = 0;
    std::uint8_t mPageTurnDirection = 0;
    std::uint8_t mbPageTurnSplitAxisHor = 0;
    std::uint8_t mbPageTurnSplitAxisVert = 0;
    LeVectorF3 mPageTurnRadiusAngleOffset{};
    LeVectorF3 mPageTurnBackHueSatBright{};
    LeVectorF2 mPageTurnSplitAxisPosHorVert{};
    // Position and size modulation.
    std::uint8_t mModHorMode = 0;
    std::uint8_t mModHorPattern = 0;
    std::uint8_t mbModHorPhaseLocked = 0;
    std::uint8_t mbModHorPatternPlusOnly = 0;
    std::uint8_t mbModHorCycleLimitEnable = 0;
    std::uint8_t mModReserved = 0;
    std::uint8_t mbModVertModeFollowHor = 0;
    std::uint8_t mModVertMode = 0;
    std::uint8_t mModVertPattern = 0;
    std::uint8_t mbModVertPhaseLocked = 0;
    std::uint8_t mbModVertPatternPlusOnly = 0;
    std::uint8_t mbModVertCycleLimitEnable = 0;
    LeVectorF3 mModHorCenterXCenterYAngle{};
    LeVectorF3 mModHorAmpFreqPhase{};
    Le<float> mModHorPhaseSpeed = 0.0F;
    Le<std::uint16_t> mModHorCycleCount = 0;
    Le<std::uint16_t> mModHorCycleReserved = 0;
    LeVectorF3 mModVertCenterXCenterYAngle{};
    LeVectorF3 mModVertAmpFreqPhase{};
    Le<float> mModVertPhaseSpeed = 0.0F;
    Le<std::uint16_t> mModVertCycleCount = 0;
    Le<std::uint16_t> mModVertCycleReserved = 0;
    // Slits.
    std::uint8_t mSlitsPattern = 0;
    std::uint8_t mbSlitsModPhaseLocked = 0;
    std::uint8_t mbSlitsPatternPlusOnly = 0;
    std::uint8_t mbSlitsCycleLimitEnable = 0;
    LeVectorF3 mSlitsModAmpFreqPhase{};
    LeVectorF3 mSlitsPosOffsetNumberPhase{};
    LeVectorF2 mSlitsAngleRandomness{};
    Le<float> mSlitsModPhaseSpeed = 0.0F;
    Le<std::uint16_t> mSlitsCycleCount = 0;
    Le<std::uint16_t> mSlitsCycleReserved = 0;
    // Splits and mirrors.
    std::uint8_t mbSplitsMode = 0;
    std::uint8_t mbSplitsDoubleImage = 0;
    std::uint8_t mbSplitsMirrorRight = 0;
    std::uint8_t mbSplitsMirrorLeft = 0;
    std::uint8_t mbSplitsMirrorTop = 0;
    std::uint8_t mbSplitsMirrorBottom = 0;
    CTLPathTCB mSplitsMirrorPath;
    LeVectorF3 mSplitsSepAllHorVert{};
    LeVectorF4 mSplitsSepRightLeftTopBottom{};
    LeVectorF2 mSplitsAxisHorVert{};
    Le<std::uint16_t> mSplitsReserved = 0;
    // Defocus.
    std::uint8_t mDefocusMode = 0;
    std::uint8_t mbDefocusNAMMatteEnable = 0;
    LeVectorF3 mDefocusVideoAmountAspectNAMRatio{};
    LeVectorF3 mDefocusNAMMatteHueSatBright{};
    CTLPathTCB mDefocusPath;
    std::uint8_t mDefocusReserved = 0;
    // Glow.
    std::uint8_t mTEGlowMode = 0;
    LeVectorF4 mTEGlowWidthAspectOpac{};
    LeVectorF3 mTEGlowHueSatBright{};
    CTLPathTCB mTEGlowPath;
    // Lighting.
    LeVectorF4 mAmbientHueSatBrightIntensity{};
    CTLPathTCB mAmbientShadingPath;
    std::array<CTELightParams, kTELights> mLights{};
    std::array<CTLPathTCB, kTELights> mLightPositionPath{};  // position and rotation
    std::array<CTLPathTCB, kTELights> mLightAttribPath{};    // the other light vectors
    // Output recursion.
    std::uint8_t mbORLoopOn = 1;
    std::uint8_t mbORForceStrobe = 0;
    std::uint8_t mbORShowPicture = 1;
    std::uint8_t mbORLoopReset = 0;
    std::uint8_t mORMode = 0;
    std::uint8_t mORStrobeType = 1;
    std::uint8_t mORLayeringMode = 0;
    std::uint8_t mORMatteMode = 0;
    LeVectorF3 mORDecayStarDecayBlur{};
    LeVectorF2 mORStrobePeriodDutyCycle{};
    LeVectorF2 mORTrailWindDirectionSpeed{};
    CTLPathTCB mORPath;
    // Ripple and sphere.
    std::uint8_t mRipplePattern = 0;
    std::uint8_t mbRipplePatternPlusOnly = 0;
    std::uint8_t mbRippleCycleLimitEnable = 0;
    std::uint8_t mbRipplePhaseLocked = 0;
    LeVectorF3 mRippleAmpFreqPhase{};
    Le<float> mRipplePhaseSpeed = 0.0F;
    LeVectorF2 mRipplePosHorPosVert{};
    LeVectorF2 mRippleAngleAspect{};
    Le<std::uint16_t> mRippleCycleCount = 0;
    LeVectorF2 mSphereSizeAspect{};
    LeVectorF2 mSpherePosHorPosVert{};
    LeVectorF2 mSphereHorWrapVertWrap{};
    LeVectorF4 mORMatteHueSatBrightSpeed{};

    // Clears the reserved fields, which no keyword reaches.
    void ClearReserved();
    void dump() const;
};
static_assert(Record<CTEAdvancedKeyerData> && sizeof(CTEAdvancedKeyerData) == 946);
static_assert(offsetof(CTEAdvancedKeyerData, mShadowPath) == 66 &&
              offsetof(CTEAdvancedKeyerData, mbCubrixOn) == 80);
static_assert(offsetof(CTEAdvancedKeyerData, mPageTurnRadiusAngleOffset) == 102);
static_assert(offsetof(CTEAdvancedKeyerData, mModHorCycleCount) == 174);
static_assert(offsetof(CTEAdvancedKeyerData, mSlitsPattern) == 210);
static_assert(offsetof(CTEAdvancedKeyerData, mbSplitsMode) == 254);
static_assert(offsetof(CTEAdvancedKeyerData, mDefocusMode) == 312);
static_assert(offsetof(CTEAdvancedKeyerData, mTEGlowMode) == 353);
static_assert(offsetof(CTEAdvancedKeyerData, mAmbientHueSatBrightIntensity) == 396);
static_assert(offsetof(CTEAdvancedKeyerData, mLights) == 426);
static_assert(offsetof(CTEAdvancedKeyerData, mLightPositionPath) == 706);
static_assert(offsetof(CTEAdvancedKeyerData, mLightAttribPath) == 762);
static_assert(offsetof(CTEAdvancedKeyerData, mbORLoopOn) == 818);
static_assert(offsetof(CTEAdvancedKeyerData, mORMatteMode) == 825);
static_assert(offsetof(CTEAdvancedKeyerData, mORPath) == 854);
static_assert(offsetof(CTEAdvancedKeyerData, mRipplePattern) == 868);
static_assert(offsetof(CTEAdvancedKeyerData, mRippleCycleCount) == 904);
static_assert(offsetof(CTEAdvancedKeyerData, mSphereSizeAspect) == 906);
static_assert(offsetof(CTEAdvancedKeyerData, mORMatteHueSatBrightSpeed) == 930);

// A channel's data as effects and snapshots carry it: basic, keyer and advanced record back to back.
struct CTEChannelWBDataAll
{
    CTEBasicData mBasic;
    CTEKeyerData mKeyer;
    CTEAdvancedKeyerData mAdvanced;
};
static_assert(Record<CTEChannelWBDataAll> && sizeof(CTEChannelWBDataAll) == 1304);

}  // namespace mixer
