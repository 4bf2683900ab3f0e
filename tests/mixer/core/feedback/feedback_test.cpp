/*
 * Covers two ways by which the frame speaks to the outside. The first is the low feedback daemon,
 * a task that passes values of video objects to clients which subscribe, read once or send
 * commands, and that ends when no client is left. The second is the warning dialog, which packs
 * texts and choices into a message for a panel. RunFields lets the frame and its tasks work
 * between a request and the checks.
 */
#include "../probe_frame.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/scheduling/video_lock.h"

namespace mixer {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

// A client of the daemon that keeps the last byte of each message, which is the whole value for
// the small numbers used here.
struct Client : CExtFeedbackIfc
{
    void SendMessage(ByteSpan message) override
    {
        // The daemon must have let go of the video object lock before it calls a client, so that
        // the client can call back into the daemon, as onMessage does below.
        EXPECT_NE(os::semOwner(semMVideoObject), os::taskIdSelf());
        values.push_back(message.back());
        if (onMessage) {
            onMessage();
        }
    }
    void TickTrigger() override { calls += 't'; }
    void CompleteCycle() override { calls += 'c'; }

    std::vector<int> values;
    std::string calls;
    std::function<void()> onMessage;
};

class ExternalFeedback : public ProbeFrame
{
protected:
    void SetUp() override
    {
        ProbeFrame::SetUp();
        daemon = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::Low);
    }

    static bool TaskRuns() { return os::taskNameToId("tExtFBDLow") != os::ERROR; }

    CExtRequestIfc* daemon = nullptr;
    Client standing;
    Client once;
    // One client more than the daemon has room for, so that the last one must be refused.
    std::array<Client, ceIfcNum + 1> crowd;
};

TEST_F(ExternalFeedback, ASubscriberGetsTheValueAndEveryChangeAndAReaderGetsItOnce)
{
    ASSERT_TRUE(daemon->RequestFeedback(kProbe, ProbeKeyword::Value, &standing));
    RunFields(2);
    ASSERT_TRUE(daemon->RequestRead(kProbe, ProbeKeyword::Value, &once));
    RunFields(2);
    // The first value goes to the asking clients alone. A panel hears of the object when something
    // changes.
    EXPECT_FALSE(panel->HasHeard(kValue));

    panel->Set(kValue, 7);
    EXPECT_EQ(panel->Feedback(kValue), 7);
    EXPECT_THAT(standing.values, ElementsAre(0, 7));
    EXPECT_THAT(once.values, ElementsAre(0));
    // A subscription holds one reference to its client until it is released. A single read gives
    // its reference back once it is answered.
    EXPECT_EQ(standing.References(), 1);
    EXPECT_EQ(once.References(), 0);
    EXPECT_THAT(Shell("FDLowPrint"), HasSubstr("FDLow:\n  Cd: 7e, Co: 00 \n    Kw: 01 ["));
}

TEST_F(ExternalFeedback, TheLockIsKeptUntilTheHandlerHasReturned)
{
    // The first answer is already given, but the client must not see it while the handler still
    // holds the lock. The second answer still reaches the panels, which end at 2, while the reader
    // has had its one value.
    probe->hook = [&](CVideoObjectMsg& msg) {
        probe->Answer(msg, std::uint8_t{1});
        EXPECT_EQ(os::semOwner(semMVideoObject), os::taskIdSelf());
        EXPECT_THAT(once.values, ElementsAre());
        probe->Answer(msg, std::uint8_t{2});
    };
    daemon->RequestRead(kProbe, ProbeKeyword::Hook, &once);
    EXPECT_EQ(panel->Feedback(kHook), 2);
    EXPECT_THAT(once.values, ElementsAre(1));
}

TEST_F(ExternalFeedback, CommandsAreAnsweredOnceAlsoWhenTheyAreTimed)
{
    EXPECT_TRUE(daemon->SendCommand(kProbe, ProbeKeyword::Value, Bytes{3}, &once));
    RunFields(2);
    // Due in 5 ticks: nothing has come after 4 fields, and the answer is there after 7. Twelve
    // bytes is the most a timed command can carry. Thirteen are refused, and no reference to the
    // client is left behind.
    EXPECT_TRUE(daemon->SendCommandEx(os::tickGet() + 5, kProbe, ProbeKeyword::Value, Bytes(12, 4), &once));
    RunFields(4);
    EXPECT_THAT(once.values, ElementsAre(3));
    RunFields(3);
    EXPECT_THAT(once.values, ElementsAre(3, 4));

    EXPECT_FALSE(daemon->SendCommandEx(os::tickGet(), kProbe, ProbeKeyword::Value, Bytes(13), &once));
    EXPECT_EQ(once.References(), 0);
}

TEST_F(ExternalFeedback, RefusesWhatItCannotServe)
{
    EXPECT_EQ(CExtFeedbackFactory::GetClassObject(EExtFeedbackClass{0x1234}), nullptr);
    EXPECT_FALSE(daemon->RequestFeedback({0x7D, 0}, 1, &standing));
    for (Client& client : crowd) {
        // Room is counted separately for each kind of request, so the same last client is refused
        // both times.
        EXPECT_EQ(daemon->RequestFeedback(kProbe, ProbeKeyword::Value, &client), &client != &crowd.back());
        EXPECT_EQ(daemon->RequestComplete(&client), &client != &crowd.back());
    }
}

TEST_F(ExternalFeedback, TheTaskEndsWhenTheLastClientLetsGoEvenDuringAnAnswer)
{
    daemon->RequestTickTrigger(&standing);
    daemon->RequestComplete(&standing);
    daemon->RequestFeedback(kProbe, ProbeKeyword::Value, &standing);
    daemon->RequestFeedback(kProbe, ProbeKeyword::Value, &once);
    // Both clients are let go in the middle of a delivery. The reference of the client being
    // called must last until its SendMessage returns, hence the 1. After that nobody is left and
    // the task ends.
    standing.onMessage = [&] {
        daemon->ReleaseFeedback(kProbe, ProbeKeyword::Value, &once);
        daemon->ReleaseAllFeedbacks(&standing, true);
        EXPECT_EQ(standing.References(), 1);
    };
    RunFields(3);
    EXPECT_EQ(standing.calls, "tc");
    EXPECT_EQ(standing.References() + once.References(), 0);
    EXPECT_FALSE(TaskRuns());

    // The task has ended, so the daemon is fetched anew before it is used again.
    daemon = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::Low);
    daemon->RequestRead(kProbe, ProbeKeyword::Value, &crowd[0]);
    RunFields(2);
    EXPECT_THAT(crowd[0].values, ElementsAre(0));

    Shutdown();
    EXPECT_FALSE(TaskRuns());
}

using WarningDialogs = FrameTest;

constexpr Target kDialog{kWarningTarget, WarningKeyword::WarningDialog};

TEST_F(WarningDialogs, CarryTheirChoicesAndCancelComesLastIfThereIsRoom)
{
    const Bytes command{0x24, 0x30, 0x02, 0x01, 0x01};
    // The second text is expected to be empty, because the 300 characters given for it are too
    // long and are dropped as a whole.
    const Bytes head = Pack(100, "T", "", "Text", os::sim::FrameAddress());
    const Bytes choice = Pack("OK", "do", command);

    CWarningDialog dialog;
    dialog.New(100, "T", std::string(300, 'x'), "Text");
    dialog.AddChoice("OK", "do", command, true);
    dialog.Execute(panel->Address());
    // Two choices are counted, the one that was added and the Cancel that Execute puts behind it.
    EXPECT_EQ(panel->Await(kDialog).value().value, Pack(head, 2, choice, "Cancel", "", Bytes{3, 0, 0, 0}));

    panel->Forget();
    panel->Read({kWarningTarget, WarningKeyword::WarningDialogOn});
    dialog.New(100, "T", "", "Text");
    for (int count = 1; count <= 6; ++count) {
        // Five choices fill the dialog. The sixth is refused, and with all places taken the
        // message carries no Cancel.
        EXPECT_EQ(dialog.AddChoice("OK", "do", command, true), count <= 5);
    }
    dialog.Execute();
    EXPECT_EQ(panel->Await(kDialog).value().value, Pack(head, 5, choice, choice, choice, choice, choice));
}

TEST_F(WarningDialogs, AreOffUntilAPanelSwitchesThemOn)
{
    const Target on{kWarningTarget, WarningKeyword::WarningDialogOn};
    // An answer with the same keyword changes nothing; it takes a set command to switch the
    // dialogs on.
    panel->Send(ArgClass::Answer, on, 1);
    EXPECT_TRUE(CWarningDialog::IsDialogOff());
    panel->Set(on, 1);
    EXPECT_EQ(panel->Feedback(on), 1);
    EXPECT_TRUE(CWarningDialog::IsDialogOn());

    panel->Set({kWarningTarget, 3});
    EXPECT_THAT(TakeErrors(), ElementsAre());
    panel->Set({kWarningTarget, 4});
    ExpectError("Keyword not supported");
}

}  // namespace
}  // namespace mixer
