/*
 * Checks the small drivers that turn bus sources and aux marker settings into board values. The
 * first two tests call driver objects directly, one for the rule on following an announced source
 * and one for names. The other two run in the frame fixture: the drive calls come first, then one
 * field must pass before the register map is read.
 */
#include "mixer/devices/dvx/dvx_channel_driver.h"
#include "mixer/devices/dvx/dvx_common_driver.h"
#include "mixer/video/buses/aux_crosspoint_driver.h"
#include "mixer/video/buses/crossbar_driver.h"
#include "mixer/video/buses/spec_bus_driver.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using test::CrossbarCode;
using test::Map;
using test::OnBoard;
using BusDrivers = test::FrameTest;

// Following overwrites the caller's own number with the announced one, while a refusal must leave
// it untouched; comparing the packed forms covers all the parts at once.
TEST(ExtendedInput, FollowsOnlyWithinOneLinkOfOneBank)
{
    struct Case
    {
        _TVideoInputNumber own;
        _TVideoInputNumber announced;
        bool follows;
    };
    const Case cases[] = {
        {{0xFF, {1, 0x20}, 2}, {0xFF, {1, 0x22}, 2}, true},
        {{0xFF, {1, 0x01}, 2}, {0xFF, {1, 0x21}, 1}, true},
        {{0xFF, {1, 0x01}, 1}, {0xFF, {1, 0x20}, 2}, false},
        {{0xFF, {1, 0x20}, 2}, {0xFF, {2, 0x22}, 2}, false},
        {{5, {1, 0x20}, 2}, {0xFF, {1, 0x22}, 2}, false},
    };
    const CXBarBaseDriver driver({0x10, 1});
    for (const Case& row : cases) {
        _TVideoInputNumber own = row.own;
        EXPECT_EQ(driver.ExtendedInputChanged(own, row.announced), row.follows);
        EXPECT_EQ(own.Packed(), (row.follows ? row.announced : row.own).Packed());
    }
}

TEST(DvxDrivers, AreNamedAfterTheirChannel)
{
    EXPECT_STREQ(CDVxChannelDriver({0x13, 0x13}).GetName(), "DVXCHANNEL4_DRV");
    EXPECT_STREQ(CDVxChannelDriver({0x13, 0x18}).GetName(), "DVXCHANNELG_DRV");
    // 0x14 has no channel letter, so the name falls back to a question mark.
    EXPECT_STREQ(CDVxChannelDriver({0x13, 0x14}).GetName(), "DVXCHANNEL?_DRV");
    EXPECT_STREQ(CDVxCommonDriver({0x13, 0x20}).GetName(), "DVXCOMMON_DRV");
}

TEST_F(BusDrivers, SourcesReachTheirCrosspoints)
{
    const _TVideoInputNumber first{7};
    const _TVideoInputNumber second{8};
    CCrossbarDriver({Cd::ME1, BankCo::Crossbar}).DrivePreset(6);
    CSpecBusDriver({Cd::ME1, 0x60}, first).DriveSpecSource();
    // This second bus must not land in specSrc, which is expected to keep 7 from bus 0x60.
    CSpecBusDriver({Cd::ME1, 0x61}, second).DriveSpecSource();
    // Aux numbers start at 1 and the map at 0, so aux 10 is logAux[9]. The argument 9 decides, not
    // the bound source 7.
    CAuxCrosspointDriver({0x10, 10}, first).DriveSwitchAux(9);
    RunFields(1);

    EXPECT_EQ(OnBoard(Map().logME[1].logCrossbar.presetSrc), CrossbarCode(6));
    EXPECT_EQ(OnBoard(Map().logME[1].logSpec.specSrc), CrossbarCode(7));
    EXPECT_EQ(OnBoard(Map().logAux[9].src), CrossbarCode(9));
    EXPECT_EQ(Map().logAux[9].control->black, 0);
}

TEST_F(BusDrivers, AuxMarkersAreScaledToOneField)
{
    const _TVideoInputNumber source;
    CAuxCrosspointDriver driver({0x10, 3}, source);
    driver.DriveSwitchAux(kBlackInput);
    // The expected edges fit 4096 steps over 720 samples and 288 lines, with positive values
    // upwards: left (-1024 + 2048) * 720 / 4096 = 180, top (2048 - 1024) * 288 / 4096 = 72. Right
    // and bottom are one less than the computed 540 and 216.
    driver.DriveTitle(true, -1024, 1024, 1024, -1024);
    driver.DriveCenterCross(false, 2047, 2047);
    driver.DriveVTransparency(0x5);
    RunFields(1);

    const TLogAux& aux = Map().logAux[2];
    EXPECT_EQ(OnBoard(aux.saveAreaLeft), 180);
    EXPECT_EQ(OnBoard(aux.saveAreaRight), 539);
    EXPECT_EQ(OnBoard(aux.saveAreaTop), 72);
    EXPECT_EQ(OnBoard(aux.saveAreaBottom), 215);
    EXPECT_EQ(OnBoard(aux.centerCrossHPos), 719);
    EXPECT_EQ(OnBoard(aux.centerCrossVPos), 1);
    EXPECT_EQ(OnBoard(aux.control), 0x19);
}

}  // namespace
}  // namespace mixer
