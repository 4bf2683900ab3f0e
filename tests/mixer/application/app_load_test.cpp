#include "mixer/application/loader/app_load.h"
#include "mixer/recall/memories/object/memo.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"

#include "mixer/application/settings/app_settings.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "mixer/system/system.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "mixer/video/keyer/stores/mask_store.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/net/inet.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::I16;
using test::Target;

constexpr Target kName{Cd::Input, 5, InputKeyword::VideoIdent};
constexpr Target kBrightness{Cd::Input, 5, InputKeyword::CorrBrightness};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kAuxPreview{kDefaultAppSettings, AppSettingsKeyword::AuxPvwBus};
constexpr Target kUserWipeName{Cd::PP, BankCo::Wipe1, WipeKeyword::UserWipeName};
constexpr _TCmdDestObj kMaskStore{Cd::ME1, kMaskStoreCo};
constexpr Target kMaskPosition{kMaskStore, MaskStoreKeyword::PositionH};
constexpr Target kStore{kAppControl, AppControlKeyword::StoreApplication};
constexpr Target kStored{kAppControl, AppControlKeyword::StoreAppliReady};
constexpr Target kLoaded{kAppControl, AppControlKeyword::LoadAppliReady};

class AppLoadTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        server = std::make_unique<test::TftpPeer>();
        panel->Connect();
        panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
                   "show");
        // Otherwise a load over the running application only asks whether it should.
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        panel->Set(kName, "CAM1");
        panel->Set(kBrightness, I16(300));
    }

    void TearDown() override
    {
        server.reset();
        FrameTest::TearDown();
    }

    // The text of the closing report, which is empty after a success; none after `fields`.
    std::string Outcome(Target report, int fields = 3000)
    {
        const auto message = panel->Await(report, fields);
        if (!message) {
            return "no report";
        }
        ByteReader reader(message->value);
        reader.Skip(sizeof(std::uint32_t) + 1);
        return std::string(reader.CountedText());
    }

    // A server in the field takes either separator; this one is told about the other.
    std::string Store()
    {
        panel->Forget();
        panel->Set(kStore, panel->Address(), 0);
        const std::string outcome = Outcome(kStored);
        for (const auto& [name, contents] : std::map(server->files)) {
            server->files[std::string(name).replace(name.find('/'), 1, "\\")] = contents;
        }
        return outcome;
    }

    std::string Load(int fields = 3000)
    {
        panel->Forget();
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        return Outcome(kLoaded, fields);
    }

    // A key memory of input 3 that holds the mask store's position.
    void SaveKeyMemory(int position)
    {
        panel->Set(kMaskPosition, I16(position));
        Locked([] {
            auto* memory = FindObject<CKeyMemory>({kKeyMemoryCd, 0});
            memory->SaveRequest(kMaskStore, FindObject<CMaskStore>(kMaskStore), {Cd::Input, 3});
        });
    }

    int RecalledKeyMemory()
    {
        Locked([] {
            auto* memory = FindObject<CKeyMemory>({kKeyMemoryCd, 0});
            memory->LoadRequest(kMaskStore, FindObject<CMaskStore>(kMaskStore), {Cd::Input, 3});
        });
        return panel->Read<std::int16_t>(kMaskPosition);
    }

    std::string UserWipeName(int number)
    {
        const test::Bytes answer = panel->Read<test::Bytes>(kUserWipeName, number);
        return answer.size() < 2 ? "?" : std::string(answer.begin() + 2, answer.end());
    }

    std::unique_ptr<test::TftpPeer> server;
};

TEST_F(AppLoadTest, AStoredApplicationComesBackWithItsPanels)
{
    panel->Set(kProgram, _TVideoInputNumber{7});
    panel->Set(kAuxPreview, 3);
    panel->Set(kUserWipeName, 4, "IRIS");
    SaveKeyMemory(123);
    // The crossbar switches on the dominant field.
    RunFields(3);
    ASSERT_EQ(Store(), "");
    EXPECT_TRUE(panel->HasHeard({kSystemObject, SystemKeyword::StorePanelApplication}));
    int step = 0;
    for (const test::Message& progress : panel->Heard({kAppControl, AppControlKeyword::StoreAppliInProc})) {
        EXPECT_EQ(ByteReader(ByteSpan(progress.value).last(2)).U16(), ++step);
    }
    EXPECT_GE(step, 3);

    panel->Set(kName, "VTR");
    panel->Set(kBrightness, I16(-5));
    panel->Set(kProgram, _TVideoInputNumber{9});
    panel->Set(kAuxPreview, 1);
    panel->Set({Cd::PP, BankCo::Wipe1, WipeKeyword::DeleteUserWipe}, 4);
    SaveKeyMemory(-77);
    Locked([] { FindObject<CAppSettings>(kDefaultAppSettings)->ClearDeviceList(); });

    ASSERT_EQ(Load(), "");
    EXPECT_TRUE(panel->HasHeard({kSystemObject, SystemKeyword::LoadPanelApplication}));
    EXPECT_EQ(panel->Read<std::string>(kName), "CAM1");
    EXPECT_EQ(panel->Read<std::int16_t>(kBrightness), 300);
    EXPECT_EQ(panel->Read(kProgram), 7);
    EXPECT_EQ(panel->Read(kAuxPreview), 3);
    EXPECT_EQ(UserWipeName(4), "iris") << "an archive holds its names in lower case";
    panel->Set(kMaskPosition, I16(0));
    EXPECT_EQ(RecalledKeyMemory(), 123);
}

// A load hands the objects their sections and their states in slices between fields, and meanwhile no panel
// command runs: one that comes in the middle of it is carried out after the load, not undone by it.
TEST_F(AppLoadTest, ALoadLetsTheFieldsRunWhileTheObjectsTakeTheirStateAndACommandWaitsForIt)
{
    ASSERT_EQ(Store(), "");
    panel->Set(kBrightness, I16(-5));
    const CAppLoad* loader = nullptr;
    Locked([&] { loader = FindObject<CAppLoad>(kAppLoader); });
    ASSERT_NE(loader, nullptr);
    // A watcher more urgent than the loader looks at each field, without the lock that it would wait for.
    int inSlices = 0;
    bool watching = true;
    const os::TASK_ID watcher = os::taskSpawn("tWatch", 50, 0, 0, [&] {
        while (watching) {
            os::taskDelay(1);
            if (loader->AppLoadActive() && CFieldSlices::Busy() && inSlices++ == 0) {
                panel->Set(kBrightness, I16(111));
            }
        }
    });
    ASSERT_NE(watcher, os::ERROR);
    EXPECT_EQ(Load(), "");
    watching = false;
    RunFields(2);
    EXPECT_GE(inSlices, 3) << "the load went in slices";
    EXPECT_EQ(panel->Read<std::string>(kName), "CAM1");
    EXPECT_EQ(panel->Read<std::int16_t>(kBrightness), 111) << "the command came after the load";
}

// On a busy disk each open of a file waits. A load meanwhile holds the video lock for no longer than a
// field: it opens and reads the register that a memory's state plays and the wipes that it checks with the
// lock handed over to the fields' own work, so the refresh and the field tick never wait for the disk. So it
// does where the register's copy on the RAM device is damaged and the load reads the register's own file.
TEST_F(AppLoadTest, ALoadOnADiskWhoseOpensTakeFieldsNeverHoldsTheLockThroughThem)
{
    constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
    constexpr int kTicksAnOpen = 3;
    static constexpr std::array kDrives{"/flash3", "/appram", "/appdisk"};
    // Taken away however the test ends: the drives' slowness outlasts the frame.
    struct SlowOpens
    {
        SlowOpens()
        {
            for (const char* drive : kDrives) {
                EXPECT_EQ(os::driveOpenTicksSet(drive, kTicksAnOpen), os::OK) << drive;
            }
        }
        ~SlowOpens()
        {
            for (const char* drive : kDrives) {
                os::driveOpenTicksSet(drive, 0);
            }
        }
        SlowOpens(const SlowOpens&) = delete;
        SlowOpens& operator=(const SlowOpens&) = delete;
    };
    panel->Set(kProgram, _TVideoInputNumber{7});
    RunFields(3);
    panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 5, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(kUserWipeName, 4, "IRIS");
    ASSERT_EQ(Store(), "");
    std::uint8_t played = 0;
    Locked([&] { played = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co)->State().pgmRegisterIndex; });
    ASSERT_EQ(played, 5) << "the memory's state plays the register stored";
    const os::TASK_ID loader = os::taskNameToId("AppLoad");
    ASSERT_NE(loader, os::ERROR);
    const std::string copy = "/appram/tmem_me1/reg.5";
    const std::string stored = ReadFile(copy);
    ASSERT_FALSE(stored.empty());

    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "the register's copy damaged" : "the register's copy intact");
        if (damaged) {
            WriteFile(copy, stored.substr(0, stored.size() / 2));
        }
        // A watcher more urgent than the loader looks at each field who holds the lock, without taking it.
        int held = 0;
        int longest = 0;
        int opensWaited = 0;
        bool watching = true;
        const os::TASK_ID watcher = os::taskSpawn("tWatch", 50, 0, 0, [&] {
            while (watching) {
                os::taskDelay(1);
                held = os::semOwner(semMVideoObject) == loader ? held + 1 : 0;
                longest = std::max(longest, held);
            }
        });
        ASSERT_NE(watcher, os::ERROR);
        {
            const SlowOpens slow;
            const std::uint32_t start = os::tickGet();
            EXPECT_EQ(Load(30'000), "");
            opensWaited = static_cast<int>(os::tickGet() - start) / kTicksAnOpen;
        }
        watching = false;
        RunFields(2);
        if (damaged) {
            ExpectError("register 5: its copy " + copy + " is damaged, /flash3/tmem_me1/reg.5 is read");
        }
        EXPECT_GE(opensWaited, 10) << "the load waited for its opens";
        EXPECT_LT(longest, kTicksAnOpen) << "the loader held the lock through an open";
        EXPECT_EQ(panel->Read<std::string>(kName), "CAM1");
        EXPECT_EQ(UserWipeName(4), "iris");
        EXPECT_EQ(ReadFile(copy), stored) << "the load made the copy anew";
        Locked([&] {
            const CMemo* memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
            EXPECT_EQ(memo->State().pgmRegisterIndex, 5);
            EXPECT_EQ(memo->GetRegisterType(5), REG_TYPE_SNAPSHOT);
        });
    }
}

TEST_F(AppLoadTest, ALoadWithAMissingOrCutFileFailsAndChangesNothing)
{
    ASSERT_EQ(Store(), "");
    panel->Set(kName, "VTR");
    const auto complete = server->files;

    server->files.erase("show\\mf1\\appli.ini");
    EXPECT_EQ(Load(), "Mainframe application load failed! Not loaded: appli.ini");
    ExpectError("application load: appli.ini did not come from 127.0.0.1 show\\mf1\\appli.ini:");
    server->files = complete;
    server->files["show\\mf1\\state.bin"].resize(1000);
    EXPECT_EQ(Load(), "Mainframe application load failed! Not loaded: state.bin");
    ExpectError("application load: state.bin did not come from 127.0.0.1 show\\mf1\\state.bin:");
    TakeErrors();
    EXPECT_EQ(panel->Read<std::string>(kName), "VTR");

    // A file that ends inside a line was cut short; every key behind the cut would take its default.
    server->files = complete;
    std::string& appli = server->files["show\\mf1\\appli.ini"];
    appli.resize(appli.find("CoupledKey") + 5);
    EXPECT_EQ(Load(), "Mainframe application load failed! Not loaded: appli.ini");
    ExpectError("application load: appli.ini did not come from 127.0.0.1 show\\mf1\\appli.ini: the file ends "
                "inside a line: it was cut short");
    EXPECT_EQ(panel->Read<std::string>(kName), "VTR");
}

// Panels in the order of the list, as "CP3 10.0.0.4".
std::vector<std::string> PanelList()
{
    std::vector<std::string> panels;
    for (const TAppPanel& panel :
         FindObject<CAppSettings>(kDefaultAppSettings)->GetSettingsBeginAddr()->aPanel) {
        if (panel.address != 0U) {
            panels.push_back((panel.deviceType < 0x30 ? "CP" : "SP") + std::to_string(panel.unitIndex) + " " +
                             os::DottedAddress(panel.address));
        }
    }
    return panels;
}

std::vector<std::string> SortedPanels()
{
    std::vector<std::string> panels = PanelList();
    std::ranges::sort(panels);
    return panels;
}

TEST_F(AppLoadTest, ADamagedDevicesFileIsCorrectedAndAForeignOneChangesNothing)
{
    ASSERT_EQ(Store(), "");
    const std::string stored = server->files["show\\devices.ini"];
    std::string damaged = stored + "MF1 = \"10.0.0.9\"\r\nCP3 = \"10.0.0.3\"\r\nCP3 = \"10.0.0.4\"\r\n"
                                   "SP3 = \"10.0.0.5\"\r\nCP4 = \"nowhere\"\r\nCP5 = \"10.0.0.6";
    for (int unit = 6; unit < 24; ++unit) {
        damaged += "\"\r\nCP" + std::to_string(unit) + " = \"10.0.1." + std::to_string(unit);
    }
    server->files["show\\devices.ini"] = damaged + "\"\r\n";
    ASSERT_EQ(Load(), "");
    const std::vector<std::string> panels = PanelList();
    ASSERT_EQ(panels.size(), 16U);
    EXPECT_THAT(std::vector(panels.begin() + 1, panels.begin() + 5),
                testing::ElementsAre("CP3 10.0.0.4", "SP3 10.0.0.5", "CP5 10.0.0.6", "CP6 10.0.1.6"));
    EXPECT_EQ(panels.back(), "CP17 10.0.1.17");

    std::string foreign = stored;
    foreign.replace(foreign.find("DEVICES_MF"), 10, "APPLI_MF");
    server->files["show\\devices.ini"] = foreign;
    EXPECT_EQ(Load(), "Mainframe application load failed! Not loaded: devices.ini");
    TakeErrors();
    EXPECT_EQ(PanelList(), panels);
}

// Each line of a devices file is a panel of the application: a load takes the file's panels in place of the
// application's, so a panel that the file leaves out is the application's no longer, and the frame's own line
// changes nothing. The next start keeps what the load gave. A file without its section is its header alone,
// which never ends, so that load fails and changes nothing.
TEST_F(AppLoadTest, APanelLeftOutOfALoadedDevicesFileLeavesTheApplication)
{
    ASSERT_EQ(Store(), "");
    const test::IniFile file(server->files["show\\devices.ini"] +
                             "CP2 = \"10.0.0.2\"\r\nSP1 = \"10.0.0.7\"\r\n");
    ASSERT_EQ(file.Keys().size(), 4U) << "the frame, this panel and two more";

    std::vector<std::string> before = SortedPanels();
    for (const test::LeftOut& leftOut : test::LeftOutInTurn(file, true)) {
        SCOPED_TRACE("left out:" + leftOut.description);
        const std::string put = test::Without(file, leftOut);
        std::vector<std::string> expected;
        for (const auto& [key, text] : test::IniFile(put).Keys()) {
            const std::size_t value = text.find('"') + 1;
            if (key.second != "MF1") {
                expected.push_back(key.second + " " + text.substr(value, text.find('"', value) - value));
            }
        }
        std::ranges::sort(expected);
        server->files["show\\devices.ini"] = put;
        if (leftOut.sections.empty()) {
            ASSERT_EQ(Load(), "");
        } else {
            EXPECT_EQ(Load(), "Mainframe application load failed! Not loaded: devices.ini");
            ExpectError(
                "application load: devices.ini did not come from 127.0.0.1 show\\devices.ini: received "
                "header incomplete");
            expected = before;
        }
        EXPECT_EQ(SortedPanels(), expected);
        Restart();
        EXPECT_THAT(TakeErrors(), testing::IsEmpty());
        EXPECT_EQ(SortedPanels(), expected) << "after a restart";
        before = expected;
        panel->Connect();
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    }
}

TEST_F(AppLoadTest, FlexibleResourcesComeBackWithTheApplication)
{
    constexpr const char* kAppliFile = "/appli/default/appli.ini";
    const auto wipe = [] {
        return CSystem::GetInstance()->GetFlexibleResource(0, FlexibleResource::Wipe, 2);
    };
    const std::string file = server->Get(kAppliFile).value_or("");
    const std::string line = "FlexibleWipe2 = 0\r\n";
    ASSERT_NE(file.find(line), std::string::npos);
    ASSERT_TRUE(server->Put(
        kAppliFile, std::string(file).replace(file.find(line), line.size(), "FlexibleWipe2 = -7\r\n")));
    ASSERT_EQ(Store(), "");
    EXPECT_NE(
        server->files["show\\mf1\\appli.ini"].find("[SYSTEM]\r\nFlexibleWipe1 = 0\r\nFlexibleWipe2 = -7"),
        std::string::npos);

    ASSERT_TRUE(server->Put(kAppliFile, file));
    ASSERT_EQ(wipe(), 0);
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(wipe(), -7);
    Locked([] { CSystem::GetInstance()->StopApplication(0); });
    EXPECT_EQ(wipe(), 0);
}

// Each attempt at a file makes a new driver. Only the one that received the whole file may keep a place with
// the loader and be checked: otherwise a file that needs many attempts takes every place.
TEST_F(AppLoadTest, AFileThatTakesSeveralAttemptsHoldsOnePlaceWithTheLoader)
{
    ASSERT_EQ(Store(), "");
    panel->Set(kName, "VTR");
    server->BreakAfterBlocks(0);
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(panel->Read<std::string>(kName), "CAM1");
    EXPECT_EQ(std::ranges::count(server->requests, "get show\\devices.ini"), 2);

    server->BreakAfterBlocks(1, 16);
    // The loader's own open, as it makes it for each attempt at a file.
    os::UniqueFd file([] {
        const AppLoaderOpens asTheLoader;
        return os::open("/appli/default/state.bin-APP_LOAD-", O_WRONLY);
    }());
    ASSERT_TRUE(file);
    EXPECT_EQ(appTFTPCopy("127.0.0.1", 0, "show\\mf1\\state.bin", "get", "binary", file.Get(), 1, 20), 0);
    EXPECT_EQ(file.Close(), os::OK);
    const std::string console = Capture([] { FindObject<CAppLoad>(kAppLoader)->CheckHardware(0); });
    EXPECT_EQ(std::ranges::count(console, '\n'), 1) << console;
    EXPECT_THAT(console, testing::HasSubstr(" Load application: state is ok."));
}

TEST_F(AppLoadTest, AStoreThatTheServerRefusesSaysSo)
{
    server->readOnly = true;
    EXPECT_EQ(Store(), "Mainframe application save failed! Not stored: devices.ini");
    ExpectError(
        "application store: devices.ini was not stored to 127.0.0.1 show/devices.ini: Permission denied");
}

// A load onto a read-only drive fails and names what did not come; the files there stay as they were.
TEST_F(AppLoadTest, ALoadOntoAReadOnlyDriveNamesWhatDidNotComeAndKeepsTheFiles)
{
    panel->Event(Target{_TCmdDestObj{1, kMemoCo}, MemoKeyword::StoreSnapshot}, 5, 0xFE, 0xFF);
    RunFields(2);
    ASSERT_EQ(Store(), "");
    const auto before = os::listDirectory("/flash3");
    const auto registers = os::listDirectory("/flash3/tmem_me1");
    ASSERT_FALSE(registers.empty());
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        ASSERT_EQ(readOnly ? os::driveReadOnlySet("/flash3", true) : os::driveQuotaSet("/flash3", 1), os::OK);
        const std::string outcome = Load();
        EXPECT_THAT(outcome, testing::StartsWith("Mainframe application load failed! Not loaded: "));
        if (!readOnly) {
            EXPECT_THAT(outcome, testing::HasSubstr("RoX/A-Memo M/E1"));
        } else {
            EXPECT_THAT(outcome,
                        testing::StartsWith("Mainframe application load failed! Not loaded: TE-Effect PP, "));
            ExpectError("application load: the files of TE-Effect ME1 did not come");
        }
        ExpectError("application load: the files of RoX/A-Memo M/E1 did not come");
        // The reason, where the log said "clear directory error.".
        ExpectError(std::string("/flash3/tmem_me1 not set aside, so it keeps its files: ") +
                    (readOnly ? "Read-only file system" : "No space left on device"));
        TakeErrors();
        ASSERT_EQ(os::driveReadOnlySet("/flash3", false), os::OK);
        ASSERT_EQ(os::driveQuotaSet("/flash3", -1), os::OK);
        EXPECT_EQ(os::listDirectory("/flash3"), before);
        EXPECT_EQ(os::listDirectory("/flash3/tmem_me1"), registers);
    }
    EXPECT_EQ(Load(), "");
}

// A load or store that a power cut breaks off is told at the next start, in the log and then to the panels.
TEST_F(AppLoadTest, ALoadOrStoreBrokenOffIsToldAtTheNextStart)
{
    ASSERT_EQ(Store(), "");
    for (const char* run : {"load of application 'DEFAULT' from 127.0.0.1 folder 'show'",
                            "store of application 'default' to 127.0.0.1 folder 'show'"}) {
        server->holdNamesWith = "state.bin";
        if (std::string_view(run).starts_with("load")) {
            panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                       os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        } else {
            panel->Set(kStore, panel->Address(), 0);
        }
        RunFields(3);
        ASSERT_TRUE(os::fileExists("/flash/appload.run")) << run;
        Restart(By::PowerCycle);
        server->holdNamesWith.clear();
        ExpectError(std::string("The last ") + run + " did not finish.");
        panel->Connect();
        const auto dialog = panel->Await({kWarningTarget, WarningKeyword::WarningDialog}, 20'000);
        ASSERT_TRUE(dialog) << run;
        EXPECT_THAT(std::string(dialog->value.begin(), dialog->value.end()),
                    testing::HasSubstr(std::string(run) + " did not finish"));
        EXPECT_FALSE(os::fileExists("/flash/appload.run"));
        TakeErrors();
    }
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    EXPECT_EQ(Load(), "");
    Restart(By::PowerCycle);
    RunSeconds(35);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{}) << "a load that ended leaves no mark";
}

// An orderly stop while a load or a store waits for the server ends the loader with the other tasks: nothing
// that has gone is reached, no mark of the run is left behind the next start, and a load goes ahead after.
TEST_F(AppLoadTest, AnOrderlyStopInTheMiddleOfALoadOrAStoreReachesNothingThatHasGone)
{
    ASSERT_EQ(Store(), "");
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "load" : "store");
        server->holdNamesWith = "state.bin";
        if (load) {
            panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                       os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        } else {
            panel->Set(kStore, panel->Address(), 0);
        }
        RunFields(3);
        ASSERT_TRUE(os::fileExists("/flash/appload.run"));
        Restart(By::Stop);
        server->holdNamesWith.clear();
        panel->Connect();
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        RunSeconds(2);
        EXPECT_FALSE(os::fileExists("/flash/appload.run"));
        TakeErrors();
    }
    EXPECT_EQ(Load(), "") << "a load goes ahead after the stop";
}

// The operator told of a broken-off load loads again at once: the load does not wait for the dialog, which
// goes out before it.
TEST_F(AppLoadTest, ALoadAskedRightAfterAStartThatTellsOfABrokenOffOneGoesAhead)
{
    ASSERT_EQ(Store(), "");
    server->holdNamesWith = "state.bin";
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    RunFields(3);
    ASSERT_TRUE(os::fileExists("/flash/appload.run"));
    Restart(By::PowerCycle);
    server->holdNamesWith.clear();
    ExpectError("did not finish.");
    panel->Connect();
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    const auto timedLoad = [this] {
        const std::uint32_t asked = os::tickGet();
        EXPECT_EQ(Load(), "");
        return os::tickGet() - asked;
    };
    const std::uint32_t first = timedLoad();
    EXPECT_TRUE(panel->HasHeard({kWarningTarget, WarningKeyword::WarningDialog}));
    EXPECT_LE(first, timedLoad() + static_cast<std::uint32_t>(os::sysClkRateGet()))
        << "the load waited for the dialog";
}

TEST_F(AppLoadTest, ASecondStoreGetsTheDialogEvenInTheSameDatagram)
{
    const test::Message store{test::ArgClass::Absolute, kStore, test::Pack(panel->Address(), 0)};
    panel->SendRun({store, store});
    EXPECT_EQ(Outcome(kStored), "");
    const auto isRefusal = [](const test::Message& message) {
        return std::string(message.value.begin(), message.value.end()).find("You tried to save") !=
               std::string::npos;
    };
    EXPECT_EQ(std::ranges::count_if(panel->Heard(), isRefusal), 1);
    EXPECT_EQ(std::ranges::count(server->requests, "put show/devices.ini"), 1);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(AppLoadTest, AStoredApplicationCarriesTheMemoryRegistersAndAFailedLoadKeepsThem)
{
    constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
    const auto registerType = [&](int reg) {
        int type = -1;
        Locked([&] {
            type = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co)->GetRegisterType(static_cast<std::uint8_t>(reg));
        });
        return type;
    };
    panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 5, 0xFE, 0xFF);
    RunFields(2);
    ASSERT_EQ(registerType(5), REG_TYPE_SNAPSHOT);
    ASSERT_EQ(Store(), "");
    EXPECT_TRUE(std::ranges::any_of(
        server->files, [](const auto& file) { return file.first.find("tmem_me1") != std::string::npos; }));

    panel->Event({kMe1Memo, MemoKeyword::Delete}, 5);
    RunFields(1);
    ASSERT_EQ(registerType(5), REG_TYPE_EMPTY);
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(registerType(5), REG_TYPE_SNAPSHOT);
    const std::string stored = ReadFile("/flash3/tmem_me1/reg.5");
    EXPECT_FALSE(stored.empty());

    // Without its archive on the server the bank's registers stay as they are.
    std::erase_if(server->files,
                  [](const auto& file) { return file.first.find("tmem_me1") != std::string::npos; });
    Load();
    TakeErrors();
    EXPECT_EQ(registerType(5), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(ReadFile("/flash3/tmem_me1/reg.5"), stored);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Sections that video objects keep of their own reach those objects only when their file is whole, and only
// under the application lock: a direct put of the application file that is cut short while a load waits for
// its last file neither empties what the load has brought nor keeps the load from applying it.
TEST_F(AppLoadTest, ACutPutOfTheApplicationFileDuringALoadLeavesTheLoadWhole)
{
    constexpr const char* kAppliFile = "/appli/default/appli.ini";
    const auto wipe = [] {
        return CSystem::GetInstance()->GetFlexibleResource(0, FlexibleResource::Wipe, 2);
    };
    const std::string file = server->Get(kAppliFile).value_or("");
    const std::string line = "FlexibleWipe2 = 0\r\n";
    const std::size_t at = file.find(line);
    ASSERT_NE(at, std::string::npos);
    std::string changed = std::string(file).replace(at, line.size(), "FlexibleWipe2 = -7\r\n");
    ASSERT_TRUE(server->Put(kAppliFile, changed));
    ASSERT_EQ(Store(), "");
    ASSERT_TRUE(server->Put(kAppliFile, file));
    ASSERT_EQ(wipe(), 0);

    server->holdNamesWith = "state.bin";
    panel->Forget();
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(RunUntil([this] {
        return std::ranges::any_of(server->requests, [](const std::string& request) {
            return request.starts_with("get ") && request.find("state.bin") != std::string::npos;
        });
    }));
    // The cut comes after the system's section has arrived, and before the file ends.
    const int blocksBeyondTheSection = static_cast<int>(at / 512) + 1;
    ASSERT_GT(file.size(), static_cast<std::size_t>(blocksBeyondTheSection) * 512);
    server->BreakAfterBlocks(blocksBeyondTheSection);
    EXPECT_FALSE(server->Put(kAppliFile, file));
    server->holdNamesWith.clear();
    EXPECT_EQ(Outcome(kLoaded), "");
    TakeErrors();
    EXPECT_EQ(wipe(), -7);
}

// Only the loader's own opens take the loader's name: a peer that puts the application file under it while a
// load waits for its last file is refused, and the load applies the file that it fetched itself.
TEST_F(AppLoadTest, APeerCannotSlipAFileIntoARunningLoad)
{
    constexpr const char* kAppliFile = "/appli/default/appli.ini";
    const auto wipe = [] {
        return CSystem::GetInstance()->GetFlexibleResource(0, FlexibleResource::Wipe, 2);
    };
    const std::string file = server->Get(kAppliFile).value_or("");
    const std::string line = "FlexibleWipe2 = 0\r\n";
    const std::size_t at = file.find(line);
    ASSERT_NE(at, std::string::npos);
    const auto withWipe = [&](const char* value) {
        return std::string(file).replace(at, line.size(), std::string("FlexibleWipe2 = ") + value + "\r\n");
    };
    ASSERT_TRUE(server->Put(kAppliFile, withWipe("-7")));
    ASSERT_EQ(Store(), "");
    ASSERT_TRUE(server->Put(kAppliFile, file));

    server->holdNamesWith = "state.bin";
    panel->Forget();
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(RunUntil([this] {
        return std::ranges::any_of(server->requests, [](const std::string& request) {
            return request.starts_with("get ") && request.find("state.bin") != std::string::npos;
        });
    }));
    EXPECT_FALSE(server->Put(std::string(kAppliFile) + "-APP_LOAD-", withWipe("-5")));
    server->holdNamesWith.clear();
    EXPECT_EQ(Outcome(kLoaded), "");
    TakeErrors();
    EXPECT_EQ(wipe(), -7);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The files of a frame folder, by name.
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : os::listDirectory(folder.c_str())) {
        files[name] = os::readFile((folder + "/" + name).c_str()).value_or("");
    }
    return files;
}

// The archive of a memory's registers replaces its folder: a register stored while a load of the application
// runs would be lost, so the store is refused with its reason and the register is not listed.
TEST_F(AppLoadTest, ARegisterStoreWhileALoadRunsIsRefused)
{
    constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
    ASSERT_EQ(Store(), "");
    server->holdNamesWith = "tmem_me1";
    server->requests.clear();
    panel->Forget();
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(RunUntil(
        [this] {
            return std::ranges::any_of(server->requests, [](const std::string& request) {
                return request.find("devices.ini") != std::string::npos;
            });
        },
        1000));
    panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 9, 0xFE, 0xFF);
    const auto dialog = panel->Await({kWarningTarget, WarningKeyword::WarningDialog}, 500);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_THAT(std::string(dialog->value.begin(), dialog->value.end()),
                testing::HasSubstr("An application load is under way"));
    ExpectError("memo 01 0e - store refused: an application load is under way.");
    server->holdNamesWith.clear();
    EXPECT_EQ(Outcome(kLoaded), "");
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/reg.9"));
    EXPECT_EQ(CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co)->GetRegisterType(9), REG_TYPE_EMPTY);

    panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 9, 0xFE, 0xFF);
    RunFields(2);
    EXPECT_TRUE(os::fileExists("/flash3/tmem_me1/reg.9")) << "a store after the load";
}

// A load that a power cut breaks off while it waits for the archive of a folder, whose files it has set aside
// or cleared for it, leaves that folder as it was before the load once the frame has started again.
TEST_F(AppLoadTest, APowerCutWhileALoadWaitsForAFoldersArchiveLeavesTheFolderAsItWas)
{
    constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
    // ME1's transform engine: defaults for its first channel, then a store of effect 5.
    constexpr Target kChannelDefaults{1, 0xA1, 0x10};
    constexpr Target kStoreEffect{1, 0xA0, 0x10};
    panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 5, 0xFE, 0xFF);
    panel->Set(kChannelDefaults, 1);
    panel->Set(kStoreEffect, 5);
    RunSeconds(2);
    ASSERT_EQ(Store(), "");

    const struct
    {
        const char* archive;
        const char* folder;
    } folders[] = {{"te_eff1", "/flash3/TE_EFF1"}, {"tmem_me1", "/flash3/tmem_me1"}};
    for (const auto& [archive, folder] : folders) {
        SCOPED_TRACE(archive);
        const std::map<std::string, std::string> before = FolderFiles(folder);
        ASSERT_FALSE(before.empty());
        server->holdNamesWith = archive;
        server->requests.clear();
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        const auto asked = [&] {
            return std::ranges::any_of(server->requests, [&](const std::string& request) {
                return request.find(archive) != std::string::npos;
            });
        };
        ASSERT_TRUE(RunUntil(asked, 1000)) << testing::PrintToString(server->requests);
        RunFields(5);
        Restart(By::PowerCycle);
        server->holdNamesWith.clear();
        ExpectError("did not finish.");
        EXPECT_EQ(FolderFiles(folder), before);
        EXPECT_FALSE(os::isDirectory((std::string(folder) + ".old").c_str()));
        panel->Connect();
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// A load that has brought a folder's archive whole removes what it had set aside. Where that removal stops
// part-way (here at a folder inside, which the set-aside effects of a bank cannot lose file by file), the
// start after it keeps what the load brought, and does not take what is left for the folder before the load.
TEST_F(AppLoadTest, AFolderSetAsideThatALoadLeftHalfRemovedIsNotPutBackAtTheStart)
{
    constexpr Target kChannelDefaults{1, 0xA1, 0x10};
    constexpr Target kStoreEffect{1, 0xA0, 0x10};
    constexpr const char* kFolder = "/flash3/TE_EFF1";
    panel->Set(kChannelDefaults, 1);
    panel->Set(kStoreEffect, 5);
    RunSeconds(2);
    ASSERT_EQ(Store(), "");
    const std::map<std::string, std::string> before = FolderFiles(kFolder);
    ASSERT_TRUE(before.contains("eff005.qte"));
    ASSERT_EQ(os::mkdir("/flash3/TE_EFF1/kept"), os::OK);
    ASSERT_EQ(os::writeFile("/flash3/TE_EFF1/kept/note", "a note"), os::OK);

    ASSERT_EQ(Load(), "");
    Restart(By::PowerCycle);
    const std::map<std::string, std::string> after = FolderFiles(kFolder);
    for (const auto& [name, contents] : before) {
        const auto found = after.find(name);
        EXPECT_TRUE(found != after.end() && found->second == contents) << name;
    }
    for (const char* suffix : {".old", ".del"}) {
        EXPECT_FALSE(os::isDirectory((std::string(kFolder) + suffix).c_str())) << suffix;
    }
}

}  // namespace
}  // namespace mixer
