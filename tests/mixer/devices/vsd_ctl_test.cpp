/*
 * Plays an editor on a framework session and checks how its commands reach the mixer through the
 * mappings of the editor control object, and how answers, options and map files behave. The
 * fixture starts with the frame not yet booted, because the map files on the flash are read at the
 * start: a test writes its files, boots, and then opens the session. Data from the editor begins
 * with 8 for a keyword message and 9 for a message about the session itself, such as its options.
 * Results are read back through a panel, the session's record or the console.
 */
#include "mixer/devices/editor/vsd_ctl.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/io/directory.h"
#include "support/mixer/framework_frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using testing::HasSubstr;
using Kw = VsdCtlKeyword;

constexpr Target Editor(Kw keyword)
{
    return {kVsdCtlCd, 2, keyword};
}

constexpr Target kMe2Program{Cd::ME2, BankCo::Crossbar, CrossbarKeyword::Program};

class VsdCtlTest : public test::WithFramework<test::UnbootedFrameTest>
{
protected:
    // Enable and type are set before the port, which brings up the session. The type is also the
    // end of the session's name: "qor/model100" is awaited as "/vsd/qor/model100".
    test::FrameworkPeer::Session* Open(const char* type)
    {
        ConnectFramework();
        panel->Set(Editor(Kw::Enable), 1);
        panel->Set(Editor(Kw::Type), std::uint8_t{0}, std::uint8_t{1}, type);
        panel->Set(Editor(Kw::Port), 2);
        return framework->AwaitSession(std::string("/vsd/") + type);
    }
};

TEST_F(VsdCtlTest, AnEditorsCrosspointCommandReachesTheMappedBankAndItsAnswerComesBackMapped)
{
    Boot();
    test::FrameworkPeer::Session* session = Open("jx48");
    ASSERT_NE(session, nullptr);
    EXPECT_THAT(session->data, Contains(Bytes{9, 6, 1, 0, 0, 0, 0, 0x80}));
    EXPECT_THAT(session->data, Contains(Bytes{9, 5, 0, 0, 0, 0}));

    // The editor's bank 1 now stands for the mixer's bank 2, so the commands below address bank 1
    // while the panel reads ME2.
    panel->Set(Editor(Kw::MeMapping), std::uint8_t{1}, std::uint8_t{2});
    // The low half of 0x27 is the number of bytes that follow: three of address (1, 1, 1) and four
    // of value, with the source 5 first. In the same way 0x63 is followed by three bytes, an
    // address without a value.
    framework->SendData(session->number, {8, 0x27, 1, 1, 1, 5, 0, 0, 0});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(kMe2Program).at(0), 5);
    // The long form puts its address behind a 16-bit length.
    framework->SendData(session->number, {8, 0x3F, 7, 0, 1, 1, 1, 6, 0, 0, 0});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(kMe2Program).at(0), 6);

    // Cleared so that the last message in the record is the answer to this read and not something
    // from the opening of the session.
    session->data.clear();
    framework->SendData(session->number, {8, 0x63, 1, 1, 1});
    framework->Settle();
    ASSERT_FALSE(session->data.empty());
    const Bytes& answer = session->data.back();
    ASSERT_GE(answer.size(), 6u);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 2), (Bytes{8, 0x87}));
    EXPECT_EQ(Bytes(answer.begin() + 2, answer.begin() + 6), (Bytes{1, 1, 1, 6}))
        << "bank 2 answers as the editor's 1";

    // Disabled, the editor may still read but no longer set.
    panel->Set(Editor(Kw::Enable), 0);
    framework->SendData(session->number, {8, 0x27, 1, 1, 1, 7, 0, 0, 0});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(kMe2Program).at(0), 6);
}

// The editor's data holds one keyword message. What follows it in the same data is no command of the editor's
// and reaches no object, enabled or not: here a cut behind a read, and behind a set that the disabled editor
// may not send. Meanwhile a panel that the frame does not know reads. The auto moves every field.
TEST_F(VsdCtlTest, BytesBehindTheEditorsCommandReachNothingAndATransitionMovesEveryField)
{
    Boot();
    test::FrameworkPeer::Session* session = Open("jx48");
    ASSERT_NE(session, nullptr);
    const Target transi{Cd::ME1, BankCo::Transi, TransiKeyword::AutoTime};
    panel->Set(transi, std::uint8_t{0}, std::uint16_t{200});
    // The preset bus gets a source of its own, so that a cut which got through would put a
    // different source on the program bus.
    panel->Set({Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset}, std::uint8_t{5});
    RunFields(2);
    const Target program{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
    const std::uint8_t onAir = panel->Read<Bytes>(program).at(0);
    panel->Event({Cd::ME1, BankCo::Transi, TransiKeyword::StartAuto}, std::uint8_t{0});

    const auto progress = [] {
        int amount = 0;
        Locked([&] {
            amount = FindObject<CTransi>({Cd::ME1, BankCo::Transi})
                         ->GetTransiCoreParam()
                         ->GetCompAmount(Comp::Whole);
        });
        return amount;
    };
    // A complete and well-formed command: 0xE4 announces four bytes, the address of ME1's cut and
    // a zero. A parser that ran on behind the first command would carry it out.
    const Bytes cutBehind{0xE4, Cd::ME1, BankCo::Transi, static_cast<std::uint8_t>(TransiKeyword::Cut), 0};
    const Bytes read{8, 0x63, Cd::ME1, BankCo::Crossbar, static_cast<std::uint8_t>(CrossbarKeyword::Program)};
    const Bytes set{8, 0x24, Cd::ME1, BankCo::Crossbar, static_cast<std::uint8_t>(CrossbarKeyword::Program),
                    7};
    test::TestPanel stranger("127.0.0.77");
    RunFields(1);
    int before = progress();
    // The first 20 fields send the read from the enabled editor, the other 20 the set from the
    // disabled one. The auto time of 200 leaves the transition running through all 40.
    for (int field = 0; field < 40; ++field) {
        const bool enabled = field < 20;
        if (field == 20) {
            panel->Set(Editor(Kw::Enable), 0);
        }
        Bytes data = enabled ? read : set;
        data.insert(data.end(), cutBehind.begin(), cutBehind.end());
        framework->SendData(session->number, data);
        stranger.Send(test::ArgClass::Read, program);
        RunFields(1);
        const int now = progress();
        // The amount must grow in each field, so neither the extra bytes nor the unknown panel's
        // reads may hold up the transition. The upper limit below catches a cut, which would
        // complete it at once.
        ASSERT_GT(now, before) << "field " << field;
        ASSERT_LT(now, VC_AMOUNT_MAX) << "field " << field;
        before = now;
    }
    // Neither source 7 from the disabled editor nor the cut has changed what was on air.
    EXPECT_EQ(panel->Read<Bytes>(program).at(0), onAir);
}

// The plug-in offers options 0 and 2; a panel's wish for option 1 goes nowhere, and says so under debug.
TEST_F(VsdCtlTest, AnOptionThatThePlugInLacksIsNotSentAndTheStateShowsTheMasks)
{
    Boot();
    test::FrameworkPeer::Session* session = Open("jx48");
    ASSERT_NE(session, nullptr);
    // The plug-in's option mask comes with its lowest byte first: 5, 0, 0, 0 is 0x00000005, bits 0
    // and 2, the value that the state shows further down.
    framework->SendData(session->number, {9, 1, 5, 0, 0, 0});
    framework->Settle();
    Locked([] {
        auto* editor = FindObject<CVsdCtl>({kVsdCtlCd, 2});
        ASSERT_NE(editor, nullptr);
        editor->SetDebugLevel(1);
    });
    session->data.clear();
    TakeConsole();
    // The option that is missing goes first and a valid one after it. The message for option 2
    // proves that wishes do reach the plug-in, so the absence of option 1 is a refusal and not a
    // delay.
    panel->Set(Editor(Kw::SetOption), std::uint8_t{1}, std::uint8_t{1});
    panel->Set(Editor(Kw::SetOption), std::uint8_t{2}, std::uint8_t{1});
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{9, 3, 2, 1}));
    EXPECT_THAT(session->data, testing::Not(Contains(Bytes{9, 3, 1, 1})));
    EXPECT_THAT(TakeConsole(), HasSubstr("CVsdCtl::SendProtocolOption (invalid option index 1)\n"));

    Locked([] { FindObject<CVsdCtl>({kVsdCtlCd, 2})->OnShowState(); });
    const std::string shown = TakeConsole();
    EXPECT_THAT(shown, HasSubstr("\n Host Option Mask 0x80000000"));
    EXPECT_THAT(shown, HasSubstr("\n Overall Option Mask 0x00000005"));
    EXPECT_THAT(shown, HasSubstr("\n Selected Options 0x"));
}

TEST_F(VsdCtlTest, AMapFileOnTheFlashRemapsASourceAndABadLineIsReportedWithItsNumber)
{
    WriteFile("/flash/qor100.map",
              "# the studio's own\nmap 9 -> 0x11  # camera 17\nmaps 1 2\nmap 80 1\nmap 0x\n");
    Boot();
    EXPECT_THAT(TakeConsole(),
                AllOf(HasSubstr("unknown keyword maps in line 3 (skipping line)"),
                      HasSubstr("index out of range (line 4)"), HasSubstr("parse error in line 5")));
    // The bad lines are skipped one by one, so the good entry of the same file still counts.
    Locked([] { EXPECT_EQ(CVsdCtl::DefaultInputMap(CVsdCtl::Model100).map[9], 0x11); });

    test::FrameworkPeer::Session* session = Open("qor/model100");
    ASSERT_NE(session, nullptr);
    panel->Set(Editor(Kw::MeMapping), std::uint8_t{1}, std::uint8_t{2});
    // Two mappings meet in this command: the bank goes from 1 to 2 and the source from 9 to 0x11
    // by the map file of model 100, the type in use.
    framework->SendData(session->number, {8, 0x27, 1, 1, 1, 9, 0, 0, 0});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(kMe2Program).at(0), 0x11);

    TakeConsole();
    Locked([] { FindObject<CVsdCtl>({kVsdCtlCd, 2})->OnShowState(); });
    const std::string shown = TakeConsole();
    EXPECT_THAT(shown, HasSubstr("\n default map native, mask "));
    EXPECT_THAT(shown, HasSubstr("\n default map model 100 (in use), mask "));
    EXPECT_THAT(shown, HasSubstr("\n default map model 200, mask "));
    // Nine entries, for the inputs 0 to 8, stand before the 11 of input 9.
    EXPECT_THAT(shown,
                testing::ContainsRegex("model 100 \\(in use\\), mask [0-9a-f ]+:( [0-9a-f]{2}){9} 11"));
}

// The editor knows four downstream keys: a number beyond them leaves the mapping in force.
TEST_F(VsdCtlTest, ADownstreamKeyBeyondTheLastIsNoMapping)
{
    Boot();
    panel->Set(Editor(Kw::QorDskMapping), std::uint8_t{3});
    // The number 7 is sent while 3 is in force. If it were limited to the last key it would read
    // back as 4, so the 3 shows that it was refused.
    panel->Set(Editor(Kw::QorDskMapping), std::uint8_t{7});
    EXPECT_EQ(panel->Read(Editor(Kw::QorDskMapping)), 3);
    panel->Set(Editor(Kw::QorDskMapping), std::uint8_t{4});
    EXPECT_EQ(panel->Read(Editor(Kw::QorDskMapping)), 4);
}

TEST_F(VsdCtlTest, ANumberTooLongForAnyTypeIsAParseErrorOfItsLine)
{
    WriteFile("/flash/native.map", "map 99999999999999999999 1\nmap 3 0x10000000000000000\nmap 4 7\n");
    Boot();
    EXPECT_THAT(TakeConsole(), AllOf(HasSubstr("parse error in line 1"), HasSubstr("parse error in line 2")));
    Locked([] { EXPECT_EQ(CVsdCtl::DefaultInputMap(CVsdCtl::Native).map[4], 7); });
}

TEST_F(VsdCtlTest, EachStartReadsTheMapFilesAsTheyAreThen)
{
    const auto native9 = [] {
        std::uint8_t source = 0;
        Locked([&source] { source = CVsdCtl::DefaultInputMap(CVsdCtl::Native).map[9]; });
        return source;
    };
    Boot();
    // Taken before there is a file, as the value to expect again at the end.
    const std::uint8_t builtIn = native9();
    WriteFile("/flash/native.map", "map 9 0x11\n");
    Restart();
    EXPECT_EQ(native9(), 0x11);
    WriteFile("/flash/native.map", "map 9 0x12\n");
    Restart();
    EXPECT_EQ(native9(), 0x12);
    // With the file gone, the built-in value has to return. The maps are reached without an
    // object, so this shows that no entry of an earlier file outlives a restart.
    os::remove("/flash/native.map");
    Restart();
    EXPECT_EQ(native9(), builtIn);
}

TEST_F(VsdCtlTest, TheMapsTravelInTheApplicationFile)
{
    Boot();
    // Aux bus 5 is the fifth number of the AuxMap line, where 12 takes the place of 5; its
    // neighbours still map to themselves.
    panel->Set(Editor(Kw::AuxBusMapping), std::uint8_t{5}, std::uint8_t{12});
    panel->Set(Editor(Kw::AuxPvwMode), std::uint8_t{255});
    test::TftpPeer client;
    const std::string file = client.Get("/appli/default/appli.ini").value_or("");
    EXPECT_THAT(file, HasSubstr("[VSDCTL2]\r\nMeMap = 0,1,2,3,4\r\nAuxMap = 1,2,3,4,12,6,"));
    EXPECT_THAT(file, HasSubstr("Input80 = 79\r\nDskMap = 0\r\nAuxPvwMode = 255\r\n"));
    // One line of the section is exchanged and the rest goes back as it came. The file is then
    // fetched again to see the new value in it.
    ASSERT_TRUE(client.Put("/appli/default/appli.ini",
                           test::IniFile(file).With({"VSDCTL2", "Input80"}, "Input80 = 33\r\n")));
    EXPECT_THAT(client.Get("/appli/default/appli.ini").value_or(""), HasSubstr("Input80 = 33\r\n"));
}

}  // namespace
}  // namespace mixer
