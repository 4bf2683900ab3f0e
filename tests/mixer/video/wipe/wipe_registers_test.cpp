/*
 * Follows wipe settings to the words they leave in the bank's registers. The tests set keywords,
 * let fields run so that the registers are written, and read the board, where the slot selects the
 * wipe. Coefficients are fixed point, with 16384 as one. The matrix file takes another path: a
 * restart loads it into RAM pages of 512 words, where it can be compared with the file.
 */
#include "wipe_test.h"

#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"
#include "mixer/video/wipe/generator/wipe_shape.h"
#include "platform/io/directory.h"
#include "platform/sim/firmware.h"
#include "platform/sim/video_frame.h"

#include <set>

namespace mixer {
namespace {

using enum WipeKeyword;
using test::OnBoard;
using Coefficients = std::array<int, 6>;

class WipeRegistersTest : public WipeTest
{
protected:
    // Runs one field before it reads, so a setting made just before has reached the board. For the
    // same reason each call moves a running rotation or modulation on by one step.
    static Coefficients StageOf(const TLogWipe::Rotation& stage, int slot = WIPE_ID_COMPLEX_1A)
    {
        RunFields(1);
        return {Signed(stage.rotCoeffA[slot]), Signed(stage.rotCoeffB[slot]), Signed(stage.xOffsetC[slot]),
                Signed(stage.rotCoeffD[slot]), Signed(stage.rotCoeffE[slot]), Signed(stage.yOffsetF[slot])};
    }

    static Coefficients Pattern(int slot = WIPE_ID_COMPLEX_1A)
    {
        return StageOf(Registers().wipeRotation, slot);
    }
};

TEST_F(WipeRegistersTest, PositionRotationAndAspectReachBothSlotsOfTheWipe)
{
    // The 12288 is 3/4 of 16384, for a 4:3 picture; solid1 has the inverse, 16384 * 4 / 3 = 21845.
    // In 16:9 the factor is 9/16, which gives the 9216 at the end.
    const Coefficients kUpright{16384, 0, 0, 0, 12288, 0};
    Set(PatternNo, kBox);
    EXPECT_EQ(Pattern(), kUpright);
    EXPECT_EQ(StageOf(Registers().solid1), (Coefficients{16384, 0, 0, 0, 21845, 0}));

    Set(PositionOn, 1);
    Set(PositionH, I16(1023));
    Set(PositionV, I16(-2048));
    // A position of 1023 is a shift of 16383, with its sign turned in C. The vertical -2048 lies
    // just past two such units and is held at -32766.
    EXPECT_EQ(Pattern(), (Coefficients{16384, 0, -16383, 0, 12288, -32766}));

    Set(PositionCenter, 0);
    Set(RotationAngle, I16(512));
    // An angle of 512 out of 2047 is a hair over a quarter turn, with a cosine of about -0.00077.
    // That makes -12.6 and -9.4, truncated to -12 and -9, while the sine falls just short of one.
    EXPECT_EQ(Pattern(), (Coefficients{-12, 12287, 0, -16383, -9, 0}));
    Set(AspectOn, 1);
    Set(Ratio, I16(-1024));
    EXPECT_EQ(Pattern(), (Coefficients{-6, 6140, 0, -16383, -9, 0}));
    // One wipe fills both 1A and 2B. Slot 2A belongs to the second wipe, and it must stay upright,
    // as must the other bank.
    EXPECT_EQ(Pattern(WIPE_ID_COMPLEX_2B), Pattern());
    EXPECT_EQ(Pattern(WIPE_ID_COMPLEX_2A), kUpright);
    EXPECT_EQ(StageOf(Registers(Cd::PP).wipeRotation), kUpright);

    Set(ResetModifiers);
    EXPECT_EQ(Pattern(), kUpright);
    panel->Set({Cd::ME1, kMeMiscCo, MeMiscKeyword::Format16To9}, 1);
    EXPECT_EQ(Pattern(), (Coefficients{16384, 0, 0, 0, 9216, 0}));
}

TEST_F(WipeRegistersTest, ContinuousRotationAndModulationMoveEachField)
{
    Set(RotationAngle, I16(2035));
    Set(RotationSpeed, I16(160));
    Set(RotationMode, 1);
    Set(ModulationAmplitude, I16(4095));
    Set(ModulationOn, 1);
    RunFields(2);
    EXPECT_EQ(State().rotationAngle, -2040);

    std::set<Coefficients> seen;
    std::set<int> lineStarts;
    for (int field = 0; field < 10; ++field) {
        // Pattern() runs the one field between the two readings of the phase. The phase may pass
        // 65535 in that field, so the difference is cast back to 16 bits.
        const std::uint16_t phase = OnBoard(Registers().rwModYInit[0]);
        seen.insert(Pattern());
        lineStarts.insert(OnBoard(Registers().rwYInit[0]));
        EXPECT_EQ(static_cast<std::uint16_t>(OnBoard(Registers().rwModYInit[0]) - phase), 218);
    }
    EXPECT_EQ(seen.size(), 10U);
    EXPECT_EQ(lineStarts.size(), 2U);
    EXPECT_EQ(OnBoard(Registers().rwModYGain[0]), 32767);
    EXPECT_EQ(OnBoard(Registers().rwModXGain[0]), 0);
    EXPECT_TRUE(panel->HasHeard({kMeWipe1, RotationAngle}));
}

// The gain is amplitude times 32767 in single precision; in double, 2339 would give one less.
TEST_F(WipeRegistersTest, TheModulationGainIsWorkedOutInSinglePrecision)
{
    for (const int amplitude : {2339, 4095, 1}) {
        Set(ModulationAmplitude, I16(amplitude));
        Set(ModulationOn, 1);
        RunFields(2);
        const float share = static_cast<float>(amplitude / 4095.0);
        EXPECT_EQ(OnBoard(Registers().rwModYGain[0]), static_cast<int>(share * 32767.0F)) << amplitude;
    }
    // Checks the case itself: 2339 gives 18716 in single precision and 18715 in double.
    EXPECT_NE(static_cast<int>(static_cast<float>(2339 / 4095.0) * 32767.0F),
              static_cast<int>(double{static_cast<float>(2339 / 4095.0)} * 32767.0));
}

TEST_F(WipeRegistersTest, MatrixSplitRepetitionAndCombiningOfTheSecondWipe)
{
    const auto set = [this](WipeKeyword keyword, auto value) { panel->Set({kMeWipe2, keyword}, value); };
    set(PatternNo, I16(513));
    set(MultiOn, 1);
    set(HMulti, I16(130));
    set(SplitOn, 1);
    set(SplitOffset, I16(2047));
    set(CombineMode, 1);
    set(Combine, I16(-2047));
    EXPECT_EQ(Pattern(WIPE_ID_COMPLEX_2A), (Coefficients{21844, 0, 0, 0, 16384, 0}));

    const TLogWipe& wipe = Registers();
    EXPECT_EQ(OnBoard(wipe.rwMatrixPattern[WIPE_ID_COMPLEX_1B]), 76);
    EXPECT_EQ(OnBoard(wipe.rwMatrixSel_SplitEnable), 0x0606);
    EXPECT_EQ(OnBoard(wipe.rwXIncr[WIPE_ID_COMPLEX_2A]), 4 * 91);
    EXPECT_EQ(Signed(wipe.rwSplitOffset[WIPE_ID_COMPLEX_2A]), -8192);
    EXPECT_EQ(OnBoard(wipe.rwComplex2PatternMixCoeff), 0x2C00);
    // The first wipe combines nothing, so its coefficient must stay 0.
    EXPECT_EQ(OnBoard(wipe.rwComplex1PatternMixCoeff), 0);
}

TEST_F(WipeRegistersTest, EachBankHoldsTheMatrixFile)
{
    const std::vector<std::uint16_t> words = os::sim::MakeWipeMatrix();
    for (const int bank : {Cd::PP, Cd::ME1}) {
        // Page 2, word 511 is word 2 * 512 + 511 = 1535 of the file, the last of three pages.
        EXPECT_EQ(os::sim::Bank(bank).MatrixWord(2, 511), words[3 * 512 - 1]);
    }
    const auto verify = [] {
        return CWipeDriver::VerifyMatrixRam(CWipeDriver::kMatrixFile, Registers().rwMatrixRam,
                                            Registers().rwMatrixPage);
    };
    EXPECT_TRUE(verify());

    // The 1501 bytes are 750 whole words and one odd byte. Until the restart the RAM holds the
    // full file, so the comparison fails. After it, word 749 (page 1, word 237) is the last one
    // replaced; the odd byte is dropped and word 750 keeps its earlier content.
    WriteFile(CWipeDriver::kMatrixFile, std::string(1501, '\x11'));
    EXPECT_FALSE(verify());
    Restart(By::Stop);
    EXPECT_EQ(os::sim::Bank(1).MatrixWord(1, 237), 0x1111);
    EXPECT_EQ(os::sim::Bank(1).MatrixWord(1, 238), words[512 + 238]);

    os::remove(CWipeDriver::kMatrixFile);
    Restart(By::Stop);
    ExpectError("can not open file");
    ExpectError("Matrix RAM load error!");
}

}  // namespace
}  // namespace mixer
