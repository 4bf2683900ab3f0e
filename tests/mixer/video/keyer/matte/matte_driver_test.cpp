/*
 * Lets matte drivers write a colour block to the registers of the running frame and reads the
 * registers back. A driver works on the block it was given by pointer, so the tests change the
 * block and then call Drive for one part or DriveRecall for the whole; a change shows in the
 * registers after such a call. The fill, the border and the background each have their own
 * register set.
 */
#include "mixer/video/keyer/matte/matte_me_driver.h"

#include "mixer/video/keyer/matte/color_matte.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using testing::ElementsAre;

class MatteDriverTest : public test::FrameTest
{
protected:
    static std::array<int, 3> ColorIn(const TLogMeMatte::Entry& entry)
    {
        // The order is Y, Cr, Cb, with Cr before Cb, and the values carry no offset: white is 876,
        // 0, 0.
        return {*entry.y, *entry.cr, *entry.cb};
    }

    // Blue at half brightness, and white.
    _TColorMatte block{.tMatte = {{{0, 4095, 2048}, {0, 0, 4095}}}};
};

TEST_F(MatteDriverTest, AFillShowsItsSecondColourOnlyInAWash)
{
    const auto& registers = test::Map().logME[1].logKey[2].fillMatte.matte;
    CMatteMeDriver driver({Cd::ME1, BankCo::Key1 + 2}, EMatteType::KeyFill, &block);
    driver.DriveRecall();
    EXPECT_THAT(ColorIn(registers[0]), ElementsAre(438, 0, 448));
    EXPECT_THAT(ColorIn(registers[1]), ElementsAre(438, 0, 448));

    // Without a wash both register sets show the first colour; now the second gets the block's
    // white.
    block.floating = 4;
    driver.Drive(CMatteDriver::COLOR_2);
    EXPECT_THAT(ColorIn(registers[1]), ElementsAre(876, 0, 0));

    // 4095 is how older records write -1.
    for (const auto& [hue, cb] : {std::pair{-1, 448}, {2047, -448}, {-2048, -448}, {4095, 448}}) {
        // The hue goes round in 4096 steps. 2047 and -2048 are both half-way round from blue,
        // where Cb turns from 448 to -448, and 4095 is the same place as -1.
        block.tMatte[0].hue = static_cast<std::int16_t>(hue);
        driver.Drive(CMatteDriver::COLOR_1);
        EXPECT_THAT(ColorIn(registers[0]), ElementsAre(438, 0, cb)) << hue;
    }
}

TEST_F(MatteDriverTest, ABorderSelectsItsSourcesAndCanBeBlack)
{
    const TLogMeMatte::Entry& entry = test::Map().logME[0].logKey[1].borderMatte.matte[0];
    const auto sources = [&] {
        return std::array<int, 2>{entry.sourceK->borderMatteASource, entry.sourceK->borderMatteBSource};
    };
    CMatteMeDriver driver({Cd::PP, BankCo::Key1 + 1}, EMatteType::KeyBorder, &block);
    block.washSource = {0, 1};
    driver.DriveRecall();
    EXPECT_THAT(sources(), ElementsAre(5, 5));

    // Black is made by selecting source 4 while the colour registers keep their blue. With
    // floating at 16, below, the colour itself is driven as zeros.
    driver.SetMatteToBlack(true);
    driver.DriveRecall();
    EXPECT_THAT(sources(), ElementsAre(4, 4));
    EXPECT_THAT(ColorIn(entry), ElementsAre(438, 0, 448));

    block.floating = 16;
    driver.DriveRecall();
    EXPECT_THAT(ColorIn(entry), ElementsAre(0, 0, 0));

    driver.SetMatteToBlack(false);
    // In a wash the two sources follow washSource, 0 giving 5 and 1 giving 2. Before, without a
    // wash, both were 5.
    driver.Drive(CMatteDriver::WASH);
    EXPECT_THAT(sources(), ElementsAre(5, 2));
}

TEST_F(MatteDriverTest, AWashWaitsForAStandard)
{
    const TLogMatte& registers = test::Map().logBgd[2];
    block.floating = 1;
    block.angle = 1024;
    CMatteDriver driver({0x12, 3}, &block);
    *registers.hInc = 77;
    driver.DriveRecall();
    // Neither a missing standard nor an unknown one may touch the ramp, so the 77 stays.
    driver.SetVideoStandard(EVideoStandard{0x777});
    driver.DriveRecall();
    EXPECT_EQ(*registers.hInc, 77);

    driver.SetVideoStandard(EVideoStandard::Sd625_50i);
    driver.DriveRecall();
    EXPECT_EQ(*registers.hInc, 1023);
    EXPECT_EQ(*registers.vInc, 0);
    // The start is split over two registers, the high one counting in 4096s: 8184 - 368280 =
    // -360096, which is -88 * 4096 + 352.
    EXPECT_EQ(*registers.vStartHi * 4096 + *registers.vStartLo, 1023 * 8 - 720 * 1023 / 2);
}

}  // namespace
}  // namespace mixer
