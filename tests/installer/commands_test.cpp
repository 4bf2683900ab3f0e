// Finding the frame, its settings, its emergencies and the re-initialisation.

#include "master.h"
#include "platform/board/calendar.h"
#include "platform/board/identity.h"
#include "platform/board/memory.h"
#include "platform/board/partitions.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/task.h"
#include "platform/net/inet.h"
#include "platform/shell/command.h"
#include "platform/sim/controller.h"

namespace test {
namespace {

using CommandTest = InstallerTest;

const Bytes kFrameMac{2, 0, 127, 0, 0, 10};
constexpr int kCheckPeriod = 260;

TEST_F(CommandTest, MasterFindsTheFrameAndReadsItsIdentity)
{
    StartSlave();
    const auto announcement = Await(kReply, 131);
    ASSERT_TRUE(announcement && announcement->broadcast);
    EXPECT_FALSE(Await(kEmergency, 128));

    // Without an address of its own the master is answered by broadcast.
    m_socket.Send({INADDR_BROADCAST, 0xB49A}, Message{kCommand, 2, {0}}.Encode(0));
    EXPECT_TRUE(Await(kReply, 130).value().broadcast);

    Ask(49, Terminated("Studio 2 main frame upstairs"));
    Ask(50, {0x34, 0x12});
    Ask(38, {127, 0, 0, 254});
    const Message info{.parameters = Ask(3)};
    ASSERT_EQ(info.parameters.size(), 80U);
    const struct
    {
        std::size_t offset, size;
        std::uint32_t value;
    } kFields[] = {{0, 2, 0x200},  {2, 2, 5},       {10, 2, 0},          {12, 2, 1},
                   {14, 2, 0x102}, {16, 2, 100},    {20, 2, 0},          {26, 4, 0x00FFFFFF},
                   {30, 2, 1},     {32, 2, 0x1234}, {34, 2, 101},        {36, 4, 1},
                   {44, 4, 1},     {68, 2, 10},     {70, 4, 0xFE00007F}, {74, 4, 0}};
    for (const auto& field : kFields)
        EXPECT_EQ(static_cast<std::uint32_t>(info.Number(field.offset, field.size)), field.value)
            << field.offset;
    EXPECT_EQ(info.Text(48), "Studio 2 main frame");
    EXPECT_FALSE(Await(kReply, 181, 0));
}

TEST_F(CommandTest, StatusIsBroadcastOnceWhenTheApplicationAppears)
{
    StartSlave();
    EXPECT_FALSE(Await(kReply, 129, kCheckPeriod));
    os::taskSpawn("Command", 100, 0, 0, [] { os::taskSuspend(0); });
    EXPECT_EQ(Await(kReply, 129, kCheckPeriod).value().parameters, (Bytes{1, 0}));
    EXPECT_FALSE(Await(kReply, 129, kCheckPeriod));
    EXPECT_EQ(Ask(1), (Bytes{1, 0}));
}

TEST_F(CommandTest, SettingsSurviveAReset)
{
    StartSlave();
    EXPECT_EQ(Ask(49, Terminated("Studio 2")).size(), 21U);
    EXPECT_EQ(Ask(37, {255, 255, 0, 0}), (Bytes{255, 255, 0, 0}));
    EXPECT_EQ(Ask(39, {0xE0, 0x07, 2, 29, 12, 30, 0}), (Bytes{0xE0, 0x07, 2, 29, 12, 30, 0}));
    Send(36, {127, 0, 0, 33}, kCommand, kFrameMac);
    EXPECT_EQ(Await(kReply, 164).value().parameters, (Bytes{127, 0, 0, 33}));

    Send(6, {1});
    FollowReset();
    EXPECT_EQ(os::DottedAddress(os::sim::FrameAddress()), "127.0.0.33");
    const Message info{.parameters = Ask(3)};
    EXPECT_EQ(info.Text(48), "Studio 2");
    EXPECT_EQ(info.Number(26, 4), 0xFFFF);
    Send(40);
    EXPECT_EQ(Await(kReply, 167).value().Number(0, 4), 0x1D0207E0);
}

TEST_F(CommandTest, RefusesBadValuesAndChangesNothing)
{
    StartSlave();
    const Bytes before = Ask(3);
    const struct
    {
        int command;
        Bytes parameters;
        const char* error;
    } kCases[] = {
        {39, {0xE0, 0x07, 2, 31, 0, 0, 0}, "unknown error code\n-> invalid date"},
        {39, {0xD2, 0x07, 1, 1, 0, 0, 0}, "unknown error code\n-> invalid date"},
        {39, {0xE0, 0x07, 1, 1, 24, 0, 0}, "unknown error code\n-> invalid time"},
        {49, Bytes(128, 'x'), "common error\n-> invalid parameter"},
        {49, Terminated(std::string(32, 'x')), "(code 0)"},
        {37, {255, 0, 255, 0}, "(code 0)"},
        {54, {0, 10, 0, 0, 1}, "(code 0)"},
        {67, {2, 0, 0, 0}, "common error\n-> invalid parameter"},
        {67, {2, 0, 0, 0, 49, 0, 0}, "installation failed\n-> hardware requires newer software version"},
        {69, {200, 1}, "partition status error\n-> no valid installation"},
        {69, {2, 1}, "partition status error\n-> no valid installation"},
        {7, {0, 1, 0, 0}, "common error\n-> no application running"},
        {68, {2}, "(none)"},
        {99, {}, "(none)"},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(Refusal(row.command, row.parameters), row.error) << row.command;
    EXPECT_EQ(Ask(3), before);
}

TEST_F(CommandTest, IgnoresWhatIsNotForIt)
{
    StartSlave();
    const Bytes alive = Message{kCommand, 2, {0}}.Encode(m_socket.Local().address);
    std::vector<Bytes> datagrams(4, alive);
    datagrams[0].pop_back();
    datagrams[1].push_back(0);
    datagrams[2][0] ^= 1;
    datagrams[3][33] = 2;
    for (const Bytes& datagram : datagrams)
        m_socket.Send({os::sim::FrameAddress(), 0xB49A}, datagram);
    Send(2, {1}, kCommand, {2, 0, 1, 2, 3, 4});
    Send(36, {127, 0, 0, 33}, kCommand, {2, 0, 1, 2, 3, 4});
    EXPECT_FALSE(Await(kReply, 130));
    EXPECT_EQ(os::DottedAddress(os::sim::FrameAddress()), m_config.address);

    Send(2, {1}, kCommand, kFrameMac);
    EXPECT_TRUE(Await(kReply, 130));
}

TEST_F(CommandTest, NetworkDeviceIsReportedAndSet)
{
    os::sim::Controller().networkDevicePresent = true;
    StartSlave();
    EXPECT_EQ(Ask(54, {9, 10, 0, 0, 5}), (Bytes{0, 10, 0, 0, 5}));
    EXPECT_EQ(Ask(55, {9, 255, 0, 0, 0}), (Bytes{0, 255, 0, 0, 0}));
    EXPECT_EQ(Ask(56, {9, 10, 0, 0, 1}), (Bytes{0, 10, 0, 0, 1}));
    Ask(3);
    EXPECT_EQ(Await(kReply, 181).value().parameters, (Bytes{3, 0, 3, 10, 0, 0, 5}));
}

TEST_F(CommandTest, AddressOfAnotherStationIsGivenBack)
{
    StartSlave();
    const os::sim::LanPeer other("127.0.0.33");
    Send(36, {127, 0, 0, 33}, kCommand, kFrameMac);
    EXPECT_EQ(AwaitError(), "setting IP address failed\n-> duplicate IP address detected");
    EXPECT_EQ(os::DottedAddress(os::sim::FrameAddress()), m_config.address);
}

TEST_F(CommandTest, EmergenciesComeAndGo)
{
    os::sysDateAndTimeSet({2003, 4, 30});
    os::sysPartitionStatusSet("/flash1", os::kPartitionPrepared);
    StartSlave();
    const auto nextBits = [this] { return Await(kEmergency, 128, kCheckPeriod).value().Number(0, 4); };
    EXPECT_EQ(nextBits(), 0x11);

    Send(39, {0xD3, 0x07, 5, 1, 0, 0, 0});
    EXPECT_EQ(nextBits(), 0x10);
    Send(3);
    EXPECT_EQ(nextBits(), 0x10);

    os::logMsg("arp: x is using my IP address 127.0.0.11!\n");
    EXPECT_FALSE(Await(kEmergency, 128, kCheckPeriod));
    os::logMsg("arp: x is using my IP address 127.0.0.10!\n");
    EXPECT_EQ(nextBits(), 0x12);
    EXPECT_EQ(nextBits(), 0x10);

    PrepareAndCopy(Software());
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(nextBits(), 0);
}

TEST_F(CommandTest, ReInitialisationStopsAtTheFirstFailure)
{
    static std::string cleared;
    const os::shell::Symbol command(
        "ClearState", +[](int kind, bool) { return cleared += static_cast<char>(kind), 0; }, "");
    StartSlave();
    WriteFile("/appdisk/file", "x");
    WriteFile("/flash3/file", "x");

    os::driveUnmount("/flash2");
    EXPECT_EQ(Refusal(7, {0x72, 0x03, 0x01, 0}), "common error\n-> checking flash2 failed");
    EXPECT_FALSE(os::fileExists("/appdisk/file"));
    EXPECT_TRUE(os::fileExists("/flash3/file"));
    EXPECT_EQ(cleared, "");

    EXPECT_EQ(Refusal(7, {0, 0x03, 0x01, 0}), "(none)");
    EXPECT_FALSE(os::fileExists("/flash3/file"));
    EXPECT_EQ(cleared, "AO");
}

TEST_F(CommandTest, FactoryStateLeavesOnlyTheSoftware)
{
    StartSlave();
    for (const char* path :
         {"/flash/Environ.ini", "/flash/envir_mf.bin", "/ramdisk/environ.ini", "/flash3/file"})
        WriteFile(path, "x");
    os::SRAM[10] = 1;

    Send(7, {0, 0x20, 0, 0});
    FollowReset();
    for (const char* path :
         {"/flash/Environ.ini", "/flash/envir_mf.bin", "/ramdisk/environ.ini", "/flash3/file"})
        EXPECT_FALSE(os::fileExists(path)) << path;
    EXPECT_EQ(os::SRAM[10], 0);
    EXPECT_TRUE(os::fileExists("/flash/version.txt"));
}

}  // namespace
}  // namespace test
