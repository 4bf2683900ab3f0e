/*
 * Runs the MPK bus supervisor against a simulated serial line, first as controller, then as
 * tributary, and finally behind the host interface. BareDriver hands received bytes straight up,
 * Device and Application note their callbacks in the global list calls, and a SerialPeer plays the
 * other end of the line. A test assigns a device, lets fields pass, and compares the frames heard
 * and the calls noted. The lists are globals, so a test that waits for an event a second time must
 * clear them first. Tick distances between frames show the poll rhythm and the time-outs.
 */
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
// The tick of each Update call, for measuring its period.
std::vector<std::uint32_t> updates;

// A line protocol with no framing of its own: each transmission is one record.
class BareDriver : public CProtocolDrv
{
public:
    explicit BareDriver(std::uint32_t portRef) : CProtocolDrv(portRef, kMpkDefaultDriver) {}

    int AddPlugIn(std::uint32_t portRef) override
    {
        // The pointer is not kept here; the new driver can be reached afterwards only through what
        // the base class constructor does with it.
        return new BareDriver(portRef) != nullptr ? kOk : kFailed;
    }
    // Passes the bytes on unchanged, so a test's frame reaches the supervisor without any
    // unwrapping.
    int RxBytes(ByteSpan bytes) override { return PortDrv()->MsgToMta(bytes); }
};

class Device : public CMpkDevice
{
public:
    // The long default uCycle keeps updates out of tests that compare the list of calls exactly.
    // pPrior decides which send queue the device's polls use.
    explicit Device(int pCycle = 3, int uCycle = 1000, std::uint8_t pPrior = 0)
    {
        deviceParam = {.pPrior = pPrior, .pCycle = pCycle, .uCycle = uCycle};
    }

    void ProcessDevMsg(const TMpkMessage& msg) override
    {
        calls.push_back(os::format("message %d", msg.command));
    }
    void ProcessTribCmd(const TMpkCommand& cmd) override
    {
        calls.push_back(os::format("command %d", cmd.command));
    }
    // Forwards a host message to the bus, so that ProcessSessionMsg shows up as a frame on the
    // line.
    void ProcessHostMsg(ByteSpan msg) override { m_supervisor->SendCtrlObjectMpkMsg(m_objId, 0, msg); }
    void Update() override
    {
        calls.push_back("update");
        updates.push_back(os::tickGet());
    }
    void InitDevice() override { calls.push_back("init"); }
    void ShowDeviceStatus() override {}
};

class Application : public CCallback
{
public:
    void SessionMsg(int, std::uint8_t code, ByteSpan, std::uint8_t flag) override
    {
        // "event 1 1" is noted when a device connects and "event 1 0" when it is lost.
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
        // Port 0 needs a protocol driver before a device is assigned to it, hence its place ahead
        // of the tests' own steps.
        new BareDriver(0);
        supervisor = CMpkSupvis::GetInstance();
    }

    // Returns the object id, counted from 0, or kFailed. A trib of 0 assigns a device that this
    // side controls; 1 makes this side the tributary.
    int Assign(std::uint32_t physAdr, std::uint8_t trib = 0, std::uint8_t port = 0)
    {
        return supervisor->AssignDevice(1, "panel", physAdr, port, trib, &application,
                                        std::make_unique<Device>());
    }

    // A controller's device that acknowledges whatever it is sent. Each frame is heard with its tick.
    int AssignAnswering(os::sim::SerialPeer& line, int pCycle, int uCycle, std::uint8_t pPrior = 0)
    {
        line.OnReceive([&](ByteSpan frame, bool) {
            heard.push_back({os::tickGet(), Bytes(frame.begin(), frame.end())});
            if (answering) {
                line.Send(Bytes{4, 0});
            }
        });
        const int objId = supervisor->AssignDevice(1, "panel", 0x12345, 0, 0, &application,
                                                   std::make_unique<Device>(pCycle, uCycle, pPrior));
        // Waits for the connection for at most 20 fields. An "event 1 1" left over in calls would
        // end the wait at once.
        RunUntil([] { return std::ranges::count(calls, "event 1 1") > 0; }, 20);
        return objId;
    }

    // The ticks between the frames of `size` heard since `from`.
    std::vector<std::uint32_t> Spacing(std::size_t size, std::size_t from = 0) const
    {
        std::vector<std::uint32_t> ticks;
        for (std::size_t index = from; index < heard.size(); ++index) {
            if (heard[index].second.size() == size) {
                ticks.push_back(heard[index].first);
            }
        }
        std::vector<std::uint32_t> spacing;
        for (std::size_t index = 1; index < ticks.size(); ++index) {
            spacing.push_back(ticks[index] - ticks[index - 1]);
        }
        return spacing;
    }

    CMpkSupvis* supervisor = nullptr;
    Application application;
    std::vector<std::pair<std::uint32_t, Bytes>> heard;
    bool answering = true;
};

// The checksum brings the byte sum to 0 modulo 256: 5 + 2 + 1 = 8, so 0xF8 follows. The length
// byte counts the payload and the checksum. In a tributary frame the leading 2 stays out of the
// sum, the second byte is replaced by the address and the last by the checksum: 3 + 0xFD = 0x100.
// The two-byte frame passes unchanged.
TEST(MpkFrames, CarryTheirChecksum)
{
    EXPECT_THAT(MpkResetFrame(5), ElementsAre(5, 2, 1, 0xF8));
    EXPECT_THAT(MpkAssignAddressFrame(0x12345, 3), ElementsAre(0xFF, 7, 0, 0, 1, 0x23, 0x45, 3, 0x8E));
    EXPECT_THAT(MpkInitResponseFrame(3), ElementsAre(3, 6, 4, 1, 0, 0, 0, 0xF2));
    EXPECT_THAT(MpkControllerFrame(5, Bytes{7}), ElementsAre(5, 2, 7, 0xF2));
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
    // The nine-byte frames are address offers and the two-byte one is a poll, so the offer returns
    // after 201 ticks. The device hears nothing of this, not even InitDevice, until something
    // answers.
    EXPECT_THAT(frames,
                ElementsAre(std::pair(start, 9), std::pair(start + 101, 2), std::pair(start + 201, 9)));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Mpk, AControllerConnectsPollsAndLosesADevice)
{
    os::sim::SerialPeer line(1);
    CMD_PROCESSING_TOUT = 2;
    // Answer n is sent for frame n. The first connects the device and the second delivers message
    // 9; when the list is used up the silence loses the device, which gives the closing "event 1
    // 0".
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

    // The length byte claims 5, but only one payload byte follows, so the frame is refused before
    // it is queued.
    EXPECT_EQ(supervisor->SendCtrlObjectMpkMsg(objId, 0, Bytes{0, 5, 7}), kFailed);
    // A queued frame holds 20 bytes.
    Bytes longest(19, 7);
    // 19 bytes with a length of 18 (17 payload bytes and the checksum) make exactly 20 once the
    // checksum is added. One byte more makes 21 and is refused.
    longest[1] = 18;
    EXPECT_EQ(supervisor->SendCtrlObjectMpkMsg(objId, 0, longest), kOk);
    longest.push_back(7);
    longest[1] = 19;
    EXPECT_EQ(supervisor->SendCtrlObjectMpkMsg(objId, 0, longest), kFailed);
    RunFields(20);
    supervisor->ProcessSessionMsg(objId, Bytes{0, 3, 7, 8});
    RunFields(3);
    // The checksum is added on the way out: 3 + 7 + 8 = 0x12, hence 0xEE.
    EXPECT_THAT(heard.back(), ElementsAre(0, 3, 7, 8, 0xEE));

    // The last argument must match the mode of the assignment; as a tributary, this device is
    // unknown.
    EXPECT_EQ(supervisor->DeassignDevice(1, 0x12345, 1), kFailed);
    EXPECT_EQ(supervisor->DeassignDevice(1, 0x12345, 0), kOk);
    EXPECT_EQ(SmpteCep::GetNumActiveCeps(), 0U);
    EXPECT_EQ(CMpkSupvis::DelInstance(), kOk);
}

TEST_F(Mpk, ATributaryTakesItsAddressAndLosesItInSilence)
{
    os::sim::SerialPeer line(1);
    // A tributary device is refused until its port has been switched to tributary mode.
    EXPECT_EQ(Assign(0x12345, 1), kFailed);
    supervisor->SetTributaryMode(0, 1, nullptr);
    const int objId = Assign(0x12345, 1);
    // The first two frames concern another physical address and the bus address given to it, and
    // cause no call. The last two give this device address 3 and reset it, which are its commands
    // 0 and 1.
    for (const Bytes& frame : {MpkAssignAddressFrame(0x999, 2), MpkResetFrame(2),
                               MpkAssignAddressFrame(0x12345, 3), MpkResetFrame(3)}) {
        line.Send(frame);
        RunFields(2);
    }
    supervisor->SendTribObjectMpkMsg(objId, Bytes{2, 0, 7, 0});
    // By the end of this run the controller has been silent for about 147 fields and the device is
    // still connected; ten fields later it is lost.
    RunFields(145);
    EXPECT_THAT(line.Receive(), ElementsAre(2, 3, 7, 0xF6));
    EXPECT_THAT(calls, ElementsAre("init", "command 0", "event 1 1", "command 1"));
    RunFields(10);
    EXPECT_EQ(calls.back(), "event 1 0");
}

TEST_F(Mpk, AConnectedDeviceIsPolledAndUpdatedInItsOwnRhythm)
{
    os::sim::SerialPeer line(1);
    AssignAnswering(line, 3, 3);
    // Marks where the connected phase begins, so that frames from the connecting do not enter the
    // distances.
    const std::size_t connected = heard.size();
    updates.clear();
    RunFields(40);
    EXPECT_THAT(Spacing(2, connected), testing::Each(3));
    EXPECT_GE(Spacing(2, connected).size(), 10U);
    ASSERT_GE(updates.size(), 8U);
    for (std::size_t index = 1; index < updates.size(); ++index) {
        // An update cycle of 3 means a call every 4 ticks, whereas a poll cycle of 3 means a poll
        // every 3.
        EXPECT_EQ(updates[index] - updates[index - 1], 4U);
    }
}

// Acknowledgements that come after their command had timed out lengthen the time-out, by a tick for every
// six of them, up to three ticks more; a long enough run of timely answers forgets the late ones.
TEST_F(Mpk, LateAcknowledgementsLengthenTheCommandTimeout)
{
    struct Case
    {
        int lateAcks;
        int timelyAnswers;
        int moreLateAcks;
        std::uint32_t timeout;
    };
    // Six late answers add a tick, and 18 reach the limit of 5, which 30 do not exceed. In the
    // last two cases the timely answer inside late() counts as well: after 1 + 10 timely ones the
    // five late are remembered and one more makes six, while 1 + 11 wipe them out, so the time-out
    // stays at 2.
    for (const Case& c : {Case{0, 0, 0, 2}, Case{5, 0, 0, 2}, Case{6, 0, 0, 3}, Case{12, 0, 0, 4},
                          Case{18, 0, 0, 5}, Case{30, 0, 0, 5}, Case{5, 10, 1, 3}, Case{5, 11, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.lateAcks << " late, " << c.timelyAnswers << " timely");
        os::sim::SerialPeer line(1);
        CMD_PROCESSING_TOUT = 0;
        heard.clear();
        // The line has to acknowledge for the device to connect. After that it falls silent, and
        // answers come only from the answer lambda, at moments the test picks.
        answering = true;
        // Cycles of 1000 keep polls and updates from mixing with the commands being timed.
        const int objId = AssignAnswering(line, 1000, 1000);
        answering = false;
        std::uint32_t timeout = 2;
        // Becomes four bytes with its checksum, the size that Spacing looks for below.
        const auto command = [&] { supervisor->SendCtrlObjectMpkMsg(objId, 0, Bytes{0, 2, 7}); };
        const auto answer = [&] {
            supervisor->ProcessCtrlMpkMsg(0, TMpkMessage{.control = MpkControl::Ack});
            RunFields(1);
        };
        // Each late one is followed by a timely one, which keeps the device connected.
        const auto late = [&](int count) {
            for (int round = 0; round < count; ++round) {
                command();
                // One field beyond the current time-out, so the answer that follows is late. For
                // this the local timeout has to grow in step with the supervisor's.
                RunFields(static_cast<int>(timeout) + 1);
                answer();
                command();
                answer();
                if (round % 6 == 5 && timeout < 5) {
                    ++timeout;
                }
            }
        };
        late(c.lateAcks);
        for (int round = 0; round < c.timelyAnswers; ++round) {
            command();
            answer();
        }
        late(c.moreLateAcks);

        // What comes after the time-out is no answer, and reaches no device.
        command();
        RunFields(static_cast<int>(timeout) + 1);
        supervisor->ProcessCtrlMpkMsg(0, TMpkMessage{.control = MpkControl::Message, .command = 9});
        RunFields(1);
        EXPECT_THAT(calls, testing::Not(testing::Contains("message 9")));
        command();
        answer();

        const std::size_t from = heard.size();
        // The second command cannot leave until the first has been answered or has timed out. As
        // nothing answers, the distance between the two frames is the time-out itself.
        command();
        command();
        RunFields(12);
        ASSERT_THAT(Spacing(4, from), testing::SizeIs(1));
        EXPECT_EQ(Spacing(4, from).front(), c.timeout);
        EXPECT_EQ(supervisor->DeassignDevice(1, 0x12345, 0), kOk);
        // Without this the next case would take the old "event 1 1" for its own connection.
        calls.clear();
    }
}

TEST_F(Mpk, AFullSendQueueDropsItsTenOldestFramesAndSlowsThePolls)
{
    os::sim::SerialPeer line(1);
    // Its polls go through the other queue.
    const int objId = AssignAnswering(line, 3, 1000, 1);
    const std::size_t from = heard.size();
    // Empties the log, so that the message looked for below comes from the burst.
    TakeLog();
    {
        // Holds off the other tasks, so nothing drains the queue while the 141 frames go in. The
        // calls return kOk even when an older frame is dropped to make room.
        const TaskLockGuard burst;
        for (std::uint8_t number = 0; number <= 140; ++number) {
            EXPECT_EQ(supervisor->SendCtrlObjectMpkMsg(objId, 0, Bytes{0, 3, 7, number}), kOk);
        }
    }
    EXPECT_THAT(TakeLog(), HasSubstr("MPK: sendQueue 0 port 0 full"));
    const auto numbers = [&] {
        Bytes sent;
        for (std::size_t index = from; index < heard.size(); ++index) {
            if (heard[index].second.size() == 5) {
                sent.push_back(heard[index].second[3]);
            }
        }
        return sent;
    };
    // 141 frames less the ten dropped leaves 131, whichever ten they were.
    ASSERT_TRUE(RunUntil([&] { return numbers().size() == 131; }, 2000));

    // The first frame left at once unless a poll was still waiting for its answer.
    Bytes expected;
    // If frame 0 had already left, the ten oldest in the queue were 1 to 10 and sending resumes at
    // 11; otherwise 0 to 9 were dropped and it starts at 10.
    if (numbers().front() == 0) {
        expected.push_back(0);
    }
    for (int number = expected.empty() ? 10 : 11; number <= 140; ++number) {
        expected.push_back(static_cast<std::uint8_t>(number));
    }
    EXPECT_EQ(numbers(), expected);

    RunFields(5);
    const std::size_t drained = heard.size();
    RunFields(40);
    // The poll cycle was set to 3 and has become 4 since the queue overflowed.
    EXPECT_THAT(Spacing(2, drained), testing::Each(4));
    EXPECT_GE(Spacing(2, drained).size(), 8U);
}

TEST_F(Mpk, TablesAndRingsRefuseWhatDoesNotFit)
{
    supervisor->SetTributaryMode(0, 1, nullptr);
    // Physical address 0 and port 10 are both refused.
    EXPECT_EQ(Assign(0, 1), kFailed);
    EXPECT_EQ(Assign(1, 0, 10), kFailed);
    for (int objId = 0; objId <= 32; ++objId) {
        // The table holds 32 devices, ids 0 to 31, and the 33rd is turned away.
        EXPECT_EQ(Assign(objId + 1, 1), objId < 32 ? objId : kFailed);
    }
    {
        // With the tasks held off, the ring of session messages fills at nine. The tenth is
        // refused, and after the release just those nine reach the application.
        const TaskLockGuard burst;
        for (std::uint8_t code = 0; code < 10; ++code) {
            EXPECT_EQ(supervisor->SendObjectSessionMsg(0, code, {}, 0), code < 9 ? kOk : kFailed);
        }
    }
    RunFields(1);
    EXPECT_EQ(calls.size(), 9U);
    // Takes away the devices, all of them assigned under application 1, before KillPort is tried
    // on port 0.
    EXPECT_EQ(supervisor->KillApplication(1), kOk);
    EXPECT_EQ(supervisor->KillPort(0), kFailed);
}

// One of `valid`, mutated, and no longer than a line carries in a few fields: a frame holds 32 bytes at most.
Bytes Frame(Fuzz& fuzz, const std::vector<Bytes>& valid)
{
    Bytes frame = fuzz.Mutate(valid[fuzz.Below(static_cast<int>(valid.size()))]);
    // Only ever shortens. The limit lies above the 32 bytes of a frame, so overlong input still
    // occurs.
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
    // While mutating, about a quarter of the frames get no answer. Afterwards clean chooses the
    // next sound answer, and 2 means silence.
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
    // Silence first, so that the device is surely lost whatever the mutations did. Setting clean
    // back to 0 then lets two sound answers through, and the connection event must be a new one.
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
    // Other calls may be mixed in, since the state left by the mutated frames is not known; only
    // these two are required.
    EXPECT_THAT(calls, testing::IsSupersetOf({"command 0", "command 1"}));
}

// SlotTeller replies through this pointer, so it must be set before a session delivers data.
CMpkAppIfc* interface = nullptr;

// Answers the host with the slot through which its session came.
class SlotTeller : public CMpkAppObj
{
public:
    void MsgFromHost(std::uint8_t cepSlot, ByteSpan) override
    {
        interface->MessageToHost(this, BytesOf(cepSlot));
    }
    // The prototype only serves to make instances. DelInstance deletes its own object, which
    // therefore has to come from here and never be the static prototype.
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
    // One session over two slots. The descriptor ties "/mpk/b" to "/app/mpk/b", which is
    // registered as slot 1, so the reply is the byte 1.
    interface = new CMpkAppIfc(&prototype, 1, 2);
    interface->SetBasicCep(0, "/app/mpk/a", 0);
    interface->SetBasicCep(1, "/app/mpk/b", 0);

    ASSERT_TRUE(host.StartSession(4, "/mpk/b", {}));
    host.SendData(4, {0});
    EXPECT_EQ(host.AwaitData(4), Bytes{1});
    // The single session is taken by number 4, so number 5 is refused until 4 has been terminated.
    EXPECT_FALSE(host.StartSession(5, "/mpk/b", {}));
    ASSERT_TRUE(host.Terminate(4));
    EXPECT_TRUE(host.StartSession(5, "/mpk/b", {}));
}

TEST_F(MpkInterface, WithoutSessionsNothingGoesToTheHost)
{
    Boot();
    static SlotTeller prototype;
    // Room for no session at all: registering the slot still works, but a message to the host
    // finds no instance, is logged, and must not leave a pool message in use.
    CMpkAppIfc empty(&prototype, 0, 1);
    EXPECT_EQ(empty.SetBasicCep(0, "/app/mpk/none", 0), kOk);
    TakeLog();
    EXPECT_EQ(empty.MessageToHost(CSM_MSG_TYPE_BINARY_DATA, nullptr, 0, Bytes{1}), kFailed);
    EXPECT_THAT(TakeLog(), HasSubstr("can not find instance"));
    EXPECT_EQ(NumOfMsgsInUse(), 0);
}

}  // namespace
}  // namespace test
