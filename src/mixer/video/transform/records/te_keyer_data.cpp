/*
 * Prints a channel's keyer record and its effect record to the console, and zeroes the reserved
 * fields of the effect record. Both dumps walk their fields section by section and hand each value
 * to a small helper by its kind: flags and counts to DumpInt, single floats to DumpFloat, vectors
 * to DumpVector, and paths to the DumpPath shared with the basic record. The values appear as
 * stored, with nothing scaled, limited or resolved, so a dump can be compared with the record's
 * bytes. A new field needs its own line here, with a label whose conversions fit its type.
 */
#include "mixer/video/transform/records/te_keyer_data.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {
namespace {

// N comes from the field's own type and decides how many values reach printf, so the label must
// hold exactly N conversions: a vector of two needs two %e. When a field changes its length, its
// label has to change with it, as nothing compares the two at build time. The last branch is meant
// for four components and would take the first four of a longer array.
template <std::size_t N>
void DumpVector(const char* label, const std::array<Le<float>, N>& v)
{
    if constexpr (N == 1) {
        os::printf(label, double{v[0]});
    } else if constexpr (N == 2) {
        os::printf(label, double{v[0]}, double{v[1]});
    } else if constexpr (N == 3) {
        os::printf(label, double{v[0]}, double{v[1]}, double{v[2]});
    } else {
        os::printf(label, double{v[0]}, double{v[1]}, double{v[2]}, double{v[3]});
    }
}

// Bytes and the 16 and 32 bit Le fields all widen to unsigned on the way in, so one helper serves
// them. The cast fits the %d of the labels: 65535 prints as it is, while 4294967295 prints as -1.
void DumpInt(const char* label, unsigned value)
{
    os::printf(label, static_cast<int>(value));
}

// A Le<float> field becomes a plain float at the call, which the variable arguments could not do
// for it.
void DumpFloat(const char* label, float value)
{
    os::printf(label, double{value});
}

}  // namespace

void CTEKeyerData::dump() const
{
    const CTEKeyerFrameParams& f = mFrameParams;
    os::printf("\n\n\tCTEKeyerData DUMP\n");
    DumpInt("\n mCropOn=\t\t\t%d", mCropOn);
    DumpInt("\n mFrontHorizRevOn=\t\t%d", mFrontHorizRevOn);
    DumpInt("\n mFrontVertRevOn=\t\t%d", mFrontVertRevOn);
    DumpInt("\n mBackHorizRevOn=\t\t%d", mBackHorizRevOn);
    DumpInt("\n mBackVertRevOn=\t\t%d", mBackVertRevOn);
    DumpInt("\n mFullRasterOn=\t\t\t%d", mFullRasterOn);
    os::printf("\n ");
    // Grouped by sources and then keys, unlike the record, where front source, front key, back
    // source and back key follow each other at offsets 8, 12, 16 and 20.
    DumpInt("\n mFrontVideoSource=\t\t%d", mFrontVideoSource);
    DumpInt("\n mBackVideoSource=\t\t%d", mBackVideoSource);
    DumpInt("\n mFrontVideoKey=\t\t%d", mFrontVideoKey);
    DumpInt("\n mBackVideoKey=\t\t%d", mBackVideoKey);
    DumpInt("\n mChannelPriority=\t\t%d", mChannelPriority);
    os::printf("\n      CTEKeyerFrameParams:");
    DumpFloat("\n mSkewX=\t\t\t%e", f.mSkewX);
    DumpFloat("\n mSkewY=\t\t\t%e", f.mSkewY);
    DumpFloat("\n mAspectX=\t\t\t%e", f.mAspectX);
    DumpFloat("\n mAspectY=\t\t\t%e", f.mAspectY);
    DumpFloat("\n mAspectRatio=\t\t\t%e", f.mAspectRatio);
    // The words in the label name the components in their stored order, so an untouched record
    // shows right 4, left -4, top 3 and bottom -3.
    DumpVector("\n mCropPos right%e left%e    top%e  bot%e", f.mCropPos);
    DumpVector("\n mCropSof right%e left%e    top%e  bot%e", f.mCropSof);
    os::printf("\n");
    os::printf("\n Path params");
    DumpPath("\n mSkewPath=  %e\t%e\t%e type\t%d hold\t%d", mSkewPath);
    DumpPath("\n mAspectPath=%e\t%e\t%e type\t%d hold\t%d", mAspectPath);
    DumpPath("\n mCropPath=  %e\t%e\t%e type\t%d hold\t%d", mCropPath);
    os::printf("\n");
}

// The fields start at zero, so this matters once a record has been filled from elsewhere: it
// travels byte for byte, and whatever its reserved bytes brought along stays until this call. They
// cannot simply be removed, because they hold the later offsets in place: mSplitsReserved fills
// bytes 310 and 311 in front of mDefocusMode at 312.
void CTEAdvancedKeyerData::ClearReserved()
{
    mPageTurnReserved = 0;
    mModReserved = 0;
    mModHorCycleReserved = 0;
    mModVertCycleReserved = 0;
    mSlitsCycleReserved = 0;
    mSplitsReserved = 0;
    mDefocusReserved = 0;
}

// The sections follow the record's order for the most part; where a field is stored apart from its
// group, it is printed with the group.
void CTEAdvancedKeyerData::dump() const
{
    os::printf("\n\nCTEAdvancedKeyerData DUMP\n");
    os::printf("\nDrop Shadow");
    DumpInt("\n mTEShadowOn=   \t\t\t%d", mTEShadowOn);
    // The one field of this section that does not start at zero: an untouched record prints 1
    // here.
    DumpInt("\n mTEShadowCropState=   \t\t\t%d", mTEShadowCropState);
    DumpVector("\n mShadowOffsetXOffsetYScaleOpac =\t%e\t%e\t%e\t%e", mShadowOffsetXOffsetYScaleOpac);
    DumpVector("\n mShadowCropRightLeftTopBottom =\t%e\t%e\t%e\t%e", mShadowCropRightLeftTopBottom);
    DumpVector("\n mShadowCropSoftRightLeftTopBottom =\t%e\t%e\t%e\t%e", mShadowCropSoftRightLeftTopBottom);
    // Four conversions although the name lists three parts, because the softness shared by glow
    // and shadow is stored as the fourth component.
    DumpVector("\n mShadowHueSatBright and GlowNShadowSoftness =\t%e\t%e\t%e\t%e", mShadowHueSatBright);
    DumpInt("\n\n mbCubrixOn=   \t\t\t%d", mbCubrixOn);
    DumpInt("\n mWarpMode=   \t\t\t%d", mWarpMode);
    // One path serves several effects, so it is printed once here and not again in their sections
    // below.
    DumpPath("\n mSwirkWarpPath=      %e\t%e\t%e type\t%d hold\t%d", mSwirkWarpPath);

    os::printf("\nPageTurn");
    DumpInt("\n mPageTurnShowSides=   \t\t\t%d", mPageTurnShowSides);
    DumpInt("\n mbPageBackIsMatte=   \t\t\t%d", mbPageBackIsMatte);
    DumpInt("\n mPageTurnDirection=   \t\t\t%d", mPageTurnDirection);
    DumpInt("\n mbPageTurnSplitAxisHor=   \t\t\t%d", mbPageTurnSplitAxisHor);
    DumpInt("\n mbPageTurnSplitAxisVert=   \t\t\t%d", mbPageTurnSplitAxisVert);
    DumpVector("\n mPageTurnRadiusAngleOffset=    \t%e\t%e\t%e", mPageTurnRadiusAngleOffset);
    DumpVector("\n mPageTurnBackHueSatBright=    \t\t%e\t%e\t%e", mPageTurnBackHueSatBright);
    DumpVector("\n mPageTurnSplitAxisPosHor Vert=  \t%e\t%e", mPageTurnSplitAxisPosHorVert);

    os::printf("\nModulate Position/Size Params");
    DumpInt("\n mModHorMode=   \t\t\t%d", mModHorMode);
    DumpInt("\n mModHorPattern=   \t\t\t%d", mModHorPattern);
    DumpInt("\n mbModHorPhaseLocked=   \t\t\t%d", mbModHorPhaseLocked);
    DumpInt("\n mbModHorPatternPlusOnly=   \t\t\t%d", mbModHorPatternPlusOnly);
    DumpInt("\n mbModHorCycleLimitEnable=   \t\t\t%d", mbModHorCycleLimitEnable);
    os::printf("\n ");
    // The follow flag changes nothing in the listing: the vertical mode below is the stored one,
    // even while the flag is set.
    DumpInt("\n mbModVertModeFollowHor=   \t\t\t%d", mbModVertModeFollowHor);
    DumpInt("\n mModVertMode=   \t\t\t%d", mModVertMode);
    DumpInt("\n mModVertPattern=   \t\t\t%d", mModVertPattern);
    DumpInt("\n mbModVertPhaseLocked=   \t\t\t%d", mbModVertPhaseLocked);
    DumpInt("\n mbModVertPatternPlusOnly=   \t\t\t%d", mbModVertPatternPlusOnly);
    DumpInt("\n mbModVertCycleLimitEnable=   \t\t\t%d", mbModVertCycleLimitEnable);
    os::printf("\n");
    DumpVector("\n mModHorCenterXCenterYAngle=\t%e\t%e\t%e", mModHorCenterXCenterYAngle);
    DumpVector("\n mModHorAmpFreqPhase=    \t%e\t%e\t%e", mModHorAmpFreqPhase);
    DumpFloat("\n mModHorPhaseSpeed=\t\t%e", mModHorPhaseSpeed);
    // The count has 16 bits and so never prints as negative; the reserved word behind it is not
    // shown.
    DumpInt("\n mModHorCycleCount=\t\t%d", mModHorCycleCount);
    os::printf("\n");
    DumpVector("\n mModVert CenterX,CenterY,Angle= \t%e\t%e\t%e", mModVertCenterXCenterYAngle);
    DumpVector("\n mModVert Amp,Freq,Phase=    \t%e\t%e\t%e", mModVertAmpFreqPhase);
    DumpFloat("\n mModVert PhaseSpeed=\t\t%e", mModVertPhaseSpeed);
    DumpInt("\n mModVert CycleCount=\t\t%d", mModVertCycleCount);

    os::printf("\n\n*****Slits Params");
    DumpInt("\n mSlitsPattern =     \t%d", mSlitsPattern);
    DumpInt("\n mbSlitsModPhaseLocked=   \t\t\t%d", mbSlitsModPhaseLocked);
    DumpInt("\n mbSlitsPatternPlusOnly=   \t\t\t%d", mbSlitsPatternPlusOnly);
    DumpInt("\n mbSlitsCycleLimitEnable=   \t\t\t%d", mbSlitsCycleLimitEnable);
    DumpVector("\n mSlitsMod Amp,Freq,Phase= \t%e\t%e\t%e", mSlitsModAmpFreqPhase);
    DumpVector("\n mSlitsPos Offset,Number,Phase= \t%e\t%e\t%e", mSlitsPosOffsetNumberPhase);
    DumpVector("\n mSlits Angle,Randomness= \t%e\t%e", mSlitsAngleRandomness);
    DumpFloat("\n mSlitsModPhaseSpeed=\t\t\t%e", mSlitsModPhaseSpeed);
    DumpInt("\n mSlitsCycleCount=\t\t\t%d", mSlitsCycleCount);

    os::printf("\n\n*****Splits and Mirrors");
    DumpInt("\n mbSplitsMode=   \t\t\t%d", mbSplitsMode);
    DumpInt("\n mbSplitsDoubleImage=   \t\t\t%d", mbSplitsDoubleImage);
    DumpInt("\n mbSplitsMirrorRight=   \t\t\t%d", mbSplitsMirrorRight);
    DumpInt("\n mbSplitsMirrorLeft=   \t\t \t%d", mbSplitsMirrorLeft);
    DumpInt("\n mbSplitsMirrorTop=   \t\t    \t%d", mbSplitsMirrorTop);
    DumpInt("\n mbSplitsMirrorBottom=   \t\t\t%d", mbSplitsMirrorBottom);
    DumpPath("\n mSplitsMirrorPath=      \t%e\t%e\t%e type\t%d hold\t%d", mSplitsMirrorPath);
    DumpVector("\n mSplitsSepAllHorVert=    \t%e\t%e\t%e", mSplitsSepAllHorVert);
    DumpVector("\n mSplitsSepRightLeftTopBottom=\t%e\t%e\t%e\t%e", mSplitsSepRightLeftTopBottom);
    DumpVector("\n mSplitsAxisHorVert=    \t%e\t%e", mSplitsAxisHorVert);

    os::printf("\n\n****Defocus");
    DumpInt("\n mDefocusMode= \t%d", mDefocusMode);
    DumpInt("\n mbDefocusNAMMatteEnable= \t%d", mbDefocusNAMMatteEnable);
    DumpVector("\n mDefocusVideoAmountAspectNAMRatio =\t%e\t%e\t%e", mDefocusVideoAmountAspectNAMRatio);
    DumpVector("\n mDefocusNAMMatteHueSatBright =\t%e\t%e\t%e", mDefocusNAMMatteHueSatBright);
    DumpPath("\n mDefocusPath=      %e\t%e\t%e type\t%d hold\t%d", mDefocusPath);

    os::printf("\n\n****TEGlow");
    DumpInt("\n mTEGlowMode= \t%d", mTEGlowMode);
    // The field has four components but the label names three. DumpVector would go by the type and
    // pass a fourth value without a conversion, so the three are picked by hand.
    os::printf("\n mTEGlowWidthAspectOpac=\t%e\t%e\t%e", double{mTEGlowWidthAspectOpac[0]},
               double{mTEGlowWidthAspectOpac[1]}, double{mTEGlowWidthAspectOpac[2]});
    DumpVector("\n mTEGlowHueSatBright =\t%e\t%e\t%e", mTEGlowHueSatBright);
    DumpPath("\n mTEGlowPath=      %e\t%e\t%e type\t%d hold\t%d", mTEGlowPath);

    os::printf("\n\n****TELighting");
    DumpVector("\n mAmbientHueSatBrightIntensity =\t%e\t%e\t%e\t%e", mAmbientHueSatBrightIntensity);
    DumpPath("\n mAmbientShadingPath=      %e\t%e\t%e type\t%d hold\t%d", mAmbientShadingPath);
    // The parameters of a light and its two paths lie in three separate arrays under the same
    // index, counted from 0 in the heading too. For light 2 these are the parameters at offset 426
    // + 2 * 70 = 566, the position path at 706 + 2 * 14 = 734 and the attribute path at 762 + 2 *
    // 14 = 790.
    for (int light = 0; light < kTELights; ++light) {
        const CTELightParams& l = mLights[light];
        os::printf("\n\n   ****Light%d", light);
        DumpInt("\n mLightType = \t%d", l.mLightType);
        DumpInt("\n mbIndepFlareIntensityOn = \t%d", l.mbIndepFlareIntensityOn);
        DumpVector("\n mLightPosition =\t%e\t%e\t%e", l.mLightPosition);
        DumpVector("\n mLightRotation =\t%e\t%e\t%e", l.mLightRotation);
        DumpVector("\n mLightIntensSoftnGloss =\t%e\t%e\t%e", l.mLightIntensSoftnGloss);
        DumpVector("\n mLightColor =\t\t%e\t%e\t%e", l.mLightColor);
        DumpVector("\n mFlareIntensityRatio =\t%e\t%e", l.mFlareIntensityRatio);
        DumpVector("\n mFlareColor =\t\t%e\t%e\t%e", l.mFlareColor);
        DumpPath("\n mLightPositionPath=      %e\t%e\t%e type\t%d hold\t%d", mLightPositionPath[light]);
        DumpPath("\n mLightAttribPath=      %e\t%e\t%e type\t%d hold\t%d", mLightAttribPath[light]);
    }

    os::printf("\n\n****Output Recursive");
    // On an untouched record the eight bytes from here to mORMatteMode print as 1, 0, 1, 0, 0, 1,
    // 0, 0.
    DumpInt("\n mbORLoopOn = \t%d", mbORLoopOn);
    DumpInt("\n mbORForceStrobe = \t%d", mbORForceStrobe);
    DumpInt("\n mbORShowPicture = \t%d", mbORShowPicture);
    DumpInt("\n mbORLoopReset = \t%d", mbORLoopReset);
    DumpInt("\n mORMode = \t%d", mORMode);
    DumpInt("\n mORStrobeType = \t%d", mORStrobeType);
    DumpInt("\n mORLayeringMode = \t%d", mORLayeringMode);
    DumpInt("\n mORMatteMode = \t%d", mORMatteMode);
    DumpVector("\n mORDecayStarDecayBlur =\t\t%e\t%e\t%e", mORDecayStarDecayBlur);
    DumpVector("\n mORStrobePeriodDutyCycle =\t\t%e\t%e", mORStrobePeriodDutyCycle);
    DumpVector("\n mORTrailWindDirectionSpeed =\t\t%e\t%e", mORTrailWindDirectionSpeed);
    DumpPath("\n mORPath=      %e\t%e\t%e type\t%d hold\t%d", mORPath);
    // Stored at offset 930 as the last field of the record, behind the sphere, but listed here
    // with the rest of its group.
    DumpVector("\n mORMatteHueSatBrightSpeed =\t\t%e\t%e\t%e\t%e", mORMatteHueSatBrightSpeed);

    os::printf("\n\n****RIPPLE and SPHERE");
    DumpInt("\n mRipplePattern = \t%d", mRipplePattern);
    DumpInt("\n mbRipplePatternPlusOnly = \t%d", mbRipplePatternPlusOnly);
    DumpInt("\n mbRippleCycleLimitEnable = \t%d", mbRippleCycleLimitEnable);
    DumpInt("\n mbRipplePhaseLocked = \t%d", mbRipplePhaseLocked);
    DumpVector("\n mRippleAmpFreqPhase =\t\t%e\t%e\t%e", mRippleAmpFreqPhase);
    DumpFloat("\n mRipplePhaseSpeed =\t\t%e", mRipplePhaseSpeed);
    DumpVector("\n mRipplePosHorPosVert =\t\t%e\t%e", mRipplePosHorPosVert);
    DumpVector("\n mRippleAngleAspect =\t\t%e\t%e", mRippleAngleAspect);
    DumpInt("\n mRippleCycleCount=\t\t%d", mRippleCycleCount);
    // The two bytes of the cycle count put these floats at offset 906, which is no multiple of
    // four. They stay Le<float> until DumpVector copies them into doubles; no plain float pointer
    // is taken to them.
    DumpVector("\n\n mSphereSizeAspect =\t\t%e\t%e", mSphereSizeAspect);
    DumpVector("\n mSpherePosHorPosVert =\t\t%e\t%e", mSpherePosHorPosVert);
    DumpVector("\n mSphereHorWrapVertWrap =\t\t%e\t%e", mSphereHorWrapVertWrap);
}

}  // namespace mixer
