// The vocabulary of a transform channel: a keyword parameter for each of its keywords from 32 on, the lists
// behind the keyer frame and the four lights, and the timeline bindings 12 to 143. Timeline files store the
// binding indices, so their order (not the keywords') is fixed.
#include "mixer/video/transform/channel/te_channel_vid_obj.h"

#include "mixer/base/logging/error_box.h"

namespace mixer {
namespace {

using Type = eTLBindDataType;

// Top of the hue range, in degrees; saturation and brightness run from 0 to 1.
constexpr float kHue = 360.0F;
// With kAll3Max, the range for vectors that have no practical limit, such as the modulation
// centres.
constexpr CVectorF3 kAll3Min{kFMin, kFMin, kFMin};
constexpr CVectorF3 kAll3Max{kFMax, kFMax, kFMax};
// Amplitudes stop at 999.99, not 1000.
constexpr CVectorF3 kAmpMin{0, 0, -255};

// The number of arguments picks the overload and with it the vector type the parameter gets.
CVectorF2 V(float a, float b)
{
    return {a, b};
}

CVectorF3 V(float a, float b, float c)
{
    return {a, b, c};
}

CVectorF4 V(float a, float b, float c, float d)
{
    return {a, b, c, d};
}

}  // namespace

// Puts a keyword's parameter into the channel's table, by the kind of value it holds.
struct CTEChannelVidObj::ParamTable
{
    // The index is not checked, so the table must already have its full size. A second put for the
    // same keyword replaces the first.
    void put(int keyword, CKWParam* param) { owner.m_kwParams[static_cast<std::size_t>(keyword)] = param; }
    // Like the other helpers, takes the field by reference, because the parameter works on the
    // channel's own record. writeValsToFrills reads the same record later.
    void flag(int keyword, std::uint8_t& field, bool def = false)
    {
        put(keyword, owner.Make<CKWParamBool>(field, def));
    }
    // The limits are narrowed to a byte, so they must lie between 0 and 255; the largest used here
    // is 7.
    void choice(int keyword, std::uint8_t& field, int def, int min, int max)
    {
        put(keyword, owner.Make<CKWParamByteEnum>(field, static_cast<std::uint8_t>(def),
                                                  static_cast<std::uint8_t>(min),
                                                  static_cast<std::uint8_t>(max), false));
    }
    // Cycle counts start at 1 and end at 128. Zero is out of range; an unlimited run is the matter
    // of the separate cycle limit flag.
    void count(int keyword, Le<std::uint16_t>& field)
    {
        put(keyword, owner.Make<CKWParamUInt16>(field, 1, 1, 128, false));
    }
    // Path keywords have to come through here: initChannelBindings casts their table entries to
    // CKWParamPathTCB without a check. The keyword is stored as a byte, which the highest one
    // used, 175, fits.
    void path(int keyword, CTLPathTCB& field)
    {
        put(keyword, owner.Make<CKWParamPathTCB>(field, static_cast<std::uint8_t>(keyword)));
    }
    // Phase speeds stand still by default and run up to 20 in either direction.
    void speed(int keyword, Le<float>& field)
    {
        put(keyword, owner.Make<CKWParamFloat>(field, 0.0F, -20.0F, 20.0F));
    }
    void v2(int keyword, LeVectorF2& field, CVectorF2 def, CVectorF2 min, CVectorF2 max, bool clamp = false)
    {
        put(keyword, owner.Make<CKWParamVectorF2>(field, def, min, max, 0, clamp));
    }
    void v3(int keyword, LeVectorF3& field, CVectorF3 def, CVectorF3 min, CVectorF3 max, bool clamp = false)
    {
        put(keyword, owner.Make<CKWParamVectorF3>(field, def, min, max, 0, clamp));
    }
    void v4(int keyword, LeVectorF4& field, CVectorF4 def, CVectorF4 min, CVectorF4 max, bool clamp = false)
    {
        put(keyword, owner.Make<CKWParamVectorF4>(field, def, min, max, 0, clamp));
    }
    // The default is hue 0 at full saturation and brightness, which is pure red.
    void hsb(int keyword, LeVectorF3& field)
    {
        put(keyword,
            owner.Make<CKWParamVectorF3HueSatBright>(field, V(0, 1, 1), V(0, 0, 0), V(kHue, 1, 1), 0));
    }
    // A colour with a fourth value that has its own range: the shadow softness, the ambient
    // intensity or the rainbow speed.
    void hsbPlus(int keyword, LeVectorF4& field, CVectorF4 def, float min3, float max3)
    {
        put(keyword, owner.Make<CKWParamVectorF4HueSatBrightPlus>(field, def, V(0, 0, 0, min3),
                                                                  V(kHue, 1, 1, max3), 0));
    }

    // The parameters are made through the channel, not the table, so the table can be a local that
    // ends with initChannelKWParams.
    CTEChannelVidObj& owner;
};

// The order matters. The tables get their full size first, then the keywords are put in, and the
// bindings come last because they copy pointers out of the finished tables.
void CTEChannelVidObj::initChannelKWParams()
{
    // Every entry starts at UnusedParam, so a keyword without a parameter of its own, such as 33,
    // leads to a valid object and not to a null pointer.
    m_kwParams.assign(kChannelKeywords, &UnusedParam());
    m_bindData.assign(kChannelBindings, CTLLevelBindData{});
    auto* snapshot =
        Make<CKWParamSnapshot>(m_pChanBuffer, static_cast<std::int16_t>(sizeof(CTEChannelWBDataAll)));
    // A snapshot comes from a timeline or an effect file: every value then passes its keyword's check.
    snapshot->SetAfterCopy([this] { CheckExtraKeywords(false); });
    m_kwParams[0] = snapshot;
    initKWParams();

    ParamTable table{*this};
    PutKeyerParams(table);
    PutShadowAndPageParams(table);
    PutModulationParams(table);
    PutSplitsAndLightParams(table);
    PutRecursionAndRippleParams(table);
    // Has to stay last. Run earlier, it would bind UnusedParam in place of the real parameters and
    // cast it to a path, which it is not.
    initChannelBindings();
}

// The keyer: crop, reverses, sources and keys, the frame list and the paths.
void CTEChannelVidObj::PutKeyerParams(ParamTable& t)
{
    CTEKeyerData& k = m_pChanStateData->keyer;
    t.flag(32, k.mCropOn);
    t.flag(34, k.mFrontHorizRevOn);
    t.flag(35, k.mFrontVertRevOn);
    t.flag(36, k.mBackHorizRevOn);
    t.flag(37, k.mBackVertRevOn);
    // The sources accept the full 32-bit range, so the range check turns no number away.
    t.put(39, Make<CKWParamUInt32>(k.mFrontVideoSource, 0U, 0U, 0xFFFFFFFFU));
    t.put(40, Make<CKWParamUInt32>(k.mBackVideoSource, 0U, 0U, 0xFFFFFFFFU));
    t.put(41, Make<CKWParamIndexed>(kKeyerFrameEntries,
                                    static_cast<std::int16_t>(sizeof(CTEKeyerFrameParams)), &k.mFrameParams));
    // Keyword 41 covers the whole frame record; this fills the list of element parameters behind
    // it, which the bindings need later.
    initKeyerFrameParams();
    t.put(42, Make<CKWParamUInt32>(k.mFrontVideoKey, 240U, 0U, 0xFFFFFFFFU));
    t.put(43, Make<CKWParamUInt32>(k.mBackVideoKey, 240U, 0U, 0xFFFFFFFFU));
    t.flag(44, k.mAuxOn);
    t.put(45, Make<CKWParamUInt16>(k.mChannelPriority, 0, 0, 3, false));
    // These three paths serve the elements of keyword 41: 48 the skew, 49 the aspect, and 50 both
    // the crop positions and their softness.
    t.path(48, k.mSkewPath);
    t.path(49, k.mAspectPath);
    t.path(50, k.mCropPath);
}

// The drop shadow, the warp and the page turn.
void CTEChannelVidObj::PutShadowAndPageParams(ParamTable& t)
{
    CTEAdvancedKeyerData& a = m_pChanStateData->advanced;
    t.flag(52, a.mTEShadowOn);
    // The crop state has no 0: it starts at 1 and can be 1 or 2.
    t.choice(53, a.mTEShadowCropState, 1, 1, 2);
    // Offsets x and y are unlimited, the opacity stays within 0 to 1, and the scale stops at 0.001
    // so that it never reaches 0.
    t.v4(54, a.mShadowOffsetXOffsetYScaleOpac, V(0.5F, -0.5F, 1, 0.5F), V(kFMin, kFMin, 0.001F, 0),
         V(kFMax, kFMax, 100, 1), true);
    // Also kept in a member, as are the page and frame crop parameters: these constrained kinds
    // get no limits here, unlike the plain vectors around them.
    mShadowCropParam = Make<CKWParamVectorF4ProdCropConstrained>(a.mShadowCropRightLeftTopBottom, 0);
    t.put(55, mShadowCropParam);
    t.v4(56, a.mShadowCropSoftRightLeftTopBottom, V(0, 0, 0, 0), V(0, 0, 0, 0), V(1, 1, 1, 1));
    // Black by default. The fourth value, 0.5, is the softness that writeValsToFrills_Shadow hands
    // on even with the shadow off.
    t.hsbPlus(57, a.mShadowHueSatBright, V(0, 0, 0, 0.5F), 0, 1);
    t.path(58, a.mShadowPath);
    t.flag(59, a.mbCubrixOn);
    // The tape-motion keyword's parameter; the device part serves 65 to 85 before the table is asked.
    t.put(65, Make<CKWParamOpByMode>(0));

    // The range 0 to 6 matches eTEWarpModeMenu; a new warp needs the maximum, the enum and the
    // switch in writeValsToFrills_Warps changed together.
    t.choice(86, a.mWarpMode, 0, 0, 6);
    // One path for all the warps: the page turn, modulation, slits, ripple and sphere bindings all
    // name keyword 87.
    t.path(87, a.mSwirkWarpPath);
    t.choice(88, a.mPageTurnShowSides, 0, 0, 2);
    t.flag(89, a.mbPageBackIsMatte);
    t.choice(90, a.mPageTurnDirection, 0, 0, 1);
    t.flag(91, a.mbPageTurnSplitAxisHor);
    t.flag(92, a.mbPageTurnSplitAxisVert);
    mPageParam = Make<CKWParamVectorF3PageRadiusAspectConstrained>(a.mPageTurnRadiusAngleOffset, 0);
    t.put(93, mPageParam);
    t.hsb(94, a.mPageTurnBackHueSatBright);
    // The split axis can go 16 to either side and 9 up or down.
    t.v2(95, a.mPageTurnSplitAxisPosHorVert, V(0, 0), V(-16, -9), V(16, 9), true);
}

// The horizontal and vertical modulation, and the slits.
void CTEChannelVidObj::PutModulationParams(ParamTable& t)
{
    CTEAdvancedKeyerData& a = m_pChanStateData->advanced;
    // 0 is off. Modes 1 and 2 here and in keyword 104 select the modulation that
    // writeValsToFrills_Warps works out from the pair.
    t.choice(98, a.mModHorMode, 0, 0, 2);
    t.choice(99, a.mModHorPattern, 0, 0, 7);
    t.flag(100, a.mbModHorPhaseLocked);
    t.flag(101, a.mbModHorPatternPlusOnly);
    t.flag(102, a.mbModHorCycleLimitEnable);
    t.flag(103, a.mbModVertModeFollowHor);
    t.choice(104, a.mModVertMode, 0, 0, 2);
    t.choice(105, a.mModVertPattern, 0, 0, 7);
    t.flag(106, a.mbModVertPhaseLocked);
    t.flag(107, a.mbModVertPatternPlusOnly);
    t.flag(108, a.mbModVertCycleLimitEnable);
    t.v3(109, a.mModHorCenterXCenterYAngle, V(0, 0, 0), kAll3Min, kAll3Max);
    // Amplitude, frequency, phase. kAmpMin holds the first two at 0 or above and lets the phase go
    // down to -255, the mirror of its maximum.
    t.v3(110, a.mModHorAmpFreqPhase, V(1, 0.1F, 0), kAmpMin, V(999.99F, kFMax, 255), true);
    t.speed(111, a.mModHorPhaseSpeed);
    t.count(112, a.mModHorCycleCount);
    t.v3(113, a.mModVertCenterXCenterYAngle, V(0, 0, 0), kAll3Min, kAll3Max);
    t.v3(114, a.mModVertAmpFreqPhase, V(1, 0.1F, 0), kAmpMin, V(999.99F, kFMax, 255), true);
    t.speed(115, a.mModVertPhaseSpeed);
    t.count(116, a.mModVertCycleCount);

    t.choice(118, a.mSlitsPattern, 0, 0, 7);
    t.flag(119, a.mbSlitsModPhaseLocked);
    t.flag(120, a.mbSlitsPatternPlusOnly);
    t.flag(121, a.mbSlitsCycleLimitEnable);
    // Same layout as the modulation vectors, but the amplitude starts at 0 and the frequency stops
    // at 14.76, as it does for the ripple.
    t.v3(122, a.mSlitsModAmpFreqPhase, V(0, 1, 0), kAmpMin, V(999.99F, 14.76F, 255), true);
    // Offset, number, phase: at least one slit and at most 500, with 50 to begin with. The phase
    // runs to 16 either way, not to 255 as in the modulation.
    t.v3(123, a.mSlitsPosOffsetNumberPhase, V(0, 50, 0), V(0, 1, -16), V(kFMax, 500, 16), true);
    t.v2(124, a.mSlitsAngleRandomness, V(0, 0), V(kFMin, 0), V(kFMax, 1));
    t.speed(125, a.mSlitsModPhaseSpeed);
    t.count(126, a.mSlitsCycleCount);
}

// The splits, defocus, glow, ambient shading and the four lights.
void CTEChannelVidObj::PutSplitsAndLightParams(ParamTable& t)
{
    CTEAdvancedKeyerData& a = m_pChanStateData->advanced;
    t.flag(128, a.mbSplitsMode);
    t.flag(129, a.mbSplitsDoubleImage);
    // Right comes before left, the order in which the records hold their sides.
    t.flag(130, a.mbSplitsMirrorRight);
    t.flag(131, a.mbSplitsMirrorLeft);
    t.flag(132, a.mbSplitsMirrorTop);
    t.flag(133, a.mbSplitsMirrorBottom);
    t.path(134, a.mSplitsMirrorPath);
    // Overall, horizontal and vertical separation. The vertical limit is 12 against 16 for the
    // others, and the four single sides below follow the same rule.
    t.v3(135, a.mSplitsSepAllHorVert, V(0, 0, 0), V(-16, -16, -12), V(16, 16, 12));
    t.v4(136, a.mSplitsSepRightLeftTopBottom, V(0, 0, 0, 0), V(-16, -16, -12, -12), V(16, 16, 12, 12));
    // The axis reaches one unit further than that of the page turn: 17 and 10 instead of 16 and 9.
    t.v2(137, a.mSplitsAxisHorVert, V(0, 0), V(-17, -10), V(17, 10));

    // The maximum of 3 matches the three defocus stages in writeValsToFrills_Effects.
    t.choice(139, a.mDefocusMode, 0, 0, 3);
    t.flag(140, a.mbDefocusNAMMatteEnable);
    t.v3(141, a.mDefocusVideoAmountAspectNAMRatio, V(0.25F, 0, 0), V(0, -1, -1), V(1, 1, 1), true);
    t.hsb(142, a.mDefocusNAMMatteHueSatBright);
    t.path(143, a.mDefocusPath);
    t.choice(145, a.mTEGlowMode, 0, 0, 3);
    t.v4(146, a.mTEGlowWidthAspectOpac, V(0.25F, 0, 1, 0.5F), V(0, -1, 0, 0), V(1, 1, 1, 1));
    t.hsb(147, a.mTEGlowHueSatBright);
    t.path(148, a.mTEGlowPath);
    t.hsbPlus(150, a.mAmbientHueSatBrightIntensity, V(0, 0, 0, 1), 0, 1);
    t.path(151, a.mAmbientShadingPath);
    // Each light has three keywords, four apart: its list, its position path and its attribute
    // path. Light 2 has 154, 158 and 162.
    for (int light = 0; light < kTELights; ++light) {
        t.put(152 + light,
              Make<CKWParamIndexed>(kLightEntries, static_cast<std::int16_t>(sizeof(CTELightParams)),
                                    &a.mLights[static_cast<std::size_t>(light)]));
        t.path(156 + light, a.mLightPositionPath[static_cast<std::size_t>(light)]);
        t.path(160 + light, a.mLightAttribPath[static_cast<std::size_t>(light)]);
        initLightParams(light);
    }
}

// The output recursion, the ripple, the sphere and the matte.
void CTEChannelVidObj::PutRecursionAndRippleParams(ParamTable& t)
{
    CTEAdvancedKeyerData& a = m_pChanStateData->advanced;
    // The maximum of 2 keeps out 4, the rainbow start, which is meant for the calculation alone.
    t.choice(164, a.mORMatteMode, 0, 0, 2);
    t.flag(165, a.mbORLoopOn, true);
    t.flag(166, a.mbORForceStrobe);
    t.flag(167, a.mbORShowPicture, true);
    // Kept in a member because writeValsToFrills_OutputRecursion asks the parameter itself for its
    // keyframe state and counter. The strobe type below is kept for the same reason.
    mLoopResetParam = Make<CKWParamBoolEventOnKeyframe>(a.mbORLoopReset, false);
    t.put(168, mLoopResetParam);
    t.choice(169, a.mORMode, 0, 0, 4);
    mStrobeTypeParam = Make<CKWParamByteEnumStrobeOnKeyframe>(a.mORStrobeType, 1, 0, 2, false);
    t.put(170, mStrobeTypeParam);
    t.choice(171, a.mORLayeringMode, 0, 0, 2);
    // Decay, star decay and blur. The first two are raised to a power later, and the range 0 to 1
    // keeps those results within 0 to 1.
    t.v3(172, a.mORDecayStarDecayBlur, V(0.5F, 0, 0), V(0, 0, 0), V(1, 1, 1));
    // Period 1 to 600, by default 20, so it is never 0; duty cycle 0 to 1, by default 1.
    t.put(173, Make<CKWParamVectorF2StrobePeriodDutyCycle>(a.mORStrobePeriodDutyCycle, V(20, 1), V(1, 0),
                                                           V(600, 1), 0));
    // The direction is in turns, by default an eighth, which is 45 degrees. It needs no limit
    // since only its fraction is used; the speed runs from 0 to 200.
    t.put(174, Make<CKWParamVectorF2Wind>(a.mORTrailWindDirectionSpeed, V(0.125F, 5), V(kFMin, 0),
                                          V(kFMax, 200), 0));
    t.path(175, a.mORPath);

    t.choice(177, a.mRipplePattern, 0, 0, 7);
    t.flag(178, a.mbRipplePatternPlusOnly);
    t.flag(179, a.mbRippleCycleLimitEnable);
    t.flag(180, a.mbRipplePhaseLocked);
    t.v3(181, a.mRippleAmpFreqPhase, V(1, 1, 0), kAmpMin, V(999.99F, 14.76F, 255), true);
    t.speed(182, a.mRipplePhaseSpeed);
    t.v2(183, a.mRipplePosHorPosVert, V(0, 0), V(-23, -23), V(23, 23));
    t.v2(184, a.mRippleAngleAspect, V(0, 0), V(kFMin, -1), V(kFMax, 1));
    t.count(185, a.mRippleCycleCount);
    t.v2(187, a.mSphereSizeAspect, V(1, 0), V(0, -1), V(kFMax, 1));
    t.v2(188, a.mSpherePosHorPosVert, V(0, 0), V(kFMin, kFMin), V(kFMax, kFMax));
    t.v2(189, a.mSphereHorWrapVertWrap, V(1, 1), V(0, 0), V(kFMax, kFMax));
    // The speed may be negative and starts at 3. It takes the place of the hue in the output while
    // the rainbow runs.
    t.hsbPlus(190, a.mORMatteHueSatBrightSpeed, V(0, 1, 1, 3), -100, 100);
}

// Each parameter fills as many consecutive entries as it has elements, 2 + 3 + 4 + 4 = 13, so any
// element's index finds its vector. Entry 0 stays at UnusedParam.
void CTEChannelVidObj::initKeyerFrameParams()
{
    CTEKeyerFrameParams& f = m_pChanStateData->keyer.mFrameParams;
    m_keyerFrameParams.assign(kKeyerFrameEntries, &UnusedParam());
    // The span starts at the first member and runs on, so mSkewX and mSkewY must stay next to each
    // other in the record. The same holds for the three aspect members.
    auto* skew = Make<CKWParamVectorF2>(std::span<Le<float>, 2>(&f.mSkewX, 2), V(0, 0), V(kFMin, kFMin),
                                        V(kFMax, kFMax), 0, false);
    // The aspect x maximum is 12.34, not the 100 of the two others.
    auto* aspect = Make<CKWParamVectorF3>(std::span<Le<float>, 3>(&f.mAspectX, 3), V(1, 1, 1), V(0, 0, 0),
                                          V(12.34F, 100, 100), 2, true);
    // The last number is the parameter's first index less one: the crop starts at 6 and gets 5,
    // the softness starts at 10 and gets 9. Moving a vector within the list means changing this
    // number as well.
    mCropParam = Make<CKWParamVectorF4ProdCropConstrained>(f.mCropPos, 5);
    // The minimum is slightly below 0, unlike that of the shadow's crop softness, which stops at
    // 0.
    auto* softness = Make<CKWParamVectorF4>(f.mCropSof, V(0, 0, 0, 0), V(-0.005F, -0.005F, -0.005F, -0.005F),
                                            V(1, 1, 1, 1), 9, false);
    // Index 7, for example, falls in the range 6 to 9 and gets the crop. The list needs at least
    // 14 entries, as the access is not checked.
    for (int i = 1; i <= 13; ++i) {
        CKWParam* param = i <= 2 ? skew
                                 : (i <= 5 ? static_cast<CKWParam*>(aspect)
                                           : (i <= 9 ? static_cast<CKWParam*>(mCropParam) : softness));
        m_keyerFrameParams[static_cast<std::size_t>(i)] = param;
    }
}

// Builds one light's list: two single values at 1 and 2, then six vectors over 3 to 19. The list
// must have at least 20 entries.
void CTEChannelVidObj::initLightParams(int light)
{
    CTELightParams& l = m_pChanStateData->advanced.mLights[static_cast<std::size_t>(light)];
    std::vector<CKWParam*>& list = m_lightParams[static_cast<std::size_t>(light)];
    list.assign(kLightEntries, &UnusedParam());
    list[1] = Make<CKWParamByteEnum1>(l.mLightType, 0, 0, 3, false);
    list[2] = Make<CKWParamBool1>(l.mbIndepFlareIntensityOn, false);
    const CVectorF3 min3 = V(kFMin, kFMin, kFMin);
    const CVectorF3 max3 = V(kFMax, kFMax, kFMax);
    // A new light stands on the z axis at -16. The trailing 2 is again the first index, 3, less
    // one, and so on for the vectors below.
    CKWParam* position = Make<CKWParamVectorF3>(l.mLightPosition, V(0, 0, -16), min3, max3, 2, false);
    CKWParam* rotation = Make<CKWParamVectorF3>(l.mLightRotation, V(0, 0, 0), min3, max3, 5, false);
    CKWParam* intensity =
        Make<CKWParamVectorF3>(l.mLightIntensSoftnGloss, V(0.75F, 1, 0.2F), V(0, 0, 0), V(1, 1, 1), 8, false);
    // Saturation 0 and brightness 1 make the default white; the hue of 180 shows only once the
    // saturation is raised. The flare starts as pure red.
    CKWParam* colour =
        Make<CKWParamVectorF3HueSatBright>(l.mLightColor, V(180, 0, 1), V(0, 0, 0), V(kHue, 1, 1), 11);
    CKWParam* flare = Make<CKWParamVectorF2>(l.mFlareIntensityRatio, V(0.5F, 0), V(0, 0), V(1, 1), 14, false);
    CKWParam* flareColour =
        Make<CKWParamVectorF3HueSatBright>(l.mFlareColor, V(0, 1, 1), V(0, 0, 0), V(kHue, 1, 1), 16);
    // The upper bounds follow from the vector sizes: three elements each, except the flare with
    // two at 15 and 16. They must agree with the offsets given above.
    for (int i = 3; i <= 19; ++i) {
        CKWParam* param = i <= 5    ? position
                          : i <= 8  ? rotation
                          : i <= 11 ? intensity
                          : i <= 14 ? colour
                          : i <= 16 ? flare
                                    : flareColour;
        list[static_cast<std::size_t>(i)] = param;
    }
}

// Writes the bindings one after another, so the place of a call here is the number a timeline file
// stores. A call inserted or moved shifts the later ones and makes stored files address the wrong
// values; a new binding belongs at the end.
void CTEChannelVidObj::initChannelBindings()
{
    // Counts on from the end of the bindings below the channel's own, which this function leaves
    // as they are.
    int next = kBindings;
    // With no value given, the keyword's own table entry is bound. Elements of an indexed keyword
    // pass their parameter and its first index instead. Float values name a path; flags, choices
    // and counts have none, so theirs stays null.
    const auto bind = [&](int keyword, Type type, int pathKeyword = -1, CKWParam* value = nullptr,
                          int index = 0) {
        CKWParamPathTCB* path = nullptr;
        if (pathKeyword >= 0) {
            // The cast is unchecked: pathKeyword must be one that was put in with
            // ParamTable::path.
            path = static_cast<CKWParamPathTCB*>(m_kwParams[static_cast<std::size_t>(pathKeyword)]);
        }
        // Keyword and index are narrowed to a byte; the highest used, 190 and 17, fit.
        m_bindData[static_cast<std::size_t>(next++)] = {
            static_cast<std::uint8_t>(keyword),
            static_cast<std::uint8_t>(index),
            type,
            0,
            value != nullptr ? value : m_kwParams[static_cast<std::size_t>(keyword)],
            path};
    };
    const auto each = [&](std::initializer_list<int> keywords, Type type, int pathKeyword = -1) {
        for (const int keyword : keywords) {
            bind(keyword, type, pathKeyword);
        }
    };
    each({32, 34, 35, 36, 37, 44}, Type::kTLBoolType);
    each({39, 40}, Type::kTLUInt32Type);
    // The four vectors of the frame record, each under its first index in the list. Both crop
    // vectors share path 50, so positions and softness move along the same path.
    bind(41, Type::kTLFloat2XWPathType, 48, m_keyerFrameParams[1], 1);
    bind(41, Type::kTLFloat3XWPathType, 49, m_keyerFrameParams[3], 3);
    bind(41, Type::kTLFloat4XWPathType, 50, m_keyerFrameParams[6], 6);
    bind(41, Type::kTLFloat4XWPathType, 50, m_keyerFrameParams[10], 10);
    each({42, 43}, Type::kTLUInt32Type);
    bind(45, Type::kTLUInt16Type);
    bind(59, Type::kTLBoolType);
    each({86, 88}, Type::kTLByteType);
    bind(89, Type::kTLBoolType);
    bind(90, Type::kTLByteType);
    each({91, 92}, Type::kTLBoolType);
    each({93, 94}, Type::kTLFloat3XWPathType, 87);
    bind(95, Type::kTLFloat2XWPathType, 87);
    each({98, 99}, Type::kTLByteType);
    each({100, 101, 102, 103}, Type::kTLBoolType);
    each({104, 105}, Type::kTLByteType);
    each({106, 107, 108}, Type::kTLBoolType);
    each({109, 110}, Type::kTLFloat3XWPathType, 87);
    bind(111, Type::kTLFloatXWPathType, 87);
    bind(112, Type::kTLUInt16Type);
    each({113, 114}, Type::kTLFloat3XWPathType, 87);
    bind(115, Type::kTLFloatXWPathType, 87);
    bind(116, Type::kTLUInt16Type);
    bind(118, Type::kTLByteType);
    each({119, 120, 121}, Type::kTLBoolType);
    each({122, 123}, Type::kTLFloat3XWPathType, 87);
    bind(124, Type::kTLFloat2XWPathType, 87);
    bind(125, Type::kTLFloatXWPathType, 87);
    bind(126, Type::kTLUInt16Type);
    each({128, 129, 130, 131, 132, 133}, Type::kTLBoolType);
    bind(135, Type::kTLFloat3XWPathType, 134);
    bind(136, Type::kTLFloat4XWPathType, 134);
    bind(137, Type::kTLFloat2XWPathType, 134);
    // The shadow stands after the splits although its keywords are lower: the order of the
    // bindings counts here, not that of the keywords.
    bind(52, Type::kTLBoolType);
    bind(53, Type::kTLByteType);
    each({54, 55, 56, 57}, Type::kTLFloat4XWPathType, 58);
    bind(139, Type::kTLByteType);
    bind(140, Type::kTLBoolType);
    each({141, 142}, Type::kTLFloat3XWPathType, 143);
    bind(145, Type::kTLByteType);
    bind(146, Type::kTLFloat4XWPathType, 148);
    bind(147, Type::kTLFloat3XWPathType, 148);
    bind(150, Type::kTLFloat4XWPathType, 151);
    // Eight bindings for each light. With the first channel binding at 12 and 76 before this loop,
    // light n starts at 88 + 8n, so light 2 starts at 104. Position and rotation follow the
    // position path, the other vectors the attribute path.
    for (int light = 0; light < kTELights; ++light) {
        const std::vector<CKWParam*>& list = m_lightParams[static_cast<std::size_t>(light)];
        const int keyword = 152 + light;
        const int position = 156 + light;
        const int attributes = 160 + light;
        bind(keyword, Type::kTLByteType, -1, list[1], 1);
        bind(keyword, Type::kTLBoolType, -1, list[2], 2);
        bind(keyword, Type::kTLFloat3XWPathType, position, list[3], 3);
        bind(keyword, Type::kTLFloat3XWPathType, position, list[6], 6);
        bind(keyword, Type::kTLFloat3XWPathType, attributes, list[9], 9);
        bind(keyword, Type::kTLFloat3XWPathType, attributes, list[12], 12);
        bind(keyword, Type::kTLFloat2XWPathType, attributes, list[15], 15);
        bind(keyword, Type::kTLFloat3XWPathType, attributes, list[17], 17);
    }
    each({165, 166, 167}, Type::kTLBoolType);
    // The loop reset and the strobe type have keyframe types of their own, in line with the
    // counters their parameters keep.
    bind(168, Type::kTLBoolEventOnKeyframeType);
    bind(169, Type::kTLByteType);
    bind(170, Type::kTLByteStrobeOnKeyframeType);
    bind(171, Type::kTLByteType);
    bind(172, Type::kTLFloat3XWPathType, 175);
    each({173, 174}, Type::kTLFloat2XWPathType, 175);
    bind(177, Type::kTLByteType);
    each({178, 179, 180}, Type::kTLBoolType);
    bind(181, Type::kTLFloat3XWPathType, 87);
    bind(182, Type::kTLFloatXWPathType, 87);
    each({183, 184}, Type::kTLFloat2XWPathType, 87);
    bind(185, Type::kTLUInt16Type);
    each({187, 188, 189}, Type::kTLFloat2XWPathType, 87);
    // The matte mode and colour close the list, out of keyword order; the colour follows the
    // recursion's path, 175.
    bind(164, Type::kTLByteType);
    bind(190, Type::kTLFloat4XWPathType, 175);
    // Catches a binding added or dropped without kChannelBindings being changed: the 132 calls
    // counted from 12 must end at 144, one past the last index, 143.
    ASSERT(next == kChannelBindings);
}

}  // namespace mixer
