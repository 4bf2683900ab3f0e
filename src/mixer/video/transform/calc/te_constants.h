// The named numbers of the transform engine: the screen edges in screen units, the limits and defaults of the
// transform values, the output-recursion defaults and the register layout of the bank's transform hardware.
// A 4:3 screen is 8 x 6 screen units, a 16:9 one 32 x 18, centred on 0 with y up. Register offsets are in
// 16-bit words. Header only; every part of the transform engine and its channel objects includes it.
#pragma once

#include <cstdint>

namespace mixer {

// Edges of the full active picture (Max) and of the nominal picture (Clean).
inline constexpr double kScreenUnitsMax4X3Right = 240.0 / 59.0;
// The left edge is the right one negated, which keeps the picture centred on 0. 240 / 59 is about
// 4.068, some 1.7 percent beyond the clean edge at 4.
inline constexpr double kScreenUnitsMax4X3Left = -kScreenUnitsMax4X3Right;
inline constexpr double kScreenUnitsMax4X3Top = 3.08;
inline constexpr double kScreenUnitsMax4X3Bottom = -kScreenUnitsMax4X3Top;
// 96 / 23 is about 4.174 and 864 / 283 about 3.053, so the 625 picture is wider but less tall than
// the 4.068 by 3.08 above; the two sets must not be mixed.
inline constexpr double kScreenUnits625Max4X3Right = 96.0 / 23.0;
inline constexpr double kScreenUnits625Max4X3Left = -kScreenUnits625Max4X3Right;
inline constexpr double kScreenUnits625Max4X3Top = 864.0 / 283.0;
inline constexpr double kScreenUnits625Max4X3Bottom = -kScreenUnits625Max4X3Top;
// Four times the 4:3 edge, just as 16 is four times 4, so the horizontal margin is in proportion
// in both aspects. The vertical one is not: 9.1125 / 9 is 1.0125, but 3.08 / 3 is about 1.027.
inline constexpr double kScreenUnitsMax16X9Right = 960.0 / 59.0;
inline constexpr double kScreenUnitsMax16X9Left = -kScreenUnitsMax16X9Right;
inline constexpr double kScreenUnitsMax16X9Top = 9.1125;
inline constexpr double kScreenUnitsMax16X9Bottom = -kScreenUnitsMax16X9Top;
inline constexpr double kScreenUnitsClean4X3Left = -4.0;
inline constexpr double kScreenUnitsClean4X3Right = 4.0;
inline constexpr double kScreenUnitsClean4X3Bottom = -3.0;
inline constexpr double kScreenUnitsClean4X3Top = 3.0;
// A screen unit differs between the aspects: the nominal picture is 6 units high in 4:3 and 18
// here. A position that keeps its place in the picture scales by 4 across and by 3 up.
inline constexpr double kScreenUnitsClean16X9Left = -16.0;
inline constexpr double kScreenUnitsClean16X9Right = 16.0;
inline constexpr double kScreenUnitsClean16X9Bottom = -9.0;
inline constexpr double kScreenUnitsClean16X9Top = 9.0;

// Limits and defaults of the transform values.
inline constexpr double kPI = 3.1415926535897931;
inline constexpr double kTwo_PI = 6.2831853071795862;
inline constexpr float kProdCropRange = 0.5F;
inline constexpr float vIZAspect4x3PerspectiveZDefault = 0.06F;
inline constexpr float vIZAspect16x9PerspectiveZDefault = 0.0164F;
// Above zero, so a value held to this floor can still be a divisor. Its square, 1e-40, lies below
// the normal float range, so products of such values need double.
inline constexpr float vIZPerspectiveMin = 1e-20F;
inline constexpr float vIZPerspectiveMax = 100.0F;
// The two limits are reciprocals, 1 / 0.01 = 100, so an inverted ratio stays between them apart
// from rounding.
inline constexpr float vIZAspectRatioMin = 0.01F;
inline constexpr float vIZAspectRatioMax = 100.0F;
inline constexpr float kFMin = -1000000.0F;
inline constexpr float kFMax = 1000000.0F;
inline constexpr float kTCBMin = -10.0F;
inline constexpr float kTCBMax = 10.0F;
// As an absolute tolerance this suits small values only: from 32 upward neighbouring floats lie at
// least 3.8e-6 apart, so there nothing but equal floats would pass.
inline constexpr double kFloatEpsilon = 3e-6;

// Output recursion.
inline constexpr float kORDecayDefault = 0.5F;
// COutputRecur in te_ll.h takes its initial values from this group, so a change here also alters a
// freshly built CTELL.
inline constexpr float kORStarDecayDefault = 0.0F;
inline constexpr float kORBlurDefault = 0.0F;
inline constexpr float kORStrobePeriodDefault = 20.0F;
inline constexpr float kORStrobeDutyCycleDefault = 1.0F;
inline constexpr float kORWindDirectionDefault = 0.125F;
inline constexpr float kORWindSpeedDefault = 5.0F;

// The keyer's hardware: its windows, blocks and value formats.
inline constexpr int kTransformDelayRingSize = 9;
inline constexpr int kNumberChannels = 2;  // sides of one engine
inline constexpr int kRagRegisterBaseOffset = 256;
inline constexpr int kORRegisterBaseOffset = 4352;
// The shadow scales end at word 456 and 8 unused words lead up to 464; the 16 words of the control
// block then reach 480, where the shadow crop starts.
inline constexpr int kControlRegisterOffset = 464;
inline constexpr int kNumberOfPlanes = 4;
inline constexpr int kPlaneBlockSize = 16;
// Four planes of 16 words, which is also the step from side A's transforms at 256 to side B's at
// 320.
inline constexpr int kTransformsChannelSize = 64;
// W comes first, not last, so the planes do not follow the usual X, Y, Z, W order of a vector.
inline constexpr int kPlaneWoffset = 0;
inline constexpr int kPlaneXoffset = 16;
inline constexpr int kPlaneYoffset = 32;
inline constexpr int kPlaneZoffset = 48;
// Places within one plane block. Delta X of side B's Y plane, for example, starts at 320 + 32 + 4
// = 356.
inline constexpr int kSeedOffset = 0;
inline constexpr int kDeltaXOffset = 4;
inline constexpr int kDeltaYOffset = 8;
// The range of a signed 20-bit number, -2^19 to 2^19 - 1. The limits are doubles so that a value
// can be clamped before it becomes an integer; converting a double that does not fit is undefined.
inline constexpr double kXCoeffMin = -524288;
inline constexpr double kXCoeffMax = 524287;
inline constexpr double kYCoeffMin = -524288;
inline constexpr double kYCoeffMax = 524287;
// W has only the signed 10-bit range, so it needs its own clamp.
inline constexpr double kWCoeffMin = -512;
inline constexpr double kWCoeffMax = 511;
inline constexpr int kCropPlaneSize = 4;
// The register order is left, right, top, bottom, while CCrop holds top, bottom, left, right, so a
// crop must be written edge by edge and not copied as a block.
inline constexpr int kCropLeftOffset = 0;
inline constexpr int kCropRightOffset = 1;
inline constexpr int kCropTopOffset = 2;
inline constexpr int kCropBottomOffset = 3;
inline constexpr int kCropMaxValue = 32767;
// -32768 is left out, so a crop value can be negated and still fit 16 bits; the shadow offset
// below uses the full range and lacks that property.
inline constexpr int kCropMinValue = -32767;
inline constexpr std::uint16_t kCropMinSoftness = 0x11FF;
inline constexpr int kShadowOffsetMaxValue = 32767;
inline constexpr int kShadowOffsetMinValue = -32768;
// 1024 is 2^10 and needs eleven bits; a 10-bit mask would turn the largest opacity into 0.
inline constexpr int kShadowOpacityMaxValue = 1024;
// This fits 16 bits only as unsigned: read as a signed word it would be -1.
inline constexpr int kShadowSizeMaxValue = 65535;
inline constexpr int kShadowOffsetBlockSize = 2;
inline constexpr int kShadowScaleBlockSize = 2;
inline constexpr int kShadowOffsetXOffset = 0;
inline constexpr int kShadowOffsetYOffset = 1;
inline constexpr int kShadowScaleXOffset = 0;
inline constexpr int kShadowScaleYOffset = 1;
inline constexpr int kLayerOpacityPlaneSize = 2;
inline constexpr int kBaseLayerOpacityOffset = 0;
inline constexpr int kFoldLayerOpacityOffset = 1;
// Two words for each of two sides from 400 end at 404; these four fill the gap up to the fold crop
// at 408.
inline constexpr int kUnusedOpacityBlock = 4;
inline constexpr int kFoldMatteBlockSize = 4;
inline constexpr int kShadowMatteBlockSize = 4;
// Chroma comes before luma, and the fourth word of the block has no name here.
inline constexpr int kFoldMatteCbOffset = 0;
inline constexpr int kFoldMatteCrOffset = 1;
inline constexpr int kFoldMatteYOffset = 2;
inline constexpr int kShadowMatteCbOffset = 0;
inline constexpr int kShadowMatteCrOffset = 1;
inline constexpr int kShadowMatteYOffset = 2;
// Two sides of 8 words span 432 to 447, but side B starts at 434 and not at 440: the sides
// interleave, so this size is not the step between them.
inline constexpr int kSplitsBlockSize = 8;
inline constexpr int kSMCtrlRegOffset = 0;
inline constexpr int kSMXSplitPosition = 2;
inline constexpr int kSMYSplitPosition = 3;
// The panels run left, top, right, bottom, unlike the crop words, so the two sets of offsets
// cannot stand in for each other.
inline constexpr int kSMLeftPanelOffset = 4;
inline constexpr int kSMTopPanelOffset = 5;
inline constexpr int kSMRightPanelOffset = 6;
inline constexpr int kSMBottomPanelOffset = 7;
inline constexpr int kMiscUnusedShadowOffsetScaleBlockSize = 8;
inline constexpr int kMiscControlBlockSize = 16;
// The shadow crop softness ends at word 496, and these 16 words lead to the warp blocks at 512.
inline constexpr int kMiscUnusedBlockSize = 16;
inline constexpr int kWarpBlockSize = 31;
inline constexpr int kWarpLUTBlockSize = 512;
inline constexpr int kWarpNumLUTs = 2;
inline constexpr int kWarpLUT1Offset = 0;
inline constexpr int kWarpLUT2Offset = 512;
inline constexpr int kDropShadowOffsetScaleToHardwareFormat = 16;
// Kept above zero so that a clamped radius can be a divisor; CTEWarpsPage itself starts with a
// radius of 0, below this floor.
inline constexpr float kMinPageRadius = 0.125F;
inline constexpr float kMaxPageRadius = 8.0F;
inline constexpr float kMinPageOffset = -16.0F;
inline constexpr float kMaxPageOffset = 16.0F;
inline constexpr float kMinPageOpacity = 0.0F;
inline constexpr float kMaxPageOpacity = 1.0F;
inline constexpr float kMaxHorAmp = 20.0F;
inline constexpr float kMaxVertAmp = 20.0F;

// Words of the warp block.
inline constexpr int kWarpR00Offset = 0;
inline constexpr int kWarpR01Offset = 1;
inline constexpr int kWarpR10Offset = 2;
inline constexpr int kWarpR11Offset = 3;
// The IR words repeat the order of the R words four places later.
inline constexpr int kWarpIR00Offset = 4;
inline constexpr int kWarpIR01Offset = 5;
inline constexpr int kWarpIR10Offset = 6;
inline constexpr int kWarpIR11Offset = 7;
inline constexpr int kWarpXCenterOffset = 8;
inline constexpr int kWarpYCenterOffset = 9;
// The X displacements after the warp sit here, but their Y partners are at 22 and 23, behind the
// prewarp pair, so X and Y cannot be written as one run.
inline constexpr int kPostwarpXBaseDispOffset = 10;
inline constexpr int kPostwarpXFoldDispOffset = 11;
// From here to word 17 each LUT2 word directly follows its LUT1 word.
inline constexpr int kWarpLUT1IndexScaleOffset = 12;
inline constexpr int kWarpLUT2IndexScaleOffset = 13;
inline constexpr int kWarpLUT1IndexOffsetOffset = 14;
inline constexpr int kWarpLUT2IndexOffsetOffset = 15;
inline constexpr int kWarpLUT1PostScaleOffset = 16;
inline constexpr int kWarpLUT2PostScaleOffset = 17;
inline constexpr int kCordicXAspectOffset = 18;
inline constexpr int kCordicYAspectOffset = 19;
inline constexpr int kPrewarpXBaseDispOffset = 20;
inline constexpr int kPrewarpYBaseDispOffset = 21;
inline constexpr int kPostwarpYBaseDispOffset = 22;
inline constexpr int kPostwarpYFoldDispOffset = 23;
inline constexpr int kWarpLUTIndexLimitOffset = 24;
inline constexpr int kWarpPageTurnCtrlRegOffset = 28;
inline constexpr int kWarpLUT1PulseCtrlRegOffset = 29;
inline constexpr int kWarpLUT2PulseCtrlRegOffset = 30;
inline constexpr int kWarpControlRegOffset = 31;

// Blocks of one side of an engine, from the engine block: side A (Ch0) and side B (Ch1).
inline constexpr int kTransformsBaseRegisterOffsetCh0 = 256;
// The step from side A to side B differs by block: 64 words here, 4 for a crop, 32 for the warp,
// 1024 for the tables. No single offset moves a whole side.
inline constexpr int kTransformsBaseRegisterOffsetCh1 = 320;
inline constexpr int kCropPositionBaseRegisterOffsetCh0 = 384;
inline constexpr int kCropPositionBaseRegisterOffsetCh1 = 388;
inline constexpr int kCropSoftnessBaseRegisterOffsetCh0 = 392;
inline constexpr int kCropSoftnessBaseRegisterOffsetCh1 = 396;
inline constexpr int kLayerOpacityBaseRegisterOffsetCh0 = 400;
inline constexpr int kLayerOpacityBaseRegisterOffsetCh1 = 402;
inline constexpr int kFoldCropBaseRegisterOffsetCh0 = 408;
inline constexpr int kFoldCropBaseRegisterOffsetCh1 = 412;
inline constexpr int kFoldMatteBaseRegisterOffsetCh0 = 416;
inline constexpr int kFoldMatteBaseRegisterOffsetCh1 = 420;
inline constexpr int kShadowMatteBaseRegisterOffsetCh0 = 424;
inline constexpr int kShadowMatteBaseRegisterOffsetCh1 = 428;
inline constexpr int kSplitsBaseRegisterOffsetCh0 = 432;
inline constexpr int kSplitsBaseRegisterOffsetCh1 = 434;
inline constexpr int kShadowOffsetBaseRegisterOffsetCh0 = 448;
inline constexpr int kShadowOffsetBaseRegisterOffsetCh1 = 450;
inline constexpr int kShadowScaleBaseRegisterOffsetCh0 = 452;
inline constexpr int kShadowScaleBaseRegisterOffsetCh1 = 454;
// The shadow crop repeats the layout of the picture crop 96 words higher: 384 becomes 480 and the
// softness at 392 becomes 488.
inline constexpr int kShadowCropPositionBaseRegisterOffsetCh0 = 480;
inline constexpr int kShadowCropPositionBaseRegisterOffsetCh1 = 484;
inline constexpr int kShadowCropSoftnessBaseRegisterOffsetCh0 = 488;
inline constexpr int kShadowCropSoftnessBaseRegisterOffsetCh1 = 492;
inline constexpr int kWarpBaseRegisterOffsetCh0 = 512;
inline constexpr int kWarpBaseRegisterOffsetCh1 = 544;
inline constexpr int kLUTsBaseRegisterOffsetCh0 = 768;
// Side A's two tables of 512 words end exactly here, 768 + 1024 = 1792.
inline constexpr int kLUTsBaseRegisterOffsetCh1 = 1792;

// The splits positions: side A from word 436, side B from 438, in pairs four words apart.
inline constexpr int kSplitsPositionBaseRegisterOffset = 436;

// The keyers' copies of their mattes in the output-recursion window.
inline constexpr int kORFoldMatteBaseRegisterOffsetKey1 = 128;
// Keys 1 and 2 lie 4 words apart, keys 3 and 4 repeat them 64 words on, and shadow mattes add 8:
// key 4's shadow matte is at 128 + 64 + 4 + 8 = 204.
inline constexpr int kORFoldMatteBaseRegisterOffsetKey2 = 132;
inline constexpr int kORFoldMatteBaseRegisterOffsetKey3 = 192;
inline constexpr int kORFoldMatteBaseRegisterOffsetKey4 = 196;
inline constexpr int kORShadowMatteBaseRegisterOffsetKey1 = 136;
inline constexpr int kORShadowMatteBaseRegisterOffsetKey2 = 140;
inline constexpr int kORShadowMatteBaseRegisterOffsetKey3 = 200;
inline constexpr int kORShadowMatteBaseRegisterOffsetKey4 = 204;

// Where the two engines of a bank lie in its transform-engine window.
inline constexpr int kEngineBlockWords = 4096;
inline constexpr int kEnginesPerBank = 2;
// Words of the three windows that this system writes, counted from each window's start.
inline constexpr int kTEFilterWindowWords = 512;
inline constexpr int kTEOutputWindowWords = 256;
// Reaches the end of side B's tables in the second engine: 4096 + 1792 + 1024 = 6912 words. A
// block placed behind those tables would need a larger sum.
inline constexpr int kTETransformWindowWords =
    kEngineBlockWords + kLUTsBaseRegisterOffsetCh1 + 2 * kWarpLUTBlockSize;

}  // namespace mixer
