/*
 * Plays a control panel and a framework peer against the audio mixer's device session, and checks
 * the bytes the peer receives and the values the panel reads back. Most tests start with Open,
 * which stores the audio assignments before it connects, so that the new session finds them in
 * place. Panel commands then change a bus, a port or the application file, and the tests let the
 * framework settle or some fields run before they look. Who controls an external aux bus shows in
 * its VolatileState, which is false while the mixer follows that bus.
 */
#include "mixer/devices/audio_mixer/ext_esam2.h"

#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_names.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/framework_frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using testing::Not;
using Kw = EsamKeyword;

constexpr Target Esam(Kw keyword)
{
    return {kEsamAddress, keyword};
}

constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kPreset{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset};
constexpr Target kAuto{Cd::ME1, BankCo::Transi, TransiKeyword::StartAuto};
constexpr Target kFirstBus{kExtAuxBusCd, kFirstExtAuxBusCo, ExtAuxBusComKeyword::SetRouter};

class EsamTest : public test::WithFramework<>
{
protected:
    // Input 5 and external button 10 carry audio source 3, whose channels are 0x11 and 0x22.
    test::FrameworkPeer::Session* Open()
    {
        panel->Set(Esam(Kw::Bus), std::uint8_t{Cd::ME1});
        // Inputs and buttons are numbered from 0 here, so 4 is input 5 and 9 is button 10, but the
        // source they are given counts from 1, with 0 for none.
        panel->Set(Esam(Kw::Input), std::uint8_t{4}, std::uint8_t{3});
        panel->Set(Esam(Kw::ExtAux), std::uint8_t{9}, std::uint8_t{3});
        // The tables of channels and names count sources from 0, so index 2 is the source 3
        // assigned above.
        panel->Set(Esam(Kw::AudioKanal), std::uint8_t{2}, std::uint32_t{0x11}, std::uint32_t{0x22});
        panel->Set(Esam(Kw::Name), std::uint8_t{2}, "MIC");
        // Aux buses count from 1 in this keyword, so this makes the first one carry the program
        // audio.
        panel->Set(Esam(Kw::ExtAuxPrg), std::uint8_t{1});
        ConnectFramework();
        panel->Set(Esam(Kw::Type), std::uint8_t{0}, std::uint8_t{1}, "esam");
        // Giving the port is what brings the session up, so the type is set before it; port 0
        // takes the mixer off line again.
        panel->Set(Esam(Kw::Port), 2);
        return framework->AwaitSession("/esam/esam");
    }
};

// The second byte says where the audio goes, 0 for the program; the two channel masks of source 3
// follow as 32-bit values, low byte first.
const Bytes kProgramAudio{0x21, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0};

TEST_F(EsamTest, ACutOnTheFollowedBankSendsTheMasksAndLightsTheButtonAndAnAutoItsTime)
{
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->data.at(0), (Bytes{0x20, 0x12, 2, 1, 0, 0x00, 0x96, 0, 0}));
    EXPECT_THAT(session->data, Contains(Bytes{9, 6, 1, 0, 0, 0, 0, 0}));
    EXPECT_THAT(session->data, Not(Contains(Bytes{9, 1})));

    // Drops what the panel has heard so far, so that the bus report awaited below can only come
    // from this cut.
    panel->Forget();
    panel->Set(kProgram, 5);
    framework->Settle();
    EXPECT_EQ(session->data.back(), kProgramAudio);
    const auto lit = panel->Await(kFirstBus);
    ASSERT_TRUE(lit);
    // Input 5 carries audio source 3, and so does external button 10; that shared source is how a
    // cut on the picture lights a button on the aux bus.
    EXPECT_EQ(lit->value, test::Pack(std::uint32_t{10}));

    // Input 6 has no audio; another bank is not followed.
    const std::size_t sent = session->data.size();
    panel->Set(kPreset, 6);
    panel->Set({Cd::ME2, BankCo::Crossbar, CrossbarKeyword::Program}, 5);
    framework->Settle();
    EXPECT_EQ(session->data.size(), sent);

    panel->Event(kAuto, std::uint8_t{0});
    RunFields(2);
    framework->Settle();
    ASSERT_GT(session->data.size(), sent);
    // Only the two leading bytes are compared; the test leaves open what follows them.
    EXPECT_EQ(Bytes(session->data[sent].begin(), session->data[sent].begin() + 2), (Bytes{0x21, 3}));

    // A cut tells the mixer its new sources and no cut of its own.
    RunSeconds(2);
    const std::size_t beforeCut = session->data.size();
    panel->Event({Cd::ME1, BankCo::Transi, TransiKeyword::Cut}, std::uint8_t{0});
    RunFields(2);
    framework->Settle();
    ASSERT_GT(session->data.size(), beforeCut);
    for (std::size_t i = beforeCut; i < session->data.size(); ++i) {
        // Only source messages with 0 or 1 in the second byte may appear, so the 3 seen with the
        // automatic transition would fail here.
        EXPECT_TRUE(session->data[i].at(0) == 0x21 && session->data[i].at(1) <= 1) << i;
    }
}

TEST_F(EsamTest, TheExternalAuxBusForTheProgramSendsItsButtonsAudio)
{
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    panel->Set(kFirstBus, 10);
    framework->Settle();
    // The masks are the same as for input 5, as button 10 has the same source, but the second byte
    // is 4 where a program cut sends 0.
    EXPECT_EQ(session->data.back(), (Bytes{0x21, 4, 0x11, 0, 0, 0, 0x22, 0, 0, 0}));
}

TEST_F(EsamTest, OutOfRangeArgumentsAreNotStoredAndTheBusAnswersKeepTheirWidths)
{
    // Nothing was assigned in this test, so a refused value shows as the default in the answer.
    // The first bus keyword answers with one byte and the second with four, and both widths must
    // stay.
    panel->Set(Esam(Kw::ExtAuxPrg), std::uint8_t{16});
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::ExtAuxPrg)), Bytes{0});
    panel->Set(Esam(Kw::ExtAuxPre), std::uint8_t{2});
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::ExtAuxPre)), (Bytes{2, 0, 0, 0}));
    panel->Set(Esam(Kw::Bus), std::uint8_t{7});
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::Bus)), Bytes{0xFF});
    panel->Set(Esam(Kw::Input), std::uint8_t{4}, std::uint8_t{65});
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::Input), std::uint8_t{4}), (Bytes{4, 0}));
    // A name holds four characters at most. The fifth makes the whole name refused, not cut, so
    // the answer has length 0 and an empty field of five bytes behind the index.
    panel->Set(Esam(Kw::Name), std::uint8_t{1}, "LONGE");
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::Name), std::uint8_t{1}), (Bytes{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EsamTest, AnApplicationThatMovesTheProgramBusHandsTheOldBusBackToThePanels)
{
    ASSERT_NE(Open(), nullptr);
    // Objects are looked up and read only under the lock, so the result is carried out in a
    // variable.
    const auto followsMixer = [](std::uint8_t co) {
        bool follows = false;
        Locked([&] { follows = !FindObject<CExtAuxBusCom>({kExtAuxBusCd, co})->VolatileState(); });
        return follows;
    };
    ASSERT_TRUE(followsMixer(kFirstExtAuxBusCo));

    test::TftpPeer client;
    std::string file = client.Get("/appli/default/appli.ini").value_or("");
    // The file counts aux buses from 0 while the keyword counts from 1: bus 0 in the file is 1 on
    // the panel, and the 1 written in its place reads back as 2.
    const std::string program = "AssignPrgAuxBus = 0 ;";
    ASSERT_NE(file.find(program), std::string::npos);
    file.replace(file.find(program), program.size(), "AssignPrgAuxBus = 1 ;");
    ASSERT_TRUE(client.Put("/appli/default/appli.ini", file));
    RunFields(5);
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::ExtAuxPrg)), Bytes{2});
    EXPECT_FALSE(followsMixer(kFirstExtAuxBusCo));
    EXPECT_TRUE(followsMixer(kFirstExtAuxBusCo + 1));
}

// A bus that the mixer lets go, as the audio moves to another bus or the mixer goes off line, is an
// external aux bus like any other again: its selections switch the router as they did before.
TEST_F(EsamTest, ABusTheAudioLeavesSwitchesTheRouterAgain)
{
    ASSERT_NE(Open(), nullptr);
    panel->Set({kExtAuxBusSession, ExtAuxBusKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "router");
    panel->Set({kExtAuxBusSession, ExtAuxBusKeyword::Port}, 4);
    test::FrameworkPeer::Session* router = framework->AwaitSession("/auxbus/router");
    ASSERT_NE(router, nullptr);
    for (std::uint8_t bus : {0, 1}) {
        // The buses get outputs 3 and 4, so a router message shows which bus it belongs to.
        panel->Set({kExtAuxBusSession, ExtAuxBusKeyword::Output}, bus, static_cast<std::uint8_t>(bus + 3));
    }
    const auto selectionsOf = [&](std::uint8_t bus, std::uint8_t source) {
        // Empties the router's log first, so the result holds only what this one selection caused;
        // it is returned as a copy, which the next call cannot clear.
        router->data.clear();
        panel->Set({kExtAuxBusCd, static_cast<std::uint8_t>(kFirstExtAuxBusCo + bus),
                    ExtAuxBusComKeyword::SetRouter},
                   source);
        framework->Settle();
        return router->data;
    };
    const auto selection = [](std::uint8_t bus, std::uint8_t source) {
        // The message names the bus, its output, the source and level 0: source 7 on bus 0 gives
        // 0x0B, 0, 3, 7, 0.
        return Bytes{0x0B, bus, static_cast<std::uint8_t>(bus + 3), source, 0};
    };
    EXPECT_THAT(selectionsOf(0, 7), Contains(selection(0, 7))) << "the mixer's bus";

    // Moves the program audio from the first bus to the second. Both must then reach the router,
    // the one let go and the one newly followed.
    panel->Set(Esam(Kw::ExtAuxPrg), std::uint8_t{2});
    EXPECT_THAT(selectionsOf(0, 5), Contains(selection(0, 5))) << "the bus the audio left";
    EXPECT_THAT(selectionsOf(1, 6), Contains(selection(1, 6))) << "the bus it moved to";

    panel->Set(Esam(Kw::Port), 0);
    EXPECT_THAT(selectionsOf(1, 8), Contains(selection(1, 8))) << "with the mixer off line";

    // Off line the mixer takes no bus: the panels see their selections at once.
    panel->Set(Esam(Kw::ExtAuxPrg), std::uint8_t{1});
    Locked([] {
        EXPECT_TRUE(FindObject<CExtAuxBusCom>({kExtAuxBusCd, kFirstExtAuxBusCo})->VolatileState());
    });
}

// A mixer whose port another session takes is off line for good, its Port cleared: the panels hear the audio
// off and the bus it followed is the panels' again, as after a stop by its own Port keyword.
TEST_F(EsamTest, AMixerThatLosesItsPortLetsGoOfItsBusAndTurnsTheAudioOff)
{
    ASSERT_NE(Open(), nullptr);
    Locked([] {
        ASSERT_FALSE(FindObject<CExtAuxBusCom>({kExtAuxBusCd, kFirstExtAuxBusCo})->VolatileState());
    });
    panel->Forget();
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    panel->Set({kVtrEmulationCd, 1, VtrEmuKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "sample");
    // This is the port the mixer already holds, so the new session takes it away.
    panel->Set({kVtrEmulationCd, 1, VtrEmuKeyword::Port}, 2);
    ASSERT_NE(framework->AwaitSession("/vtremu/sample"), nullptr);
    RunFields(4);
    EXPECT_EQ(panel->Read(Esam(Kw::Port)), 0);
    Locked([] {
        EXPECT_TRUE(FindObject<CExtAuxBusCom>({kExtAuxBusCd, kFirstExtAuxBusCo})->VolatileState());
    });
    const std::vector<test::Message> enables =
        panel->Heard({kExtAuxBusSession, ExtAuxBusKeyword::AudioEnable});
    ASSERT_FALSE(enables.empty());
    // Only the last report counts: whatever was sent during the takeover, the panels must end with
    // the audio off.
    EXPECT_EQ(enables.back().As<std::uint32_t>(), 0U);
}

TEST_F(EsamTest, ANameWithAQuoteLeavesTheSourcesAfterItTheirMasksInTheApplicationFile)
{
    // The name holds both a quote and a comma, the characters most likely to upset the reading of
    // a list, and it stands before the source whose masks are checked.
    panel->Set(Esam(Kw::Name), std::uint8_t{0}, "A\"B,");
    panel->Set(Esam(Kw::AudioKanal), std::uint8_t{0}, std::uint32_t{1}, std::uint32_t{2});
    panel->Set(Esam(Kw::Name), std::uint8_t{1}, "MIC");
    panel->Set(Esam(Kw::AudioKanal), std::uint8_t{1}, std::uint32_t{5}, std::uint32_t{6});
    test::TftpPeer client;
    const std::string file = client.Get("/appli/default/appli.ini").value_or("");
    // The file goes back just as it was fetched, so the values read afterwards have been through
    // both the writer and the reader.
    ASSERT_TRUE(client.Put("/appli/default/appli.ini", file));
    RunFields(5);
    // The answer is the source index followed by the two masks, low byte first.
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::AudioKanal), std::uint8_t{1}), (Bytes{1, 5, 0, 0, 0, 6, 0, 0, 0}));
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::AudioKanal), std::uint8_t{0}), (Bytes{0, 1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::Name), std::uint8_t{1}), (Bytes{1, 3, 'M', 'I', 'C', 0, 0}));
    EXPECT_EQ(panel->Read<Bytes>(Esam(Kw::Name), std::uint8_t{0}), (Bytes{0, 4, 'A', '_', 'B', ',', 0}))
        << "the quote, which would end the name in the file, is written as '_'";
}

}  // namespace
}  // namespace mixer
