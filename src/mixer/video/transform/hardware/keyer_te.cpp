/*
 * Turns one keyer's transform record into register words: the matrix becomes X, Y and W planes in
 * pixels, while crops, shadow and splits become fixed-point values. TransformCalcs drives the
 * work. It stores the line standard, passes the record through a delay line, feeds the filter from
 * the current record and the later steps from the delayed one, then copies the member images into
 * the engine's window. The filter block and the splits control word are written by their own steps
 * instead. mIs625 and mFactors are shared state, so they must be set before the steps that convert
 * units.
 */
#include "mixer/video/transform/hardware/keyer_te.h"

#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/keyer/matte/matte_limit.h"
#include "mixer/video/transform/hardware/te_adapted2_me_board.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mixer {

std::uint16_t gTransformDelay = 3;
std::int32_t R_TestTEShow = 0;
std::int16_t R_TestTESkipHWWrite = 0;

namespace {

// One less than the ring size, because a delay equal to the ring size would make the write slot
// coincide with the read slot and give no delay at all.
constexpr int kMaxTransformDelay = kTransformDelayRingSize - 1;
constexpr int kFilterCoefficientBlock = 256;
constexpr double kPositionScale = 65536.0;
constexpr double kWScale = 67108864.0;  // 2^26
constexpr double kXformScaleForWarps = 4.0;
constexpr float kPixelWidth = 720.0F;
constexpr float kCropMargin = 2.0F;
constexpr float kMaxSoftnessInverse = 511.0F;
constexpr int kMaxSoftnessExponent = 8;
constexpr float kHalfPictureWidth = 359.5F;
constexpr float kHalfPictureHeight625 = 287.5F;
constexpr float kHalfPictureHeight525 = 243.5F;
constexpr int kEngineControlWords = 16;
constexpr int kPageWindowRegister = 0;
constexpr int kPageWindowEngine1 = 16;
constexpr int kSplitsControlBitsPerSide = 5;
// Five bits, matching kSplitsControlBitsPerSide; the two must change together.
constexpr std::uint16_t kSplitsControlMask = 0x1F;
constexpr float kFullHue = 360.0F;

// One warning for all keyers, the first time the switch is seen.
bool s_skipWarned = false;

// The words follow the formats of coefficientMap and coefficientWMap. For the X seed, 0xF, 0xFE98,
// 0x8000 read as one 36-bit two's complement number is -360 plus a fraction of 0.5, so -359.5. In
// the W plane 0x0400 in the middle word is 2^26, which is 1.0.
constexpr TEImage64 InitialImage(bool is625)
{
    TEImage64 image{};
    // W seed 1.0, X seed -359.5, X delta X 1.0, Y seed, Y delta Y 1.0.
    image[kPlaneWoffset + kSeedOffset + 1] = 0x0400;
    image[kPlaneXoffset + kSeedOffset] = static_cast<std::int16_t>(0x8000);
    image[kPlaneXoffset + kSeedOffset + 1] = static_cast<std::int16_t>(0xFE98);
    image[kPlaneXoffset + kSeedOffset + 2] = 0x000F;
    image[kPlaneXoffset + kDeltaXOffset + 1] = 0x0001;
    image[kPlaneYoffset + kSeedOffset] = static_cast<std::int16_t>(0x8000);
    image[kPlaneYoffset + kSeedOffset + 1] = static_cast<std::int16_t>(is625 ? 0xFEE0 : 0xFF0E);
    image[kPlaneYoffset + kSeedOffset + 2] = 0x000F;
    image[kPlaneYoffset + kDeltaYOffset + 1] = 0x0001;
    return image;
}

// The engine control words 0 and 2 to 15 (word 1 is not written), by line standard.
constexpr std::array<std::int16_t, kEngineControlWords> kEngineControl625{
    0, 0, 1922, 3, 1435, 1, 13, 0, 1590, 0, 723, 291, 720, 288, 0, 3};
// Entry 1 is there to keep the index equal to the word number; writeFpgaRegisters skips it.
constexpr std::array<std::int16_t, kEngineControlWords> kEngineControl525{
    0, 0, 1874, 3, 1387, 1, 13, 0, 1542, 0, 723, 257, 720, 254, 0, 3};

// Word offsets, from the start of an engine's block, of the register blocks that belong to one
// side. The table below is filled by position, so a field added or moved here must be added or
// moved in both of its rows.
struct SideBlocks
{
    int transforms;
    int cropPosition;
    int cropSoftness;
    int layerOpacity;
    int foldCrop;
    int foldMatte;
    int shadowMatte;
    int shadowOffset;
    int shadowScale;
    int shadowCropPosition;
    int shadowCropSoftness;
    int warp;
    int luts;
};

// Indexed by mSide, so the order of the two rows is the side number.
constexpr std::array<SideBlocks, kNumberChannels> kSideBlocks{{
    {kTransformsBaseRegisterOffsetCh0, kCropPositionBaseRegisterOffsetCh0, kCropSoftnessBaseRegisterOffsetCh0,
     kLayerOpacityBaseRegisterOffsetCh0, kFoldCropBaseRegisterOffsetCh0, kFoldMatteBaseRegisterOffsetCh0,
     kShadowMatteBaseRegisterOffsetCh0, kShadowOffsetBaseRegisterOffsetCh0, kShadowScaleBaseRegisterOffsetCh0,
     kShadowCropPositionBaseRegisterOffsetCh0, kShadowCropSoftnessBaseRegisterOffsetCh0,
     kWarpBaseRegisterOffsetCh0, kLUTsBaseRegisterOffsetCh0},
    {kTransformsBaseRegisterOffsetCh1, kCropPositionBaseRegisterOffsetCh1, kCropSoftnessBaseRegisterOffsetCh1,
     kLayerOpacityBaseRegisterOffsetCh1, kFoldCropBaseRegisterOffsetCh1, kFoldMatteBaseRegisterOffsetCh1,
     kShadowMatteBaseRegisterOffsetCh1, kShadowOffsetBaseRegisterOffsetCh1, kShadowScaleBaseRegisterOffsetCh1,
     kShadowCropPositionBaseRegisterOffsetCh1, kShadowCropSoftnessBaseRegisterOffsetCh1,
     kWarpBaseRegisterOffsetCh1, kLUTsBaseRegisterOffsetCh1},
}};

// The length comes from the source array alone; the caller must make sure that the target has room
// for N words.
template <std::size_t N>
void Copy(std::int16_t* target, const std::array<std::int16_t, N>& source)
{
    std::copy(source.begin(), source.end(), target);
}

// The first pixel and line of the picture to its centre, and the flip between lines down and screen units up.
const cTEMatrix4x4 PixelCentering_525(1, 0, 0, -359.5, 0, 1, 0, -243.5, 0, 0, 1, 0, 0, 0, 0, 1);
// The offsets sit in column 4, so these matrices act on column vectors and the rightmost factor of
// a product is applied first.
const cTEMatrix4x4 PixelCentering_625(1, 0, 0, -359.5, 0, 1, 0, -287.5, 0, 0, 1, 0, 0, 0, 0, 1);
// matrixScaleScreenUnitsToPixels copies these two and replaces elements (1,1) and (2,2) with the
// factors for the standard and aspect, signs included.
const cTEMatrix4x4 PixelsLinesToScreenUnitsInit(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
const cTEMatrix4x4 ScreenUnitsToPixelsLinesInit(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// Whether a row of plane coefficients stays inside the hardware's range over the whole picture.
bool clipCoeffs(double a, double b, double c, double minimum, double maximum, float height)
{
    // The tests are written as a negated "inside", so not-a-number fails them as well.
    for (const double value : {a, b, c}) {
        if (!(value >= minimum && value <= maximum)) {
            return false;
        }
    }
    const auto fa = static_cast<float>(a);
    const auto fb = static_cast<float>(b);
    const auto fc = static_cast<float>(c);
    // The value a*x + b*y + c is linear, so over a rectangle its extremes lie at the corners;
    // testing four points covers the whole picture.
    for (const auto& [x, y] :
         {std::pair{0.0F, 0.0F}, {kPixelWidth, 0.0F}, {0.0F, height}, {kPixelWidth, height}}) {
        const float value = fa * x + fb * y + fc;
        if (!(value >= minimum && value <= maximum)) {
            return false;
        }
    }
    return true;
}

// ix and iy go from pixels and lines to screen units, sx and sy the other way. Here sy carries the
// minus sign of the vertical flip and iy does not, so users of iy must negate it themselves.
struct ScaleFactors
{
    double ix;
    double iy;
    double sx;
    double sy;
};

// Single-precision pixel-to-screen-unit factors; the screen-unit-to-pixel ones in double from them.
ScaleFactors ScaleFactorsFor(bool is16x9, bool is625)
{
    const double width = is16x9 ? 32.0 : 8.0;
    const double height = is16x9 ? 18.0 : 6.0;
    const double pixels = is625 ? 689.0 : 707.0;
    const double lines = is625 ? 565.0 : 479.0;
    const auto ix = static_cast<float>(width / pixels);
    const auto iy = static_cast<float>(height / lines);
    // Inverting the rounded floats, not the exact ratios, keeps ix * sx at 1 to double precision.
    // For 4:3 and 625 lines sx is about 86.125 and sy about -94.17.
    return {ix, iy, 1.0 / static_cast<double>(ix), -1.0 / static_cast<double>(iy)};
}

// The matte conversion takes only 0 <= hue < 360 and complains every field about anything else. A hue of
// 360, which the channels accept and a shadow that is off passes on unchecked, is the same colour as 0.
float WrapHue(float hue)
{
    float wrapped = std::fmod(hue, kFullHue);
    // fmod keeps the sign of its argument: -30 stays -30 and becomes 330 here.
    if (wrapped < 0.0F) {
        wrapped += kFullHue;
    }
    // The second check is needed after the addition: a tiny negative hue plus 360 rounds to
    // exactly 360 in single precision. Not-a-number also ends up as 0 here.
    return wrapped >= 0.0F && wrapped < kFullHue ? wrapped : 0.0F;
}

}  // namespace

const TEImage64 kXformImageInit525 = InitialImage(false);
const TEImage64 kXformImageInit625 = InitialImage(true);
// Same order and unit as doCropCalcs produces: left, right, top, bottom in 64ths of a pixel.
// 0x59C0 is 359 pixels and 0x4000 is 256 lines.
const TEImage4 kCropPositionImageInit525{0x59C0, 0x59C0, 0x4000, 0x4000};
const TEImage4 kCropPositionImageInit625{0x5A00, 0x5A00, 0x4800, 0x4800};
const TEImage4 kCropSoftnessImageInit{0x10FF, 0x10FF, 0x10FF, 0x10FF};

std::int64_t TruncSat(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Slightly below 2^63. Converting a double outside the integer's range is undefined in C++, so
    // large values must be caught before the cast.
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (value <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(value);
}

std::int16_t Trunc16(double value)
{
    // Bits above the low 16 are dropped, so an out-of-range value wraps instead of saturating:
    // 40000.7 gives -25536. Callers that need a limit must clamp first.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(TruncSat(value) & 0xFFFF));
}

// Stores value * 65536 as a 36-bit two's complement number, low word first, with the top four bits
// in words[2]. So -1.0 gives 0x0000, 0xFFFF, 0x000F. Values outside -524288 to just under 524288
// lose their upper bits. The target needs three words.
void coefficientMap(double value, std::int16_t* words)
{
    const auto v = static_cast<std::uint64_t>(TruncSat(value * kPositionScale));
    words[0] = static_cast<std::int16_t>(v & 0xFFFF);
    words[1] = static_cast<std::int16_t>(v >> 16 & 0xFFFF);
    words[2] = static_cast<std::int16_t>(v >> 32 & 0xF);
}

// Same word order as coefficientMap, but with 26 fraction bits and all 16 bits of the third word
// in use: 1.0 gives 0x0000, 0x0400, 0x0000.
void coefficientWMap(double value, std::int16_t* words)
{
    const auto v = static_cast<std::uint64_t>(TruncSat(value * kWScale));
    words[0] = static_cast<std::int16_t>(v & 0xFFFF);
    words[1] = static_cast<std::int16_t>(v >> 16 & 0xFFFF);
    words[2] = static_cast<std::int16_t>(v >> 32 & 0xFFFF);
}

// Converts to 64ths of a pixel and limits the integer before narrowing it, so a far-off edge stops
// at the limit instead of wrapping to the other side: 10.5 pixels give 672.
std::int16_t cropEdgeMap(float pixels)
{
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(TruncSat(pixels * 64.0F), kCropMinValue, kCropMaxValue));
}

// Encodes the inverse of the softness as a small floating-point word, with the exponent above a
// 9-bit mantissa. A softness of 0.25 has the inverse 4, which frexp splits into 0.5 and exponent
// 3, giving 3 << 9 | 256 = 0x0700.
std::int16_t cropSoftnessMap(float softness)
{
    float inverse = 1.0F / softness;
    // The negated comparison also catches not-a-number, and a softness of zero, whose inverse is
    // infinite, takes the limit and becomes the hardest edge.
    if (!(inverse <= kMaxSoftnessInverse)) {
        inverse = kMaxSoftnessInverse;
    }
    int exponent = 0;
    const float mantissa = std::frexp(inverse, &exponent);
    exponent = std::min(exponent, kMaxSoftnessExponent);
    const auto word = static_cast<std::int64_t>(exponent) << 9 | TruncSat(mantissa * 512.0F);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFF));
}

cKeyerTEFilter::cKeyerTEFilter(MEIdType me, KeyerIDType keyer, CTEAdapted2MEBoard* board, cKeyerTE* owner)
    : mKeyer(keyer), mpBoard(board), mMeId(me), mpOwner(owner), mKeyerOffset(64 * keyer),
      mFilterImage(kXformImageInit525)
{
    if (CLogInOutMap::GetInstance()->GetLogTEFilterControl(me) == nullptr) {
        os::printf("\nSystem error, failed to init mpFcfRegisters in KeyerTE.cpp.  ");
    }
}

// Works on the forward matrix, whereas doXformCalcs inverts it first. The conversion goes through
// the owner and reads its mIs625, so TransformCalcs must have stored the standard before calling
// this.
void cKeyerTEFilter::doFcfCalcs(const CTELL& values, bool /*is625*/)
{
    cTEMatrix4x4 m(values.mMatrix.m);
    mpOwner->matrixScaleScreenUnitsToPixels(m, values.mAspectRatio);
    std::array<double, 9> reverse{};
    cKeyerTE::matrixConvert(m, reverse);
    coefficientMap(reverse[0], &mFilterImage[kPlaneXoffset + kDeltaXOffset]);
    coefficientMap(reverse[1], &mFilterImage[kPlaneXoffset + kDeltaYOffset]);
    coefficientMap(reverse[2], &mFilterImage[kPlaneXoffset + kSeedOffset]);
    coefficientMap(reverse[3], &mFilterImage[kPlaneYoffset + kDeltaXOffset]);
    coefficientMap(reverse[4], &mFilterImage[kPlaneYoffset + kDeltaYOffset]);
    coefficientMap(reverse[5], &mFilterImage[kPlaneYoffset + kSeedOffset]);
    coefficientWMap(reverse[6], &mFilterImage[kPlaneWoffset + kDeltaXOffset]);
    coefficientWMap(reverse[7], &mFilterImage[kPlaneWoffset + kDeltaYOffset]);
    coefficientWMap(reverse[8], &mFilterImage[kPlaneWoffset + kSeedOffset]);
    // The image is updated even without a window. With one, this keyer's 64-word block starts 256
    // words in: keyer 2 begins at 256 + 128 = 384.
    if (std::int16_t* window = CLogInOutMap::GetInstance()->GetLogTEFilterControl(mMeId)) {
        Copy(window + kFilterCoefficientBlock + mKeyerOffset, mFilterImage);
    }
}

// The flag goes to the board object directly instead of through a register image, so mpBoard must
// point to a board by the time this runs.
void cKeyerTEFilter::doFullRasterKey(bool on)
{
    mFullRaster = on;
    mpBoard->setTEFilterFullRaster(mMeId, mKeyer, on);
}

// The base receives this before the members of this class are constructed. Its constructor may
// store the pointer but must not call through it.
cKeyerTE::cKeyerTE(MEIdType me, KeyerIDType keyer, CTEAdapted2MEBoard* board)
    : cKeyerTEFilter(me, keyer, board, this), mEngine(keyer / 2), mSide(keyer % 2)
{
    const CLogInOutMap* map = CLogInOutMap::GetInstance();
    if (map->GetLogTETransformEngine(me) == nullptr) {
        os::printf("\n boardHwTEQuery FAILED TO GET BASE ADDRESS FOR TE %d", keyer + 1);
        return;
    }
    mXformImage = kXformImageInit525;
    mCropPositionImage = kCropPositionImageInit525;
    mFoldCropImage = kCropPositionImageInit525;
    mCropSoftnessImage = kCropSoftnessImageInit;
    mShadow.cropPosition = kCropPositionImageInit525;
    mShadow.cropSoftness = kCropSoftnessImageInit;
    cKeyerTEWarpsInit();
}

void cKeyerTE::TransformCalcs(bool is625, const CTELL& values)
{
    // Returns before the delay line is touched, so skipped fields are not recorded; once the
    // switch is cleared the line goes on with the records it already held.
    if (R_TestTESkipHWWrite > 0) {
        if (!s_skipWarned) {
            s_skipWarned = true;
            os::printf("\nWARNING: R_TestTESkipHWWrite ACTIVATED. ...SKIPPING TE HARDWARE WRITES");
        }
        return;
    }
    // Must come first: the unit conversions, the choice of centring matrix and the engine control
    // words all read this member.
    mIs625 = is625;
    // doWarpsCalcs takes the record by non-const reference, so working on a copy keeps its changes
    // out of the ring.
    CTELL delayed = doXformDelay(values);
    setupLocalConversionFactors(is625, values.mAspectRatio == kAspect16x9);
    // These two steps use the current record; the steps after them use the delayed one.
    doFcfCalcs(values, is625);
    doFullRasterKey(values.mFullRaster);
    doXformCalcs(delayed);
    doXformCropCalcs(delayed);
    doShadowCropCalcs(delayed);
    doShadowCalcs(delayed);
    doWarpsCalcs(delayed);
    doSplitsCalcs(delayed);
    const CLogInOutMap* map = CLogInOutMap::GetInstance();
    if (std::int16_t* window = map->GetLogTETransformEngine(mMeId)) {
        writeFpgaRegisters(window, map->GetLogTEOutputRecursive(mMeId));
    }
    if (R_TestTEShow > 0) {
        showRegisters();
        --R_TestTEShow;
    }
}

// Each call writes one slot and reads the one mDelay positions behind it, set by gTransformDelay.
// With a delay of 3 the first call fills slots 0 to 3 and returns slot 0; the next writes slot 4
// and returns slot 1, so the second record comes out three calls after it went in. The reference
// points into the ring and its slot is overwritten later.
const CTELL& cKeyerTE::doXformDelay(const CTELL& values)
{
    if (gTransformDelay > kMaxTransformDelay) {
        gTransformDelay = kMaxTransformDelay;
        os::printf("ERROR: gTransformDelay out of bounds. RESET TO%d\n", gTransformDelay);
    }
    const int delay = gTransformDelay;
    // Filling the slots ahead of the write position makes the first calls return the first record
    // instead of empty ones. This relies on mDelayIndex being 0, which restartDelayLine ensures
    // along with setting the flag.
    if (mFirstFill) {
        mFirstFill = false;
        for (int slot = 0; slot < delay; ++slot) {
            mDelay[static_cast<std::size_t>(slot)] = values;
        }
    } else {
        mDelayIndex = static_cast<std::uint16_t>((mDelayIndex + 1) % kTransformDelayRingSize);
    }
    // The write comes before the read, so with a delay of 0 both use the same slot and the current
    // record is returned.
    mDelay[static_cast<std::size_t>((mDelayIndex + delay) % kTransformDelayRingSize)] = values;
    return mDelay[mDelayIndex];
}

// Distances are measured from the picture centre. At 4:3 and 625 lines, 4 units give 4 * 689 / 8 =
// 344.5 pixels.
float cKeyerTE::SUtoHPix(float su, std::int16_t aspect) const
{
    return su * (mIs625 ? 689.0F : 707.0F) / (aspect == kAspect16x9 ? 32.0F : 8.0F);
}

float cKeyerTE::SUtoVPix(float su, std::int16_t aspect) const
{
    // The negative divisor flips the axis: 3 units up at 4:3 and 625 lines become -282.5, that is,
    // lines above the centre.
    return su * (mIs625 ? 565.0F : 479.0F) / (aspect == kAspect16x9 ? -18.0F : -6.0F);
}

float cKeyerTE::ScaleSoftnessToPixels(float softness)
{
    return 1.0F / softness < kMaxSoftnessInverse ? 512.0F * softness : 512.0F / kMaxSoftnessInverse;
}

void cKeyerTE::matrixScaleScreenUnitsToPixels(cTEMatrix4x4& m, std::int16_t aspect) const
{
    const ScaleFactors factors = ScaleFactorsFor(aspect != kAspect4x3, mIs625);
    cTEMatrix4x4 toScreenUnits = PixelsLinesToScreenUnitsInit;
    cTEMatrix4x4 toPixels = ScreenUnitsToPixelsLinesInit;
    toScreenUnits.setElement(1, 1, factors.ix);
    toScreenUnits.setElement(2, 2, -factors.iy);
    toPixels.setElement(1, 1, factors.sx);
    toPixels.setElement(2, 2, factors.sy);
    toScreenUnits = toScreenUnits * (mIs625 ? PixelCentering_625 : PixelCentering_525);
    // Read from the right: a pixel position is centred, turned into screen units, transformed by
    // m, and turned back into pixels. The result stays relative to the centre. An identity matrix
    // therefore yields slope 1 and constant -359.5 for X, and the two vertical sign flips cancel.
    m = toPixels * (m * toScreenUnits);
}

// Drops row 3 and column 3, the depth terms. What remains is three rows of x slope, y slope and
// constant: entries 0 to 2 for X, 3 to 5 for Y and 6 to 8 for W.
void cKeyerTE::matrixConvert(const cTEMatrix4x4& m, std::array<double, 9>& reverse)
{
    reverse = {m.elementValue(1, 1), m.elementValue(1, 2), m.elementValue(1, 4),
               m.elementValue(2, 1), m.elementValue(2, 2), m.elementValue(2, 4),
               m.elementValue(4, 1), m.elementValue(4, 2), m.elementValue(4, 4)};
}

void cKeyerTE::doXformCalcs(const CTELL& d)
{
    if (d.mBlank) {
        blankTransforms();
        return;
    }
    cTEMatrix4x4 inverse;
    cTEMatrix4x4(d.mMatrix.m).invert(inverse);
    matrixScaleScreenUnitsToPixels(inverse, d.mAspectRatio);
    matrixConvert(inverse, mRevMatrix);
    // Divides mRevMatrix in place, so it must run exactly once after matrixConvert, and before
    // both the mapping and the range check, which work on the scaled values.
    scaleXformsForWarps();
    mapTransformsToHardware();
    // A transform that does not fit gets the same zero W plane as a blanked one. The X and Y words
    // written just before stay in the image.
    if (!clipAllTransformsToHardware()) {
        mapWToHardware(0.0, 0.0, 0.0);
        return;
    }
    // Adding one x slope makes the seed the W value at x = 1 instead of x = 0. Only the register
    // words get this shift; mRevMatrix keeps the plain constant.
    mapWToHardware(mRevMatrix[6], mRevMatrix[7], mRevMatrix[8] + mRevMatrix[6]);
}

// The warp unit works on a quarter of the X and Y planes' scale.
void cKeyerTE::scaleXformsForWarps()
{
    // W, entries 6 to 8, is left alone. For an identity matrix the X slope 1 becomes 0.25 and the
    // constant -359.5 becomes -89.875.
    for (int i = 0; i < 6; ++i) {
        mRevMatrix[static_cast<std::size_t>(i)] /= kXformScaleForWarps;
    }
}

void cKeyerTE::blankTransforms()
{
    // Only W is cleared; the X and Y planes keep the words of the last record that was not
    // blanked.
    mapWToHardware(0.0, 0.0, 0.0);
}

void cKeyerTE::mapTransformsToHardware()
{
    coefficientMap(mRevMatrix[0], &mXformImage[kPlaneXoffset + kDeltaXOffset]);
    coefficientMap(mRevMatrix[1], &mXformImage[kPlaneXoffset + kDeltaYOffset]);
    coefficientMap(mRevMatrix[2], &mXformImage[kPlaneXoffset + kSeedOffset]);
    coefficientMap(mRevMatrix[3], &mXformImage[kPlaneYoffset + kDeltaXOffset]);
    coefficientMap(mRevMatrix[4], &mXformImage[kPlaneYoffset + kDeltaYOffset]);
    coefficientMap(mRevMatrix[5], &mXformImage[kPlaneYoffset + kSeedOffset]);
}

bool cKeyerTE::clipAllTransformsToHardware() const
{
    // The picture height in lines that, with the fixed width, spans the corners tested by
    // clipCoeffs.
    const float height = mIs625 ? 576.0F : 487.0F;
    const auto& r = mRevMatrix;
    return clipCoeffs(r[0], r[1], r[2], kXCoeffMin, kXCoeffMax, height) &&
           clipCoeffs(r[3], r[4], r[5], kYCoeffMin, kYCoeffMax, height) &&
           clipCoeffs(r[6], r[7], r[8], kWCoeffMin, kWCoeffMax, height);
}

void cKeyerTE::mapWToHardware(double deltaX, double deltaY, double seed)
{
    coefficientWMap(deltaX, &mXformImage[kPlaneWoffset + kDeltaXOffset]);
    coefficientWMap(deltaY, &mXformImage[kPlaneWoffset + kDeltaYOffset]);
    coefficientWMap(seed, &mXformImage[kPlaneWoffset + kSeedOffset]);
}

void cKeyerTE::doXformCropCalcs(const CTELL& d)
{
    if (!d.mCropOn) {
        defaultCrops();
        return;
    }
    doCropCalcs(d.mCrop, d.mAspectRatio, mCropPositionImage, mCropSoftnessImage);
    doHardCropCalcs(d.mCrop, d.mAspectRatio);
}

void cKeyerTE::defaultCrops()
{
    // With the crop off, all four edges go to the largest distance the format allows.
    mCropPositionImage.fill(kCropMaxValue);
    mCropSoftnessImage.fill(static_cast<std::int16_t>(kCropMinSoftness));
}

// Each edge is moved two pixels outward and stored as a distance from the centre, so left and top,
// normally negative, change sign. At 4:3 and 625 lines a left edge at -4 units is -344.5 - 2 =
// -346.5 pixels, stored as 346.5 * 64 = 22176 if the limits allow it. The const method writes to
// the caller's images, so the main and the shadow crop share it.
void cKeyerTE::doCropCalcs(const CCrop& crop, std::int16_t aspect, TEImage4& position,
                           TEImage4& softness) const
{
    float left = SUtoHPix(crop.mLeft, aspect) - kCropMargin;
    const float right = SUtoHPix(crop.mRight, aspect) + kCropMargin;
    float top = SUtoVPix(crop.mTop, aspect) - kCropMargin;
    const float bottom = SUtoVPix(crop.mBottom, aspect) + kCropMargin;
    // Crossed edges collapse onto the right or bottom one, leaving no negative width or height.
    if (left > right) {
        left = right;
    }
    if (top > bottom) {
        top = bottom;
    }
    position = {cropEdgeMap(-left), cropEdgeMap(right), cropEdgeMap(-top), cropEdgeMap(bottom)};
    softness = {cropSoftnessMap(crop.mLeftSoft), cropSoftnessMap(crop.mRightSoft),
                cropSoftnessMap(crop.mTopSoft), cropSoftnessMap(crop.mBottomSoft)};
}

// Computes the fold crop, which has no softness of its own: each edge is pulled inward by the
// width of its soft ramp. With a softness of 0.25, a left edge at -346.5 moves to -218.5.
void cKeyerTE::doHardCropCalcs(const CCrop& crop, std::int16_t aspect)
{
    float left = SUtoHPix(crop.mLeft, aspect) - kCropMargin + ScaleSoftnessToPixels(crop.mLeftSoft);
    float right = SUtoHPix(crop.mRight, aspect) + kCropMargin - ScaleSoftnessToPixels(crop.mRightSoft);
    float top = SUtoVPix(crop.mTop, aspect) - kCropMargin + ScaleSoftnessToPixels(crop.mTopSoft);
    float bottom = SUtoVPix(crop.mBottom, aspect) + kCropMargin - ScaleSoftnessToPixels(crop.mBottomSoft);
    left = std::min(left, right);
    top = std::min(top, bottom);
    const float halfHeight = mIs625 ? kHalfPictureHeight625 : kHalfPictureHeight525;
    // Unlike the soft crop, this one is held within the picture. Both edges of a pair are clamped
    // to the same range, so the order set just above is kept.
    left = std::clamp(left, -kHalfPictureWidth, kHalfPictureWidth);
    right = std::clamp(right, -kHalfPictureWidth, kHalfPictureWidth);
    top = std::clamp(top, -halfHeight, halfHeight);
    bottom = std::clamp(bottom, -halfHeight, halfHeight);
    mFoldCropImage = {cropEdgeMap(-left), cropEdgeMap(right), cropEdgeMap(-top), cropEdgeMap(bottom)};
}

void cKeyerTE::doShadowCropCalcs(const CTELL& d)
{
    doCropCalcs(d.mShadowCrop, d.mAspectRatio, mShadow.cropPosition, mShadow.cropSoftness);
}

void cKeyerTE::doShadowCalcs(const CTELL& d)
{
    // Offsets are in 16ths of a pixel: one unit to the right at 4:3 and 625 lines is negated to
    // -86.125 pixels and stored as -1378, limits permitting.
    const auto offset = [](float pixels) {
        return static_cast<std::int16_t>(
            std::clamp<std::int64_t>(TruncSat(pixels * 16.0F), kShadowOffsetMinValue, kShadowOffsetMaxValue));
    };
    mShadow.offsetX = offset(SUtoHPix(-d.mShadowOffsetX, d.mAspectRatio));
    mShadow.offsetY = offset(SUtoVPix(-d.mShadowOffsetY, d.mAspectRatio));
    const auto inverse = static_cast<float>(1.0F / d.mShadowScale);
    // The hardware gets the inverse scale with 8192 as 1.0, so half size gives 16384. A scale of
    // zero has an infinite inverse, which TruncSat saturates and the clamp brings down to the
    // maximum.
    const std::int64_t scale = std::clamp<std::int64_t>(TruncSat(8192.0F * inverse), 0, kShadowSizeMaxValue);
    mShadow.scaleX = static_cast<std::int16_t>(static_cast<std::uint16_t>(scale));
    mShadow.scaleY = mShadow.scaleX;
    const auto opacity = static_cast<std::uint16_t>(TruncSat(d.mShadowOpacity * 1024.0F) & 0xFFFF);
    mShadow.opacity = std::min<std::uint16_t>(opacity, kShadowOpacityMaxValue);
    YUVcomponents matte;
    // Brightness and saturation are limited here; the hue is wrapped inside bsh2yuv.
    bsh2yuv(matte, std::clamp(d.mShadowBright, 0.0F, 1.0F), std::clamp(d.mShadowSat, 0.0F, 1.0F),
            d.mShadowHue);
    auto y = static_cast<std::int16_t>(matte.Y);
    auto cb = static_cast<std::int16_t>(matte.U);
    auto cr = static_cast<std::int16_t>(matte.V);
    removeMatteBias(y, cb, cr);
    mShadow.matte = {cb, cr, y, 0};
}

void cKeyerTE::bsh2yuv(YUVcomponents& out, float brightness, float saturation, float hue)
{
    genMatte(MatteColor{brightness, saturation, WrapHue(hue)}, out, eMatteLimiterType::DecodedRgb);
}

// Turns the offset video codes into signed values around zero: a luma equal to kMatteBlack and
// chroma equal to kMatteChromaZero all become 0.
void cKeyerTE::removeMatteBias(std::int16_t& y, std::int16_t& cb, std::int16_t& cr)
{
    y = static_cast<std::int16_t>(y - kMatteBlack);
    cb = static_cast<std::int16_t>(cb - kMatteChromaZero);
    cr = static_cast<std::int16_t>(cr - kMatteChromaZero);
}

// The recursive output window is addressed by keyer within the bank, not by engine and side. The
// modulo keeps the index inside the table.
int cKeyerTE::orFoldMatteOffset() const
{
    static constexpr std::array<int, 4> kOffsets{
        kORFoldMatteBaseRegisterOffsetKey1, kORFoldMatteBaseRegisterOffsetKey2,
        kORFoldMatteBaseRegisterOffsetKey3, kORFoldMatteBaseRegisterOffsetKey4};
    return kOffsets[mKeyer % 4U];
}

int cKeyerTE::orShadowMatteOffset() const
{
    static constexpr std::array<int, 4> kOffsets{
        kORShadowMatteBaseRegisterOffsetKey1, kORShadowMatteBaseRegisterOffsetKey2,
        kORShadowMatteBaseRegisterOffsetKey3, kORShadowMatteBaseRegisterOffsetKey4};
    return kOffsets[mKeyer % 4U];
}

void cKeyerTE::writeFpgaRegisters(std::int16_t* window, std::int16_t* orWindow)
{
    std::int16_t* engine = window + kEngineBlockWords * mEngine;
    // The page is selected before any engine word is written and set back to 0 at the end, so the
    // calls between must not return early past that reset.
    setWindow(window, mEngine);
    const auto& control = mIs625 ? kEngineControl625 : kEngineControl525;
    for (int word = 0; word < kEngineControlWords; ++word) {
        if (word != 1) {
            // Both keyers of an engine write these same words, so they need to run with the same
            // line standard.
            engine[word] = control[static_cast<std::size_t>(word)];
        }
    }
    window[kControlRegisterOffset] = 0;
    writeXformFpgaRegisters(engine);
    writeShadowFpgaRegisters(engine, orWindow);
    writeWarpFpgaRegisters(engine, orWindow);
    writeSplitsFpgaRegisters(engine);
    writeOpacityFpgaRegisters(engine);
    setWindow(window, 0);
}

void cKeyerTE::setWindow(std::int16_t* window, int engine)
{
    window[kPageWindowRegister] = static_cast<std::int16_t>(engine == 1 ? kPageWindowEngine1 : 0);
}

void cKeyerTE::writeXformFpgaRegisters(std::int16_t* engine) const
{
    const SideBlocks& blocks = kSideBlocks[static_cast<std::size_t>(mSide)];
    Copy(engine + blocks.transforms, mXformImage);
    Copy(engine + blocks.cropPosition, mCropPositionImage);
    Copy(engine + blocks.cropSoftness, mCropSoftnessImage);
    Copy(engine + blocks.foldCrop, mFoldCropImage);
}

void cKeyerTE::writeShadowFpgaRegisters(std::int16_t* engine, std::int16_t* orWindow) const
{
    const SideBlocks& blocks = kSideBlocks[static_cast<std::size_t>(mSide)];
    Copy(engine + blocks.shadowMatte, mShadow.matte);
    // The matte goes to two places; without the recursive output window only the engine's copy is
    // written.
    if (orWindow != nullptr) {
        Copy(orWindow + orShadowMatteOffset(), mShadow.matte);
    }
    engine[blocks.shadowOffset + kShadowOffsetXOffset] = mShadow.offsetX;
    engine[blocks.shadowOffset + kShadowOffsetYOffset] = mShadow.offsetY;
    engine[blocks.shadowScale + kShadowScaleXOffset] = mShadow.scaleX;
    engine[blocks.shadowScale + kShadowScaleYOffset] = mShadow.scaleY;
    Copy(engine + blocks.shadowCropPosition, mShadow.cropPosition);
    Copy(engine + blocks.shadowCropSoftness, mShadow.cropSoftness);
}

void cKeyerTE::writeWarpFpgaRegisters(std::int16_t* engine, std::int16_t* orWindow) const
{
    const SideBlocks& blocks = kSideBlocks[static_cast<std::size_t>(mSide)];
    Copy(engine + blocks.foldMatte, mFoldMatteImage);
    if (orWindow != nullptr) {
        Copy(orWindow + orFoldMatteOffset(), mFoldMatteImage);
    }
    Copy(engine + blocks.warp, mWarpImage);
    Copy(engine + blocks.luts + kWarpLUT1Offset, mLUT1Image);
    Copy(engine + blocks.luts + kWarpLUT2Offset, mLUT2Image);
}

void cKeyerTE::writeSplitsFpgaRegisters(std::int16_t* engine) const
{
    static constexpr std::array<int, 6> kWords{0, 1, 4, 5, 8, 9};
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        // The two sides are interleaved in pairs: side 0 uses words 0, 1, 4, 5, 8 and 9, and side
        // 1 uses 2, 3, 6, 7, 10 and 11.
        engine[kSplitsPositionBaseRegisterOffset + kWords[i] + 2 * mSide] = mSplitsImage[i];
    }
}

void cKeyerTE::writeOpacityFpgaRegisters(std::int16_t* engine) const
{
    const SideBlocks& blocks = kSideBlocks[static_cast<std::size_t>(mSide)];
    engine[blocks.layerOpacity + kBaseLayerOpacityOffset] = kBaseLayerOpacity;
    engine[blocks.layerOpacity + kFoldLayerOpacityOffset] = static_cast<std::int16_t>(mShadow.opacity);
}

void cKeyerTE::doSplitsCalcs(const CTELL& d)
{
    if (std::int16_t* window = CLogInOutMap::GetInstance()->GetLogTETransformEngine(mMeId)) {
        // Both sides share this word, five bits each, so it is read, changed and written back. For
        // side 1 the shift is 5 and only bits 5 to 9, mask 0x3E0, are replaced; the other side's
        // bits survive.
        std::int16_t& control = window[kEngineBlockWords * mEngine + kSplitsBaseRegisterOffsetCh0];
        const int shift = kSplitsControlBitsPerSide * mSide;
        auto value = static_cast<std::uint16_t>(control);
        value = static_cast<std::uint16_t>(value & ~(kSplitsControlMask << shift));
        value = static_cast<std::uint16_t>(value | (mSplitsControlBits & kSplitsControlMask) << shift);
        control = static_cast<std::int16_t>(value);
    }
    SplitsMirrors splits;
    setSplitsMirrorsFromPacket(d.mWarps.mSplits, splits);
    mapSplitsMirrorsToHardware(splits);
}

void cKeyerTE::setSplitsMirrorsFromPacket(const CTESplitsLL& packet, SplitsMirrors& splits) const
{
    splits = {};
    // With splits off, everything stays zero, including the single-image bit.
    if (!packet.mOn) {
        return;
    }
    const LocalFactors& f = mFactors;
    splits.singleImage = !packet.mDoubleImage;
    splits.mirrorRight = packet.mMirrorRight;
    splits.mirrorLeft = packet.mMirrorLeft;
    splits.mirrorTop = packet.mMirrorTop;
    splits.mirrorBottom = packet.mMirrorBottom;
    // These need mFactors from setupLocalConversionFactors. Because sy is negative, positive
    // separations give positive right and top values and negative left and bottom ones.
    splits.xSplit = -(packet.mHorAxis * f.sx);
    splits.ySplit = -(packet.mVertAxis * f.sy);
    splits.rightPanel = packet.mRightSep * f.sx;
    splits.topPanel = -(packet.mTopSep * f.sy);
    splits.leftPanel = -(packet.mLeftSep * f.sx);
    splits.bottomPanel = packet.mBottomSep * f.sy;
}

void cKeyerTE::mapSplitsMirrorsToHardware(const SplitsMirrors& splits)
{
    // Positions are in 16ths of a pixel or line and wrap at 16 bits, as Trunc16 does not clamp. A
    // right separation of one unit at 4:3 and 625 lines gives 86.125 * 16 = 1378.
    mSplitsImage = {Trunc16(16 * splits.xSplit),     Trunc16(16 * splits.ySplit),
                    Trunc16(16 * splits.rightPanel), Trunc16(16 * splits.topPanel),
                    Trunc16(16 * splits.leftPanel),  Trunc16(16 * splits.bottomPanel)};
    // A single image with only the right side mirrored gives 0x10 | 0x04 = 0x14. The value must
    // fit kSplitsControlMask, since doSplitsCalcs cuts off anything above it.
    mSplitsControlBits = static_cast<std::uint16_t>(
        (splits.singleImage ? 0x10 : 0) | (splits.mirrorLeft ? 0x08 : 0) | (splits.mirrorRight ? 0x04 : 0) |
        (splits.mirrorBottom ? 0x02 : 0) | (splits.mirrorTop ? 0x01 : 0));
}

void cKeyerTE::setupLocalConversionFactors(bool is625, bool is16x9)
{
    const ScaleFactors factors = ScaleFactorsFor(is16x9, is625);
    mFactors.ix = factors.ix;
    mFactors.sx = factors.sx;
    mFactors.sy = factors.sy;
    // The minus cancels the sign of sy, so both ratios are positive and are each other's inverse.
    // At 4:3 and 625 lines k1 is about 94.17 / 86.125 = 1.093.
    mFactors.k1 = -factors.sy / factors.sx;
    mFactors.k2 = -factors.sx / factors.sy;
    // In seconds: 1/50 for 625 lines and 1001/60000 for 525.
    mFactors.fieldPeriod = is625 ? 0.02F : 0.016683333F;
    mFactors.screenWidth = is16x9 ? 32.0 : 8.0;
    mFactors.screenHeight = is16x9 ? 18.0 : 6.0;
}

}  // namespace mixer
