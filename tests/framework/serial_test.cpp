#include "framework/base/tasks.h"
#include "framework/csm/csm_msn.h"
#include "framework/serial/port_drv.h"
#include "framework/serial/protocol_drv.h"
#include "platform/sim/serial_peer.h"
#include "support/framework/framework_test.h"
#include "support/fuzz.h"

#include <gmock/gmock.h>

#include <numeric>

namespace test {
namespace {

using namespace rse;
using testing::ElementsAre;
using testing::HasSubstr;

// Passes everything on, unless it is told to hold, and swallows messages that begin with 0.
class PlainDriver : public CProtocolDrv
{
public:
    explicit PlainDriver(std::uint32_t portRef) : CProtocolDrv(portRef, "PLAIN", true, 3, false) {}

    int AddPlugIn(std::uint32_t portRef) override
    {
        return (new PlainDriver(portRef))->PortDrv()->InitPort(true);
    }
    int RxBytes(ByteSpan bytes) override { return PortDrv()->MsgToMta(bytes); }
    int RxBreak() override { return ++breaks; }
    int Trigger() override { return ++triggers; }

    int TxMessage(ByteSpan msg) override
    {
        if (holding) {
            return kKeepQueued;
        }
        return msg.front() != 0 ? CProtocolDrv::TxMessage(msg) : 0;
    }

    bool holding = false;
    int breaks = 0;
    int triggers = 0;
};

class Serial : public FrameworkTest
{
protected:
    static constexpr int kPort = 2;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        StartFramework();
        port = CPortDrv::GetInstance(kPort);
    }

    CPortDrv* port = nullptr;
};

TEST_F(Serial, WithoutADriverMessagesGoOutAsTheyAreUpTo256Bytes)
{
    os::sim::SerialPeer device(kPort);
    Bytes message(300);
    std::iota(message.begin(), message.end(), 0);
    port->MsgToPort(message);
    port->MsgToPort(Bytes{0xEE});
    RunFields(20);
    message.resize(256);
    message.push_back(0xEE);
    EXPECT_EQ(device.Receive(), message);

    port->OutMsgWithBreakToPort(Bytes{1});
    RunFields(2);
    EXPECT_EQ(device.Breaks(), 1);
    EXPECT_EQ(CPortDrv::GetInstance(7), nullptr);
}

TEST_F(Serial, AFullQueueStillOffersItsHeldMessage)
{
    os::sim::SerialPeer device(kPort);
    auto* driver = new PlainDriver(kPort);
    driver->holding = true;
    for (const std::uint8_t byte : {0, 1, 0, 2}) {
        ASSERT_EQ(port->MsgToPort(Bytes{byte}), kOk);
    }
    driver->holding = false;
    EXPECT_EQ(port->MsgToPort(Bytes{3}), kFailed);
    RunFields(5);
    EXPECT_THAT(device.Receive(), ElementsAre(1, 2));
}

TEST_F(Serial, ATransferThatNeverEndsIsGivenUpAndTheQueueMovesOn)
{
    os::sim::SerialPeer device(kPort);
    port->InitPort(false);
    port->OutMsgToPort(Bytes{1});
    port->InitPort(true);
    EXPECT_EQ(port->OutMsgToPort(Bytes{1}), kFailed);
    port->MsgToPort(Bytes{2});
    for (int i = 0; i < 5; ++i) {
        port->MsgToPort(PortControl::NOP);
    }
    RunFields(3);
    EXPECT_THAT(device.Receive(), ElementsAre(2));
}

TEST_F(Serial, OnlySubscribersReachThePortAndOnlyTheFirstHearsIt)
{
    os::sim::SerialPeer device(kPort);
    new PlainDriver(0);
    CsmMsn node;
    CsmAddr first;
    CsmAddr second;
    CsmAddr cep;
    node.Activate();
    node.RegisterCep("/first", first);
    node.RegisterCep("/second", second);
    node.ResolveCepByName("/mta/serial/smpte/port2", cep);
    const auto ask = [&](const CsmAddr& source, std::uint32_t code, ByteSpan contents = {}) {
        node.Post({cep, source, CSM_MSG_TYPE_SERIAL_MTA_SERVICE, code}, contents);
    };
    const auto hearer = [&] {
        device.Send(Bytes{5});
        CsmMsg* msg = node.GetNextMsgWait(3);
        const CsmAddr dest = msg != nullptr && msg->CreationTimeIsValid() ? msg->GetDestAddr() : CsmAddr();
        node.ReleaseMsg(msg);
        return dest;
    };

    ask(first, SerialMtaCode::AddSubscriber);
    ask(first, SerialMtaCode::Baudrate, Bytes{0x00, 0x96, 0, 0});
    ask(first, SerialMtaCode::Baudrate, Bytes{1});
    ask(first, SerialMtaCode::Parity, Bytes{0x21});
    ask(second, SerialMtaCode::Stopbits, Bytes{2});
    ask(first, SerialMtaCode::AttachDriver, BytesWithZero("PLAIN"));
    node.Post({cep, second}, Bytes{9});
    EXPECT_EQ(device.Settings().baudRate, 38400);
    EXPECT_EQ(device.Settings().parity, 1);
    EXPECT_EQ(device.Settings().extraParity, 2);
    EXPECT_EQ(device.Settings().stopBits, 1);

    ask(second, SerialMtaCode::AddSubscriber);
    EXPECT_EQ(hearer(), first);
    ask(first, SerialMtaCode::RemoveSubscriber);
    EXPECT_EQ(hearer(), second);
    ask(second, SerialMtaCode::AttachDriver, BytesWithZero("UNKNOWN"));
    EXPECT_EQ(hearer(), CsmAddr());
    EXPECT_TRUE(device.Receive().empty());
    EXPECT_THAT(TakeLog(), HasSubstr("didn't found protocol drv UNKNOWN"));
}

TEST_F(Serial, ANewDriverReplacesTheOldAndIsTriggeredEveryPeriod)
{
    new PlainDriver(kPort);
    auto* driver = new PlainDriver(kPort);
    EXPECT_EQ(CProtocolDrv::GetInstance(kPort), driver);
    RunFields(9);
    EXPECT_EQ(driver->triggers, 3);
    driver->TriggerEnable(true, 0, false);
    RunFields(9);
    EXPECT_EQ(driver->triggers, 4);
}

TEST_F(Serial, TheShellSimulatesAndTracesTraffic)
{
    auto* driver = new PlainDriver(kPort);
    Shell("SetPortDrvDiag 0x32, 0xff, 0");
    Shell("PortTracePort 2");
    Shell("EnablePortTrace");
    Shell("SimulateCmdFromPort 2, \"BREAK 02 05\"");
    Shell("SimulateCmdToPort 2, \"a1 b2\"");
    EXPECT_EQ(driver->breaks, 1);
    EXPECT_THAT(TakeLog(), testing::ContainsRegex("iP-Queue;[0-9]+;2;0205;\noP-Queue;[0-9]+;2;A1B2;"));
    EXPECT_THAT(Shell("ShowPortTrace"), testing::ContainsRegex("to port .*A1B2\n.*to mta .*0205"));
}

TEST_F(Serial, MutatedTrafficAndServiceRequestsLeaveThePortWorking)
{
    Fuzz fuzz;
    os::sim::SerialPeer device(kPort);
    new PlainDriver(0);
    CsmMsn node;
    CsmAddr subscriber;
    CsmAddr cep;
    node.Activate();
    node.RegisterCep("/subscriber", subscriber);
    node.ResolveCepByName("/mta/serial/smpte/port2", cep);
    const auto ask = [&](std::uint32_t code, ByteSpan contents = {}) {
        node.Post({cep, subscriber, CSM_MSG_TYPE_SERIAL_MTA_SERVICE, code}, contents);
    };
    const auto drain = [&] {
        while (CsmMsg* msg = node.GetNextMsgWait(0)) {
            node.ReleaseMsg(msg);
        }
        device.Receive();
    };
    ask(SerialMtaCode::AddSubscriber);
    ask(SerialMtaCode::AttachDriver, BytesWithZero("PLAIN"));

    const std::pair<std::uint32_t, Bytes> requests[] = {
        {SerialMtaCode::Baudrate, {0x00, 0x96, 0, 0}},
        {SerialMtaCode::Parity, {0x21}},
        {SerialMtaCode::Databits, {3}},
        {SerialMtaCode::Stopbits, {2}},
        {SerialMtaCode::AttachDriver, Bytes{'P', 'L', 'A', 'I', 'N', 0}},
        {SerialMtaCode::Trep, {1, 0, 0, 0}},
        {SerialMtaCode::AddSubscriber, {}},
    };
    const Bytes traffic{0x42, 1, 2, 3, 4, 5, 6, 7};
    // What the line carries in a field or two, so that it has drained when the test looks.
    const auto shortened = [](Bytes bytes) {
        bytes.resize(std::min<std::size_t>(bytes.size(), 40));
        return bytes;
    };
    for (int round = 0; round < Fuzz::Rounds(400); ++round) {
        switch (fuzz.Below(5)) {
        case 0: {
            const auto& [code, contents] = requests[fuzz.Below(static_cast<int>(std::size(requests)))];
            ask(fuzz.OneIn(4) ? fuzz.Extreme() : code, fuzz.Mutate(contents));
            break;
        }
        case 1:
            node.Post({cep, subscriber}, shortened(fuzz.Mutate(traffic)));
            break;
        case 2:
            device.Send(shortened(fuzz.Mutate(traffic)));
            break;
        case 3:
            device.SendBreak();
            break;
        default:
            device.SendLineError(fuzz.OneIn(2) ? os::SerialCode::FramingError : os::SerialCode::Overrun);
            break;
        }
        RunFields(fuzz.Below(3));
        drain();
    }
    // Settled and set up again, the line carries both ways.
    ask(SerialMtaCode::RemoveSubscriber);
    ask(SerialMtaCode::AddSubscriber);
    ask(SerialMtaCode::Baudrate, Bytes{0x00, 0x96, 0, 0});
    ask(SerialMtaCode::Parity, Bytes{0x21});
    ask(SerialMtaCode::Databits, Bytes{3});
    ask(SerialMtaCode::Stopbits, Bytes{1});
    ask(SerialMtaCode::AttachDriver, BytesWithZero("PLAIN"));
    RunFields(30);
    drain();
    node.Post({cep, subscriber}, Bytes{9, 8});
    RunFields(5);
    EXPECT_THAT(device.Receive(), ElementsAre(9, 8));
    device.Send(Bytes{5});
    CsmMsg* heard = node.GetNextMsgWait(5);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->GetDestAddr(), subscriber);
    node.ReleaseMsg(heard);
}

}  // namespace
}  // namespace test
