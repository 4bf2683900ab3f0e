// The frame's introduction on the LAN, the panel handshake, and the supervision of the other devices.
#include "mixer/devices/gpo/gpo.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/lan/system_message.h"
#include "platform/board/identity.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"
#include "platform/sim/lan_peer.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace test;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Gives a panel message its target from a keyword alone, since this object serves every system
// message of these tests.
constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

// Read from the simulated board instead of written down, so that the expected identity and the
// twin of the conflict test use the very address the frame announces.
EthernetAddress FrameEthernetAddress()
{
    EthernetAddress address{};
    os::sysEnetAddrGet(0, address.data());
    return address;
}

// Builds the value of an IAm or IAmReady: six bytes of Ethernet address, four of internet address,
// one of type, then the name, the two addresses of connected and attached devices and a closing
// zero. Every announcement built here has the same Ethernet address, so tests that enter several
// devices rely on the table telling them apart by internet address.
Bytes Announcement(const char* address, int type, std::string_view name = "X",
                   const char* connected = "0.0.0.0", const char* attached = "0.0.0.0")
{
    return Pack(2, 0, 0, 0, 0, 1, os::inet_addr(address), type, name, os::inet_addr(connected),
                os::inet_addr(attached), 0);
}

// Asks the table directly, without a message, so that a test can poll it between fields and add no
// traffic of its own.
bool Exists(const char* address)
{
    return CDeviceTable::GetInstance()->DeviceExists(os::inet_addr(address));
}

// The argument is a bit position, not a mask: the shift binds tighter than the AND, so bit 3 tests
// the value 8.
bool ErrorBit(int bit)
{
    return (os::sysErrorBitsGet() >> bit & 1) != 0;
}

// Each test begins with the frame already started and introduced. A test that must prepare
// something before the start takes UnbootedFrameTest instead and calls Boot itself.
class LanTest : public FrameTest
{
protected:
    LanTest() : FrameTest(Stage::Started) {}
};

TEST_F(LanTest, TheFrameIntroducesItselfAndCallsThePanels)
{
    const Bytes identity = Pack(FrameEthernetAddress(), os::sim::FrameAddress(), 0x72, "MERLO_SD-10");
    const std::vector<Message>& heard = panel->Heard();
    // An assertion and not an expectation, because the lines below index the first three messages.
    ASSERT_GE(heard.size(), 3U);
    EXPECT_EQ(heard[0].target, System(SystemKeyword::ITry));
    EXPECT_EQ(heard[0].argClass, ArgClass::Absolute);
    EXPECT_EQ(heard[0].value, identity);
    EXPECT_EQ(heard[1].target, System(SystemKeyword::IAmReady));
    // The ready message repeats the identity and adds two zero addresses, for a frame that is
    // neither connected nor attached to anything, and the closing byte.
    EXPECT_EQ(heard[1].value, Pack(identity, U32(0), U32(0), 0));
    EXPECT_EQ(heard[1].tick - heard[0].tick, 10U);
    EXPECT_EQ(Encode(heard[2]), (Bytes{0xE3, 0x30, 0x01, 0x0C}));

    // While it is alone it keeps asking, and it answers those who ask.
    panel->Forget();
    // The first ITry was Absolute, the repeated ones are Events; the argument class tells the two
    // apart.
    EXPECT_EQ(panel->Await(System(SystemKeyword::ITry), 100).value().argClass, ArgClass::Event);
    panel->Set(System(SystemKeyword::ITry));
    EXPECT_EQ(panel->Await(System(SystemKeyword::IAm)).value().value, Pack(identity, U32(0), U32(0), 0));
}

TEST_F(UnbootedFrameTest, AnIAmWithTheFramesEthernetAddressSilencesIt)
{
    os::sim::LanPeer twin("127.0.0.30", TestPanel::kPanelPort);
    twin.Join(os::inet_addr("239.0.0.0"));
    // The handler must stand before Boot, because the frame's question goes out during the start.
    // The twin answers with the frame's Ethernet address but its own internet address, so only the
    // former collides.
    twin.OnReceive([&](const os::sim::Datagram& iTry) {
        const Bytes value = Pack(FrameEthernetAddress(), twin.Local().address, 0x72, "TWIN");
        twin.Send(iTry.from, SystemDatagram(AC_ABSOLUTE, SystemKeyword::IAm, value));
    });
    Boot(Stage::Started);
    RunSeconds(3);

    // The one message is the ITry: the IAmReady that would follow it 10 ticks later is not sent
    // once the conflict is known.
    EXPECT_EQ(panel->Heard().size(), 1U);
    EXPECT_THAT(panel->ReadAll(System(SystemKeyword::HWOptions)), testing::IsEmpty());
    EXPECT_TRUE(ErrorBit(os::kErrorBitAddressConflict));
    EXPECT_THAT(TakeConsole(), HasSubstr("identical ethernet addresses"));
    ExpectError("Address conflict. LAN Interface disabled!");
    ExpectError("ReportConflict");
    AllowError("send failed");
}

TEST_F(LanTest, AConflictAfterTheStartIsOnlyReported)
{
    // This is the frame's own internet address under a different Ethernet address, the reverse of
    // the twin's conflict.
    panel->Set(System(SystemKeyword::IAm), Announcement("127.0.0.10", 0x72));
    EXPECT_THAT(TakeConsole(), HasSubstr("identical internet addresses"));
    ExpectError("SYSTEM_ERROR");
    // A full answer of 130 bytes shows that the LAN interface still works, unlike after a conflict
    // during the start.
    EXPECT_EQ(panel->Read<Bytes>(System(SystemKeyword::HWOptions)).size(), 130U);
}

TEST_F(LanTest, APanelConnectsAndGetsWhatItNeeds)
{
    EXPECT_EQ(Unpack<std::uint32_t>(panel->Connect()), os::inet_addr("239.0.0.10"));
    panel->GoToNormalOperation();
    EXPECT_EQ(panel->Feedback<Bytes>(System(SystemKeyword::BoardSerialNumber)).size(), 6U);
    EXPECT_TRUE(panel->Await({0x22, 2, 17})) << "the table of the applications";

    // Three bytes are too short for an internet address, so the request gets no acknowledgement at
    // all.
    EXPECT_THAT(panel->Ask({ArgClass::Absolute, System(SystemKeyword::ConnectMF), {127, 0, 0}},
                           System(SystemKeyword::ConnectMFAck)),
                testing::IsEmpty());
}

// Only the panel's event starts the full feedback and a new tally: a general purpose output that follows a
// tally bit and was toggled away from it shows whether the tally ran again.
TEST_F(LanTest, AReadOrAnswerOfNormalOperationStartsNothing)
{
    constexpr std::uint16_t kUnusedRedBit = 500;
    const Target level{kGpoCd, 1, GpoKeyword::Status};
    panel->Set({kGpoCd, 1, GpoKeyword::TriggerEvent}, CGPO::kTallyEvent, std::uint8_t{0x18}, std::uint8_t{0},
               std::uint16_t{0}, kUnusedRedBit);
    RunFields(2);
    ASSERT_EQ(panel->Read(level), 0);
    // The trigger moves the output from 0 to 1 while the red bit stays unset. A tally that ran
    // again would pull it back to 0, which is what the last line of the test sees after the real
    // event.
    panel->Event({kGpoCd, 1, GpoKeyword::Trigger});
    RunFields(2);
    ASSERT_EQ(panel->Read(level), 1);

    panel->Forget();
    for (const ArgClass argClass : {ArgClass::Read, ArgClass::Answer}) {
        panel->Send(argClass, System(SystemKeyword::PanelToNormalOperation));
        RunFields(10);
        EXPECT_FALSE(panel->HasHeard(System(SystemKeyword::BoardSerialNumber)));
        EXPECT_FALSE(panel->HasHeard({0x22, 2, 17})) << "the table of the applications";
        EXPECT_EQ(panel->Read(level), 1) << "the tally ran again";
    }

    panel->GoToNormalOperation();
    EXPECT_EQ(panel->Feedback<Bytes>(System(SystemKeyword::BoardSerialNumber)).size(), 6U);
    EXPECT_EQ(panel->Read(level), 0);
}

TEST_F(LanTest, APanelStaysWhileItAnswersAndGoesAfterSixPings)
{
    panel->Connect();
    RunSeconds(20);
    EXPECT_THAT(Shell("DevtabShow 1"), AllOf(HasSubstr(" >      127.0.0.20 CP_JX48/32  "),
                                             HasSubstr(" *      127.0.0.10 MF_MerloSD-2")));
    EXPECT_FALSE(ErrorBit(os::kErrorBitNoDevice));

    // Counted right before the panel falls silent, so that the difference below holds just the
    // unanswered pings.
    const int answered = panel->PingsSeen();
    panel->SetSilent(true);
    ASSERT_TRUE(RunUntil([] { return !Exists("127.0.0.20"); }, 1000));
    EXPECT_EQ(panel->PingsSeen() - answered, 6);
    EXPECT_THAT(Shell("DevtabShow"), Not(HasSubstr("127.0.0.20")));
    // The panel was the only other device, so dropping it leaves the frame alone and sets the bit.
    EXPECT_TRUE(ErrorBit(os::kErrorBitNoDevice));

    // It comes back by itself, with the frame's next ITry.
    panel->SetSilent(false);
    EXPECT_TRUE(RunUntil([] { return Exists("127.0.0.20"); }));
}

TEST_F(LanTest, ASilentDeviceIsKeptWhilePingsArePausedOrNobodyIsDropped)
{
    // One way to keep a silent device: the command that holds it, the one that lets it go again,
    // and whether pings still go out meanwhile. With a threshold of 0 they do, but nobody is
    // dropped for not answering.
    struct Case
    {
        const char* hold;
        const char* release;
        bool pings;
    };
    const Case cases[] = {{"DisablePeriodicMessages", "Cmd2 \"07 30 01 34 01\"", false},
                          {"DevtabSetPingInterval 0", "DevtabSetPingInterval 15", false},
                          {"DevtabSetPongThreshold 0", "DevtabSetPongThreshold 6", true}};
    panel->SetSilent(true);
    for (const Case& each : cases) {
        Shell(each.hold);
        // Each round ends with the panel dropped, so it has to be entered anew for the next one.
        panel->Announce();
        const int before = panel->PingsSeen();
        RunSeconds(20);
        EXPECT_TRUE(Exists("127.0.0.20")) << each.hold;
        EXPECT_EQ(panel->PingsSeen() > before, each.pings) << each.hold;
        Shell(each.release);
        RunSeconds(10);
        EXPECT_FALSE(Exists("127.0.0.20")) << each.release;
    }
}

TEST_F(LanTest, ConnectedPanelsTakeTurnsAndOneStrangerFollowsEachRound)
{
    TestPanel second("127.0.0.21");
    TestPanel stranger1("127.0.0.22");
    TestPanel stranger2("127.0.0.23");
    panel->Connect();
    second.Connect();
    stranger1.Announce();
    stranger2.Announce();
    // Each round pings both connected panels and then one stranger. Two pings for each of the two
    // strangers take four rounds, and four rounds of two panels make the 8 pings expected below.
    // Stopping at the second ping of stranger2, the last to announce itself, ends the count on a
    // full round.
    RunUntil([&] { return stranger2.PingsSeen() == 2; }, 1000);
    EXPECT_EQ(stranger1.PingsSeen(), 2);
    EXPECT_EQ(panel->PingsSeen() + second.PingsSeen(), 8);
}

TEST_F(LanTest, AnnouncementsAreReadWithinTheirBounds)
{
    const std::string longName(40, 'N');
    panel->Set(System(SystemKeyword::IAm), Announcement("10.0.0.1", 0x1A, longName, "127.0.0.10"));
    TDEVICE_INFO device;
    ASSERT_TRUE(CDeviceTable::GetInstance()->GetDeviceInfo(os::inet_addr("10.0.0.1"), &device));
    EXPECT_EQ(device.connected, os::sim::FrameAddress());
    // Of the 40 letters the table keeps 32.
    EXPECT_THAT(Shell("DevtabShowCP"), HasSubstr("CP_Merlo1/16 " + longName.substr(0, 32) + "\n"));

    Bytes cut = Announcement("10.0.0.2", 0x10, "ABCDEF");
    // The name begins at byte 11, after 6 + 4 + 1 bytes. So 15 ends inside the name, 11 leaves no
    // name and 0 leaves nothing. The sizes must fall, as resize would fill a growing value with
    // zeros.
    for (const std::size_t size : {15, 11, 0}) {
        cut.resize(size);
        panel->Set(System(SystemKeyword::IAm), cut);
        ExpectError("I_AM cmd wrong");
    }
    EXPECT_FALSE(Exists("10.0.0.2"));
}

TEST_F(LanTest, NoAddressOfAGroupOrOfNobodyIsEntered)
{
    for (const char* address : {"0.0.0.0", "255.255.255.255", "239.0.0.0", "224.0.0.1"}) {
        SCOPED_TRACE(address);
        panel->Set(System(SystemKeyword::IAm), Announcement(address, 0x10));
        ExpectError("I_AM cmd wrong");
        // A ping can enter its sender in the table too, as the test of the pings shows, so this
        // way in has to refuse the same addresses.
        panel->Event(System(SystemKeyword::DDPing), U16(5), os::inet_addr(address), 0);
        RunFields(2);
        EXPECT_FALSE(Exists(address));
    }
    EXPECT_THAT(Shell("DevtabShow"), HasSubstr("known Devices: 0"));
    // Time for the ping task to try any address that slipped in; a send to it would leave the
    // error looked for below.
    RunSeconds(3);
    EXPECT_THAT(TakeErrors(), Not(testing::Contains(HasSubstr("sendTo failed"))));
}

TEST_F(LanTest, TheTableGrowsAndAMainframeTakesItsHostsAlong)
{
    panel->Set(System(SystemKeyword::IAm), Announcement("10.0.0.1", 0x00));
    for (int host = 2; host <= 34; ++host) {
        panel->Set(System(SystemKeyword::IAm),
                   Announcement(os::format("10.0.0.%d", host).c_str(), 0x41, "SM", "10.0.0.1"));
    }
    // A repeated announcement must keep the error count of a known device, or a device that
    // announces itself often would never reach the threshold.
    CDeviceTable::GetInstance()->SetDeviceErrorCount(os::inet_addr("10.0.0.1"), 3, 1);
    panel->Set(System(SystemKeyword::IAmReady), Announcement("10.0.0.1", 0x00));
    EXPECT_EQ(CDeviceTable::GetInstance()->GetDeviceErrorCount(os::inet_addr("10.0.0.1")), 3);
    EXPECT_THAT(Shell("DevtabShow"), HasSubstr("Allocated: 64, known Devices: 34\nPingableHosts: 1"));

    RunSeconds(10);
    EXPECT_THAT(Shell("DevtabShow"), HasSubstr("known Devices: 0"));
}

TEST_F(LanTest, PingsAreAnsweredOnBothPorts)
{
    // The leading 11 counts what follows it: four bytes of header, two of number, four of address
    // and one flag. The answer repeats the number 77 but carries the frame's address and a flag of
    // 0.
    const Bytes pong = Pack(U16(11), 0xEA, 0x30, 0x01, 0x33, U16(77), os::sim::FrameAddress(), 0);
    os::sim::LanPeer pinger("127.0.0.40");
    const os::sim::Endpoint fastPort{os::sim::FrameAddress(), JX48_PING_PORT};
    Bytes ping = Pack(U16(11), 0xEA, 0x30, 0x01, 0x33, U16(77), pinger.Local().address, 1);
    // The fast port answers even while the test holds the lock.
    Locked([&] {
        pinger.Send(fastPort, ping);
        EXPECT_EQ(pinger.Receive().value().bytes, pong);
    });
    // One byte short of the length it states, the ping gets no answer.
    ping.pop_back();
    pinger.Send(fastPort, ping);
    EXPECT_EQ(pinger.Pending(), 0U);

    // As a keyword, the answer goes to the address in the message.
    os::sim::LanPeer named("127.0.0.41", TestPanel::kPanelPort);
    panel->Event(System(SystemKeyword::DDPing), U16(77), named.Local().address, 1);
    EXPECT_EQ(named.Receive().value().bytes, pong);

    // With a flag of 0 the sender is entered in the table, and its type stays unknown because it
    // never introduced itself.
    panel->Event(System(SystemKeyword::DDPing), U16(77), named.Local().address, 0);
    EXPECT_THAT(Shell("DevtabShow 1"), HasSubstr("127.0.0.41 UNKNOWN   "));
}

TEST_F(LanTest, AFailingPingAddsARouteOrIsReportedOnce)
{
    panel->Announce();
    // Lets through only what the ping task sends, so that it is the one to fail.
    Locked([&] {
        // A single failure for an unreachable network is repaired by adding a route to the network
        // of the address.
        os::sim::FailSends(ENETUNREACH, 1);
        RunSeconds(2);
        EXPECT_TRUE(os::sim::HasRoute(os::inet_addr("127.0.0.0")));

        // Three failures in a row give one error report, while the counter in the device list
        // still shows all three.
        os::sim::FailSends(ENOBUFS, 3);
        RunSeconds(4);
    });
    EXPECT_THAT(TakeErrors(), testing::Contains(HasSubstr("SendPing sendTo failed")).Times(1));
    EXPECT_THAT(Shell("DevtabShow 10"), HasSubstr("PingSocket: ENOBUFS=3"));
}

TEST_F(LanTest, AsAControlPanelTheTableWatchesMainframeAndSidePanel)
{
    CDeviceTable& table = *CDeviceTable::GetInstance();
    table.IAmCommand(IAmOrigin::Myself, Announcement("10.0.0.5", 0x10, "CP", "10.0.0.1", "10.0.0.6"));
    EXPECT_TRUE(ErrorBit(os::kErrorBitNoMainframe) && ErrorBit(os::kErrorBitNoSidePanel));

    table.IAmCommand(IAmOrigin::IAm, Announcement("10.0.0.1", 0x72));
    table.IAmCommand(IAmOrigin::IAm, Announcement("10.0.0.6", 0x30, "SP", "10.0.0.1", "10.0.0.9"));
    RunSeconds(2);
    EXPECT_FALSE(ErrorBit(os::kErrorBitNoMainframe));
    EXPECT_TRUE(ErrorBit(os::kErrorBitNoSidePanel));
    EXPECT_THAT(Shell("DevtabShow"),
                AllOf(HasSubstr("SP-attached addr = 10.0.0.9"), HasSubstr("#        10.0.0.6")));
}

}  // namespace
}  // namespace mixer
