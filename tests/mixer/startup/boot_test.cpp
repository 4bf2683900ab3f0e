// Starting, stopping and restarting the whole application.
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/startup_record.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/startup/catalogue.h"
#include "mixer/startup/entry.h"
#include "mixer/startup/mixer.h"
#include "mixer/startup/tasks.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "platform/board/status.h"
#include "platform/io/directory.h"
#include "platform/net/socket.h"
#include "support/mixer/frame_test.h"

#include <regex>
#include <set>

namespace mixer {
namespace {

using namespace test;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Kept in environ.ini as Genlock_Phase. The value has 16 bits, so the tests set it through I16 and
// read it back as std::int16_t.
constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};

// Lives in the operational state, and in no settings file.
constexpr Target kTestPattern{Cd::Input, 0x99, InputKeyword::PatternNumber};

// A multiset, because tasks may share a name: comparing two of them also notices one more or one
// fewer task of the same name. The list holds at most 100 tasks, the size of the array.
std::multiset<std::string> TaskNames()
{
    std::array<os::TASK_ID, 100> ids{};
    std::multiset<std::string> names;
    for (int i = os::taskIdListGet(ids.data(), ids.size()) - 1; i >= 0; --i) {
        names.insert(os::taskName(ids[i]));
    }
    return names;
}

TEST(Catalogue, HasEveryObjectAtItsPlaceAndAddress)
{
    struct Place
    {
        std::size_t index;
        _TCmdDestObj address;
        const char* name;
    };
    // Samples from the whole range, the first and the last row among them. An entry put in or
    // taken out in the middle shifts the ones after it and shows up at the next sample.
    const Place places[] = {
        {0, {0x22, 0x01}, "MF_ENVIR"},     {7, {3, 0x08}, "ME3_TRANSI"},
        {11, {1, 0x11}, "ME1_WIPE2"},      {31, {3, 0x1B}, "ME3_kWIPE4"},
        {49, {1, 0xA0}, "ME1_TE_MASTER1"}, {68, {0x53, 1}, "TIMELINES_VIEW"},
        {72, {0, 0x23}, "PP_KEY4"},        {96, {0, 0x61}, "SPEC2PP"},
        {108, {1, 0x03}, "MASKBUS1"},      {173, {0x10, 0x30}, "AUXBUS48"},
        {238, {0x11, 0x01}, "IN01"},       {333, {0x11, 0x60}, "IN96"},
        {358, {0x11, 0xA4}, "MEH "},       {398, {0x11, 0xE0}, "VR00"},
        {416, {0x11, 0xF2}, "FLK2"},       {441, {0x13, 0x18}, "DVXCHANNELG"},
        {505, {0x18, 0x04}, "Tally4"},     {560, {0x4B, 0x0C}, "OUTSCALER12"},
        {577, {0x10, 0x9F}, "EABus14"},    {590, {0x30, 0x10}, "CMDTRACE"},
    };
    const std::vector<CatalogueEntry> catalogue = Catalogue();
    // Must stop the test on failure, since the samples index up to 590.
    ASSERT_EQ(catalogue.size(), 591U);
    for (const Place& place : places) {
        EXPECT_EQ(catalogue[place.index].name, place.name);
        EXPECT_EQ(catalogue[place.index].address, place.address) << place.name;
    }

    // A name is also the object's section in the settings files.
    std::set<std::uint16_t> addresses;
    // Insert reports in second whether the value was new, so the second entry with the same
    // address or name fails and is named.
    std::set<std::string> names;
    std::vector<std::string> shared;
    for (const CatalogueEntry& entry : catalogue) {
        EXPECT_TRUE(addresses.insert(entry.address.Word()).second) << entry.name;
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " is there twice";
        // The first attribute is appended to the name: DEFAULT with the attribute 1 becomes
        // DEFAULT1. One comparison thus covers which entries are shared, their attribute and their
        // order in the catalogue.
        if (entry.application == kSharedApplication) {
            shared.push_back(entry.name + std::to_string(entry.attributes[0]));
        }
    }
    EXPECT_THAT(shared,
                testing::ElementsAre("APPCTRL0", "DEFAULT1", "KeyMemDefault1", "SYSTEM0", "WARNTRGT0"));
}

// The fixture has already booted the frame when the body begins, so these are the traces of a
// finished start: the phase, the error bits, the startup record, the console and the log.
TEST_F(FrameTest, AnEmptyRootStartsCleanly)
{
    EXPECT_EQ(operationPhase, OP_NORMAL);
    EXPECT_EQ(os::sysErrorBitsGet(), 0U);
    EXPECT_TRUE(CMainframeHardware::GetInstance()->IsHWRefreshOutEnabled());
    EXPECT_EQ(StartupRecord::Get().marker, StartupRecord::kCompleted);
    EXPECT_STREQ(StartupRecord::Get().step.data(), "End of Creation");
    EXPECT_THAT(TakeConsole(), AllOf(HasSubstr("DMA block transfer enabled."), Not(HasSubstr("problems"))));
    EXPECT_THAT(ReadFile("/ramdisk/error.log"), HasSubstr("Reset Ident => POWER_ON ( power up)"));
}

TEST_F(FrameTest, ThePhasesComeInTheirOrderAndTheTasksAtTheirPriorities)
{
    std::vector<int> phases;
    // A named string, because the regex iterators point into it, as they do to the regex; both
    // must live until the loop is done.
    const std::string console = TakeConsole();
    const std::regex phaseLine("---operationPhase = ([0-9]+), ");
    for (auto line = std::sregex_iterator(console.begin(), console.end(), phaseLine);
         line != std::sregex_iterator(); ++line) {
        phases.push_back(std::stoi((*line)[1]));
    }
    // The exact sequence: a phase that is skipped, repeated or out of order fails, and so does a
    // new one until it is listed here.
    EXPECT_THAT(phases, testing::ElementsAre(2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22,
                                             23, 24, 30, 31, 32, 35, 101, 102, 103));

    struct Task
    {
        const char* name;
        // A lower number is more urgent, as usual in VxWorks: Command at 100 goes before EnvSave
        // at 254.
        int priority;
        // A lower bound only, as the task may be given more. The priority and the floating point
        // option must match exactly.
        int stackSize;
        bool floatingPoint;
    };
    const Task tasks[] = {
        {"PActivity", 40, 80000, false},     {"Command", 100, 80000, true}, {"FBDemon", 145, 10000, false},
        {"tLowPriority", 201, 10000, false}, {"PTally", 144, 10000, false}, {"AppLoad", 146, 60000, false},
        {"EnvSave", 254, 20000, false},      {"tGPI", 106, 10000, false},   {"tAtlEditor", 160, 10000, false},
    };
    for (const Task& task : tasks) {
        os::TASK_DESC description;
        // Stops here if the task is missing, because the description would then hold nothing to
        // compare.
        ASSERT_EQ(os::taskInfoGet(os::taskNameToId(task.name), &description), os::OK) << task.name;
        EXPECT_EQ(description.td_priority, task.priority) << task.name;
        EXPECT_GE(description.td_stackSize, task.stackSize) << task.name;
        EXPECT_EQ((description.td_options & os::VX_FP_TASK) != 0, task.floatingPoint) << task.name;
    }
}

// The loops never end, also when an object that one of them serves is missing.
TEST_F(PlatformTest, TheLowPriorityTaskIdlesWithoutTheEnvironmentObject)
{
    CTasks* tasks = CTasks::GetInstance();
    // Nothing is booted in this test, so it creates the semaphores itself and gives the start
    // semaphore before it spawns the task.
    tasks->InitSemaphores();
    os::semGive(semBStart);
    const os::TASK_ID task =
        os::taskSpawn("tLowPriority", 201, 0, 10000, [tasks] { tasks->LowPriorityTask(); });
    RunFields(5);

    // The name still leads to the same id after five fields, so the task has not returned from its
    // loop.
    EXPECT_EQ(os::taskNameToId("tLowPriority"), task);
    EXPECT_THAT(ReadFile("/ramdisk/error.log"), HasSubstr("\"p_env\""));
    // Goes first, since the task still runs in the CTasks object that is deleted next.
    os::taskDelete(task);
    CTasks::DeleteInstance();
    CErrorBox::DeleteInstance();
}

TEST_F(UnbootedFrameTest, ShutdownLeavesNoTaskAndNoObject)
{
    // What the platform itself runs before the first start; each shutdown must lead back to
    // exactly this.
    const auto platformTasks = TaskNames();
    // The second round starts from what the first shutdown left, so something that only hinders a
    // later start is found too.
    for (int run = 0; run < 2; ++run) {
        Boot();
        panel->Connect();
        // Taken after the panel has connected, so that tasks which come with the connection do not
        // count as a difference below.
        const auto running = TaskNames();
        // A second start on top of a running one must notice this and spawn nothing.
        EXPECT_THAT(Capture([] { startMixer(); }), HasSubstr("InstallCheck: Check already installed"));
        EXPECT_EQ(TaskNames(), running);

        Shutdown();
        EXPECT_EQ(TaskNames(), platformTasks);
        // The list should be empty. Walking it gives the name of each object left over, which a
        // mere count would not.
        for (const CObject* object = CObject::GetFirstObject(); object; object = object->GetNextObject()) {
            ADD_FAILURE() << object->GetName() << " is still there";
        }
        EXPECT_EQ(CMixer::GetInstanceCount(), 0);
    }
}

TEST_F(FrameTest, EveryObjectOfTheCatalogueThatCanBeBuiltExists)
{
    int built = 0;
    Locked([&built] {
        const CDataBase* dataBase = CDataBase::GetInstance();
        for (const CatalogueEntry& entry : Catalogue()) {
            const bool exists = static_cast<bool>(dataBase->GetEntry(entry.address));
            // Compares both ways: a row with a create function must have its object, and a row
            // without one must have none.
            EXPECT_EQ(exists, entry.create != nullptr) << entry.name;
            built += exists ? 1 : 0;
        }
    });
    // Every row of the catalogue is built.
    EXPECT_EQ(built, static_cast<int>(Catalogue().size()));
    // The number is fixed as well, because the comparison with the catalogue's own size would
    // still hold if the catalogue lost rows.
    EXPECT_EQ(built, 591);
}

TEST_F(FrameTest, StateAndSettingsSurviveEveryKindOfRestart)
{
    int value = 0;
    for (const By how : {By::Stop, By::Reset, By::PowerCycle}) {
        // A new value for each round, so that what an earlier restart left behind cannot pass for
        // the present one. The phase is negative to check its sign as well.
        ++value;
        panel->Set(kPhase, I16(-value));
        panel->Set(kTestPattern, value);
        // The settings file is written about 50 fields after the last change, as the test of the
        // burst shows; two seconds leave time for that.
        RunSeconds(2);
        Restart(how, Stage::Started);
        EXPECT_EQ(panel->Read<std::int16_t>(kPhase), -value);
        EXPECT_EQ(panel->Read(kTestPattern), value);
    }
    EXPECT_THAT(ReadFile("/ramdisk/error.log"), HasSubstr("Reset Ident => REGISTER ( sysHWReset called)"));
}

TEST_F(FrameTest, NewSoftwareRestoresTheDefaultsOnce)
{
    // Read from the frame and not written down here, so that one more is sure to differ from the
    // default.
    const int standard = panel->Read(kTestPattern);
    panel->Set(kTestPattern, standard + 1);
    // Puts another version into the state, so the next start finds a version that is not its own
    // and restores the defaults.
    CVideoState::GetInstance()->CheckAndUpdateSwVersion(kSwVersionRecord, "RB5513.001");
    Restart();
    EXPECT_EQ(panel->Read(kTestPattern), standard);

    // The check that follows the loading of a state file must keep what was loaded.
    panel->Set(kTestPattern, standard + 1);
    Locked([] { ApplyReplacedState(*CVideoState::GetInstance()); });
    EXPECT_EQ(panel->Read(kTestPattern), standard + 1);
}

TEST_F(FrameTest, OneDamagedObjectIsRepairedAndTheOthersKeepTheirState)
{
    // The pattern belongs to input 0x99 and the damage goes to input 5, so the value must outlast
    // the repair of the other object.
    panel->Set(kTestPattern, 2);
    unsigned size = 0;
    // Also fills in the size of the record, which the memset needs to stay within this one object.
    void* record = CVideoState::GetInstance()->GetDataPointer({Cd::Input, 5}, &size);
    std::memset(record, 0x7E, size);
    Restart();
    EXPECT_EQ(panel->Read(kTestPattern), 2);
    // This message would mean that all objects were cleared instead of the damaged one alone.
    EXPECT_THAT(TakeErrors(), testing::Not(testing::Contains(HasSubstr("clear VideoObjects"))));
    // Starts once more, now from the repaired state.
    Restart();
}

TEST_F(UnbootedFrameTest, AfterAnInterruptedStartTheConsoleNamesTheStep)
{
    // The interrupted start has stored the version, but no defaults.
    AllowError("VideoObject");
    // What this run leaves behind, the startup record included, is what the next boot finds.
    InEarlierRun([] {
        os::sysDebugLevel = 2;  // slows the start down enough to catch it
        // Spawned as a task and not called, so that the test keeps control and can break off while
        // the start is still under way.
        os::taskSpawn("tStart", 200, 0, 0, [] { startMixer(); });
        // A failed ASSERT leaves only this lambda; the boot below runs all the same.
        ASSERT_TRUE(RunUntil(
            [] { return std::string(StartupRecord::Get().subStep.data()) == "DEFAULT->InitEnv.."; }, 50000));
    });
    EXPECT_THAT(Capture([this] { Boot(Stage::Started); }),
                AllOf(HasSubstr("Normal operation was not reached."), HasSubstr("1: InitVideoObjects\n"),
                      HasSubstr("2: DEFAULT->InitEnv..\n")));
    // The boot above ran to its end and completed the record, so the next start has no interrupted
    // step to name.
    EXPECT_THAT(Capture([this] { Restart(By::Stop, Stage::Started); }), Not(HasSubstr("was not reached")));
}

TEST_F(UnbootedFrameTest, TheBoardsCanBeLeftAlone)
{
    // Set before the boot, because the start reads it to decide about the boards.
    Shell("automaticHardwareProcessingStart = 0");
    EXPECT_THAT(Capture([this] { Boot(Stage::Started); }),
                HasSubstr("No automatic start of hardware processing !"));
    EXPECT_FALSE(CMainframeHardware::GetInstance()->IsHWRefreshOutEnabled());
}

TEST_F(UnbootedFrameTest, WithoutItsPortTheFrameStillRuns)
{
    // Takes the panel port before the frame can and holds it until the test ends, so the frame's
    // own bind fails. The boot must go through regardless.
    const os::UniqueFd squatter(os::socket(AF_INET, SOCK_DGRAM, 0));
    ASSERT_EQ(os::bind(squatter.Get(), os::SocketAddress(INADDR_ANY, TestPanel::kPanelPort)), os::OK);
    Boot();
    EXPECT_THAT(TakeErrors(), testing::Contains(HasSubstr("couldn't bind socket")));
}

// A panel that keeps sending what the frame cannot parse fills the log: the full log becomes the backup, a
// new one begins, and no entry is lost on the way.
// Reports that differ from the one before are all written, over both files; a report that only repeats is
// counted.
TEST_F(FrameTest, TheErrorLogRotatesAndKeepsEveryEntry)
{
    // Lets the test's own SYSTEM_ERROR below pass.
    AllowError("between the keywords");
    // Kept from before the flood, to show that the backup begins with the log as it was and was
    // not cut at the front.
    const std::string booted = ReadFile(CErrorBox::kLogFileName);
    // One past the last keyword the object knows, so each message to it ends in a report of an
    // unsupported keyword.
    const std::uint8_t unknown =
        CDataBase::GetInstance()->GetEntryMsgTarget(kEnvironmentObject)->GetLastKeyword() + 1;
    int sent = 0;
    // The limit ends the loop if the log does not rotate; the ASSERT behind it then fails.
    while (!os::fileExists(CErrorBox::kBackupFileName) && sent < 5000) {
        panel->Set({kEnvironmentObject, unknown}, 1);
        // Comes between two equal reports so that neither repeats the one before it. Without it
        // they would be counted and not written, and the log would hardly grow.
        SYSTEM_ERROR("between the keywords");
        ++sent;
    }
    ASSERT_TRUE(os::fileExists(CErrorBox::kBackupFileName));

    const std::string backup = ReadFile(CErrorBox::kBackupFileName);
    EXPECT_THAT(backup, testing::StartsWith(booted));
    EXPECT_LE(backup.size(), CErrorBox::kMainLogMaxSize);
    EXPECT_THAT(ReadFile(CErrorBox::kLogFileName), HasSubstr(" created.\n"));

    const std::vector<std::string> entries = TakeErrors();
    // Entries are counted over both files, so one lost at the change from the full log to the new
    // one would make the number fall short of sent.
    EXPECT_EQ(std::ranges::count_if(entries,
                                    [](const std::string& entry) {
                                        return entry.find("OnUnsupportedKeyword") != std::string::npos;
                                    }),
              sent);

    for (int repeat = 0; repeat < 100; ++repeat) {
        panel->Set({kEnvironmentObject, unknown}, 1);
    }
    const std::vector<std::string> repeated = TakeErrors();
    // 100 equal reports: two are written out and the other 98 go into the count, which makes three
    // entries.
    ASSERT_EQ(repeated.size(), 3u) << "two copies and their count";
    EXPECT_THAT(repeated[2], HasSubstr("    last message repeated 98 times: SysError in "));

    // After the flood the frame still takes a value and answers.
    panel->Set(kPhase, I16(9));
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 9);
}

TEST_F(FrameTest, ASetReachesAllPanelsAndAReadOnlyTheAsker)
{
    TestPanel other("127.0.0.21");
    panel->Set(kPhase, I16(1234));
    EXPECT_EQ(other.Feedback<std::int16_t>(kPhase), 1234);
    EXPECT_EQ(panel->Feedback<std::int16_t>(kPhase), 1234);

    // Drops the feedback of the Set, which this panel did hear, so that only an answer to the Read
    // could be found below.
    other.Forget();
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 1234);
    // Gives an answer sent to the wrong panel time to arrive before its absence is checked.
    RunFields(5);
    EXPECT_FALSE(other.HasHeard(kPhase));
}

// Every keyword of every object, without a value and with a value that is cut short.
TEST_F(FrameTest, ReadsAndCutMessagesHarmNoObject)
{
    std::set<const std::type_info*> classes;
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        // One object stands for its class: typeid of the dereferenced pointer gives the class it
        // was created as, and further objects of that class are skipped.
        if (!classes.insert(&typeid(*object)).second) {
            continue;
        }
        // The last keyword is included. Each one gets a read, a set without a value and a set with
        // a short one.
        for (int keyword = 0; keyword <= object->GetLastKeyword(); ++keyword) {
            const Target target{object->GetCmdDestObj(), keyword};
            panel->Send(ArgClass::Read, target);
            panel->Set(target);
            panel->Set(target, 0xFF);
        }
        RunFields(2);
    }
    Shell("ExternHWAccessEnable 0");
    // The proof that no harm was done: the frame still stores a value and gives it back.
    panel->Set(kPhase, I16(7));
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 7);
    AllowError("");
}

TEST_F(FrameTest, ABurstOfChangesWritesTheEnvironmentFileOnce)
{
    constexpr char kFile[] = "/ramdisk/environ.ini";
    // Lets a save that is still due from the start go through, so that the file removed next does
    // not come back by itself.
    RunSeconds(2);
    os::remove(kFile);
    for (int phase = 1; phase <= 10; ++phase) {
        panel->Set(kPhase, I16(phase));
        // 20 fields are less than the delay of the save, so each change puts it off again, over
        // 200 fields in all.
        RunFields(20);
    }
    // With the 20 fields from the loop, 48 have passed since the last change and nothing is
    // written yet. Three more make 51 and the file is there, so the delay is about 50 fields.
    RunFields(28);
    EXPECT_FALSE(os::fileExists(kFile));
    RunFields(3);
    EXPECT_THAT(
        ReadFile(kFile),
        AllOf(testing::StartsWith("device:JX48 MAINFRAME\nENVIRON.INI\nASCII\nVERSION:0.0\n\n[MF_ENVIR]\r\n"),
              HasSubstr("Genlock_Phase=10\r\n"), HasSubstr("\r\n\n[SYSTEM]\r\n")));

    const std::string written = ReadFile(kFile);
    os::remove(kFile);
    // With no further change there is no further save.
    RunSeconds(5);
    EXPECT_FALSE(os::fileExists(kFile));

    WriteFile(kFile, written);
    Restart(By::Reset, Stage::Started);
    // The start has brought the file from the RAM disk to the flash, byte for byte.
    EXPECT_EQ(ReadFile("/flash/environ.ini"), written);
}

TEST_F(FrameTest, AnEnvironmentFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    panel->Set(kPhase, I16(1));
    RunSeconds(2);
    // A save writes to this temporary name first and renames it afterwards. A directory in its
    // place makes the first step fail, and the old file is not touched.
    os::mkdir("/ramdisk/environ.tmp");
    panel->Set(kPhase, I16(2));
    RunSeconds(2);
    ExpectError("Error creating /ramdisk/environ.ini");
    ExpectError("frame settings not saved: cannot write /ramdisk/environ.ini");
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"), HasSubstr("Genlock_Phase=1\r\n"));

    os::rmdir("/ramdisk/environ.tmp");
    os::remove("/ramdisk/environ.ini");
    // Now the temporary file can be written, but a directory with something in it stands at the
    // final name and cannot be replaced, so the rename fails.
    WriteFile("/ramdisk/environ.ini/in_the_way", "");
    panel->Set(kPhase, I16(3));
    RunSeconds(2);
    ExpectError("could not rename");
    ExpectError("frame settings not saved");
}

// A save that a full drive refuses is told to the panels once, until a save goes through again; a start with
// a full drive warns.
TEST_F(FrameTest, ASaveOfTheSettingsOntoAFullDriveIsToldAndAFullDriveAtTheStartWarns)
{
    panel->Set(kPhase, I16(1));
    RunSeconds(2);
    constexpr std::int64_t kLarge = std::int64_t{1} << 40;
    // The quota is first set to a known size: what is then not free is what is used, and the tight
    // quota can be built on that.
    ASSERT_EQ(os::driveQuotaSet("/ramdisk", kLarge), os::OK);
    const std::int64_t used = kLarge - os::driveFreeBytes("/ramdisk");
    // Room for the error log's lines, not for the settings file.
    ASSERT_EQ(os::driveQuotaSet("/ramdisk", used + 4096), os::OK);
    // Only what the panel hears from here on counts for the number of dialogs.
    panel->Forget();
    // Two saves are refused, and a single dialog must come of them.
    for (const int phase : {2, 3}) {
        panel->Set(kPhase, I16(phase));
        RunSeconds(2);
    }
    ExpectError("frame settings not saved: cannot write /ramdisk/environ.ini: No space left on device");
    TakeErrors();
    const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_THAT(std::string(dialogs[0].value.begin(), dialogs[0].value.end()),
                HasSubstr("Changes are lost at the next start"));
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"), HasSubstr("Genlock_Phase=1\r\n"));

    // -1 lifts the quota. The next save goes through and brings the latest value, 4, into the
    // file.
    ASSERT_EQ(os::driveQuotaSet("/ramdisk", -1), os::OK);
    panel->Set(kPhase, I16(4));
    RunSeconds(2);
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"), HasSubstr("Genlock_Phase=4\r\n"));

    ASSERT_EQ(os::driveQuotaSet("/appdisk", 1), os::OK);
    Restart(By::Reset);
    ExpectError("drive /appdisk is full");
    // A drive that stays full is told of once, whatever its few bytes left, and again after it has had room.
    ASSERT_EQ(os::driveQuotaSet("/appdisk", kLarge), os::OK);
    const std::int64_t appdiskUsed = kLarge - os::driveFreeBytes("/appdisk");
    // The number of free bytes differs between the rounds but the drive counts as full in both, so
    // neither start may report it again.
    for (const std::int64_t left : {100, 200}) {
        ASSERT_EQ(os::driveQuotaSet("/appdisk", appdiskUsed + left), os::OK);
        Restart(By::Reset);
        EXPECT_THAT(TakeErrors(), testing::Not(testing::Contains(HasSubstr("drive /appdisk is full"))))
            << left;
    }
    // This start finds room, which ends the earlier report; when the drive is full again at the
    // next start, it is told anew.
    ASSERT_EQ(os::driveQuotaSet("/appdisk", -1), os::OK);
    Restart(By::Reset);
    ASSERT_EQ(os::driveQuotaSet("/appdisk", 1), os::OK);
    Restart(By::Reset);
    ExpectError("drive /appdisk is full");
    ASSERT_EQ(os::driveQuotaSet("/appdisk", -1), os::OK);
}

}  // namespace
}  // namespace mixer
