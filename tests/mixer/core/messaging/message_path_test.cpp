/*
 * Follows messages all the way through the frame: a datagram from a panel enters the message box,
 * the dispatcher finds the object, its handler runs under the video object lock, and answers and
 * changes go back out over the network. The fixture supplies the panel and a probe object that
 * records its values and can run a hook as its handler. Commands that a test gives from inside the
 * frame are wrapped in Locked, since the sender and the dispatcher belong to whoever holds the
 * lock. The cases cover routes, damaged input, timing, load and failing sends.
 */
#include "../probe_frame.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"

namespace mixer {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

using MessagePath = ProbeFrame;

TEST_F(MessagePath, ASetReachesAllPanelsAndAReadAnswersOnlyTheAsker)
{
    // A second panel, needed to tell an answer to the asker from feedback to everybody.
    TestPanel other("127.0.0.21");
    panel->Set(kValue, 42);
    EXPECT_EQ(panel->Feedback(kValue), 42);
    EXPECT_EQ(other.Feedback(kValue), 42);

    panel->Forget();
    other.Forget();
    // Within one tick, so that the first answer is still in the buffer when the second panel speaks.
    panel->Send(ArgClass::Read, kValue);
    other.Send(ArgClass::Read, {kProbe, ProbeKeyword::Bulk});
    RunFields(2);
    // The two answers have different receivers, so they must not share a datagram even though they
    // arise in the same tick.
    EXPECT_EQ(panel->Heard(kValue).size(), 1U);
    EXPECT_FALSE(panel->HasHeard({kProbe, ProbeKeyword::Bulk}));
    EXPECT_TRUE(other.HasHeard({kProbe, ProbeKeyword::Bulk}));
    EXPECT_FALSE(other.HasHeard(kValue));
}

TEST_F(MessagePath, AnAnswerGoesToThePanelPortWhateverPortAsked)
{
    os::sim::LanPeer tool("127.0.0.20", 0x1234);
    // The length comes first, low byte first, and then the message: 0x63 is a read with three
    // bytes after it, the object 0x7E/0 and keyword 1.
    tool.Send({os::sim::FrameAddress(), TestPanel::kPanelPort}, Bytes{4, 0, 0x63, 0x7E, 0, 1});
    EXPECT_TRUE(panel->Await(kValue));
    EXPECT_EQ(tool.Pending(), 0U);
}

TEST_F(MessagePath, DamagedDatagramsChangeNothingAndTheNextCommandIsAnswered)
{
    // A long header with a count of 0x07D0 = 2000. With the 2 length bytes and the 3 of the header
    // this makes 2005 bytes, while the length field claims 65535.
    Bytes oversized{0xFF, 0xFF, 0x3F, 0xD0, 0x07, 0x7E, 0, 1, 9};
    oversized.resize(2005);
    const Bytes datagrams[]{
        {},
        {5},
        {5, 0},
        {5, 0, 0x24, 0x7E, 0, 1},                    // the value is missing
        {4, 0, 0x24, 0x7E, 0, 1, 9},                 // the value lies beyond the stated length
        {4, 0, 0x23, 0x7E, 0, 1},                    // a set without a value
        {7, 0, 0x3F, 0xFD, 0xFF, 0x7E, 0, 1, 9},     // a count that wraps 16 bits
        {2, 0, 0x3F, 0x04},                          // half a count
        {6, 0, 0x20, 0x21, 0x7E, 0x22, 0x7E, 0, 1},  // counts too small for an address
        oversized,
    };
    for (const Bytes& datagram : datagrams) {
        panel->SendDatagram(datagram);
        // The read shows two things: the value is still 0, and the box goes on working after the
        // damaged datagram.
        EXPECT_EQ(panel->Read(kValue), 0) << testing::PrintToString(datagram);
    }
    EXPECT_THAT(probe->Values(), ElementsAre());

    // A length field that claims more or less than came drops the whole datagram, and the box counts it.
    const int dropped = CMsgBox::GetInstance()->BadLengths();
    // Thirteen bytes: a stub of two, a read of an object that does not exist, a set of the value
    // to 7, and the first two bytes of a message that is cut off.
    const Bytes run{0x21, 0, 0x23, 0x7D, 3, 1, 0x24, 0x7E, 0, 1, 7, 0x24, 0x7E};
    // None of the three lengths is the true 13, two being too large and one too small. The sound
    // set command inside must not be executed either.
    for (const std::uint8_t length : {0xFF, 14, 12}) {
        Bytes datagram{length, 0};
        datagram.insert(datagram.end(), run.begin(), run.end());
        panel->SendDatagram(datagram);
        EXPECT_EQ(panel->Read(kValue), 0) << "length " << int{length};
    }
    EXPECT_EQ(CMsgBox::GetInstance()->BadLengths(), dropped + 3);
    EXPECT_THAT(probe->Values(), ElementsAre());

    // What is sound in a run is executed, around a stub and an unknown object and up to the cut.
    Bytes whole{static_cast<std::uint8_t>(run.size()), 0};
    whole.insert(whole.end(), run.begin(), run.end());
    panel->SendDatagram(whole);
    // With the right length the messages are taken one by one. The stub and the unknown object are
    // passed over, the 7 is set, and the cut message at the end is left out.
    EXPECT_THAT(probe->Values(), ElementsAre(7));
    EXPECT_THAT(Capture([] { CMsgDispatcher::GetInstance()->OnShowState(); }), HasSubstr("CD=0x7d CO=0x3"));
}

TEST_F(MessagePath, BeforeNormalOperationOnlyTheEarlySystemKeywordsPass)
{
    struct Case
    {
        EOpPhase phase;
        std::uint8_t cd, keyword;
        bool parsed;
    };
    // Phase OP_I_TRY lets system keywords up to 3 pass and OP_INIT those up to 51. OP_BOOT lets
    // not even keyword 0 pass, and object 0 is refused during OP_INIT.
    for (const Case& c :
         {Case{OP_BOOT, 0x30, 0, false}, Case{OP_I_TRY, 0x30, 3, true}, Case{OP_I_TRY, 0x30, 4, false},
          Case{OP_INIT, 0x30, 51, true}, Case{OP_INIT, 0x30, 52, false}, Case{OP_INIT, 0, 1, false}}) {
        CVideoObjectMsg msg;
        msg.tCdCo.cd = c.cd;
        msg.keyword = c.keyword;
        operationPhase = c.phase;
        EXPECT_EQ(CommandParsedInThisPhase(msg), c.parsed) << int{c.phase} << " " << int{c.keyword};
    }
    // The phase is still OP_INIT from the last case, so this set must not reach the probe.
    panel->Set(kValue, 1);
    EXPECT_THAT(probe->Values(), ElementsAre());
    // The phase is a global variable and has to be put back for the rest of the run.
    operationPhase = OP_NORMAL;
}

TEST_F(MessagePath, ALocalCommandSurvivesItsHandlersUseOfTheSharedSender)
{
    Bytes seen;
    probe->hook = [&](CVideoObjectMsg& msg) {
        // Sends through the same sender whose message is being handled. The data is copied after
        // this call, so it shows whether the nested message has overwritten the outer one.
        probe->SharedSender().Send(Route::Local, AC_ABSOLUTE, kProbe, ProbeKeyword::Value, std::uint8_t{9});
        seen.assign(msg.data.begin(), msg.data.end());
    };
    Locked([&] {
        probe->SharedSender().Send(Route::Local, AC_ABSOLUTE, kProbe, ProbeKeyword::Hook, std::uint8_t{3});
    });
    EXPECT_THAT(seen, ElementsAre(3));
    EXPECT_THAT(probe->Values(), ElementsAre(9));
}

// Where a handler's message goes: by its route, by who sent the command being handled, and by whether an
// outside subscriber has taken the place of the panels for the while.
TEST_F(MessagePath, EachRouteTakesItsOwnWay)
{
    // Plays two parts: as an object it gets the answers to commands it has sent, and as a feedback
    // interface it gets what would otherwise go to the panels. Both end up in the same list.
    struct Recorder final : CObject, CExtFeedbackIfc
    {
        void DispatchCallback(ByteSpan run) override { values.push_back(run.back()); }
        void SendMessage(ByteSpan message) override { values.push_back(message.back()); }
        std::vector<int> values;
    } recorder;
    enum class Way
    {
        Handler,
        Recorder,
        Asker,
        Panels,
        Nowhere
    };
    // Who sent the command whose handler sends: a panel, the recorder, or the frame itself.
    enum class From
    {
        Panel,
        Recorder,
        Frame
    };
    const struct
    {
        Route route;
        From from;
        bool recorderSubscribed;
        Way way;
    } cases[] = {
        {Route::Local, From::Panel, false, Way::Handler},
        {Route::Sender, From::Panel, false, Way::Asker},
        {Route::Sender, From::Recorder, false, Way::Recorder},
        {Route::Sender, From::Frame, false, Way::Asker},
        {Route::Sender, From::Frame, true, Way::Asker},
        {Route::Panels, From::Panel, false, Way::Panels},
        {Route::Panels, From::Panel, true, Way::Recorder},
        {Route::Panels, From::Recorder, false, Way::Panels},
        {Route::Nowhere, From::Panel, false, Way::Nowhere},
    };

    TestPanel other("127.0.0.21");
    CMsgDispatcher& dispatcher = *CMsgDispatcher::GetInstance();
    const Bytes hookCommand{0x24, kProbe.cd, kProbe.co, kHook.keyword, 0};
    std::uint8_t value = 10;
    for (const auto& c : cases) {
        // Every case has a value of its own, so a late message from an earlier case cannot pass
        // for the expected one.
        ++value;
        probe->hook = [&](CVideoObjectMsg&) {
            // A local message has to be a command to make the handler act on it. On the other
            // routes an answer is sent.
            const EArgClass argClass = c.route == Route::Local ? AC_ABSOLUTE : AC_ANSWER;
            probe->SharedSender().Send(c.route, argClass, kProbe, ProbeKeyword::Value, value);
        };
        probe->changes.clear();
        recorder.values.clear();
        panel->Forget();
        other.Forget();
        Locked([&] {
            if (c.recorderSubscribed) {
                dispatcher.SetExtFeedbackIfc(&recorder);
            }
        });
        const std::string label = "case " + std::to_string(value - 10);
        if (c.from == From::Panel) {
            panel->Set(kHook, 0);
        } else if (c.from == From::Recorder) {
            Locked([&] {
                dispatcher.DispatchMsg(hookCommand, &recorder);
                // The dispatcher must not keep the recorder as its sender after the command, or
                // the later cases would answer to it.
                dispatcher.ForgetSender(&recorder);
            });
        } else {
            // A command the frame gives itself answers whoever spoke to the frame last, and the frame's own
            // pings, which it hears back from the network, count as speaking. So the panel speaks first, and
            // the command is given in the same hold of the lock that sees the panel still the last.
            bool given = false;
            for (int attempt = 0; attempt < 3 && !given; ++attempt) {
                panel->Read(kValue);
                panel->Forget();
                Locked([&] {
                    given = CMsgBox::GetInstance()->GetSenderAddress() == panel->Address();
                    if (given) {
                        dispatcher.DispatchMsg(hookCommand, nullptr);
                    }
                });
            }
            ASSERT_TRUE(given) << label << ": the panel never stayed the last to speak";
        }
        RunFields(3);
        // Ends the subscription before the next case, and before the recorder goes out of scope at
        // the end.
        Locked([&] { dispatcher.ClearExtFeedbackIfc(); });

        // Each check compares two truth values, so it also fails if the message turns up on a way
        // it should not have taken.
        EXPECT_EQ(probe->Values() == std::vector<int>{value}, c.way == Way::Handler) << label;
        EXPECT_EQ(recorder.values == std::vector<int>{value}, c.way == Way::Recorder) << label;
        // A command that reaches the handler is fed back to all panels like any other.
        const bool panelsHear = c.way == Way::Panels || c.way == Way::Handler;
        EXPECT_EQ(panel->HasHeard(kValue), panelsHear || c.way == Way::Asker) << label;
        EXPECT_EQ(other.HasHeard(kValue), panelsHear) << label;
    }
}

TEST_F(MessagePath, TheLockIsHandedOverBetweenMessagesButNeverInsideAHandler)
{
    MessageProbe* other = AddProbe(1);
    const auto setLocally = [&](std::uint8_t co, std::uint8_t value) {
        probe->SharedSender().Send(Route::Local, AC_ABSOLUTE, {kProbe.cd, co}, ProbeKeyword::Value, value);
    };
    probe->hook = [&](CVideoObjectMsg&) {
        // The urgent task wants the lock at once but has to wait, since the handler holds it.
        os::taskSpawn("tUrgent", 1, 0, 10000, [&] {
            const VideoLock lock(ELockRequest::HardwareRefresh);
            setLocally(0, 2);
            setLocally(1, 9);
        });
        setLocally(0, 1);
    };
    // Both commands travel in one run. The handler sets 1 undisturbed, the lock then passes to the
    // urgent task, which sets 2 and the other probe's 9, and after that the second command sets 3.
    panel->SendRun({{ArgClass::Absolute, kHook}, {ArgClass::Absolute, kValue, {3}}});
    EXPECT_THAT(probe->Values(), ElementsAre(1, 2, 3));
    EXPECT_THAT(other->Values(), ElementsAre(9));
}

TEST_F(MessagePath, TimedRunsWaitForTheirTickInOrderOfArrival)
{
    const std::uint32_t start = os::tickGet();
    // Runs that are due now or overdue are executed at once, and so is the delay of 21, which is
    // too large and logs an error. That gives 4, 5, 6. Then 2 follows at tick 5, and 1 and 3 at
    // tick 10 in the order in which they arrived.
    for (const auto& [delay, value] : {std::pair{10, 1}, {5, 2}, {10, 3}, {0, 4}, {-3, 5}, {21, 6}}) {
        const Bytes run = Encode({ArgClass::Absolute, kValue, Pack(value)});
        Locked([&, due = start + delay] { CMsgDispatcher::GetInstance()->DispatchMsgAt(due, run); });
    }
    ExpectError("too large delay");
    RunFields(12);
    ASSERT_THAT(probe->Values(), ElementsAre(4, 5, 6, 2, 1, 3));
    // Index 3 is the value 2 and index 5 the value 3, the last of the two that share a tick.
    EXPECT_EQ(probe->changes[3].tick, start + 5);
    EXPECT_EQ(probe->changes[5].tick, start + 10);
}

TEST_F(MessagePath, ALargeChangeIsSpreadOverTicksWithGaplessCheckNumbers)
{
    constexpr int kObjects = 14;
    for (int co = 1; co <= kObjects; ++co) {
        // The bits make the bulk values of 14 objects due at the same time, more than a single
        // tick may send.
        AddProbe(co)->SetFeedbackBit(ProbeKeyword::Bulk);
    }
    RunFields(8);

    std::map<std::uint32_t, int> datagramsByTick;
    std::optional<std::uint32_t> previous;
    // The check message carries a running number, so a gap here would mean a lost datagram.
    for (const Message& check : panel->Heard({0x30, 0x04, 0x0A})) {
        ByteReader reader(check.value);
        EXPECT_EQ(reader.U16(), 0x3501);
        EXPECT_EQ(reader.U32(), 0U);
        const std::uint32_t number = reader.U32();
        // The first number has no predecessor and is compared with itself. From then on each must
        // be one higher than the last.
        EXPECT_EQ(number, previous.value_or(number - 1) + 1);
        previous = number;
        // The demon's four, after the one that was left in the buffer.
        EXPECT_LE(++datagramsByTick[check.tick], 5);
    }
    EXPECT_GE(datagramsByTick.size(), 3U);
    for (int co = 1; co <= kObjects; ++co) {
        // Spreading must neither drop a value nor send it twice.
        EXPECT_EQ(panel->Heard({kProbe.cd, co, ProbeKeyword::Bulk}).size(), 1U) << co;
    }
}

TEST_F(MessagePath, ASpellOfFailedSendsIsReportedOnceAndAnUnreachableNetworkGetsARoute)
{
    const auto send = [&] {
        CMsgBox::GetInstance()->SendMessageTo(Encode({ArgClass::Answer, kValue, {1}}), panel->Address());
    };
    // The first three of the four sends fail and the fourth succeeds. The result is one log entry
    // that holds both the failure and the recovery with its count.
    os::sim::FailSends(ENOBUFS, 3);
    for (int attempt = 0; attempt < 4; ++attempt) {
        Locked(send);
    }
    EXPECT_THAT(TakeErrors(),
                ElementsAre(testing::AllOf(HasSubstr("send failed"), HasSubstr("send ok after 3 failures"))));
    EXPECT_THAT(Capture([] { CMsgBox::GetInstance()->OnShowState(); }), HasSubstr("MaxSendErrors: 3."));

    // An unreachable network makes the box add a route and send again. The panel has therefore
    // heard two messages: the fourth from above and this one.
    os::sim::FailSends(ENETUNREACH, 1);
    Locked(send);
    ExpectError("routeNetAdd");
    EXPECT_EQ(panel->Heard(kValue).size(), 2U);
}

TEST_F(MessagePath, TrafficDumpsLeavePasswordsOut)
{
    // A login-like pair of strings takes 2 + 3 bytes behind the address. The dump shows all five
    // as 00, including the name and the lengths, and prints the message after it unchanged.
    Bytes run = Encode({ArgClass::Absolute, {0x30, 1, 16}, Pack("u", "pw")});
    const Bytes next = Encode({ArgClass::Absolute, kValue, {0x77}});
    run.insert(run.end(), next.begin(), next.end());
    const auto dump = [&](std::size_t size) {
        return Capture([&] { CMsgBox::PrintMessage({run.data(), size}, nullptr, "T"); });
    };
    EXPECT_THAT(dump(14), testing::EndsWith(": 28 30 01 10 00 00 00 00 00 24 7e 00 01 77\n"));
    // The message is cut one byte before its end, and what is there of the two strings must still
    // be blanked.
    EXPECT_THAT(dump(8), testing::EndsWith(": 28 30 01 10 00 00 00 00\n"));
}

TEST_F(MessagePath, TheShellActsAsAPanelAndPrintsTheAnswer)
{
    EXPECT_THAT(Shell("Cmd2 \"01 7E 00 01 2a\""), Not(HasSubstr("TID=")));
    EXPECT_EQ(panel->Feedback(kValue), 42);
    // The first number is the class: 01 sets, 03 reads, and the printed answer begins with 04.
    EXPECT_THAT(Shell("Cmd2 \"03 7e 00 01\""), HasSubstr("04 7e 00 01 2a\n"));

    // In turn: no argument, an address without its keyword, a class beyond the range, a value
    // above one byte, a digit that is not hexadecimal, and an object that does not exist.
    for (const char* line :
         {"Cmd2", "Cmd2 \"01 7e 00\"", "Cmd2 \"08 7e 00 01 01\"", "Cmd2 \"01 7e 00 01 100\"",
          "Cmd2 \"01 7e 00 01 1x\"", "Cmd2 \"01 7d 00 01 01\""}) {
        EXPECT_EQ(ShellValue(line), -1) << line;
    }
    EXPECT_THAT(probe->Values(), ElementsAre(42));
}

}  // namespace
}  // namespace mixer
