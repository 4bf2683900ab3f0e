/*
 * Drives the framework from both ends of the host link and checks what crosses it. Most tests
 * start the framework with Boot, put messages in through the simulated host or through a CsmMsn
 * node that plays an application, and read back answers, clock, console or log. OpenSession has to
 * come after that start, because it registers the node with the running message system. Time
 * passes in fields that the tests run themselves, so expected tick numbers and message counts hang
 * on the RunFields arguments.
 */
#include "framework/csm/csm_msn.h"
#include "framework/modules/module_descriptor.h"
#include "framework/start/rse_main.h"
#include "framework/time/time_services.h"
#include "platform/board/host_queues.h"
#include "support/framework/framework_test.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using namespace rse;
using testing::ElementsAre;
using testing::HasSubstr;
using wire::HapCode;
using wire::HapType;

// Matches the tickle that the framework sends by itself; the one a host sends carries HostTickle
// and is not counted.
bool IsTickle(const HostMessage& message)
{
    return message.header.code == HapCode::RemoteTickle;
}

bool IsData(const HostMessage& message)
{
    // Relies on the order of HapType: whatever sorts at or above Ascii counts as session data, so
    // a type inserted into that enumeration can change what the tests collect.
    return message.header.type >= HapType::Ascii;
}

class HostLink : public FrameworkTest
{
protected:
    // Opens a session as an application would.
    void OpenSession(std::uint8_t number, HostSessionProtocol protocol)
    {
        node.emplace();
        node->Activate();
        node->RegisterCep("/app/test", own);
        // Both addresses must be known before the post below: own goes in as the source and agent
        // as the destination.
        node->ResolveCepByName(kHostMtaCepName, agent);
        node->Post({agent, own, CSM_MSG_TYPE_HOST_MTA_SERVICE, HostMtaCode::OpenSession},
                   Bytes{number, static_cast<std::uint8_t>(protocol)});
    }

    void TearDown() override
    {
        // The node is destroyed while the framework it registered with is still up.
        node.reset();
        FrameworkTest::TearDown();
    }

    // Empty until OpenSession builds it, so for tests without a session the reset in TearDown does
    // nothing.
    std::optional<CsmMsn> node;
    CsmAddr own;
    CsmAddr agent;
};

TEST_F(HostLink, StartUpReportsEachServiceWhenAsked)
{
    RseStart(2);
    RunFields(200);
    const std::string console = TakeConsole();
    EXPECT_THAT(console, HasSubstr("\nStarting the CSM system. .  Done.\nStarting the TSM system."));
    EXPECT_THAT(console, HasSubstr("Version 1.0A (Alpha)"));
    EXPECT_THAT(console, testing::Not(HasSubstr("did not report")));
}

TEST_F(HostLink, TheServiceRequestIsRepeatedUntilALateHostAnswers)
{
    StartFramework();
    RunFields(470);
    // Nobody has received from this queue yet, so the first request and its repetitions are all
    // still in it.
    EXPECT_EQ(os::msgQNumMsgs(os::msgQRseCpID), 4);

    Bytes first(64);
    first.resize(os::msgQReceive(os::msgQRseCpID, first.data(), first.size(), os::NO_WAIT));
    EXPECT_EQ(first,
              (Bytes{26, 0, 0, 0,  1, 0,   0,   0xC0, 1,   0,   1,   5,   0,   0, 3, 0, 0, 0, 0, 0, 0,
                     0,  0, 0, 16, 0, 'J', 'X', '4',  '8', ' ', 'R', 'S', 'E', 0, 0, 0, 0, 0, 0, 0, 0}));

    host.Start();
    ASSERT_TRUE(host.AwaitService());
    EXPECT_TRUE(host.ListProtocols().empty());
}

TEST_F(HostLink, TheFrameworkTicklesEvery227Ticks)
{
    Boot();
    // The tick is the 32-bit value behind the first parameter byte.
    const auto tickOf = [](const HostMessage& tickle) {
        return ByteReader(ByteSpan(tickle.params).subspan(1)).U32();
    };
    const auto first = host.Await(IsTickle);
    const auto second = host.Await(IsTickle);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(tickOf(*second) - tickOf(*first), 227U);
}

TEST_F(HostLink, TicklesSetTheClock)
{
    Boot();
    // With a leading 0 the value is a tick, two to a time step: 99 gives 50 in the first field,
    // 100 gives 50 in the second. With a leading 1 it is the time itself, low byte first, so 0, 1,
    // 0, 0 is 256. Parameters that are too short, or that lead with 2, are acknowledged all the
    // same but leave the time at 256.
    const struct
    {
        Bytes params;
        TsmTime time;
    } cases[] = {
        {{0, 99, 0, 0, 0}, {50, kFirstField}}, {{0, 100, 0, 0, 0, 60}, {50, kSecondField}},
        {{1, 0, 1, 0, 0}, {256, kFirstField}}, {{0, 7}, {256, kFirstField}},
        {{2, 7, 0, 0, 0}, {256, kFirstField}},
    };
    for (const auto& [params, time] : cases) {
        const auto answer = host.Ask(HapType::Admin, HapCode::HostTickle, 1, params);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->header.code, HapCode::Ack);
        EXPECT_EQ(*TsmGetCurrSysTime(), time);
    }
    EXPECT_EQ(GetClkRate(), 60);
    EXPECT_NEAR(os::tickGet(), 514, 2);
}

// The 30 names come to 650 characters (20 each, plus 50 digits), well past 256, and must return
// complete and in file order.
TEST_F(HostLink, AListAbove256BytesArrivesWhole)
{
    std::vector<std::string> names;
    std::string descriptors;
    for (int i = 0; i < 30; ++i) {
        names.push_back("/vtr/machine_number_" + std::to_string(i));
        descriptors += RSE_MODULE_MARKER + names.back() + "#/app#/app/x#1#today#&";
    }
    WriteFile("/flash/appli/many.1", descriptors);
    Boot();
    EXPECT_EQ(host.ListProtocols(), names);
}

// Of the four queue messages, one has a wrong header size, one lacks its last byte, one is a
// single byte, and the last packs two tickles behind a more-follows mark. A single Ack is expected
// for all of them together.
TEST_F(HostLink, MalformedMessagesAreDroppedAndDataWithoutASessionIsRejected)
{
    Boot();
    const wire::HapHeader tickle{
        .type = HapType::Admin, .code = HapCode::HostTickle, .flags = wire::kHapHostFlags};
    Bytes good;
    wire::AppendHapMessage(good, tickle, Bytes{9});
    Bytes wrongHeaderSize = good;
    wrongHeaderSize[0] = 27;
    Bytes twoInOne = good;
    twoInOne[wire::kHapMoreFollowsOffset] = 1;
    wire::AppendHapMessage(twoInOne, tickle, {});
    for (const Bytes& bytes : {wrongHeaderSize, Bytes(good.begin(), good.end() - 1), Bytes{26}, twoInOne}) {
        host.SendQueueMessage(bytes);
    }
    RunFields(3);
    EXPECT_EQ(
        host.Take([](const HostMessage& message) { return message.header.code == HapCode::Ack; }).size(), 1U);

    // Session 5 was never opened, so its data comes back as a Reject that still names session 5.
    const auto answer = host.Ask(HapType::Ascii, HapCode::SessionData, 5, {1, 2, 3});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.code, HapCode::Reject);
    EXPECT_EQ(answer->header.session, 5);
}

// 600 bytes leave as 256 + 256 + 88. Segment numbers count down to 0, so the 88-byte remainder
// goes first as segment 2 and a receiver knows from any piece how many are still to come.
TEST_F(HostLink, LongDataLeavesLastPieceFirstAndComesInWhole)
{
    Boot();
    OpenSession(4, HostSessionProtocol::Mpk);
    node->Post({.dest = agent, .source = own, .creationTime = 77}, Bytes(600, 1));
    std::vector<std::pair<int, int>> pieces;
    for (const HostMessage& message : host.Take(IsData)) {
        EXPECT_EQ(message.header.type, HapType::Mpk);
        EXPECT_EQ(message.header.time, 77U);
        EXPECT_TRUE(message.header.flags & wire::kHapTimeIsStamp);
        pieces.emplace_back(message.header.segment, message.params.size());
    }
    EXPECT_THAT(pieces, ElementsAre(std::pair(2, 88), std::pair(1, 256), std::pair(0, 256)));

    host.Send(HapType::Keyword, HapCode::None, 4, Bytes(486, 2));
    CsmMsg* msg = node->GetNextMsgWait(3);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetType(), CSM_MSG_TYPE_NCS_DATA);
    EXPECT_EQ(msg->GetContents(), Bytes(486, 2));
    msg->Release();
}

// With 26-byte headers the first five messages take 5 x 26 + 884 = 1014 bytes and share one queue
// message. The sixth is a bare header, yet it would make 1040 and so opens the next one.
TEST_F(HostLink, PackingFillsAQueueMessageUpToItsMargin)
{
    Boot(true);
    OpenSession(4, HostSessionProtocol::Ascii);
    for (const int size : {199, 199, 199, 199, 88, 0}) {
        // The parentheses matter: Bytes(size) is that many zero bytes, while braces would make one
        // byte holding the number.
        node->Post({agent, own}, Bytes(size));
    }
    RunFields(2);
    const std::vector<HostMessage> data = host.Take(IsData);
    ASSERT_EQ(data.size(), 6U);
    EXPECT_EQ(data[4].queueMessage, data[0].queueMessage);
    EXPECT_EQ(data[5].queueMessage, data[0].queueMessage + 1);
}

// The filter lets session 3 through and keeps session 4 out. A trace row stops after 15 data bytes
// although 40 were sent; in the log line the first 40 is the type and the second the size.
TEST_F(HostLink, TraceAndPrintsFollowTheFilter)
{
    Boot();
    Shell("EnableHostTrace");
    Shell("SetHostDiag 0x30");
    Shell("SetHostDiagFilter 3, 0, 0");
    host.SendData(3, Bytes(40, 0xAB));
    host.SendData(4, {0xCD});
    RunFields(2);
    const std::string trace = Shell("ShowHostTrace");
    EXPECT_THAT(trace, testing::ContainsRegex("from Host.* 3   40   F0  (AB){15}\n"));
    EXPECT_THAT(trace, testing::Not(HasSubstr("CD")));
    EXPECT_THAT(TakeLog(), HasSubstr("sess 3 type 40 code F0 msgSize: 40 msg: AB AB"));
}

}  // namespace
}  // namespace test
