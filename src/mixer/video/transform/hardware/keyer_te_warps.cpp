// The warp unit and the splits of a transform keyer: per warp mode, the look-up tables, their scaling and
// phase, the rotation into the warp frame and the control bits.
#include "mixer/video/transform/hardware/keyer_te.h"

#include "mixer/video/keyer/matte/matte_limit.h"

#include <algorithm>
#include <cmath>

namespace mixer {

namespace {

constexpr float kTwoPiF = 6.2831855F;
// A double that holds the float's rounded value, so angles worked out in double use the same
// circle as those in float.
constexpr double kTwoPi = 6.2831855F;
constexpr float kPiF = 3.1415927F;
// Amplitude 3.5 reaches the full scale of 1.0, and 1.75 gives one half.
constexpr double kAmplitudeToPostScale = 0.2857143F;  // 2/7
constexpr double kCordicGain = 0.607259;              // the inverse gain of a CORDIC rotator
// All 16 bits set. It reads as -1 in the signed type but stands for 65535, the top of an unsigned
// register.
constexpr std::int16_t kFull = static_cast<std::int16_t>(0xFFFF);
constexpr float kMaxPositionOffset = 20.0F;
// At a wrap of 0.25 the quotient 16384 / 0.25 is 65536, one more than 16 bits hold, so wraps up to
// this value take kFull instead.
constexpr float kSphereMinWrap = 0.25F;
constexpr std::uint16_t kLut1Random = 0x4000;
constexpr std::uint16_t kLut2Random = 0x8000;

// Settings for one of the two look-up tables. The defaults describe an unused table: its registers
// get zeros and its stored image is left as it was.
struct LUTTable
{
    const TWaveTable* table = nullptr;
    std::int16_t indexScale = 0;
    std::int16_t indexOffset = 0;
    std::int16_t postScale = 0;
    bool enabled = false;
    bool special = false;  // LUT1: generate the random square wave; LUT2: negate the table
};

// The pulse control of one table. The count is the number of cycles less one, and phaseHigh
// carries the whole cycles that do not fit the index offset.
struct Burst
{
    bool on = false;
    int count = 0;
    std::uint8_t phaseHigh = 0;
};

// A negative aspect shrinks the horizontal scale, down to 0.25 at -1. Zero and positive values
// leave it at 1, so at most one of the two scales is reduced.
double cordicHScale(double aspect)
{
    return aspect < 0 ? 1 + 0.75 * aspect : 1.0;
}

// The mirror case for positive aspects: 1 gives 0.25, 0.5 gives 0.625.
double cordicVScale(double aspect)
{
    return aspect > 0 ? 1 - 0.75 * aspect : 1.0;
}

float ffrac(float x)
{
    // fmod keeps the sign of its argument, so -0.25 stays -0.25 and needs the added 1 to become
    // 0.75. Phases that run backwards thus still land between 0 and 1.
    float fraction = std::fmod(x, 1.0F);
    if (fraction < 0) {
        fraction += 1.0F;
    }
    return fraction;
}

float interpolateLinear(float from, float to, float t)
{
    return from * (1.0F - t) + to * t;
}

// Maps an amplitude to an unsigned 16-bit fraction: 1.75 becomes 32768, stored with the sign bit
// set. Without the cap, 3.5 would give 65536, whose low 16 bits are 0, and full amplitude would
// vanish.
std::int16_t PostScaleFromAmplitude(float amplitude)
{
    const double a = amplitude * kAmplitudeToPostScale;
    return a >= 1.0 ? kFull : static_cast<std::int16_t>(TruncSat(a * 65536.0));
}

// A phase value becomes the index offset and the high byte of the burst's phase.
void SplitPhase(std::int64_t value, int pattern, bool keepHigh, std::int16_t& offset, Burst& burst)
{
    // Negative phases wrap as two's complement, which keeps the position within the cycle right:
    // -8192, a quarter cycle back, yields the offset 24576, three quarters forward.
    auto bits = static_cast<std::uint32_t>(value);
    // For the random pattern one pass of the index spans 128 phase units, so the value is divided
    // by 128 before it is split.
    if (pattern == kWavePatternRandom) {
        bits >>= 7;
    }
    // The low 15 bits are the fraction of a cycle and the next 8 are whole cycles. A phase of 1.25
    // is 40960, which splits into offset 8192 and high byte 1.
    offset = static_cast<std::int16_t>(bits & 0x7FFF);
    burst.phaseHigh = keepHigh ? static_cast<std::uint8_t>(bits >> 15 & 0xFF) : 0;
}

// Fixed-point phase with 32768 steps to the cycle, the form SplitPhase expects.
std::int64_t Phase(float value)
{
    return TruncSat(32768.0F * value);
}

// The cycles of a burst across the screen plus its count, and where the burst starts.
float burstInterval(float frequency, double distance, int count)
{
    // Frequency 2 over distance 3 with a count of 4 gives 10 cycles, enough for the burst to enter
    // on one side and leave on the other.
    return static_cast<float>(frequency * distance + count);
}

float burstOffset(int count, float interval)
{
    // With count 4 and interval 10 the burst starts at 7, and one interval later it has reached
    // -3.
    return (static_cast<float>(count) + interval) / 2;
}

}  // namespace

// Everything the table setup produces. It is filled before the other controls are worked out,
// because the page fold needs pageRadius from it.
struct cKeyerTE::LUTInfo
{
    LUTTable lut1;
    LUTTable lut2;
    int randomCount = 0;
    float randomness = 0.0F;
    std::int16_t indexLimit = 0;
    double pageRadius = 0.0;
    std::uint16_t control = 0;
};

// Kept apart from LUTInfo because these values go into the pulse control registers.
struct cKeyerTE::BurstControlInfo
{
    Burst lut1;
    Burst lut2;
};

// Centres, page displacements, fold colour and mode bits. Modes that leave a field alone rely on
// the zero defaults, which are written to the registers as they are.
struct cKeyerTE::OtherWarpControlInfo
{
    std::uint16_t control = 0;
    double xCenter = 0.0;
    double yCenter = 0.0;
    double postwarpXBase = 0.0;
    double prewarpXBase = 0.0;
    double postwarpXFold = 0.0;
    float frontOpacity = 1.0F;
    float backOpacity = 0.0F;
    std::int16_t foldY = 0;
    std::int16_t foldCb = 0;
    std::int16_t foldCr = 0;
};

// Row by row, 2 by 2. The identity default stands for warp modes that
// setRotationMatricesFromPacket does not know.
struct cKeyerTE::RotationMatrices
{
    std::array<float, 4> forward{1, 0, 0, 1};
    std::array<float, 4> inverse{1, 0, 0, 1};
};

// Turns the packet into register images in a fixed order: limits, phase reset, split sizes,
// tables, other controls, then the mapping steps. The limits are applied to the caller's packet
// itself, so it may come back changed.
void cKeyerTE::doWarpsCalcs(CTELL& d)
{
    CTEWarps& warps = d.mWarps;
    limitPacketValues(warps);
    // Must come before the table setup, which adds to the accumulators. A new mode would otherwise
    // start from the phase of the previous one.
    forgetPhaseCalcsOnWarpChange(warps.mWarpMode);
    RotationMatrices rotMatrix;
    setRotationMatricesFromPacket(warps, rotMatrix);
    // The burst calculations read these two sizes from the shared state, so they have to be
    // current before setLUTControlsFromPacket runs.
    persistentPhaseControlInfo.extraWidth = extraSplitsWidthGet(warps.mSplits);
    persistentPhaseControlInfo.extraHeight = extraSplitsHeightGet(warps.mSplits);
    LUTInfo lutInfo;
    BurstControlInfo burstControlInfo;
    float cordicAspectValues[2]{0.0F, 0.0F};
    OtherWarpControlInfo otherWarpControlInfo;
    setLUTControlsFromPacket(warps, lutInfo, burstControlInfo, cordicAspectValues);
    // Comes after the table setup because the page fold displacement is computed from
    // lutInfo.pageRadius.
    setOtherWarpControlsFromPacket(warps, lutInfo, otherWarpControlInfo);
    mapOpacitiesToHardware(otherWarpControlInfo);
    mapFoldMatteToHardware(otherWarpControlInfo);
    // Has to run before mapWarpsToHardware, which clears the image from the warp centre onwards.
    // The matrix words must lie below that point to survive.
    mapRotationMatricesToHardware(rotMatrix);
    mapWarpsToHardware(lutInfo, burstControlInfo, cordicAspectValues, otherWarpControlInfo);
    mapLUTToHardware(lutInfo);
}

void cKeyerTE::cKeyerTEWarpsInit()
{
    forgetPhaseCalcs();
    mLastWarpMode = 0;
}

void cKeyerTE::forgetPhaseCalcs()
{
    forgetHPhaseCalcs();
    forgetVPhaseCalcs();
}

// Accumulator A also serves the ripple and the slits. Sharing works because one warp mode is
// active at a time and a change of mode clears both accumulators.
void cKeyerTE::forgetHPhaseCalcs()
{
    persistentPhaseControlInfo.accumulatorA = 0.0F;
}

void cKeyerTE::forgetRPhaseCalcs()
{
    persistentPhaseControlInfo.accumulatorA = 0.0F;
}

// Accumulator B belongs to the horizontal wave of the modulation modes, which can run beside the
// vertical wave on A.
void cKeyerTE::forgetVPhaseCalcs()
{
    persistentPhaseControlInfo.accumulatorB = 0.0F;
}

// Separations count only while the splits are on. They widen the picture, so a burst has farther
// to travel.
double cKeyerTE::extraSplitsWidthGet(const CTESplitsLL& splits)
{
    return splits.mOn ? splits.mRightSep + splits.mLeftSep : 0.0;
}

double cKeyerTE::extraSplitsHeightGet(const CTESplitsLL& splits)
{
    return splits.mOn ? splits.mTopSep + splits.mBottomSep : 0.0;
}

// The page opacities have no register on this hardware.
void cKeyerTE::mapOpacitiesToHardware(const OtherWarpControlInfo& /*other*/) {}

// The register order is Cb, Cr, Y and a zero word. The image is written for all modes, so leaving
// a page turn resets the matte to zeros.
void cKeyerTE::mapFoldMatteToHardware(const OtherWarpControlInfo& other)
{
    mFoldMatteImage = {other.foldCb, other.foldCr, other.foldY, 0};
}

// Works on the packet in place so that the later steps see the same limited values. Modes without
// a case pass through untouched.
void cKeyerTE::limitPacketValues(CTEWarps& warps) const
{
    switch (warps.mWarpMode) {
    case kWarpPageTurn1:
    case kWarpPageTurn2:
        // The radius becomes a divisor in the index scale, so its lower limit matters as much as
        // the upper one.
        warps.mPage.mRadius = std::clamp(warps.mPage.mRadius, kMinPageRadius, kMaxPageRadius);
        warps.mPage.mOffset = std::clamp(warps.mPage.mOffset, kMinPageOffset, kMaxPageOffset);
        warps.mPage.mFrontOpacity = std::clamp(warps.mPage.mFrontOpacity, kMinPageOpacity, kMaxPageOpacity);
        warps.mPage.mBackOpacity = std::clamp(warps.mPage.mBackOpacity, kMinPageOpacity, kMaxPageOpacity);
        break;
    case kWarpModulation3:
        // Takes the sign out of the frequency, which feeds both the index scale and the burst
        // interval. The direction of motion comes from the phase speed instead.
        warps.mModHor.mFrequency = std::fabs(warps.mModHor.mFrequency);
        warps.mModVert.mFrequency = std::fabs(warps.mModVert.mFrequency);
        warps.mModHor.mAmplitude = std::min(warps.mModHor.mAmplitude, kMaxHorAmp);
        warps.mModVert.mAmplitude = std::min(warps.mModVert.mAmplitude, kMaxVertAmp);
        break;
    case kWarpModulation4:
        warps.mModHor.mFrequency = std::fabs(warps.mModHor.mFrequency);
        warps.mModVert.mFrequency = std::fabs(warps.mModVert.mFrequency);
        break;
    case kWarpRipple:
        warps.mRipple.mFrequency = std::fabs(warps.mRipple.mFrequency);
        break;
    case kWarpSlits:
        warps.mSlits.mFrequency = std::fabs(warps.mSlits.mFrequency);
        warps.mSlits.mNumber = std::fabs(warps.mSlits.mNumber);
        warps.mSlits.mPosOffset = std::min(warps.mSlits.mPosOffset, kMaxPositionOffset);
        break;
    default:
        break;
    }
}

// Packets that repeat the mode keep the accumulators, which lets a running wave go on smoothly
// from one call to the next.
void cKeyerTE::forgetPhaseCalcsOnWarpChange(std::uint16_t mode)
{
    if (mode != mLastWarpMode) {
        forgetPhaseCalcs();
    }
    mLastWarpMode = mode;
}

// Angles are in turns, so 0.25 is a right angle. It gives forward {0, -k2, 1, 0} and inverse {0,
// 1, -k1, 0}; the two undo each other when k1 * k2 is 1.
void cKeyerTE::setRotationMatricesFromPacket(const CTEWarps& warps, RotationMatrices& rotation) const
{
    float angle = 0.0F;
    switch (warps.mWarpMode) {
    case kWarpPageTurn1:
    case kWarpPageTurn2:
        angle = warps.mPage.mAngle;
        break;
    case kWarpModulation3:
    case kWarpModulation4:
        angle = warps.mModHor.mAngle;
        break;
    case kWarpRipple:
        angle = warps.mRipple.mAngle;
        break;
    case kWarpSlits:
        angle = warps.mSlits.mAngle;
        break;
    // The sphere has no angle but still needs k1 and k2 in its matrices, so it goes on with angle
    // 0 instead of returning with the plain identity.
    case kWarpSphere:
        break;
    default:
        return;
    }
    const float c = std::cos(kTwoPiF * angle);
    const float s = std::sin(kTwoPiF * angle);
    const double k1 = mFactors.k1;
    const double k2 = mFactors.k2;
    rotation.forward = {c, static_cast<float>(-s * k2), s, static_cast<float>(c * k2)};
    rotation.inverse = {c, s, static_cast<float>(-s * k1), static_cast<float>(c * k1)};
}

// Page turns and the sphere are set up here because they use fixed tables and no phase. The
// periodic warps go to their own methods. Unknown modes leave both tables disabled.
void cKeyerTE::setLUTControlsFromPacket(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst,
                                        float (&cordic)[2])
{
    const double sx = mFactors.sx;
    switch (warps.mWarpMode) {
    case kWarpPageTurn1:
    case kWarpPageTurn2:
    case kWarpSphere: {
        const bool page = warps.mWarpMode != kWarpSphere;
        const float size = page ? warps.mPage.mRadius : warps.mSphere.mSize;
        // The index scale is inverse to the size: a scaled size of 64 gives 128, from which the
        // index limit becomes 32 * 8192 / 128 = 2048.
        const std::int16_t q = Trunc16(8192.0 / (size * sx));
        lut.lut1.table = lut.lut2.table = WaveTable(page ? 8 : 9);
        lut.lut1.enabled = lut.lut2.enabled = true;
        lut.lut1.indexScale = lut.lut2.indexScale = q;
        // A size that the scale turns to nothing reaches the end of the tables at once.
        const std::int16_t limit = q == 0 ? kFull : Trunc16(std::min(32.0 * 8192.0 / q, 65535.0));
        lut.indexLimit = limit;
        // Computed back from the 16-bit scale and not taken from the packet, so the fold position
        // agrees with the scale that is really in use. A scale of 128 gives 64.
        lut.pageRadius = q == 0 ? 0.0 : 8192.0 / q;
        if (page) {
            // Here the post scale undoes the index scale. The return leaves the aspect values at
            // zero, as page turns do not set them.
            lut.lut1.postScale = lut.lut2.postScale = q == 0 ? kFull : Trunc16(32.0 * 8192.0 / q);
            return;
        }
        const CTEWarpsSphere& sphere = warps.mSphere;
        // Table 1 takes the vertical wrap and table 2 the horizontal one. A wrap of 1 gives 16384,
        // and a smaller wrap gives a larger scale until kFull takes over.
        lut.lut1.postScale = sphere.mVertWrap > kSphereMinWrap ? Trunc16(16384.0F / sphere.mVertWrap) : kFull;
        lut.lut2.postScale = sphere.mHorWrap > kSphereMinWrap ? Trunc16(16384.0F / sphere.mHorWrap) : kFull;
        calculateCordicAspect(sphere.mAspect, cordic);
        return;
    }
    case kWarpModulation3:
    case kWarpModulation4:
        setModulationLUTs(warps, lut, burst);
        return;
    case kWarpRipple:
        setRippleLUTs(warps, lut, burst, cordic);
        return;
    case kWarpSlits:
        setSlitsLUTs(warps, lut, burst);
        return;
    default:
        return;
    }
}

// Table 1 carries the vertical wave with accumulator A, table 2 the horizontal wave with
// accumulator B. Each wave has four phase cases: at rest or running, endless or limited to a
// burst.
void cKeyerTE::setModulationLUTs(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst)
{
    const CTEWarpsModHor& hor = warps.mModHor;
    const CTEWarpsModVert& vert = warps.mModVert;
    const double sx = mFactors.sx;
    const double ix = mFactors.ix;
    const std::uint16_t vertMode = vert.mFollowsHor ? hor.mMode : vert.mMode;
    // Mode 0 means no modulation on that axis. A zero amplitude brings the post scale to 0 while
    // the rest of the setup goes on as usual.
    const float horAmplitude = hor.mMode != 0 ? hor.mAmplitude : 0.0F;
    const float vertAmplitude = vertMode != 0 ? vert.mAmplitude : 0.0F;
    const int vertPattern = vert.mWave.mPattern;
    const int horPattern = hor.mWave.mPattern;

    lut.lut1.table = WaveTable(vertPattern);
    lut.lut2.table = WaveTable(horPattern);
    // A pattern without a table disables the look-up, so mapLUTToHardware keeps the earlier image
    // and does not follow a null pointer.
    lut.lut1.enabled = lut.lut1.table != nullptr;
    lut.lut2.enabled = lut.lut2.table != nullptr;
    // In this mode the horizontal table is loaded with its sign reversed.
    lut.lut2.special = warps.mWarpMode == kWarpModulation3;
    lut.lut1.indexScale = Trunc16(vert.mFrequency * ix * 8192.0);
    lut.lut2.indexScale = Trunc16(hor.mFrequency * ix * 8192.0);
    lut.control = static_cast<std::uint16_t>((vertPattern == kWavePatternRandom ? kLut1Random : 0) |
                                             (horPattern == kWavePatternRandom ? kLut2Random : 0));

    {
        const float base = vert.mPhase + (vert.mWave.mCycleLimit ? vert.mWave.mCycleCount : 0);
        std::int64_t value = 0;
        bool keepHigh = true;
        if (vert.mPhaseRuns == 0) {
            // At rest the phase comes from the packet alone. Clearing the accumulator here also
            // makes a later run start from that phase.
            forgetHPhaseCalcs();
            if (!vert.mWave.mCycleLimit) {
                // A phase of 0.25 becomes -8192 and, for a pattern other than random, the offset
                // 24576. Whole cycles mean nothing to an endless wave, so the high byte is
                // dropped.
                value = TruncSat(-base * 32768.0F);
                keepHigh = false;
            } else {
                // Uses the running calculation with speed 0: the accumulator has just been cleared
                // and stays at 0, so the phase alone places the burst.
                burst.lut1 = {true, vert.mWave.mCycleCount - 1, 0};
                value = Phase(
                    calcHPhaseFromSpeed(base, 0.0F, vert.mFrequency, vert.mWave.mCycleCount, hor.mAngle));
            }
        } else if (!vert.mWave.mCycleLimit) {
            // The endless wave takes the negated speed and the burst the plain one, because a
            // burst's result falls as its accumulator rises.
            value = Phase(calcHWfrmPhaseFromSpeed(vert.mPhase, -vert.mPhaseSpeed, vert.mFrequency));
        } else {
            burst.lut1 = {true, vert.mWave.mCycleCount - 1, 0};
            value = Phase(calcHPhaseFromSpeed(base, vert.mPhaseSpeed, vert.mFrequency, vert.mWave.mCycleCount,
                                              hor.mAngle));
        }
        SplitPhase(value, vertPattern, keepHigh, lut.lut1.indexOffset, burst.lut1);
    }
    {
        // Signs are the reverse of the vertical wave throughout: the phase and count are negated
        // here, and so is the speed for a burst, while the endless wave takes it unchanged.
        const float base = -hor.mPhase - (hor.mWave.mCycleLimit ? hor.mWave.mCycleCount : 0);
        std::int64_t value = 0;
        bool keepHigh = true;
        if (hor.mPhaseRuns == 0) {
            forgetVPhaseCalcs();
            if (!hor.mWave.mCycleLimit) {
                // The base is already negative, so a phase of 0.25 comes out as +8192.
                value = TruncSat(-base * 32768.0F);
                keepHigh = false;
            } else {
                burst.lut2 = {true, hor.mWave.mCycleCount - 1, 0};
                value =
                    Phase(calcVPhaseFromSpeed(base, 0.0F, hor.mFrequency, hor.mWave.mCycleCount, hor.mAngle));
            }
        } else if (!hor.mWave.mCycleLimit) {
            value = Phase(calcVWfrmPhaseFromSpeed(hor.mPhase, hor.mPhaseSpeed, hor.mFrequency));
        } else {
            burst.lut2 = {true, hor.mWave.mCycleCount - 1, 0};
            value = Phase(calcVPhaseFromSpeed(base, -hor.mPhaseSpeed, hor.mFrequency, hor.mWave.mCycleCount,
                                              hor.mAngle));
        }
        SplitPhase(value, horPattern, keepHigh, lut.lut2.indexOffset, burst.lut2);
    }
    // In mode 1 the amplitude is a distance that follows the picture scale sx, with 32 steps to
    // the unit. Other modes use a fraction of full scale. Table 2 below follows the same rule.
    lut.lut1.postScale =
        vertMode == 1 ? Trunc16(vertAmplitude * sx * 32.0) : PostScaleFromAmplitude(vertAmplitude);
    lut.lut2.postScale =
        hor.mMode == 1 ? Trunc16(horAmplitude * sx * 32.0) : PostScaleFromAmplitude(horAmplitude);
}

// Both tables share one pattern, frequency and phase. The phase is worked out once for table 1 and
// copied, so accumulator A advances just once per call.
void cKeyerTE::setRippleLUTs(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst, float (&cordic)[2])
{
    const CTEWarpsRipple& ripple = warps.mRipple;
    const int pattern = ripple.mWave.mPattern;
    lut.lut1.table = lut.lut2.table = WaveTable(pattern);
    lut.lut1.enabled = lut.lut2.enabled = lut.lut1.table != nullptr;
    lut.lut1.indexScale = lut.lut2.indexScale = Trunc16(ripple.mFrequency * mFactors.ix * 8192.0);
    if (pattern == kWavePatternRandom) {
        lut.control = kLut1Random | kLut2Random;
    }
    if (ripple.mPhaseRuns == 0) {
        forgetRPhaseCalcs();
        if (!ripple.mWave.mCycleLimit) {
            // This path does not go through SplitPhase, so the division by 128 for the random
            // pattern has to be done here.
            const float phase = pattern == kWavePatternRandom ? ripple.mPhase / 128.0F : ripple.mPhase;
            // Taking the fraction first keeps the product within 16 bits: a phase of 2.25 gives
            // -8192.
            lut.lut1.indexOffset = Trunc16(-std::fmod(phase, 1.0F) * 32768.0F);
            burst.lut1.phaseHigh = 0;
        } else {
            burst.lut1 = {true, ripple.mWave.mCycleCount - 1, 0};
            const std::int64_t value = Phase(calcRPhaseFromSpeed(ripple.mPhase, 0.0F, ripple.mFrequency,
                                                                 ripple.mWave.mCycleCount, ripple));
            SplitPhase(value, pattern, true, lut.lut1.indexOffset, burst.lut1);
        }
    } else if (!ripple.mWave.mCycleLimit) {
        SplitPhase(Phase(calcRWfrmPhaseFromSpeed(ripple.mPhase, -ripple.mPhaseSpeed, ripple.mFrequency)),
                   pattern, true, lut.lut1.indexOffset, burst.lut1);
    } else {
        burst.lut1 = {true, ripple.mWave.mCycleCount - 1, 0};
        const std::int64_t value = Phase(calcRPhaseFromSpeed(
            ripple.mPhase, ripple.mPhaseSpeed, ripple.mFrequency, ripple.mWave.mCycleCount, ripple));
        SplitPhase(value, pattern, true, lut.lut1.indexOffset, burst.lut1);
    }
    // The copies have to follow all the phase cases, as each of them fills in table 1 only.
    lut.lut2.indexOffset = lut.lut1.indexOffset;
    burst.lut2 = burst.lut1;
    lut.lut1.postScale = lut.lut2.postScale = PostScaleFromAmplitude(ripple.mAmplitude);
    calculateCordicAspect(ripple.mAspect, cordic);
}

// Table 1 holds the generated square wave that places the slits, table 2 the wave that modulates
// them. The moving phase belongs to table 2, though it uses accumulator A.
void cKeyerTE::setSlitsLUTs(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst)
{
    const CTEWarpsSlits& slits = warps.mSlits;
    const double sx = mFactors.sx;
    const double ix = mFactors.ix;
    const int pattern = slits.mWave.mPattern;
    lut.lut1.enabled = true;
    // No table pointer is set for table 1. This flag makes mapLUTToHardware generate the contents
    // from randomCount and randomness.
    lut.lut1.special = true;
    lut.randomCount = Trunc16(slits.mNumber);
    lut.randomness = slits.mRandomness;
    // The scale depends on the picture alone and not on the frequency, since the number of slits
    // is already built into the generated table.
    lut.lut1.indexScale = Trunc16(ix / 16.0 * 8192.0);
    lut.lut1.indexOffset = Trunc16(slits.mPosPhase * 32768.0F);
    lut.lut2.table = WaveTable(pattern);
    lut.lut2.enabled = lut.lut2.table != nullptr;
    lut.lut2.indexScale = Trunc16(slits.mFrequency * ix * 8192.0);
    if (pattern == kWavePatternRandom) {
        lut.control = kLut2Random;
    }
    const float base = slits.mModPhase + (slits.mWave.mCycleLimit ? slits.mWave.mCycleCount : 0);
    if (slits.mPhaseRuns == 0) {
        forgetHPhaseCalcs();
        if (!slits.mWave.mCycleLimit) {
            lut.lut2.indexOffset = Trunc16(-std::fmod(slits.mModPhase, 1.0F) * 32768.0F);
            burst.lut2.phaseHigh = 0;
        } else {
            burst.lut2 = {true, slits.mWave.mCycleCount - 1, 0};
            const std::int64_t value = Phase(
                calcHPhaseFromSpeed(base, 0.0F, slits.mFrequency, slits.mWave.mCycleCount, slits.mAngle));
            SplitPhase(value, pattern, true, lut.lut2.indexOffset, burst.lut2);
        }
    } else if (!slits.mWave.mCycleLimit) {
        SplitPhase(Phase(calcHWfrmPhaseFromSpeed(slits.mModPhase, -slits.mPhaseSpeed, slits.mFrequency)),
                   pattern, true, lut.lut2.indexOffset, burst.lut2);
    } else {
        burst.lut2 = {true, slits.mWave.mCycleCount - 1, 0};
        const std::int64_t value = Phase(calcHPhaseFromSpeed(base, slits.mPhaseSpeed, slits.mFrequency,
                                                             slits.mWave.mCycleCount, slits.mAngle));
        SplitPhase(value, pattern, true, lut.lut2.indexOffset, burst.lut2);
    }
    // The modulation amplitude is added to the position offset here and appears alone in table 2.
    // With offset 2 and amplitude 1 the scales are 96 * sx and 32 * sx.
    lut.lut1.postScale = Trunc16((slits.mPosOffset + slits.mModAmplitude) * sx * 32.0);
    lut.lut2.postScale = Trunc16(slits.mModAmplitude * sx * 32.0);
}

// Builds the mode bits together with the centres and displacements that go with them. Centres are
// negated positions, in picture units scaled by sx and sy.
void cKeyerTE::setOtherWarpControlsFromPacket(const CTEWarps& warps, const LUTInfo& lut,
                                              OtherWarpControlInfo& other)
{
    const double sx = mFactors.sx;
    const double sy = mFactors.sy;
    std::uint16_t bits = 0;
    switch (warps.mWarpMode) {
    case kWarpPageTurn1:
    case kWarpPageTurn2: {
        const CTEWarpsPage& page = warps.mPage;
        // Side 1 alone sets no bit, side 2 sets 0x0400. Any other value shows both: 0x0200, joined
        // by 0x0400 when the direction is 0.
        if (page.mShowSides == 2) {
            bits |= 0x0400;
        } else if (page.mShowSides != 1) {
            bits |= 0x0200;
            if (page.mDirection == 0) {
                bits |= 0x0400;
            }
        }
        if (page.mBackIsMatte) {
            bits |= 0x0100;
        }
        if (page.mHorSplitAxisOn) {
            bits |= 0x0080;
            // A horizontal axis is placed by its height, so it sets the vertical centre. The
            // vertical axis below sets the horizontal one.
            other.yCenter = -(page.mSplitAxisVertPos * sy);
        }
        if (page.mVertSplitAxisOn) {
            bits |= 0x0040;
            other.xCenter = -(page.mSplitAxisHorPos * sx);
        }
        bits |= warps.mWarpMode == kWarpPageTurn1 ? 0x0020 : 0x0028;
        bits |= 0x0004;
        // Cut to 16 bits once and then used with both signs, so the displacements before and after
        // the warp cancel exactly.
        const std::int16_t displacement = Trunc16(page.mOffset * sx);
        other.postwarpXBase = displacement;
        other.prewarpXBase = -displacement;
        // Half the circumference of the roll is added to the displacement. Radius 64 adds about
        // 201, so a displacement of 10 puts the fold near 211.
        other.postwarpXFold = static_cast<std::int16_t>(displacement + TruncSat(lut.pageRadius * kPiF));
        if (page.mShowSides == 1) {
            other.frontOpacity = page.mFrontOpacity;
            other.backOpacity = 0.0F;
        } else if (page.mShowSides == 2) {
            other.frontOpacity = 0.0F;
            other.backOpacity = page.mBackOpacity;
        } else {
            other.frontOpacity = page.mFrontOpacity;
            other.backOpacity = page.mBackOpacity;
        }
        YUVcomponents matte;
        bsh2yuv(matte, page.mBack.mBright, page.mBack.mSat, page.mBack.mHue);
        other.foldY = static_cast<std::int16_t>(matte.Y);
        other.foldCb = static_cast<std::int16_t>(matte.U);
        other.foldCr = static_cast<std::int16_t>(matte.V);
        // The register image takes the colour without its bias, so this has to follow the
        // conversion and the narrowing to 16 bits.
        removeMatteBias(other.foldY, other.foldCb, other.foldCr);
        break;
    }
    case kWarpModulation3:
    case kWarpModulation4: {
        const CTEWarpsModHor& hor = warps.mModHor;
        const CTEWarpsModVert& vert = warps.mModVert;
        // The same choice as in setModulationLUTs, and the two must agree: the post scale there
        // and the mode bit here have to describe the same kind of modulation.
        const std::uint16_t vertMode = vert.mFollowsHor ? hor.mMode : vert.mMode;
        if (hor.mWave.mPlusOnly) {
            bits |= 0x2000;
        }
        if (vert.mWave.mPlusOnly) {
            bits |= 0x1000;
        }
        if (vertMode == 1) {
            bits |= 0x0008;
        } else {
            // Modes other than 1 work about a centre, so they set one along with their bit. In
            // mode 1 the centre stays 0.
            bits |= 0x0010;
            other.yCenter = -(hor.mCenterY * sy);
        }
        if (hor.mMode == 1) {
            bits |= 0x0001;
        } else {
            bits |= 0x0002;
            other.xCenter = -(hor.mCenterX * sx);
        }
        break;
    }
    case kWarpRipple:
        if (warps.mRipple.mWave.mPlusOnly) {
            // Both tables hold the same ripple wave, so the plus-only bits for both are set
            // together.
            bits |= 0x1000 | 0x2000;
        }
        // Joins 0x0010 and 0x0002, the bits that modulation sets for its two centred axes.
        bits |= 0x0012;
        other.xCenter = -(warps.mRipple.mHorPos * sx);
        other.yCenter = -(warps.mRipple.mVertPos * sy);
        break;
    case kWarpSlits:
        if (warps.mSlits.mWave.mPlusOnly) {
            bits |= 0x2000;
        }
        bits |= 0x0808;
        break;
    case kWarpSphere:
        bits |= 0x0036;
        other.xCenter = -(warps.mSphere.mHorPos * sx);
        other.yCenter = -(warps.mSphere.mVertPos * sy);
        break;
    default:
        break;
    }
    other.control = bits;
}

// Fixed point with 16384 for 1.0, so a signed word reaches from -2 to just under 2. The identity
// is written as 16384, 0, 0, 16384.
void cKeyerTE::mapRotationMatricesToHardware(const RotationMatrices& rotation)
{
    for (int i = 0; i < 4; ++i) {
        mWarpImage[static_cast<std::size_t>(kWarpR00Offset + i)] =
            Trunc16(16384.0F * rotation.forward[static_cast<std::size_t>(i)]);
        mWarpImage[static_cast<std::size_t>(kWarpIR00Offset + i)] =
            Trunc16(16384.0F * rotation.inverse[static_cast<std::size_t>(i)]);
    }
}

void cKeyerTE::mapWarpsToHardware(const LUTInfo& lut, const BurstControlInfo& burst, const float (&cordic)[2],
                                  const OtherWarpControlInfo& other)
{
    std::array<std::int16_t, 32>& w = mWarpImage;
    // Clears the words that the assignments below do not set, so nothing remains from the previous
    // warp.
    std::fill(w.begin() + kWarpXCenterOffset, w.end(), static_cast<std::int16_t>(0));
    // Positions carry four fractional bits: 10.5 is written as 168.
    w[kWarpXCenterOffset] = Trunc16(16 * other.xCenter);
    w[kWarpYCenterOffset] = Trunc16(16 * other.yCenter);
    w[kPostwarpXBaseDispOffset] = Trunc16(16 * other.postwarpXBase);
    w[kPostwarpXFoldDispOffset] = Trunc16(16 * other.postwarpXFold);
    w[kPrewarpXBaseDispOffset] = Trunc16(16 * other.prewarpXBase);
    w[kWarpLUT1IndexScaleOffset] = lut.lut1.indexScale;
    w[kWarpLUT2IndexScaleOffset] = lut.lut2.indexScale;
    w[kWarpLUT1IndexOffsetOffset] = lut.lut1.indexOffset;
    w[kWarpLUT2IndexOffsetOffset] = lut.lut2.indexOffset;
    w[kWarpLUT1PostScaleOffset] = lut.lut1.postScale;
    w[kWarpLUT2PostScaleOffset] = lut.lut2.postScale;
    w[kWarpLUTIndexLimitOffset] = lut.indexLimit;
    // The aspect values use 32768 for 1.0. The neutral 0.607259 comes out at about 19898.
    w[kCordicXAspectOffset] = Trunc16(32768.0F * cordic[0]);
    w[kCordicYAspectOffset] = Trunc16(32768.0F * cordic[1]);
    // Packs the on flag into bit 15, the count into bits 8 to 14 and the high phase into the low
    // byte. Count 3 with phase 5 and the flag on gives 0x8305.
    const auto pulse = [](const Burst& b) {
        return static_cast<std::int16_t>(b.phaseHigh | (b.count & 0x7F) << 8 | (b.on ? 0x8000 : 0));
    };
    w[kWarpLUT1PulseCtrlRegOffset] = pulse(burst.lut1);
    w[kWarpLUT2PulseCtrlRegOffset] = pulse(burst.lut2);
    // The halves cannot collide: the table setup uses bits 14 and 15, and the mode bits stay below
    // them.
    w[kWarpControlRegOffset] = static_cast<std::int16_t>(lut.control | other.control);
}

// A disabled table keeps its previous image, while its scales and offsets have already been
// replaced.
void cKeyerTE::mapLUTToHardware(const LUTInfo& lut)
{
    if (lut.lut1.enabled) {
        if (lut.lut1.special) {
            generateRandomLUT(lut.randomCount, lut.randomness);
        } else if (lut.lut1.table != nullptr) {
            mLUT1Image = *lut.lut1.table;
        }
    }
    if (lut.lut2.enabled && lut.lut2.table != nullptr) {
        mLUT2Image = *lut.lut2.table;
        if (lut.lut2.special) {
            // Negates the keyer's own copy, so the shared wave table stays intact for other uses.
            // The cast brings the result back from int to 16 bits.
            for (std::int16_t& word : mLUT2Image) {
                word = static_cast<std::int16_t>(-word);
            }
        }
    }
}

// Fills the first 256 entries with alternating runs of -16384 and +16384. Randomness blends the
// run lengths from even to fully random. Without a positive count the image stays as it is, which
// also avoids a division by zero.
void cKeyerTE::generateRandomLUT(int count, float randomness)
{
    if (count <= 0) {
        return;
    }
    const TWaveTable& random = *WaveTable(kWavePatternRandom);
    // Each slit needs a low and a high run, so a count of 4 gives eight runs of 32 entries. Counts
    // above 128 give a step of 0, which the loop below tolerates.
    const int step = 256 / (2 * count);
    int level = 16384;
    int entry = 0;
    std::size_t j = 0;
    while (entry < 256) {
        // The sample is shifted up by 16384 and scaled by the step. With step 32 a sample of 0
        // gives 33 and one of 16384 gives 65.
        const int b = ((random[j % 256] + 16384) % 65536 * step >> 14) + 1;
        // Randomness 0 gives the plain step and 1 the random length. At 0.5, a step of 32 and a
        // random length of 65 make a run of 48.
        const auto run = static_cast<int>(TruncSat((1.0F - randomness) * step + randomness * b));
        ++j;
        level = -level;
        int written = 0;
        // Writes at least one entry even for a run of 0, so the outer loop always gets on. The
        // second test stops the last run at entry 256.
        do {
            mLUT1Image[static_cast<std::size_t>(entry++)] = static_cast<std::int16_t>(level);
            ++written;
        } while (written < run && entry < 256);
    }
    std::fill(mLUT1Image.begin() + 256, mLUT1Image.end(), static_cast<std::int16_t>(0));
}

// The part of a cycle covered in one field: speed 2 at frequency 3 moves by 6 times the field
// period.
float cKeyerTE::calcPhaseIncFromSpeed(float speed, float frequency) const
{
    return static_cast<float>(speed * frequency * static_cast<float>(mFactors.fieldPeriod));
}

// Each call advances the shared accumulator, so it must be made once per field. A second call
// would double the speed.
float cKeyerTE::calcHWfrmPhaseFromSpeed(float phase, float speed, float frequency)
{
    persistentPhaseControlInfo.accumulatorA += calcPhaseIncFromSpeed(speed, frequency);
    return persistentPhaseControlInfo.accumulatorA + phase;
}

float cKeyerTE::calcRWfrmPhaseFromSpeed(float phase, float speed, float frequency)
{
    return calcHWfrmPhaseFromSpeed(phase, speed, frequency);
}

float cKeyerTE::calcVWfrmPhaseFromSpeed(float phase, float speed, float frequency)
{
    persistentPhaseControlInfo.accumulatorB += calcPhaseIncFromSpeed(speed, frequency);
    return persistentPhaseControlInfo.accumulatorB + phase;
}

// The gain is multiplied in beforehand to cancel the growth in the rotator. Aspect 0 gives
// 0.607259 on both axes, and aspect 1 reduces the vertical value to about 0.152.
void cKeyerTE::calculateCordicAspect(float aspect, float (&cordic)[2])
{
    cordic[0] = static_cast<float>(cordicHScale(aspect) * kCordicGain);
    cordic[1] = static_cast<float>(cordicVScale(aspect) * kCordicGain);
}

// The extent of the picture, splits included, along the given direction. For 8 by 6 the half
// diagonal is 5; angle 0 gives 2 * 5 * 0.8 = 8, the width, and a quarter turn gives 6, the height.
double cKeyerTE::calcMaxDistance(double angle) const
{
    const double w = (mFactors.screenWidth + persistentPhaseControlInfo.extraWidth) / 2;
    const double h = (mFactors.screenHeight + persistentPhaseControlInfo.extraHeight) / 2;
    const double d = std::sqrt(w * w + h * h);
    const double beta = std::atan(h / w);
    const double theta = kTwoPi * angle;
    // Two neighbouring corners are tried because which one reaches farthest depends on the angle.
    // The opposite corners give the same absolute values.
    return std::fabs(2 * d * std::max(std::fabs(std::cos(theta + beta)), std::fabs(std::cos(theta - beta))));
}

// The distance from the ripple's centre to the farthest corner, after the aspect scaling along the
// rotated axes. With no offset, aspect or splits, an 8 by 6 picture gives 5.
double cKeyerTE::calcMaxRadialDistance(double hpos, double vpos, double aspect, double angle) const
{
    // Moving the centre off the middle in either direction lengthens the way to the far side by
    // that amount, hence the absolute value.
    const double hw = mFactors.screenWidth / 2 + std::fabs(hpos);
    const double hh = mFactors.screenHeight / 2 + std::fabs(vpos);
    const double kx = cordicHScale(aspect);
    const double ky = cordicVScale(aspect);
    const double theta = kTwoPi * angle;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // The off-diagonal term of the rotated scaling. It vanishes when both scales are equal, and
    // the angle then has no effect.
    const double m = c * s * (kx - ky);
    const double x = (c * c * kx + ky - c * c * ky) * hw + m * hh + persistentPhaseControlInfo.extraWidth;
    const double y = m * hw + (kx - c * c * kx + c * c * ky) * hh + persistentPhaseControlInfo.extraHeight;
    return std::sqrt(x * x + y * y);
}

// A burst interval of 0 would turn the accumulator into not-a-number for good: it then stands still.
float cKeyerTE::calcHPhaseFromSpeed(float phase, float speed, float frequency, int count, float angle)
{
    const float interval = burstInterval(frequency, calcMaxDistance(angle), count);
    const float offset = burstOffset(count, interval);
    if (interval == 0.0F) {
        return offset;
    }
    // One unit of the accumulator is a whole passage of the burst, so the speed is divided by the
    // interval to keep the wave's own pace.
    persistentPhaseControlInfo.accumulatorA += calcPhaseIncFromSpeed(speed / interval, frequency);
    // The fraction makes the burst start over after each passage.
    const float t = ffrac(phase / interval + persistentPhaseControlInfo.accumulatorA);
    // Runs downwards over one interval: from 7 to -3 for count 4 and interval 10, with 4.5 at a
    // quarter of the way.
    return interpolateLinear(offset, offset - interval, t);
}

// The quarter turn added to the angle measures the picture across the direction that
// calcHPhaseFromSpeed uses. The rest is the same, on accumulator B.
float cKeyerTE::calcVPhaseFromSpeed(float phase, float speed, float frequency, int count, float angle)
{
    const float interval = burstInterval(frequency, calcMaxDistance(angle + 0.25), count);
    const float offset = burstOffset(count, interval);
    if (interval == 0.0F) {
        return offset;
    }
    persistentPhaseControlInfo.accumulatorB += calcPhaseIncFromSpeed(speed / interval, frequency);
    const float t = ffrac(phase / interval + persistentPhaseControlInfo.accumulatorB);
    return interpolateLinear(offset, offset - interval, t);
}

float cKeyerTE::calcRPhaseFromSpeed(float phase, float speed, float frequency, int count,
                                    const CTEWarpsRipple& ripple)
{
    // Adds 1 where the other bursts add the count. With the frequency made positive by
    // limitPacketValues the interval is at least 1, so no test for zero is needed before the
    // divisions.
    const auto interval = static_cast<float>(
        frequency * calcMaxRadialDistance(ripple.mHorPos, ripple.mVertPos, ripple.mAspect, ripple.mAngle) +
        1);
    const float offset = burstOffset(count, interval);
    persistentPhaseControlInfo.accumulatorA += calcPhaseIncFromSpeed(speed / interval, frequency);
    const float t = ffrac(phase / interval + persistentPhaseControlInfo.accumulatorA);
    // Ends at minus the interval and not at offset minus interval. With count 4 and interval 6 the
    // phase runs from 5 down to -6.
    return offset * (1.0F - t) - interval * t;
}

}  // namespace mixer
