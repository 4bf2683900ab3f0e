// What an operator's effects survive: numbers beyond the user effects, saves of an effect that is not the
// current one, the clipboard's undo of an empty slot, files that the master refuses, and copies of files.
#include "mixer/application/control/app_control.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "platform/io/directory.h"
#include "platform/io/driver.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mixer {
namespace {

using Kw = TEMasterKeyword;

constexpr std::uint8_t kChannel1 = 0xA1;
constexpr std::uint8_t kSetDefaults = 16;
constexpr std::uint8_t kBank = Cd::ME1;
// Enough for the flash writer to write a few files, each a tick after the old one went.
constexpr int kFlashFields = 5;

enum Action : std::uint8_t
{
    kCopy = 1,
    kCut = 2,
    kPaste = 4,
    kCopyDirect = 5,
    kMove = 6,
    kSwap = 8,
    kUndo = 16,
};

constexpr test::Target Master(Kw keyword)
{
    return {kBank, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

constexpr test::Target kClipboard = Master(Kw::EffectCutCopyPasteSwap);

CTEMaster& TheMaster()
{
    return *CTEMaster::Find(kBank);
}

std::string NameOf(int effect)
{
    const CTEMasterRegHdr& header = TheMaster().EffectInfo(effect);
    return std::string(header.Name.data(), strnlen(header.Name.data(), header.Name.size()));
}

std::string FlashFile(int effect)
{
    char path[64];
    std::snprintf(path, sizeof path, "/flash3/TE_EFF1/eff%03d.qte", effect);
    return path;
}

std::string DeviceFile(int effect)
{
    char path[64];
    std::snprintf(path, sizeof path, "/TE_EFF1/eff%03d.qte", effect);
    return path;
}

// The effect file with another version in its header, which is found behind the effect's name.
std::string WithVersion(std::string file, const std::string& name, std::uint32_t version)
{
    constexpr std::size_t kNameOffset = 20;
    const std::size_t at = file.find(name + '\0');
    EXPECT_NE(at, std::string::npos);
    EXPECT_GE(at, kNameOffset);
    std::uint32_t stored = 0;
    std::memcpy(&stored, file.data() + at - kNameOffset, sizeof stored);
    EXPECT_EQ(stored, vIZ_EFF_FileVerCurrent);
    std::memcpy(file.data() + at - kNameOffset, &version, sizeof version);
    return file;
}

// A file that is slow to open, as on a busy drive: the task that opens it waits a few fields, and then finds
// no file there.
struct SlowFile : os::DEV_HDR
{
    static os::Arg Open(os::DEV_HDR*, const char*, int, int)
    {
        os::taskDelay(10);
        return static_cast<os::Arg>(os::failWith(ENOENT));
    }
};

class TEEffectKeepingTest : public test::FrameTest
{
protected:
    void Name(std::uint8_t effect, const std::string& name)
    {
        panel->Set(Master(Kw::EffectName), effect, name);
    }

    void Clipboard(std::uint8_t action, std::uint8_t source, std::uint8_t destination)
    {
        panel->Set(kClipboard, action, kBank, source, kBank, destination);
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

    // Effect 3 is in memory and effect 5 not yet when `empty` runs: effect 3 ends empty and without its
    // file, and effect 5 comes in whole.
    void EmptyWhileTheOthersArrive(const std::function<void()>& empty)
    {
        panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
        for (const std::uint8_t effect : {3, 5}) {
            panel->Set(Master(Kw::Store), effect);
        }
        Name(3, "three");
        Name(5, "five");
        RunFields(kFlashFields);
        StoreApplication();
        // The load waits on effect 4, which has no file.
        SlowFile slow;
        const int driver =
            os::iosDrvInstall(nullptr, nullptr, SlowFile::Open, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(os::iosDevAdd(&slow, FlashFile(4).c_str(), driver), os::OK);

        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        bool between = false;
        ASSERT_TRUE(RunUntil([&] {
            Locked([&] { between = !TheMaster().isEffectEmpty(3) && TheMaster().isEffectEmpty(5); });
            return between;
        }));
        empty();
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
        RunFields(kFlashFields);
        os::iosDrvRemove(driver, true);

        Locked([] {
            EXPECT_TRUE(TheMaster().isEffectEmpty(3));
            EXPECT_EQ(NameOf(5), "five");
        });
        EXPECT_FALSE(os::fileExists(FlashFile(3).c_str()));
        EXPECT_TRUE(os::fileExists(FlashFile(5).c_str()));
    }

    void TearDown() override
    {
        server.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<test::TftpPeer> server;
};

TEST_F(TEEffectKeepingTest, NumbersBeyondTheUserEffectsChangeNoEffect)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    panel->Set(Master(Kw::Store), std::uint8_t{99});
    Name(99, "keep");
    Clipboard(kCopyDirect, 99, 98);
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0003});
    RunFields(kFlashFields);

    // Clamped, each of these would act on effect 99, or on the backups; an action of 17 would undo the copy.
    panel->Set(Master(Kw::Store), std::uint8_t{200});
    panel->Set(Master(Kw::DeleteEffect), std::uint8_t{200});
    panel->Set(Master(Kw::Load), std::uint8_t{200});
    panel->Set(Master(Kw::Lock), std::uint8_t{200}, std::uint8_t{1});
    Name(200, "lost");
    Clipboard(17, 99, 98);
    Clipboard(kCopyDirect, 99, 200);
    Clipboard(kCopyDirect, 150, 98);
    // A step past the last effect names none either.
    panel->Increment(Master(Kw::Store), std::int8_t{1});
    RunFields(kFlashFields);

    Locked([] {
        const CTEMaster& master = TheMaster();
        EXPECT_EQ(master.Oper().mEffectNumber, 99);
        for (const int effect : {99, 98}) {
            EXPECT_EQ(NameOf(effect), "keep") << effect;
            EXPECT_EQ(master.EffectInfo(effect).Enables, 0x0001) << effect;
            EXPECT_EQ(master.EffectInfo(effect).Lock, 0) << effect;
            EXPECT_FALSE(TheMaster().areLevelsEmpty(static_cast<std::uint8_t>(effect))) << effect;
        }
        EXPECT_TRUE(master.isEffectEmpty(kTEDefaultEffect));
    });
    EXPECT_TRUE(os::fileExists(FlashFile(98).c_str()));
    EXPECT_TRUE(os::fileExists(FlashFile(99).c_str()));
}

// The effect that is saved need not be the current one: a copy, a backup or the re-save of an attribute keep
// its global levels, and a read of its file or a copy keep the version that says how its channels play.
TEST_F(TEEffectKeepingTest, ASaveKeepsTheEffectsOwnGlobalLevelsAndItsVersion)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0011});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    panel->Set(Master(Kw::Store), std::uint8_t{4});
    Clipboard(kCopyDirect, 3, 7);
    Name(3, "three");
    RunFields(kFlashFields);
    Locked([] {
        EXPECT_EQ(TheMaster().EffectInfo(7).Enables, 0x0011);
        EXPECT_FALSE(TheMaster().Level(Global1)->isEmpty(7));
    });
    Restart();
    RunSeconds(3);
    Locked([] {
        EXPECT_EQ(NameOf(3), "three");
        EXPECT_FALSE(TheMaster().Level(Global1)->isEmpty(3));
        EXPECT_FALSE(TheMaster().Level(Global1)->isEmpty(7));
    });

    const std::optional<std::string> file = os::readFile(DeviceFile(3).c_str());
    ASSERT_TRUE(file);
    ASSERT_EQ(os::writeFile(DeviceFile(9).c_str(), WithVersion(*file, "three", vIZ_EFF_FileVer5)), os::OK);
    EXPECT_TRUE(os::readFile(DeviceFile(9).c_str()));
    Clipboard(kCopy, 9, 0);
    Locked([] {
        EXPECT_EQ(TheMaster().EffectInfo(9).Version, vIZ_EFF_FileVer5);
        EXPECT_EQ(TheMaster().EffectInfo(kTESourceBackup).Version, vIZ_EFF_FileVer5);
        EXPECT_FALSE(TheMaster().Level(Global1)->isEmpty(kTESourceBackup));
    });

    // A file from a newer version is refused, and the effect in its slot stays.
    EXPECT_NE(os::writeFile(DeviceFile(3).c_str(), WithVersion(*file, "three", vIZ_EFF_FileVerCurrent + 1)),
              os::OK);
    ExpectError("CTEMaster::loadEffectData failed, unsupported version");
    Locked([] {
        EXPECT_EQ(NameOf(3), "three");
        EXPECT_EQ(TheMaster().EffectInfo(3).Version, vIZ_EFF_FileVerCurrent);
        EXPECT_FALSE(TheMaster().areLevelsEmpty(3));
    });
}

// A write of an effect's file that a kill cut short leaves the file under its temporary name beside the
// effect's. The next start removes it, and leaves the effect, whose file is from before, and every other
// file.
TEST_F(TEEffectKeepingTest, TheNextStartRemovesAFileThatAWriteCutShortAndNothingElse)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    Name(3, "three");
    RunFields(kFlashFields);
    const std::string three = ReadFile(FlashFile(3));
    const std::string folder = "/flash3/TE_EFF1/";
    WriteFile(folder + "eff003.tmp", three.substr(0, three.size() / 2));
    WriteFile(folder + "eff012.tmp", three.substr(0, three.size() / 3));
    const std::vector<std::string> others = {"notes.tmp", "eff3.tmp", "eff012.tmp.old", "eff999.tmp"};
    for (const std::string& name : others) {
        WriteFile(folder + name, "kept");
    }
    Restart();
    RunSeconds(3);
    EXPECT_FALSE(os::fileExists((folder + "eff003.tmp").c_str()));
    EXPECT_FALSE(os::fileExists((folder + "eff012.tmp").c_str()));
    for (const std::string& name : others) {
        EXPECT_EQ(ReadFile(folder + name), "kept") << name;
    }
    EXPECT_TRUE(ReadFile(FlashFile(3)) == three);
    Locked([] {
        EXPECT_EQ(NameOf(3), "three");
        EXPECT_TRUE(TheMaster().isEffectEmpty(12));
    });
}

TEST_F(TEEffectKeepingTest, AnUndoBringsBackAnEmptySlotInMemoryAndOnFlash)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{1});
    Name(1, "one");
    Clipboard(kCopy, 1, 0);
    Clipboard(kPaste, 0, 8);
    RunFields(kFlashFields);
    Locked([] { EXPECT_EQ(NameOf(8), "one"); });
    EXPECT_TRUE(os::fileExists(FlashFile(8).c_str()));

    Clipboard(kUndo, 0, 0);
    Clipboard(kMove, 1, 9);
    RunFields(kFlashFields);
    Locked([] {
        EXPECT_TRUE(TheMaster().isEffectEmpty(8));
        EXPECT_TRUE(TheMaster().isEffectEmpty(1));
        EXPECT_EQ(NameOf(9), "one");
    });
    EXPECT_FALSE(os::fileExists(FlashFile(8).c_str()));
    EXPECT_FALSE(os::fileExists(FlashFile(1).c_str()));

    Clipboard(kUndo, 0, 0);
    RunFields(kFlashFields);
    Restart();
    RunSeconds(3);
    Locked([] {
        EXPECT_EQ(NameOf(1), "one");
        EXPECT_TRUE(TheMaster().isEffectEmpty(8));
        EXPECT_TRUE(TheMaster().isEffectEmpty(9));
    });
    EXPECT_FALSE(os::fileExists(FlashFile(9).c_str()));

    // An empty clipboard pastes nothing over an effect.
    Clipboard(kCopy, 20, 0);
    Clipboard(kPaste, 0, 1);
    RunFields(kFlashFields);
    ExpectError("Failed: CutCopyPasteSwap");
    Locked([] { EXPECT_EQ(NameOf(1), "one"); });
    EXPECT_TRUE(os::fileExists(FlashFile(1).c_str()));
}

// The effect under edit is saved when a store or the default effect takes its place, as when its edit ends:
// its second keyframe is there after a restart.
TEST_F(TEEffectKeepingTest, AnEditIsSavedWhenAnotherEffectTakesItsPlace)
{
    constexpr float kSecond = 300.0F;
    const std::pair<Kw, std::uint8_t> others[] = {{Kw::Store, 4}, {Kw::RestoreToDefault, 0}};
    for (const auto& [keyword, argument] : others) {
        SCOPED_TRACE(static_cast<int>(keyword));
        panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Kw::Store), std::uint8_t{3});
        RunFields(kFlashFields);
        panel->Set(Master(Kw::EditCursorTime), kSecond);
        panel->Set({kBank, kChannel1, 2}, std::uint8_t{1}, 2.0F);
        panel->Set(Master(Kw::InsertAfter));
        ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 1);
        panel->Set(Master(keyword), argument);
        EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 0);
        RunFields(kFlashFields);
        Restart();
        RunSeconds(3);
        panel->Set(Master(Kw::RecallRegister), std::uint8_t{3});
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kSecond);
    }
}

// The backups are those of the last action that was done. An undo of an action that failed before it made its
// own would bring back an older action's effect over one that nothing changed.
TEST_F(TEEffectKeepingTest, AnUndoOfAFailedActionChangesNoEffect)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const auto& [effect, name] :
         {std::pair<std::uint8_t, const char*>{1, "one"}, {5, "five"}, {8, "eight"}}) {
        panel->Set(Master(Kw::Store), effect);
        Name(effect, name);
    }
    Clipboard(kCopy, 1, 0);
    Clipboard(kPaste, 0, 5);
    // Effect 20 is empty: nothing is copied over effect 8, and no backup of it is made.
    Clipboard(kCopyDirect, 20, 8);
    ExpectError("Failed: CutCopyPasteSwap");
    Clipboard(kUndo, 0, 0);
    ExpectError("Failed: CutCopyPasteSwap");
    RunFields(kFlashFields);
    Locked([] {
        EXPECT_EQ(NameOf(8), "eight");
        EXPECT_EQ(NameOf(5), "one");
    });
}

// A source whose keyframes do not read back would reach its copy without them, and a move, a swap or a cut
// would then take the source away. Every action that copies it fails before it changes an effect, and the
// panels hear why.
TEST_F(TEEffectKeepingTest, AnEffectThatDoesNotReadBackIsNeitherCopiedNorTakenAway)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const auto& [effect, name] : {std::pair<std::uint8_t, const char*>{3, "three"}, {5, "five"}}) {
        panel->Set(Master(Kw::Store), effect);
        Name(effect, name);
    }
    RunSeconds(1);
    const std::string three = ReadFile(FlashFile(3));
    const std::string five = ReadFile(FlashFile(5));
    ASSERT_FALSE(three.empty());
    ASSERT_FALSE(five.empty());
    // A keyframe at a time that is no finite number is saved, but a load stops at it.
    Locked([] {
        auto& level = dynamic_cast<CTimelineLevel&>(*TheMaster().Level(TEChan1));
        level.effect(3).line().localInsertKF(CTLTime(std::numeric_limits<double>::infinity()), false);
    });

    const struct
    {
        Action action;
        std::uint8_t source;
        std::uint8_t destination;
    } actions[] = {{kCopyDirect, 3, 5}, {kMove, 3, 5}, {kSwap, 3, 5},
                   {kSwap, 5, 3},       {kCut, 3, 0},  {kCopy, 3, 0}};
    for (const auto& [action, source, destination] : actions) {
        panel->Forget();
        Clipboard(action, source, destination);
        RunFields(kFlashFields);
        ExpectError("TEMaster::copyEffect ERROR");
        ExpectError("Failed: CutCopyPasteSwap");
        const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
        ASSERT_EQ(dialogs.size(), 1U) << static_cast<int>(action);
        const std::string text(dialogs[0].value.begin(), dialogs[0].value.end());
        EXPECT_THAT(text, testing::HasSubstr("Effect 3 of bank 1 cannot be copied"));
        Locked([action] {
            EXPECT_EQ(NameOf(3), "three") << static_cast<int>(action);
            EXPECT_EQ(NameOf(5), "five") << static_cast<int>(action);
            EXPECT_FALSE(TheMaster().areLevelsEmpty(3));
            EXPECT_FALSE(TheMaster().areLevelsEmpty(5));
        });
        EXPECT_TRUE(ReadFile(FlashFile(3)) == three) << static_cast<int>(action);
        EXPECT_TRUE(ReadFile(FlashFile(5)) == five) << static_cast<int>(action);
    }
}

// "-" is the name of an empty slot: an effect given it would lose its file and, at its next recall, its
// keyframes. It keeps its own name.
TEST_F(TEEffectKeepingTest, AnEffectIsNotEmptiedByTheNameOfAnEmptySlot)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    panel->Set(Master(Kw::Store), std::uint8_t{4});
    RunFields(kFlashFields);
    Name(3, "-");
    RunFields(kFlashFields);
    panel->Set(Master(Kw::RecallRegister), std::uint8_t{3});
    Locked([] {
        EXPECT_EQ(NameOf(3), "eff003");
        EXPECT_FALSE(TheMaster().areLevelsEmpty(3));
    });
    EXPECT_TRUE(os::fileExists(FlashFile(3).c_str()));
}

// The effects of an application are on flash for a while before they are in memory. A rename, a lock or a
// delete asked in that while was meant for the effects that the application replaced: the effects that came
// are loaded with their files whole.
TEST_F(TEEffectKeepingTest, WorkAskedForBeforeTheApplicationsEffectsAreInMemoryLeavesTheirFiles)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const std::uint8_t effect : {3, 4, 5}) {
        panel->Set(Master(Kw::Store), effect);
    }
    Name(3, "three");
    Name(4, "four");
    Name(5, "five");
    RunFields(kFlashFields);
    StoreApplication();

    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    bool arrived = false;
    ASSERT_TRUE(RunUntil([&] {
        Locked([&] { arrived = os::fileExists(FlashFile(3).c_str()) && TheMaster().isEffectEmpty(3); });
        return arrived;
    }));
    Name(3, "renamed");
    panel->Set(Master(Kw::Lock), std::uint8_t{4}, std::uint8_t{1});
    panel->Set(Master(Kw::DeleteEffect), std::uint8_t{5});
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(kFlashFields);

    for (const int effect : {3, 4, 5}) {
        EXPECT_TRUE(os::fileExists(FlashFile(effect).c_str())) << effect;
    }
    Locked([] {
        EXPECT_EQ(NameOf(3), "three");
        EXPECT_EQ(NameOf(4), "four");
        EXPECT_EQ(NameOf(5), "five");
        EXPECT_EQ(TheMaster().EffectInfo(4).Lock, 0);
        for (const std::uint8_t effect : {3, 4, 5}) {
            EXPECT_FALSE(TheMaster().areLevelsEmpty(effect)) << int{effect};
        }
    });
    // Once they are in, the effects are the operator's again.
    Name(3, "renamed");
    panel->Set(Master(Kw::DeleteEffect), std::uint8_t{5});
    RunFields(kFlashFields);
    Locked([] { EXPECT_EQ(NameOf(3), "renamed"); });
    EXPECT_FALSE(os::fileExists(FlashFile(5).c_str()));
}

// An application load replaces every effect, the backups of the clipboard with them: an undo of a move made
// before it would bring the emptied backups over the effects that the application brought.
TEST_F(TEEffectKeepingTest, AnUndoAfterALoadLeavesTheApplicationsEffects)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const std::uint8_t effect : {1, 5}) {
        panel->Set(Master(Kw::Store), effect);
    }
    Name(1, "one");
    Name(5, "five");
    RunFields(kFlashFields);
    StoreApplication();

    Clipboard(kMove, 1, 5);
    RunFields(kFlashFields);
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(kFlashFields);
    Clipboard(kUndo, 0, 0);
    ExpectError("Failed: CutCopyPasteSwap");
    RunFields(kFlashFields);
    Locked([] {
        EXPECT_EQ(NameOf(1), "one");
        EXPECT_EQ(NameOf(5), "five");
    });
    for (const int effect : {1, 5}) {
        EXPECT_TRUE(os::fileExists(FlashFile(effect).c_str())) << effect;
    }
}

// An effect that is in memory is the operator's, also while the effects behind it still come from an
// application's folder: a delete of it takes its file too, and the effects that come after it stay whole.
TEST_F(TEEffectKeepingTest, AnEffectDeletedOnceItIsInWhileTheOthersArriveLosesItsFile)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const std::uint8_t effect : {3, 5}) {
        panel->Set(Master(Kw::Store), effect);
    }
    Name(3, "three");
    Name(5, "five");
    RunFields(kFlashFields);
    StoreApplication();
    // The load waits on effect 4, which has no file, with effect 3 in memory and effect 5 not yet.
    SlowFile slow;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, SlowFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&slow, FlashFile(4).c_str(), driver), os::OK);

    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    bool between = false;
    ASSERT_TRUE(RunUntil([&] {
        Locked([&] { between = !TheMaster().isEffectEmpty(3) && TheMaster().isEffectEmpty(5); });
        return between;
    }));
    panel->Set(Master(Kw::DeleteEffect), std::uint8_t{3});
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(kFlashFields);
    os::iosDrvRemove(driver, true);

    Locked([] {
        EXPECT_TRUE(TheMaster().isEffectEmpty(3));
        EXPECT_EQ(NameOf(5), "five");
    });
    EXPECT_FALSE(os::fileExists(FlashFile(3).c_str()));
    EXPECT_TRUE(os::fileExists(FlashFile(5).c_str()));
}

// The same holds for an effect in memory that a swap with a slot still empty, or a delete of all its
// keyframes, empties meanwhile: its file goes, and the next start does not bring it back.
TEST_F(TEEffectKeepingTest, AnEffectSwappedWithAnEmptySlotWhileTheOthersArriveLosesItsFile)
{
    EmptyWhileTheOthersArrive([this] { Clipboard(kSwap, 3, 8); });
    EXPECT_TRUE(os::fileExists(FlashFile(8).c_str()));
}

TEST_F(TEEffectKeepingTest, AnEffectWhoseKeyframesAreDeletedWhileTheOthersArriveLosesItsFile)
{
    EmptyWhileTheOthersArrive([this] {
        panel->Set(Master(Kw::RecallRegister), std::uint8_t{3});
        panel->Set(Master(Kw::DeleteKeyframe), std::uint8_t{3});
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    });
}

// The effects in memory go in the same step in which the application's effects begin to arrive: a store or a
// delete that comes as the load takes the lock finds either the effects that go, and is void, or an empty
// slot. Either way the application's effect comes in with its file.
TEST_F(TEEffectKeepingTest, AStoreOrADeleteAsTheApplicationsEffectsBeginToArriveLeavesThemWhole)
{
    for (const Kw keyword : {Kw::DeleteEffect, Kw::Store}) {
        SCOPED_TRACE(static_cast<int>(keyword));
        panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
        for (const std::uint8_t effect : {3, 5}) {
            panel->Set(Master(Kw::Store), effect);
        }
        Name(3, "three");
        RunFields(kFlashFields);
        StoreApplication();
        panel->Set(Master(Kw::DeleteEffect), std::uint8_t{5});
        RunFields(kFlashFields);
        ASSERT_FALSE(os::fileExists(FlashFile(5).c_str()));

        server->holdNamesWith = "te_eff1";
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        ASSERT_TRUE(RunUntil([this] {
            return std::ranges::any_of(server->requests, [](const std::string& request) {
                return request.starts_with("get ") && request.find("te_eff1") != std::string::npos;
            });
        }));
        // The test holds the lock while the bank's archive comes in.
        Locked([&] {
            server->holdNamesWith.clear();
            for (int tick = 0; tick < 500 && !os::fileExists(FlashFile(5).c_str()); ++tick) {
                os::taskDelay(1);
            }
            os::taskDelay(2);
            // As the command task with two messages: the first takes the lock before the load, and the load
            // gets it on its way out; the second waits for the load's first step.
            os::taskSpawn("tKeyword", 100, 0, 0, [keyword] {
                Locked([] {});
                Locked([keyword] {
                    const std::array<std::uint8_t, 1> effect{3};
                    CVideoObjectMsg msg;
                    msg.tCdCo = {kBank, CTEMaster::kCo};
                    msg.keyword = static_cast<std::uint8_t>(keyword);
                    msg.argumentClass = AC_ABSOLUTE;
                    msg.data = ByteSpan(effect);
                    msg.bfd = {.actuate = true, .drive = true};
                    TheMaster().ParseMessage(msg);
                });
            });
        });
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
        RunFields(kFlashFields);

        EXPECT_TRUE(os::fileExists(FlashFile(3).c_str()));
        EXPECT_TRUE(os::fileExists(FlashFile(5).c_str()));
        Locked([] {
            EXPECT_FALSE(TheMaster().isEffectEmpty(3));
            EXPECT_FALSE(TheMaster().isEffectEmpty(5));
        });
        panel->Forget();
    }
}

// A load puts the bank's effect where the stored application had it, as a start does: the cursor and the
// channels' values come back from the loaded state, not from the show before.
TEST_F(TEEffectKeepingTest, ALoadPutsTheEffectWhereTheStoredApplicationHadIt)
{
    const test::Target kCursor = Master(Kw::EditCursorTime);
    const test::Target kSourceView{kBank, kChannel1, 2};
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    panel->Set(kCursor, 600.0f);
    panel->Set(kSourceView, std::uint8_t{1}, 2.0f);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(kCursor, 300.0f);
    RunFields(kFlashFields);
    const float stored = panel->Read<float>(kCursor);
    const test::Bytes view = panel->Read<test::Bytes>(kSourceView, std::uint8_t{1});
    StoreApplication();

    panel->Set(kCursor, 0.0f);
    RunFields(2);
    ASSERT_NE(panel->Read<float>(kCursor), stored);
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(kFlashFields);
    // The state keeps the position as a 16-bit part of the effect's duration, as for a start.
    EXPECT_NEAR(panel->Read<float>(kCursor), stored, 0.05f);
    const auto size = [](const test::Bytes& answer) {
        float value = 0;
        std::memcpy(&value, answer.data() + 1, sizeof value);
        return value;
    };
    ASSERT_GE(view.size(), 5u);
    EXPECT_NEAR(size(panel->Read<test::Bytes>(kSourceView, std::uint8_t{1})), size(view), 0.001f);
}

// The effect stands where it stood after a restart, and a load puts it where the stored application had it
// although the effect was stretched since: the place is a part of the length of the effect as it is loaded.
TEST_F(TEEffectKeepingTest, TheEffectComesBackAtItsPlaceInTheLengthItIsLoadedWith)
{
    const test::Target kCursor = Master(Kw::EditCursorTime);
    const test::Target kDuration = Master(Kw::EffectDuration);
    const test::Target kSourceView{kBank, kChannel1, 2};
    const auto size = [&] {
        const test::Bytes answer = panel->Read<test::Bytes>(kSourceView, std::uint8_t{1});
        float value = 0;
        EXPECT_GE(answer.size(), 5u);
        std::memcpy(&value, answer.data() + 1, sizeof value);
        return value;
    };
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    panel->Set(kCursor, 600.0f);
    panel->Set(kSourceView, std::uint8_t{1}, 2.0f);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(kCursor, 300.0f);
    RunFields(kFlashFields);
    const float halfway = size();
    ASSERT_GT(halfway, 1.0f);
    ASSERT_LT(halfway, 2.0f);

    Restart();
    RunSeconds(3);
    EXPECT_NEAR(panel->Read<float>(kCursor), 300.0f, 0.05f) << "after a restart";
    EXPECT_NEAR(size(), halfway, 0.001f) << "after a restart";

    StoreApplication();
    panel->Set(kDuration, 1200.0f);
    RunFields(kFlashFields);
    ASSERT_EQ(panel->Read<float>(kDuration), 1200.0f);
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(kFlashFields);
    EXPECT_EQ(panel->Read<float>(kDuration), 600.0f);
    EXPECT_NEAR(panel->Read<float>(kCursor), 300.0f, 0.05f) << "after the load";
    EXPECT_NEAR(size(), halfway, 0.001f) << "after the load";
}

// A keyframe copied in the current effect stays on the clipboard while another effect is loaded, as by a put
// of its file or a backup of the effect clipboard.
TEST_F(TEEffectKeepingTest, ACopiedKeyframeOutlastsTheLoadOfAnotherEffect)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{9});
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    panel->Set(Master(Kw::EditCursorTime), 600.0F);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    RunFields(kFlashFields);
    const std::optional<std::string> file = os::readFile(DeviceFile(9).c_str());
    ASSERT_TRUE(file);

    panel->Set(Master(Kw::KeyframeCutCopyPaste), std::uint16_t{CKeyframeCutCopyPasteInfo::kCopy}, 0.0F, 0.0F);
    ASSERT_EQ(os::writeFile(DeviceFile(9).c_str(), *file), os::OK);
    Clipboard(kCopy, 9, 0);
    panel->Set(Master(Kw::KeyframeCutCopyPaste), std::uint16_t{CKeyframeCutCopyPasteInfo::kPasteAfter}, 0.0F,
               600.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 900.0F);
}

// A put of the current effect's file, or a paste over it, brings the duration of what now plays: the panels
// hear it, and a transition or a memory scales its positions by it.
TEST_F(TEEffectKeepingTest, TheCurrentEffectReplacedTakesItsNewDuration)
{
    const auto make = [this](std::uint8_t effect, float end) {
        panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Kw::Store), effect);
        panel->Set(Master(Kw::EditCursorTime), end);
        panel->Set(Master(Kw::InsertAfter));
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    };
    make(6, 900.0F);
    make(7, 300.0F);
    RunFields(kFlashFields);
    const std::optional<std::string> six = os::readFile(DeviceFile(6).c_str());
    ASSERT_TRUE(six);
    make(5, 600.0F);
    ASSERT_EQ(os::writeFile(DeviceFile(5).c_str(), *six), os::OK);
    ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 900.0F);

    Clipboard(kCopyDirect, 7, 5);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 300.0F);
    ASSERT_EQ(os::writeFile(DeviceFile(5).c_str(), *six), os::OK);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 900.0F);
}

// No action of the clipboard changes a locked effect: not a cut, a move or a swap of it, nor the undo of a
// paste that came before the lock.
TEST_F(TEEffectKeepingTest, TheClipboardChangesNoLockedEffect)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const auto& [effect, name] :
         {std::pair<std::uint8_t, const char*>{1, "one"}, {5, "five"}, {8, "eight"}}) {
        panel->Set(Master(Kw::Store), effect);
        Name(effect, name);
    }
    Clipboard(kCopy, 1, 0);
    Clipboard(kPaste, 0, 5);
    panel->Set(Master(Kw::Lock), std::uint8_t{5}, std::uint8_t{1});
    Clipboard(kUndo, 0, 0);
    Clipboard(kCut, 5, 0);
    Clipboard(kMove, 5, 9);
    Clipboard(kSwap, 5, 8);
    Clipboard(kSwap, 8, 5);
    RunFields(kFlashFields);
    Locked([] {
        EXPECT_EQ(NameOf(5), "one");
        EXPECT_EQ(TheMaster().EffectInfo(5).Lock, 1);
        EXPECT_EQ(NameOf(8), "eight");
        EXPECT_TRUE(TheMaster().isEffectEmpty(9));
    });
}

// A locked effect changes only once it is unlocked: a file put into it is refused, and its sender hears why,
// and the effect keeps its keyframes, its name, its lock and its file. Unlocked, the same put goes in.
TEST_F(TEEffectKeepingTest, AFilePutIntoALockedEffectIsRefusedUntilTheEffectIsUnlocked)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    for (const auto& [effect, name] : {std::pair<std::uint8_t, const char*>{5, "five"}, {6, "six"}}) {
        panel->Set(Master(Kw::Store), effect);
        Name(effect, name);
    }
    panel->Set(Master(Kw::Lock), std::uint8_t{5}, std::uint8_t{1});
    RunFields(kFlashFields);
    test::TftpPeer client;
    const std::optional<std::string> six = client.Get(DeviceFile(6));
    ASSERT_TRUE(six.has_value());
    const std::optional<std::string> stored = os::readFile(FlashFile(5).c_str());
    ASSERT_TRUE(stored.has_value());

    EXPECT_FALSE(client.Put(DeviceFile(5), *six));
    EXPECT_EQ(client.errorText, "the effect is locked");
    RunFields(kFlashFields);
    Locked([] {
        EXPECT_EQ(NameOf(5), "five");
        EXPECT_EQ(TheMaster().EffectInfo(5).Lock, 1);
        EXPECT_FALSE(TheMaster().isEffectEmpty(5));
    });
    EXPECT_TRUE(os::readFile(FlashFile(5).c_str()) == stored) << "its file as it was";

    panel->Set(Master(Kw::Lock), std::uint8_t{5}, std::uint8_t{0});
    EXPECT_TRUE(client.Put(DeviceFile(5), *six)) << client.errorText;
    Locked([] { EXPECT_EQ(NameOf(5), "six"); });
}

// While an effect is edited the lock of every effect stands: another effect locked before keeps its lock
// whatever is asked, and nothing is logged, for only the effect under edit may not be locked.
TEST_F(TEEffectKeepingTest, AnEditLeavesTheLockOfAnotherEffect)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{4});
    panel->Set(Master(Kw::Lock), std::uint8_t{4}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    panel->Set(Master(Kw::EditMode), std::uint8_t{1});
    ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 1);
    for (const std::uint8_t lock : {1, 0}) {
        panel->Set(Master(Kw::Lock), std::uint8_t{4}, lock);
        Locked([lock] { EXPECT_EQ(TheMaster().EffectInfo(4).Lock, 1) << int{lock}; });
    }
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::Lock), std::uint8_t{4}, std::uint8_t{0});
    Locked([] { EXPECT_EQ(TheMaster().EffectInfo(4).Lock, 0); });
}

// A store into a locked effect stores nothing and makes it current: the edits that follow meet its lock, and
// the effect before keeps its keyframes.
TEST_F(TEEffectKeepingTest, AStoreIntoALockedEffectLeavesNoEditToTheEffectBefore)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    panel->Set(Master(Kw::Lock), std::uint8_t{5}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    ExpectError("effect 5 of bank 1 - store refused: the effect is locked");
    ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::RecallRegister)), 5);
    panel->Set(Master(Kw::EditCursorTime), 600.0F);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    Locked([] {
        for (const int effect : {3, 5}) {
            CTLTime start;
            CTLTime end;
            TheMaster().Level(TEChan1)->readEndTimes(static_cast<std::int16_t>(effect), start, end, true);
            EXPECT_EQ(end.get(), 0.0) << effect;
        }
    });
}

// A cut or a move of the effect under edit, or a swap of it with an empty slot, deletes it as the delete
// keyword does: nothing is left under edit, so the lock of another effect is taken.
TEST_F(TEEffectKeepingTest, ACutOrAMoveOfTheEffectUnderEditLeavesTheEdit)
{
    const std::pair<Action, std::uint8_t> actions[] = {{kCut, 0}, {kMove, 9}, {kSwap, 11}};
    for (const auto& [action, destination] : actions) {
        SCOPED_TRACE(static_cast<int>(action));
        panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Kw::Store), std::uint8_t{7});
        panel->Set(Master(Kw::Store), std::uint8_t{5});
        panel->Set(Master(Kw::EditCursorTime), 300.0F);
        panel->Set(Master(Kw::InsertAfter));
        ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 1);
        Clipboard(action, 5, destination);
        EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 0);
        panel->Set(Master(Kw::Lock), std::uint8_t{7}, std::uint8_t{1});
        Locked([] {
            EXPECT_TRUE(TheMaster().isEffectEmpty(5));
            EXPECT_EQ(TheMaster().EffectInfo(7).Lock, 1);
        });
        panel->Set(Master(Kw::Lock), std::uint8_t{7}, std::uint8_t{0});
    }
}

// A locked effect that a copy or a put of its file sets in place of the effect under edit ends the edit: the
// edit mode can be left, and the lock of another effect is taken, with nothing in the log.
TEST_F(TEEffectKeepingTest, ALockedEffectInPlaceOfTheEffectUnderEditEndsTheEdit)
{
    for (const bool byFile : {false, true}) {
        SCOPED_TRACE(byFile);
        panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
        for (const std::uint8_t effect : {7, 5, 3}) {
            panel->Set(Master(Kw::Store), effect);
        }
        panel->Set(Master(Kw::Lock), std::uint8_t{5}, std::uint8_t{1});
        panel->Set(Master(Kw::EditMode), std::uint8_t{1});
        ASSERT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 1);
        if (byFile) {
            const std::optional<std::string> file = os::readFile(DeviceFile(5).c_str());
            ASSERT_TRUE(file);
            ASSERT_EQ(os::writeFile(DeviceFile(3).c_str(), *file), os::OK);
        } else {
            Clipboard(kCopyDirect, 5, 3);
        }
        Locked([] { EXPECT_EQ(TheMaster().EffectInfo(3).Lock, 1); });
        EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::EditMode)), 0);
        panel->Set(Master(Kw::Lock), std::uint8_t{7}, std::uint8_t{1});
        Locked([] { EXPECT_EQ(TheMaster().EffectInfo(7).Lock, 1); });
        for (const std::uint8_t effect : {3, 5, 7}) {
            panel->Set(Master(Kw::Lock), effect, std::uint8_t{0});
        }
    }
}

// A file transfer holds the effect device while it runs; a save meanwhile reaches the flash once it is over.
TEST_F(TEEffectKeepingTest, ASaveWaitsForTheEffectDeviceThatATransferHolds)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    RunFields(kFlashFields);
    const int transfer = os::open(DeviceFile(3).c_str(), O_RDONLY);
    ASSERT_GE(transfer, 0);
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    RunSeconds(2);
    EXPECT_FALSE(os::fileExists(FlashFile(5).c_str()));
    os::close(transfer);
    RunSeconds(1);
    EXPECT_TRUE(os::fileExists(FlashFile(5).c_str()));
}

// A write that keeps failing without the drive naming why, as while a transfer that never ends holds the
// effect device, is given up after its attempts and told to the panels as a refusal is; the next save goes
// through once the device is free.
TEST_F(TEEffectKeepingTest, ASaveThatNeverReachesTheFlashIsToldWhenItsAttemptsRunOut)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    RunFields(kFlashFields);
    const int transfer = os::open(DeviceFile(3).c_str(), O_RDONLY);
    ASSERT_GE(transfer, 0);
    panel->Forget();
    panel->Set(Master(Kw::Store), std::uint8_t{5});
    RunSeconds(20);
    const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_EQ(dialogs.size(), 1u);
    const std::string text(dialogs[0].value.begin(), dialogs[0].value.end());
    EXPECT_THAT(text,
                testing::HasSubstr("Effect 5 of bank 1 is not on flash: the file could not be written"));
    ExpectError("effect 5 of bank 1 not stored: cannot write /flash3/TE_EFF1/eff005.qte: the file could not");
    EXPECT_FALSE(os::fileExists(FlashFile(5).c_str()));
    os::close(transfer);
    panel->Set(Master(Kw::Save));
    RunSeconds(1);
    EXPECT_TRUE(os::fileExists(FlashFile(5).c_str()));
}

// A store onto a full or read-only flash is told once, in the log and to the panels, and not tried a hundred
// times; the file that was there stays.
TEST_F(TEEffectKeepingTest, AStoreOntoARefusingFlashIsToldOnceAndKeepsTheFileThatWasThere)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    RunFields(kFlashFields);
    const std::string three = ReadFile(FlashFile(3));
    ASSERT_FALSE(three.empty());
    const struct
    {
        bool readOnly;
        const char* reason;
    } drives[] = {{false, "No space left on device"}, {true, "Read-only file system"}};
    for (const auto& drive : drives) {
        ASSERT_EQ(drive.readOnly ? os::driveReadOnlySet("/flash3", true) : os::driveQuotaSet("/flash3", 1),
                  os::OK);
        panel->Forget();
        panel->Set(Master(Kw::Store), std::uint8_t{3});
        const std::string console = Capture([] { RunSeconds(3); });
        const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
        ASSERT_EQ(dialogs.size(), 1u) << drive.reason;
        const std::string text(dialogs[0].value.begin(), dialogs[0].value.end());
        EXPECT_THAT(text, testing::HasSubstr("Effect 3 of bank 1 is not on flash"));
        EXPECT_THAT(text, testing::HasSubstr(drive.reason));
        ExpectError(std::string("effect 3 of bank 1 not stored: cannot write /flash3/TE_EFF1/eff003.qte: ") +
                    drive.reason);
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = console.find("Can't write to", at)) != std::string::npos; ++at) {
            ++lines;
        }
        EXPECT_LE(lines, 1u) << console;
        EXPECT_EQ(ReadFile(FlashFile(3)), three);
        os::driveReadOnlySet("/flash3", false);
        os::driveQuotaSet("/flash3", -1);
    }
    Name(3, "RENAMED");
    RunFields(kFlashFields);
    EXPECT_NE(ReadFile(FlashFile(3)), three) << "the flash takes the next store";
}

// A store into a locked effect takes nothing, and is no silent failure: the panel that asked hears that the
// effect is locked, and the log says it. The effect keeps its file; unlocked, it takes the store.
TEST_F(TEEffectKeepingTest, AStoreIntoALockedEffectIsRefusedInADialogToThePanelThatAsked)
{
    panel->Set({kBank, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    Name(3, "kept");
    RunFields(kFlashFields);
    const std::string three = ReadFile(FlashFile(3));
    ASSERT_FALSE(three.empty());
    panel->Set(Master(Kw::Lock), std::uint8_t{3}, std::uint8_t{1});
    RunFields(kFlashFields);
    const std::string locked = ReadFile(FlashFile(3));
    panel->Forget();
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    RunFields(kFlashFields);
    const auto dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_EQ(dialogs.size(), 1u);
    const std::string text(dialogs[0].value.begin(), dialogs[0].value.end());
    EXPECT_THAT(text, testing::HasSubstr("Store refused"));
    EXPECT_THAT(text, testing::HasSubstr("Effect 3 of bank 1 was not stored: the effect is locked"));
    ExpectError("effect 3 of bank 1 - store refused: the effect is locked");
    EXPECT_EQ(ReadFile(FlashFile(3)), locked) << "the file as it was";
    Locked([] { EXPECT_EQ(NameOf(3), "kept"); });

    panel->Set(Master(Kw::Lock), std::uint8_t{3}, std::uint8_t{0});
    panel->Forget();
    panel->Set(Master(Kw::Store), std::uint8_t{3});
    RunFields(kFlashFields);
    EXPECT_THAT(panel->Heard({kWarningTarget, WarningKeyword::WarningDialog}), testing::IsEmpty());
    EXPECT_THAT(panel->Heard(Master(Kw::Store)), testing::Not(testing::IsEmpty())) << "the store is answered";
}

TEST_F(TEEffectKeepingTest, ACopiedFileKeepsTheTimesOfItsSource)
{
    const char* source = "/flash3/TE_EFF1/source.bin";
    const char* copy = "/flash3/TE_EFF1/copy.bin";
    ASSERT_EQ(os::writeFile(source, "effect"), os::OK);
    os::FileStatus status{};
    status.st_mtim.tv_sec = 1'000'000'000;
    status.st_atim = status.st_mtim;
    const int fd = os::open(source, O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(os::ioctl(fd, os::FIOTIMESET, &status), os::OK);
    os::close(fd);

    EXPECT_EQ(TE_copy(source, copy), 0);
    EXPECT_EQ(os::readFile(copy), "effect");
    os::FileStatus copied{};
    ASSERT_EQ(os::stat(copy, &copied), os::OK);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(TE_copy("/flash3/TE_EFF1/none.bin", copy), -1);
}

// A copy from a task more urgent than a holder of the video lock that it put aside lets that holder finish
// before the first block: the drive's quick calls never gave it the processor, and the field waited behind
// it until the whole file was copied. The copy ends whole.
TEST_F(TEEffectKeepingTest, ACopyLetsTheLessUrgentHolderOfTheLockFinishBeforeItCopiesABlock)
{
    const char* source = "/flash3/TE_EFF1/source.bin";
    const char* copy = "/flash3/TE_EFF1/copy.bin";
    std::string big(64 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    ASSERT_EQ(os::writeFile(source, big), os::OK);
    // Shared with the tasks, which may outlive the test where it fails.
    struct Seen
    {
        bool waiting = false;
        int copied = 1;
        bool held = false;
        bool copiedMeanwhile = true;
    };
    const auto seen = std::make_shared<Seen>();
    os::taskSpawn("tCopier", 101, 0, 0, [seen, source, copy] {
        {
            const VideoLock lock;
            while (!seen->waiting) {
                os::taskDelay(1);
            }
        }
        // The lock went to the waiting holder, which this task keeps from running.
        seen->copied = TE_copy(source, copy);
    });
    os::taskSpawn("tHolder", 150, 0, 0, [seen, copy, size = big.size()] {
        seen->waiting = true;
        os::semTake(semMVideoObject, os::WAIT_FOREVER);
        seen->held = true;
        seen->copiedMeanwhile = os::readFile(copy).value_or("").size() == size;
        os::semGive(semMVideoObject);
    });
    ASSERT_TRUE(RunUntil([&] { return seen->copied != 1; }, 100));
    EXPECT_EQ(seen->copied, 0);
    EXPECT_TRUE(seen->held);
    EXPECT_FALSE(seen->copiedMeanwhile) << "the whole copy ran while the less urgent task held the lock";
    EXPECT_EQ(os::readFile(copy), big);
}

}  // namespace
}  // namespace mixer
