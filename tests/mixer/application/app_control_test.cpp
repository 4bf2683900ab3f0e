/*
 * Sends application commands from a simulated panel and checks both what the panel hears back and
 * what the mixer's objects hold. Tests that look for particular messages first call Forget, then
 * send, and let a few fields pass before they look, so that older messages do not count. What was
 * passed on for loading is read directly from the loader's request, and the running application
 * from its settings.
 */
#include "mixer/application/control/app_control.h"

#include "mixer/application/settings/app_settings.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/system/system_keywords.h"
#include "platform/net/inet.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using test::U32;

constexpr Target Control(AppControlKeyword keyword)
{
    return {kAppControl, keyword};
}

class AppControlTest : public test::FrameTest
{
protected:
    // The number of messages heard since Forget whose value holds `text`.
    long Heard(const std::string& text) const
    {
        // Counts messages, not occurrences. The value is searched as raw bytes, so text is also
        // found behind binary fields.
        return std::ranges::count_if(panel->Heard(), [&](const test::Message& message) {
            return std::string(message.value.begin(), message.value.end()).find(text) != std::string::npos;
        });
    }

    // Dereferenced without a check: the default settings must exist in the frame.
    static CAppSettings& Settings() { return *FindObject<CAppSettings>(kDefaultAppSettings); }

    static std::string Name() { return std::string(Settings().GetAppName()); }

    // Refers to the loader's own structure, so each call shows its present state. Its settings are
    // null as long as no load has reached the loader.
    static const CAppLoad::Request& Request()
    {
        return *FindObject<CAppLoad>(kAppLoader)->GetLoadStructure();
    }

    void DialogOn(bool on) { panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, on ? 1 : 0); }

    std::uint32_t Server() const { return os::inet_addr("127.0.0.1"); }
};

// Every refusal answers the sender with its dialog, and the one application stays as it was.
TEST_F(AppControlTest, ACommandThatCannotBeCarriedOutAnswersWithItsDialog)
{
    const std::string longName(240, 'x');
    // "DEFAULT" and "Default" both count as the running "default", so the case of a name makes no
    // difference. Each dialog is only a part of the text that must be heard.
    const struct
    {
        AppControlKeyword keyword;
        Bytes value;
        const char* dialog;
    } cases[] = {
        {AppControlKeyword::MakeNewApplication, test::Pack(U32(1), U32(Server()), "DEFAULT", "show"),
         "It is not possible to create the new application 'DEFAULT' because it already exists!"},
        {AppControlKeyword::MakeNewApplication, test::Pack(U32(1), U32(Server()), "News", "show"),
         "running applications has been reached. A new application 'News' can't be created!"},
        // A name that would make the text too long for a dialog is left out of it.
        {AppControlKeyword::MakeNewApplication, test::Pack(U32(1), U32(Server()), longName, "show"),
         "A new application '' can't be created!"},
        {AppControlKeyword::LoadApplication, test::Pack(U32(1), U32(Server()), "News", "show", 0),
         "A new application 'News' can't be loaded!"},
        {AppControlKeyword::LoadApplication, test::Pack(U32(1), U32(Server()), "Default", "show", 0),
         "You tried to load the application 'Default' that already exists! Do you really wish to overwrite "
         "all the actual settings of 'Default'?"},
        {AppControlKeyword::StoreApplication, test::Pack(U32(1), 0),
         "The application storage data is incomplete. Use 'Save As' to initialize"},
    };
    for (const auto& [keyword, value, dialog] : cases) {
        panel->Forget();
        panel->SendRun({{test::ArgClass::Absolute, Control(keyword), value}});
        RunFields(3);
        // Exactly one message, so a dialog that is repeated fails as well as one that is missing.
        EXPECT_EQ(Heard(dialog), 1) << dialog;
        EXPECT_EQ(Heard(longName), 0);
        EXPECT_FALSE(panel->HasHeard(Control(AppControlKeyword::LoadAppliReady)));
    }
    EXPECT_EQ(Name(), "default");
    EXPECT_EQ(Request().settings, nullptr) << "nothing reached the loader";
}

// A message that cannot be read in full is answered with an error instead of a warning, and the
// loader must not see it.
TEST_F(AppControlTest, ACutCreationOrLoadIsRefusedWithoutADialog)
{
    for (const auto keyword : {AppControlKeyword::MakeNewApplication, AppControlKeyword::LoadApplication}) {
        panel->Forget();
        // The name claims more characters than follow.
        panel->Set(Control(keyword), U32(1), U32(Server()), 9, "abc");
        RunFields(3);
        ExpectError("illegal message format");
        EXPECT_EQ(Heard("WARNING!"), 0);
    }
    EXPECT_EQ(Request().settings, nullptr);
}

// Load mode 3 asks the loader to check what it loads; the others are passed on as they are.
TEST_F(AppControlTest, ALoadRequestCarriesItsModeAndTheRunningApplication)
{
    // No server answers.
    AllowError("application load: devices.ini did not come from");
    // The first test leaves this alone and gets a question when it loads over the running
    // application. Here the same name has to reach the loader.
    DialogOn(true);
    const struct
    {
        int mode;
        int loadMode;
        bool check;
    } cases[] = {{3, 0, true}, {2, 2, false}};
    // Mode 3 arrives as load mode 0 with check and correct set; mode 2 arrives as 2 with both off.
    for (const auto& [mode, loadMode, check] : cases) {
        panel->Set(Control(AppControlKeyword::LoadApplication), U32(panel->Address()), U32(Server()),
                   "DEFAULT", "show", mode);
        RunFields(2);
        // Stops the test here if no request came, as the comparisons below would then say nothing
        // about the load.
        ASSERT_NE(Request().settings, nullptr);
        EXPECT_EQ(Request().settings, &Settings());
        EXPECT_EQ(Request().mode, CAppLoad::Mode::Load);
        EXPECT_EQ(Request().location, "show");
        EXPECT_EQ(Request().loadMode, loadMode);
        EXPECT_EQ(Request().check, check);
        EXPECT_EQ(Request().correct, check);
        // The load has to be over before the next row sends its own, even though no server
        // answers.
        panel->Await(Control(AppControlKeyword::LoadAppliReady), 3000);
    }
}

TEST_F(AppControlTest, TheListNamesTheRunningApplicationOnlyWhenRead)
{
    EXPECT_EQ(panel->Read<Bytes>(Control(AppControlKeyword::AppliList)), test::Pack(1, 1, 0, "default"));
    // The same keyword sent with an empty value is not a read, and must bring no answer.
    EXPECT_TRUE(panel
                    ->Ask({test::ArgClass::Absolute, Control(AppControlKeyword::AppliList), {}},
                          Control(AppControlKeyword::AppliList))
                    .empty());
}

TEST_F(AppControlTest, TheDefaultApplicationIsNeverStopped)
{
    panel->Forget();
    // Application 0 is the default one, the number that allocated panels are given below.
    panel->Set(Control(AppControlKeyword::StopApplication), 0);
    RunFields(3);
    EXPECT_FALSE(panel->HasHeard(Control(AppControlKeyword::StopApplication)));
    // Stopping must not begin at all, so no resources may be reported as allocated anew either.
    EXPECT_FALSE(panel->HasHeard(Control(AppControlKeyword::AllocateResource)));
    EXPECT_EQ(Name(), "default");
}

// Only control and side panels join an application; a joining panel is told to connect anew.
TEST_F(AppControlTest, OnlyPanelsAreAllocated)
{
    const struct
    {
        int deviceType;
        bool allocated;
    } cases[] = {{0x20, false}, {0x45, false}, {0x10, true}, {0x31, true}};
    std::uint32_t address = os::inet_addr("127.0.0.40");
    for (const auto& [deviceType, allocated] : cases) {
        address += 1U << 24U;
        panel->Forget();
        panel->Set(Control(AppControlKeyword::AllocateDevice), deviceType, U32(address), 0);
        RunFields(3);
        EXPECT_EQ(panel->HasHeard(Control(AppControlKeyword::AllocateDevice)), allocated) << deviceType;
        // Checks the settings as well as the messages: a refused device must not be entered
        // silently.
        EXPECT_EQ(Settings().GetApplicationNr(address, nullptr),
                  allocated ? 0 : CAppSettings::kNoApplication);
        if (allocated) {
            // The answer repeats the device type, the address and application 0 as they were sent.
            EXPECT_EQ(panel->Heard(Control(AppControlKeyword::AllocateDevice)).back().value,
                      test::Pack(deviceType, U32(address), 0));
        }
    }
}

// Each answer holds at most 299 allocations, and together they hold every allocated object.
TEST_F(AppControlTest, TheAllocationsComeInMessagesOfAtMost299)
{
    int allocated = 0;
    Locked([&] {
        _TCmdDestObj cdCo;
        std::uint16_t application = 0;
        // The loop has no step of its own; GetEntryData moves the position on and returns false at
        // the end.
        for (int position = 0;
             CDataBase::GetInstance()->GetEntryData(position, kAllObjects, cdCo, application);) {
            // 0xFF marks an object that belongs to no application. Such objects are left out of
            // the answers, so they are not counted.
            allocated += application != 0xFF ? 1 : 0;
        }
    });
    // With 299 or fewer everything would fit into one message, and the splitting would go
    // untested.
    ASSERT_GT(allocated, 299);
    const std::vector<Bytes> answers = panel->ReadAll(Control(AppControlKeyword::DataBaseAppliState));
    std::size_t triples = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].size() % 3, 0U);
        // Every message but the last must be full. 700 allocations, at three bytes each, would
        // come as 897, 897 and 306 bytes.
        EXPECT_TRUE(i + 1 == answers.size() ? answers[i].size() <= 3 * 299 : answers[i].size() == 3 * 299);
        triples += answers[i].size() / 3;
    }
    // Full messages alone would not show a lost or repeated part; the total does.
    EXPECT_EQ(triples, static_cast<std::size_t>(allocated));
}

}  // namespace
}  // namespace mixer
