/*
 * These tests exercise the message link between the mixer and the framework, with a simulated peer
 * at the far end of the queues. The fixture is itself the link's client: it asks for sessions, and
 * replies and data come back through its callback, which records them. A service request from the
 * peer must come first, since the link refuses sessions before it. Messages move while fields run
 * or the peer settles, so results are read after that. The last tests cover the periodic tickle
 * and the coding of protocol options.
 */
#include "mixer/link/hap_conv.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/link/hap_tickle.h"
#include "mixer/link/protocol_option_info.h"
#include "mixer/link/ser_port_keywords.h"
#include "platform/board/host_queues.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message_queue.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

namespace mixer {
namespace {

using namespace std::string_literals;
using test::Bytes;
using testing::ElementsAre;
using wire::HapCode;

// The fixture passes itself as client together with a number, as in {this, 5}. The link hands that
// number back as callbackType, which tells a test which registration a call came through.
class HapConvTest : public test::FrameTest, public HapClient
{
public:
    void OnFrameworkReady() { ++timesReady; }

protected:
    // The content is copied into an owned buffer, so that a test can inspect it after the callback
    // has returned.
    struct Call
    {
        int callbackType = 0;
        std::uint8_t session = 0;
        Bytes data;
        bool timeValid = false;
        bool executionTime = false;
        std::uint32_t time = 0;
    };

    HapConvTest() : FrameTest(Stage::Started) {}

    void SetUp() override
    {
        FrameTest::SetUp();
        link = CHAPconv::GetInstance();
        // The peer is created after the base fixture is up and destroyed before it goes down, so
        // its whole life lies within that of the base.
        framework.emplace();
    }
    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    void Callback(int callbackType, std::uint8_t session, const HapContent& content) override
    {
        calls.push_back({callbackType,
                         session,
                         {content.data.begin(), content.data.end()},
                         content.timeValid,
                         content.executionTime,
                         content.time});
    }

    // The session number that the client is told, or -1 when the link refuses the request.
    int Open(const std::string& protocol = "/vtr/bvw")
    {
        if (link->RequestSession(protocol, Bytes{2}, 0, {this, 1}) == CHAPconv::kRefused) {
            return -1;
        }
        // The reply arrives through Callback while the peer settles, and the last recorded call is
        // then the one that carries the number. This needs a peer that answers: with a silent one,
        // the last call would be an older one or there would be none.
        framework->Settle();
        return calls.back().session;
    }

    static Bytes DataMessage(std::uint8_t session, const Bytes& data, std::uint32_t headerSize = 26)
    {
        // The header announces that another message follows, which lets a test join two of these
        // into one queue message. The header size can be set to a wrong value to build a malformed
        // message.
        return HostMessage(
            {.headerSize = headerSize, .session = session, .type = wire::HapType::Ascii, .moreFollows = 1},
            data);
    }

    static Bytes HostMessage(const wire::HapHeader& header, const Bytes& params)
    {
        Bytes message;
        wire::AppendHapMessage(message, header, params);
        return message;
    }

    CHAPconv* link = nullptr;
    std::optional<test::FrameworkPeer> framework;
    std::vector<Call> calls;
    int timesReady = 0;
};

TEST_F(HapConvTest, TheHandshakeMakesTheLinkUsableAndTheSecondTickleMeansReady)
{
    Listen<&HapConvTest::OnFrameworkReady>(SystemEvent::FrameworkReady, this);
    // No service request has arrived yet, so the link refuses.
    EXPECT_EQ(Open(), -1);

    framework->RequestService();
    const Bytes reply = framework->Received(HapCode::RequestServiceReply).at(0).params;
    // The reply is two zero-terminated names in a row. The s suffix keeps the embedded zeros,
    // which a plain literal would lose on conversion to a string.
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "JX48 RSE\0JX48Host\0"s);
    // The first tickle does not count as ready, the second raises the event, and the third must
    // not raise it again.
    for (const int expected : {0, 1, 1}) {
        framework->Tickle();
        EXPECT_EQ(timesReady, expected);
    }
    // Index 2 is the acknowledgement of the third tickle. Its id carries a 4 because that tickle
    // was the fourth message from the framework, after one service request and two tickles.
    const wire::HapHeader ack = framework->Received(HapCode::Ack).at(2).header;
    EXPECT_EQ(ack.id, wire::kHapIdFramework | 4);
    EXPECT_EQ(ack.flags, 0x000F);

    // A tickle whose count differs from ours is told on the console when asked for.
    const Bytes tickle = HostMessage({.type = wire::HapType::Admin, .code = HapCode::RemoteTickle},
                                     test::Pack(wire::HapClockForm::Ticks, std::uint32_t{5}));
    framework->SendQueueMessage(tickle);
    EXPECT_THAT(TakeConsole(), testing::Not(testing::HasSubstr("tick diff")));
    ShellValue("SetRseTickDiag 1");
    framework->SendQueueMessage(tickle);
    EXPECT_THAT(TakeConsole(), testing::HasSubstr("tick diff RSE 5 HOST "));
    // Further tickles, even with a differing count, do not raise the ready event again.
    EXPECT_EQ(timesReady, 1);
}

TEST_F(HapConvTest, TheAliveReplyRepeatsTheFrameworksNameUpToItsFirstZero)
{
    const struct
    {
        std::string name;
        std::string reply;
    } cases[] = {
        {"\0X48 RSE"s, std::string(9, '\0') + "JX48Host\0"s},
        {"JX\0A RSE"s, "JX"s + std::string(7, '\0') + "JX48Host\0"s},
    };
    for (const auto& row : cases) {
        Bytes request(row.name.begin(), row.name.end());
        // Growing the buffer fills it with zeros up to the size of a service request.
        request.resize(wire::kHapServiceRequestSize);
        framework->SendQueueMessage(
            HostMessage({.type = wire::HapType::Admin, .code = HapCode::RequestService}, request));
        const Bytes reply = framework->Received(HapCode::RequestServiceReply).back().params;
        EXPECT_EQ(std::string(reply.begin(), reply.end()), row.reply);
    }
    // An odd name in the request does not keep the link from becoming usable.
    EXPECT_EQ(Open(), 1);
}

TEST_F(HapConvTest, SessionDataBringsItsTime)
{
    framework->RequestService();
    // From here on, data for this session is delivered under number 5 instead of the 1 it was
    // requested with.
    link->SetSessionCallback(static_cast<std::uint8_t>(Open()), {this, 5});
    calls.clear();
    const struct
    {
        std::uint16_t flags;
        bool timeValid;
        bool executionTime;
    } cases[] = {
        {wire::kHapTimeValid | wire::kHapTimeIsExecution, true, true},
        {wire::kHapTimeValid | wire::kHapTimeIsStamp, true, false},
        {0, false, false},
    };
    for (const auto& row : cases) {
        framework->SendQueueMessage(
            HostMessage({.session = 1, .type = wire::HapType::Ascii, .flags = row.flags, .time = 1234}, {7}));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().callbackType, 5);
        EXPECT_EQ(calls.back().data, Bytes{7});
        EXPECT_EQ(calls.back().timeValid, row.timeValid) << row.flags;
        EXPECT_EQ(calls.back().executionTime, row.executionTime) << row.flags;
        // The time value is passed on even when its flag says that it is not valid, so a client
        // has to look at timeValid first.
        EXPECT_EQ(calls.back().time, 1234u);
    }
}

TEST_F(HapConvTest, SessionNumbersRunOutAndComeBack)
{
    framework->RequestService();
    // A protocol name of 50 characters and a list of 20 ports are both refused before a number is
    // taken: the first good request below still gets 1.
    EXPECT_EQ(Open(std::string(50, 'x')), -1);
    EXPECT_EQ(link->RequestSession("/vtr/bvw", Bytes(20, 2), 0, {this, 1}), CHAPconv::kRefused);
    for (int expected = 1; expected <= 19; ++expected) {
        ASSERT_EQ(Open(), expected);
    }
    // Numbers 1 to 19 are in use, so a twentieth session is refused until one is stopped.
    EXPECT_EQ(Open(), -1);
    link->StopSession(7, {this, 2});
    framework->Settle();

    // A plug-in's refusal comes with the session's number.
    framework->silent = true;
    link->RequestSession("/vtr/bvw", Bytes{2}, 0, {this, 1});
    // The two bytes are the session number, 7, and a result other than 0. The client is told
    // kNoSession, and 7 becomes free again, which the last line of the test shows.
    framework->Answer(framework->received.back(), HapCode::SessionReply, 7, {7, 3});
    framework->Settle();
    EXPECT_EQ(calls.back().session, kNoSession);

    framework->silent = false;
    EXPECT_EQ(Open(), 7);
}

TEST_F(HapConvTest, ALongListArrivesWhole)
{
    framework->RequestService();
    // The list begins with its count, and zero-terminated names follow. Ten names take 15 bytes
    // and thirty take 16, so with the count it is 631 bytes long and yet has to reach the client
    // in one call.
    Bytes expected{40};
    for (int index = 0; index < 40; ++index) {
        const std::string& name = framework->protocols.emplace_back("/vtr/protocol" + std::to_string(index));
        expected.insert(expected.end(), name.c_str(), name.c_str() + name.size() + 1);
    }
    link->GetPortProtocols({this, 6});
    framework->Settle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, expected);
}

TEST_F(HapConvTest, MalformedAndStrayMessagesReachNobody)
{
    framework->RequestService();
    link->SetSessionCallback(static_cast<std::uint8_t>(Open()), {this, 5});
    calls.clear();

    // The header of this message promises three data bytes, but two are there.
    Bytes cut = DataMessage(1, {1, 2, 3});
    cut.pop_back();
    Bytes two = DataMessage(1, {4});
    std::ranges::copy(DataMessage(1, {5}), std::back_inserter(two));
    // In order: less than a header, data cut short, a wrong header size, 487 + 26 = 513 bytes,
    // session 0, a session that nobody has, and two messages joined. Of the joined pair the first
    // is delivered and the second is not.
    for (const Bytes& message : {Bytes{26, 0}, cut, DataMessage(1, {1}, 27), DataMessage(1, Bytes(487)),
                                 DataMessage(0, {1}), DataMessage(200, {1}), two}) {
        framework->SendQueueMessage(message);
    }
    // A second reply for a session that is already open must not reach the client either.
    framework->Answer(framework->received.back(), HapCode::SessionReply, 1, {1, 0});
    framework->Settle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, Bytes{4});
}

TEST_F(HapConvTest, KeywordMessagesAreAnsweredOnTheirSession)
{
    framework->RequestService();
    const test::Target enable{kSerPortCd, 1, SerPortKeyword::Enable};
    framework->SendKeywords(9, test::Encode({test::ArgClass::Read, enable}));
    // The answer goes out under session 9, the one the question came with, although no session 9
    // was opened.
    EXPECT_EQ(framework->received.back().header.session, 9);
    EXPECT_EQ(framework->received.back().params, test::Encode({test::ArgClass::Answer, enable, {1}}));
}

// A burst of keyword messages from the framework is taken whole, in order, however it spreads over fields, as
// long as each field's part fits the queue; what a full queue refused is counted and said once in the log.
TEST_F(HapConvTest, ABurstFromTheFrameworkIsTakenWholeAndWhatTheQueueRefusedIsCounted)
{
    framework->RequestService();
    const test::Target enable{kSerPortCd, 1, SerPortKeyword::Enable};
    // Each read names its number in the session byte, so that the answers show the order.
    const auto post = [&](int count, int& first) {
        // The send does not wait, so a full queue shows up as a failed call. The number advances
        // for refused messages too.
        int accepted = 0;
        for (int index = 0; index < count; ++index) {
            Bytes message = HostMessage(
                {.session = static_cast<std::uint8_t>(first++ % 200 + 2), .type = wire::HapType::Keyword},
                test::Encode({test::ArgClass::Read, enable}));
            accepted += os::msgQSend(os::msgQRseCpID, message.data(), message.size(), os::NO_WAIT,
                                     os::MSG_PRI_NORMAL) == os::OK;
        }
        return accepted;
    };
    const auto answers = [&] {
        std::vector<int> sessions;
        for (const auto& message : framework->received) {
            if (message.header.type == wire::HapType::Keyword) {
                sessions.push_back(message.header.session);
            }
        }
        return sessions;
    };

    int next = 0;
    ASSERT_EQ(post(100, next), 100);
    RunFields(1);
    // The queue takes 128 messages, as the burst of 200 below shows. This second hundred fits only
    // if the single field before it has removed at least 72 of the first.
    ASSERT_EQ(post(100, next), 100) << "the queue holds what the last field left";
    framework->Settle();
    std::vector<int> heard = answers();
    ASSERT_EQ(heard.size(), 200u);
    for (std::size_t index = 0; index < heard.size(); ++index) {
        ASSERT_EQ(heard[index], static_cast<int>(index % 200 + 2)) << "answer " << index;
    }
    EXPECT_EQ(link->LostFromFramework(), 0u);

    // Nothing runs between these sends, so the queue fills up: 128 are accepted and 200 - 128 = 72
    // are lost. With the 200 answers from before, 328 are heard in the end.
    EXPECT_EQ(post(200, next), 128);
    framework->Settle();
    RunFields(2);
    EXPECT_EQ(answers().size(), 328u);
    EXPECT_EQ(link->LostFromFramework(), 72u);
    ExpectError("72 queue messages from the framework lost: the queue was full (72 since the start)");
    EXPECT_EQ(link->LostToFramework(), 0u);
}

TEST_F(HapConvTest, CollectedMessagesLeaveWithTheNextTickAndNeverOverfillTheQueueMessage)
{
    framework->RequestService(true);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(link->SendSessionMessage(1, Bytes(200)), CHAPconv::kSent);
    }
    RunFields(1);
    std::vector<int> moreFollows;
    for (const auto& message : framework->Received(HapCode::SessionData)) {
        moreFollows.push_back(message.header.moreFollows);
    }
    // Each message takes 200 + 26 = 226 bytes. Two make 452, while a third would make 678, so the
    // five leave as two, two and one. The flag is 0 on the last message of each group.
    EXPECT_THAT(moreFollows, ElementsAre(1, 0, 1, 0, 0));
}

TEST_F(HapConvTest, TheTickleTaskSendsTheClockAndThenTickles)
{
    const std::uint32_t start = os::tickGet();
    CHAPTickle::GetInstance()->StartTickle();
    // The clock is sent at the start tick and the tickle 1000 ticks later; 1050 fields cover the
    // first tickle and no second one.
    RunFields(1050);
    EXPECT_EQ(framework->Received(HapCode::SetSystemClock).at(0).params, test::Pack(0, start));
    ASSERT_EQ(framework->Received(HapCode::HostTickle).size(), 1u);
    EXPECT_EQ(framework->Received(HapCode::HostTickle)[0].params,
              test::Pack(0, start + 1000, os::sysClkRateGet()));
}

TEST(ProtocolOptions, LongNamesAreCutAndAShortBufferKeepsWhatIsWhole)
{
    CProtocolOptionInfo options;
    EXPECT_EQ(options.OptionNames2Buffer(), Bytes{0});
    // The second call below replaces these names and does not add to them. Names are cut to 63
    // characters without the call failing.
    EXPECT_TRUE(options.Buffer2OptionNames(test::Pack(2, 7, std::string(70, 'n'), 9, "none")));
    EXPECT_EQ(options.OptionNames2Buffer(), test::Pack(2, 7, std::string(63, 'n'), 9, "none"));
    // The count promises two names, but the second announces four characters and brings one. The
    // call reports failure and still keeps the first name, and the count written back is 1.
    EXPECT_FALSE(options.Buffer2OptionNames(test::Pack(2, 7, "odd", 9, 4, 'n')));
    EXPECT_EQ(options.OptionNames2Buffer(), test::Pack(1, 7, "odd"));
}

}  // namespace
}  // namespace mixer
