#include "platform/sim/serial_peer.h"
#include "plugins/plugin_test.h"
#include "support/fuzz.h"

namespace test {
namespace {

constexpr int kPollPeriod = 120;
constexpr std::uint8_t kAllNames = 0xBE;
constexpr std::uint8_t kPoll = 0xBF;

Bytes Frame(int output, std::string_view name)
{
    return Compose(0x95, output, name);
}

Bytes Name(int output, std::string_view name)
{
    return Compose(3, output, 0, name);
}

class Router : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        line.emplace(kPort);
        ASSERT_TRUE(host.StartSession(kSession, kRouter, {kPort}));
    }

    void TearDown() override
    {
        line.reset();
        PluginTest::TearDown();
    }

    std::vector<Bytes> Names(const Bytes& bytes)
    {
        line->Send(bytes);
        RunFields(10);
        return host.TakeData(kSession);
    }

    Bytes TwoPolls()
    {
        RunFields(2 * kPollPeriod);
        return line->Receive();
    }

    std::optional<os::sim::SerialPeer> line;
};

// One delivery (the line's 16-byte receive buffer) gives at most one frame; a frame may span two
// deliveries that follow each other, and takes the bytes it lacks from the front of the next one, whatever
// they are. Nothing of a delivery reaches the next.
TEST_F(Router, EachDeliveryGivesOneFrameAndKeepsNothingForTheNext)
{
    EXPECT_THAT(Names(Compose('x', Frame(1, "CAM1"), Frame(0x95, "VTR2"))), ElementsAre(Name(1, "CAM1")));
    EXPECT_THAT(Names(Frame(3, "EXT3")), ElementsAre(Name(3, "EXT3")));

    line->Send(Bytes{0x95, 4, 'A'});
    RunFields(1);
    EXPECT_THAT(Names({'B', 'C', 'D'}), ElementsAre(Name(4, "ABCD")));

    line->Send(Bytes{0x95, 5, 'A'});
    RunFields(1);
    EXPECT_THAT(Names(Frame(6, "GHIJ")), ElementsAre(Compose(3, 5, 0, 'A', 0x95, 6, 'G')));
    EXPECT_THAT(Names(Frame(2, "CAM2")), ElementsAre(Name(2, "CAM2")));
    EXPECT_THAT(Shell("ErrorCount"), HasSubstr(" 0 errors occured"));
}

// A frame that breaks off is given up after two ticks without a byte: what comes later names no input with
// its first half.
TEST_F(Router, AFrameThatBreaksOffIsDropped)
{
    EXPECT_THAT(Names({0x95, 4, 'A'}), IsEmpty());
    EXPECT_THAT(Names({'B', 'C', 'D'}), IsEmpty());
    EXPECT_THAT(Names(Frame(6, "GHIJ")), ElementsAre(Name(6, "GHIJ")));

    EXPECT_THAT(Names({0x95, 5, 'A'}), IsEmpty());
    EXPECT_THAT(Names(Frame(7, "KLMN")), ElementsAre(Name(7, "KLMN")));
}

TEST_F(Router, AfterNoiseTheDriverFindsTheFramesAgain)
{
    Names(Frame(1, "CAM1"));
    EXPECT_THAT(Names(Bytes(30, 0x55)), IsEmpty());
    EXPECT_THAT(Shell("ErrorCount"), HasSubstr(" 1 errors occured"));
    EXPECT_THAT(Names(Frame(2, "CAM2")), ElementsAre(Name(2, "CAM2")));
}

TEST_F(Router, AllNamesAreAskedForOnceForEachReason)
{
    Bytes first;
    RunUntil([&] { return !(first = line->Receive()).empty(); }, 1400 + kPollPeriod);
    EXPECT_THAT(first, ElementsAre(kAllNames));
    EXPECT_THAT(TwoPolls(), ElementsAre(kPoll, kPoll));

    const struct
    {
        Bytes request;
        std::uint8_t next;
    } cases[] = {{{3, 2}, kAllNames}, {{2, kPort}, kAllNames},  {{2, 2}, kAllNames}, {{3, 1}, kPoll},
                 {{3}, kPoll},        {{9, 3, 0, 1}, kAllNames}};
    for (const auto& [request, next] : cases) {
        host.SendData(kSession, request);
        EXPECT_THAT(TwoPolls(), ElementsAre(next, kPoll));
    }

    ASSERT_TRUE(host.Deactivate(kSession));
    EXPECT_THAT(TwoPolls(), IsEmpty());
}

TEST_F(Router, ItsOptionSwitchesTheParity)
{
    EXPECT_EQ(line->Settings().baudRate, 38400);
    EXPECT_EQ(line->Settings().parity, 2);
    EXPECT_THAT(Tell({9, 5, 0, 0, 0, 0}), ElementsAre(Bytes{9, 5, 0, 0, 0, 0}));
    EXPECT_EQ(line->Settings().parity, 0);
    Tell({9, 3, 0, 1});
    EXPECT_EQ(line->Settings().parity, 2);
    EXPECT_THAT(line->Receive(), IsEmpty());
    EXPECT_THAT(Names(Frame(1, "CAM1")), ElementsAre(Name(1, "CAM1")));

    // The port closes and opens again for a new parity: a frame cut there is not finished by the next.
    EXPECT_THAT(Names({0x95, 5, 'A'}), IsEmpty());
    Tell({9, 3, 0, 0});
    EXPECT_EQ(line->Settings().parity, 0);
    EXPECT_THAT(Names(Frame(6, "GHIJ")), ElementsAre(Name(6, "GHIJ")));
}

TEST_F(Router, TheTestGeneratorNames240Outputs)
{
    Shell("TestXbar");
    const std::vector<Bytes> names = Names({});
    ASSERT_EQ(names.size(), 240U);
    EXPECT_EQ(names.back(), Name(239, "vwxy"));
}

TEST_F(Router, MutatedFramesAndHostRequestsLeaveTheNamesComing)
{
    Fuzz fuzz;
    const std::vector<Bytes> frames{Frame(1, "CAM1"), Compose(Frame(0x95, "VTR2"), Frame(3, "EXT3")),
                                    {0x95, 4, 'A'},   {'B', 'C', 'D'},
                                    {kPoll},          {kAllNames}};
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        Bytes bytes = fuzz.Mutate(frames[fuzz.Below(static_cast<int>(frames.size()))]);
        bytes.resize(std::min<std::size_t>(bytes.size(), 64));
        line->Send(bytes);
        if (fuzz.OneIn(4)) {
            Bytes data = fuzz.Mutate(Bytes{9, 3, 0, 1});
            data.resize(std::min<std::size_t>(data.size(), kMostHostData));
            host.SendData(kSession, data);
        }
        RunFields(1 + fuzz.Below(3));
    }
    RunFields(100);
    host.TakeData(kSession);
    line->Receive();
    // Stray bytes pile up until the buffer overflows, and a stray start byte can take a frame apart; within
    // two buffers' worth the frames come through again.
    std::vector<Bytes> names;
    for (int frame = 0; frame < 12; ++frame) {
        const std::vector<Bytes> more = Names(Frame(2, "CAM2"));
        names.insert(names.end(), more.begin(), more.end());
    }
    EXPECT_THAT(names, Contains(Name(2, "CAM2")));
}

}  // namespace
}  // namespace test
