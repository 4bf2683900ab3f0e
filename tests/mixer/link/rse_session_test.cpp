/*
 * These tests follow device sessions from a panel's keyword message to the framework and back. A
 * small device object turns port and type changes into session starts and stops; the session layer
 * sends requests through the link, and the simulated framework answers, or stays silent so that a
 * test can answer by hand or let time run out. Outcomes are read from the device's recorded
 * callbacks, the panel's dialogs, the port status object and the console. Time passes only as
 * fields run, so timing tests step just short of a limit and then past it.
 */
#include "mixer/link/rse_session.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/link/hap_conv.h"
#include "mixer/link/ser_port_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

namespace mixer {
namespace {

using namespace std::string_literals;
using test::Bytes;
using test::Pack;
using test::Target;
using testing::ElementsAre;
using testing::HasSubstr;
using wire::HapCode;
using wire::HapSessionResult;

constexpr std::uint8_t kDeviceCd = 0x71;
constexpr int kTypeKeyword = 1;
constexpr int kPortKeyword = 2;
constexpr int kRequestTimeout = 500;
// Time-outs are noticed in rounds, so one can be seen up to a round late. The tests first run 500
// - 5 = 495 fields and expect nothing, then 82 + 5 = 87 more and expect the time-out to have been
// handled by field 582.
constexpr int kSupervisionRound = 82;
constexpr Target kDialog{kWarningTarget, WarningKeyword::WarningDialog};

// A device object as small as they come.
class Deck : public CRseSession
{
public:
    Deck(_TCmdDestObj cdCo, std::uint8_t initialPort, std::uint8_t characteristic, bool shared)
        : port(initialPort)
    {
        m_tCdCo = cdCo;
        UseKeywords(kwFuncDeck);
        InitSession();
        // The session gets access to the port variable itself, not a fixed number. StartSession
        // therefore picks up whatever port holds at the time, and killing a session can set it to
        // 0 from outside. The two keyword numbers tell the session layer which keywords of this
        // object carry type and port.
        InitSessionPointer(
            0, {"/deck/", m_type, {&port, 1}, kTypeKeyword, kPortKeyword, characteristic, shared});
    }

    using CRseSession::IsConfirmPending;
    using CRseSession::SessionCommand;
    using CRseSession::SessionMsg;

    Target Type() const { return {m_tCdCo, kTypeKeyword}; }
    Target Port() const { return {m_tCdCo, kPortKeyword}; }

    // Port 0 means that no device is set up: such a deck starts no session.
    std::uint8_t port = 0;
    std::vector<std::string> calls;

private:
    static const KeywordTable<Deck> kwFuncDeck;

    // A set stores the type and restarts the session with it. A read is not answered here: it asks
    // the framework for the list of protocols, and the panel gets its answer when that list
    // arrives or the request times out.
    void KwType(CVideoObjectMsg& msg)
    {
        if (msg.IsSet()) {
            std::ranges::copy(msg.data, m_type.begin());
            // The message goes along so that a question or a failure can be shown on the panel
            // that sent it.
            StartSession(0, msg);
        } else if (msg.argumentClass == AC_READ) {
            GetPortProtocols(0);
        }
    }

    // Like every device object, it keeps its port while the operator is asked.
    void KwPort(CVideoObjectMsg& msg)
    {
        if (msg.IsSet()) {
            // The new port has to be stored before StartSession, which reads it from there. If the
            // start ends in a question to the operator, the old value returns: with port 4 and a
            // request for an occupied 3, port is 3 during the call and 4 again afterwards.
            const std::uint8_t before = std::exchange(port, msg.Reader().U8());
            port != 0 ? StartSession(0, msg) : StopSession(0);
            port = IsConfirmPending() ? before : port;
        }
        // Sent for reads and sets alike, so a set that awaits confirmation is answered with the
        // old port.
        Answer(msg, port);
    }

    // The callbacks write to one list, so a test can check their order as well as their number.
    // Received data is recorded as text in the same list.
    void SessionInitCallback(std::uint8_t) override { calls.push_back("ready"); }
    void SessionStopCallback(std::uint8_t) override { calls.push_back("stopped"); }
    void AnnounceEnvSettings(bool) override { calls.push_back("saved"); }
    void SessionMsgCallback(std::uint8_t, const HapContent& message) override
    {
        calls.emplace_back(message.data.begin(), message.data.end());
    }

    // The name is stored with its length in front, in the form in which a set delivers it.
    std::array<char, 32> m_type{3, 'B', 'v', 'w'};
};

const KeywordTable<Deck> Deck::kwFuncDeck{
    {kTypeKeyword, Setting::Environment, &Deck::KwType},
    {kPortKeyword, Setting::Environment, &Deck::KwPort},
};

class RseSessionTest : public test::FrameTest
{
protected:
    RseSessionTest() : FrameTest(Stage::Started) {}

    void SetUp() override
    {
        FrameTest::SetUp();
        framework.emplace();
    }
    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    Deck& AddDeck(std::uint8_t port, std::uint8_t characteristic = 0, bool shared = false)
    {
        // Decks are numbered from 1 in the order they are added, so the first has the object
        // address 7101 that appears in the console text.
        const _TCmdDestObj cdCo{kDeviceCd, ++m_decks};
        auto deck = std::make_unique<Deck>(cdCo, port, characteristic, shared);
        // The data base takes ownership with the move below, so the reference has to be taken
        // first. It stays usable as long as the data base keeps the object.
        Deck& borrowed = *deck;
        CDataBase::GetInstance()->Register(cdCo, "DECK", std::move(deck), kDefaultApplication);
        CDataBase::GetInstance()->EndRegister();
        return borrowed;
    }

    // The bytes of the one dialog that the panel has got since the last call.
    std::string TakeDialog()
    {
        // Messages still under way are delivered first. Forgetting afterwards drops everything the
        // panel has heard, not just dialogs, so other feedback must be checked before this call.
        framework->Settle();
        const std::vector<test::Message> dialogs = panel->Heard(kDialog);
        panel->Forget();
        EXPECT_LE(dialogs.size(), 1u);
        return dialogs.empty() ? "" : std::string(dialogs[0].value.begin(), dialogs[0].value.end());
    }

    static Target Status(int port) { return {kSerPortCd, port, SerPortKeyword::SessionStatus}; }

    std::optional<test::FrameworkPeer> framework;

private:
    std::uint8_t m_decks = 0;
};

TEST_F(RseSessionTest, SessionsStartOneAfterTheOtherOnceTheFrameworkIsReadyAndCarryData)
{
    Deck& first = AddDeck(1);
    Deck& second = AddDeck(2);
    panel->Set(second.Type(), "Other");
    // Sent before the session is ready. It must be dropped and not kept, which the check of the
    // session's data further down confirms.
    second.SessionMsg(0, Bytes{0});
    framework->Connect();

    std::vector<HapCode> requests;
    for (const auto& message : framework->received) {
        if (message.header.type == wire::HapType::Config) {
            requests.push_back(message.header.code);
        }
    }
    // The second start waits until the first session is activated, so the two pairs do not
    // interleave.
    EXPECT_THAT(requests, ElementsAre(HapCode::RequestSession, HapCode::ActivateSession,
                                      HapCode::RequestSession, HapCode::ActivateSession));

    // The framework is asked for the name in lower case, while the shell list keeps the spelling
    // the panel sent.
    const auto* const session = framework->AwaitSession("/deck/other");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->ports, Bytes{2});
    second.SessionMsg(0, Bytes{3, 1});
    framework->SendData(session->number, {'o', 'k'});
    EXPECT_THAT(session->data, ElementsAre(Bytes{3, 1}));
    EXPECT_THAT(second.calls, ElementsAre("ready", "ok"));
    EXPECT_THAT(first.calls, ElementsAre("ready"));
    EXPECT_THAT(Shell("ShowRseSessions"), testing::ContainsRegex("/deck/Other +2 +0 +ACTIVATED"));
}

TEST_F(RseSessionTest, ABurstOfChangesEndsWithTheLastSettingsRunning)
{
    Deck& deck = AddDeck(1);
    framework->Connect();
    const auto set = [](Target target, const auto& value) {
        return test::Message{test::ArgClass::Absolute, target, Pack(value)};
    };
    panel->SendRun({set(deck.Port(), 4), set(deck.Type(), "new")});
    const auto* const session = framework->AwaitSession("/deck/new");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->ports, Bytes{4});
    // Two changes arrive in one run, but there is one stop and one restart: the restart already
    // uses port 4 and the new type.
    EXPECT_THAT(deck.calls, ElementsAre("ready", "stopped", "ready"));

    // A stop overtakes neither the start before it nor a later one.
    panel->Set(deck.Port(), 0);
    framework->Settle();
    // The run ends with port 0, so no session may be left, although a start for port 5 came first.
    panel->SendRun({set(deck.Port(), 5), set(deck.Port(), 0)});
    EXPECT_EQ(framework->AwaitSession("/deck/new"), nullptr);
    panel->SendRun({set(deck.Port(), 5), set(deck.Port(), 0), set(deck.Port(), 6)});
    ASSERT_NE(framework->AwaitSession("/deck/new"), nullptr);
    EXPECT_EQ(framework->sessions.back().ports, Bytes{6});
}

TEST_F(RseSessionTest, AFailedStartIsExplainedToThePanelAndCostsNoSessionNumber)
{
    // With port 0 nothing starts on connecting, so each request below comes from the panel.
    Deck& deck = AddDeck(0);
    framework->Connect();
    const struct
    {
        HapSessionResult result;
        const char* reason;
        int startState;
    } cases[] = {
        {HapSessionResult::NotInstalled, " The protocol driver is not installed !!!", 3},
        {HapSessionResult::NoResources, " Internal failure 3: the protocol's module has no object", 4},
        {static_cast<HapSessionResult>(9), " Internal failure 9", 9},
    };
    for (const auto& row : cases) {
        framework->sessionResult = row.result;
        panel->Set(deck.Port(), 3);
        EXPECT_THAT(TakeDialog(),
                    HasSubstr("The 'deck' type with the protocol 'Bvw' is not started. "s + row.reason));
        EXPECT_EQ(panel->Read<Bytes>(Status(3)),
                  Pack(PortUse::NotActivated, row.startState, "deck", "Bvw\0"s));
    }
    framework->sessionResult = HapSessionResult::Created;
    panel->Set(deck.Port(), 3);
    // Three starts have failed by now. Each has given its number back, so the first one that
    // succeeds gets 1.
    EXPECT_EQ(framework->AwaitSession("/deck/bvw")->number, 1);
}

// A start that no panel asked for, here at the framework's ready, still says why it failed.
TEST_F(RseSessionTest, AFailedStartOfItsOwnIsToldOnTheConsoleAndToEveryPanel)
{
    Deck& deck = AddDeck(3);
    framework->sessionResult = HapSessionResult::NoResources;
    // Reading the console empties it, so the later check sees nothing but the text of this
    // failure.
    TakeConsole();
    framework->Connect();
    const std::string text = "The 'deck' type with the protocol 'Bvw' is not started.  Internal failure 3";
    EXPECT_THAT(TakeDialog(), HasSubstr(text));
    EXPECT_THAT(TakeConsole(), HasSubstr("DECK: " + text));
    // The start has failed, but the port keeps its entry: the status below names the deck and its
    // protocol with start state 4.
    EXPECT_FALSE(deck.SessionIsReady(0));
    EXPECT_EQ(panel->Read<Bytes>(Status(3)), Pack(PortUse::NotActivated, 4, "deck", "Bvw\0"s));
}

TEST_F(RseSessionTest, ARejectedStartIsExplainedAndARejectedActivationCountsAsDone)
{
    Deck& deck = AddDeck(0);
    framework->Connect();
    // A silent peer records requests without answering, which lets the test send each reply by
    // hand.
    framework->silent = true;
    panel->Set(deck.Port(), 3);
    // A rejection carries no session number, so the link has to match it to the pending request.
    // The port then shows start state 4, the same as for missing resources.
    framework->Answer(framework->received.back(), HapCode::Reject, kNoSession, {0});
    EXPECT_THAT(TakeDialog(), HasSubstr("is not started.  The request was rejected"));
    EXPECT_EQ(panel->Read<Bytes>(Status(3)), Pack(PortUse::NotActivated, 4, "deck", "Bvw\0"s));

    panel->Set(deck.Port(), 3);
    const test::FrameworkPeer::HostMessage request = framework->received.back();
    EXPECT_EQ(request.params.at(0), 1) << "the rejected start keeps its session number";
    framework->Answer(request, HapCode::SessionReply, 1, {1, 0});
    framework->Settle();
    EXPECT_EQ(framework->received.back().header.code, HapCode::ActivateSession);
    framework->Answer(framework->received.back(), HapCode::Reject, 1, {0});
    framework->Settle();
    // A rejected start fails, but a rejected activation still makes the session ready, and the
    // device is told so once.
    EXPECT_TRUE(deck.SessionIsReady(0));
    EXPECT_THAT(deck.calls, ElementsAre("ready"));
}

// The framework may still use the session's number, so the next start gets another.
TEST_F(RseSessionTest, AStopThatIsNeverAnsweredLeavesTheSessionIdle)
{
    Deck& deck = AddDeck(3);
    framework->Connect();
    ASSERT_TRUE(deck.SessionIsReady(0));
    framework->silent = true;
    panel->Set(deck.Port(), 0);
    // The session stops being ready as soon as the stop is requested. The device's stop callback
    // comes later, with the answer or, as here, with the time-out.
    EXPECT_FALSE(deck.SessionIsReady(0));
    RunFields(kRequestTimeout - 5);
    EXPECT_THAT(deck.calls, ElementsAre("ready"));
    TakeConsole();
    RunFields(kSupervisionRound + 5);
    EXPECT_THAT(deck.calls, ElementsAre("ready", "stopped"));
    EXPECT_THAT(TakeConsole(), HasSubstr("session of object 7101 was not stopped"));

    framework->silent = false;
    panel->Set(deck.Port(), 4);
    framework->Settle();
    EXPECT_TRUE(deck.SessionIsReady(0));
    // Number 1 stays taken because its stop was never confirmed.
    EXPECT_EQ(framework->sessions.back().number, 2);
    EXPECT_EQ(framework->sessions.back().ports, Bytes{4});
}

// It is not sent again; the time-out that was set for it still runs out.
TEST_F(RseSessionTest, AStartThatCannotBeSentFailsAtOnceAndAgainAtItsTimeOut)
{
    Deck& deck = AddDeck(0);
    framework->Connect();
    // Without the peer nobody empties the queue, so the loop fills it until a send is refused. The
    // connection was made before, because the link would otherwise not accept anything for
    // sending.
    framework.reset();
    while (CHAPconv::GetInstance()->SendSessionMessage(1, Bytes{0}) == CHAPconv::kSent) {
    }
    TakeConsole();
    panel->Set(deck.Port(), 3);
    EXPECT_THAT(TakeConsole(), HasSubstr("error during session start process"));
    EXPECT_THAT(Shell("ShowRseSessionsExt"), HasSubstr("start state 4"));
    // The failure shows on the console and in the start state at once, but the panel is not told
    // until the time-out.
    EXPECT_FALSE(panel->HasHeard(kDialog));

    // The new peer takes what waits in the queue. The request is not among it, as it never got in.
    framework.emplace();
    RunFields(kRequestTimeout + kSupervisionRound);
    EXPECT_THAT(TakeDialog(), HasSubstr("is not started.  Communication timout"));
    EXPECT_TRUE(framework->Received(HapCode::RequestSession).empty());

    panel->Set(deck.Port(), 3);
    const auto* const session = framework->AwaitSession("/deck/bvw");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->number, 1);
    // The two lost messages are the one that ended the filling loop and the session request. The
    // failed start gave its number back, so the later one gets 1.
    ExpectError("2 queue messages to the framework lost: the queue was full (2 since the start)");
}

TEST_F(RseSessionTest, SessionsStopWhenTheFrameworkGoesAndStartAgainWhenItComesBack)
{
    Deck& deck = AddDeck(3);
    framework->Connect();
    ASSERT_TRUE(deck.SessionIsReady(0));

    // The value 0 means that the framework has gone, and 1 that it is back.
    Locked([] { Trigger(SystemEvent::FrameworkReady, 0); });
    EXPECT_FALSE(deck.SessionIsReady(0));
    EXPECT_THAT(Shell("ShowRseSessions"), testing::ContainsRegex("/deck/Bvw +3 +0 +STOPPED"));
    const std::size_t sent = framework->received.size();
    deck.SessionMsg(0, Bytes{1});
    panel->Set(deck.Port(), 4);
    framework->Settle();
    // While the framework is away neither data nor a start is sent. The new port is just stored,
    // and the session starts on it once the framework returns.
    EXPECT_EQ(framework->received.size(), sent);

    Locked([] { Trigger(SystemEvent::FrameworkReady, 1); });
    framework->Settle();
    EXPECT_TRUE(deck.SessionIsReady(0));
    EXPECT_EQ(framework->sessions.back().ports, Bytes{4});
    // The device gets no stop callback when the framework goes, so "ready" stands twice in a row.
    EXPECT_THAT(deck.calls, ElementsAre("ready", "ready"));
}

// A command is never kept for a session that is not ready, where it would reach the device late; but where a
// device is set up, its loss is heard: the panel that gave it in a dialog, the error log once until the
// session is ready again. A session without a port has no device to lose anything.
TEST_F(RseSessionTest, ACommandWhileTheSessionIsNotReadyIsHeardAndNotKept)
{
    Deck& deck = AddDeck(3);
    Deck& unset = AddDeck(0);
    const std::string lost = "The cue was not sent: the deck session of DECK (Bvw) is not ready.";
    EXPECT_FALSE(deck.SessionCommand(0, Bytes{1}, "The cue", panel->Address()));
    EXPECT_THAT(TakeDialog(), HasSubstr("Device not ready"));
    ExpectError(lost);
    // The second loss is shown to the panel again, but it adds nothing to the error log.
    EXPECT_FALSE(deck.SessionCommand(0, Bytes{2}, "The cue", panel->Address()));
    EXPECT_THAT(TakeDialog(), HasSubstr(lost));
    EXPECT_FALSE(deck.SessionCommand(0, Bytes{3}, "The cue"));
    EXPECT_EQ(TakeDialog(), "") << "a command that the frame gave itself has no panel";
    // This deck has port 0, so its lost command is reported neither to the panel nor to the log.
    EXPECT_FALSE(unset.SessionCommand(0, Bytes{4}, "The cue", panel->Address()));
    EXPECT_EQ(TakeDialog(), "");
    EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "once until the session is ready";

    framework->Connect();
    const auto* const session = framework->AwaitSession("/deck/bvw");
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(deck.SessionCommand(0, Bytes{5}, "The cue", panel->Address()));
    framework->Settle();
    EXPECT_THAT(session->data, ElementsAre(Bytes{5})) << "nothing that was lost comes late";
    EXPECT_EQ(TakeDialog(), "");

    Locked([] { Trigger(SystemEvent::FrameworkReady, 0); });
    // The session has been ready in between, so the next loss is logged anew.
    EXPECT_FALSE(deck.SessionCommand(0, Bytes{6}, "The cue"));
    ExpectError(lost);
}

TEST_F(RseSessionTest, TimeOutsStandInForAnswers)
{
    Deck& deck = AddDeck(0);
    framework->Connect();
    framework->silent = true;
    panel->Set(deck.Port(), 3);
    RunFields(kRequestTimeout - 5);
    EXPECT_EQ(TakeDialog(), "");
    RunFields(kSupervisionRound + 5);
    EXPECT_THAT(TakeDialog(), HasSubstr("is not started.  Communication timout"));

    // The late reply is dropped. The next one counts, and so does an activation that is never answered.
    framework->Answer(framework->received.back(), HapCode::SessionReply, 1, {1, 0});
    framework->Settle();
    EXPECT_TRUE(framework->Received(HapCode::ActivateSession).empty());
    panel->Set(deck.Port(), 3);
    // The start that timed out keeps number 1, since the framework may have created that session.
    // The new start therefore uses 2.
    framework->Answer(framework->received.back(), HapCode::SessionReply, 2, {2, 0});
    framework->Settle();
    RunFields(kRequestTimeout - 5);
    EXPECT_FALSE(deck.SessionIsReady(0));
    RunFields(kSupervisionRound + 5);
    // An activation without an answer counts as done at its time-out, just as a rejected one does.
    EXPECT_TRUE(deck.SessionIsReady(0));
}

TEST_F(RseSessionTest, ThePanelGetsTheProtocolsOfTheFolder)
{
    Deck& deck = AddDeck(0);
    panel->Send(test::ArgClass::Read, deck.Type());
    // The wait for a protocol list is twice as long as the one for a session request, 1000 fields.
    // After it the panel still gets a list, with "none" as its single entry.
    EXPECT_FALSE(panel->Await(deck.Type(), 2 * kRequestTimeout - 5));
    EXPECT_EQ(panel->Await(deck.Type(), kSupervisionRound + 5).value().value, Pack(1, 1, "none"));

    framework->Connect();
    framework->protocols = {"/deck/bvw", "/other/x", "/deck/" + std::string(250, 'a'),
                            "/deck/" + std::string(250, 'b'), "/deck/amp"};
    panel->Forget();
    panel->Send(test::ArgClass::Read, deck.Type());
    // The list has names from the deck's own folder, without the folder, and "none" in front. The
    // second name of 250 characters is left out, but the shorter "amp" behind it is still taken,
    // so the count is 4.
    EXPECT_EQ(panel->Await(deck.Type()).value().value,
              Pack(1, 4, "none", "bvw", std::string(250, 'a'), "amp"));
}

TEST_F(RseSessionTest, APanelMustConfirmBeforeItTakesAPort)
{
    Deck& holder = AddDeck(3);
    Deck& newcomer = AddDeck(0);
    framework->Connect();
    panel->Set(newcomer.Port(), 3);
    const std::string dialog = TakeDialog();
    // The dialog carries the complete encoded command that raised the question, not just its text.
    const Bytes command = test::Encode({test::ArgClass::Absolute, newcomer.Port(), {3}});
    EXPECT_THAT(dialog, HasSubstr("The protocol 'Bvw' (/deck/) is running on the requested port 3 ."));
    EXPECT_THAT(dialog, HasSubstr("confirm protocol change" + std::string(command.begin(), command.end())));
    EXPECT_TRUE(newcomer.IsConfirmPending());
    EXPECT_TRUE(holder.SessionIsReady(0));
    EXPECT_EQ(newcomer.port, 0);

    // A session that runs is asked about before it is stopped, and a refusal leaves it running.
    panel->Set(newcomer.Port(), 4);
    framework->Settle();
    // The number of messages before the question is kept to show that asking sends nothing to the
    // framework: neither session is stopped or restarted.
    const std::size_t requests = framework->received.size();
    panel->Set(newcomer.Port(), 3);
    EXPECT_THAT(TakeDialog(), HasSubstr("is running on the requested port 3 ."));
    EXPECT_EQ(newcomer.port, 4);
    EXPECT_TRUE(newcomer.SessionIsReady(0) && holder.SessionIsReady(0));
    EXPECT_EQ(framework->received.size(), requests);

    // With this set, the same command goes through without a question. The holder loses the port:
    // its port is reported as 0, its settings are saved, and its session is stopped before the
    // newcomer starts.
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    panel->Set(newcomer.Port(), 3);
    EXPECT_EQ(panel->Feedback(holder.Port()), 0);
    EXPECT_EQ(TakeDialog(), "");
    EXPECT_THAT(holder.calls, ElementsAre("ready", "saved", "stopped"));
    EXPECT_TRUE(newcomer.SessionIsReady(0));
    EXPECT_EQ(framework->AwaitSession("/deck/bvw")->ports, Bytes{3});
}

// Another start in flight does not put the question off until the device object has kept the port.
TEST_F(RseSessionTest, ThePanelIsAskedAtOnceWhileAnotherStartIsInFlight)
{
    Deck& holder = AddDeck(3);
    Deck& other = AddDeck(0);
    Deck& newcomer = AddDeck(0);
    framework->Connect();
    framework->silent = true;
    panel->Set(other.Port(), 5);
    panel->Set(newcomer.Port(), 3);
    EXPECT_THAT(TakeDialog(), HasSubstr("is running on the requested port 3 ."));
    // The device object looks for a pending question right after StartSession returns. A question
    // raised later would come after it had already kept port 3.
    EXPECT_EQ(newcomer.port, 0);
    EXPECT_TRUE(holder.SessionIsReady(0));
}

TEST_F(RseSessionTest, OnlySessionsOfOneCharacteristicShareAPort)
{
    Deck* const decks[] = {&AddDeck(1, kPortRs422, true), &AddDeck(1, kPortRs422, true),
                           &AddDeck(2, kPortRs422, true), &AddDeck(2, kPortRs485, true)};
    framework->Connect();
    EXPECT_TRUE(decks[0]->SessionIsReady(0) && decks[1]->SessionIsReady(0));
    // Two characteristics compete for port 2 and one of them runs. The loser's port is set to 0,
    // which is why the two ports add up to 2; which deck wins is left open.
    EXPECT_NE(decks[2]->SessionIsReady(0), decks[3]->SessionIsReady(0));
    EXPECT_EQ(decks[2]->port + decks[3]->port, 2);

    Deck& rs232 = AddDeck(0, kPortRs232);
    // The deck was added after the connection was made, so the ready event is raised again with it
    // present.
    Trigger(SystemEvent::FrameworkReady, 1);
    panel->Set(rs232.Port(), 5);
    EXPECT_THAT(TakeDialog(), HasSubstr("(RS232) is started on a RS422/485 port !"));
    // A mismatch between RS232 and the port's kind is a warning, not a refusal: the session runs
    // all the same.
    EXPECT_TRUE(rs232.SessionIsReady(0));
}

TEST_F(RseSessionTest, ThePortObjectReportsAndKillsItsSession)
{
    Deck& deck = AddDeck(3);
    // Four zero bytes mean that the port has no session to report, which is also the state after a
    // kill.
    EXPECT_EQ(panel->Read<Bytes>(Status(3)), Bytes(4));
    framework->Connect();
    EXPECT_EQ(panel->Read<Bytes>(Status(3)), Pack(PortUse::Activated, 0, "deck", "Bvw\0"s));

    test::TestPanel other("127.0.0.21");
    panel->Forget();
    EXPECT_EQ(other.Read<Bytes>(Status(3)), Pack(PortUse::Activated, 0, "deck", "Bvw\0"s));
    // The answer to a read goes to the panel that asked. A change, as with the enable keyword
    // below, reaches the other panel too.
    EXPECT_FALSE(panel->HasHeard(Status(3)));

    const Target enable{kSerPortCd, 3, SerPortKeyword::Enable};
    EXPECT_EQ(panel->Read(enable), 1);
    panel->Set(enable, 0);
    EXPECT_EQ(other.Await(enable).value().value, Bytes{0});

    const Target kill{kSerPortCd, 3, SerPortKeyword::Kill};
    // Reading the kill keyword has no effect; it takes a set to end the session.
    panel->Send(test::ArgClass::Read, kill);
    EXPECT_TRUE(deck.SessionIsReady(0));
    panel->Set(kill);
    EXPECT_EQ(panel->Feedback<Bytes>(Status(3)), Bytes(4));
    // The kill also clears the port in the device object, through the access it gave when its
    // session was set up.
    EXPECT_EQ(deck.port, 0);
    EXPECT_TRUE(framework->sessions.back().terminated);
}

TEST(ProtocolNames, OnlyUsableOnesPass)
{
    // Refused are the empty name, names that begin with "none" in any case, names with a brace or
    // a character beyond ASCII, and names of 31 characters. A name of 30 still passes.
    for (const std::string& name :
         {""s, "none"s, "None"s, "NONEsuch"s, "nonesuch"s, "a{b"s, "a\xE4"s, std::string(31, 'x')}) {
        EXPECT_FALSE(CRseSession::VerifyProtocolName(name)) << name;
    }
    EXPECT_TRUE(CRseSession::VerifyProtocolName(std::string(30, 'z')));
}

}  // namespace
}  // namespace mixer
