#include "framework/csm/csm_pool.h"
#include "framework/modules/module_descriptor.h"
#include "framework/mpk/mpk_app_ifc.h"
#include "framework/mpk/mpk_supvis.h"
#include "framework/serial/port_drv.h"
#include "framework/serial/protocol_drv.h"
#include "framework/serial/smpte_cep.h"
#include "platform/sim/serial_peer.h"
#include "support/framework/framework_test.h"
#include "support/fuzz.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using namespace rse;
using testing::ElementsAre;
using testing::HasSubstr;

// What the devices and their application have been told, in order.
std::vector<std::string> calls;

// A line protocol with no framing of its own: each transmission is one record.
class BareDriver : public CProtocolDrv
{
public:
    explicit BareDriver(std::uint32_t portRef) : CProtocolDrv(portRef, kMpkDefaultDriver) {}

    int AddPlugIn(std::uint32_t portRef) override
    {
        return new BareDriver(portRef) != nullptr ? kOk : kFailed;
    }
    int RxBytes(ByteSpan bytes) override { return PortDrv()->MsgToMta(bytes); }
};

class Device : public CMpkDevice
{
public:
    Device() { deviceParam = {.pCycle = 3, .uCycle = 1000}; }

    void ProcessDevMsg(const TMpkMessage& msg) override
    {
        calls.push_back(os::format("message %d", msg.command));
    }
    void ProcessTribCmd(const TMpkCommand& cmd) override
    {
        calls.push_back(os::format("command %d", cmd.command));
    }
    void ProcessHostMsg(ByteSpan msg) override { m_supervisor->SendCtrlObjectMpkMsg(m_objId, 0, msg); }
    void Update() override { calls.push_back("update"); }
    void InitDevice() override { calls.push_back("init"); }
    void ShowDeviceStatus() override {}
};

class Application : public CCallback
{
public:
    void SessionMsg(int, std::uint8_t code, ByteSpan, std::uint8_t flag) override
    {
        calls.push_back(os::format("event %d %d", code, flag));
    }

    void ShowStatus() override {}
};

class Mpk : public FrameworkTest
{
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        StartFramework();
        new BareDriver(0);
        supervisor = CMpkSupvis::GetInstance();
    }

    int Assign(std::uint32_t physAdr, std::uint8_t trib = 0, std::uint8_t port = 0)
    {
        return supervisor->AssignDevice(1, "panel", physAdr, port, trib, &application,
                                        std::make_unique<Device>());
    }

    CMpkSupvis* supervisor = nullptr;
    Application application;
};

TEST(MpkFrames, CarryTheirChecksum)
{
    EXPECT_THAT(MpkResetFrame(5), ElementsAre(5, 2, 1, 0xF8));
    EXPECT_THAT(MpkAssignAddressFrame(0x12345, 3), ElementsAre(0xFF, 7, 0, 0, 1, 0x23, 0x45, 3, 0x8E));
    EXPECT_THAT(MpkInitResponseFrame(3), ElementsAre(3, 6, 4, 1, 0, 0, 0, 0xF2));
    EXPECT_THAT(MpkTributaryFrame(3, Bytes{2, 0, 0}), ElementsAre(2, 3, 0xFD));
    EXPECT_THAT(MpkTributaryFrame(3, Bytes{4, 9}), ElementsAre(4, 9));
}

TEST_F(Mpk, ASilentDeviceIsOfferedItsAddressAndPolledInBetween)
{
    os::sim::SerialPeer line(1);
    std::vector<std::pair<std::uint32_t, std::size_t>> frames;
    line.OnReceive([&](ByteSpan frame, bool) { frames.emplace_back(os::tickGet(), frame.size()); });
    ASSERT_EQ(Assign(0x12345), 0);
    RunFields(220);
    ASSERT_EQ(frames.size(), 3U);
    const std::uint32_t start = frames[0].first;
    EXPECT_THAT(frames,
                ElementsAre(std::pair(start, 9), std::pair(start + 101, 2), std::pair(start + 201, 9)));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Mpk, AControllerConnectsPollsAndLosesADevice)
{
    os::sim::SerialPeer line(1);
    CMD_PROCESSING_TOUT = 2;
    std::vector<Bytes> answers{{4, 0}, {2, 0, 1, 9, 0x55}, {2, 0, 0, 3}, {5, 0}};
    std::vector<Bytes> heard;
    line.OnReceive([&](ByteSpan frame, bool) {
        if (heard.size() < answers.size()) {
            line.Send(answers[heard.size()]);
        }
        heard.emplace_back(frame.begin(), frame.end());
    });
    const int objId = Assign(0x12345);
    RunFields(80);
    EXPECT_THAT(calls, ElementsAre("init", "event 1 1", "message 9", "init", "event 1 0"));
    EXPECT_THAT(heard.at(1), ElementsAre(0, 0xFF));

    EXPECT_EQ(supervisor->SendCtrlObjectMpkMsg(objId, 0, Bytes{0, 5, 7}), kFailed);
    supervisor->ProcessSessionMsg(objId, Bytes{0, 3, 7, 8});
    RunFields(3);
    EXPECT_THAT(heard.back(), ElementsAre(0, 3, 7, 8, 0xEE));

    EXPECT_EQ(supervisor->DeassignDevice(1, 0x12345, 1), kFailed);
    EXPECT_EQ(supervisor->DeassignDevice(1, 0x12345, 0), kOk);
    EXPECT_EQ(SmpteCep::GetNumActiveCeps(), 0U);
    EXPECT_EQ(CMpkSupvis::DelInstance(), kOk);
}

TEST_F(Mpk, ATributaryTakesItsAddressAndLosesItInSilence)
{
    os::sim::SerialPeer line(1);
    EXPECT_EQ(Assign(0x12345, 1), kFailed);
    supervisor->SetTributaryMode(0, 1, nullptr);
    const int objId = Assign(0x12345, 1);
    for (const Bytes& frame : {MpkAssignAddressFrame(0x999, 2), MpkResetFrame(2),
                               MpkAssignAddressFrame(0x12345, 3), MpkResetFrame(3)}) {
        line.Send(frame);
        RunFields(2);
    }
    supervisor->SendTribObjectMpkMsg(objId, Bytes{2, 0, 7, 0});
    RunFields(145);
    EXPECT_THAT(line.Receive(), ElementsAre(2, 3, 7, 0xF6));
    EXPECT_THAT(calls, ElementsAre("init", "command 0", "event 1 1", "command 1"));
    RunFields(10);
    EXPECT_EQ(calls.back(), "event 1 0");
}

TEST_F(Mpk, TablesAndRingsRefuseWhatDoesNotFit)
{
    supervisor->SetTributaryMode(0, 1, nullptr);
    EXPECT_EQ(Assign(0, 1), kFailed);
    EXPECT_EQ(Assign(1, 0, 10), kFailed);
    for (int objId = 0; objId <= 32; ++objId) {
        EXPECT_EQ(Assign(objId + 1, 1), objId < 32 ? objId : kFailed);
    }
    {
        const TaskLockGuard burst;
        for (std::uint8_t code = 0; code < 10; ++code) {
            EXPECT_EQ(supervisor->SendObjectSessionMsg(0, code, {}, 0), code < 9 ? kOk : kFailed);
        }
    }
    RunFields(1);
    EXPECT_EQ(calls.size(), 9U);
    EXPECT_EQ(supervisor->KillApplication(1), kOk);
    EXPECT_EQ(supervisor->KillPort(0), kFailed);
}

// One of `valid`, mutated, and no longer than a line carries in a few fields: a frame holds 32 bytes at most.
Bytes Frame(Fuzz& fuzz, const std::vector<Bytes>& valid)
{
    Bytes frame = fuzz.Mutate(valid[fuzz.Below(static_cast<int>(valid.size()))]);
    frame.resize(std::min<std::size_t>(frame.size(), 48));
    return frame;
}

TEST_F(Mpk, MutatedFramesFromADeviceOrAControllerLeaveTheBusWorking)
{
    Fuzz fuzz;
    os::sim::SerialPeer line(1);
    CMD_PROCESSING_TOUT = 2;
    const std::vector<Bytes> answers{{4, 0}, {2, 0, 1, 9, 0x55}, {2, 0, 0, 3}, {5, 0}};
    bool mutating = true;
    std::size_t clean = 0;
    line.OnReceive([&](ByteSpan, bool) {
        if (mutating) {
            if (!fuzz.OneIn(4)) {
                line.Send(Frame(fuzz, answers));
            }
        } else if (clean < 2) {
            line.Send(answers[clean++]);
        }
    });
    const int objId = Assign(0x12345);
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        if (fuzz.OneIn(10)) {
            supervisor->ProcessSessionMsg(objId, fuzz.Mutate(Bytes{0, 3, 7, 8}));
        }
        if (fuzz.OneIn(20)) {
            line.SendBreak();
        }
        RunFields(1);
    }
    // Silence loses the device; a sound answer finds it again.
    mutating = false;
    clean = 2;
    RunFields(100);
    calls.clear();
    clean = 0;
    EXPECT_TRUE(RunUntil([] { return std::ranges::count(calls, "event 1 1") > 0; }, 400));
    EXPECT_EQ(supervisor->DeassignDevice(1, 0x12345, 0), kOk);

    // As a tributary, frames of every kind from the controller.
    supervisor->SetTributaryMode(0, 1, nullptr);
    EXPECT_GE(Assign(0x12345, 1), 0);
    const std::vector<Bytes> frames{MpkAssignAddressFrame(0x12345, 3),
                                    MpkResetFrame(3),
                                    MpkTributaryFrame(3, Bytes{2, 0, 7, 0}),
                                    {3, 0xFF},
                                    MpkInitResponseFrame(3)};
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        line.Send(Frame(fuzz, frames));
        RunFields(fuzz.Below(3));
    }
    // Whether or not a mutation had connected it, the device takes its address and its reset.
    RunFields(50);
    calls.clear();
    for (const Bytes& frame : {MpkAssignAddressFrame(0x12345, 3), MpkResetFrame(3)}) {
        line.Send(frame);
        RunFields(2);
    }
    EXPECT_THAT(calls, testing::IsSupersetOf({"command 0", "command 1"}));
}

CMpkAppIfc* interface = nullptr;

// Answers the host with the slot through which its session came.
class SlotTeller : public CMpkAppObj
{
public:
    void MsgFromHost(std::uint8_t cepSlot, ByteSpan) override
    {
        interface->MessageToHost(this, BytesOf(cepSlot));
    }
    CMpkAppObj* GetInstance() override { return new SlotTeller; }
    void DelInstance() override { delete this; }
    void Activate() override {}
    void Deactivate() override {}
};

using MpkInterface = FrameworkTest;

TEST_F(MpkInterface, EachSlotMakesItsOwnSessions)
{
    WriteFile("/flash/appli/mpk.1", RSE_MODULE_MARKER "/mpk/b#p#/app/mpk/b#v#d##");
    Boot();

    // Any module of that name will do: the test itself takes the place of its start routine.
    Install(SAMPLE_PLUGIN, "/ramdisk/mpk.1");
    ASSERT_NE(os::ld(0, true, "/ramdisk/mpk.1"), nullptr);
    static SlotTeller prototype;
    interface = new CMpkAppIfc(&prototype, 1, 2);
    interface->SetBasicCep(0, "/app/mpk/a", 0);
    interface->SetBasicCep(1, "/app/mpk/b", 0);

    ASSERT_TRUE(host.StartSession(4, "/mpk/b", {}));
    host.SendData(4, {0});
    EXPECT_EQ(host.AwaitData(4), Bytes{1});
    EXPECT_FALSE(host.StartSession(5, "/mpk/b", {}));
    ASSERT_TRUE(host.Terminate(4));
    EXPECT_TRUE(host.StartSession(5, "/mpk/b", {}));
}

TEST_F(MpkInterface, WithoutSessionsNothingGoesToTheHost)
{
    Boot();
    static SlotTeller prototype;
    CMpkAppIfc empty(&prototype, 0, 1);
    EXPECT_EQ(empty.SetBasicCep(0, "/app/mpk/none", 0), kOk);
    TakeLog();
    EXPECT_EQ(empty.MessageToHost(CSM_MSG_TYPE_BINARY_DATA, nullptr, 0, Bytes{1}), kFailed);
    EXPECT_THAT(TakeLog(), HasSubstr("can not find instance"));
    EXPECT_EQ(NumOfMsgsInUse(), 0);
}

}  // namespace
}  // namespace test
