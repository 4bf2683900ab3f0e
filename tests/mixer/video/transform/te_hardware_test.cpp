/*
 * Checks what transform records become on their way to the board: filter packets, engine register
 * words and the images a keyer keeps. Records go in through LoadAll or straight into one keyer's
 * TransformCalcs. A keyer's own image can be read as soon as the call returns, but a board word
 * read with Word needs RunFields first, because the refresh task copies it there. gTransformDelay
 * is shared by the keyers, so tests that need a record to act in the same call set it to 0.
 * Tables, phases and control bits outlast a load, which makes the order of loads within a test
 * matter.
 */
#include "mixer/video/transform/hardware/te_register_wrappers.h"
#include "te_hardware_fixture.h"

#include <numeric>

namespace mixer {
namespace {

using namespace test_te;

// Loads no record: the packets read here were already sent by the time the fixture is up.
TEST_F(TEHardwareTest, EveryFilterDeviceTakesItsSetupAndCoefficients)
{
    // Banks 1 to 3 reach the filter devices on the second bank's board.
    for (const auto& [bank, downloads] : {std::pair{0, 1U}, {1, 3U}}) {
        for (int pair = 0; pair < 3; ++pair) {
            const auto& first = os::sim::Bank(bank).FilterPackets(pair);
            const auto& second = os::sim::Bank(bank).FilterPackets(3 + pair);
            // 12 setup packets and 128 coefficient rows make 140; the second device of a pair gets
            // the 128 rows alone. These are assertions that stop the test, since the indexing
            // below would run past a shorter list.
            ASSERT_EQ(first.size(), downloads * 140);
            ASSERT_EQ(second.size(), downloads * 128);
            EXPECT_EQ(first[1].address, 0x201);
            EXPECT_EQ(first[1].words,
                      std::vector<std::uint16_t>{static_cast<std::uint16_t>(pair == 1 ? 0x006F : 0x0067)});
            EXPECT_EQ(first[10].words, (std::vector<std::uint16_t>{0x0800, 0x07FF}));
            for (std::size_t row = 0; row < 128; ++row) {
                const auto& taps = first[12 + row].words;
                EXPECT_EQ(first[12 + row].address, row);
                // The eight taps of a row must add up to the same gain in each row, 1024 here and
                // 512 in the second device, or the picture level would change with the row chosen.
                EXPECT_EQ(std::accumulate(taps.begin(), taps.end(), 0), 1024) << row;
                EXPECT_EQ(std::accumulate(second[row].words.begin(), second[row].words.end(), 0), 512) << row;
            }
            // The taps are not quite symmetrical: with 170 twice in the middle the sum would be
            // 1022, and the 172 brings it to 1024.
            EXPECT_EQ(first[12 + 20].words,
                      (std::vector<std::uint16_t>{73, 116, 152, 170, 172, 152, 116, 73}));
            EXPECT_EQ(first[12 + 60].words, (std::vector<std::uint16_t>{0, 3, 264, 490, 264, 3, 0, 0}));
            EXPECT_EQ(second[64].words, (std::vector<std::uint16_t>{0, 0, 0, 0, 0, 0, 254, 258}));
            // The last tap takes the remainder: 7 * 68 = 476, and 476 + 36 = 512.
            EXPECT_EQ(second[0].words, (std::vector<std::uint16_t>{68, 68, 68, 68, 68, 68, 68, 36}));
            EXPECT_EQ(second[127].words, (std::vector<std::uint16_t>{0, 0, 0, 0, 0, 0, 0, 512}));
            EXPECT_EQ(first[12].words, (std::vector<std::uint16_t>(8, 128)));
            EXPECT_EQ(first[12 + 127].words, (std::vector<std::uint16_t>{0, 0, 0, 1024, 0, 0, 0, 0}));
        }
        for (const auto& [word, value] : {std::pair{2, 0x03B0}, {4, 0x024C}, {6, 0x4686}, {7, 1}}) {
            EXPECT_EQ(Word(bank, kFilterWindow, word), value) << bank << " " << word;
        }
    }
}

TEST_F(TEHardwareTest, EngineWordsFollowTheStandard)
{
    LoadAll();
    RunFields(2);
    for (int bank = 0; bank < kEquippedBanks; ++bank) {
        // The windows are byte offsets while the block length is in words, hence the factor of 2;
        // Word doubles its word index for the same reason.
        for (const std::uint32_t engine : {kEngineWindow, kEngineWindow + 2 * kEngineBlockWords}) {
            EXPECT_EQ(Word(bank, engine, 2), 1922);
            EXPECT_EQ(Word(bank, engine, 11), 291);
            EXPECT_EQ(Word(bank, engine, 13), 288);
        }
        // The identity at 625 lines: the centred picture, a quarter for the warps.
        EXPECT_EQ(Word(bank, kEngineWindow, kTransformsBaseRegisterOffsetCh0 + kPlaneXoffset + kDeltaXOffset),
                  0x4000);
        EXPECT_EQ(Word(bank, kEngineWindow, kLayerOpacityBaseRegisterOffsetCh1), 1024);
    }
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    // The new reference must have been taken up before LoadAll, which has the manager set its
    // video standard ahead of the records.
    RunSeconds(2);
    LoadAll();
    RunFields(2);
    for (int bank = 0; bank < kEquippedBanks; ++bank) {
        EXPECT_EQ(Word(bank, kEngineWindow, 2), 1874);
        EXPECT_EQ(Word(bank, kEngineWindow + 2 * kEngineBlockWords, 11), 257);
    }
    EXPECT_EQ(Keyer(0, 0).revMatrix()[5], -243.5 / 4);
}

TEST_F(TEHardwareTest, TheIdentityMapsToTheCentredPicture)
{
    CTELL record;
    record.mAspectRatio = kAspect16x9;
    // One load is enough despite the delay: SetUp has emptied the delay lines, and the first
    // record fills a whole line.
    LoadAll(record);
    const auto& reverse = Keyer(0, 1).revMatrix();
    EXPECT_NEAR(reverse[0], 0.25, 1e-9);
    EXPECT_NEAR(reverse[4], 0.25, 1e-9);
    // 359.5 is the midpoint of 0 to 719 and 287.5 that of 0 to 575; both are divided by 4 like the
    // scale of 0.25.
    EXPECT_NEAR(reverse[2], -359.5 / 4, 1e-9);
    EXPECT_NEAR(reverse[5], -287.5 / 4, 1e-9);
    EXPECT_NEAR(reverse[8], 1.0, 1e-9);
    // W seed 1.0 in 26 fraction bits.
    EXPECT_EQ(Keyer(0, 1).xformImage()[1], 0x0400);
}

TEST_F(TEHardwareTest, TheTransformLagsByTheDelayAndABlankZeroesOnlyW)
{
    cKeyerTE& keyer = Keyer(1, 2);
    const auto xSeed = [&] { return keyer.revMatrix()[2]; };
    CTELL moved;
    moved.mMatrix(0, 3) = 1.0;
    const auto load = [&](const CTELL& record) { Locked([&] { keyer.TransformCalcs(true, record); }); };
    // Construction filled nothing: the first record fills the line.
    load(moved);
    const double first = xSeed();
    // Three more fields show the first record; the fifth shows the second, three fields old.
    for (int field = 0; field < 3; ++field) {
        load(CTELL{});
        EXPECT_EQ(xSeed(), first) << field;
    }
    load(CTELL{});
    EXPECT_NE(xSeed(), first);

    gTransformDelay = 0;
    CTELL blank;
    blank.mBlank = true;
    // Taken while the keyer shows a default record. The blank record differs from that only in
    // mBlank, so the X and Y words can be compared directly.
    const auto before = keyer.xformImage();
    load(blank);
    for (const int word : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        EXPECT_EQ(keyer.xformImage()[static_cast<std::size_t>(word)], 0) << word;
    }
    EXPECT_EQ(keyer.xformImage()[kPlaneXoffset], before[kPlaneXoffset]);
    EXPECT_EQ(keyer.xformImage()[kPlaneYoffset + 1], before[kPlaneYoffset + 1]);

    // A delay above 8 is cut to 8 in the global itself, so one load by one keyer changes it for
    // the others too.
    gTransformDelay = 12;
    load(CTELL{});
    EXPECT_EQ(gTransformDelay, 8);
    gTransformDelay = 3;
}

TEST_F(TEHardwareTest, CropsSoftnessAndShadowTakeTheirFormats)
{
    EXPECT_EQ(cropSoftnessMap(0.0F), 0x11FF);
    EXPECT_EQ(cropSoftnessMap(0.5F), 0x0500);
    // NaN gives the same word as a softness of 0. Converting NaN or an out-of-range value to an
    // integer is undefined in C++, so the maps have to settle such input first.
    EXPECT_EQ(cropSoftnessMap(std::numeric_limits<float>::quiet_NaN()), 0x11FF);
    EXPECT_EQ(cropEdgeMap(std::numeric_limits<float>::infinity()), 32767);
    EXPECT_EQ(Trunc16(std::numeric_limits<double>::quiet_NaN()), 0);
    std::array<std::int16_t, 3> words{};
    // The words run from low to high with 16 fraction bits: -359.5 is -360 + 0.5, so the fraction
    // is 0x8000, the whole part 0xFE98, and the top word holds just four sign bits, 0x000F.
    coefficientMap(-359.5, words.data());
    EXPECT_EQ(words, (std::array<std::int16_t, 3>{static_cast<std::int16_t>(0x8000),
                                                  static_cast<std::int16_t>(0xFE98), 0x000F}));

    cKeyerTE& keyer = Keyer(0, 3);
    CTELL record;
    record.mCropOn = true;
    record.mCrop = {1.0F, -1.0F, 2.0F, -2.0F, 0.5F, 0.5F, 0.5F, 0.5F};  // left right of right
    record.mShadowOpacity = 1.5F;
    record.mShadowScale = 0.0F;
    gTransformDelay = 0;
    Locked([&] { keyer.TransformCalcs(true, record); });
    gTransformDelay = 3;
    EXPECT_EQ(keyer.cropPositionImage()[0], -keyer.cropPositionImage()[1]);
    EXPECT_EQ(keyer.cropSoftnessImage()[0], 0x0500);
    // Out-of-range shadow values end at a limit: opacity 1.5 at 1024, scale 0 at 65535. The cast
    // is needed because 65535 is -1 in a signed 16-bit word.
    EXPECT_EQ(keyer.shadowImage().opacity, 1024);
    EXPECT_EQ(static_cast<std::uint16_t>(keyer.shadowImage().scaleX), 65535);
}

TEST_F(TEHardwareTest, WarpsLimitTheirValuesAndKeepTheirTables)
{
    cKeyerTE& keyer = Keyer(0, 0);
    gTransformDelay = 0;
    const auto load = [&](const CTELL& record) { Locked([&] { keyer.TransformCalcs(true, record); }); };

    CTELL slits;
    slits.mWarps.mWarpMode = kWarpSlits;
    slits.mWarps.mSlits.mNumber = 4;
    load(slits);
    for (int entry = 0; entry < 256; ++entry) {
        // Four slits make eight bands of 256 / 8 = 32 entries with alternating sign: entry 40 lies
        // in band 1 and holds 16384.
        EXPECT_EQ(keyer.lut1Image()[static_cast<std::size_t>(entry)], (entry / 32) % 2 == 0 ? -16384 : 16384)
            << entry;
    }
    // Zero slits give no band width, so the table of the previous load has to stay.
    slits.mWarps.mSlits.mNumber = 0;
    const auto lut = keyer.lut1Image();
    load(slits);
    EXPECT_EQ(keyer.lut1Image(), lut);

    CTELL sphere;
    sphere.mWarps.mWarpMode = kWarpSphere;
    sphere.mWarps.mSphere = {0.2F, 1.0F, 1.0F, 0.0F, 0.0F, 0.0F};
    load(sphere);
    EXPECT_EQ(static_cast<std::uint16_t>(keyer.warpImage()[kWarpLUT2PostScaleOffset]), 0xFFFF);
    EXPECT_EQ(keyer.warpImage()[kWarpLUT1PostScaleOffset], 16384);
    // A size that gives no index scale reaches the end of the tables at once.
    sphere.mWarps.mSphere.mSize = std::numeric_limits<float>::infinity();
    load(sphere);
    EXPECT_EQ(static_cast<std::uint16_t>(keyer.warpImage()[kWarpLUTIndexLimitOffset]), 0xFFFF);

    CTELL page;
    page.mWarps.mWarpMode = kWarpPageTurn1;
    page.mWarps.mPage.mRadius = 0.05F;
    load(page);
    // 8192 / (0.125 * 86.125) at 4:3 and 625 lines.
    EXPECT_EQ(keyer.warpImage()[kWarpLUT1IndexScaleOffset], 760);

    // A pattern without a table leaves the look-up table as it was.
    CTELL modulation;
    modulation.mWarps.mWarpMode = kWarpModulation4;
    modulation.mWarps.mModHor.mWave.mPattern = 12;
    modulation.mWarps.mModVert.mWave.mPattern = 12;
    const auto lut2 = keyer.lut2Image();
    load(modulation);
    EXPECT_EQ(keyer.lut2Image(), lut2);

    // A change of mode forgets the running phases.
    modulation.mWarps.mModVert.mWave.mPattern = 0;
    modulation.mWarps.mModVert.mPhaseRuns = 1;
    modulation.mWarps.mModVert.mPhaseSpeed = 1.0F;
    modulation.mWarps.mModVert.mFrequency = 1.0F;
    // The mode is still kWarpModulation4 from the load before, so the new pattern does not reset
    // the phases and they can build up.
    load(modulation);
    load(modulation);
    EXPECT_NE(keyer.phaseInfo().accumulatorA, 0.0F);
    // The sphere record still has its infinite size; only its different mode matters here.
    load(sphere);
    EXPECT_EQ(keyer.phaseInfo().accumulatorA, 0.0F);
    gTransformDelay = 3;
}

TEST_F(TEHardwareTest, SplitsControlBitsReachTheRegisterAFieldLate)
{
    cKeyerTE& keyer = Keyer(0, 1);
    CTELL record;
    record.mWarps.mSplits.mOn = true;
    record.mWarps.mSplits.mMirrorLeft = true;
    gTransformDelay = 0;
    Locked([&] { keyer.TransformCalcs(true, record); });
    EXPECT_EQ(keyer.splitsControlBits(), 0x18);
    RunFields(2);
    // The control bits start at bit 5 of the word, so 0x18 would stand there as 0x0300. Running
    // fields does not bring them in; the second TransformCalcs below does.
    EXPECT_EQ(Word(0, kEngineWindow, kSplitsBaseRegisterOffsetCh0) >> 5 & 0x1F, 0);
    Locked([&] { keyer.TransformCalcs(true, record); });
    RunFields(2);
    EXPECT_EQ(Word(0, kEngineWindow, kSplitsBaseRegisterOffsetCh0) >> 5 & 0x1F, 0x18);
    gTransformDelay = 3;
}

TEST_F(TEHardwareTest, BanksWithoutABoardWriteNoOtherBanksRegisters)
{
    const CLogInOutMap* map = CLogInOutMap::GetInstance();
    for (const std::uint8_t bank : {std::uint8_t{2}, std::uint8_t{3}}) {
        for (const std::uint8_t equipped : {std::uint8_t{0}, std::uint8_t{1}}) {
            const std::int16_t* window = map->GetLogTETransformEngine(bank);
            const std::int16_t* other = map->GetLogTETransformEngine(equipped);
            // Two windows are apart when one starts at or after the end of the other; a bank may
            // also have no window at all.
            EXPECT_TRUE(window == nullptr || window >= other + kTETransformWindowWords ||
                        window + kTETransformWindowWords <= other);
        }
    }
    EXPECT_EQ(map->GetLogTETransformEngine(4), nullptr);
    LoadAll();
    RunFields(2);
    const std::uint16_t bank0 = Word(0, kEngineWindow, kTransformsBaseRegisterOffsetCh0 + kPlaneXoffset + 4);
    Locked([] {
        CTELL moved;
        moved.mMatrix(0, 0) = 2.0;
        // Ids are bank * 4 + keyer, so 8 to 15 are the keyers of banks 2 and 3. 16 and -1 below
        // lie just outside the range and must be ignored.
        for (int id = 8; id < 16; ++id) {
            CTELLHal::Instance()->loadTEValues(moved, static_cast<eTEHalChanID>(id));
        }
        CTELLHal::Instance()->loadTEValues(moved, 16);
        CTELLHal::Instance()->loadTEValues(moved, -1);
    });
    // Gives the refresh task time to copy the images, so that a stray write into bank 0 would show
    // in the word compared next.
    RunFields(2);
    EXPECT_EQ(Word(0, kEngineWindow, kTransformsBaseRegisterOffsetCh0 + kPlaneXoffset + 4), bank0);
}

TEST_F(TEHardwareTest, InvalidChannelsAreReportedTwice)
{
    Locked([] {
        CTEManager::mpThis->halCalc(4, 0);
        CTEManager::mpThis->halCalc(0, 16);
        CTEManager::mpThis->halCalc(5, 5);
        CTEManager::mpThis->halCalc(3, 3);
    });
    ExpectError("TE HAL calc error, invalid chan");
    EXPECT_EQ(TakeErrors().size(), 0U);
}

}  // namespace
}  // namespace mixer
