/*
 * Drives the two video server dialects from both ends: the scripted host sends session messages,
 * ScriptedServer answers on the serial line, and the tests compare what the server was sent with
 * what the host heard. Connect has to come first in a test on the simulated line, since it joins
 * server and line and opens the session. Effect then sends one host message, returns the server's
 * commands and leaves the host's side in heard. Tests steer the machine by changing the server's
 * public fields while it runs. The last fixture swaps the simulated line for a terminal and the
 * real clock.
 */
#include "framework/csm/csm_msn.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/sim/serial_peer.h"
#include "plugins/plugin_test.h"
#include "plugins/scripted_server.h"
#include "support/frame_process.h"
#include "support/fuzz.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>

namespace test {
namespace {

// These are beginnings and not whole messages: AwaitData matches the start, while a full one has
// ten bytes, such as 3 1 1 0 0 0 0 0 0 1.
const Bytes kConnected{3, 1, 1};
const Bytes kDisconnected{3, 1, 0};

Bytes Command(char letter, const Bytes& arguments = {})
{
    return Compose(3, 0, letter, arguments);
}

// The name goes out behind its length: "NEWS" gives 3 0 'S' 4 'N' 'E' 'W' 'S'.
Bytes Select(std::string_view name)
{
    return Command('S', Compose(name.size(), name));
}

// A whole list put together from its messages. Names and durations grow in step, so one index
// serves both.
struct ClipList
{
    std::vector<int> parts;  // the number of clips in each message
    std::vector<std::string> names;
    std::vector<Bytes> durations;
};

class VideoServer : public PluginTest
{
protected:
    // The line and its answering callback stand before the session starts, so that the plug-in's
    // first poll already finds a server. The 20 fields let the opening exchange finish; its
    // commands are kept in greeting and its host data is dropped, so a test starts with both
    // queues empty.
    void Connect(const char* dialect)
    {
        line.emplace(kPort);
        line->OnReceive([this](auto bytes, bool) { line->Send(server.Answer(bytes)); });
        ASSERT_TRUE(host.StartSession(kSession, dialect, {kPort}));
        ASSERT_TRUE(host.AwaitData(kSession, kConnected));
        RunFields(20);
        host.TakeData(kSession);
        greeting = server.TakeCommands();
    }

    void TearDown() override
    {
        // The peer goes while the framework it belongs to is still up.
        line.reset();
        PluginTest::TearDown();
    }

    // What the server gets for one message of the host.
    std::vector<Bytes> Effect(const Bytes& data)
    {
        heard = Tell(data, 12);
        return server.TakeCommands();
    }

    // Joins the parts of one list. A part is 3 0 'P', the number of clips, a flag that more parts
    // follow, then for each clip a counted name and four duration bytes, and a closing 0. An empty
    // list is therefore 3 0 'P' 0 0 0. Reading stops at the first part whose flag is 0; if the
    // parts dry up before that, the test fails with what has come so far.
    ClipList AwaitList()
    {
        ClipList list;
        while (const std::optional<Bytes> part = host.AwaitData(kSession, {3, 0, 'P'})) {
            wire::ByteReader reader(*part);
            reader.Skip(3);
            list.parts.push_back(reader.U8());
            const bool more = reader.U8() != 0;
            for (int clip = 0; clip < list.parts.back(); ++clip) {
                list.names.emplace_back(reader.CountedText());
                list.durations.push_back(Compose(reader.Bytes(4)));
            }
            EXPECT_THAT(reader.Rest(), ElementsAre(0));
            EXPECT_LT(part->size(), 256U);
            if (!more) {
                return list;
            }
        }
        ADD_FAILURE() << "the list has no end";
        return list;
    }

    ClipList FetchList()
    {
        host.SendData(kSession, Command('P'));
        return AwaitList();
    }

    // Two digits after the prefix make names of eight characters, CLIP0000 onwards, which is as
    // many as the Odetics dialect carries. New clips are added behind those already in stock.
    void StockClips(int count, const std::string& prefix = "CLIP00")
    {
        for (int clip = 0; clip < count; ++clip) {
            server.clips.push_back(prefix + os::format("%02d", clip));
        }
    }

    // Turns on option 8, the one that the option texts call "Show duration".
    void ShowDurations() { Tell({9, 3, 8, 1}); }

    ScriptedServer server;
    std::optional<os::sim::SerialPeer> line;
    std::vector<Bytes> greeting;
    std::vector<Bytes> heard;
};

class BothDialects : public VideoServer, public testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        VideoServer::SetUp();
        Connect(GetParam());
    }
};

// The suffix is made from the index because a configuration name contains slashes, which a test
// name may not.
INSTANTIATE_TEST_SUITE_P(VideoServer, BothDialects, testing::Values(kOdetics, kAmp),
                         [](const auto& info) { return info.index == 0 ? "Odetics" : "Amp"; });

TEST_P(BothDialects, TransportCommandsReachTheServerAndItsStateComesBack)
{
    EXPECT_EQ(line->Settings().baudRate, 38400);
    EXPECT_EQ(line->Settings().parity, 1);
    EXPECT_TRUE(line->Settings().busController);

    // The cases build on each other, since the reported state keeps the last speed: the 'D' case
    // still shows the 0x7F 0xFF 0xFF of the case before it. A speed is a signed whole number and
    // two bytes of fraction, and its sign chooses between 0x13 and 0x23, or 0x12 and 0x22. The
    // amount sent is logarithmic with 32 steps to a factor of ten: 0xFF 0x00 0x00 is -1 and gives
    // 64, 0x9C 0x00 0x00 is -100 and gives 128.
    const struct
    {
        Bytes command, sent, state;
    } cases[] = {
        {Command('C'), {0x20, 0x01}, {'C', 0, 0, 0}},
        {Command('A'), {0x20, 0x00}, {'A', 0, 0, 0}},
        {Command('K'), {0x20, 0x02}, {'K', 0, 0, 0}},
        {Command('F', {0x00, 0x80, 0x00}), {0x22, 0x13, 55, 0}, {'F', 0x00, 0x80, 0x00}},
        {Command('B', {0x03, 0x00, 0x00}), {0x22, 0x12, 79, 68}, {'B', 0x03, 0x00, 0x00}},
        {Command('F', {0xFF, 0x00, 0x00}), {0x22, 0x23, 64, 0}, {'F', 0xFF, 0x00, 0x00}},
        {Command('B', {0x9C, 0x00, 0x00}), {0x21, 0x22, 128}, {'B', 0x9C, 0x00, 0x00}},
        {Command('F', {0x7F, 0x00, 0x00}), {0x20, 0x10}, {'F', 0x7F, 0xFF, 0xFF}},
        {Command('D', {0xFD}), {0x21, 0x24, 3}, {'D', 0x7F, 0xFF, 0xFF}},
        {Command('F', {0x80, 0x12, 0x34}), {0x20, 0x20}, {'F', 0x80, 0x00, 0x00}},
        {Command('N', {1, 2, 3, 4}), {0x24, 0x31, 4, 3, 2, 1}, {'A', 0x80, 0x00, 0x00}},
    };
    for (const auto& [command, sent, state] : cases) {
        EXPECT_THAT(Effect(command), ElementsAre(sent));
        EXPECT_THAT(heard, Contains(Compose(3, 3, state))) << command[2];
    }
    // The data is that of the last case, the cue, for which Follow has set the third status byte
    // to 0x01.
    EXPECT_THAT(heard, Contains(Bytes{3, 1, 1, 0, 0, 0, 0, 0, 0, 1}));

    // Messages with missing arguments, or with a length beyond their end, send nothing to the
    // server.
    for (const Bytes& cutShort :
         {Bytes{3, 0}, Command('F', {1, 0}), Command('N', {1}), Command('S', {9, 'A'})}) {
        EXPECT_THAT(Effect(cutShort), IsEmpty());
    }
}

TEST_P(BothDialects, StandbyAndTheHostsDurationQuestionReachTheServer)
{
    EXPECT_THAT(Effect(Command('H', {1})), ElementsAre(Bytes{0x20, 0x05}));
    EXPECT_THAT(Effect(Command('H', {0})), ElementsAre(Bytes{0x20, 0x04}));
    EXPECT_THAT(Effect(Command('H')), IsEmpty());

    StockClips(3);
    const Bytes asked = Compose(3, 0, 'R', 8, "CLIP0002"sv);
    // Only the number of commands is checked, because the two dialects word the question
    // differently.
    EXPECT_THAT(Effect(asked), testing::SizeIs(1));
    EXPECT_THAT(heard, Contains(Compose(3, 0, 'R', 8, "CLIP0002"sv, 2, 3, 2, 1)))
        << "the clip named as asked, its duration frames first without flags";
    EXPECT_THAT(Effect(Command('R', {5, 'A'})), IsEmpty());

    server.knowsDurations = false;
    Effect(asked);
    // The server refuses in its own way in each dialect, with an acknowledgement or with a
    // rejection; the host hears nothing of either.
    for (const Bytes& message : heard) {
        EXPECT_FALSE(message.size() > 2 && message[2] == 'R') << "a refused question has no answer";
    }
}

TEST_P(BothDialects, TimecodeAndStatusComeOnceForEachChange)
{
    // Timecode arrives frames first with flag bits, and leaves hours first without them: 0xD0
    // becomes 0x10, 0xB0 becomes 0x30, 0xD9 becomes 0x59 and 0x64 becomes 0x24.
    server.ltc = {0x64, 0xD9, 0xB0, 0xD0};
    server.status[0] = 0x10;
    server.status[8] = 0x01;
    // A hundred fields hold many polls with the same answers, yet each kind of message may come
    // just once.
    RunFields(100);
    EXPECT_THAT(host.TakeData(kSession), testing::UnorderedElementsAre(
                                             Bytes{3, 2, 0x10, 0x30, 0x59, 0x24, 0, 0, 0, 0, 0, 0, 0, 0},
                                             Bytes{3, 1, 1, 0, 0, 0, 1, 1, 0, 0}, Bytes{3, 3, 'A', 0, 0, 0}));

    // The host learns that its command had no effect.
    server.followsCommands = false;
    EXPECT_THAT(Tell(Command('C'), 12), Contains(Bytes{3, 3, 'A', 0, 0, 0}));

    // With option 1 set, the host is not told of the state that did not follow its command.
    Tell({9, 3, 1, 1});
    EXPECT_THAT(Tell(Command('B', {0, 0x80, 0}), 12), testing::Not(Contains(Bytes{3, 3, 'A', 0, 0x80, 0})));
}

TEST_P(BothDialects, AListOf25ClipsComesBackWithDurationsFramesFirst)
{
    StockClips(25);
    ShowDurations();
    const ClipList list = FetchList();
    // Ten clips are the limit of a part here, not its size: ten names of eight characters take 5 +
    // 10 * 13 + 1 = 136 bytes.
    EXPECT_THAT(list.parts, ElementsAre(10, 10, 5));
    EXPECT_EQ(list.names, server.clips);
    for (std::uint8_t clip = 0; clip < list.durations.size(); ++clip) {
        EXPECT_THAT(list.durations[clip], ElementsAre(clip, 3, 2, 1));
    }
}

TEST_P(BothDialects, AListGoesOnWithoutDurationsThatTheServerDoesNotHave)
{
    server.clips = {"SHORT", "CLIP0001", "CLIP0002"};
    server.knowsDurations = false;
    ShowDurations();
    const ClipList list = FetchList();
    EXPECT_EQ(list.names, server.clips);
    // A duration that is not known is sent as four zeros, so the layout of the list stays the
    // same.
    EXPECT_THAT(list.durations, testing::Each(Bytes(4)));
    // The first refusal ends the questions about durations for this list. The fourth question for
    // a name is the one that finds the end.
    EXPECT_EQ(server.TakeCommands().size(), 5U) << "one duration request, and four for names";
}

TEST_P(BothDialects, StopEndsAList)
{
    StockClips(60);
    host.SendData(kSession, Command('P'));
    // Seven fields are enough to begin the list and too few to fill a part, so the stop falls in
    // the middle of the first one.
    RunFields(7);
    host.SendData(kSession, Command('A'));
    // The stop still closes the list properly, with a single short part whose flag is 0. After it
    // no late part may follow.
    EXPECT_THAT(AwaitList().parts, ElementsAre(testing::Lt(10)));
    EXPECT_FALSE(host.AwaitData(kSession, {3, 0, 'P'}, 200));
}

TEST_P(BothDialects, AMachineThatGoesAwayEndsItsListAndIsAskedAgainOnceBack)
{
    StockClips(60);
    host.SendData(kSession, Command('P'));
    RunFields(7);
    server.silent = true;
    // The host hears that the machine is gone before the end of the list, which it can then tell from a
    // whole one.
    const auto startsWith = [](const Bytes& data, const Bytes& prefix) {
        return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
    };
    const auto lastPart = [&](const Bytes& data) { return startsWith(data, {3, 0, 'P'}) && data.at(4) == 0; };
    std::vector<Bytes> data;
    // Every message is kept in the order of its arrival, because the order of two of them is what
    // the test compares.
    for (int field = 0; field < ScriptedHost::kPatience && std::ranges::none_of(data, lastPart); ++field) {
        RunFields(1);
        std::ranges::move(host.TakeData(kSession), std::back_inserter(data));
    }
    const auto gone =
        std::ranges::find_if(data, [&](const Bytes& d) { return startsWith(d, kDisconnected); });
    const auto last = std::ranges::find_if(data, lastPart);
    ASSERT_NE(last, data.end()) << "the list has no end";
    // If the host never hears of the loss, gone is the end of the data and this fails as well.
    EXPECT_LT(gone, last);
    std::size_t clips = 0;
    for (const Bytes& d : data) {
        clips += startsWith(d, {3, 0, 'P'}) ? d.at(3) : 0;
    }
    EXPECT_LT(clips, server.clips.size()) << "the list ends with what has come";

    server.silent = false;
    ASSERT_TRUE(host.AwaitData(kSession, kConnected));
    Effect(Compose(3, 0, 'R', 8, "CLIP0002"sv));
    EXPECT_THAT(heard, Contains(Compose(3, 0, 'R', 8, "CLIP0002"sv, 2, 3, 2, 1)))
        << "the given-up list no longer holds the host's question back";
    EXPECT_EQ(FetchList().names, server.clips);
}

// The polls are answered, so the machine stays connected; only its clips go unanswered.
TEST_P(BothDialects, AConnectedMachineThatSaysNothingAboutItsClipsEndsTheListAfterASecond)
{
    StockClips(5);
    server.answersClips = false;
    host.SendData(kSession, Command('P'));
    // The two waits together fix the moment: nothing in the first second - 4 fields, then the end
    // of the list within the next 8.
    const int second = os::sysClkRateGet();
    EXPECT_FALSE(host.AwaitData(kSession, {3, 0, 'P'}, second - 4)) << "a slow server gets its second";
    const std::optional<Bytes> end = host.AwaitData(kSession, {3, 0, 'P'}, 8);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (Bytes{3, 0, 'P', 0, 0, 0}));
    EXPECT_THAT(host.TakeData(kSession), testing::Not(Contains(kDisconnected)));

    server.answersClips = true;
    EXPECT_EQ(FetchList().names, server.clips);
}

TEST_P(BothDialects, AServerThatWasSilentOrNoisyIsControlledAgain)
{
    server.silent = true;
    // A selection takes three commands. All of them have to come out although none is answered.
    host.SendData(kSession, Select("CLIP0001"));
    RunFields(9);
    EXPECT_EQ(server.TakeCommands().size(), 3U) << "a time-out lets the next command out";
    ASSERT_TRUE(host.AwaitData(kSession, kDisconnected));
    // The host still gets the state for its command within one field while the machine is gone.
    for (int i = 0; i < 20; ++i) {
        EXPECT_THAT(Tell(Command('K'), 1), Contains(Bytes{3, 3, 'K', 0, 0, 0}));
    }

    // The fixed seed makes each run the same. The server is still silent, so the plug-in hears
    // nothing but noise, 0 to 59 bytes in a field, and is asked for a list ten times meanwhile.
    std::mt19937 random(1);
    for (int field = 0; field < 500; ++field) {
        Bytes noise(random() % 60);
        std::ranges::generate(noise, [&] { return static_cast<std::uint8_t>(random()); });
        line->Send(noise);
        if (field % 50 == 0) {
            host.SendData(kSession, Command('P'));
        }
        RunFields(1);
    }

    server.silent = false;
    // The long wait lets the lists and commands left from the noise run out. They are then thrown
    // away, so that Effect sees its own command alone.
    Tell(Command('A'), 50);
    server.TakeCommands();
    EXPECT_THAT(Effect(Command('C')), ElementsAre(Bytes{0x20, 0x01}));
    EXPECT_THAT(heard, Contains(Bytes{3, 1, 1, 0, 1, 0, 0, 0, 0, 0}));
}

// Answers that do not parse tell no more than silence: a machine that gives only those is lost, and found
// again with its first sound answer.
TEST_P(BothDialects, AMachineWhoseAnswersDoNotParseIsNotConnected)
{
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"a wrong checksum", [](Bytes& answer) { answer.back() ^= 0x01; }},
        {"half an answer", [](Bytes& answer) { answer.resize(answer.size() / 2); }},
        {"a group that no answer has",
         [](Bytes& answer) {
             // The checksum is right, 0x30 + 0x00 = 0x30, so the answer can be turned down for its
             // first byte alone.
             answer = {0x30, 0x00, 0x30};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The callback refers to this round's case, so it is replaced below before the round ends.
        // The checks after it do not leave the test when they fail, which keeps that true.
        line->OnReceive([&](auto bytes, bool) {
            Bytes answer = server.Answer(bytes);
            // Some input completes no command and gives an empty answer, which has no last byte to
            // spoil.
            if (!answer.empty()) {
                c.spoil(answer);
            }
            line->Send(answer);
        });
        EXPECT_TRUE(host.AwaitData(kSession, kDisconnected));
        line->OnReceive([this](auto bytes, bool) { line->Send(server.Answer(bytes)); });
        EXPECT_TRUE(host.AwaitData(kSession, kConnected));
    }
}

TEST_P(BothDialects, MutatedCommandsAndAnswersLeaveTheServerUnderControl)
{
    Fuzz fuzz;
    StockClips(12);
    const std::vector<Bytes> commands{Command('C'),
                                      Command('A'),
                                      Command('F', {0x00, 0x80, 0x00}),
                                      Command('B', {0x03, 0x00, 0x00}),
                                      Command('D', {0xFD}),
                                      Command('N', {1, 2, 3, 4}),
                                      Select("CLIP0001"),
                                      Command('T'),
                                      Command('P'),
                                      {9, 3, 8, 1},
                                      {9, 6, 1, 1, 0, 0, 0, 0},
                                      {9, 2},
                                      {9, 4, 0xFF, 0xFF, 0xFF, 0xFF}};
    bool mutating = true;
    line->OnReceive([&](auto bytes, bool) {
        Bytes answer = server.Answer(bytes);
        // Half of the answers stay whole, so the plug-in gets past its first exchange and meets
        // damage in later ones too.
        if (mutating && fuzz.OneIn(2)) {
            answer = fuzz.Mutate(answer);
            answer.resize(std::min<std::size_t>(answer.size(), 64));
        }
        line->Send(answer);
    });
    for (int round = 0; round < Fuzz::Rounds(200); ++round) {
        Bytes data = fuzz.Mutate(commands[fuzz.Below(static_cast<int>(commands.size()))]);
        data.resize(std::min<std::size_t>(data.size(), kMostHostData));
        host.SendData(kSession, data);
        RunFields(1 + fuzz.Below(4));
    }
    // The order matters: answers become sound first, then the options that mutated requests may
    // have changed are stored as zeros, and then a stop and 200 fields clear what is still
    // running.
    mutating = false;
    Tell({9, 6, 1, 1, 0, 0, 0, 0});
    Tell(Command('A'), 200);
    server.TakeCommands();
    EXPECT_THAT(Effect(Command('C')), ElementsAre(Bytes{0x20, 0x01}));
    // The speed is left open, since a mutated command may have been the last to set it.
    EXPECT_THAT(heard, Contains(ElementsAre(3, 3, 'C', testing::_, testing::_, testing::_)));
}

// A stop closes its sessions with the host: however often the module is stopped and started, a session of
// the number used before opens again and reaches the new session.
TEST_F(VideoServer, StopsAndStartsLeaveTheHostsSessionsFree)
{
    for (int round = 0; round < 52; ++round) {
        SCOPED_TRACE(round);
        // A failed ASSERT in Connect only returns from Connect; this wrapper makes it end the test
        // too.
        ASSERT_NO_FATAL_FAILURE(Connect(kOdetics));
        ASSERT_THAT(Effect(Command('C')), ElementsAre(Bytes{0x20, 0x01}));
        Shell("RB7175_V687Stop");
        Shell("RB7175_V687Start");
    }
}

// A stop typed while the host terminates a session, at any field of the termination, disposes of each
// protocol object once.
TEST_F(VideoServer, AStopDuringATerminationEndsEachSessionOnce)
{
    for (int fields = 0; fields < 8; ++fields) {
        SCOPED_TRACE(fields);
        ASSERT_NO_FATAL_FAILURE(Connect(kOdetics));
        // The bare message is sent instead of calling Terminate, so that the stop can come while
        // the termination is still going on.
        host.Send(wire::HapType::Config, wire::HapCode::TerminateSession, kSession);
        RunFields(fields);
        Shell("RB7175_V687Stop");
        RunFields(5);
        Shell("RB7175_V687Start");
        // Takes everything the host has received, so that no reply of this round is mistaken for
        // one of the next.
        host.Take([](const auto&) { return true; });
    }
    // The same module has to serve its other dialect after all these rounds.
    ASSERT_NO_FATAL_FAILURE(Connect(kAmp));
    EXPECT_THAT(Effect(Command('C')), ElementsAre(Bytes{0x20, 0x01}));
}

// The host hears back from the end point that its activation named, whether or not a session stands there:
// here the host takes the protocol's own end point for a session of its own.
TEST_F(VideoServer, AnActivationIsAnsweredFromTheEndPointItNamed)
{
    Connect(kOdetics);
    rse::CsmMsn node;
    node.Activate();
    rse::CsmAddr protocol;
    rse::CsmAddr agent;
    ASSERT_EQ(node.ResolveCepByName("/app/vtr/odetics_v687", protocol), rse::kOk);
    ASSERT_EQ(node.ResolveCepByName(rse::kHostMtaCepName, agent), rse::kOk);
    constexpr std::uint8_t kOther = 9;
    // The request names the protocol's end point and not one of the node's own, so session 9 leads
    // to a place where no session stands.
    node.Post({agent, protocol, rse::CSM_MSG_TYPE_HOST_MTA_SERVICE, rse::HostMtaCode::OpenSession},
              Bytes{kOther, static_cast<std::uint8_t>(rse::HostSessionProtocol::Ascii)});
    RunFields(2);

    EXPECT_TRUE(host.Deactivate(kOther));
    EXPECT_TRUE(host.Activate(kOther));
    // The real session still works after the activation of the other, and can itself be
    // deactivated and activated.
    EXPECT_THAT(Effect(Command('C')), ElementsAre(Bytes{0x20, 0x01}));
    EXPECT_TRUE(host.Deactivate(kSession));
    EXPECT_TRUE(host.Activate(kSession));
}

TEST_F(VideoServer, OdeticsSelectsEightCharactersByPresetOrByCue)
{
    Connect(kOdetics);
    EXPECT_THAT(greeting, IsEmpty());
    // Before anything has been selected the title is eight question marks.
    EXPECT_THAT(Tell(Command('T')), ElementsAre(Compose(3, 0, 'T', 8, "????????"sv)));
    EXPECT_THAT(Effect(Select("OPENINGTITLE")),
                ElementsAre(Bytes{0x40, 0x41}, Compose(0x48, 0x14, "OPENINGT"sv), Bytes{0x40, 0x15}));
    // The server now reports the cue as done, and only then does the host hear the title, cut to
    // the eight characters that were sent.
    server.status[2] = 0x01;
    EXPECT_EQ(host.AwaitData(kSession, {3, 0, 'T'}), Compose(3, 0, 'T', 8, "OPENINGT"sv));
    // A name of 97 characters is dropped as a whole and not cut to fit.
    EXPECT_THAT(Effect(Select(std::string(97, 'x'))), IsEmpty());

    // Option 0 changes the way of selecting: one cue command carries the name, filled up with
    // zeros to eight characters.
    Tell({9, 3, 0, 1});
    EXPECT_THAT(Effect(Select("NEWS")),
                ElementsAre(Bytes{0x40, 0x40}, Compose(0x28, 0x31, "NEWS\0\0\0\0"sv)));
}

TEST_F(VideoServer, AmpCarriesLongIdentifiers)
{
    Connect(kAmp);
    EXPECT_THAT(greeting, ElementsAre(Bytes{0x41, 0x36, 0}));
    // The count 15 covers what follows it: 0x0A, the two length bytes and the 12 characters.
    const Bytes preset = Compose(0, 15, 0x0A, 0, 12, "OPENINGTITLE"sv);
    EXPECT_THAT(Effect(Select("OPENINGTITLE")),
                ElementsAre(Bytes{0x40, 0x41}, Compose(0x4E, 0x14, preset), Compose(0x4E, 0x15, preset)));
    EXPECT_THAT(Tell(Command('T')), ElementsAre(Compose(3, 0, 'T', 12, "OPENINGTITLE"sv)));

    StockClips(5, std::string(94, 'x'));
    const ClipList list = FetchList();
    // A clip with a name of 96 characters takes 96 + 1 + 4 = 101 bytes. Two of them make a part of
    // 5 + 202 + 1 = 208 bytes; a third would bring it to 309, past the limit of 255.
    EXPECT_THAT(list.parts, ElementsAre(2, 2, 1));
    EXPECT_EQ(list.names, server.clips);
}

TEST_F(VideoServer, LengthsInAnAnswerReachNoFurtherThanTheAnswer)
{
    Connect(kAmp);
    // The first answer claims a name of 90 characters and carries three. Answer adds a right
    // checksum to it, so it is the length that has to be checked. No clips are in stock, so the
    // list ends once the forged answers are used up.
    server.forgedClipAnswers = {Compose(0x8A, 0x14, 0, 5, 0, 90, "ABC"sv), {0x82, 0x17, 1, 2}};
    const ClipList list = FetchList();
    EXPECT_THAT(list.names, ElementsAre("ABC"));
    EXPECT_THAT(list.durations, ElementsAre(Bytes(4)));
}

TEST_F(VideoServer, OptionsAreListedSetAndVersioned)
{
    Connect(kOdetics);
    // The exchanges run in order on one session, and each starts from the options that the last
    // one left. Option n is bit n, lowest byte first: 3 1 0 0 means options 0, 1 and 8, and
    // clearing option 1 leaves 1 1 0 0. Setting an option that does not exist, such as 5 or 32,
    // changes nothing and is answered with the present state.
    const struct
    {
        Bytes request, reply;
    } exchange[] = {
        {{9, 6, 1, 1, 0, 0, 0, 0}, {9, 6, 1}},
        {{9, 1}, {9, 1, 3, 1, 0, 0}},
        {{9, 2},
         Compose(9, 2, 2, 0, 46, "Clip select\tmode1 (cue up)\tdefault (in preset)"sv, 8, 37,
                 "Show duration\tsupported\tnot supported"sv)},
        {{9, 3, 5, 1}, {9, 3, 0, 0, 0, 0}},
        {{9, 4, 0xFF, 0xFF, 0xFF, 0xFF}, {9, 4, 3, 1, 0, 0}},
        {{9, 3, 1, 0}, {9, 3, 1, 1, 0, 0}},
        {{9, 3, 32, 0}, {9, 3, 1, 1, 0, 0}},
        // Options stored by another version keep only the host's own bits.
        {{9, 6, 1, 2, 0, 0, 0, 0x80}, {9, 6, 1}},
        {{9, 4, 0xFF, 0xFF, 0xFF, 0xFF}, {9, 5, 0, 0, 0, 0x80}},
    };
    for (const auto& [request, reply] : exchange) {
        EXPECT_THAT(Tell(request), ElementsAre(reply));
    }
    EXPECT_THAT(Tell({9, 4, 1}), IsEmpty());
}

TEST_F(VideoServer, TheShellPlaysAPlaylist)
{
    Connect(kOdetics);
    // The first argument picks the session's object by index; with one session open, only 0
    // exists.
    EXPECT_THAT(Shell("OdeticsTest 1, 1"), HasSubstr("no object found."));
    // The list has an entry with two timecodes, an empty line that is passed over, and two entries
    // with names alone. The digits go out as they stand, last pair first: 01020510 becomes 0x10 5
    // 2 1.
    WriteFile("/flash/show.lst", "FIRSTCLIP 01020304 01020510\n\nSECOND\nTHIRD\n");
    Shell("OdeticsTest 0, 6, \"/flash/show.lst\"");
    RunFields(12);
    EXPECT_THAT(server.TakeCommands(),
                ElementsAre(Bytes{0x40, 0x41}, Compose(0x4C, 0x14, 4, 3, 2, 1, "FIRSTCLI"sv),
                            Bytes{0x44, 0x15, 0x10, 5, 2, 1}));

    // From here the status bytes alone move the playlist on. The cued bit starts the first clip,
    // and the second is sent ahead while that one plays.
    server.status[2] = 0x01;
    server.status[9] = 0x01;
    RunFields(20);
    EXPECT_THAT(server.TakeCommands(),
                ElementsAre(Bytes{0x20, 0x01}, Compose(0xA8, 0x04, "SECOND\0\0"sv), Bytes{0xA0, 0x05}));

    // The third clip is held back until the last status byte has dropped to 0 again.
    server.status[9] = 0x00;
    RunFields(20);
    EXPECT_THAT(server.TakeCommands(), ElementsAre(Compose(0xA8, 0x04, "THIRD\0\0\0"sv), Bytes{0xA0, 0x05}));
    EXPECT_THAT(Shell("OdeticsTest 0, 1"), HasSubstr("startID: len=8, name=SECOND"));
    // While the playlist runs, the highest speed goes out as 0xA0 0x01 and not as the 0x20 0x10 of
    // a plain session.
    EXPECT_THAT(Effect(Command('F', {0x7F, 0xFF, 0xFF})), ElementsAre(Bytes{0xA0, 0x01}));
}

class VideoServerOnATerminal : public VideoServer
{
protected:
    // The configuration is set in the constructor because SetUp already boots the system with it.
    VideoServerOnATerminal()
    {
        m_config.clock = os::ClockMode::Real;
        m_config.address = FrameProcess::UniqueAddress();
    }

    // Plays the server until the host has had data with that beginning.
    std::optional<Bytes> Serve(const Bytes& prefix)
    {
        std::optional<Bytes> data;
        for (int field = 0; field < 1000 && !data; ++field) {
            std::array<std::uint8_t, 256> bytes{};
            const ssize_t count = ::read(terminal, bytes.data(), bytes.size());
            const Bytes answer = server.Answer(std::span(bytes).first(std::max<ssize_t>(count, 0)));
            EXPECT_EQ(::write(terminal, answer.data(), answer.size()), std::ssize(answer));
            data = host.AwaitData(kSession, prefix, 1);
        }
        return data;
    }

    int terminal = -1;
};

TEST_F(VideoServerOnATerminal, PlaysAndListsClipsInRealTime)
{
    // Connect is not used here, since it would put a simulated peer on the port. O_NOCTTY keeps
    // the terminal from becoming the controlling one of the test.
    terminal = ::open((Root() + "/dev/port2").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    // These bytes are also control characters of a terminal, among them line feed and carriage
    // return. They reach the host unchanged only if the port treats the line as raw data.
    server.ltc = {0x04, 0x03, 0x0A, 0x0D};
    StockClips(25);
    ASSERT_TRUE(host.StartSession(kSession, kOdetics, {kPort}));
    EXPECT_TRUE(Serve(kConnected));
    EXPECT_TRUE(Serve({3, 2, 0x0D, 0x0A, 0x03, 0x04}));

    host.SendData(kSession, Command('C'));
    EXPECT_TRUE(Serve({3, 3, 'C'}));
    EXPECT_THAT(server.TakeCommands(), ElementsAre(Bytes{0x20, 0x01}));

    host.SendData(kSession, Command('P'));
    // This is the last of three parts: 25 clips go as 10, 10 and 5, so it starts with CLIP0020 and
    // its flag is 0.
    EXPECT_TRUE(Serve(Compose(3, 0, 'P', 5, 0, 8, "CLIP0020"sv)));
    ::close(terminal);
}

}  // namespace
}  // namespace test
