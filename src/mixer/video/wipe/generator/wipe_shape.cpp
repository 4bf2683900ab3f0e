/*
 * Turns the parameters of a pattern into ramps, a rotation, two solids and special-shape bits, and
 * packs the blend of two patterns into one register. SetShapeParams looks up the shape's
 * descriptor, steepens the raster for repeated patterns, derives the rotation of the whole, and
 * fills the solids, which for a clock also depend on the wipe's amount. It and setSplit only fill
 * members, independently of each other. refreshHwImage then writes everything to one slot, so it
 * has to follow them for a change to show.
 */
#include "mixer/video/wipe/generator/wipe_shape.h"

#include "mixer/hardware/registers/bank/log_wipe.h"

namespace mixer {
namespace {

constexpr double kTurn = 6.283185;
constexpr float kFarthestPosition = 2;
constexpr float kPositionScale = 16383;
constexpr double kSlidingMatrixTravel = 65534;
constexpr double kSplitScale = 4096;
constexpr double kUnityMix = 1024;

// The second names of the double registers take the upper byte.
constexpr int kSecondName = 8;

constexpr unsigned kClockFirstHalf = 2;
constexpr unsigned kClockSecondHalf = 3;

struct PictureRatio
{
    float widthToHeight = 0;
    float heightToWidth = 0;
};

constexpr PictureRatio kRatio4To3{1.3333F, 0.75F};
constexpr PictureRatio kRatio16To9{1.7777F, 0.5625F};

float ScaledPosition(float position)
{
    // At the farthest, 2 * 16383 = 32766, a single coordinate still fits a signed 16-bit register.
    return std::clamp(position, -kFarthestPosition, kFarthestPosition) * kPositionScale;
}

// Moves the centre, turns about it, and squeezes one direction. The generator rounds every product and sum
// of this block to single precision as it goes, so it is written in floats throughout: worked out in double
// and rounded once, a shift that lies a hair below a whole number truncates one lower.
TWipeCoefficients PatternRotation(const TWipeShapeParams& params, bool isMatrix)
{
    // Only one axis is ever squeezed: an aspect of -0.5 gives ax 0.5 and ay 1, and 0.5 the
    // reverse. At -1 or 1 the factor is 0, which makes both coefficients of that axis 0.
    const float ax = params.aspect < 0 ? 1 + params.aspect : 1;
    const float ay = params.aspect > 0 ? 1 - params.aspect : 1;
    const float x = ScaledPosition(params.positionX);
    const float y = ScaledPosition(params.positionY);
    const float cosine = CosF(kTurn * params.rotation);
    const float sine = SinF(kTurn * params.rotation);

    // The ramps span the picture both ways, whatever its ratio. A matrix evens that out along X, a solid
    // along Y.
    const PictureRatio& ratio = params.format16To9 ? kRatio16To9 : kRatio4To3;
    // The factor goes with the input ramp: A and D take the one along X, B and E the one along Y.
    // A 16:9 solid therefore leaves A and D alone and multiplies B and E by 0.5625.
    const float alongX = isMatrix ? ratio.widthToHeight : 1;
    const float alongY = isMatrix ? 1 : ratio.heightToWidth;
    const auto coefficient = [](float value, float scale) {
        const float unscaled = value * kUnityCoefficient;
        return Truncate(unscaled * scale);
    };
    // The shift goes through the same turn and squeeze as the ramps. Without either, a position of
    // 1 on both axes gives a shift of -16383 along X and 16383 along Y.
    const float shiftX = ax * (sine * y - cosine * x);
    const float shiftY = ay * (cosine * y + sine * x);
    // The sliding matrix adds its travel to the shift, and rounds the sum once.
    const double travel =
        params.shape == kShapeSlidingMatrix ? (params.amount - 0.5) * kSlidingMatrixTravel : 0;

    // The travel is 0 at half way and runs from -32767 at amount 0 to 32767 at amount 1. It is a
    // double, so the addition itself does not round to single precision.
    return {.a = coefficient(cosine * ax, alongX),
            .b = coefficient(sine * ax, alongY),
            .c = Truncate(static_cast<float>(shiftX + travel)),
            .d = coefficient(-sine * ay, alongX),
            .e = coefficient(cosine * ay, alongY),
            .f = Truncate(shiftY)};
}

// The repetitions that belong to a shape, on top of the operator's.
struct Repeats
{
    int h = 0;
    int v = 0;
};

Repeats RepeatsOf(eWipeSolid shape)
{
    constexpr int kStripes = 7;
    if (IsOneOf(shape, {kShapeBlindsH, kShapeCombH})) {
        return {.h = kStripes};
    }
    if (IsOneOf(shape, {kShapeBlindsV, kShapeCombV})) {
        return {.v = kStripes};
    }
    if (shape == kShapeDoubleClock) {
        return {.v = 1};
    }
    // One extra repetition each way, on top of the operator's usual 1, shows the matrix picture
    // two by two.
    const bool isFourfoldMatrix = IsOneOf(shape, {38, 53, 55});
    return isFourfoldMatrix ? Repeats{1, 1} : Repeats{};
}

TWipeRaster RepeatedRaster(const TWipeShapeParams& params)
{
    const Repeats repeats = RepeatsOf(params.shape);
    TWipeRaster raster = RasterOf(params.is625);
    // A steeper ramp overflows its 16 bits more often, and each wrap starts the pattern again.
    // Horizontal blinds with multiH 1 get 1 + 7 = 8 repetitions, so xIncr goes from 91 to 728. The
    // start values stay as they are.
    raster.xIncr *= params.multiH + repeats.h;
    raster.yIncr *= params.multiV + repeats.v;
    return raster;
}

// In the first and the last quarter turn the hand is shifted, so that border and softness leave the picture.
int ClockOffset(const TWipeShapeParams& params)
{
    const double amount = params.amount;
    const double edgeWidth = params.borderWidth * 4096.0 + params.softness * 2048.0;
    // The difference is 0 from 0.25 to 0.75 and grows to a quarter at either end, which the 8
    // turns into twice the edge width. With border 0.5 and softness 0 the width is 2048, so the
    // offset is 4096 at amount 0 and -4096 at amount 1.
    return Truncate((std::clamp(amount, 0.25, 0.75) - amount) * 8 * edgeWidth);
}

void TurnClockHand(TWipeCoefficients& hand, const TWipeShapeParams& params)
{
    // Only the first row, A to C, follows the amount; D to F stay as the table has them. At a
    // quarter turn A drops to 0 and B keeps its full table value.
    hand.a = Truncate(hand.a * double{CosF(kTurn * params.amount)});
    hand.b = Truncate(hand.b * double{SinF(kTurn * params.amount)});
    hand.c += ClockOffset(params);
}

}  // namespace

void CWipeSolid::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    // This method hides the one of the base class, so the coefficients need this explicit call.
    CWipeRotate::refreshHwImage(wipeId, node);

    const bool isFirst = m_stage == Stage::Solid1;
    (isFirst ? node->rwSolid1XYNamCtrl : node->rwSolid2XYNamCtrl)->SetBits(wipeId, m_controls.combination);
    BFD_WIPE_8BitXY* const absolute = isFirst ? node->solid1Absolute : node->solid2Absolute;
    absolute->SetBitX(wipeId, m_controls.Has(TWipeControls::kAbsX));
    absolute->SetBitY(wipeId, m_controls.Has(TWipeControls::kAbsY));
    // The squaring registers serve the first solid only; such flags on a second solid would have
    // no effect.
    if (isFirst) {
        node->rwSquared->SetBitX(wipeId, m_controls.Has(TWipeControls::kSquareX));
        node->rwSquared->SetBitY(wipeId, m_controls.Has(TWipeControls::kSquareY));
    }
}

void CWipeSolidDuo::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    solid1.refreshHwImage(wipeId, node);
    solid2.refreshHwImage(wipeId, node);
    node->rwOutputXYNamCtrl->SetBits(wipeId, outputCombination);
}

void CWipeShape::SetShapeParams(const TWipeShapeParams& params)
{
    // An unknown shape gets plain ramps here rather than an error, so the steps below need no
    // check of their own.
    const TWipeSolidDescriptor& descriptor = wipeSolidDescriptorQuery(params.shape);
    m_matrixPattern = descriptor.matrixPattern;
    setGeometryParams(RepeatedRaster(params), params.firstField);
    setAbsolute(descriptor.output.Has(TWipeControls::kAbsX), descriptor.output.Has(TWipeControls::kAbsY));
    m_rotation.setRotateCoefs(PatternRotation(params, m_matrixPattern != 0));
    SetSolids(descriptor, params);
}

void CWipeShape::SetSolids(const TWipeSolidDescriptor& descriptor, const TWipeShapeParams& params)
{
    // These are copies because the descriptor belongs to the constant table. The clocks change
    // them anew from the table's values on each call, so no rounding builds up from field to
    // field.
    TWipeSolidDescriptor::Solid first = descriptor.solid1;
    TWipeSolidDescriptor::Solid second = descriptor.solid2;
    if (IsClockShape(params.shape)) {
        // A hand is a straight edge and covers half the picture, so the two solids are combined
        // differently once the wipe is past half. An amount of exactly 0.5 still counts as the
        // first half.
        first.controls.combination = params.amount <= 0.5F ? kClockFirstHalf : kClockSecondHalf;
        TurnClockHand(first.coefficients, params);
        TurnClockHand(second.coefficients, params);
    }
    m_solids.outputCombination = descriptor.output.combination;
    m_solids.solid1.setShapeControls(first.controls);
    m_solids.solid1.setRotateCoefs(first.coefficients);
    m_solids.solid2.setShapeControls(second.controls);
    m_solids.solid2.setRotateCoefs(second.coefficients);
}

void CWipeShape::setSplit(bool on, float offset)
{
    m_splitEnable = on;
    // Offsets of -1, 0 and 1 give 0, -4096 and -8192.
    m_splitOffset = on ? Truncate(-kSplitScale * offset - kSplitScale) : 0;
}

void CWipeShape::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    CWipeBasis::refreshHwImage(wipeId, node);
    m_rotation.refreshHwImage(wipeId, node);
    m_solids.refreshHwImage(wipeId, node);

    // The special shapes are taken from the first solid's controls, so a table row has to set
    // their flags there.
    const TWipeControls& special = m_solids.solid1.Controls();
    node->rwCircleSel->SetBit(wipeId, special.Has(TWipeControls::kCircle));
    node->rwHeartSel_CatEyeSel->SetBit(wipeId, special.Has(TWipeControls::kHeart));
    // Two selections share each of these registers, eight slots apiece: for slot 2 the heart is
    // bit 2 and the cat's eye bit 10.
    node->rwHeartSel_CatEyeSel->SetBit(wipeId + kSecondName, special.Has(TWipeControls::kCatEye));
    node->rwMatrixSel_SplitEnable->SetBit(wipeId, m_matrixPattern != 0);
    node->rwMatrixSel_SplitEnable->SetBit(wipeId + kSecondName, m_splitEnable);
    *node->rwSplitOffset[wipeId] = RegisterWord(m_splitOffset);
    *node->rwMatrixPattern[wipeId] = m_matrixPattern;
}

void CWipePatternMix::setPatternMix(eMixPatternType type, float amount)
{
    m_type = type;
    m_coefficient = Truncate(amount * kUnityMix);
}

void CWipePatternMix::refreshHwImage(int wipeId, TLogWipe* node) const
{
    constexpr int kCoefficientMask = 0xFFF;
    constexpr int kTypeShift = 12;
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    // Any slot but 2A goes to the register of the first wipe. The mask keeps the sign bits of a
    // negative coefficient out of the type above it: -1024 becomes 0xC00, and with NamPlus the
    // register holds 0x2C00.
    std::uint16_t* const mix =
        wipeId == WIPE_ID_COMPLEX_2A ? node->rwComplex2PatternMixCoeff : node->rwComplex1PatternMixCoeff;
    *mix = RegisterWord((m_coefficient & kCoefficientMask) | static_cast<int>(m_type) << kTypeShift);
}

}  // namespace mixer
