/*
 * Tests the automation plugin between a simulated serial device and a host session. Blocks from
 * the serial line must come out as host messages, and host messages as blocks, with the right
 * acknowledgement on the line. The fixture brings the link up and empties both records first, so
 * that each test sees only its own traffic. Further tests cover broken blocks, repeats and loss of
 * the link, the port settings, and recovery after random or mutated input.
 */
#include "platform/kernel/clock.h"
#include "platform/sim/serial_peer.h"
#include "plugins/plugin_test.h"
#include "support/fuzz.h"

#include <numeric>
#include <random>

namespace test {
namespace {

const Bytes kAck{0x06};
const Bytes kNak{0x15};
const Bytes kInitRequest{0x02, 0x02, 0x00, 0x01, 0xFF};

// `body` is type, code and data.
Bytes Block(const Bytes& body)
{
    // The checksum makes the body and itself add up to 0 modulo 256; the start byte and the count
    // are not included. For {1, 1, 1, 5, 12} the sum is 20, so the block is 2, 5, the body and
    // 0xEC.
    return Compose(0x02, body.size(), body, -std::accumulate(body.begin(), body.end(), 0));
}

// An automation control message; each segment is given without its length.
Bytes Message(const std::vector<Bytes>& segments)
{
    // After the 15 and the number of segments, each segment follows its length in two bytes, low
    // byte first. The segment {1, 1, 1, 0} alone gives 15, 1, 4, 0, 1, 1, 1, 0.
    Bytes message = Compose(15, segments.size());
    for (const Bytes& segment : segments) {
        plugins::Append(message, Compose(segment.size(), segment.size() >> 8, segment));
    }
    return message;
}

const std::vector<Bytes> kLinkUp{Message({{1, 1, 1, 0}}), Message({{1, 3, 0}})};
const std::vector<Bytes> kLinkDown{Message({{1, 4, 0}}), Message({{1, 2, 0}})};

// These four are one switch seen from both sides. kSwitch and kSwitchForHost are the request on
// the line and at the host; kResponse is the host's answer, which differs from the request only in
// its first byte, and kReport is what the device then receives.
const Bytes kSwitch = Block({1, 1, 1, 5, 12});
const Bytes kSwitchForHost = Message({{16, 0x41, 1, 33, 1, 3, 1, 12}});
const Bytes kResponse = Message({{20, 0x41, 1, 33, 1, 3, 1, 12}});
const Bytes kReport = Block({1, 2, 1, 5, 12});

class Automation : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        line.emplace(kPort);
        line->OnReceive([this](auto bytes, bool) {
            m_received.push_back(Compose(bytes));
            ticks.push_back(os::tickGet());
            // Single bytes are acknowledgements and get no answer, or the two ends would go on
            // answering each other. An empty answer makes the device silent.
            if (bytes.size() > 1) {
                line->Send(answer);
            }
        });
        ASSERT_TRUE(host.StartSession(kSession, kAutomation, {kPort}));
        // Within these fields the frame sends its opening request, the peer acknowledges it and
        // the host hears that the link is up. The two checks also remove this traffic from the
        // records.
        RunFields(5);
        ASSERT_THAT(Received(), ElementsAre(kInitRequest));
        ASSERT_EQ(host.TakeData(kSession), kLinkUp);
    }

    void TearDown() override
    {
        // The peer goes first, so that its callback, which uses this fixture, is gone before the
        // platform is taken down.
        line.reset();
        PluginTest::TearDown();
    }

    std::vector<Bytes> Received() { return std::exchange(m_received, {}); }

    // Sends the bytes, and gives what the frame sends within the next fields.
    std::vector<Bytes> Ask(const Bytes& bytes)
    {
        line->Send(bytes);
        RunFields(25);
        return Received();
    }

    std::optional<os::sim::SerialPeer> line;
    Bytes answer = kAck;  // to every block
    std::vector<std::uint32_t> ticks;

private:
    std::vector<Bytes> m_received;
};

TEST_F(Automation, RequestsAreAcknowledgedAndReachTheHost)
{
    // Name requests give a first number and a count, and the host gets count, first and last. 46
    // names from 85 would end at 130, but 91 to 127 are left out, which gives two segments: 6 from
    // 85 to 90 and 3 from 128 to 130. A request for just those 37 gives a message without
    // segments. The final case packs two requests into one block, each after its own length, and
    // they reach the host as two segments of one message.
    const struct
    {
        Bytes body;
        std::vector<Bytes> segments;
    } cases[] = {
        {{1, 1, 1, 5, 12}, {{16, 0x41, 1, 33, 1, 3, 1, 12}}},
        {{1, 1, 0, 1, 6}, {{16, 0x41, 0, 1, 1, 2, 1, 6}}},
        {{1, 1, 16, 20, 21}, {{16, 0x41, 16, 20, 1, 1, 1, 21}}},
        {{1, 3, 3, 8, 1}, {{18, 0x41, 3, 35, 1, 2}}},
        {{1, 3, 0, 0, 0}, {{19, 0x41, 0, 1, 1, 1}}},
        {{2, 1, 85, 46, 0}, {{17, 0x82, 17, 7, 6, 85, 90}, {17, 0x82, 17, 7, 3, 128, 130}}},
        {{2, 1, 91, 37, 0}, {}},
        {{2, 3, 240, 100, 1, 1}, {{18, 0x82, 17, 9, 1, 240, 240}}},
        {Compose(2, 4, 0, 2, 5, "CAM1"sv, 9, "VTR "sv),
         {Compose(16, 0x81, 17, 7, 2, 5, 5, 4, "CAM1"sv, 9, 4, "VTR "sv)}},
        {{0, 2, 5, 1, 1, 0, 0, 7, 5, 1, 3, 0, 0, 1}, {{16, 0x41, 0, 1, 1, 1, 1, 7}, {18, 0x41, 0, 1, 1, 1}}},
    };
    for (const auto& [body, segments] : cases) {
        EXPECT_THAT(Ask(Block(body)), ElementsAre(kAck));
        EXPECT_THAT(host.TakeData(kSession), ElementsAre(Message(segments)));
    }

    Ask(Block({2, 1, 7, 255, 1}));
    EXPECT_TRUE(host.AwaitData(kSession, {15, 12}));
    // An opening request from the device on a link that is already up is acknowledged, and the
    // host hears of the link anew.
    EXPECT_THAT(Ask(kInitRequest), ElementsAre(kAck));
    EXPECT_EQ(host.TakeData(kSession), kLinkUp);
}

TEST_F(Automation, BadBlocksAreRefusedOrDroppedAndNeverReachTheHost)
{
    // Three kinds of answer are told apart. A block that is broken as a whole gets kNak, and an
    // unknown type or code gets a block that ends with the size and bytes of the refused body. A
    // sound block with impossible contents is acknowledged but dropped. The unfinished block gets
    // no answer, and the case after it shows that its bytes do not spoil the next block.
    const struct
    {
        const char* fault;
        Bytes sent;
        std::vector<Bytes> answers;
    } cases[] = {
        {"checksum", {2, 5, 1, 1, 1, 2, 3, 0xF7}, {kNak}},
        {"count too high", {2, 253}, {kNak}},
        {"count too low", {2, 1, 0, 1, 0xFF}, {kNak}},
        {"never finished", {2, 5, 1, 1}, {}},
        {"type", Block({3, 1, 9}), {Block({0, 3, 1, 2, 3, 3, 1, 9})}},
        {"code", Block({1, 0}), {Block({0, 3, 1, 2, 2, 1, 0})}},
        {"bus", Block({1, 1, 4, 0, 1}), {kAck}},
        {"sub-bus", Block({1, 1, 0, 10, 1}), {kAck}},
        {"no source", Block({1, 1, 0, 0}), {kAck}},
        {"sub-request too long", Block({0, 2, 5, 1, 1, 0, 0, 7, 9, 1, 1, 0, 0, 7}), {kAck}},
        {"sub-request too short", Block({0, 2, 3, 1, 1, 0, 5, 1, 1, 0, 0, 7}), {kAck}},
        {"name count", Block(Compose(2, 4, 0, 2, 5, "CAM1"sv)), {kAck}},
        {"name size", Block(Compose(2, 4, 2, 1, 5, "CAMERA 1"sv)), {kAck}},
    };
    for (const auto& [fault, sent, answers] : cases) {
        EXPECT_EQ(Ask(sent), answers) << fault;
        EXPECT_THAT(host.TakeData(kSession), IsEmpty()) << fault;
    }

    Shell("DisableCSCheck");
    // The right checksum would be 0xEC; with the check turned off, the 0 is accepted and the
    // switch reaches the host.
    EXPECT_THAT(Ask({2, 5, 1, 1, 1, 5, 12, 0}), ElementsAre(kAck));
    EXPECT_THAT(host.TakeData(kSession), ElementsAre(kSwitchForHost));
}

using AutomationBeforeActivation = PluginTest;

// Until the session starts the link, whole blocks get no answer, but broken ones are refused.
TEST_F(AutomationBeforeActivation, OnlyBrokenBlocksAreAnswered)
{
    os::sim::SerialPeer line(kPort);
    std::vector<Bytes> received;
    line.OnReceive([&](auto bytes, bool) { received.push_back(Compose(bytes)); });
    // The session is only requested here, not started as in the Automation fixture, so the link is
    // not yet active. The same switch is then sent twice, first whole and then with a wrong
    // checksum.
    ASSERT_EQ(host.RequestSession(kSession, kAutomation, {kPort}),
              (SessionReply{kSession, wire::HapSessionResult::Created}));

    line.Send(kSwitch);
    RunFields(25);
    EXPECT_THAT(received, IsEmpty());
    line.Send(Bytes{2, 5, 1, 1, 1, 5, 12, 0});
    RunFields(25);
    EXPECT_THAT(received, ElementsAre(kNak));
    EXPECT_THAT(host.TakeData(kSession), IsEmpty());
}

TEST_F(Automation, ResponsesBecomeReportsAndNameLists)
{
    // The first segment carries three items, of which only the source 12 becomes a report. The
    // second covers 3 to 4 and gives one report for each. Names are filled with spaces to the 4 or
    // 8 characters of their list.
    Tell(Message({{20, 0x41, 1, 33, 3, 3, 1, 12, 4, 1, 99, 2, 0},
                  {20, 0x82, 16, 1, 2, 1, 3, 4, 30, 40},
                  Compose(20, 0x41, 17, 5, 2, 7, 3, 2, "C1"sv, 9, 8, 99, "CAMERA1"sv)}),
         20);
    EXPECT_THAT(Received(), ElementsAre(kReport, Block({1, 2, 16, 3, 30}), Block({1, 2, 16, 4, 40}),
                                        Block(Compose(2, 2, 0, 1, 5, "C1  "sv)),
                                        Block(Compose(2, 2, 1, 1, 5, "CAMERA1 "sv))));

    Bytes names{20, 0x82, 17, 9, 60, 2, 1, 60};
    // An entry takes 9 bytes, a number and 8 characters. After the 4 bytes at the front, 27
    // entries make a body of 247 bytes, while 28 would make 256, more than the count byte can
    // hold. Sixty names are therefore split into 27, 27 and 6.
    std::vector<Bytes> bodies{{2, 2, 1, 27}, {2, 2, 1, 27}, {2, 2, 1, 6}};
    for (int input = 1; input <= 60; ++input) {
        plugins::Append(names, Compose(1, 'A' + input));
        plugins::Append(bodies[(input - 1) / 27], Compose(input, 'A' + input, "       "sv));
    }
    Tell(Message({names}), 20);
    EXPECT_THAT(Received(), ElementsAre(Block(bodies[0]), Block(bodies[1]), Block(bodies[2])));
}

TEST_F(Automation, ARefusedBlockIsDroppedAndAnUnansweredOneRepeated)
{
    answer = kNak;
    EXPECT_THAT(Tell(kResponse, 120), IsEmpty());
    EXPECT_THAT(Received(), ElementsAre(kReport));

    answer = {};
    ticks.clear();
    EXPECT_THAT(Tell(kResponse, 195), IsEmpty());
    RunFields(110);
    EXPECT_EQ(host.TakeData(kSession), kLinkDown);
    // Without an answer the report is sent five times, then the link counts as lost and opening
    // requests take its place. All seven come 50 ticks apart, 300 from first to last, which is why
    // the two waits together last 305 fields.
    EXPECT_THAT(Received(),
                ElementsAre(kReport, kReport, kReport, kReport, kReport, kInitRequest, kInitRequest));
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i] - ticks[i - 1], 50U);
    }

    // Once the device answers again, the next opening request restores the link without any action
    // of the host.
    answer = kAck;
    RunFields(60);
    EXPECT_EQ(host.TakeData(kSession), kLinkUp);
    EXPECT_THAT(Received(), ElementsAre(kInitRequest));
    Tell(kResponse);
    EXPECT_THAT(Received(), ElementsAre(kReport));
}

TEST_F(Automation, TheLinkWorksAgainAfterNoise)
{
    // The fixed seed gives the same noise in each run. Odd rounds send raw bytes of any value;
    // even rounds wrap values from 0 to 4 in a valid block, where they often hit a known type and
    // code.
    std::mt19937 random(1);
    for (int round = 0; round < 400; ++round) {
        // Every other burst is well framed, so that nonsense also reaches the session.
        Bytes noise(2 + random() % 30);
        std::ranges::generate(noise,
                              [&] { return static_cast<std::uint8_t>(random() % (round % 2 ? 256 : 5)); });
        line->Send(round % 2 ? noise : Block(noise));
        host.SendData(kSession, Message({Compose(20, random(), noise)}));
        RunFields(2);
    }
    // The long wait lets unfinished blocks and repeats run out and a lost link come back. What
    // arrived meanwhile is thrown away, so that the last two checks see only the switch.
    RunFields(1000);
    host.TakeData(kSession);
    Received();
    EXPECT_THAT(Ask(kSwitch), ElementsAre(kAck));
    EXPECT_THAT(host.TakeData(kSession), ElementsAre(kSwitchForHost));
}

TEST_F(Automation, TheHostSetsThePortAndRestartsTheLink)
{
    EXPECT_EQ(line->Settings().baudRate, 38400);
    // The rate takes four bytes, low byte first: 0x00, 0x4B, 0, 0 is 0x4B00, or 19200. The first
    // message stops after two of them, and the parity is still 0 after it.
    Tell({2, 0x14, 2, 1, 0, 0x00, 0x4B});
    EXPECT_EQ(line->Settings().parity, 0);
    Tell({2, 0x14, 2, 1, 0, 0x00, 0x4B, 0, 0});
    EXPECT_EQ(line->Settings().parity, 2);
    EXPECT_EQ(line->Settings().baudRate, 19200);

    Shell("UseFDHigh");
    // The setting shows in the last byte of the first link message, 1 instead of 0, once the host
    // has restarted the link.
    EXPECT_THAT(Tell(Message({{3, 1, 0}})), ElementsAre(Message({{1, 1, 1, 1}}), kLinkUp[1]));
    EXPECT_THAT(Received(), ElementsAre(kInitRequest));
}

TEST_F(Automation, MutatedBlocksAndHostMessagesLeaveTheLinkWorking)
{
    Fuzz fuzz;
    const std::vector<Bytes> bodies{{1, 1, 1, 5, 12},
                                    {1, 3, 3, 8, 1},
                                    {2, 1, 85, 46, 0},
                                    {2, 3, 240, 100, 1, 1},
                                    Compose(2, 4, 0, 2, 5, "CAM1"sv, 9, "VTR "sv),
                                    {0, 2, 5, 1, 1, 0, 0, 7, 5, 1, 3, 0, 0, 1},
                                    {2, 1, 7, 255, 1}};
    const std::vector<Bytes> fromHost{kResponse, kLinkUp[0], kLinkDown[0],
                                      Message({{20, 0x82, 17, 9, 1, 240}})};
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        const Bytes& body = bodies[fuzz.Below(static_cast<int>(bodies.size()))];
        // Half of the blocks carry a right checksum, so that their contents are read.
        Bytes block = fuzz.OneIn(2) ? Block(fuzz.Mutate(body)) : fuzz.Mutate(Block(body));
        block.resize(std::min<std::size_t>(block.size(), 64));
        line->Send(block);
        if (fuzz.OneIn(3)) {
            Bytes data = fuzz.Mutate(fromHost[fuzz.Below(static_cast<int>(fromHost.size()))]);
            data.resize(std::min<std::size_t>(data.size(), kMostHostData));
            host.SendData(kSession, data);
        }
        answer = fuzz.OneIn(4) ? fuzz.Mutate(kAck) : kAck;
        RunFields(1 + fuzz.Below(2));
    }
    // The last answer may have been a mutated one, so the device has to acknowledge properly again
    // before the link can recover.
    answer = kAck;
    RunFields(1000);
    host.TakeData(kSession);
    Received();
    EXPECT_THAT(Ask(kSwitch), ElementsAre(kAck));
    EXPECT_THAT(host.TakeData(kSession), ElementsAre(kSwitchForHost));
}

}  // namespace
}  // namespace test
