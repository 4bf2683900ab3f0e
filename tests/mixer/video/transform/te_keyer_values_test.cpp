// The register values of a transform keyer for records whose results are worked out by hand from the
// hardware's formats: 4:3 at 625 lines unless a test says otherwise (86.125 pixels and -94.1667 lines to a
// screen unit).
#include "mixer/video/transform/calc/te_constants.h"
#include "mixer/video/transform/hardware/te_adapted2_me_board.h"
#include "te_hardware_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace mixer {
namespace {

using namespace test_te;

// Gives a register word's bit pattern as an unsigned number. A negative int16_t promotes to a
// negative int, so the word 0xFF0E would compare as -242 and never equal the constant 0xFF0E,
// which is 65294.
std::uint16_t U16(std::int16_t word)
{
    return static_cast<std::uint16_t>(word);
}

using TEKeyerValuesTest = TEHardwareTest;

TEST_F(TEKeyerValuesTest, EachScreenAndStandardHasItsFactors)
{
    struct Case
    {
        bool is625;
        bool is16x9;
        double sx, sy, ix, height, width, period;
    };
    const Case cases[] = {
        {true, true, 21.53125007770359, -31.388889005821614, 0.046444121748209, 18, 32, 0.02F},
        {false, true, 22.093749570467487, -26.61111085226093, 0.04526166990399361, 18, 32, 0.016683333F},
        {true, false, 86.12500031081436, -94.16666701746483, 0.01161103043705225, 6, 8, 0.02F},
        {false, false, 88.37499828186995, -79.83333453533449, 0.011315417475998402, 6, 8, 0.016683333F},
    };
    cKeyerTE* keyer = &Keyer(0, 0);
    for (const Case& c : cases) {
        keyer->setupLocalConversionFactors(c.is625, c.is16x9);
        const cKeyerTE::LocalFactors& f = keyer->localFactors();
        EXPECT_DOUBLE_EQ(f.sx, c.sx) << c.is625 << c.is16x9;
        EXPECT_DOUBLE_EQ(f.sy, c.sy) << c.is625 << c.is16x9;
        EXPECT_DOUBLE_EQ(f.ix, c.ix) << c.is625 << c.is16x9;
        EXPECT_EQ(f.screenHeight, c.height);
        EXPECT_EQ(f.screenWidth, c.width);
        EXPECT_EQ(f.fieldPeriod, c.period);
    }
    // The loop ends on 4:3 at 525 lines, so the factors are set again before the ratios are read.
    // k1 is the size of sy over sx, 31.3889 / 21.53125 = 1.4578, and k2 is its reciprocal.
    keyer->setupLocalConversionFactors(true, true);
    EXPECT_DOUBLE_EQ(keyer->localFactors().k1, 1.457829382527398);
    EXPECT_DOUBLE_EQ(keyer->localFactors().k2, 0.6859513273537731);
}

// A coefficient lies in three words with the lowest first. For -241.5 the fraction word is 0x8000,
// a half, the whole part is -242 or 0xFF0E, and the third word carries only four bits of sign,
// hence 0x000F and not 0xFFFF. The W form has ten more fraction bits, so 1.0 becomes 0x0400 in the
// middle word.
TEST(TEKeyerFormats, ValuesTakeTheirWordLayouts)
{
    std::array<std::int16_t, 3> words{};
    coefficientWMap(1.0, words.data());
    EXPECT_EQ(words, (std::array<std::int16_t, 3>{0, 0x0400, 0}));
    coefficientMap(-241.5, words.data());
    EXPECT_EQ(words, (std::array<std::int16_t, 3>{static_cast<std::int16_t>(0x8000),
                                                  static_cast<std::int16_t>(0xFF0E), 0x000F}));
    // The initial Y seeds are whole lines in the middle word: 0xFF0E is -242 and 0xFEE0 is -288.
    EXPECT_EQ(U16(kXformImageInit525[kPlaneYoffset + 1]), 0xFF0E);
    EXPECT_EQ(U16(kXformImageInit625[kPlaneYoffset + 1]), 0xFEE0);
    EXPECT_EQ(kXformImageInit625[kPlaneYoffset + kDeltaYOffset + 1], 1);
    EXPECT_EQ(kXformImageInit625[kPlaneXoffset + kDeltaXOffset + 1], 1);
    // An edge is in 1/64 pixel and limited to the word. -600 * 64 = -38400 stops at -32767, while
    // 1.5 * 64 = 96 passes unchanged.
    EXPECT_EQ(cropEdgeMap(-600.0F), -32767);
    EXPECT_EQ(cropEdgeMap(1.5F), 96);
}

// A table has 512 words: 256 values with 16384 as 1.0, then the 256 steps from each value to the
// next. The step at 256 + i belongs to value i.
TEST(TEKeyerTables, WaveTablesHoldTheirCurves)
{
    struct Entry
    {
        int pattern;
        int index;
        int value;
    };
    // The last step shows how a curve closes. Pattern 1 climbs 256 a step and wraps, so its step
    // 255 is 256 again. Patterns 8 and 9 do not wrap: they end at 25736, which is 16384 times half
    // of pi. Pattern 8 agrees with the arcsine of index / 256, as arcsin(0.5) * 16384 = 8579 at
    // index 128, and pattern 9 with that arcsine divided by its argument, whose limit at 0 is 1.0.
    const Entry entries[] = {
        {0, 64, 16384},
        {0, 192, -16384},
        {0, 256 + 0, 402},  // sine and its first slope
        {1, 64, 16384},
        {1, 192, -16384},
        {1, 32, 8192},
        {1, 256 + 255, 256},
        {2, 127, -16384},
        {2, 128, 16384},
        {2, 256, 0},
        {3, 0, -16384},
        {3, 255, 16256},
        {4, 64, 16384},
        {4, 192, -16384},
        {4, 0, 0},
        {6, 128, 16384},
        {6, 64, 0},
        {6, 0, 0},
        {7, 32, 16384},
        {7, 16, 8192},
        {7, 160, -16384},
        {8, 0, 0},
        {8, 128, 8579},
        {8, 256 + 255, 25736 - 24287},
        {9, 0, 16384},
        {9, 256 + 255, 25736 - 24383},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(WaveTable(e.pattern)->at(static_cast<std::size_t>(e.index)), e.value)
            << e.pattern << " " << e.index;
    }
    // The random table is checked for its range alone, since no single entry can be worked out by
    // hand.
    for (const std::int16_t value : *WaveTable(kWavePatternRandom)) {
        EXPECT_LE(std::abs(value), 16384);
    }
    // Pattern numbers on either side of the range give null, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(WaveTable(10), nullptr);
    EXPECT_EQ(WaveTable(-1), nullptr);
}

TEST_F(TEKeyerValuesTest, EngineControlWordsAreEachStandardsTiming)
{
    // The -1 marks a word that a load must leave alone; it is not a register value. Words 2, 4 and
    // 8 differ by 48 between the standards, and words 11 and 13 by 34.
    const std::array<int, 16> k625{0, -1, 1922, 3, 1435, 1, 13, 0, 1590, 0, 723, 291, 720, 288, 0, 3};
    const std::array<int, 16> k525{0, -1, 1874, 3, 1387, 1, 13, 0, 1542, 0, 723, 257, 720, 254, 0, 3};
    for (const bool is625 : {true, false}) {
        // Two keyers share an engine, so keyers 0 and 3 reach engine 0 and engine 1 through keyer
        // / 2.
        for (const int keyer : {0, 3}) {
            const int engine = keyer / 2;
            Locked([&] {
                std::int16_t* window = EngineImage(0);
                // The mark in word 1 has to survive the load, and the 7 in the control register
                // has to be replaced by 0. Without these presets an untouched word and a word
                // written with 0 would look alike.
                window[engine * kEngineBlockWords + 1] = 0x5A5A;
                window[kControlRegisterOffset] = 7;
            });
            LoadNow(Keyer(0, keyer), CTELL{}, is625);
            const std::int16_t* window = EngineImage(0);
            const auto& expected = is625 ? k625 : k525;
            for (std::size_t word = 0; word < expected.size(); ++word) {
                const int value = expected[word] < 0 ? 0x5A5A : expected[word];
                EXPECT_EQ(window[engine * kEngineBlockWords + static_cast<int>(word)], value)
                    << is625 << " " << keyer << " " << word;
            }
            // The page window is left on engine 0.
            EXPECT_EQ(window[0], 0);
            EXPECT_EQ(window[kControlRegisterOffset], 0);
        }
    }
}

TEST_F(TEKeyerValuesTest, CoefficientsBeyondTheHardwareBlankThePicture)
{
    cKeyerTE& keyer = Keyer(0, 0);
    CTELL far;
    // 1e5 screen units are about 8.6 million pixels, far more than a coefficient can hold.
    far.mMatrix(0, 3) = 1e5;
    LoadNow(keyer, CTELL{});
    // The ordinary load comes first, so that the zeros below are known to come from the second
    // load and not from an image that was never filled.
    ASSERT_EQ(keyer.xformImage()[1], 0x0400);
    LoadNow(keyer, far);
    // These are the three coefficients of the first plane, three words each and four words apart.
    // Words 3 and 7 lie between them and are not looked at.
    for (const int word : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        EXPECT_EQ(keyer.xformImage()[static_cast<std::size_t>(word)], 0) << word;
    }
    // The X plane carries what was computed.
    EXPECT_NE(keyer.xformImage()[kPlaneXoffset + kSeedOffset + 1],
              kXformImageInit625[kPlaneXoffset + kSeedOffset + 1]);
}

TEST_F(TEKeyerValuesTest, CropsAndShadowReachTheirRegisters)
{
    cKeyerTE& keyer = Keyer(0, 1);
    CTELL record;
    record.mCropOn = true;
    // The record lists top, bottom, left and right and then the four softnesses, while the
    // registers go left, right, top, bottom. That is why the values from 2.0 come first in the
    // images below.
    record.mCrop = {1.5F, -1.5F, -2.0F, 2.0F, 0.5F, 0.5F, 0.5F, 0.5F};
    record.mShadowCrop = {10.0F, -10.0F, -10.0F, 10.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    record.mShadowOffsetX = 1.0F;
    record.mShadowOffsetY = 1.0F;
    record.mShadowScale = 2.0F;
    record.mShadowOpacity = 0.5F;
    LoadNow(keyer, record);
    // 172.25 pixels plus 2 either side, 141.25 lines plus 2; in 1/64 pixel, left and top negated.
    EXPECT_EQ(keyer.cropPositionImage(), (TEImage4{11152, 11152, 9168, 9168}));
    EXPECT_EQ(keyer.cropSoftnessImage(), (TEImage4{0x0500, 0x0500, 0x0500, 0x0500}));
    // Moved inward by 256 pixels of softness, past each other: left takes right, top takes bottom.
    EXPECT_EQ(keyer.foldCropImage(), (TEImage4{5232, -5232, 7216, -7216}));
    const cKeyerTE::ShadowImage& shadow = keyer.shadowImage();
    // Ten screen units are 861.25 pixels, or more than 55000 in 1/64 pixel, so all four edges stop
    // at the largest word. A softness of 0 maps to 0x11FF, not to 0.
    EXPECT_EQ(shadow.cropPosition, (TEImage4{32767, 32767, 32767, 32767}));
    EXPECT_EQ(shadow.cropSoftness, (TEImage4{0x11FF, 0x11FF, 0x11FF, 0x11FF}));
    // Shadow offsets are in 1/16 and change sign: 86.125 * 16 = 1378 becomes negative, and the
    // negative line factor turns -94.1667 * 16 into 1506, with the fraction dropped.
    EXPECT_EQ(shadow.offsetX, -1378);
    EXPECT_EQ(shadow.offsetY, 1506);
    EXPECT_EQ(shadow.scaleX, 4096);
    EXPECT_EQ(shadow.scaleY, 4096);
    const std::int16_t* engine = EngineImage(0);
    // Full opacity is 1024, so the layer has 1024 and the shadow's 0.5 gives 512. Keyer 1 is the
    // second channel of engine 0, hence the Ch1 offsets.
    EXPECT_EQ(engine[kLayerOpacityBaseRegisterOffsetCh1], 1024);
    EXPECT_EQ(engine[kLayerOpacityBaseRegisterOffsetCh1 + 1], 512);
    EXPECT_EQ(engine[kShadowOffsetBaseRegisterOffsetCh1], -1378);
    EXPECT_EQ(engine[kShadowScaleBaseRegisterOffsetCh1 + 1], 4096);
    EXPECT_EQ(engine[kFoldCropBaseRegisterOffsetCh1 + 2], 7216);

    // The fold crop stops at the picture's edges.
    record.mCrop = {10.0F, -10.0F, -10.0F, 10.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    LoadNow(keyer, record);
    // The edges stop at 359.5 pixels and 287.5 lines from the centre: 359.5 * 64 = 23008 and 287.5
    // * 64 = 18400.
    EXPECT_EQ(keyer.foldCropImage(), (TEImage4{23008, 23008, 18400, 18400}));
    // Without a crop the fold crop keeps its value.
    record.mCropOn = false;
    // The previous load left its limits in the fold crop, and this load has to leave them there
    // although it does rewrite the crop softness.
    LoadNow(keyer, record);
    EXPECT_EQ(keyer.foldCropImage(), (TEImage4{23008, 23008, 18400, 18400}));
    EXPECT_EQ(keyer.cropSoftnessImage(), (TEImage4{0x11FF, 0x11FF, 0x11FF, 0x11FF}));
}

TEST_F(TEKeyerValuesTest, APageTurnMapsToItsWarpRegisters)
{
    cKeyerTE& keyer = Keyer(0, 0);
    CTELL record;
    CTEWarpsPage& page = record.mWarps.mPage;
    record.mWarps.mWarpMode = kWarpPageTurn1;
    page.mRadius = 1.0F;
    page.mOffset = 0.5F;
    page.mAngle = 0.125F;
    page.mBackIsMatte = true;
    page.mHorSplitAxisOn = true;
    page.mSplitAxisVertPos = -0.25F;
    LoadNow(keyer, record);
    // The reference is taken once and read after each later load, so it relies on the keyer
    // refilling the same image in place.
    const auto& w = keyer.warpImage();
    // q = trunc(8192 / 86.125) = 95; the post scales and the limit 32 * 8192 / 95.
    EXPECT_EQ(w[kWarpLUT1IndexScaleOffset], 95);
    EXPECT_EQ(w[kWarpLUT2IndexScaleOffset], 95);
    EXPECT_EQ(w[kWarpLUT1PostScaleOffset], 2759);
    EXPECT_EQ(w[kWarpLUT2PostScaleOffset], 2759);
    EXPECT_EQ(w[kWarpLUTIndexLimitOffset], 2759);
    // The offset is 43 pixels; the fold adds half the page's circumference, 270 pixels; all in 1/16.
    EXPECT_EQ(w[kPostwarpXBaseDispOffset], 688);
    EXPECT_EQ(w[kPrewarpXBaseDispOffset], -688);
    EXPECT_EQ(w[kPostwarpXFoldDispOffset], 5008);
    // The split axis at -0.25 lies 23.54 lines from the centre after the negative line factor. In
    // 1/16 that is 376, and the register takes it negated.
    EXPECT_EQ(w[kWarpYCenterOffset], -376);
    EXPECT_EQ(w[kWarpXCenterOffset], 0);
    // Both sides, direction 0, back matte, horizontal split axis, mode 1.
    EXPECT_EQ(U16(w[kWarpControlRegOffset]), 0x0200 | 0x0400 | 0x0100 | 0x0080 | 0x0020 | 0x0004);
    // An eighth of a turn, with the x-to-y ratios of the 4:3 screen.
    EXPECT_EQ((std::array<std::int16_t, 8>{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]}),
              (std::array<std::int16_t, 8>{11585, -10595, 11585, 10595, 11585, 11585, -12666, 12666}));
    EXPECT_EQ(keyer.lut1Image(), *WaveTable(8));
    EXPECT_EQ(w[kWarpLUT1PulseCtrlRegOffset], 0);

    // Radius and offset are limited: 0.125 and -16 screen units.
    page.mRadius = 0.05F;
    page.mOffset = -20.0F;
    page.mShowSides = 2;
    record.mWarps.mWarpMode = kWarpPageTurn2;
    LoadNow(keyer, record);
    // A radius of 0.05 is raised to 0.125, or 10.77 pixels, and 8192 / 10.77 truncates to 760. The
    // offset stops at -16, which is -1378 pixels and -22048 in 1/16.
    EXPECT_EQ(w[kWarpLUT1IndexScaleOffset], 760);
    EXPECT_EQ(w[kPostwarpXBaseDispOffset], -22048);
    EXPECT_EQ(w[kPrewarpXBaseDispOffset], 22048);
    // Showing side 2 alone drops the 0x0200 bit that the first load had, and the second page turn
    // mode adds 0x0008.
    EXPECT_EQ(U16(w[kWarpControlRegOffset]), 0x0400 | 0x0100 | 0x0080 | 0x0028 | 0x0004);

    // Any other mode is no warp.
    record.mWarps.mWarpMode = 9;
    LoadNow(keyer, record);
    // With 16384 as 1.0 these four words are the identity matrix, so the eighth of a turn from the
    // loads before has to be gone.
    EXPECT_EQ((std::array<std::int16_t, 4>{w[0], w[1], w[2], w[3]}),
              (std::array<std::int16_t, 4>{16384, 0, 0, 16384}));
    EXPECT_EQ(w[kWarpControlRegOffset], 0);
    EXPECT_EQ(w[kPostwarpXFoldDispOffset], 0);
}

TEST_F(TEKeyerValuesTest, ModulationAmplitudesAreLimitedOnlyInMode3)
{
    cKeyerTE& keyer = Keyer(0, 2);
    CTELL record;
    record.mAspectRatio = kAspect16x9;
    record.mWarps.mWarpMode = kWarpModulation3;
    CTEWarpsModHor& hor = record.mWarps.mModHor;
    hor.mMode = 1;
    // 25 lies above the limit of 20 that holds in mode 3. The same record is loaded in mode 4
    // further down, where all 25 units count.
    hor.mAmplitude = 25.0F;
    hor.mCenterY = 0.5F;
    record.mWarps.mModVert.mMode = 2;
    LoadNow(keyer, record);
    const auto& w = keyer.warpImage();
    // 20 and 25 screen units of 21.53 pixels, in 1/32 pixel.
    EXPECT_EQ(w[kWarpLUT2PostScaleOffset], 13780);
    // The vertical size modulation: a vertical amplitude of 0 gives no scale.
    EXPECT_EQ(w[kWarpLUT1PostScaleOffset], 0);
    EXPECT_EQ(U16(w[kWarpControlRegOffset]), 0x0010 | 0x0001);
    // -(0.5 * -31.39) lines in 1/16.
    EXPECT_EQ(w[kWarpYCenterOffset], 251);
    // Mode 3 turns the horizontal table over.
    EXPECT_EQ(keyer.lut2Image()[64], -16384);
    record.mWarps.mWarpMode = kWarpModulation4;
    LoadNow(keyer, record);
    // 25 * 21.53125 * 32 = 17225, against 20 * 21.53125 * 32 = 13780 in mode 3. The table has its
    // own sign again, so the turned table of mode 3 does not stay behind.
    EXPECT_EQ(w[kWarpLUT2PostScaleOffset], 17225);
    EXPECT_EQ(keyer.lut2Image()[64], 16384);
}

TEST_F(TEKeyerValuesTest, APhaseRunsUntilTheModeChanges)
{
    cKeyerTE& keyer = Keyer(1, 1);
    CTELL modulation;
    modulation.mWarps.mWarpMode = kWarpModulation3;
    modulation.mWarps.mModHor.mPhaseRuns = 1;
    modulation.mWarps.mModHor.mPhaseSpeed = 1.0F;
    modulation.mWarps.mModHor.mFrequency = 1.0F;
    // Each load stands for one field and adds speed times period, so these two calls must not be
    // merged into one.
    LoadNow(keyer, modulation);
    LoadNow(keyer, modulation);
    // One cycle per second and screen unit, two fields of 0.02 s.
    EXPECT_FLOAT_EQ(keyer.phaseInfo().accumulatorB, 0.04F);

    CTELL ripple;
    ripple.mWarps.mWarpMode = kWarpRipple;
    CTEWarpsRipple& r = ripple.mWarps.mRipple;
    r.mPhaseRuns = 1;
    r.mPhaseSpeed = 1.0F;
    r.mFrequency = 1.0F;
    LoadNow(keyer, ripple);
    // The change of mode clears what the modulation had summed up. The ripple then counts its own
    // first field in the other accumulator, and downwards: -1.0 * 0.02.
    EXPECT_EQ(keyer.phaseInfo().accumulatorB, 0.0F);
    EXPECT_FLOAT_EQ(keyer.phaseInfo().accumulatorA, -0.02F);

    // A burst of three cycles counts two, whether or not the phase runs.
    r.mWave.mCycleLimit = true;
    r.mWave.mCycleCount = 3;
    for (const std::uint16_t runs : {std::uint16_t{1}, std::uint16_t{0}}) {
        r.mPhaseRuns = runs;
        LoadNow(keyer, ripple);
        const auto& w = keyer.warpImage();
        // The high byte is 0x80 to switch the burst on plus the count less one: 3 cycles give
        // 0x82. The low byte is masked out and not checked.
        EXPECT_EQ(U16(w[kWarpLUT1PulseCtrlRegOffset]) & 0xFF00, 0x8200) << runs;
        EXPECT_EQ(w[kWarpLUT2PulseCtrlRegOffset], w[kWarpLUT1PulseCtrlRegOffset]) << runs;
        EXPECT_EQ(U16(w[kWarpControlRegOffset]), 0x0012) << runs;
    }
}

TEST_F(TEKeyerValuesTest, SplitsPositionsLieInPairsForEachSide)
{
    for (const int side : {0, 1}) {
        // Keyers 2 and 3 of bank 1 are the two sides of its engine 1, which is why the registers
        // are read one engine block further on.
        cKeyerTE& keyer = Keyer(1, 2 + side);
        CTELL record;
        CTESplitsLL& splits = record.mWarps.mSplits;
        splits.mOn = true;
        splits.mHorAxis = 1.0F;
        splits.mVertAxis = 0.5F;
        splits.mRightSep = 0.25F;
        splits.mLeftSep = 0.5F;
        splits.mTopSep = 0.25F;
        splits.mBottomSep = 0.5F;
        splits.mDoubleImage = true;
        splits.mMirrorTop = true;
        splits.mMirrorBottom = true;
        LoadNow(keyer, record);
        EXPECT_EQ(keyer.splitsControlBits(), 0x03);
        const std::int16_t* engine = EngineImage(1) + kEngineBlockWords;
        // Each pair is x then y: the axis, then right with top, then left with bottom. A pair for
        // side 1 follows that of side 0 directly, so word 436 becomes 438. All are in 1/16: 0.25 *
        // 86.125 * 16 = 344, and the left and bottom separations are negative.
        const int words[] = {436, 437, 440, 441, 444, 445};
        const std::int16_t expected[] = {-1378, 753, 344, 376, -689, -753};
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(engine[words[i] + 2 * side], expected[i]) << side << " " << i;
        }
    }
}

TEST_F(TEKeyerValuesTest, CarriedFieldsChangeNoRegister)
{
    cKeyerTE& keyer = Keyer(0, 2);
    // The lambda copies the whole window into a vector. A pointer would show the later load's
    // words on both sides of the comparison, which would then hold whatever had changed.
    const auto window = [] {
        const std::int16_t* engine = EngineImage(0);
        return std::vector<std::int16_t>(engine, engine + kTETransformWindowWords);
    };
    LoadNow(keyer, CTELL{});
    const std::vector<std::int16_t> plain = window();
    const TEImage64 filter = keyer.filterImage();
    // Each of these fields gets a value that should show if a calculation read it. The window and
    // the filter image must both stay word for word as the default record left them.
    CTELL carried;
    carried.mCarriedA1 = carried.mCarriedB2 = 3.0F;
    carried.mCarriedAWord = carried.mCarriedBWord = 7;
    carried.mShadowOn = true;
    carried.mShadowCarried = 0.5F;
    carried.mCarriedPair = {1.0F, 2.0F};
    carried.mDefocus.mOn = true;
    carried.mDefocus.mAmount = 4.0F;
    carried.mLights[1].mIntensity = 0.1F;
    carried.mColor = {90.0F, 0.5F, 0.5F};
    carried.mOutputRecur.mDecay = 0.9F;
    carried.mWarps.mEyeZ = 12.0;
    LoadNow(keyer, carried);
    EXPECT_EQ(window(), plain);
    EXPECT_EQ(keyer.filterImage(), filter);
}

using TEKeyerMatteTest = TEHardwareTest;

// The channels take a hue of 360, and a shadow that is off passes its hue on uncorrected: the matte is that
// of hue 0, without a complaint each field.
TEST_F(TEKeyerMatteTest, AHueOfAFullTurnIsTheHueOfNone)
{
    cKeyerTE& keyer = Keyer(0, 0);
    CTELL record;
    record.mShadowSat = 1.0F;
    record.mShadowBright = 0.5F;
    record.mWarps.mWarpMode = kWarpPageTurn1;
    record.mWarps.mPage.mBack = {0.0F, 1.0F, 0.5F};
    LoadNow(keyer, record);
    // Both mattes are copied at hue 0, because the images behind them are written again by the
    // loads in the loop.
    const auto shadow = keyer.shadowImage().matte;
    const std::int16_t* engine = EngineImage(0);
    const TEImage4 fold{engine[kFoldMatteBaseRegisterOffsetCh0], engine[kFoldMatteBaseRegisterOffsetCh0 + 1],
                        engine[kFoldMatteBaseRegisterOffsetCh0 + 2],
                        engine[kFoldMatteBaseRegisterOffsetCh0 + 3]};
    // A colour without a Cb part could look the same at every hue, and the comparisons below would
    // prove nothing.
    ASSERT_NE(shadow[kShadowMatteCbOffset], 0);
    // Drops what has been printed so far, so that the search at the end sees only output from the
    // loads with full turns.
    TakeConsole();
    for (const float hue : {360.0F, 720.0F, -360.0F}) {
        record.mShadowHue = hue;
        record.mWarps.mPage.mBack.mHue = hue;
        LoadNow(keyer, record);
        EXPECT_EQ(keyer.shadowImage().matte, shadow) << hue;
        for (int word = 0; word < 4; ++word) {
            EXPECT_EQ(engine[kFoldMatteBaseRegisterOffsetCh0 + word], fold[static_cast<std::size_t>(word)]);
        }
    }
    EXPECT_EQ(TakeConsole().find("Something wrong with the colors."), std::string::npos);
}

using TEBoardTest = TEHardwareTest;

// A bank object of its own, for a bank without a board; the keyers that the frame registered come back after.
TEST_F(TEBoardTest, FullRasterBitsLieInTheImageOfTheirBanksSide)
{
    Locked([] {
        // Bank 3 has channels 12 to 15. Building a board puts its own keyers into the hardware
        // layer's table, so the frame's pointers are saved first.
        std::array<cKeyerTE*, 4> registered{};
        for (int j = 0; j < 4; ++j) {
            registered[static_cast<std::size_t>(j)] =
                CTELLHal::Instance()->keyerAt(static_cast<eTEHalChanID>(12 + j));
        }
        {
            CTEAdapted2MEBoard board(3);
            EXPECT_EQ(board.filterPortAddress(), 0xa082b000U);
            EXPECT_EQ(CTELLHal::Instance()->keyerAt(14), board.keyer(2));
            // A keyer has its bit at four times its place: keyer 1 at bit 0, keyer 3 at bit 8,
            // keyer 4 at bit 12. ME1 and ME3 share the image of side A, giving 0x0001 | 0x1000 =
            // 0x1001, while ME2 goes to side B.
            board.setTEFilterFullRaster(kME2, kKeyer3, true);
            board.setTEFilterFullRaster(kME1, kKeyer1, true);
            board.setTEFilterFullRaster(kME3, kKeyer4, true);
            EXPECT_EQ(static_cast<std::uint16_t>(board.sideBImage(8)), 0x0100);
            EXPECT_EQ(static_cast<std::uint16_t>(board.sideAImage(8)), 0x1001);
            // Clearing takes out one bit and leaves the others in both images.
            board.setTEFilterFullRaster(kME1, kKeyer1, false);
            EXPECT_EQ(static_cast<std::uint16_t>(board.sideAImage(8)), 0x1000);
            EXPECT_EQ(static_cast<std::uint16_t>(board.sideBImage(8)), 0x0100);
            // Words 2 and 6 have their fixed values although word 8 of the same image was changed.
            EXPECT_EQ(board.sideAImage(2), 0x03B0);
            EXPECT_EQ(board.sideAImage(6), 0x4686);
        }
        // The board has ended with the block above. Without this loop channels 12 to 15 would not
        // lead back to the frame's own keyers, and other users of bank 3 would miss them.
        for (int j = 0; j < 4; ++j) {
            CTELLHal::Instance()->setKeyerTEptr(static_cast<eTEHalChanID>(12 + j),
                                                registered[static_cast<std::size_t>(j)]);
        }
    });
}

TEST_F(TEBoardTest, TheHardwareLayerNamesAChannelWithoutAKeyerAndIgnoresOthers)
{
    TakeConsole();
    Locked([] {
        CTELLHal& hal = *CTELLHal::Instance();
        cKeyerTE* registered = hal.keyerAt(15);
        // Channel 15 is in range but has no keyer for one load, which is the case that prints. Its
        // pointer is put back right after.
        hal.setKeyerTEptr(15, nullptr);
        hal.loadTEValues(CTELL{}, 15);
        hal.setKeyerTEptr(15, registered);
        // 16 is one past the last channel: the setting is dropped and the loads for 16 and -1
        // print nothing. The exact comparison at the end proves that silence.
        hal.setKeyerTEptr(16, registered);
        EXPECT_EQ(hal.keyerAt(16), nullptr);
        hal.loadTEValues(CTELL{}, 16);
        hal.loadTEValues(CTELL{}, -1);
        EXPECT_EQ(hal.TEQuery(3), nullptr);
        hal.printRevXformMatrix(3);
    });
    EXPECT_EQ(TakeConsole(), "\nNULL pointer for chanId = 15!!!! CTELLHal::loadTEValues");
}

using TEKeyerSwitchTest = TEHardwareTest;

// Counts the places where part begins. The search goes on one character after each hit, so
// overlapping hits count as well.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(TEKeyerSwitchTest, TheShellSwitchesDumpOrSkipTheNextCalculations)
{
    TakeConsole();
    // The switch is a countdown: each load dumps its channel and takes one off, so the third load
    // prints nothing and the switch rests at 0.
    R_TestTEShow = 2;
    LoadNow(Keyer(1, 2), CTELL{});
    LoadNow(Keyer(0, 1), CTELL{});
    LoadNow(Keyer(0, 0), CTELL{});
    EXPECT_EQ(R_TestTEShow, 0);
    const std::string dump = TakeConsole();
    EXPECT_EQ(Count(dump, "\n*************TE CHANNEL  MEID = "), 2U);
    EXPECT_NE(dump.find("MEID = 1  KEYID = 2*"), std::string::npos);
    EXPECT_NE(dump.find("MEID = 0  KEYID = 1*"), std::string::npos);
    // The position only moves forward, so the titles must come in this order. It also lets
    // fpgaXformImage be found twice, first in the filter's part and then in the transform's,
    // because other titles lie between the two.
    std::size_t at = 0;
    for (const char* title : {"\n\n****TEFilter****\n",
                              "\n\t TEFilter Control Block:  size=512 bytes",
                              "fpgaXformImage:  size=128 bytes",
                              "\n\n****TEOutputRec****\n",
                              "\n\t OR Control Block:  size=256 bytes",
                              "ORFoldMatteImage:  size=8 bytes",
                              "ORShadowMatteImage:  size=8 bytes",
                              "\n\n****TETransform****\n",
                              "\n\t TETransform Control Block:  size=256 bytes",
                              "fpgaXformImage:  size=128 bytes",
                              "fpgaCropPositionImage",
                              "fpgaCropSoftnessImage",
                              "shadow OpacityRegister",
                              "CropFoldPosition",
                              "FoldMatteImage",
                              "ShadowMatteImage",
                              "SplitsImage",
                              "ShadowOffsetImage",
                              "ShadowScaleImage",
                              "ShadowCropPositionImage",
                              "ShadowCropSoftnessImage",
                              "WarpImage:  size=62 bytes",
                              "\n\t WarpControlRegister:  size=2 bytes"}) {
        at = dump.find(title, at);
        ASSERT_NE(at, std::string::npos) << title;
    }
    // The W seed of 1.0 opens the transform image: two line breaks before the first word.
    EXPECT_NE(dump.find("fpgaXformImage:  size=128 bytes, address=0x"), std::string::npos);
    EXPECT_NE(dump.find("\n\n0000\t0400\t0000\t"), std::string::npos);

    cKeyerTE& keyer = Keyer(0, 0);
    CTELL moved;
    moved.mMatrix(0, 3) = 1.0;
    // A copy, since the image itself is what the later loads may change.
    const auto before = keyer.xformImage();
    R_TestTESkipHWWrite = 1;
    LoadNow(keyer, moved);
    LoadNow(Keyer(0, 1), moved);
    // The switch is global and goes back to 0 before the checks, so that it cannot hold up the
    // loads that follow.
    R_TestTESkipHWWrite = 0;
    EXPECT_EQ(keyer.xformImage(), before);
    EXPECT_LE(Count(TakeConsole(), "WARNING: R_TestTESkipHWWrite ACTIVATED"), 1U);
    // The same record now does change the image, which shows that it was the switch and not an
    // equal result that kept it before.
    LoadNow(keyer, moved);
    EXPECT_NE(keyer.xformImage(), before);
}

}  // namespace
}  // namespace mixer
