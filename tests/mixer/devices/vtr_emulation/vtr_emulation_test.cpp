#include "mixer/devices/vtr_emulation/vtr_emulation.h"

#include <algorithm>

#include "mixer/core/objects/data_base.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::HasSubstr;

constexpr Target Emu(VtrEmuKeyword keyword)
{
    return {kVtrEmulationCd, 1, keyword};
}

constexpr int kRamRec1 = 22;

class VtrEmulationTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        framework.emplace();
        framework->Connect();
    }
    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    test::FrameworkPeer::Session* Open(int port)
    {
        panel->Set(Emu(VtrEmuKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "sample");
        panel->Set(Emu(VtrEmuKeyword::Port), port);
        return framework->AwaitSession("/vtremu/sample");
    }

    static bool Holds(const test::FrameworkPeer::Session& session, const Bytes& message)
    {
        return std::ranges::find(session.data, message) != session.data.end();
    }

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(VtrEmulationTest, ASessionAnnouncesItselfAndAttachesTheChosenDevice)
{
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    EXPECT_TRUE(Holds(*session, Bytes{3, 2, 0x21, 1}));
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), kRamRec1);
    Locked([] {
        const auto* emulation = FindObject<CVtrEmulation>({kVtrEmulationCd, 1});
        ASSERT_NE(emulation, nullptr);
        EXPECT_TRUE(emulation->IsAttached());
        EXPECT_STREQ(emulation->Device().name.data(), "RamRec1");
    });
}

// After the editor's play the device's feedback is heard, and the editor is told the machine plays.
TEST_F(VtrEmulationTest, AfterAPlayTheEditorHearsTheMotionStatePlay)
{
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    enableVEDebug(1);
    framework->SendData(session->number, Bytes{3, 1, 1});
    RunFields(6);
    framework->Settle();
    EXPECT_TRUE(Holds(*session, Bytes{3, 3, 4, 2, 0, 0, 0}));
    const std::string printed = Capture([] { printVEBuf(); });
    disableVEDebug(255);
    EXPECT_THAT(printed, HasSubstr("\nVEMsg: 03 01 01 \n"));
}

TEST_F(VtrEmulationTest, AnIndexOutsideTheTableDetachesAndTheListNamesEveryRow)
{
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), kRamRec1);
    panel->Set(Emu(VtrEmuKeyword::Attach), 28);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), 0);
    panel->Set(Emu(VtrEmuKeyword::DeviceList));
    const Bytes list = panel->Feedback<Bytes>(Emu(VtrEmuKeyword::DeviceList));
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(list[0], kVtrDeviceCount);
    EXPECT_EQ(Bytes(list.begin() + 1, list.begin() + 6), (Bytes{4, 'n', 'o', 'n', 'e'}));
}

TEST_F(VtrEmulationTest, TheShellSetsTimingOfAnObjectThatExistsAndTheBufferGoesWithItsSemaphore)
{
    EXPECT_EQ(setVEFldCorr(1, -2), 0);
    EXPECT_EQ(setVEFldCorr(6, -2), -1);
    enableVEDebug(1);
    EXPECT_TRUE(VETraces(1));
    EXPECT_FALSE(VETraces(2));
    EXPECT_TRUE(VEBufCat("line\n"));
    disableVEDebug(255);
    EXPECT_FALSE(VETraces(1));
    EXPECT_FALSE(VEBufCat("line\n"));  // the buffer is gone
    clearVEBuf();
}

TEST_F(VtrEmulationTest, PortAndTypeSurviveARestart)
{
    ASSERT_NE(Open(4), nullptr);
    framework.reset();
    RunSeconds(3);
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"),
                HasSubstr("[VTREMU1]\r\nType=sample\r\nPort=4\r\nParity=1\r\nBaudrate=38400\r\nStopbit=1\r\n"
                          "Trib=0\r\n"));
    Restart(By::Stop);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Port)), 4);
}

}  // namespace
}  // namespace mixer
