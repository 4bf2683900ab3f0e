/*
 * Checks what a controller keeps across a kill, a reset and a power cycle, and when a changed
 * setting takes effect. The tests set state through the os calls, restart the platform with the
 * fixture's helpers and read the state back. Address and partition changes wait for a restart, so
 * the tests look both before and after one. The last two tests need no restart and cover a
 * periodic routine and the sending of the event log.
 */
#include "platform/board/calendar.h"
#include "platform/board/identity.h"
#include "platform/board/memory.h"
#include "platform/board/partitions.h"
#include "platform/board/reset.h"
#include "platform/board/status.h"
#include "platform/io/directory.h"
#include "platform/kernel/event_log.h"
#include "platform/net/interface.h"
#include "support/platform_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using ControllerTest = PlatformTest;

constexpr std::size_t kStateBytes = 361'352;

// Both runs must make the same two allocations in the same order: the later run finds the earlier
// one's byte only if it gets the same block again.
std::uint8_t* AllocateState()
{
    os::memPartAlloc(os::sysNVMemPartID(), 100);
    return static_cast<std::uint8_t*>(os::memPartAlloc(os::sysNVMemPartID(), kStateBytes));
}

TEST_F(ControllerTest, BatteryBackedMemoryAndSettingsOutliveAKill)
{
    InEarlierRun([] {
        os::pBufferedSRAMStart[127] = 0x5A;
        AllocateState()[kStateBytes - 1] = 0xA5;
        os::sysDateAndTimeSet({2012, 2, 29, 23, 59, 0});
        os::sysGPRSet(os::kGprCpldPending);
        os::sysRAMDiskCreate("/appram", 1000);
        WriteFile("/appram/file", "lost");
    });

    EXPECT_EQ(os::pBufferedSRAMStart[127], 0x5A);
    EXPECT_EQ(AllocateState()[kStateBytes - 1], 0xA5);
    EXPECT_EQ(os::sysResetIdent(), os::kResetPowerOn);
    EXPECT_EQ(os::sysGPRGet(), 0);

    // From 23:59:00 on 29 February, 61 seconds lead to 00:00:01 on 1 March, so month 3 needs both
    // the kept date and a running clock.
    RunSeconds(61);
    EXPECT_EQ(os::sysDateAndTimeGet().year, 2012);
    EXPECT_EQ(os::sysDateAndTimeGet().month, 3);

    ASSERT_EQ(os::sysRAMDiskCreate("/appram", 1000), os::OK);
    EXPECT_FALSE(os::fileExists("/appram/file"));
    EXPECT_EQ(os::sysRAMDiskCreate("/flash1", 1000), os::ERROR);
    EXPECT_EQ(os::sysRAMDiskDestroy("/flash1"), os::ERROR);
}

TEST_F(ControllerTest, StoredAddressHoldsUntilTheOptionChanges)
{
    ASSERT_EQ(os::sysIPAddressSet("127.0.0.77", os::AddressScope::Stored), os::OK);
    EXPECT_EQ(os::DottedAddress(os::ifAddress()), m_config.address);

    Reset();
    EXPECT_EQ(os::sysResetIdent(), os::kResetRegister);
    EXPECT_EQ(os::DottedAddress(os::ifAddress()), "127.0.0.77");

    // A changed option outranks the stored address, which had survived the reset.
    m_config.address = "127.0.0.11";
    PowerCycle();
    EXPECT_EQ(os::DottedAddress(os::ifAddress()), "127.0.0.11");
}

TEST_F(ControllerTest, FlashShowsThePartitionThatWasActiveAtTheStart)
{
    WriteFile("/flash/which", "first");
    WriteFile("/flash2/which", "second");
    EXPECT_EQ(ReadFile("/flash1/which"), "first");
    EXPECT_EQ(os::sysPartitionActivate("/flash2"), os::ERROR);

    os::sysPartitionStatusSet("/flash2", os::kPartitionInstalled);
    ASSERT_EQ(os::sysPartitionActivate("/flash2"), os::OK);
    // Activation picks the partition for the next start; until then /flash stays on the old one.
    EXPECT_EQ(ReadFile("/flash/which"), "first");
    Reset();
    EXPECT_EQ(ReadFile("/flash/which"), "second");

    // With the active partition spoilt, the earlier installation starts.
    os::sysPartitionStatusSet("/flash2", os::kPartitionPrepared);
    PowerCycle();
    EXPECT_EQ(ReadFile("/flash/which"), "first");
    EXPECT_EQ(os::sysPartitionStatusGet("/flash1"), os::kPartitionInstalled);
}

TEST_F(ControllerTest, PeriodicTaskCallsARoutineUntilItIsRemoved)
{
    // Static, so that the lambda can count without a capture. Three seconds give three calls, and
    // the three after the removal add none.
    static int calls = 0;
    const os::PeriodicRoutine routine = [] { ++calls; };
    int id = -1;
    ASSERT_EQ(os::sysLauflichtTaskAdd(&id, routine), os::OK);
    RunSeconds(3);
    EXPECT_EQ(os::sysLauflichtTaskDel(&id, routine), os::OK);
    EXPECT_EQ(os::sysLauflichtTaskDel(&id, routine), os::ERROR);
    RunSeconds(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ControllerTest, SendsTheEventLogToAHost)
{
    TftpPeer host;
    os::wvEvent(4711);
    EXPECT_EQ(os::sysEvtBufferSave("127.0.0.1"), os::OK);
    EXPECT_THAT(host.files["events.txt"], testing::HasSubstr("4711"));
}

}  // namespace
}  // namespace test
