/*
 * Exercises the external automation control between two simulated peers: a panel that sets
 * keywords and reads values, and a framework that opens sessions, delivers wire messages and
 * records what is sent back. Setting a protocol name and a port opens a session; after that, an
 * init request opens the automation's connection, an update request subscribes it to a bus, and a
 * command changes that bus. Changes take effect while fields run, and the framework has to settle
 * before its recorded data is read. The tests follow this path through normal use, a lost
 * framework, a port conflict, refused input and a restart.
 */
#include "mixer/devices/automation/ext_automation_control.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/mixer/framework_frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::HasSubstr;
using wire::CGCMEnum;

// Addresses one keyword of one automation; the tests with two protocols pass 2 as co to reach the
// second.
constexpr Target Auto(AutomationKeyword keyword, int co = 1)
{
    return {kAutomationCd, co, keyword};
}

constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
// The same keyword as a bare byte, because the wire messages carry it as an element number and the
// raw feedback item as its third address byte.
constexpr std::uint8_t kProgramKeyword = static_cast<std::uint8_t>(CrossbarKeyword::Program);

// Packs one system command into a message with a single segment. The segment has to be completed
// before the bytes are read, and they are copied out because the message ends with this function.
Bytes SystemCommand(CGCMEnum::TSystemCmdCode code, const Bytes& parameters)
{
    wire::CExtAutoCtrlMsg message;
    message.NewSegment();
    message.Segment().BuildSystemCommand(code, parameters);
    message.CompleteSegment();
    const ByteSpan bytes = message.GetMessage();
    return {bytes.begin(), bytes.end()};
}

// Packs one element under a constant cd and co, so the address stands once in the segment and the
// keyword becomes the element's number. An update request passes no data, while a command passes
// the source number as its one byte.
Bytes Elements(CGCMEnum::TCommandType type, std::uint8_t cd, std::uint8_t co, std::uint8_t kw,
               const Bytes& data)
{
    wire::CExtAutoCtrlMsg message;
    message.NewElementList(type, CGCMEnum::ceCdCo, cd, co, CGCMEnum::ceStandard);
    message.AddElement(kw, data);
    message.CompleteSegment();
    const ByteSpan bytes = message.GetMessage();
    return {bytes.begin(), bytes.end()};
}

class AutomationTest : public test::WithFramework<>
{
protected:
    void SetUp() override
    {
        // The base fixture comes first; Open relies on the framework that is connected after it.
        FrameTest::SetUp();
        ConnectFramework();
    }

    // Gives automation 1 its protocol and then its port, and waits for the session that follows
    // from the two. The result is null when no such session exists, so callers check it before
    // they use it.
    test::FrameworkPeer::Session* Open(int port)
    {
        panel->Set(Auto(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "avor_v652");
        panel->Set(Auto(AutomationKeyword::Port), port);
        return framework->AwaitSession("/autoctl/avor_v652");
    }
};

TEST_F(AutomationTest, AScriptSwitchesACrosspointAndHearsItsFeedback)
{
    // Set before any traffic, because the last check looks for the sender's trace on the console.
    Shell("SetAutoCtrlMsgDiag 10");
    test::FrameworkPeer::Session* session = Open(2);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->ports, Bytes{2});

    // The order matters: the init request opens the connection, the update request subscribes to
    // the program bus, and only then does the command change it, so that the change is heard as
    // feedback.
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceInitRequest, {1}));
    framework->SendData(session->number, Elements(CGCMEnum::ceNCSRequestUpdate, Cd::ME1, BankCo::Crossbar,
                                                  kProgramKeyword, {}));
    framework->SendData(session->number,
                        Elements(CGCMEnum::ceNCSCommand, Cd::ME1, BankCo::Crossbar, kProgramKeyword, {7}));
    RunFields(5);
    // The fields carry out the command and produce the feedback; settling lets the framework
    // record it before the session's data is read.
    framework->Settle();
    EXPECT_EQ(panel->Read<Bytes>(kProgram).at(0), 7);

    // The last response carries the program bus with its new source.
    ASSERT_FALSE(session->data.empty());
    wire::CExtAutoCtrlMsg response;
    // A received message is taken in whole first and then stepped to its first segment; the
    // command type and the elements are read from that segment.
    ASSERT_EQ(response.TakeMessage(session->data.back()), CGCMEnum::ceOk);
    ASSERT_TRUE(response.StepFirstSegment());
    EXPECT_EQ(response.Segment().GetCommandType(), CGCMEnum::ceNCSResponse);
    const auto element = response.Segment().GetFirstElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->number, kProgramKeyword);
    EXPECT_EQ(element->data.front(), 7);
    EXPECT_THAT(TakeConsole(), HasSubstr("CExtAutoCtrlMsgToRse::Send: (pt: "));
}

TEST_F(AutomationTest, AConnectionOpenedAgainAfterBlockModeSendsEachItemAtOnce)
{
    test::FrameworkPeer::Session* session = Open(2);
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceInitRequest, {1}));
    // The completed request puts the connection into block mode, in which feedback is collected.
    // The release then ends the connection while the framework's session stays open.
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceRequestComplete, {}));
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceReleaseRequest, {}));
    // Long enough for the daemon, left without subscribers, to end.
    RunFields(20);
    // The second connection uses the same session number but sends no completed request, so block
    // mode must not be left over from the first. The subscription went with the release and has to
    // be asked for again.
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceInitRequest, {1}));
    framework->SendData(session->number, Elements(CGCMEnum::ceNCSRequestUpdate, Cd::ME1, BankCo::Crossbar,
                                                  kProgramKeyword, {}));
    framework->SendData(session->number,
                        Elements(CGCMEnum::ceNCSCommand, Cd::ME1, BankCo::Crossbar, kProgramKeyword, {6}));
    RunFields(10);
    framework->Settle();
    // Checked before the feedback, so that a command that failed is not mistaken for feedback that
    // got lost.
    ASSERT_EQ(panel->Read<Bytes>(kProgram).at(0), 6);

    ASSERT_FALSE(session->data.empty()) << "the program bus's feedback reaches the automation";
    wire::CExtAutoCtrlMsg response;
    ASSERT_EQ(response.TakeMessage(session->data.back()), CGCMEnum::ceOk);
    ASSERT_TRUE(response.StepFirstSegment());
    const auto element = response.Segment().GetFirstElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->number, kProgramKeyword);
    EXPECT_EQ(element->data.front(), 6);
}

// Answers of 28 value bytes and more come in the long form, with the count behind the header.
TEST_F(AutomationTest, AFeedbackItemInTheLongFormKeepsItsAddressAndItsValue)
{
    test::FrameworkPeer::Session* session = Open(2);
    ASSERT_NE(session, nullptr);
    constexpr std::uint8_t kValueBytes = 30;
    // The count covers cd, co and keyword as well as the values: 30 + 3 = 33.
    constexpr std::uint8_t kCount = kValueBytes + 3;
    // The upper three bits of the header hold the class and the lower five the count. With 28
    // values the count would be 28 + 3 = 31, which is the mark of the long form, so 27 values are
    // the most that a short item holds. Here the mark is followed by 33 and 0, then the address,
    // which puts the first value at offset 6.
    Bytes item{AC_ANSWER << 5 | 31, kCount, 0, Cd::ME1, BankCo::Crossbar, kProgramKeyword};
    for (std::uint8_t i = 0; i < kValueBytes; ++i) {
        item.push_back(i);
    }
    // The item goes straight to the object, so this test needs neither an init request nor a
    // subscription.
    Locked([&] { FindObject<CExtAutomationControl>({kAutomationCd, 1})->SendMessage(item); });
    RunFields(3);
    framework->Settle();

    ASSERT_FALSE(session->data.empty());
    wire::CExtAutoCtrlMsg response;
    ASSERT_EQ(response.TakeMessage(session->data.back()), CGCMEnum::ceOk);
    ASSERT_TRUE(response.StepFirstSegment());
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    // The address comes back as the segment's constant elements and the keyword as the element's
    // number. An item read with the short layout would take the count bytes for cd and co.
    response.Segment().GetConstantElements(cd, co);
    EXPECT_EQ(cd, Cd::ME1);
    EXPECT_EQ(co, BankCo::Crossbar);
    const auto element = response.Segment().GetFirstElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->number, kProgramKeyword);
    // The whole run from 0 to 29 is compared, so a value that is cut off or shifted by the longer
    // header shows.
    EXPECT_EQ(Bytes(element->data.begin(), element->data.end()), Bytes(item.begin() + 6, item.end()));
}

// A framework that goes and comes back ends the session, not the automation's link beyond the plug-in: the
// session that the frame opens again carries the feedback that the automation asked for, collected as it
// asked, and nothing leaves while no session is there.
TEST_F(AutomationTest, ASessionOpenedAgainAfterTheFrameworkCameBackCarriesTheAutomationsFeedback)
{
    test::FrameworkPeer::Session* session = Open(2);
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceInitRequest, {1}));
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceRequestComplete, {}));
    framework->SendData(session->number, Elements(CGCMEnum::ceNCSRequestUpdate, Cd::ME1, BankCo::Crossbar,
                                                  kProgramKeyword, {}));
    RunFields(5);
    framework->Settle();

    // FrameworkReady with 0 reports the framework as gone, and with 1 as back.
    Locked([] { Trigger(SystemEvent::FrameworkReady, 0); });
    // Counted after the loss, so that whatever is sent from here on, while the subscribed bus
    // changes, makes the numbers differ.
    const std::size_t sent = framework->received.size();
    panel->Set(kProgram, 4);
    RunFields(5);
    framework->Settle();
    EXPECT_EQ(framework->received.size(), sent) << "no session, nothing sent";

    Locked([] { Trigger(SystemEvent::FrameworkReady, 1); });
    framework->Settle();
    // The earlier pointer belongs to the session that ended; the one opened on the framework's
    // return is the last in the list.
    session = &framework->sessions.back();
    ASSERT_NE(session->number, 0);
    auto* control = FindObject<CExtAutomationControl>({kAutomationCd, 1});
    ASSERT_NE(control, nullptr);
    // The automation has sent nothing since the framework came back, so the connection and its
    // block mode must have been kept.
    EXPECT_TRUE(control->HasConnection());
    EXPECT_TRUE(control->IsBlockMode());
    // Cleared so that the last entry can only stem from the change to 6, not from anything sent
    // while the session opened.
    session->data.clear();
    panel->Set(kProgram, 6);
    RunFields(10);
    framework->Settle();
    ASSERT_FALSE(session->data.empty()) << "the new session hears the program bus";
    wire::CExtAutoCtrlMsg response;
    ASSERT_EQ(response.TakeMessage(session->data.back()), CGCMEnum::ceOk);
    ASSERT_TRUE(response.StepFirstSegment());
    const auto element = response.Segment().GetFirstElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->number, kProgramKeyword);
    EXPECT_EQ(element->data.front(), 6);
}

TEST_F(AutomationTest, AnInitRequestWithoutItsParameterOpensNothing)
{
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    // Without its parameter the request opens no connection, and the command that follows must not
    // reach the bus.
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceInitRequest, {}));
    framework->SendData(session->number,
                        Elements(CGCMEnum::ceNCSCommand, Cd::ME1, BankCo::Crossbar, kProgramKeyword, {9}));
    RunFields(3);
    EXPECT_NE(panel->Read<Bytes>(kProgram).at(0), 9);
}

TEST_F(AutomationTest, NoneInAnyCaseAndShortNamesStopTheSessionAndTheCheckRepairsTheLine)
{
    ASSERT_NE(Open(2), nullptr);
    for (const char* none : {"no", "None"}) {
        // Each pass opens the session again, so its end is due to this pass's spelling of none.
        // The port is still 2 from Open, and the name alone is enough.
        panel->Set(Auto(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "avor_v652");
        ASSERT_NE(framework->AwaitSession("/autoctl/avor_v652"), nullptr);
        panel->Set(Auto(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, none);
        EXPECT_EQ(framework->AwaitSession("/autoctl/avor_v652"), nullptr) << none;
    }
    // A name of 31 characters is refused, and the message gives that length in hexadecimal as 1f.
    // The type then reads "None", the same text that the last pass of the loop sent.
    panel->Set(Auto(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, std::string(31, 'x'));
    EXPECT_THAT(TakeConsole(), HasSubstr("ExtAutomationControl: wrong type setting 1f"));
    EXPECT_EQ(panel->Read<Bytes>(Auto(AutomationKeyword::Type), std::uint8_t{0}),
              test::Pack(std::uint8_t{0}, std::uint8_t{1}, "None"));
}

TEST_F(AutomationTest, ASecondProtocolOnABusyPortAsksTheOperatorAndConfirmMovesIt)
{
    ASSERT_NE(Open(2), nullptr);
    panel->Set(Auto(AutomationKeyword::Type, 2), std::uint8_t{0}, std::uint8_t{1}, "other");
    // Port 2 belongs to automation 1, so this request only raises the dialog; automation 2 stays
    // at port 0.
    panel->Set(Auto(AutomationKeyword::Port, 2), 2);
    framework->Settle();
    const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_FALSE(dialogs.empty());
    EXPECT_THAT(std::string(dialogs.back().value.begin(), dialogs.back().value.end()),
                HasSubstr("Port Conflict"));
    EXPECT_EQ(panel->Read(Auto(AutomationKeyword::Port, 2)), 0) << "the old port stays until confirmed";

    // The confirmation moves nothing by itself: the same port has to be requested again, and then
    // automation 1 falls back to port 0 and the new session gets port 2.
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    panel->Set(Auto(AutomationKeyword::Port, 2), 2);
    EXPECT_EQ(panel->Feedback(Auto(AutomationKeyword::Port)), 0);
    EXPECT_EQ(framework->AwaitSession("/autoctl/other")->ports, Bytes{2});
}

// The automation that loses its port to another session loses its feedback connection with it, as a stop
// by its own Port keyword does.
TEST_F(AutomationTest, ASessionThatLosesItsPortLetsGoOfTheAutomationsSubscriptions)
{
    test::FrameworkPeer::Session* session = Open(2);
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, SystemCommand(CGCMEnum::ceInitRequest, {1}));
    framework->SendData(session->number, Elements(CGCMEnum::ceNCSRequestUpdate, Cd::ME1, BankCo::Crossbar,
                                                  kProgramKeyword, {}));
    RunFields(5);
    // Looks the object up and reads its state under the lock, and hands the result out so that the
    // assertions run outside it.
    const auto connected = [] {
        bool open = false;
        Locked([&] { open = FindObject<CExtAutomationControl>({kAutomationCd, 1})->HasConnection(); });
        return open;
    };
    // Without this the final check would also pass if no connection had ever been opened.
    ASSERT_TRUE(connected());

    // Confirmed in advance, so the first request for the busy port already moves it.
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    panel->Set(Auto(AutomationKeyword::Type, 2), std::uint8_t{0}, std::uint8_t{1}, "other");
    panel->Set(Auto(AutomationKeyword::Port, 2), 2);
    ASSERT_NE(framework->AwaitSession("/autoctl/other"), nullptr);
    EXPECT_FALSE(connected());
}

// "n", "no", "non" and an empty name mean none and are stored as "none": the session base, which knows only
// the whole word, never asks for a protocol of that name.
TEST_F(AutomationTest, AShortFormOfNoneIsStoredAsNone)
{
    ASSERT_NE(Open(2), nullptr);
    for (const char* none : {"n", "no", "non", ""}) {
        SCOPED_TRACE(none);
        panel->Set(Auto(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, none);
        EXPECT_EQ(panel->Read<Bytes>(Auto(AutomationKeyword::Type), std::uint8_t{0}),
                  test::Pack(std::uint8_t{0}, std::uint8_t{1}, "none"));
    }
    // Taking the framework away and bringing it back makes the session base ask for its sessions
    // again, which is when a wrongly kept name would show.
    Locked([] { Trigger(SystemEvent::FrameworkReady, 0); });
    Locked([] { Trigger(SystemEvent::FrameworkReady, 1); });
    RunFields(5);
    framework->Settle();
    // The list still holds the session from Open, so its protocol is the only one allowed. A name
    // kept as "n" would appear here as "/autoctl/n".
    for (const test::FrameworkPeer::Session& requested : framework->sessions) {
        EXPECT_EQ(requested.protocol, "/autoctl/avor_v652");
    }
}

TEST_F(AutomationTest, SettingsSurviveARestart)
{
    ASSERT_NE(Open(4), nullptr);
    // The framework goes first, and the seconds after it leave time for the settings to reach the
    // file.
    framework.reset();
    RunSeconds(3);
    // Type and port are the values set by Open; the test leaves the remaining lines untouched.
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"),
                HasSubstr("[AUTO_CTRL1]\r\nType=avor_v652\r\nPort=4\r\nParity=2\r\nBaudrate=38400\r\n"
                          "Stopbit=1\r\nTrep=0\r\n"));
    Restart(By::Stop);
    EXPECT_EQ(panel->Read(Auto(AutomationKeyword::Port)), 4);
}

}  // namespace
}  // namespace mixer
