/*
 * Exercises the aux control panel object, with a simulated framework in the place of the key
 * hardware and a simulated panel that configures it. Delegation keys choose a target bus and input
 * keys carry sources: a key report coming in switches the selected bus, and the bus's feedback
 * goes out again as a lamp report. Open sets up the mapping that the key tests share before it
 * starts the session. Other tests need no session and check assignments, the enable and refused
 * input through panel messages, the application file or direct calls on the object.
 */
#include "mixer/devices/aux_panel/aux_cp.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/mixer/framework_frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using Kw = AuxCpKeyword;

constexpr Target Panel(Kw keyword)
{
    return {kAuxCpCd, 1, keyword};
}

constexpr std::uint8_t kAuxBus = 3;
// The same cd, co and keyword that Open gives to delegation 1 as its target, so the tests read the
// bus that the keys switch.
constexpr Target kAux{0x10, kAuxBus, AuxKeyword::SetAux};

class AuxCpTest : public test::WithFramework<>
{
protected:
    // Delegation 1 selects aux bus 3; key 1 carries source 5 and key 2 source 7.
    test::FrameworkPeer::Session* Open()
    {
        // The values are the delegation's index from 0, its function, and the cd, co and keyword
        // of its target. Function 16 makes the input keys switch that target to their sources.
        panel->Set(Panel(Kw::DelegationFunct), std::uint8_t{0}, std::uint8_t{16}, std::uint8_t{0x10}, kAuxBus,
                   static_cast<std::uint8_t>(AuxKeyword::SetAux));
        // Keys count from 0 here, so index 0 is key 1.
        panel->Set(Panel(Kw::Assign), std::uint8_t{0}, std::uint8_t{5});
        panel->Set(Panel(Kw::Assign), std::uint8_t{1}, std::uint8_t{7});
        panel->Set(Panel(Kw::Enable), 1);
        // Set before the session opens, because the first message to the hardware already carries
        // this address.
        panel->Set(Panel(Kw::MpkAddr), std::uint8_t{0}, std::uint32_t{0x12});
        ConnectFramework();
        panel->Set(Panel(Kw::Type), std::uint8_t{0}, std::uint8_t{1}, "keys");
        panel->Set(Panel(Kw::Port), 3);
        return framework->AwaitSession("/auxcp/keys");
    }

    // Builds the lamp report expected for the given keys, counted from 0: a 3, a 0 for the input
    // keys, then one byte for each of 100 keys. KeyLamps({0, 5}) sets bytes 2 and 7.
    static Bytes KeyLamps(std::initializer_list<int> lit)
    {
        Bytes lamps(102, 0);
        lamps[0] = 3;
        for (const int key : lit) {
            lamps[2 + key] = 1;
        }
        return lamps;
    }
};

TEST_F(AuxCpTest, AKeyPressSwitchesTheAuxBusAndLightsItsLamp)
{
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    // The last four bytes are the address 0x12 with its low byte first.
    EXPECT_EQ(session->data.at(0), (Bytes{2, 1, 3, 0x12, 0, 0, 0}));

    // A report that starts with 2 tells the key counts. Its second and third numbers are kept as
    // they come, while the first reads back as 30, not as the 10 reported.
    framework->SendData(session->number, {2, 10, 2, 10});
    EXPECT_EQ(panel->Read<Bytes>(Panel(Kw::NoOfKeys)), (Bytes{30, 2, 10}));
    // A report that starts with 3 tells key states: the next byte is 0 for input keys or 1 for
    // delegation keys, and one byte per key follows. Here key 1 is down.
    framework->SendData(session->number, {3, 0, 1, 0});
    RunFields(5);
    framework->Settle();
    EXPECT_EQ(panel->Read<Bytes>(kAux).at(0), 5);
    EXPECT_EQ(session->data.back(), KeyLamps({0, 5})) << "key 6 has source 5 by default";
    // Delegation 1 is the selected one although no delegation key has been pressed.
    Locked([] { EXPECT_EQ(FindObject<CAuxCp>({kAuxCpCd, 1})->DelegationLamps()[0], 1); });

    // A held key acts once; the second key selects its own source.
    panel->Set(kAux, _TVideoInputNumber{9});
    RunFields(2);
    // The same state as before with no release in between. The panel has moved the bus to 9, so a
    // second action of key 1 would show as a return to 5.
    framework->SendData(session->number, {3, 0, 1, 0});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(kAux).at(0), 9);
    // Key 1 is released and key 2 pressed in one report, and only the press acts.
    framework->SendData(session->number, {3, 0, 0, 1});
    RunFields(5);
    framework->Settle();
    EXPECT_EQ(panel->Read<Bytes>(kAux).at(0), 7);
    // Key 2 carries source 7 from Open, and key 8, at index 7, has it by default.
    EXPECT_EQ(session->data.back(), KeyLamps({1, 7}));
}

// A read of one key's assignment is answered to all panels with the key and its source, as a set is, and
// changes nothing; a key beyond the last is not answered.
TEST_F(AuxCpTest, AReadOfAKeysAssignmentTellsAllPanelsTheKeyAndItsSource)
{
    panel->Set(Panel(Kw::Assign), std::uint8_t{3}, std::uint8_t{12});
    RunFields(2);
    // Indexes run from 0 to 99, so 100 is the first one beyond the last key.
    for (const auto& [key, answered] : {std::pair{3, true}, std::pair{100, false}}) {
        SCOPED_TRACE(key);
        // Drops the feedback of the set above, so that what is heard afterwards belongs to the
        // read.
        panel->Forget();
        // The read brings a source of 40 along, which must be ignored: the answer and the stored
        // assignment both stay at 12.
        panel->Send(test::ArgClass::Read, Panel(Kw::Assign), static_cast<std::uint8_t>(key),
                    std::uint8_t{40});
        RunFields(2);
        std::vector<Bytes> heard;
        for (const test::Message& message : panel->Heard(Panel(Kw::Assign))) {
            EXPECT_TRUE(message.multicast);
            heard.push_back(message.value);
        }
        const std::vector<Bytes> expected =
            answered ? std::vector<Bytes>{Bytes{3, 12}} : std::vector<Bytes>();
        EXPECT_EQ(heard, expected);
    }
    Locked([] { EXPECT_EQ(FindObject<CAuxCp>({kAuxCpCd, 1})->Application().key[3], 12); });
}

TEST_F(AuxCpTest, PageKeysShiftTheInputKeys)
{
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    // Delegation key 2 becomes a page key with function 2, which needs no target, so its address
    // is zero.
    panel->Set(Panel(Kw::DelegationFunct), std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0}, std::uint8_t{0},
               std::uint8_t{0});
    panel->Set(Panel(Kw::Assign), std::uint8_t{80}, std::uint8_t{4});
    // With 40 input keys, page 2 shifts an index by 2 * 40, so the first physical key acts as
    // index 80, the one given source 4 above.
    framework->SendData(session->number, {2, 40, 4, 40});
    // The 1 in the second byte makes this a report of delegation keys, and the second of them is
    // down. It comes before the input key because the page has to be chosen first.
    framework->SendData(session->number, {3, 1, 0, 1});
    framework->SendData(session->number, {3, 0, 1});
    RunFields(5);
    EXPECT_EQ(panel->Read<Bytes>(kAux).at(0), 4) << "physical key 1 on page 2 is logical key 81";
}

TEST_F(AuxCpTest, KeysWithoutASourceStayDarkWhenTheTargetCarriesABankOutput)
{
    ASSERT_NE(Open(), nullptr);
    // Takes the source from the keys, the default ones included; otherwise key 6 would light up
    // with source 5 below.
    panel->Set(Panel(Kw::ResetAssign), std::uint8_t{255});
    panel->Set(Panel(Kw::Assign), std::uint8_t{4}, std::uint8_t{5});
    // The bus reports a bank output with the same number, 255, that the reset used for keys
    // without a source. Comparing the numbers alone would light 99 lamps, all but the key at index
    // 4.
    constexpr std::uint8_t kBankOutput = 0xFF;
    const auto lit = [](const std::array<std::uint8_t, kAuxCpKeys>& lamps) {
        return std::count(lamps.begin(), lamps.end(), 1);
    };
    Locked([&] {
        CAuxCp* const auxCp = FindObject<CAuxCp>({kAuxCpCd, 1});
        // The header's count of 7 covers cd, co, keyword and four value bytes. After 0xFF, the
        // other three bytes tell which bank output the bus carries.
        const Bytes feedback{
            AC_ANSWER << 5 | 7, 0x10,    kAuxBus, static_cast<std::uint8_t>(AuxKeyword::SetAux),
            kBankOutput,        Cd::ME1, 1,       1};
        auxCp->SendMessage(feedback);
        EXPECT_EQ(lit(auxCp->KeyLamps()), 0);
        const Bytes five{
            AC_ANSWER << 5 | 7, 0x10, kAuxBus, static_cast<std::uint8_t>(AuxKeyword::SetAux), 5, 0, 0, 0};
        auxCp->SendMessage(five);
        // An ordinary source lights exactly the one key that has it, which shows that the lamps
        // still follow the bus.
        EXPECT_EQ(lit(auxCp->KeyLamps()), 1);
        EXPECT_EQ(auxCp->KeyLamps()[4], 1);
    });
}

// Two delegation keys with different functions on one aux bus hear that bus through one subscription: when
// one of them is given another function, the other key's lamps still follow the bus.
TEST_F(AuxCpTest, AKeyGivenAnotherFunctionLeavesTheBusHeardForAKeyThatStillFollowsIt)
{
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, {2, 10, 2, 10});
    const std::uint8_t kSelectByNumber = 17;
    // The second delegation first joins the bus under function 17 and then leaves that function
    // for 0, with the target unchanged. Delegation 1 still follows the bus, so the shared
    // subscription must outlive the change.
    for (const std::uint8_t function : {kSelectByNumber, std::uint8_t{0}}) {
        panel->Set(Panel(Kw::DelegationFunct), std::uint8_t{1}, function, std::uint8_t{0x10}, kAuxBus,
                   static_cast<std::uint8_t>(AuxKeyword::SetAux));
    }
    RunFields(3);
    // Changed only after the delegation has its new function, so the lamps can be right only if
    // feedback still arrives.
    panel->Set(kAux, _TVideoInputNumber{7});
    RunFields(5);
    Locked([] {
        const CAuxCp* const auxCp = FindObject<CAuxCp>({kAuxCpCd, 1});
        EXPECT_EQ(auxCp->KeyLamps()[1], 1) << "key 2 carries source 7";
        EXPECT_EQ(auxCp->KeyLamps()[0], 0);
    });
}

TEST_F(AuxCpTest, APanelReportCutShortKeepsTheKeyCounts)
{
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, {2, 40, 4, 40});
    EXPECT_EQ(panel->Read<Bytes>(Panel(Kw::NoOfKeys)), (Bytes{100, 4, 40}));
    // Two bytes of the four that a count report needs. It is dropped as a whole, and even the 10
    // that did arrive is not taken over.
    framework->SendData(session->number, {2, 10});
    EXPECT_EQ(panel->Read<Bytes>(Panel(Kw::NoOfKeys)), (Bytes{100, 4, 40}));
}

TEST_F(AuxCpTest, TheDelegationsAndKeysTravelInTheApplicationFile)
{
    // Index 2 with function 17 appears in the file as Delegation3 with 0x11 in front: the file
    // counts from 1 and writes delegations in hexadecimal, but key sources in decimal.
    panel->Set(Panel(Kw::DelegationFunct), std::uint8_t{2}, std::uint8_t{17}, std::uint8_t{0x10},
               std::uint8_t{0x91}, std::uint8_t{1});
    panel->Set(Panel(Kw::Assign), std::uint8_t{3}, std::uint8_t{12});
    test::TftpPeer client;
    const test::IniFile file(client.Get("/appli/default/appli.ini").value_or(""));
    const test::IniFile::KeyTexts keys = file.Keys();
    EXPECT_EQ(keys.at({"AUXCP1", "Delegation1"}), "Delegation1 = \"0x00 0x00 0x00 0x00\"\r\n");
    EXPECT_EQ(keys.at({"AUXCP1", "Delegation3"}), "Delegation3 = \"0x11 0x10 0x91 0x01\"\r\n");
    EXPECT_EQ(keys.at({"AUXCP1", "Key4"}), "Key4 = 12\r\n");

    // The way back: storing the changed file loads it into the running object, so Key4 = 14
    // arrives at index 3.
    ASSERT_TRUE(client.Put("/appli/default/appli.ini", file.With({"AUXCP1", "Key4"}, "Key4 = 14\r\n")));
    Locked([] { EXPECT_EQ(FindObject<CAuxCp>({kAuxCpCd, 1})->Application().key[3], 14); });
}

// The enable takes its byte as it stands, in any class: a step is no toggle, and any non-zero enables.
TEST_F(AuxCpTest, TheEnableTakesItsByteInEveryClass)
{
    // In the first case a toggle would turn 1 into 0, but the byte 1 keeps it enabled. In the last
    // case 5 enables and is stored as 1.
    const struct
    {
        std::uint8_t before;
        test::ArgClass argClass;
        std::uint8_t value;
        int after;
    } cases[] = {{1, test::ArgClass::Increment, 1, 1},
                 {0, test::ArgClass::Increment, 0, 0},
                 {0, test::ArgClass::Increment, 1, 1},
                 {1, test::ArgClass::Absolute, 0, 0},
                 {0, test::ArgClass::Absolute, 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " " << int(c.value));
        panel->Set(Panel(Kw::Enable), c.before);
        panel->Send(c.argClass, Panel(Kw::Enable), c.value);
        RunFields(2);
        Locked([&] { EXPECT_EQ(FindObject<CAuxCp>({kAuxCpCd, 1})->Enabled(), c.after); });
    }
}

// A panel's read of the enable loses its answer to the panel alone, as these keywords' messages from panels
// do; the panels' feedback answers it instead, and the enable stays as it was.
TEST_F(AuxCpTest, APanelsReadOfTheEnableIsAnsweredByTheFeedback)
{
    // Both states are read, so an answer with a fixed value fails in one of the passes.
    for (const int enable : {1, 0}) {
        SCOPED_TRACE(enable);
        panel->Set(Panel(Kw::Enable), enable);
        // The set causes feedback of its own. It has to pass and be forgotten first, or it would
        // be taken for the answer to the read.
        RunFields(5);
        panel->Forget();
        panel->Send(test::ArgClass::Read, Panel(Kw::Enable));
        const std::optional<test::Message> answer = panel->Await(Panel(Kw::Enable));
        ASSERT_TRUE(answer) << "the read is answered";
        EXPECT_TRUE(answer->multicast);
        EXPECT_EQ(answer->value, Bytes{static_cast<std::uint8_t>(enable)});
        Locked([&] { EXPECT_EQ(FindObject<CAuxCp>({kAuxCpCd, 1})->Enabled(), enable); });
    }
}

// A refused delegation key or function changes nothing, and the message is still checked and answered.
TEST_F(AuxCpTest, ARefusedDelegationIsCheckedAndAnswered)
{
    panel->Set(Panel(Kw::DelegationFunct), std::uint8_t{0}, std::uint8_t{16}, std::uint8_t{0x10}, kAuxBus,
               static_cast<std::uint8_t>(AuxKeyword::SetAux));
    RunFields(3);
    // The first value names delegation index 10, one beyond the last of ten; the other two have a
    // valid index but the refused functions 19 and 20. They all aim at bus 4, so a value taken by
    // mistake would differ from the bus 3 set above.
    const Bytes refused[] = {{10, 16, 0x10, 4, 1}, {0, 19, 0x10, 4, 1}, {0, 20, 0x10, 4, 1}};
    for (const Bytes& value : refused) {
        SCOPED_TRACE(int(value[0]));
        panel->Forget();
        // The message is built by hand and parsed directly, because its result is written back
        // into it and is checked afterwards.
        CVideoObjectMsg msg;
        msg.tCdCo = {kAuxCpCd, 1};
        msg.keyword = static_cast<std::uint8_t>(Kw::DelegationFunct);
        msg.argumentClass = AC_ABSOLUTE;
        msg.data = ByteSpan(value);
        // The check flag asks for the result, and the multicast flag for the feedback that the
        // panel counts below.
        msg.bfd = {.actuate = true, .feedbackMulticast = true, .check = true};
        Locked([&] {
            CVideoObject& auxCp = *FindObject<CAuxCp>({kAuxCpCd, 1});
            auxCp.ParseMessage(msg);
        });
        EXPECT_EQ(msg.result, CHK_OK);
        RunFields(3);
        const std::vector<test::Message> answers = panel->Heard(Panel(Kw::DelegationFunct));
        // The answer tells the whole set of ten delegations, not just the one addressed, and the
        // first still has function 16 on bus 3.
        ASSERT_EQ(answers.size(), 10U);
        EXPECT_EQ(answers.front().As<Bytes>(), (Bytes{0, 16, 0x10, kAuxBus, 1}));
    }
}

}  // namespace
}  // namespace mixer
