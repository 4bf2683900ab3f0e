/*
 * Drives the UMD object with panel messages and checks what a controller on a framework session
 * receives. Most tests assign codes to displays, open the session through the port, change some
 * video state, run fields, let the framework settle and then search the messages recorded in the
 * session. Those messages pile up until a test clears them, so a test that wants proof of a new
 * message clears the record before the change. Display numbers in messages count from 0. The
 * remaining tests need no session: they read back settings, look into the environment file or
 * query the assignment table.
 */
#include "mixer/devices/umd/umd.h"

#include <functional>
#include <memory>

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/base/counted_name.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/options/sys_options.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/transition/state/transi_state.h"
#include "support/mixer/framework_frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using Kw = UmdKeyword;

constexpr Target Umd(Kw keyword)
{
    return {kUmdAddress, keyword};
}

constexpr Target kAux5{0x10, 5, AuxKeyword::SetAux};
constexpr Target kProgram{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program};

class UmdTest : public test::WithFramework<>
{
protected:
    // The framework is connected before the port is set, since the port is what brings up the
    // session. Assignments made before this call are thus in force when the session starts. The
    // result is null if no session comes, which callers check before they use it.
    test::FrameworkPeer::Session* Open()
    {
        ConnectFramework();
        panel->Set(Umd(Kw::Port), 4);
        return framework->AwaitSession("/umd/umd3a");
    }

    // Writes the settings block in place and then announces it, as an application load does.
    void LoadApplication(const std::function<void(TAppSet&)>& change)
    {
        Locked([&] {
            const std::uint16_t application = CDataBase::GetInstance()->GetApplication(kUmdAddress);
            // The copy starts from the application that the UMD object belongs to, so the load
            // differs from the current state just in what `change` touches.
            auto loaded = std::make_unique<TAppSet>(*FindAppSet(application));
            change(*loaded);
            FindObject<CAppSettings>(kDefaultAppSettings)->DriveSettingsLoad(*loaded);
        });
        RunFields(2);
    }

    // Builds a text entry as the controller gets it: display number, characters and a closing
    // zero. With eight characters that makes 10 bytes, the size that callers pass to Entries for
    // kind 0.
    static Bytes Text(std::uint8_t display, std::string_view text)
    {
        return test::Pack(display, Bytes(text.begin(), text.end()), std::uint8_t{0});
    }

    // The entries of every message of `kind` that the controller got, in order.
    static std::vector<Bytes> Entries(const test::FrameworkPeer::Session& session, std::uint8_t kind,
                                      std::size_t size)
    {
        std::vector<Bytes> entries;
        for (const Bytes& message : session.data) {
            // The first byte must be 3 and the second the kind; the third is passed over
            // unchecked, and the entries begin behind it. Kind 0 carries texts, 1 the tally and 2
            // the blinking.
            if (message.size() < 3 || message[0] != 3 || message[1] != kind) {
                continue;
            }
            // A remainder shorter than one entry is dropped. With entries of 2 bytes, a message of
            // 8 bytes gives those at 3 and 5 and leaves byte 7.
            for (std::size_t at = 3; at + size <= message.size(); at += size) {
                entries.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                                     message.begin() + static_cast<std::ptrdiff_t>(at + size));
            }
        }
        return entries;
    }
};

// Display 0 gets code 0xE4, which follows aux bus 5, and display 1 gets 0x07, which is input 7
// itself. The aux bus exercises the text and the program bus the tally.
TEST_F(UmdTest, ADisplayShowsTheCentredIdentOfItsAuxBusAndItsLedFollowsTheTally)
{
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xE4});
    panel->Set(Umd(Kw::Assign), std::uint8_t{1}, std::uint16_t{0x07});
    panel->Set(Umd(Kw::EnableTally), 1);
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    ASSERT_FALSE(session->data.empty());
    EXPECT_EQ(session->data.front().size(), 36u);
    EXPECT_EQ(Bytes(session->data.front().begin(), session->data.front().begin() + 4),
              (Bytes{2, 4, 0x20, 3}));

    panel->Set(kAux5, _TVideoInputNumber{7});
    RunFields(10);
    framework->Settle();
    // Four characters in a field of eight leave two blanks on either side.
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN07  ")));

    // Cleared so that the tally entry found below must have come after input 7 went to the program
    // bus.
    session->data.clear();
    panel->Set(kProgram, _TVideoInputNumber{7});
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 1, 2), Contains(Bytes{1, 3}));
}

// DVE1's video send goes out on aux bus 5 and its key send on none.
TEST_F(UmdTest, ADveDisplayShowsTheSourceOfItsSendsAuxBus)
{
    panel->Set({kExtDveCd, 1, ExtDveKeyword::AuxBusVideo1}, std::uint8_t{5});
    panel->Set({kExtDveCd, 1, ExtDveKeyword::Fill}, _TVideoInputNumber{7});
    // Code 0xF1 stands for the video send of DVE1 and 0xF0 for its key send, so display 0 has an
    // aux bus to follow and display 1 has none.
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xF1});
    panel->Set(Umd(Kw::Assign), std::uint8_t{1}, std::uint16_t{0xF0});
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN07  ")));
    // A send without an aux bus still gets a text, eight blanks, so that no earlier ident stays on
    // the display.
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(1, "        ")));

    session->data.clear();
    // Nothing but the fill source changes here; the aux bus and the assignment stay. The new ident
    // shows that the display follows the source through the send.
    panel->Set({kExtDveCd, 1, ExtDveKeyword::Fill}, _TVideoInputNumber{9});
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN09  ")));
}

// The idents of the inputs live in the application: a load that brings other idents, and changes no source,
// still shows on the displays.
TEST_F(UmdTest, ADisplayOfAnInputShowsTheIdentsThatAnApplicationLoadBrings)
{
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0x07});
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN07  ")));

    session->data.clear();
    LoadApplication([](TAppSet& loaded) {
        // The same ident goes to all inputs, so the test does not depend on which element of the
        // array belongs to input 7.
        for (_TVidInpApp& input : loaded.videoInput) {
            SetText(input.longIdent, "LOADED");
        }
    });
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, " LOADED ")));
}

// A controller that comes back on a new session has lost the blinking along with the texts.
TEST_F(UmdTest, AControllerThatComesBackHearsTheBlinkingAnew)
{
    constexpr _TCmdDestObj kTransition{Cd::ME1, BankCo::Transi};
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xA1});
    panel->Set({kTransition, TransiKeyword::NextTrans}, Comp::Key1, 1);
    // An auto time of 400 is long against the fields that run here, so key 1 is still part-way in
    // when the controller comes back, and the same blink entry is due again.
    panel->Set({kTransition, TransiKeyword::AutoTime}, 0, test::U16(400));
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    panel->Event({kTransition, TransiKeyword::StartAuto}, 0);
    RunFields(20);
    framework->Settle();
    const std::vector<Bytes> blinks = Entries(*session, 2, 3);
    ASSERT_FALSE(blinks.empty());
    ASSERT_EQ(blinks.back()[0], 0);
    // The entry must say that something blinks. With a zero here, the comparison at the end would
    // be met by a display that does not blink at all.
    ASSERT_NE(blinks.back()[1], 0);

    // Port 0 ends the session, which the null result confirms, and port 4 then opens a new one.
    // The pointer is fetched again because the blinking has to be found on the new session.
    panel->Set(Umd(Kw::Port), 0);
    ASSERT_EQ(framework->AwaitSession("/umd/umd3a"), nullptr);
    panel->Set(Umd(Kw::Port), 4);
    session = framework->AwaitSession("/umd/umd3a");
    ASSERT_NE(session, nullptr);
    RunFields(2);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 2, 3), Contains(blinks.back()));
}

// Whether an input goes by its router ident decides which of its idents a display shows.
TEST_F(UmdTest, ADisplayOfAnInputFollowsTheChoiceOfItsIdent)
{
    const auto input = [](InputKeyword keyword) { return Target{Cd::Input, 7, keyword}; };
    panel->Set(input(InputKeyword::VideoIdent), "SH7");
    panel->Set(input(InputKeyword::LongVideoIdent), "LONG7");
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0x07});
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    RunFields(10);
    framework->Settle();
    // Five characters cannot sit evenly in eight: (8 - 5) / 2 gives one blank on the left, and the
    // odd one goes to the right. "SH7" likewise gets two on the left and three on the right.
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, " LONG7  ")));

    // The choice goes to the router ident and back again, and the record is cleared each time, so
    // both directions must send a text of their own.
    for (const auto& [active, shown] : {std::pair{1, "  SH7   "}, std::pair{0, " LONG7  "}}) {
        session->data.clear();
        panel->Set(input(InputKeyword::IdentXBarActive), active);
        RunFields(10);
        framework->Settle();
        EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, shown))) << "router ident " << active;
    }
}

// The downstream keys of the "DSK:" display are the PP bank's external keyers; its fade to black is none.
TEST_F(UmdTest, TheDskDisplayShowsTheExternalKeyersAndNotTheFadeToBlack)
{
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xC0});
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    // Puts one component half-way in by writing the state directly, without a transition, and
    // returns the text that display 0 then has. The amounts stay set between calls.
    const auto shown = [&](int comp) {
        Locked([&] {
            auto* state =
                static_cast<_TTransi*>(CVideoState::GetInstance()->GetDataPointer({Cd::PP, BankCo::Transi}));
            ASSERT_NE(state, nullptr);
            state->videoComponentAmount[comp] = VC_AMOUNT_MAX / 2;
        });
        RunFields(10);
        framework->Settle();
        std::string text;
        // The record is not cleared, so later entries overwrite earlier ones and the last text
        // sent wins. If a change sends no new text, the previous one is returned, which is right
        // for a display that keeps what it shows.
        for (const Bytes& entry : Entries(*session, 0, 10)) {
            if (entry[0] == 0) {
                text.assign(entry.begin() + 1, entry.end() - 1);
            }
        }
        return text;
    };
    EXPECT_EQ(shown(Comp::FadeToBlack), "DSK:    ");
    const std::string third = shown(Comp::ExtKey3);
    ASSERT_EQ(third.size(), 8u);
    EXPECT_EQ(third.substr(0, 7), "DSK:   ");
    // External keyer 3 counts on from the bank's keyers: 3 + 3 is 6 with three of them and 4 + 3
    // is 7 with four. The test accepts both because it does not set the option for the fourth
    // keyer.
    EXPECT_TRUE(third[7] == '6' || third[7] == '7') << third;
    EXPECT_THAT(Entries(*session, 2, 3), Contains(Bytes{0, 0x80, 0xB8}));
}

// The digits of the external keyers count on from the bank's keyers, and a fourth keyer may come or go.
TEST_F(UmdTest, TheDskDigitsFollowWhetherTheFrameHasAFourthKeyer)
{
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xC0});
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    Locked([] {
        auto* state =
            static_cast<_TTransi*>(CVideoState::GetInstance()->GetDataPointer({Cd::PP, BankCo::Transi}));
        ASSERT_NE(state, nullptr);
        // The amount is set once, before the loop. From there on just the option changes, so a new
        // digit can come from nothing else.
        state->videoComponentAmount[Comp::ExtKey1] = VC_AMOUNT_MAX / 2;
    });
    const auto shown = [&] {
        RunFields(10);
        framework->Settle();
        std::string text;
        for (const Bytes& entry : Entries(*session, 0, 10)) {
            if (entry[0] == 0) {
                text.assign(entry.begin() + 1, entry.end() - 1);
            }
        }
        return text;
    };
    // The fourth keyer comes and goes within one session, so the digit has to follow in both
    // directions: external keyer 1 is 3 + 1 = 4 without it and 4 + 1 = 5 with it.
    for (const std::uint8_t fourth : {0, 1, 0}) {
        Locked([fourth] {
            CSysConfig::GetInstance()->SetSOVecIdx(SysOption::KEY4_FB, fourth, false);
            // HD_KEY4 is held at 0 so that KEY4_FB alone decides whether there is a fourth keyer.
            CSysConfig::GetInstance()->SetSOVecIdx(SysOption::HD_KEY4, 0, false);
        });
        EXPECT_EQ(shown(), fourth != 0 ? "DSK: 5  " : "DSK: 4  ") << "fourth keyer " << int{fourth};
    }
}

// Display 1 takes address 0x20. Display 4 does not get the same address as well, and 0xD0 is not
// taken for display 5.
TEST_F(UmdTest, AddressesAndTallySettingsStayWithinWhatTheirChecksTake)
{
    panel->Set(Umd(Kw::Addr), std::uint8_t{1}, std::uint8_t{0x20});
    panel->Set(Umd(Kw::Addr), std::uint8_t{4}, std::uint8_t{0x20});
    panel->Set(Umd(Kw::Addr), std::uint8_t{5}, std::uint8_t{0xD0});
    const Bytes addresses = panel->Read<Bytes>(Umd(Kw::Addr));
    ASSERT_EQ(addresses.size(), 32u);
    EXPECT_EQ(addresses[1], 0x20);
    EXPECT_NE(addresses[4], 0x20);
    EXPECT_NE(addresses[5], 0xD0);

    panel->Set(Umd(Kw::TallyMode), 7);
    EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 2);
    panel->Set(Umd(Kw::EnableTally), 9);
    EXPECT_EQ(panel->Read(Umd(Kw::EnableTally)), 1);
    panel->Set(Umd(Kw::String), std::uint8_t{3}, "TWELVE CHARS");
    // The values must also be within their ranges after a restart, when they come from what was
    // stored and not from the panel.
    Restart(By::Stop);
    EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 2);
    EXPECT_EQ(panel->Read(Umd(Kw::EnableTally)), 1);
}

// The tally mode and the periodic update are chosen: a step or an event leaves them as they are.
TEST_F(UmdTest, OnlyASetChangesTheTallyModeAndThePeriodicUpdate)
{
    // Mode 1 lies in the middle of the range 0 to 2, so an increment by one that took effect would
    // show as 2 and not be hidden by a limit.
    panel->Set(Umd(Kw::TallyMode), 1);
    panel->Set(Umd(Kw::PeriodicUpdate), 1);
    for (const test::ArgClass argClass : {test::ArgClass::Increment, test::ArgClass::Event}) {
        SCOPED_TRACE(static_cast<int>(argClass));
        panel->Send(argClass, Umd(Kw::TallyMode), std::uint8_t{1});
        panel->Send(argClass, Umd(Kw::PeriodicUpdate), std::uint8_t{1});
        EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 1);
        EXPECT_EQ(panel->Read(Umd(Kw::PeriodicUpdate)), 1);
    }
    // The sets to 0 show that the two settings still change in the ordinary way after the refused
    // messages.
    panel->Set(Umd(Kw::TallyMode), 0);
    panel->Set(Umd(Kw::PeriodicUpdate), 0);
    EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 0);
    EXPECT_EQ(panel->Read(Umd(Kw::PeriodicUpdate)), 0);
}

// A reset of the assignments changes the environment as an assignment does: the environment file takes it,
// so that what travels with the file and what a start from it brings is what the displays show.
TEST_F(UmdTest, AResetOfTheAssignmentsGoesIntoTheEnvironmentFile)
{
    // Returns the value behind the key, or "none" if the file lacks it. The key begins with a line
    // break so that it matches at the start of a line only.
    const auto saved = [] {
        const std::string file = ReadFile("/ramdisk/environ.ini");
        constexpr std::string_view kKey = "\r\nDisplay2Assign=";
        const std::size_t at = file.find(kKey);
        // The search for the end starts at `at + 2`, past the key's own line break, which it would
        // otherwise find first. With the 17-character key at 100, the value starts at 117; an end
        // at 123 gives 123 - 100 - 17 = 6 characters, as in "0x00e4".
        return at == std::string::npos
                   ? std::string("none")
                   : file.substr(at + kKey.size(), file.find('\r', at + 2) - at - kKey.size());
    };
    // Display 1 of the message is Display2 in the file, which counts from 1.
    panel->Set(Umd(Kw::Assign), std::uint8_t{1}, std::uint16_t{0xE4});
    // The file is written some time after the change, so the test lets two seconds of frame time
    // pass before it reads.
    RunSeconds(2);
    ASSERT_EQ(saved(), "0x00e4");
    panel->Set(Umd(Kw::ResetAssign), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_EQ(saved(), "0x0002");
}

// Plain lookups at the edges of the code ranges: inputs 1 and 96 have their own numbers as codes,
// 0x01 and 0x60, and code 0 has no entry, so its lookup gives null. A code without a tally, such
// as 0x91, has an entry that says so through kUmdNoTally.
TEST_F(UmdTest, TheAssignmentTableHoldsEveryCodeOnce)
{
    EXPECT_EQ(UmdInputCode(1), 0x01);
    EXPECT_EQ(UmdInputCode(96), 0x60);
    EXPECT_EQ(FindUmdAssignment(0x5B)->tallyBit, 232);
    EXPECT_EQ(FindUmdAssignment(0x90 + 1)->tallyBit, kUmdNoTally);
    EXPECT_EQ(FindUmdAssignment(0), nullptr);
    EXPECT_EQ(UmdAuxBusOf(0x11B), 48);
    EXPECT_EQ(UmdBusOf(0x137)->bus, 8);
    EXPECT_EQ(UmdBusOf(0x13B)->bus, 9);
    EXPECT_EQ(GetExtendedInputIdent(2, 0x20, 1).value()[0], 'M');
}

}  // namespace
}  // namespace mixer
