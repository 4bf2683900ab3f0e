/*
 * Stores, recalls, renames, deletes and rescans user wipes and pattern memories through a panel,
 * and checks the outcome in the folders on disk, in the wipe's state and in what the panel hears.
 * Expected files are built from a header and the raw record, so a test can also plant cut or
 * altered ones. Applications go to a TFTP peer and come back from it; StoreApplication has to run
 * before a load, since it creates the peer.
 */
#include "wipe_test.h"

#include "mixer/application/control/app_control.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/wipe/files/user_wipe_manager.h"
#include "platform/io/directory.h"
#include "support/tftp_peer.h"

#include <functional>

namespace mixer {
namespace {

using enum WipeKeyword;
using test::Bytes;
using test::Pack;
using test::U16;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kUserWipes = "/appdisk/app0/usrwipes/";
const std::string kPatternMemos = "/appdisk/app0/pattmemo/";
// The text has 49 characters; the length of 50 takes its closing zero along. Offset 26 is the
// start of BIN_WIPE and offset 44 the first digit of the version.
const std::string kHeader("device:JX48\r\nUSERWIPE_MF\r\nBIN_WIPE\r\nVersion 1.0\r\n", 50);

class UserWipesTest : public WipeTest
{
protected:
    void TearDown() override
    {
        server.reset();
        WipeTest::TearDown();
    }

    static std::vector<std::string> Files(const std::string& folder)
    {
        return os::listDirectory(folder.c_str());
    }

    // A size below that of the record gives a file whose end is missing; a larger one would read
    // past the record.
    static std::string FileOf(const _TWipe& record, std::size_t size = sizeof(_TWipe))
    {
        return kHeader + std::string(reinterpret_cast<const char*>(&record), size);
    }

    std::string NameOf(int number)
    {
        const Bytes answer = panel->Read<Bytes>({kPpWipe1, UserWipeName}, number);
        // The name follows two leading bytes. A question mark stands for an answer too short to
        // hold them, and so differs from the single space that a number without a wipe gives.
        return answer.size() < 2 ? "?" : std::string(answer.begin() + 2, answer.end());
    }

    void StoreApplication()
    {
        server = std::make_unique<test::TftpPeer>();
        panel->Connect();
        panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
                   "show");
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        panel->Set({kAppControl, AppControlKeyword::StoreApplication}, panel->Address(), 0);
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::StoreAppliReady}, 3000));
        for (const auto& [name, contents] : std::map(server->files)) {
            server->files[std::string(name).replace(name.find('/'), 1, "\\")] = contents;
        }
    }

    // With check and correction.
    void LoadApplication()
    {
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    }

    // Bank 1's transition, as a wipe of 25 frames.
    static constexpr _TCmdDestObj kTransi{Cd::ME1, BankCo::Transi};
    static CTransiCoreParam& Transition() { return *FindObject<CTransi>(kTransi)->GetTransiCoreParam(); }
    static bool Swapped() { return Transition().GetPgmPstSwap() != 0; }

    // 25 frames are 50 fields, so 40 are left when this returns; the 60 that ExpectTheWipeEnded
    // runs go past the end even if a test spends none in between.
    void StartWipe()
    {
        panel->Set({kTransi, TransiKeyword::TransitionType}, 0, TransType::Wipe1);
        panel->Set({kTransi, TransiKeyword::AutoTime}, 0, U16(25));
        panel->Event({kTransi, TransiKeyword::StartAuto}, 0);
        RunFields(10);
        ASSERT_TRUE(Transition().GetAutoRun());
    }

    // The wipe has run out and left the picture on one background.
    static void ExpectTheWipeEnded(bool swapped)
    {
        RunFields(60);
        EXPECT_FALSE(Transition().GetAutoRun());
        EXPECT_EQ(Swapped(), swapped);
        EXPECT_EQ(Transition().GetCompAmount(Comp::Whole), 0);
        EXPECT_EQ(Transition().GetCompAmount(Comp::BgndB), 0);
    }

    std::unique_ptr<test::TftpPeer> server;
};

TEST_F(UserWipesTest, AUserWipeSurvivesRestartAndApplicationAndRecallsOnAnotherBank)
{
    Set(PatternNo, kCircle);
    Set(Softness, I16(777));
    Set(Reverse, 1);
    Set(UserWipeName, 4, "IRIS");
    EXPECT_EQ(ReadFile(kUserWipes + "IRIS.u04"), FileOf(State()));
    EXPECT_EQ(panel->Feedback<Bytes>({kPpWipe1, UserWipeName}), Pack(4, "IRIS"));
    // The size told is 50 for the header and 148 for the record. The leading 0 marks a user wipe,
    // where a pattern memory has 1.
    EXPECT_EQ(panel->Feedback<Bytes>({kPpWipe1, FileSize}), Pack(0, U16(4), U16(198)));

    Restart(By::PowerCycle);
    EXPECT_EQ(NameOf(4), "IRIS");
    StoreApplication();
    Set(DeleteUserWipe, 4);
    // Wipe 5 is made after the application was stored, so the load has to remove it as well as
    // bring back wipe 4.
    Set(StoreUserWipe, 5);
    EXPECT_EQ(NameOf(4), " ");
    LoadApplication();
    EXPECT_THAT(Files(kUserWipes), ElementsAre("iris.u04")) << "an archive holds its names in lower case";
    EXPECT_EQ(NameOf(5), " ");

    panel->Set({kPpWipe1, PatternNoUser}, 4);
    RunFields(1);
    EXPECT_EQ(State(kPpWipe1).softness, 777);
    EXPECT_EQ(State(kPpWipe1).patternNoUser, 4);
    // The stored record has reverse at 1, but a recall does not bring it along.
    EXPECT_EQ(State(kPpWipe1).reverse, 0);
    EXPECT_EQ(test::OnBoard(Registers(Cd::PP).rwCircleSel), 0b1001);
    panel->Set({kPpWipe1, PatternNo}, kBox);
    EXPECT_EQ(State(kPpWipe1).patternNoUser, 0);
}

// A store of a user wipe or a pattern memory that a kill cut short leaves its temporary file. The next start
// removes it and leaves the stored wipe and every other file.
TEST_F(UserWipesTest, TheNextStartRemovesTheFileOfAStoreCutShortAndNothingElse)
{
    Set(PatternNo, kCircle);
    Set(UserWipeName, 4, "IRIS");
    const std::string iris = ReadFile(kUserWipes + "IRIS.u04");
    for (const std::string& folder : {kUserWipes, kPatternMemos}) {
        // Half a file stands for the store cut short. The two other names add one character after
        // it or two before it, so a match on the start or the end of the name alone would delete
        // them.
        WriteFile(folder + "store.tmp", iris.substr(0, iris.size() / 2));
        WriteFile(folder + "store.tmp~", "kept");
        WriteFile(folder + "restore.tmp", "kept");
    }
    Restart(By::PowerCycle);
    for (const std::string& folder : {kUserWipes, kPatternMemos}) {
        EXPECT_FALSE(os::fileExists((folder + "store.tmp").c_str())) << folder;
        EXPECT_EQ(ReadFile(folder + "store.tmp~"), "kept") << folder;
        EXPECT_EQ(ReadFile(folder + "restore.tmp"), "kept") << folder;
    }
    EXPECT_EQ(ReadFile(kUserWipes + "IRIS.u04"), iris);
    EXPECT_EQ(NameOf(4), "IRIS");
}

// What the operator does to the user wipes during a wipe, and an application load, neither holds the wipe
// on the picture nor loses a stored wipe.
TEST_F(UserWipesTest, AWipeEndsThroughChangesOfTheUserWipesAndAnApplicationLoad)
{
    Set(PatternNo, kCircle);
    Set(UserWipeName, 4, "IRIS");
    Set(PatternNo, kBox);
    Set(UserWipeName, 5, "BOX");
    StoreApplication();

    StartWipe();
    Set(PatternNoUser, 4);
    RunFields(5);
    // Overwrites the box under number 5, which is then deleted. The recall of 5 at the end finds a
    // box only if the load brought it back from the archive.
    Set(StoreUserWipe, 5);
    RunFields(5);
    Set(DeleteUserWipe, 5);
    ExpectTheWipeEnded(true);
    EXPECT_THAT(Files(kUserWipes), ElementsAre("IRIS.u04"));

    // The load brings back the buses as the application had them.
    StartWipe();
    LoadApplication();
    ExpectTheWipeEnded(false);
    EXPECT_THAT(Files(kUserWipes), testing::UnorderedElementsAre("iris.u04", "box.u05"));

    StartWipe();
    ExpectTheWipeEnded(true);
    panel->Set({kMeWipe1, PatternNoUser}, 5);
    RunFields(2);
    EXPECT_EQ(State().patternNo, kBox);
}

// A softness of -5 is out of range and comes back as 0. LONG keeps its reserved bytes; SHORT ends
// before them and is filled up with zeros to the full length. ALIEN has no header and is dropped.
TEST_F(UserWipesTest, ALoadCorrectsEachFileByItselfAndDropsForeignOnes)
{
    _TWipe wild = State();
    wild.softness = -5;
    wild.reserved4 = {0xAA, 0xBB};
    WriteFile(kUserWipes + "LONG.u01", FileOf(wild));
    WriteFile(kUserWipes + "SHORT.u02", FileOf(wild, 148));
    WriteFile(kUserWipes + "ALIEN.u03", std::string(206, 'x'));
    WriteFile(kPatternMemos + "pattern.119", FileOf(wild));
    StoreApplication();
    LoadApplication();

    EXPECT_THAT(Files(kUserWipes), ElementsAre("long.u01", "short.u02"));
    wild.softness = 0;
    EXPECT_EQ(ReadFile(kUserWipes + "LONG.u01"), FileOf(wild));
    EXPECT_EQ(ReadFile(kPatternMemos + "pattern.119"), FileOf(wild));
    wild.reserved4 = {};
    EXPECT_EQ(ReadFile(kUserWipes + "SHORT.u02"), FileOf(wild));
    // The wipes that the load replaced are gone once it has ended.
    EXPECT_THAT(Files("/appdisk/app0"), testing::IsSupersetOf({"usrwipes", "pattmemo"}));
    for (const char* leftOver : {".old", ".del"}) {
        EXPECT_THAT(Files("/appdisk/app0"), testing::Each(testing::Not(testing::EndsWith(leftOver))));
    }
}

// A load whose wipe archives do not come whole leaves the wipes that were in place.
TEST_F(UserWipesTest, ALoadFromACutArchiveKeepsTheWipesInPlace)
{
    Set(UserWipeName, 4, "IRIS");
    WriteFile(kPatternMemos + "pattern.119", FileOf(State()));
    StoreApplication();
    Set(DeleteUserWipe, 4);
    Set(UserWipeName, 5, "BOX");
    const std::string box = ReadFile(kUserWipes + "BOX.u05");
    for (const char* archive : {"show\\usrwipes.mf1", "show\\pattmemo.mf1"}) {
        ASSERT_TRUE(server->files.contains(archive)) << archive;
    }
    // Only the entry with the backslash is cut, as the load reads that one. The pattern archive
    // stays whole, yet the message names both, because the two folders are replaced together or
    // not at all.
    std::string& wipes = server->files["show\\usrwipes.mf1"];
    wipes.resize(wipes.size() - 3);

    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    const auto ready = panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000);
    ASSERT_TRUE(ready);
    EXPECT_THAT(std::string(ready->value.begin(), ready->value.end()),
                testing::HasSubstr("Mainframe application load failed! Not loaded: PattMemory & UserWipes"));
    ExpectError("application load: the files of PattMemory & UserWipes did not come");
    TakeErrors();
    EXPECT_THAT(Files(kUserWipes), ElementsAre("BOX.u05"));
    EXPECT_EQ(ReadFile(kUserWipes + "BOX.u05"), box);
    EXPECT_THAT(Files(kPatternMemos), ElementsAre("pattern.119"));
    EXPECT_THAT(Files("/appdisk/app0"), testing::IsSupersetOf({"usrwipes", "pattmemo"}));
    EXPECT_THAT(Files("/appdisk/app0"), testing::Each(testing::Not(testing::EndsWith(".old"))));
    EXPECT_EQ(NameOf(5), "BOX");
    EXPECT_EQ(NameOf(4), " ");
}

TEST_F(UserWipesTest, ALoadLeavesTheFoldersAloneWhileAnotherTaskHasTheLock)
{
    Set(UserWipeName, 4, "IRIS");
    StoreApplication();
    Set(UserWipeName, 4, "OTHER");
    Locked([] {
        // The load runs on a task of its own and has to wait for the lock held here. Two fields
        // give it time to go ahead: without the wait the folder would already hold iris.u04.
        os::taskSpawn("tLoad", 146, 0, 0, [] {
            CUserWipeManager::GetObject(0)->LoadApplicationFiles(0, "127.0.0.1", "show/mf1\\", true, true);
        });
        RunFields(2);
        EXPECT_THAT(Files(kUserWipes), ElementsAre("OTHER.u04"));
    });
    EXPECT_TRUE(RunUntil([] { return CUserWipeManager::GetObject(0)->GetTrickName(4) == "iris"; }));
}

// Each new name replaces the file of the old one, even if only the case differs. Names are cut to
// nine characters, so the J and what follows it are dropped.
TEST_F(UserWipesTest, ANumberHasOneFileWithAShortAndHarmlessName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FIRST", "FIRST.u07"}, {"first", "first.u07"}, {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHI.u07"}};
    for (const auto& [name, file] : cases) {
        Set(UserWipeName, 7, name);
        EXPECT_THAT(Files(kUserWipes), ElementsAre(file));
    }
    for (const char* name : {"../x", "..\\x"}) {
        Set(UserWipeName, 7, name);
        ExpectError("illegal user wipe name");
    }
    EXPECT_THAT(Files("/appdisk/app0"), testing::Not(testing::Contains("x.u07")));
    EXPECT_EQ(NameOf(7), "ABCDEFGHI");

    // Number 0 stands for no user wipe, so neither storing nor recalling it touches a file.
    Set(StoreUserWipe, 0);
    Set(PatternNoUser, 0);
    EXPECT_THAT(Files(kUserWipes), ElementsAre("ABCDEFGHI.u07"));
}

// The last user wipe is 30; a larger number names none, and must not reach the last one.
TEST_F(UserWipesTest, ANumberBeyondTheLastStoresRenamesAndDeletesNothing)
{
    Set(UserWipeName, 30, "LAST");
    const std::string before = ReadFile(kUserWipes + "LAST.u30");
    // With a changed softness, a store that lands on number 30 shows in its file; otherwise it
    // could write the same bytes again unnoticed.
    Set(Softness, I16(5));
    for (const int number : {31, 200, 255}) {
        Set(StoreUserWipe, number);
        Set(UserWipeName, number, "OTHER");
        Set(DeleteUserWipe, number);
        panel->Event({kMeWipe1, DeleteUserWipe}, number);
    }
    panel->Increment({kMeWipe1, StoreUserWipe}, std::int8_t{40});
    EXPECT_THAT(Files(kUserWipes), ElementsAre("LAST.u30"));
    EXPECT_EQ(ReadFile(kUserWipes + "LAST.u30"), before);
    EXPECT_EQ(NameOf(30), "LAST");
}

// A store whose file cannot be written leaves the old file, and is heard: the panel that asked gets a
// dialog that says the store took nothing, and the log says so. A user wipe stored by name or by number and
// the pattern memory that a change of pattern stores each fail so.
TEST_F(UserWipesTest, AFailedStoreLeavesTheOldFileAndIsHeardByThePanelThatAsked)
{
    struct Case
    {
        const char* what;
        std::string folder;
        std::string file;
        std::function<void()> prepare;
        std::function<void()> store;
        const char* told;
    };
    const Case cases[] = {
        {"a user wipe stored by name", kUserWipes, "KEEP.u07", [this] { Set(UserWipeName, 7, "KEEP"); },
         [this] { Set(UserWipeName, 7, "KEEP"); }, "User wipe 7 was not stored"},
        {"a user wipe stored by number", kUserWipes, "USERWIPE.u08", [this] { Set(StoreUserWipe, 8); },
         [this] { Set(StoreUserWipe, 8); }, "User wipe 8 was not stored"},
        {"the pattern memory of the pattern left", kPatternMemos, "pattern.119",
         [this] {
             // A pattern's memory is written when the pattern is left: going from circle to box
             // writes pattern.119, and the way back to the circle sets up the same step for store.
             Set(PatternNo, kCircle);
             Set(PatternMemoryOn, 1);
             Set(PatternNo, kBox);
             Set(PatternNo, kCircle);
         },
         [this] { Set(PatternNo, kBox); }, "The pattern memory of pattern 119 was not stored"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        each.prepare();
        const std::string before = ReadFile(each.folder + each.file);
        ASSERT_FALSE(before.empty());
        // A folder with the name of the temporary file makes its open fail before the old file is
        // touched. It is made after prepare, whose own store must succeed, and removed at the end
        // for the next case.
        ASSERT_EQ(os::mkdir((each.folder + "store.tmp").c_str()), os::OK);
        // Without this change, a store that went through would leave the same bytes and pass the
        // comparison.
        Set(Softness, I16(5));
        panel->Forget();
        each.store();
        RunFields(2);
        const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
        ASSERT_EQ(dialogs.size(), 1u);
        const std::string text(dialogs[0].value.begin(), dialogs[0].value.end());
        EXPECT_THAT(text, testing::HasSubstr("Store failed"));
        EXPECT_THAT(text, testing::HasSubstr(each.told));
        ExpectError("open fails");
        EXPECT_EQ(ReadFile(each.folder + each.file), before);
        ASSERT_EQ(os::rmdir((each.folder + "store.tmp").c_str()), os::OK);
        Set(Softness, I16(0));
    }
}

TEST_F(UserWipesTest, ARescanListsAllThirtyNamesAndLoadsOnlyWholeWipes)
{
    _TWipe record = State();
    record.softness = 99;
    // ABC shows what still loads: a capital U, version 9.0 and 145 bytes of the record. CUT has
    // one byte fewer, and ALIEN has TXT_WIPE in place of BIN_WIPE.
    WriteFile(kUserWipes + "ABC.U07", FileOf(record, 145).replace(44, 1, "9"));
    WriteFile(kUserWipes + "CUT.u08", FileOf(record, 144));
    WriteFile(kUserWipes + "ALIEN.u09", FileOf(record).replace(26, 3, "TXT"));
    // Left out for a number above 30, a name of another form, and a name of 11 characters where
    // nine is the limit.
    for (const char* ignored : {"X.u31", "notes.txt", "MUCHTOOLONG.u01"}) {
        WriteFile(kUserWipes + ignored, FileOf(record));
    }
    Set(InitPatternList);
    RunFields(40);
    std::string names;
    for (const test::Message& message : panel->Heard({kMeWipe1, UserWipeName})) {
        names.append(message.value.begin() + 2, message.value.end());
    }
    // Numbers 1 to 6 and 10 to 30 give one space each, so 6 + 3 + 21 makes thirty names. CUT and
    // ALIEN are listed too, as their content is judged only at the recall, after which 9 has lost
    // its name.
    EXPECT_EQ(names, std::string(6, ' ') + "ABCCUTALIEN" + std::string(21, ' '));

    Set(PatternNoUser, 8);
    Set(PatternNoUser, 9);
    EXPECT_EQ(State().softness, 0);
    EXPECT_EQ(NameOf(9), " ");
    Set(PatternNoUser, 7);
    EXPECT_EQ(State().softness, 99);
}

TEST_F(UserWipesTest, ReturningToAPatternRestoresItsModifiers)
{
    Set(PatternNo, kCircle);
    Set(PatternMemoryOn, 1);
    Set(Ratio, I16(600));
    Set(PatternNo, kBox);
    // Leaving the circle writes its memory: the feedback has 1 for a pattern memory, the number of
    // the pattern left, and 50 + 145 = 195 bytes.
    EXPECT_EQ(panel->Feedback<Bytes>({kMeWipe1, FileSize}), Pack(1, U16(kCircle), U16(195)));
    Set(Ratio, I16(-20));
    Set(Reverse, 1);

    Set(PatternNo, kCircle);
    EXPECT_EQ(panel->Feedback<std::int16_t>({kMeWipe1, Ratio}), 600);
    // Reverse is not among the restored modifiers and keeps the value set on the box.
    EXPECT_EQ(State().reverse, 1);
    Set(PatternNo, kBox);
    EXPECT_EQ(State().ratio, -20);
}

TEST_F(UserWipesTest, OnlyPatternsFrom1To999HaveAMemory)
{
    Set(PatternNo, I16(-5));
    Set(PatternMemoryOn, 1);
    // A memory is stored for the pattern that is left, so the loop leaves -5, 0, 1000 and 32767,
    // none of which has one. 999 is set last and is left only by the later change to the box,
    // which stores it.
    for (const int number : {0, 1000, 32767, 999}) {
        Set(PatternNo, I16(number));
    }
    RunFields(5);
    EXPECT_THAT(Files(kPatternMemos), IsEmpty());
    EXPECT_THAT(panel->Heard({kMeWipe1, FileSize}), IsEmpty());

    Set(PatternNo, kBox);
    Set(FileSize, 1, U16(5000));
    EXPECT_EQ(panel->Feedback<Bytes>({kMeWipe1, FileSize}), Pack(1, U16(999), U16(195)));
}

}  // namespace
}  // namespace mixer
