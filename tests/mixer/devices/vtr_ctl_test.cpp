/*
 * Checks a VTR control from both of its ends: a test panel sets and reads keywords, while a
 * framework peer plays the plug-in and exchanges raw byte messages with it. Where a test needs the
 * plug-in, Open picks a type and a port and keeps the session, Sent returns what the control has
 * sent since the last call, and Report feeds in a plug-in message and lets the frame work on it.
 * Open has to come first, since Sent and Report follow the session pointer without a check. What
 * the panel then reads or hears is compared with the bytes reported.
 */
#include "mixer/devices/vtr_control/vtr_ctl.h"

#include <algorithm>

#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/umd/umd.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/framework_frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// The keyword is a template parameter because the tests address the same object with two enums,
// VtrKeyword and VtrCtlKeyword.
constexpr Target Vtr(auto keyword, int co = 1)
{
    return {kVtrCtlCd, co, keyword};
}

// The last part is the type name that Open sets; a control set to 'amp_v687' opens '/vtr/amp_v687'
// instead.
constexpr const char* kProtocol = "/vtr/odetics_v687";

// Byte offsets in the answer of keyword 79.
constexpr std::size_t kStateTc = 4;
// The three times take four bytes each and lie back to back at 4, 8 and 12, so a slice of twelve
// bytes from kStateTc covers them together.
constexpr std::size_t kStateVitc = 8;
constexpr std::size_t kStateTt = 12;
constexpr std::size_t kStateConnected = 21;
constexpr std::size_t kStateCueUpDone = 27;
// Follows the eight flags at 20 to 27 that a machine report fills. It tells of the session itself
// and is 1 before the machine has reported anything.
constexpr std::size_t kStateSessionActive = 28;

// Lowest byte first, the order of option words in the plug-in's messages: 0x80000005 becomes 05 00
// 00 80.
Bytes Le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The caller must keep offset + count within the bytes, as nothing here checks it; single bytes
// are read with at(), which throws instead.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

// Reaches straight into the frame's own object, so the tests call it inside Locked or Capture.
CVtrCtl& Vtr1()
{
    return *FindObject<CVtrCtl>({kVtrCtlCd, 1});
}

class VtrCtlTest : public test::WithFramework<>
{
protected:
    // The frame has to be up before the framework peer connects, and Open relies on that
    // connection to wait for its session.
    void SetUp() override
    {
        FrameTest::SetUp();
        ConnectFramework();
    }

    // Returns null when no session comes up, so tests assert the result before going on. It leaves
    // `taken` alone: a test that swaps the session for a new one must set that to 0 itself.
    test::FrameworkPeer::Session* Open(int port = 2)
    {
        panel->Set(Vtr(VtrCtlKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "odetics_v687");
        panel->Set(Vtr(VtrCtlKeyword::Port), port);
        session = framework->AwaitSession(kProtocol);
        return session;
    }

    // What the session has been sent since the last call.
    std::vector<Bytes> Sent()
    {
        // Settling comes before the copy so that messages still on their way are counted;
        // otherwise a check for an empty result could pass too early.
        framework->Settle();
        std::vector<Bytes> sent(session->data.begin() + static_cast<std::ptrdiff_t>(taken),
                                session->data.end());
        // Moves the mark to the end, so a call whose result is dropped serves to skip everything
        // so far. After the three opening messages the mark is 3, and the next call starts at
        // index 3.
        taken = session->data.size();
        return sent;
    }

    // The first two bytes select the kind of message: 3, 1 carries the machine's flags, 3, 2 its
    // times, 3, 3 its motion, and 3, 0 the answer to a command. Those starting with 9 deal with
    // options. Two fields run afterwards so that the control has handled the message before the
    // test looks.
    void Report(const Bytes& message)
    {
        framework->SendData(session->number, message);
        RunFields(2);
    }

    // The value is copied out under the lock, so the caller can compare it after the frame runs
    // on.
    static std::uint32_t HostOptions()
    {
        std::uint32_t options = 0;
        Locked([&] { options = CVtrCtl::GetHostOptions(); });
        return options;
    }

    // Not owned by the fixture. Tests still read its data after port 0 has ended the session.
    test::FrameworkPeer::Session* session = nullptr;
    // Index of the first message in session->data that Sent has not returned yet. It counts within
    // one session and means nothing for the next.
    std::size_t taken = 0;
};

TEST_F(VtrCtlTest, ASessionTellsThePlugInTheHostAndItsOptionsAndTheStatusShowsIt)
{
    ASSERT_NE(Open(), nullptr);
    const std::uint32_t host = HostOptions();
    EXPECT_EQ(host, CVtrCtl::kHostRate50) << "the frame runs 625 lines";
    // The first message carries the stored options version in its fourth byte, 0 here, and then
    // the mask 0xE0000000 of the bits that belong to the host. A new type gets the host's bits
    // alone with 9, 5; the restart below sends the kept options with 9, 4.
    EXPECT_THAT(Sent(),
                ElementsAre(Bytes{9, 6, 1, 0, 0, 0, 0, 0xE0}, Bytes{9, 2}, test::Pack(9, 5, Le32(host))))
        << "a new type puts the plug-in's defaults in force";
    EXPECT_EQ(panel->Read<Bytes>(Vtr(VtrKeyword::VtrState)).at(kStateSessionActive), 1);

    // The plug-in reports its options; a restart keeps the low bits with the host's.
    Report({9, 4, 0x05, 0, 0, 0x80});
    // Version 3 has to come back twice: as the fourth byte of the restarted session's first
    // message and as OptionsVersion in the saved file.
    Report({9, 6, 3});
    // Port 0 ends the session but leaves the type set, so the options survive. Of the reported
    // 0x80000005 the top bit falls under the host's mask, which leaves 0x05 to be joined with the
    // host's own bits.
    panel->Set(Vtr(VtrCtlKeyword::Port), 0);
    EXPECT_EQ(panel->Read<Bytes>(Vtr(VtrKeyword::VtrState)).at(kStateSessionActive), 0);
    panel->Set(Vtr(VtrCtlKeyword::Port), 2);
    session = framework->AwaitSession(kProtocol);
    ASSERT_NE(session, nullptr);
    // The new session starts its own message list; the old index would skip its opening messages
    // or point past its end.
    taken = 0;
    EXPECT_THAT(Sent(), ElementsAre(Bytes{9, 6, 1, 3, 0, 0, 0, 0xE0}, Bytes{9, 2},
                                    test::Pack(9, 4, Le32(0x05 | host))));

    // A change of standard gives the plug-in the new rate.
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    EXPECT_EQ(HostOptions(), CVtrCtl::kHostRate59);
    EXPECT_THAT(Sent(), Contains(test::Pack(9, 4, Le32(0x05 | CVtrCtl::kHostRate59))));
    RunSeconds(3);
    // The saved word includes the host's bits: 0x05 joined with those for the new rate gives
    // 0x40000005.
    EXPECT_THAT(
        ReadFile("/ramdisk/environ.ini"),
        testing::HasSubstr("[VTRCTL1]\r\nType=odetics_v687\r\nPort=2\r\nDelay=0\r\nOptions=0x40000005\r\n"
                           "OptionsVersion=3\r\n"));
}

TEST_F(VtrCtlTest, TransportKeywordsBecomeTheCommandsOfThePlugIn)
{
    ASSERT_NE(Open(), nullptr);
    // Drops the opening messages, so that each case below can demand exactly one command.
    Sent();
    const struct
    {
        int tmc;
        Bytes sent;
    } cases[] = {
        {VTRCTL_PLAY, {3, 0, 0x43}},
        {VTRCTL_STOP, {3, 0, 0x41}},
        {VTRCTL_RECORD, {3, 0, 0x4B}},
        {VTRCTL_REV_PLAY, {3, 0, 0x42, 0xFF, 0x00, 0x00}},
        {VTRCTL_STILL, {3, 0, 0x42, 0x00, 0x00, 0x00}},
        {VTRCTL_FAST_FORWARD, {3, 0, 0x46, 0x7F, 0xFF, 0xFF}},
        {VTRCTL_REWIND, {3, 0, 0x46, 0x80, 0x00, 0x01}},
        {VTRCTL_JOG, {3, 0, 0x42, 0x00, 0x00, 0x00}},
        {VTRCTL_STEP_FORWARD, {3, 0, 0x44, 0x01}},
        {VTRCTL_STEP_BACK, {3, 0, 0x44, 0xFF}},
    };
    // Speeds go out as signed 24-bit numbers, high byte first. Reverse play is FF 00 00, or
    // -65536; fast forward and rewind are the two ends, 7FFFFF and 800001, or plus and minus
    // 8388607. A step is one signed byte, so FF means one back.
    for (const auto& [tmc, sent] : cases) {
        panel->Set(Vtr(VtrKeyword::Tmc), tmc);
        EXPECT_THAT(Sent(), ElementsAre(sent)) << tmc;
    }
    // The value 1 acts as a press and not as a state: the first turns standby on, the second turns
    // it off again.
    panel->Set(Vtr(VtrKeyword::StandBy), 1);
    panel->Set(Vtr(VtrKeyword::StandBy), 1);
    EXPECT_THAT(Sent(), ElementsAre(Bytes{3, 0, 0x48, 1}, Bytes{3, 0, 0x48, 0}));
    // The leading 2 is not passed on, and the time keeps its byte order, unlike the clip times,
    // which are turned round.
    panel->Set(Vtr(VtrKeyword::Goto), 2, 0x01, 0x02, 0x03, 0x04);
    EXPECT_THAT(Sent(), ElementsAre(Bytes{3, 0, 0x4E, 0x01, 0x02, 0x03, 0x04}));

    // Without a session nothing goes out, and the machine counts as stopped.
    panel->Set(Vtr(VtrCtlKeyword::Port), 0);
    // Drops whatever ending the session sent, so that the empty check at the end speaks of the
    // play command alone.
    Sent();
    panel->Set(Vtr(VtrKeyword::Tmc), VTRCTL_PLAY);
    EXPECT_EQ(panel->Read(Vtr(VtrKeyword::Tmc)), VTRCTL_STOP);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VtrCtlTest, TheMachinesReportsFillTheStatus)
{
    ASSERT_NE(Open(), nullptr);
    // The first two flags change places: reported as 1, 0 they show as 0 at offset 20 and 1 at 21.
    // The other six keep their order at 22 to 27, so the last one lands on kStateCueUpDone.
    Report({3, 1, 1, 0, 1, 0, 0, 1, 0, 1});
    Bytes state = panel->Read<Bytes>(Vtr(VtrKeyword::VtrState));
    EXPECT_EQ(Slice(state, 20, 8), (Bytes{0, 1, 1, 0, 0, 1, 0, 1})) << "local follows connected in the block";

    // One time stands for all three; a plug-in that sends three gives each its own.
    Report({3, 2, 0x10, 0x20, 0x30, 0x04});
    state = panel->Read<Bytes>(Vtr(VtrKeyword::VtrState));
    for (const std::size_t offset : {kStateTc, kStateVitc, kStateTt}) {
        EXPECT_EQ(Slice(state, offset, 4), (Bytes{0x10, 0x20, 0x30, 0x04}));
    }
    Report({3, 2, 0x10, 0x20, 0x30, 0x05, 0x11, 0x21, 0x31, 0x06, 0, 0, 1, 2});
    state = panel->Read<Bytes>(Vtr(VtrKeyword::VtrState));
    EXPECT_EQ(Slice(state, kStateTc, 12),
              (Bytes{0x10, 0x20, 0x30, 0x05, 0x11, 0x21, 0x31, 0x06, 0, 0, 1, 2}));

    // Messages cut short change nothing.
    Report({3, 1, 0, 0});
    Report({3, 2, 0x23});
    state = panel->Read<Bytes>(Vtr(VtrKeyword::VtrState));
    // Had the short messages been applied as far as they went, connected would read 0 and the time
    // would start with 0x23. They are dropped whole.
    EXPECT_EQ(state.at(kStateConnected), 1);
    EXPECT_EQ(state.at(kStateCueUpDone), 1);
    EXPECT_EQ(state.at(kStateTc), 0x10);
}

// The goto would otherwise hold the levers off until the operator pressed a transport key.
TEST_F(VtrCtlTest, AMachineThatGoesAwayOrASessionThatStopsEndsTheGoto)
{
    ASSERT_NE(Open(), nullptr);
    Report({3, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    // Shuttle is commanded first so that the lever has a motion to drive once the goto no longer
    // holds it off.
    panel->Set(Vtr(VtrKeyword::Tmc), VTRCTL_SHUTTLE);
    const auto gotoRunning = [&] { return panel->Read<Bytes>(Vtr(VtrKeyword::Goto)).front() != 0; };
    panel->Set(Vtr(VtrKeyword::Goto), 2, Bytes{0x01, 0x00, 0x00, 0x00});
    Sent();
    ASSERT_TRUE(gotoRunning());

    Report({3, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(gotoRunning()) << "a machine that went away reports no end of its goto";
    panel->Set(Vtr(VtrKeyword::TBar), test::I16(0x4000));
    // The speed bytes are left open, as the test is about the lever getting through and not about
    // its scale.
    EXPECT_THAT(Sent(),
                testing::Contains(testing::ElementsAre(3, 0, 0x46, testing::_, testing::_, testing::_)))
        << "the lever drives the machine again";

    // The machine still counts as gone here and the goto starts all the same, so what ends it
    // below is the end of the session.
    panel->Set(Vtr(VtrKeyword::Goto), 2, Bytes{0x01, 0x00, 0x00, 0x00});
    ASSERT_TRUE(gotoRunning());
    panel->Set(Vtr(VtrCtlKeyword::Port), 0);
    framework->Settle();
    EXPECT_FALSE(gotoRunning());
}

TEST_F(VtrCtlTest, TheMotionThePanelsSeeIsWhatTheMachineDoesReadAgainstTheCommand)
{
    ASSERT_NE(Open(), nullptr);
    // The reported code alone does not settle what is seen. Code 0x46 reads as fast forward or
    // rewind at the two end speeds and as shuttle between them. Code 0x42 reads as reverse play at
    // exactly -65536 after that command, as variable one unit off it, and as jog after a jog. Code
    // 0x44 leaves a running record as it was.
    const struct
    {
        int commanded;
        Bytes reported;
        int seen;
    } cases[] = {
        {VTRCTL_PLAY, {3, 3, 0x46, 0x7F, 0xFF, 0xFF}, VTRCTL_FAST_FORWARD},
        {VTRCTL_PLAY, {3, 3, 0x46, 0x80, 0x00, 0x01}, VTRCTL_REWIND},
        {VTRCTL_PLAY, {3, 3, 0x46, 0x10, 0x00, 0x00}, VTRCTL_SHUTTLE},
        {VTRCTL_REV_PLAY, {3, 3, 0x42, 0xFF, 0x00, 0x00}, VTRCTL_REV_PLAY},
        {VTRCTL_REV_PLAY, {3, 3, 0x42, 0xFF, 0x00, 0x01}, VTRCTL_VARIABLE},
        {VTRCTL_JOG, {3, 3, 0x42, 0x00, 0x10, 0x00}, VTRCTL_JOG},
        {VTRCTL_STOP, {3, 3, 0x43, 0x01, 0x00, 0x00}, VTRCTL_PLAY},
        {VTRCTL_PLAY, {3, 3, 0x4B, 0x01, 0x00, 0x00}, VTRCTL_RECORD},
        {VTRCTL_PLAY, {3, 3, 0x41, 0x00, 0x00, 0x00}, VTRCTL_STOP},
        {VTRCTL_RECORD, {3, 3, 0x44, 0x00, 0x00, 0x00}, VTRCTL_RECORD},
    };
    for (const auto& [commanded, reported, seen] : cases) {
        panel->Set(Vtr(VtrKeyword::Tmc), commanded);
        Report(reported);
        // Adding 0 turns the byte into an int, so that a failure prints a number and not a
        // character.
        EXPECT_EQ(panel->Read(Vtr(VtrKeyword::Tmc)), seen) << reported[2] + 0 << " after " << commanded;
        const Bytes state = panel->Read<Bytes>(Vtr(VtrKeyword::VtrState));
        // The status block holds the speed lowest byte first, while the report has it highest byte
        // first.
        const std::int32_t speed = state[0] | state[1] << 8 | state[2] << 16 | state[3] << 24;
        // The signed cast of the top byte carries the sign into the full word: FF 00 01 gives
        // -65536 | 1, which is -65535.
        const std::int32_t expected =
            static_cast<std::int8_t>(reported[3]) * 0x10000 | reported[4] << 8 | reported[5];
        EXPECT_EQ(speed, expected);
    }

    // A goto lasts while the machine winds, and ends with any other motion.
    panel->Set(Vtr(VtrKeyword::Goto), 2, 0x01, 0x00, 0x00, 0x00);
    // The same report read as fast forward in the table; while a goto runs, the panels see
    // shuttle.
    Report({3, 3, 0x46, 0x7F, 0xFF, 0xFF});
    EXPECT_EQ(panel->Read(Vtr(VtrKeyword::Tmc)), VTRCTL_SHUTTLE);
    EXPECT_EQ(panel->Read<Bytes>(Vtr(VtrKeyword::Goto)).at(0), 1);
    // Clears what was heard before, so the goto's end below must come from the stop report.
    panel->Forget();
    Report({3, 3, 0x41, 0, 0, 0});
    EXPECT_EQ(panel->Feedback<Bytes>(Vtr(VtrKeyword::Goto)).at(0), 0);
}

TEST_F(VtrCtlTest, AClipListReachesThePanelThatAskedAndNoOther)
{
    test::TestPanel other("127.0.0.21");
    ASSERT_NE(Open(), nullptr);
    Sent();
    const test::Message request{test::ArgClass::Absolute, Vtr(VtrKeyword::GetAllFileID), {}};
    // The answer is 0 when the request is taken, 2 while another list is under way and 1 when
    // there is no session.
    EXPECT_THAT(panel->Ask(request, request.target), ElementsAre(Bytes{0}));
    EXPECT_THAT(Sent(), ElementsAre(Bytes{3, 0, 0x50}));
    EXPECT_THAT(other.Ask(request, request.target), ElementsAre(Bytes{2})) << "busy until the list is whole";

    // After the opcode come the number of clips in this part and a flag that is 1 while more parts
    // follow. Each clip's time arrives frames first and is turned round, and the flag bits go: 41
    // 02 03 C4 becomes 04 03 02 01.
    Report(test::Pack(3, 0, 0x50, 2, 1, "CLIPA", 0x24, 0x59, 0x59, 0x23, "B", 0x41, 0x02, 0x03, 0xC4));
    Report(test::Pack(3, 0, 0x50, 1, 0, "LAST", 0, 0, 1, 0));
    const std::vector<test::Message> heard = panel->Heard(Vtr(VtrKeyword::FileID));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[0].multicast);
    EXPECT_EQ(heard[0].value, test::Pack(2, 1, "CLIPA", 0x23, 0x59, 0x59, 0x24, "B", 0x04, 0x03, 0x02, 0x01))
        << "hours first, flags masked";
    EXPECT_EQ(heard[1].value, test::Pack(1, 0, "LAST", 0, 1, 0, 0));
    EXPECT_FALSE(other.HasHeard(Vtr(VtrKeyword::FileID)));
    EXPECT_THAT(other.Ask(request, request.target), ElementsAre(Bytes{0}))
        << "the last part ends the request";

    // The other panel's list is on its way when the machine goes away: the request is given up, and asked
    // again the list starts afresh.
    Report(test::Pack(3, 0, 0x50, 1, 1, "HALF", 0, 0, 1, 0));
    Report({3, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    Sent();
    EXPECT_THAT(panel->Ask(request, request.target), ElementsAre(Bytes{0}));
    EXPECT_THAT(Sent(), ElementsAre(Bytes{3, 0, 0x50}));

    // A stopped session gives up the request it was serving.
    panel->Set(Vtr(VtrCtlKeyword::Port), 0);
    RunFields(2);
    // Asked twice on purpose. An answer of 2 the first time would mean the old request was still
    // held, and 2 the second time that the refused one had been kept.
    EXPECT_THAT(panel->Ask(request, request.target), ElementsAre(Bytes{1}))
        << "nothing to ask without a session";
    EXPECT_THAT(panel->Ask(request, request.target), ElementsAre(Bytes{1}));
}

// Another panel's stop ends the machine's list early: the list's last part looks whole, so the panel that
// asked is told that it was cut short, and a list asked again is whole without a word.
TEST_F(VtrCtlTest, AListThatAStopEndsIsReportedCutShortToThePanelThatAsked)
{
    test::TestPanel other("127.0.0.21");
    ASSERT_NE(Open(), nullptr);
    const test::Message request{test::ArgClass::Absolute, Vtr(VtrKeyword::GetAllFileID), {}};
    const Target dialog{kWarningTarget, WarningKeyword::WarningDialog};
    // Searches the message's raw bytes as text, so it does not depend on where in the dialog the
    // words stand.
    const auto cutShort = [&](test::TestPanel& who) {
        const std::vector<test::Message> dialogs = who.Heard(dialog);
        return std::ranges::any_of(dialogs, [](const test::Message& message) {
            return std::string(message.value.begin(), message.value.end()).find("cut short") !=
                   std::string::npos;
        });
    };
    ASSERT_THAT(panel->Ask(request, request.target), ElementsAre(Bytes{0}));
    Report(test::Pack(3, 0, 0x50, 1, 1, "CLIPA", 0, 0, 1, 0));
    other.Set(Vtr(VtrKeyword::Tmc), VTRCTL_STOP);
    RunFields(2);
    Report(test::Pack(3, 0, 0x50, 1, 0, "CLIPB", 0, 0, 1, 0));
    // The stop does not hold back the list: both parts still reach the asker, and the notice comes
    // on top.
    EXPECT_EQ(panel->Heard(Vtr(VtrKeyword::FileID)).size(), 2u);
    EXPECT_TRUE(cutShort(*panel));
    EXPECT_FALSE(cutShort(other));

    panel->Forget();
    ASSERT_THAT(panel->Ask(request, request.target), ElementsAre(Bytes{0}));
    // The flag is 0 in this single part, so the request is over before the stop arrives.
    Report(test::Pack(3, 0, 0x50, 1, 0, "CLIPA", 0, 0, 1, 0));
    other.Set(Vtr(VtrKeyword::Tmc), VTRCTL_STOP);
    RunFields(2);
    EXPECT_FALSE(cutShort(*panel)) << "a stop after the list's end cuts nothing";
}

// A machine that goes away or a session that ends sends no more of a list on its way: the panel that asked
// is told at once that its list was cut short, and why, and only once though the plug-in's last part follows.
TEST_F(VtrCtlTest, AListThatTheMachineOrTheSessionEndsIsReportedCutShortToThePanelThatAsked)
{
    test::TestPanel other("127.0.0.21");
    ASSERT_NE(Open(), nullptr);
    Report({3, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    const test::Message request{test::ArgClass::Absolute, Vtr(VtrKeyword::GetAllFileID), {}};
    // Counts the dialogs instead of just finding one, so that a second notice for the same list
    // would fail the test.
    const auto dialogs = [](const test::TestPanel& who, const std::string& text) {
        const std::vector<test::Message> heard = who.Heard({kWarningTarget, WarningKeyword::WarningDialog});
        return std::ranges::count_if(heard, [&](const test::Message& message) {
            return std::string(message.value.begin(), message.value.end()).find(text) != std::string::npos;
        });
    };

    ASSERT_THAT(other.Ask(request, request.target), ElementsAre(Bytes{0}));
    Report(test::Pack(3, 0, 0x50, 1, 1, "CLIPA", 0, 0, 1, 0));
    Report({3, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(dialogs(other, "cut short: the machine went away"), 1);
    // An empty last part, with no clips and no more to follow, arrives after the notice. It is
    // passed on as the second list message but must not raise another dialog.
    Report(test::Pack(3, 0, 0x50, 0, 0));
    EXPECT_EQ(other.Heard(Vtr(VtrKeyword::FileID)).size(), 2u) << "what still comes goes to the asker";
    EXPECT_EQ(dialogs(other, "cut short"), 1);
    EXPECT_EQ(dialogs(*panel, "cut short"), 0);

    Report({3, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    // Forgets the first notice, so the count of 1 below belongs to the ended session.
    other.Forget();
    ASSERT_THAT(other.Ask(request, request.target), ElementsAre(Bytes{0}));
    Report(test::Pack(3, 0, 0x50, 1, 1, "CLIPA", 0, 0, 1, 0));
    panel->Set(Vtr(VtrCtlKeyword::Port), 0);
    framework->Settle();
    RunFields(2);
    EXPECT_EQ(dialogs(other, "cut short: the session ended"), 1);
    EXPECT_EQ(dialogs(*panel, "cut short"), 0);
}

TEST_F(VtrCtlTest, DurationStartAndActiveClipAnswerTheAskingPanel)
{
    ASSERT_NE(Open(), nullptr);
    Sent();
    panel->Set(Vtr(VtrKeyword::Duration), 0, "FIFTEEN_LETTERS");
    // One letter over the limit: the 15-letter name goes out, and this one sends nothing, which is
    // why two messages are expected for three requests.
    panel->Set(Vtr(VtrKeyword::Duration), 0, "SIXTEEN_LETTERS!");
    panel->Set(Vtr(VtrKeyword::ActiveFilename));
    EXPECT_THAT(Sent(), ElementsAre(test::Pack(3, 0, 0x52, "FIFTEEN_LETTERS"), Bytes{3, 0, 0x54}));

    Report(test::Pack(3, 0, 0x52, "FIFTEEN_LETTERS", 0x05, 0x04, 0x03, 0x02));
    Report(test::Pack(3, 0, 0x54, "ON_AIR"));
    Report({3, 0, 0x53, 7});
    EXPECT_EQ(panel->Await(Vtr(VtrKeyword::Duration))->value,
              test::Pack(0, "FIFTEEN_LETTERS", 0x02, 0x03, 0x04, 0x05));
    EXPECT_EQ(panel->Await(Vtr(VtrKeyword::ActiveFilename))->value, test::Pack(0, "ON_AIR"));
    EXPECT_EQ(panel->Await(Vtr(VtrKeyword::StartFile))->value, Bytes{7});

    // The leading 0 stays behind; the plug-in gets the opcode and the name.
    panel->Set(Vtr(VtrKeyword::StartFile), 0, "NEXT");
    EXPECT_THAT(Sent(), ElementsAre(test::Pack(3, 0, 0x53, "NEXT")));
}

TEST_F(VtrCtlTest, OptionNamesAndSettingsGoThroughThePlugInAndTypeNoneClearsThem)
{
    ASSERT_NE(Open(), nullptr);
    Sent();
    // A read is passed on to the plug-in as a fresh request for its names, and the panel hears the
    // list when the answer comes.
    panel->Send(test::ArgClass::Read, Vtr(VtrCtlKeyword::OptionList));
    EXPECT_THAT(Sent(), ElementsAre(Bytes{9, 2}));
    panel->Forget();
    Report(test::Pack(9, 2, 2, 0, "cue up", 8, "durations"));
    EXPECT_EQ(panel->Feedback<Bytes>(Vtr(VtrCtlKeyword::OptionList)),
              test::Pack(2, 0, "cue up", 8, "durations"));

    panel->Set(Vtr(VtrCtlKeyword::SetOption), 8, 1);
    EXPECT_THAT(Sent(), ElementsAre(Bytes{9, 3, 8, 1}));
    Report({9, 3, 0x00, 0x01, 0x00, 0x80});
    // Bit 8, which was just set, is 0x100; with the top byte 0x80 the bytes 00 01 00 80 read as
    // 0x80000100.
    EXPECT_EQ(panel->Read<std::uint32_t>(Vtr(VtrCtlKeyword::SetOption)), 0x80000100u);

    panel->Forget();
    panel->Set(Vtr(VtrCtlKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "none");
    EXPECT_EQ(panel->Feedback<Bytes>(Vtr(VtrCtlKeyword::OptionList)), Bytes{0});
    EXPECT_EQ(framework->AwaitSession(kProtocol), nullptr);
    Locked([] { EXPECT_TRUE(Vtr1().OptionNames().Options().empty()); });
}

TEST_F(VtrCtlTest, AMemoryRecordGivesTheMarksOnlyWhereItHoldsThem)
{
    Locked([this] {
        CVtrCtl& vtr = Vtr1();
        TVtrCtlOperational whole{};
        whole.inMarkValid = 1;
        whole.inMark = {0x01, 0x02, 0x03, 0x04};
        whole.outMarkValid = 1;
        whole.outMark = {0x02, 0x00, 0x00, 0x00};
        // The result is the number of bytes taken from the record, and 0 below means that it was
        // refused.
        EXPECT_EQ(vtr.RecallExtra(BytesOf(whole), 0), 88);
        EXPECT_EQ(vtr.State().inMark, (BcdTime{0x01, 0x02, 0x03, 0x04}));
        EXPECT_EQ(vtr.State().outMark, (BcdTime{0x02, 0x00, 0x00, 0x00}));

        std::array<std::uint8_t, 10> saved{};
        // Ten bytes are saved: a valid flag and four time bytes for the in mark, then the same for
        // the out mark.
        EXPECT_EQ(vtr.SaveExtra(saved), 10);
        EXPECT_EQ(saved, (std::array<std::uint8_t, 10>{1, 1, 2, 3, 4, 1, 2, 0, 0, 0}));

        // A record too short to reach the marks takes nothing.
        std::array<std::uint8_t, 40> cut{};
        // The filler differs from the marks already held, so any byte taken from the short record
        // would show.
        cut.fill(0x55);
        EXPECT_EQ(vtr.RecallExtra(cut, 0), 0);
        EXPECT_EQ(vtr.State().inMark, (BcdTime{0x01, 0x02, 0x03, 0x04}));
        ExpectError("FALSE");

        // A mark that is no time is corrected in the record itself.
        std::array<std::uint8_t, 10> marks{1, 0x01, 0x02, 0x03, 0x7A, 1, 1, 2, 3, 4};
        // 0x7A has no decimal low digit, so the first mark is cleared together with its valid
        // flag. The second mark is sound and stays, and the non-zero result tells that something
        // was changed.
        EXPECT_NE(vtr.CheckExtra(marks, false), 0);
        EXPECT_EQ(marks, (std::array<std::uint8_t, 10>{0, 0, 0, 0, 0, 1, 1, 2, 3, 4}));
    });
}

TEST_F(VtrCtlTest, FourVtrControlsKeepTheirDelayAndAnswerTheirType)
{
    for (int co = 1; co <= kVtrCtlCount; ++co) {
        EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Delay, co)), 0);
    }
    panel->Set(Vtr(VtrCtlKeyword::Delay), 200);
    EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Delay)), 200) << "the panels may keep more than the file";
    panel->Send(test::ArgClass::Read, Vtr(VtrCtlKeyword::Type), 0);
    EXPECT_EQ(panel->Feedback<Bytes>(Vtr(VtrCtlKeyword::Type)), test::Pack(0, 1, "None"));
    Locked([] { EXPECT_NE(FindObject<CVtrCtl>({kVtrCtlCd, 4}), nullptr); });
}

// The operator is asked before one machine takes another's port; the question names the machine that
// holds it, and the second keeps its own port until the operator confirms.
TEST_F(VtrCtlTest, ASecondMachineOnTheFirstsPortAsksTheOperatorAndKeepsItsPortUntilConfirmed)
{
    ASSERT_NE(Open(2), nullptr);
    panel->Set(Vtr(VtrCtlKeyword::Type, 2), std::uint8_t{0}, std::uint8_t{1}, "amp_v687");
    panel->Set(Vtr(VtrCtlKeyword::Port, 2), 2);
    framework->Settle();
    const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_FALSE(dialogs.empty());
    const std::string text(dialogs.back().value.begin(), dialogs.back().value.end());
    EXPECT_THAT(text, testing::HasSubstr("Port Conflict"));
    EXPECT_THAT(text, testing::HasSubstr("'odetics_v687' (VTR 1)"));
    EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Port, 2)), 0) << "the old port stays until confirmed";
    EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Port)), 2);

    // Stands for the operator's consent. The refused port is not remembered, so the same setting
    // has to be sent again to take effect.
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    panel->Set(Vtr(VtrCtlKeyword::Port, 2), 2);
    EXPECT_NE(framework->AwaitSession("/vtr/amp_v687"), nullptr);
    EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Port, 2)), 2);
    EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Port)), 0) << "the first machine has given its port up";

    panel->Set(Vtr(VtrCtlKeyword::Port, 2), 0);
    EXPECT_EQ(framework->AwaitSession("/vtr/amp_v687"), nullptr) << "port 0 stops the session";
    EXPECT_EQ(panel->Read(Vtr(VtrCtlKeyword::Port, 2)), 0);
}

TEST_F(VtrCtlTest, TheShowStateNamesTheTypeThePortAndTheOptions)
{
    ASSERT_NE(Open(), nullptr);
    Report(test::Pack(9, 2, 1, 8, "durations"));
    Report({9, 6, 3});
    // Option 8 is listed with its bit, 1 << 8, or 00000100 in hex.
    const std::string shown = Capture([] { Vtr1().OnShowState(); });
    for (const char* line : {"\n type     = 12 'odetics_v687'", "\n port     = 2",
                             "options version 3, host option mask e0000000",
                             "option  8 bit 00000100 'durations'", "sessionActive=1"}) {
        EXPECT_THAT(shown, testing::HasSubstr(line));
    }
}

// A display assigned the first VTR's timecode shows the time that the machine reports.
TEST_F(VtrCtlTest, AnUnderMonitorDisplayShowsTheMachinesTimecode)
{
    panel->Set({kUmdAddress, UmdKeyword::Assign}, std::uint8_t{0}, std::uint16_t{0xC8});
    // A port other than the VTR's, so that both sessions can run side by side.
    panel->Set({kUmdAddress, UmdKeyword::Port}, 4);
    test::FrameworkPeer::Session* display = framework->AwaitSession("/umd/umd3a");
    ASSERT_NE(display, nullptr);
    ASSERT_NE(Open(), nullptr);
    Report({3, 2, 0x10, 0x20, 0x30, 0x04});
    RunFields(30);
    framework->Settle();
    // Each BCD byte becomes two characters: 10 20 30 04 is shown as "10203004", without
    // separators.
    const Bytes shown = test::Pack(0, Bytes{'1', '0', '2', '0', '3', '0', '0', '4'}, 0);
    // Looks through everything the display was sent, since texts from before the time arrived may
    // come first. The size is tested before the first bytes are read, as a message may be shorter.
    EXPECT_TRUE(std::ranges::any_of(display->data, [&](const Bytes& message) {
        return message.size() > 3 && message[0] == 3 && message[1] == 0 &&
               std::search(message.begin(), message.end(), shown.begin(), shown.end()) != message.end();
    }));
}

}  // namespace
}  // namespace mixer
