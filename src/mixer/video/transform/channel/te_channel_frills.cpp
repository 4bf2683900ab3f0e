// The keyer frame and the lights of a channel (keywords 41 and 152 to 155, each a list of parameters behind
// one keyword), and the frills: what the calculation reads of the keyer effects each field.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"

#include <cmath>
#include <cstdio>

namespace mixer {
namespace {

using Kw = TEChannelKeyword;

// The light functions subtract this from the message's keyword to get the light's index, so
// keywords 152 to 155 give 0 to 3. That works only while the light keywords stay consecutive.
constexpr std::uint8_t kLight1 = static_cast<std::uint8_t>(Kw::Light1);
// The range of the frame parameter lets the ratio go down to 0, so writeValsToFrills applies this
// floor before the calculation gets it.
constexpr float kMinAspectRatio = 0.01F;

// The warp choice as stored in mWarpMode, 0 to 6 as keyword 86 limits it. It is not the mode the
// calculation gets: kMenuModulation can end as kWarpModulation3, kWarpModulation4 or off,
// depending on the two modulation modes.
enum eTEWarpModeMenu : std::uint8_t
{
    kMenuOff = 0,
    kMenuPageTurn1 = 1,
    kMenuPageTurn2 = 2,
    kMenuModulation = 3,
    kMenuSlits = 4,
    kMenuRipple = 5,
    kMenuSphere = 6,
};

// The stored mode runs from 0 to 2 (keyword 164), so the extra value 4 can't collide with a choice
// from a panel.
enum eORMatteMode : std::uint8_t
{
    kMatteRainbow = 2,
    kMatteRainbowStart = 4,  // for the calculation only: start a rainbow fill at the hue
};

// Takes the three-element colours. A vector whose fourth element carries something else, such as
// the ambient intensity, is unpacked by hand where it is used.
CTEColorLL Colour(const LeVectorF3& hsb)
{
    return {hsb[0], hsb[1], hsb[2]};
}

// Turns the sense round: the record says whether the phase is locked, the calculation wants to
// know whether it runs. 0 gives 1, and any other value gives 0.
std::uint16_t FreeRunning(std::uint8_t phaseLocked)
{
    return phaseLocked == 0 ? 1 : 0;
}

}  // namespace

// The first payload byte picks an entry of the frame list, and that entry then gets the message.
// Neighbouring entries share one parameter: 3, 4 and 5 all lead to the aspect. Entry 0 has no
// value of its own and leads to UnusedParam.
int CTEChannelVidObj::actuateKeyerFrameParams(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t i = reader.U8();
    // An empty payload has no index to read, so this ends before the list is touched.
    if (!reader.Ok()) {
        return 0;
    }
    // Must stay ahead of the list access below, which does not check its index.
    if (i >= kKeyerFrameEntries) {
        os::printf("CTEChannelVidObj::actuateKeyerFrameParams invalid paramIndex =%d\n", i);
        return i;
    }
    if (Traces(2)) {
        DebugPrint(" paramIndex = %d ", i);
    }
    m_keyerFrameParams[i]->actuate(msg);
    return i;
}

int CTEChannelVidObj::checkKeyerFrameParams(CVideoObjectMsg& msg)
{
    // The first index of each distinct parameter: skew 1 to 2, aspect 3 to 5, crop 6 to 9,
    // softness 10 to 13. Each is thus checked once, not once per element. A parameter added to the
    // list needs its first index here too.
    for (const int entry : {1, 3, 6, 10}) {
        m_keyerFrameParams[static_cast<std::size_t>(entry)]->check(msg);
    }
    return 0;
}

// Answers with the whole frame record behind index byte 0 instead of one message for each entry.
// It goes to the sender alone if the request asked for unicast, otherwise to the panels.
int CTEChannelVidObj::feedbackKeyerFrameParams(CVideoObjectMsg& msg)
{
    const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, Kw::KeyerFrame, std::uint8_t{0},
                               m_pKeyerData->mFrameParams);
    }
    if (Traces(1)) {
        DebugPrint(": feedback, vIZKeyerFrameParamsUpdateAll");
    }
    return 0;
}

// Two selections in a row: the keyword picks the light, the first payload byte the entry in that
// light's list. Keyword 153 with index 9 is light 1, entry 9, its intensity vector. Both numbers
// are range-checked before the lists are indexed.
int CTEChannelVidObj::actuateLightParams(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t i = reader.U8();
    if (!reader.Ok()) {
        return 0;
    }
    // A keyword below kLight1 gives a negative number, which is why the test further down looks at
    // both ends of the range.
    const int n = msg.keyword - kLight1;
    if (Traces(2)) {
        DebugPrint(" Light %d :", n);
        DebugPrint(" paramIndex = %d ", i);
    }
    if (i >= kLightEntries) {
        os::printf("CTEChannelVidObj::actuateLightParams invalid paramIndex =%d\n", i);
        return i;
    }
    if (n < 0 || n >= kTELights) {
        os::printf("Invalid index=%d in actuateLightParams\n", n);
        return 0;
    }
    m_lightParams[static_cast<std::size_t>(n)][i]->actuate(msg);
    return 0;
}

int CTEChannelVidObj::checkLightParams(CVideoObjectMsg& msg)
{
    const int n = msg.keyword - kLight1;
    if (n < 0 || n >= kTELights) {
        os::printf("Invalid index=%d in actuateLightParams\n", n);
        return 0;
    }
    // The first index of each distinct parameter in a light's list; 17, for example, stands for 17
    // to 19. initChannelBindings binds the same eight entries, so the two must change together
    // with initLightParams.
    for (const int entry : {1, 2, 3, 6, 9, 12, 15, 17}) {
        m_lightParams[static_cast<std::size_t>(n)][static_cast<std::size_t>(entry)]->check(msg);
    }
    return 0;
}

// The answer carries the keyword of the request, which tells the receiver which of the lights the
// record belongs to.
int CTEChannelVidObj::feedbackLightParams(CVideoObjectMsg& msg)
{
    const int n = msg.keyword - kLight1;
    if (n < 0 || n >= kTELights) {
        os::printf("Invalid index=%d in actuateLightParams\n", n);
        return 0;
    }
    const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, msg.keyword, std::uint8_t{0},
                               m_pChanStateData->advanced.mLights[static_cast<std::size_t>(n)]);
    }
    if (Traces(1)) {
        DebugPrint(": feedback, vIZKeLightUpdateAll");
    }
    return 0;
}

// Carries the stored records over to mTEKeyerFrameInfo, and the aspect to mTransInfo. It is more
// than a copy: it can write a corrected aspect ratio and warp mode back to the records, and the
// recursion step moves counters and the rainbow start along. An extra call within one field would
// therefore change what the calculation sees, for instance by replacing the rainbow start before
// it is read.
void CTEChannelVidObj::writeValsToFrills()
{
    CTEKeyerData& k = *m_pKeyerData;
    CTEAdvancedKeyerData& a = m_pChanStateData->advanced;
    CTEFrills& f = mTEKeyerFrameInfo;
    CTEKeyerFrameParams& frame = k.mFrameParams;

    f.mCropOn = k.mCropOn != 0;
    // Without a master the channel counts as not global; the null test has to come first.
    f.mGlobalOn = mpTEMaster != nullptr && mpTEMaster->isGlobalOn(m_tCdCo);
    f.mFrontHorRev = k.mFrontHorizRevOn != 0;
    f.mFrontVertRev = k.mFrontVertRevOn != 0;
    f.mBackHorRev = k.mBackHorizRevOn != 0;
    f.mBackVertRev = k.mBackVertRevOn != 0;
    f.mFullRaster = k.mFullRasterOn != 0;
    f.mSkewX = frame.mSkewX;
    f.mSkewY = frame.mSkewY;
    f.mAspectType = static_cast<std::uint16_t>(mCurrentAspectRatioType);
    // The floor goes into the record as well, so a stored 0 becomes 0.01 there and a later
    // feedback shows the ratio that was really used.
    if (frame.mAspectRatio < kMinAspectRatio) {
        frame.mAspectRatio = kMinAspectRatio;
    }
    mTransInfo.mAspect = {frame.mAspectX, frame.mAspectY, frame.mAspectRatio};
    // Records hold right, left, top, bottom.
    f.mCrop = {frame.mCropPos[2], frame.mCropPos[3], frame.mCropPos[1], frame.mCropPos[0],
               frame.mCropSof[2], frame.mCropSof[3], frame.mCropSof[1], frame.mCropSof[0]};
    f.mCubeOn = a.mbCubrixOn != 0;

    writeValsToFrills_Shadow(a.mTEShadowOn != 0, a);
    writeValsToFrills_Warps(a.mWarpMode, a);
    writeValsToFrills_Splits(a.mbSplitsMode != 0, a);
    writeValsToFrills_Effects(a);
    writeValsToFrills_OutputRecursion(a);
}

// With the shadow off, just the on flag and the softness are written; the other shadow values keep
// what they had when it was last on.
void CTEChannelVidObj::writeValsToFrills_Shadow(bool on, const CTEAdvancedKeyerData& a)
{
    CTEFrills& f = mTEKeyerFrameInfo;
    f.mShadowOn = on;
    if (on) {
        const LeVectorF4& offset = a.mShadowOffsetXOffsetYScaleOpac;
        f.mShadowOffsetX = offset[0];
        f.mShadowOffsetY = offset[1];
        f.mShadowScale = offset[2];
        f.mShadowOpacity = offset[3];
        f.mShadowCropState = a.mTEShadowCropState;
        const LeVectorF4& crop = a.mShadowCropRightLeftTopBottom;
        const LeVectorF4& soft = a.mShadowCropSoftRightLeftTopBottom;
        // The indices 2, 3, 1, 0 turn the record's right, left, top, bottom into top, bottom,
        // left, right: four positions first, then the four softness values in the same order.
        f.mShadowCrop = {crop[2], crop[3], crop[1], crop[0], soft[2], soft[3], soft[1], soft[0]};
        f.mShadowColor = {a.mShadowHueSatBright[0], a.mShadowHueSatBright[1], a.mShadowHueSatBright[2]};
    }
    // The fourth element of the shadow colour is the softness. It stands outside the test so that
    // a change gets through while the shadow is off.
    f.mGlowShadowSoftness = a.mShadowHueSatBright[3];
}

// Sets the mode and fills the part of mWarps that belongs to the chosen warp. The parts of the
// other warps keep their last values, and kMenuOff changes nothing but the mode.
void CTEChannelVidObj::writeValsToFrills_Warps(std::uint8_t menu, CTEAdvancedKeyerData& a)
{
    CTEWarpParams& w = mTEKeyerFrameInfo.mWarps;
    // Both page turns read the same stored values, so going from one to the other changes the mode
    // alone.
    const auto page = [&] {
        w.mPage.mRadius = a.mPageTurnRadiusAngleOffset[0];
        w.mPage.mAngle = a.mPageTurnRadiusAngleOffset[1];
        w.mPage.mOffset = a.mPageTurnRadiusAngleOffset[2];
        w.mPage.mDirection = a.mPageTurnDirection;
        w.mPage.mBack = Colour(a.mPageTurnBackHueSatBright);
        w.mPage.mHorSplitAxisOn = a.mbPageTurnSplitAxisHor != 0;
        w.mPage.mVertSplitAxisOn = a.mbPageTurnSplitAxisVert != 0;
        w.mPage.mSplitAxisHorPos = a.mPageTurnSplitAxisPosHorVert[0];
        w.mPage.mSplitAxisVertPos = a.mPageTurnSplitAxisPosHorVert[1];
        w.mPage.mShowSides = a.mPageTurnShowSides;
        w.mPage.mBackIsMatte = a.mbPageBackIsMatte != 0;
    };
    switch (menu) {
    case kMenuOff:
        w.mWarpMode = kWarpOff;
        break;
    case kMenuPageTurn1:
    case kMenuPageTurn2:
        w.mWarpMode = menu == kMenuPageTurn1 ? kWarpPageTurn1 : kWarpPageTurn2;
        page();
        break;
    case kMenuModulation: {
        const std::uint8_t h = a.mModHorMode;
        const std::uint8_t v = a.mModVertMode;
        std::uint16_t mode = kWarpOff;
        // The horizontal mode decides if it is not 0; the vertical one is asked only when it is 0,
        // and with the numbers crossed over. So h = 1 gives kWarpModulation3, while h = 0 with v =
        // 1 gives kWarpModulation4. An unknown value is logged and leaves the warp off.
        if (h == 1) {
            mode = kWarpModulation3;
        } else if (h == 2) {
            mode = kWarpModulation4;
        } else if (h != 0) {
            os::printf("Unknown H modulation: %d\n", h);
        } else if (v == 1) {
            mode = kWarpModulation4;
        } else if (v == 2) {
            mode = kWarpModulation3;
        } else if (v != 0) {
            os::printf("Unknown V modulation: %d\n", v);
        }
        w.mWarpMode = mode;
        CTEWarpsModHor& hor = w.mModHor;
        hor.mMode = h;
        hor.mCenterX = a.mModHorCenterXCenterYAngle[0];
        hor.mCenterY = a.mModHorCenterXCenterYAngle[1];
        hor.mAngle = a.mModHorCenterXCenterYAngle[2];
        // Both directions are filled in whenever modulation is chosen, so a direction that is off
        // must get amplitude 0. Otherwise its stored amplitude, 1 by default, would go out with
        // it.
        hor.mAmplitude = h == 0 ? 0.0F : a.mModHorAmpFreqPhase[0].Get();
        hor.mFrequency = a.mModHorAmpFreqPhase[1];
        hor.mPhaseRuns = FreeRunning(a.mbModHorPhaseLocked);
        hor.mPhase = a.mModHorAmpFreqPhase[2];
        hor.mPhaseSpeed = a.mModHorPhaseSpeed;
        hor.mWave = {a.mModHorPattern, a.mbModHorPatternPlusOnly != 0, a.mbModHorCycleLimitEnable != 0,
                     a.mModHorCycleCount};
        CTEWarpsModVert& vert = w.mModVert;
        vert.mMode = v;
        vert.mFollowsHor = a.mbModVertModeFollowHor != 0;
        vert.mAmplitude = v == 0 ? 0.0F : a.mModVertAmpFreqPhase[0].Get();
        vert.mFrequency = a.mModVertAmpFreqPhase[1];
        vert.mPhaseRuns = FreeRunning(a.mbModVertPhaseLocked);
        vert.mPhase = a.mModVertAmpFreqPhase[2];
        vert.mPhaseSpeed = a.mModVertPhaseSpeed;
        vert.mWave = {a.mModVertPattern, a.mbModVertPatternPlusOnly != 0, a.mbModVertCycleLimitEnable != 0,
                      a.mModVertCycleCount};
        break;
    }
    case kMenuSlits: {
        w.mWarpMode = kWarpSlits;
        CTEWarpsSlits& s = w.mSlits;
        s.mModAmplitude = a.mSlitsModAmpFreqPhase[0];
        s.mFrequency = a.mSlitsModAmpFreqPhase[1];
        s.mPhaseRuns = FreeRunning(a.mbSlitsModPhaseLocked);
        s.mModPhase = a.mSlitsModAmpFreqPhase[2];
        s.mPhaseSpeed = a.mSlitsModPhaseSpeed;
        // The position values have a vector of their own, ordered offset, number, phase. Index 1
        // is the number of slits here, but the frequency in the modulation vector above.
        s.mPosOffset = a.mSlitsPosOffsetNumberPhase[0];
        s.mAngle = a.mSlitsAngleRandomness[0];
        s.mPosPhase = a.mSlitsPosOffsetNumberPhase[2];
        s.mNumber = a.mSlitsPosOffsetNumberPhase[1];
        s.mRandomness = a.mSlitsAngleRandomness[1];
        s.mWave = {a.mSlitsPattern, a.mbSlitsPatternPlusOnly != 0, a.mbSlitsCycleLimitEnable != 0,
                   a.mSlitsCycleCount};
        break;
    }
    case kMenuRipple: {
        w.mWarpMode = kWarpRipple;
        CTEWarpsRipple& r = w.mRipple;
        r.mAmplitude = a.mRippleAmpFreqPhase[0];
        r.mFrequency = a.mRippleAmpFreqPhase[1];
        r.mPhaseRuns = FreeRunning(a.mbRipplePhaseLocked);
        r.mPhase = a.mRippleAmpFreqPhase[2];
        r.mPhaseSpeed = a.mRipplePhaseSpeed;
        r.mHorPos = a.mRipplePosHorPosVert[0];
        r.mVertPos = a.mRipplePosHorPosVert[1];
        r.mAngle = a.mRippleAngleAspect[0];
        r.mAspect = a.mRippleAngleAspect[1];
        r.mWave = {a.mRipplePattern, a.mbRipplePatternPlusOnly != 0, a.mbRippleCycleLimitEnable != 0,
                   a.mRippleCycleCount};
        break;
    }
    case kMenuSphere:
        w.mWarpMode = kWarpSphere;
        // Filled by position: horizontal and vertical wrap, size, aspect, then the horizontal and
        // vertical position. Reordering the members of the target type would silently mix them up.
        w.mSphere = {a.mSphereHorWrapVertWrap[0], a.mSphereHorWrapVertWrap[1], a.mSphereSizeAspect[0],
                     a.mSphereSizeAspect[1],      a.mSpherePosHorPosVert[0],   a.mSpherePosHorPosVert[1]};
        break;
    // An unknown mode is also cleared in the record, so that record and calculation agree and the
    // next field takes the kMenuOff case. This is why the record is not const here.
    default:
        w.mWarpMode = kWarpOff;
        a.mWarpMode = kMenuOff;
        break;
    }
}

// With the splits off, the separations, axes and mirrors keep their last values; the flag alone
// tells the calculation to leave them out.
void CTEChannelVidObj::writeValsToFrills_Splits(bool on, const CTEAdvancedKeyerData& a)
{
    CTEFrills& f = mTEKeyerFrameInfo;
    f.mSplitsOn = on;
    if (!on) {
        return;
    }
    f.mSplitsDoubleImage = a.mbSplitsDoubleImage != 0;
    f.mSplitsSepAll = a.mSplitsSepAllHorVert[0];
    f.mSplitsSepHor = a.mSplitsSepAllHorVert[1];
    f.mSplitsSepVert = a.mSplitsSepAllHorVert[2];
    // The record has right at index 0 and left at index 1, so these two are crossed; top and
    // bottom follow in order.
    f.mSplitsSepLeft = a.mSplitsSepRightLeftTopBottom[1];
    f.mSplitsSepRight = a.mSplitsSepRightLeftTopBottom[0];
    f.mSplitsSepTop = a.mSplitsSepRightLeftTopBottom[2];
    f.mSplitsSepBottom = a.mSplitsSepRightLeftTopBottom[3];
    f.mSplitsAxisHor = a.mSplitsAxisHorVert[0];
    f.mSplitsAxisVert = a.mSplitsAxisHorVert[1];
    f.mSplitsMirrorLeft = a.mbSplitsMirrorLeft != 0;
    f.mSplitsMirrorRight = a.mbSplitsMirrorRight != 0;
    f.mSplitsMirrorTop = a.mbSplitsMirrorTop != 0;
    f.mSplitsMirrorBottom = a.mbSplitsMirrorBottom != 0;
}

// Unlike the shadow and the splits, these effects are copied whether they are on or not; their
// modes, types and intensities travel with the values.
void CTEChannelVidObj::writeValsToFrills_Effects(const CTEAdvancedKeyerData& a)
{
    CTEFrills& f = mTEKeyerFrameInfo;
    CTEDefocusLL& d = f.mDefocus;
    d.mOn = a.mDefocusMode != 0;
    // The modes build on each other: 1 is the first stage alone, 2 adds the second, and 3 adds the
    // third.
    if (a.mDefocusMode <= 1) {
        d.mSecondStage = false;
        d.mThirdStage = false;
    } else if (a.mDefocusMode == 2) {
        d.mSecondStage = true;
        d.mThirdStage = false;
    } else if (a.mDefocusMode == 3) {
        d.mSecondStage = true;
        d.mThirdStage = true;
    }
    d.mAmount = a.mDefocusVideoAmountAspectNAMRatio[0];
    d.mAspect = a.mDefocusVideoAmountAspectNAMRatio[1];
    d.mNamMatteEnable = a.mbDefocusNAMMatteEnable != 0;
    d.mNamMatte = Colour(a.mDefocusNAMMatteHueSatBright);
    d.mNamRatio = a.mDefocusVideoAmountAspectNAMRatio[2];

    f.mGlow.mMode = a.mTEGlowMode;
    // The stored order is width, aspect, opacity, hence index 2 for the opacity and 1 for the
    // aspect.
    f.mGlow.mWidth = a.mTEGlowWidthAspectOpac[0];
    f.mGlow.mOpacity = a.mTEGlowWidthAspectOpac[2];
    f.mGlow.mAspect = a.mTEGlowWidthAspectOpac[1];
    f.mGlow.mColor = Colour(a.mTEGlowHueSatBright);
    const LeVectorF4& ambient = a.mAmbientHueSatBrightIntensity;
    f.mAmbient.mIntensity = ambient[3];
    f.mAmbient.mColor = {ambient[0], ambient[1], ambient[2]};

    for (std::size_t n = 0; n < kTELights; ++n) {
        const CTELightParams& l = a.mLights[n];
        CTELightLL& out = f.mLights[n];
        out.mLightType = l.mLightType;
        out.mPosition = {l.mLightPosition[0], l.mLightPosition[1], l.mLightPosition[2]};
        out.mRotation = {l.mLightRotation[0], l.mLightRotation[1], l.mLightRotation[2]};
        out.mLightColor = Colour(l.mLightColor);
        out.mFlareColor = Colour(l.mFlareColor);
        // The vector is ordered intensity, softness, gloss: gloss is index 2 and softness index 1.
        out.mIntensity = l.mLightIntensSoftnGloss[0];
        out.mGloss = l.mLightIntensSoftnGloss[2];
        out.mFlareIntensity = l.mFlareIntensityRatio[0];
        out.mSoftness = l.mLightIntensSoftnGloss[1];
        out.mFlareRatio = l.mFlareIntensityRatio[1];
        out.mIndepFlare = l.mbIndepFlareIntensityOn != 0;
    }
}

// Depends on the previous call: the matte mode still in mOutputRecur shows whether the rainbow was
// already running.
void CTEChannelVidObj::writeValsToFrills_OutputRecursion(const CTEAdvancedKeyerData& a)
{
    COutputRecur& o = mTEKeyerFrameInfo.mOutputRecur;
    o.mFlags = {a.mbORLoopOn, a.mbORForceStrobe, a.mbORShowPicture};
    // A reset goes out as a count, not as a flag: each keyframe met while the reset is set raises
    // it. With the reset clear, mModes[0] keeps the last count.
    if (a.mbORLoopReset != 0) {
        if (mLoopResetParam->OnAKeyframe()) {
            mLoopResetParam->bumpEventCounter();
        }
        o.mModes[0] = mLoopResetParam->EventCounter();
    }
    o.mModes[1] = a.mORMode;
    o.mModes[2] = a.mORStrobeType;
    o.mModes[3] = mStrobeTypeParam->StrobeCounter();
    o.mModes[4] = a.mORLayeringMode;
    const double decay = a.mORDecayStarDecayBlur[0];
    const double star = a.mORDecayStarDecayBlur[1];
    // The square and the fourth power give finer control near 0 and keep the range 0 to 1. A
    // setting of 0.5 becomes a decay of 0.25, or a star decay of 0.0625.
    o.mDecay = static_cast<float>(decay * decay);
    o.mStarDecay = static_cast<float>(star * star * star * star);
    o.mBlur = a.mORDecayStarDecayBlur[2];
    o.mStrobePeriod = a.mORStrobePeriodDutyCycle[0];
    o.mStrobeDutyCycle = a.mORStrobePeriodDutyCycle[1];
    float whole = 0.0F;
    // The direction is stored in turns without a limit, and only the fraction counts: 0.125 gives
    // 45 degrees and 2.25 gives 90. modf keeps the sign, so -0.25 gives -90.
    o.mWindDirection = std::modf(a.mORTrailWindDirectionSpeed[0].Get(), &whole) * 360.0F;
    o.mWindSpeed = a.mORTrailWindDirectionSpeed[1];

    const std::uint8_t m = a.mORMatteMode;
    const LeVectorF4& matte = a.mORMatteHueSatBrightSpeed;
    // Finds the change into rainbow by comparing with the last output. Coming from mode 0, this
    // field sends kMatteRainbowStart with the hue; the next one finds that value, does not trigger
    // again and sends kMatteRainbow with the speed.
    if (m == kMatteRainbow && o.mMatteMode != kMatteRainbow && o.mMatteMode != kMatteRainbowStart) {
        mbORMatteRainbowModeTriggered = true;
    }
    // Reported once for each change: a stored value would otherwise fill the log every field.
    if (m == kMatteRainbowStart && m_lastMatteModeReported != kMatteRainbowStart) {
        SYSTEM_ERROR("Illegal startRainbowFill val in UI param mORMatteMode\n");
    }
    // Must follow the test above, which needs the previous value. Any other mode in between lets
    // the message appear again.
    m_lastMatteModeReported = m;
    if (mbORMatteRainbowModeTriggered) {
        o.mMatteMode = kMatteRainbowStart;
        o.mMatte.mHue = matte[0];
        mbORMatteRainbowModeTriggered = false;
    } else if (m == kMatteRainbow) {
        o.mMatteMode = kMatteRainbow;
        // While the rainbow runs, the hue member carries the speed, the fourth element of the
        // vector, and not a hue.
        o.mMatte.mHue = matte[3];
    } else {
        o.mMatteMode = m;
        o.mMatte.mHue = matte[0];
    }
    o.mMatte.mSat = matte[1];
    o.mMatte.mBright = matte[2];
}

}  // namespace mixer
