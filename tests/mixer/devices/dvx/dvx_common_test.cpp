// The DVx effect store as a panel sees it: saving the work buffer, naming, protecting, the file operations,
// the effect information, and the effects folder travelling with the application.
#include "mixer/application/control/app_control.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/dvx/dvx_effect_file.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/driver.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "support/frame_process.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace mixer {
namespace {

using Kw = DVxCommonKeyword;
using test::Bytes;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kFolder = "/appdisk/app0/dvx/";

test::Target At(Kw keyword)
{
    return {kDVxCd, kDVxCommonCo, keyword};
}

// The file of an effect with another frame count on a line, as a damaged file may hold.
void SetFrameCount(std::uint8_t effect, std::uint8_t channel, std::uint32_t frames)
{
    const std::string path = kFolder + os::format("effct%03u.dvx", effect);
    std::string contents = test::PlatformTest::ReadGzipped(path);
    constexpr std::size_t kLineHeadersAt = 50 + 4 + 80;
    std::memcpy(contents.data() + kLineHeadersAt + 16 * channel + 12, &frames, sizeof(frames));
    test::PlatformTest::WriteGzipped(path, contents);
}

// A file that is slow to open, as on a busy drive: the task that opens it waits a few fields, and then finds
// no file there.
struct SlowFile : os::DEV_HDR
{
    static os::Arg Open(os::DEV_HDR*, const char*, int, int)
    {
        os::taskDelay(3);
        return static_cast<os::Arg>(os::failWith(ENOENT));
    }
};

// A file that a drive holds for a second before it finds nothing there: the task that opens it keeps the
// effects folder meanwhile.
struct StuckFile : os::DEV_HDR
{
    static constexpr int kTicks = 1000;

    static os::Arg Open(os::DEV_HDR*, const char*, int, int)
    {
        os::taskDelay(kTicks);
        return static_cast<os::Arg>(os::failWith(ENOENT));
    }
};

// A file that notes whether the task that opens it holds the video lock, and then finds nothing there.
struct WatchedFile : os::DEV_HDR
{
    static inline int opens = 0;
    static inline int opensUnderTheLock = 0;

    static os::Arg Open(os::DEV_HDR*, const char*, int, int)
    {
        ++opens;
        if (os::semOwner(semMVideoObject) == os::taskIdSelf()) {
            ++opensUnderTheLock;
        }
        return static_cast<os::Arg>(os::failWith(ENOENT));
    }
};

// A keyword as the command task hands it to the store; the caller holds the lock.
void DriveStore(Kw keyword, const Bytes& value)
{
    CVideoObjectMsg msg;
    msg.tCdCo = {kDVxCd, kDVxCommonCo};
    msg.keyword = static_cast<std::uint8_t>(keyword);
    msg.argumentClass = AC_ABSOLUTE;
    msg.bfd = {.actuate = true, .drive = true};
    msg.data = ByteSpan(value);
    FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->ParseMessage(msg);
}

class DVxCommonTest : public test::FrameTest
{
protected:
    static std::vector<std::string> Files() { return os::listDirectory(kFolder.c_str()); }

    // Names the work buffer and saves it as `effect`, then waits for the save task.
    void SaveAs(std::uint8_t effect, const std::string& name)
    {
        panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, name);
        panel->Set(At(Kw::SaveDVxEffect), effect);
        RunFields(5);
    }

    std::string NameOf(std::uint8_t effect)
    {
        const Bytes answer = panel->Read<Bytes>(At(Kw::DVxEffectIdent), effect);
        return answer.size() < 2 ? "?" : std::string(answer.begin() + 2, answer.end());
    }

    // The has-file byte of the effect information.
    int HasFile(std::uint8_t effect)
    {
        const Bytes answer = panel->Read<Bytes>(At(Kw::GetDVxEffectInfo), effect);
        return answer.size() == 1 + 80 + 5 * 16 + 2 ? answer.back() : -1;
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

    void LoadApplication()
    {
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
        RunFields(10);
    }

    void TearDown() override
    {
        server.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<test::TftpPeer> server;
};

TEST_F(DVxCommonTest, TheWorkBufferSavedAsSevenIsAGzipFileAndItsInformationReachesThePanel)
{
    panel->Set(At(Kw::ArchitectureGroup), std::uint8_t{3}, std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0});
    RunFields(2);
    SaveAs(7, "Tumble");
    ASSERT_THAT(Files(), ElementsAre("effct007.dvx"));
    EXPECT_EQ(ReadFile(kFolder + "effct007.dvx").substr(0, 2), "\x1f\x8b");
    const std::string file = ReadGzipped(kFolder + "effct007.dvx");
    EXPECT_EQ(file.substr(0, 49), "device:JX48\r\nDVXEFFECT_MF\r\nBIN_DVX\r\nVersion 1.0\r\n");
    EXPECT_STREQ(file.data() + 58, "Tumble");
    EXPECT_EQ(file[54 + 80 + 4], 3) << "the group architecture of channel 0";

    const Bytes info = panel->Read<Bytes>(At(Kw::GetDVxEffectInfo), std::uint8_t{7});
    ASSERT_EQ(info.size(), 1u + 80 + 5 * 16 + 2);
    EXPECT_EQ(info[0], 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(info.data() + 5), "Tumble");
    EXPECT_EQ(info[1 + 80 + 16 + 4], 3) << "the group architecture of channel 1";
    EXPECT_EQ(info[info.size() - 2], 0) << "a unicast answer is never followed by more";
    EXPECT_EQ(info.back(), 1);
    EXPECT_EQ(HasFile(8), 0);
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)), (Bytes{0, 7, 1}))
        << "last played, edited, play mode";
}

TEST_F(DVxCommonTest, ProtectionStopsASaveAndANameRewriteButNotTheFileOperations)
{
    SaveAs(7, "First");
    panel->Set(At(Kw::DeleteProtect), std::uint8_t{7}, std::uint8_t{1});
    RunFields(2);
    SaveAs(7, "Second");
    ExpectError("DVx effect 7 - store refused: the effect is delete-protected");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct007.dvx").data() + 58, "First");
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{7}, "Renamed");
    RunFields(2);
    EXPECT_STREQ(ReadGzipped(kFolder + "effct007.dvx").data() + 58, "First");
    EXPECT_EQ(NameOf(7), "Renamed") << "the record takes the name, the file keeps its own";

    // No file, no protection and no answer.
    panel->Set(At(Kw::DeleteProtect), std::uint8_t{9}, std::uint8_t{1});
    EXPECT_THAT(panel->ReadAll(At(Kw::DeleteProtect), std::uint8_t{9}), testing::SizeIs(1));

    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{7}, std::uint8_t{8});
    RunFields(3);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct007.dvx", "effct008.dvx"));
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::DeleteProtect), std::uint8_t{8}), (Bytes{8, 1}));
    EXPECT_EQ(NameOf(8), "Renamed") << "a copy takes the record of its source";
    panel->Set(At(Kw::DeleteDVxEffect), std::uint8_t{7});
    RunFields(3);
    EXPECT_THAT(Files(), ElementsAre("effct008.dvx"));
    EXPECT_EQ(HasFile(7), 0);
}

// A save makes its number the last edited effect, also when the effect is protected and the save refused:
// the current state that the panels last heard is what a read of it answers.
TEST_F(DVxCommonTest, ASaveTellsThePanelsOfTheLastEditedEffectEvenWhenItIsRefused)
{
    SaveAs(7, "Seven");
    panel->Set(At(Kw::DeleteProtect), std::uint8_t{7}, std::uint8_t{1});
    RunFields(2);
    for (const std::uint8_t effect : {std::uint8_t{5}, std::uint8_t{7}}) {
        SCOPED_TRACE(effect);
        panel->Set(At(Kw::LoadPlayDVxEffect), std::uint8_t{kDVxWorkBuffer});
        RunFields(3);
        panel->Forget();
        SaveAs(effect, "Again");
        if (effect == 7) {
            ExpectError("store refused");
        }
        const std::vector<test::Message> heard = panel->Heard(At(Kw::GetCurrentState));
        ASSERT_THAT(heard, testing::Not(IsEmpty()));
        EXPECT_EQ(heard.back().value, (Bytes{kDVxWorkBuffer, effect, 1}));
        EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)), heard.back().value);
    }
}

// A save that stores nothing is heard: a protected effect refuses it to the panel that asked, and a drive
// that refuses the file, full or read-only, makes it fail in a dialog to the panels. The error log says
// each, and the effect keeps the file that it had.
TEST_F(DVxCommonTest, ASaveThatStoresNothingIsHeardInADialogThatSaysWhy)
{
    constexpr std::int64_t kLarge = std::int64_t{1} << 40;
    struct Case
    {
        const char* what;
        std::function<void(bool)> stand;  // puts the obstacle in place, or takes it away
        const char* heading;
        const char* logged;
    };
    const Case cases[] = {
        {"a delete-protected effect",
         [this](bool on) {
             panel->Set(At(Kw::DeleteProtect), std::uint8_t{7}, static_cast<std::uint8_t>(on ? 1 : 0));
             RunFields(2);
         },
         "Store refused", "DVx effect 7 - store refused: the effect is delete-protected"},
        {"a read-only drive", [](bool on) { ASSERT_EQ(os::driveReadOnlySet("/appdisk", on), os::OK); },
         "Store failed", "DVx effect 7 not saved: "},
        {"a full drive",
         [](bool on) {
             if (!on) {
                 ASSERT_EQ(os::driveQuotaSet("/appdisk", -1), os::OK);
                 return;
             }
             ASSERT_EQ(os::driveQuotaSet("/appdisk", kLarge), os::OK);
             os::DriveSpace space;
             ASSERT_EQ(os::driveSpace("/appdisk", space), os::OK);
             ASSERT_EQ(os::driveQuotaSet("/appdisk", kLarge - space.freeBytes + 10), os::OK);
         },
         "Store failed", "DVx effect 7 not saved: "},
    };
    SaveAs(7, "First");
    const std::string first = ReadFile(kFolder + "effct007.dvx");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        each.stand(true);
        panel->Forget();
        SaveAs(7, "Second");
        RunFields(5);
        std::string dialog;
        for (const test::Message& message : panel->Heard()) {
            const std::string text(message.value.begin(), message.value.end());
            if (text.find(each.heading) != std::string::npos) {
                dialog = text;
            }
        }
        EXPECT_THAT(dialog, testing::HasSubstr("DVx effect 7 was not saved"));
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_THAT(errors.front(), testing::HasSubstr(each.logged));
        each.stand(false);
        EXPECT_EQ(ReadFile(kFolder + "effct007.dvx"), first) << "the file as it was";
        EXPECT_THAT(Files(), ElementsAre("effct007.dvx")) << "nothing half written stays";
    }
    panel->Forget();
    SaveAs(7, "Second");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct007.dvx").data() + 58, "Second")
        << "the save once nothing stands";
    EXPECT_THAT(TakeErrors(), IsEmpty());
}

// A number beyond the store, or a message whose class sets no number, names no effect: clamped, it would
// fall on effect 119, and an event would act on effect 0. Nothing is stored, deleted, copied, moved, swapped,
// renamed or protected.
TEST_F(DVxCommonTest, ANumberOutOfRangeOrAClassThatSetsNoneChangesNoEffect)
{
    SaveAs(0, "Zero");
    SaveAs(119, "Last");
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Buffer");
    struct Case
    {
        test::ArgClass argClass;
        Kw keyword;
        Bytes value;
    };
    const Case cases[] = {
        {test::ArgClass::Absolute, Kw::DeleteDVxEffect, {200}},
        {test::ArgClass::Event, Kw::DeleteDVxEffect, {119}},
        {test::ArgClass::Increment, Kw::DeleteDVxEffect, {0xFF}},
        {test::ArgClass::Absolute, Kw::CopyDVxEffect, {200, 0}},
        {test::ArgClass::Absolute, Kw::MoveDVxEffect, {119, 200}},
        {test::ArgClass::Absolute, Kw::SwapDVxEffects, {0, 200}},
        {test::ArgClass::Absolute, Kw::SaveDVxEffect, {200}},
        {test::ArgClass::Event, Kw::SaveDVxEffect, {7}},
        {test::ArgClass::Absolute, Kw::DVxEffectIdent, {200, 3, 'B', 'a', 'd'}},
        {test::ArgClass::Event, Kw::DVxEffectIdent, {119, 3, 'B', 'a', 'd'}},
        {test::ArgClass::Absolute, Kw::DeleteProtect, {200, 1}},
        {test::ArgClass::Event, Kw::DeleteProtect, {119, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keyword " << static_cast<int>(c.keyword) << " class "
                                        << static_cast<int>(c.argClass));
        panel->Send(c.argClass, At(c.keyword), c.value);
        RunFields(5);
        EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct000.dvx", "effct119.dvx"));
        EXPECT_EQ(NameOf(0), "Zero");
        EXPECT_EQ(NameOf(119), "Last");
        EXPECT_EQ(NameOf(kDVxWorkBuffer), "Buffer");
        EXPECT_EQ(panel->Read<Bytes>(At(Kw::DeleteProtect), std::uint8_t{0}), (Bytes{0, 0}));
        EXPECT_EQ(panel->Read<Bytes>(At(Kw::DeleteProtect), std::uint8_t{119}), (Bytes{119, 0}));
        EXPECT_STREQ(ReadGzipped(kFolder + "effct000.dvx").data() + 58, "Zero");
        EXPECT_STREQ(ReadGzipped(kFolder + "effct119.dvx").data() + 58, "Last");
    }
}

// Keyword 2 edits stored effects only, and both selections are taken with their load alone.
TEST_F(DVxCommonTest, ASelectionIsTakenOnlyWithItsLoadAndEditingTakesStoredEffectsOnly)
{
    SaveAs(7, "Seven");
    panel->Set(At(Kw::LoadEditDVxEffect), std::uint8_t{7});
    panel->Set(At(Kw::LoadPlayDVxEffect), std::uint8_t{7});
    panel->Set(At(Kw::LoadEditDVxEffect), std::uint8_t{kDVxWorkBuffer});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)), (Bytes{7, 7, 1})) << "the work buffer by number";
    panel->Increment(At(Kw::LoadEditDVxEffect), std::uint8_t{120});
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)).at(1), 119) << "a step stops at the last one";

    for (const Kw keyword : {Kw::LoadPlayDVxEffect, Kw::LoadEditDVxEffect}) {
        SCOPED_TRACE(static_cast<int>(keyword));
        const Bytes value{9};
        CVideoObjectMsg msg;
        msg.tCdCo = {kDVxCd, kDVxCommonCo};
        msg.keyword = static_cast<std::uint8_t>(keyword);
        msg.argumentClass = AC_ABSOLUTE;
        msg.data = ByteSpan(value);
        msg.bfd = {.actuate = true};
        Locked([&] {
            CVideoObject& common = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
            common.ParseMessage(msg);
        });
    }
    RunFields(3);
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)), (Bytes{7, 119, 2})) << "a set without its load";
}

// The state print gives each channel its own mode, not the store's last kind of load.
TEST_F(DVxCommonTest, TheStatePrintShowsEachChannelsOwnMode)
{
    panel->Set(At(Kw::ArchitectureGroup), std::uint8_t{3}, std::uint8_t{3}, std::uint8_t{0}, std::uint8_t{0});
    RunFields(2);
    SaveAs(7, "Seven");
    panel->Set(At(Kw::LoadEditDVxEffect), std::uint8_t{7});
    RunFields(3);
    std::vector<int> modes;
    TakeConsole();
    Locked([&] {
        CDVxCommon& common = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
        for (std::uint8_t channel = 0; channel < kDVxChannels; ++channel) {
            const std::uint8_t co = channel < 4 ? std::uint8_t(0x10 + channel) : std::uint8_t{0x18};
            modes.push_back(FindObject<CDVxChannel>({kDVxCd, co})->GetChannelMode());
        }
        common.OnShowState();
    });
    ASSERT_THAT(modes, testing::Contains(DVX_CHANNEL_EDIT));
    ASSERT_THAT(modes, testing::Contains(DVX_CHANNEL_PLAY));
    const std::string shown = TakeConsole();
    for (std::size_t channel = 0; channel < modes.size(); ++channel) {
        EXPECT_THAT(shown,
                    testing::ContainsRegex(os::format("#%zu : [^\n]* chMode=%d ", channel, modes[channel])));
    }
}

TEST_F(DVxCommonTest, MoveAndSwapShowInTheFolderAndInTheNames)
{
    SaveAs(3, "Three");
    SaveAs(5, "Five");
    panel->Set(At(Kw::SwapDVxEffects), std::uint8_t{3}, std::uint8_t{5});
    RunFields(3);
    EXPECT_STREQ(ReadGzipped(kFolder + "effct003.dvx").data() + 58, "Five");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct005.dvx").data() + 58, "Three");
    EXPECT_EQ(NameOf(3), "Five");
    EXPECT_EQ(NameOf(5), "Three");

    // Only the second has a file: it moves to the first number.
    panel->Set(At(Kw::SwapDVxEffects), std::uint8_t{9}, std::uint8_t{5});
    RunFields(3);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct009.dvx"));
    EXPECT_EQ(NameOf(9), "Three");
    EXPECT_EQ(NameOf(5), "");

    panel->Set(At(Kw::MoveDVxEffect), std::uint8_t{3}, std::uint8_t{9});
    RunFields(3);
    EXPECT_THAT(Files(), ElementsAre("effct009.dvx"));
    EXPECT_EQ(NameOf(9), "Five");
    EXPECT_EQ(HasFile(3), 0);
}

TEST_F(DVxCommonTest, AnEffectCopiedMovedOrSwappedOntoItselfKeepsItsFile)
{
    SaveAs(4, "Four");
    const std::string before = ReadFile(kFolder + "effct004.dvx");
    for (const Kw keyword : {Kw::CopyDVxEffect, Kw::MoveDVxEffect, Kw::SwapDVxEffects}) {
        panel->Set(At(keyword), std::uint8_t{4}, std::uint8_t{4});
        RunFields(3);
        ASSERT_THAT(Files(), ElementsAre("effct004.dvx")) << "keyword " << static_cast<int>(keyword);
        EXPECT_EQ(ReadFile(kFolder + "effct004.dvx"), before);
        EXPECT_EQ(NameOf(4), "Four");
        EXPECT_EQ(HasFile(4), 1);
    }
}

// The panels hear the swap that did not take place, and the error log says it.
TEST_F(DVxCommonTest, ASwapThatFailsHalfWayPutsTheFilesBack)
{
    SaveAs(3, "Three");
    SaveAs(5, "Five");
    os::remove((kFolder + "effct005.dvx").c_str());  // gone behind the store's back
    panel->Forget();
    panel->Set(At(Kw::SwapDVxEffects), std::uint8_t{3}, std::uint8_t{5});
    RunFields(3);
    EXPECT_THAT(Files(), ElementsAre("effct003.dvx"));
    EXPECT_STREQ(ReadGzipped(kFolder + "effct003.dvx").data() + 58, "Three");
    EXPECT_EQ(NameOf(3), "Three");
    EXPECT_EQ(NameOf(5), "Five");
    ExpectError("The swap of DVx effects 3 and 5 failed: the drive refused the effect's file");
    bool told = false;
    for (const test::Message& message : panel->Heard()) {
        const std::string text(message.value.begin(), message.value.end());
        told = told || (text.find("Request failed") != std::string::npos &&
                        text.find("The swap of DVx effects 3 and 5 was not done") != std::string::npos);
    }
    EXPECT_TRUE(told);
}

// A copy that stops part-way, as a full drive, a kill or a power cut stops it, leaves the destination's file
// as it was: the copy is made aside and takes the destination's name only when it is whole.
TEST_F(DVxCommonTest, ACopyCutShortLeavesTheDestinationsOldFileWhole)
{
    SaveAs(3, "Three");
    SaveAs(5, "Five");
    const std::string source = ReadFile(kFolder + "effct003.dvx");
    const std::string destination = ReadFile(kFolder + "effct005.dvx");
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(destination.empty());

    // Room for half the source's file once the destination's file were gone, and for nothing beside it.
    constexpr std::int64_t kLarge = std::int64_t{1} << 40;
    ASSERT_EQ(os::driveQuotaSet("/appdisk", kLarge), os::OK);
    os::DriveSpace space;
    ASSERT_EQ(os::driveSpace("/appdisk", space), os::OK);
    const std::int64_t used = kLarge - space.freeBytes;
    ASSERT_EQ(os::driveQuotaSet("/appdisk", used - static_cast<std::int64_t>(destination.size()) +
                                                static_cast<std::int64_t>(source.size() / 2)),
              os::OK);
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{5});
    RunFields(3);
    ASSERT_EQ(os::driveQuotaSet("/appdisk", -1), os::OK);
    ExpectError("The copy of DVx effect 3 to 5 failed: No space left on device");

    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct005.dvx"));
    EXPECT_EQ(ReadFile(kFolder + "effct005.dvx"), destination);
    EXPECT_EQ(NameOf(5), "Five");
    EXPECT_EQ(HasFile(5), 1);

    // With room again the copy goes through.
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{5});
    RunFields(3);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct005.dvx"));
    EXPECT_EQ(ReadFile(kFolder + "effct005.dvx"), source);
    EXPECT_EQ(NameOf(5), "Three");
}

// A power cut can stop a swap of 3 and 5 after any of its three renames, and a save or a copy before its
// temporary file took the effect's name. The next start finds each effect's file under one of the two
// numbers: the swap undone before its second rename, done after it.
TEST_F(DVxCommonTest, ASwapCutShortByAPowerCutIsWholeAtTheNextStart)
{
    SaveAs(3, "Three");
    SaveAs(5, "Five");
    const std::string three = ReadFile(kFolder + "effct003.dvx");
    const std::string five = ReadFile(kFolder + "effct005.dvx");
    const std::string half = kFolder + "s003005.tmp";
    struct Cut
    {
        const char* after;
        std::vector<std::pair<std::string, std::string>> files;  // the folder as the cut leaves it
        const char* at3;
        const char* at5;
    };
    const std::vector<Cut> cuts = {
        {"the first rename", {{half, three}, {kFolder + "effct005.dvx", five}}, "Three", "Five"},
        {"the second rename", {{half, three}, {kFolder + "effct003.dvx", five}}, "Five", "Three"},
        {"the third rename",
         {{kFolder + "effct003.dvx", five}, {kFolder + "effct005.dvx", three}},
         "Five",
         "Three"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.after);
        for (const std::string& name : Files()) {
            os::remove((kFolder + name).c_str());
        }
        for (const auto& [path, contents] : cut.files) {
            WriteFile(path, contents);
        }
        WriteFile(kFolder + "0000002a.tmp", three.substr(0, three.size() / 2));  // a save cut short
        Restart();
        RunFields(10);
        EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct005.dvx"));
        EXPECT_EQ(NameOf(3), cut.at3);
        EXPECT_EQ(NameOf(5), cut.at5);
        EXPECT_EQ(ReadFile(kFolder + "effct003.dvx"), std::string(cut.at3) == "Three" ? three : five);
        EXPECT_EQ(HasFile(3), 1);
        EXPECT_EQ(HasFile(5), 1);
    }

    // A swap that runs whole leaves no temporary file.
    panel->Set(At(Kw::SwapDVxEffects), std::uint8_t{3}, std::uint8_t{5});
    RunFields(3);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct005.dvx"));
    EXPECT_EQ(NameOf(3), "Three");
    EXPECT_EQ(ReadFile(kFolder + "effct005.dvx"), five);
}

// A reload of the effects, from the panel or the shell, comes under the video lock; a copy that has its files
// done waits for that lock to take the record. The reload lets the copy end and reads the folder after it.
TEST_F(DVxCommonTest, AReloadWhileACopyWaitsForTheLockLetsTheCopyEnd)
{
    SaveAs(3, "Three");
    // Shared with the shell's task, which may outlive the test where the two wait for each other.
    const auto reloaded = std::make_shared<bool>(false);
    // The shell's task: the copy it asks for runs at once, up to the lock that the shell holds.
    os::taskSpawn("tReload", 150, 0, 0, [reloaded] {
        Locked([] {
            const Bytes effects{3, 5};
            DriveStore(Kw::CopyDVxEffect, effects);
            FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->DriveEnvirAndAppli();
        });
        *reloaded = true;
    });
    ASSERT_TRUE(RunUntil([&] { return *reloaded; }, 50)) << "the reload and the copy wait for each other";
    RunFields(10);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct005.dvx"));
    EXPECT_EQ(NameOf(5), "Three");
    EXPECT_EQ(HasFile(5), 1);
}

// The reload opens and reads each effect's file without the video lock, which the field waits for, and puts
// only the records in place under it: the records end as the files say, and an effect whose file cannot be
// opened ends empty.
TEST_F(DVxCommonTest, AReloadReadsTheFilesWithoutTheLockAndTakesTheirRecordsUnderIt)
{
    SaveAs(3, "Three");
    SaveAs(2, "Two");
    panel->Set(At(Kw::DeleteProtect), std::uint8_t{3}, std::uint8_t{1});
    RunFields(5);
    // The file of effect 2 now lies behind a drive that watches who opens it.
    ASSERT_EQ(os::remove((kFolder + "effct002.dvx").c_str()), os::OK);
    WatchedFile::opens = 0;
    WatchedFile::opensUnderTheLock = 0;
    WatchedFile watched;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, WatchedFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&watched, (kFolder + "effct002.dvx").c_str(), driver), os::OK);
    panel->Event(At(Kw::ReloadAllDVxEffects));
    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    ASSERT_TRUE(RunUntil([&] { return store.TasksIdle(); }));
    RunFields(3);
    os::iosDrvRemove(driver, true);
    EXPECT_GE(WatchedFile::opens, 1);
    EXPECT_EQ(WatchedFile::opensUnderTheLock, 0) << "the reload opened an effect's file under the video lock";
    EXPECT_EQ(NameOf(3), "Three");
    EXPECT_EQ(HasFile(3), 1);
    Locked([&store] { EXPECT_TRUE(store.Effect(3).IsDeleteProtected()); });
    EXPECT_EQ(NameOf(2), "");
    EXPECT_EQ(HasFile(2), 0);
}

// A less urgent task that holds the lock when it asks for a copy gets the processor back before the copy's
// first block: the file task's reads and writes, which a fast drive ends at once, never keep it from ending
// its work and giving the lock back. The copy then ends with the source's bytes.
TEST_F(DVxCommonTest, ACopyLetsTheLessUrgentHolderOfTheLockFinishBeforeItCopiesABlock)
{
    SaveAs(3, "Three");
    const std::string source = ReadFile(kFolder + "effct003.dvx");
    ASSERT_FALSE(source.empty());
    // Shared with the asking task, which may outlive the test where it fails.
    struct Seen
    {
        bool done = false;
        bool copiedMeanwhile = true;
    };
    const auto seen = std::make_shared<Seen>();
    os::taskSpawn("tAsker", 150, 0, 0, [seen] {
        Locked([&seen] {
            const Bytes effects{3, 5};
            DriveStore(Kw::CopyDVxEffect, effects);
            // Put aside with the lock held, as a field's feedback may be: the copy begins meanwhile.
            // Until the copy's temporary file or its destination shows beside the source.
            for (int tick = 0; tick < 20 && os::listDirectory(kFolder.c_str()).size() < 2; ++tick) {
                os::taskDelay(1);
            }
            seen->copiedMeanwhile = os::fileExists((kFolder + "effct005.dvx").c_str());
        });
        seen->done = true;
    });
    ASSERT_TRUE(RunUntil([&] { return seen->done; }, 50));
    EXPECT_FALSE(seen->copiedMeanwhile) << "the whole copy ran while the asking task held the lock";
    RunFields(10);
    EXPECT_EQ(ReadFile(kFolder + "effct005.dvx"), source);
    EXPECT_EQ(NameOf(5), "Three");
    EXPECT_EQ(HasFile(5), 1);
}

// A request that comes while a copy still runs, the copy held at the lock that the command task has, waits
// for the copy and is then carried out: none is lost.
TEST_F(DVxCommonTest, AFileRequestThatComesWhileACopyRunsIsCarriedOutAfterIt)
{
    struct Case
    {
        const char* what;
        Kw keyword;
        Bytes numbers;
        std::vector<std::string> files;
        std::map<std::uint8_t, std::string> names;
    };
    const Case cases[] = {
        {"copy",
         Kw::CopyDVxEffect,
         {3, 6},
         {"effct003.dvx", "effct005.dvx", "effct006.dvx", "effct007.dvx"},
         {{5, "Three"}, {6, "Three"}}},
        {"move",
         Kw::MoveDVxEffect,
         {3, 6},
         {"effct005.dvx", "effct006.dvx", "effct007.dvx"},
         {{5, "Three"}, {6, "Three"}}},
        {"swap",
         Kw::SwapDVxEffects,
         {3, 7},
         {"effct003.dvx", "effct005.dvx", "effct007.dvx"},
         {{3, "Seven"}, {5, "Three"}, {7, "Three"}}},
        {"delete", Kw::DeleteDVxEffect, {3}, {"effct005.dvx", "effct007.dvx"}, {{5, "Three"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Files()) {
            os::remove((kFolder + name).c_str());
        }
        Locked([] { FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->LoadAllDVxEffects(true, false); });
        SaveAs(3, "Three");
        SaveAs(7, "Seven");
        ASSERT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct007.dvx"));
        bool waited = false;
        Locked([&] {
            DriveStore(Kw::CopyDVxEffect, Bytes{3, 5});
            os::taskDelay(2);
            waited = !FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->FileWorkIdle();
            DriveStore(c.keyword, c.numbers);
        });
        EXPECT_TRUE(waited) << "the copy still ran when the second request came";
        ASSERT_TRUE(RunUntil([] { return FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->FileWorkIdle(); }));
        RunFields(2);
        EXPECT_THAT(Files(), testing::UnorderedElementsAreArray(c.files));
        for (const auto& [effect, name] : c.names) {
            EXPECT_EQ(NameOf(effect), name) << "effect " << static_cast<int>(effect);
            EXPECT_EQ(HasFile(effect), 1) << "effect " << static_cast<int>(effect);
        }
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// Saves that come while the store's folder is busy wait for their turn, each after the one before, and each
// lands; only one beyond what may wait is refused, and the panel that asked hears it. A file request, which
// would overtake the saves, is refused while they wait, and heard too.
TEST_F(DVxCommonTest, SavesAskedForWhileTheFolderIsBusyTakeTheirTurnAndOneTooManyIsRefused)
{
    SaveAs(3, "Three");
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Queued");
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    // The copy holds the folder while the drive holds effect 3's file; the first save waits for the folder,
    // the others for the first.
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{4});
    constexpr std::uint8_t kFirst = 10;
    constexpr std::uint8_t kTaken = 33;
    panel->Forget();
    for (std::uint8_t n = 0; n <= kTaken; ++n) {
        panel->Set(At(Kw::SaveDVxEffect), static_cast<std::uint8_t>(kFirst + n));
    }
    panel->Set(At(Kw::SaveWorkBuffer));
    panel->Set(At(Kw::DeleteDVxEffect), std::uint8_t{3});
    RunFields(3);
    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    EXPECT_FALSE(store.TasksIdle()) << "the saves still wait";
    std::vector<std::string> refusals;
    for (const test::Message& message : panel->Heard()) {
        const std::string text(message.value.begin(), message.value.end());
        if (text.find(" refused") != std::string::npos) {
            refusals.push_back(text);
        }
    }
    ASSERT_EQ(refusals.size(), 3U);
    EXPECT_THAT(refusals[0], testing::HasSubstr("DVx effect 43 was not saved: 32 saves wait already"));
    EXPECT_THAT(refusals[1], testing::HasSubstr("DVx effect 120 was not saved"));
    EXPECT_THAT(refusals[2],
                testing::HasSubstr("The delete of DVx effect 3 was not done: an effect is being saved"));
    EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("DVx effect 43 - store refused"),
                                          testing::HasSubstr("DVx effect 120 - store refused"),
                                          testing::HasSubstr("The delete of DVx effect 3 was refused")));

    ASSERT_TRUE(RunUntil([&] { return store.TasksIdle(); }, 3 * StuckFile::kTicks));
    os::iosDrvRemove(driver, true);
    RunFields(3);
    std::vector<std::string> expected{"effct003.dvx"};
    for (std::uint8_t n = 0; n < kTaken; ++n) {
        expected.push_back(os::format("effct%03u.dvx", kFirst + n));
    }
    EXPECT_THAT(Files(), testing::UnorderedElementsAreArray(expected));
    for (const std::uint8_t effect : {kFirst, std::uint8_t{kFirst + kTaken - 1}}) {
        EXPECT_EQ(NameOf(effect), "Queued") << "effect " << static_cast<int>(effect);
        EXPECT_EQ(HasFile(effect), 1) << "effect " << static_cast<int>(effect);
    }
    EXPECT_EQ(HasFile(kFirst + kTaken), 0);
    // The drive found no file after holding it.
    EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("The copy of DVx effect 3 to 4 failed")));
}

// Beyond the file requests that may wait for their turn, one more is refused, and the panel that asked hears
// it, where it went with a line in the error log only.
TEST_F(DVxCommonTest, AFileRequestBeyondThoseThatMayWaitIsRefusedToThePanelThatAsked)
{
    SaveAs(3, "Three");
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{4});
    panel->Forget();
    constexpr std::uint8_t kFirst = 50;
    constexpr std::uint8_t kWaiting = 32;
    for (std::uint8_t n = 0; n <= kWaiting; ++n) {
        panel->Set(At(Kw::DeleteDVxEffect), static_cast<std::uint8_t>(kFirst + n));
    }
    RunFields(3);
    std::vector<std::string> refusals;
    for (const test::Message& message : panel->Heard()) {
        const std::string text(message.value.begin(), message.value.end());
        if (text.find("Request refused") != std::string::npos) {
            refusals.push_back(text);
        }
    }
    ASSERT_EQ(refusals.size(), 1U);
    EXPECT_THAT(refusals.front(),
                testing::HasSubstr("The delete of DVx effect 82 was not done: 32 requests wait already"));
    ExpectError("The delete of DVx effect 82 was refused: 32 requests wait already");
    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    ASSERT_TRUE(RunUntil([&] { return store.FileWorkIdle(); }, 3 * StuckFile::kTicks));
    os::iosDrvRemove(driver, true);
    ExpectError("The copy of DVx effect 3 to 4 failed");
}

// A save or a file request while the effects load changes nothing, and the panel that asked hears so.
TEST_F(DVxCommonTest, ASaveOrAFileRequestWhileTheEffectsLoadIsRefusedInADialog)
{
    SaveAs(3, "Three");
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    panel->Forget();
    panel->Event(At(Kw::ReloadAllDVxEffects));
    panel->Set(At(Kw::SaveDVxEffect), std::uint8_t{6});
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{7});
    RunFields(3);
    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    ASSERT_TRUE(RunUntil([&] { return store.TasksIdle() && store.FileWorkIdle(); }, 3 * StuckFile::kTicks));
    os::iosDrvRemove(driver, true);
    RunFields(3);
    std::vector<std::string> refusals;
    for (const test::Message& message : panel->Heard()) {
        const std::string text(message.value.begin(), message.value.end());
        if (text.find(" refused") != std::string::npos) {
            refusals.push_back(text);
        }
    }
    ASSERT_EQ(refusals.size(), 2U);
    EXPECT_THAT(refusals[0], testing::HasSubstr("DVx effect 6 was not saved: the effects are being loaded"));
    EXPECT_THAT(refusals[1], testing::HasSubstr(
                                 "The copy of DVx effect 3 to 7 was not done: the effects are being loaded"));
    ExpectError("DVx effect 6 - store refused: the effects are being loaded");
    ExpectError("The copy of DVx effect 3 to 7 was refused: the effects are being loaded");
    EXPECT_THAT(Files(), ElementsAre("effct003.dvx"));
    EXPECT_EQ(HasFile(6), 0);
    EXPECT_EQ(HasFile(7), 0);
}

// A save whose task cannot start, as when the frame is going down as the request comes, is refused, and the
// panel that asked hears it before the frame goes.
TEST_F(DVxCommonTest, ASaveWhoseTaskCannotStartIsRefusedInADialog)
{
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Late");
    RunFields(2);
    panel->Forget();
    StopApplicationTasks();
    Locked([] { DriveStore(Kw::SaveDVxEffect, Bytes{10}); });
    // One entry: the task that was refused, and the save that it refuses with it.
    ExpectError("DVx effect 10 - store refused: the save task could not start");
    Shutdown();
    const bool told = std::ranges::any_of(panel->Heard(), [](const test::Message& message) {
        const std::string text(message.value.begin(), message.value.end());
        return text.find("DVx effect 10 was not saved: the save task could not start") != std::string::npos;
    });
    EXPECT_TRUE(told);
    Boot();
    EXPECT_EQ(HasFile(10), 0);
}

// The part-written file of a save, a copy or a header's rewrite that a cut left goes at the next start, and
// with the load of an archive that an older frame stored with it inside. Every other file stays.
TEST_F(DVxCommonTest, APartWrittenFileGoesAtTheStartAndWithAnArchiveAndNothingElseDoes)
{
    SaveAs(3, "Three");
    const std::string three = ReadFile(kFolder + "effct003.dvx");
    const std::vector<std::string> halves = {"0000002a.tmp", "effct999.dvx"};
    const std::vector<std::string> others = {"notes.tmp", "0000002g.tmp", "effct998.dvx", "s003.tmp"};
    const auto leave = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            WriteFile(kFolder + name, three.substr(0, three.size() / 2));
        }
    };
    leave(halves);
    leave(others);
    Restart();
    RunFields(10);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "notes.tmp", "0000002g.tmp",
                                                       "effct998.dvx", "s003.tmp"));
    EXPECT_EQ(ReadFile(kFolder + "effct003.dvx"), three);
    EXPECT_EQ(NameOf(3), "Three");

    leave(halves);
    StoreApplication();
    for (const std::string& name : halves) {
        os::remove((kFolder + name).c_str());
    }
    LoadApplication();
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "notes.tmp", "0000002g.tmp",
                                                       "effct998.dvx", "s003.tmp"));
    EXPECT_EQ(ReadFile(kFolder + "effct003.dvx"), three);
    EXPECT_EQ(NameOf(3), "Three");
}

TEST_F(DVxCommonTest, TheEffectsTravelWithTheApplicationAndAFailedLoadKeepsThem)
{
    SaveAs(4, "Spiral");
    StoreApplication();
    panel->Set(At(Kw::DeleteDVxEffect), std::uint8_t{4});
    SaveAs(6, "Later");
    RunFields(3);
    EXPECT_THAT(Files(), ElementsAre("effct006.dvx"));
    LoadApplication();
    EXPECT_THAT(Files(), ElementsAre("effct004.dvx"));
    EXPECT_EQ(NameOf(4), "Spiral");
    EXPECT_EQ(NameOf(6), "");

    // An archive that cannot be fetched leaves the effects as they are.
    for (auto& [name, contents] : server->files) {
        if (name.find(".dvx") != std::string::npos || name.find("dvx") != std::string::npos) {
            contents = "damaged";
        }
    }
    panel->Forget();
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    const auto ready = panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000);
    ASSERT_TRUE(ready);
    EXPECT_THAT(std::string(ready->value.begin(), ready->value.end()),
                testing::HasSubstr("load failed! Not loaded: DVx Effects"));
    RunFields(10);
    EXPECT_THAT(Files(), ElementsAre("effct004.dvx"));
    TakeErrors();
}

// A save, a rename and a delete that an operator asks for while an application's effects are on their way in
// were meant for the effects that go: they wait for the archive, and then leave the effects that came alone.
// The save that did not take is told.
TEST_F(DVxCommonTest, WorkAskedForWhileTheApplicationsEffectsArriveLeavesTheLoadedEffectsAlone)
{
    SaveAs(4, "Spiral");
    SaveAs(5, "Wave");
    SaveAs(6, "Ring");
    StoreApplication();
    server->holdNamesWith = "dvx";
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(RunUntil([this] {
        return std::ranges::any_of(server->requests, [](const std::string& request) {
            return request.starts_with("get ") && request.find("dvx") != std::string::npos;
        });
    }));
    // The save last: while it waits, the store takes no further driving keyword.
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{5}, "Renamed");
    panel->Set(At(Kw::DeleteDVxEffect), std::uint8_t{6});
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Buffer");
    panel->Set(At(Kw::SaveDVxEffect), std::uint8_t{4});
    RunFields(3);
    server->holdNamesWith.clear();
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(10);

    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct004.dvx", "effct005.dvx", "effct006.dvx"));
    EXPECT_EQ(NameOf(4), "Spiral");
    EXPECT_EQ(NameOf(5), "Wave");
    EXPECT_EQ(NameOf(6), "Ring");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct004.dvx").data() + 58, "Spiral");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct005.dvx").data() + 58, "Wave");
    ExpectError("DVx effect 4 not saved: an application load replaced the effects meanwhile");
    ExpectError("The delete of DVx effect 6 failed: an application load replaced the effects meanwhile");
}

// A reload asked for while an application's effects arrive waits for them and then reads them; the load that
// reads them may wait in the middle, here on a slow file, and no record that it has read goes again.
TEST_F(DVxCommonTest, AReloadAskedForWhileTheApplicationsEffectsArriveKeepsWhatItReads)
{
    SaveAs(0, "Spiral");
    SaveAs(4, "Wave");
    StoreApplication();
    SlowFile slow;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, SlowFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&slow, (kFolder + "effct001.dvx").c_str(), driver), os::OK);
    server->holdNamesWith = "dvx";
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(RunUntil([this] {
        return std::ranges::any_of(server->requests, [](const std::string& request) {
            return request.starts_with("get ") && request.find("dvx") != std::string::npos;
        });
    }));
    panel->Event(At(Kw::ReloadAllDVxEffects));
    RunFields(3);
    server->holdNamesWith.clear();
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    ASSERT_TRUE(RunUntil([&] { return store.TasksIdle(); }));
    RunFields(3);
    os::iosDrvRemove(driver, true);

    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct000.dvx", "effct004.dvx"));
    EXPECT_EQ(NameOf(0), "Spiral");
    EXPECT_EQ(HasFile(0), 1);
    EXPECT_EQ(NameOf(4), "Wave");
    EXPECT_EQ(HasFile(4), 1);
}

// A save that a panel asks for while the application load waits for the lock, its archive in, was meant for
// the effects that go: it is dropped, and the application's effect keeps its file and its name.
TEST_F(DVxCommonTest, ASaveAskedForAsTheApplicationsEffectsComeInLeavesThemAlone)
{
    SaveAs(4, "Spiral");
    StoreApplication();
    panel->Set(At(Kw::DeleteDVxEffect), std::uint8_t{4});
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Buffer");
    RunFields(3);
    ASSERT_THAT(Files(), IsEmpty());
    server->holdNamesWith = "dvx";
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_TRUE(RunUntil([this] {
        return std::ranges::any_of(server->requests, [](const std::string& request) {
            return request.starts_with("get ") && request.find("dvx") != std::string::npos;
        });
    }));
    // The test's task is the panel's command task here, which holds the lock while the archive comes in.
    Locked([this] {
        server->holdNamesWith.clear();
        for (int tick = 0; tick < 500 && Files().empty(); ++tick) {
            os::taskDelay(1);
        }
        os::taskDelay(2);
        const Bytes effect{4};
        CVideoObjectMsg msg;
        msg.tCdCo = {kDVxCd, kDVxCommonCo};
        msg.keyword = static_cast<std::uint8_t>(Kw::SaveDVxEffect);
        msg.argumentClass = AC_ABSOLUTE;
        msg.data = ByteSpan(effect);
        msg.bfd = {.actuate = true, .drive = true};
        FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->ParseMessage(msg);
    });
    ASSERT_THAT(Files(), ElementsAre("effct004.dvx"));
    ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000));
    RunFields(10);

    EXPECT_STREQ(ReadGzipped(kFolder + "effct004.dvx").data() + 58, "Spiral");
    EXPECT_EQ(NameOf(4), "Spiral");
    EXPECT_EQ(HasFile(4), 1);
    ExpectError("DVx effect 4 not saved: an application load replaced the effects meanwhile");
}

// The application's areas come before its effects: the effects that the store holds and plays afterwards are
// those of the archive, not those that the folder held while the areas were put in place.
TEST_F(DVxCommonTest, AnApplicationLoadLeavesTheStoreWithTheArchivesEffectsAndPlaysTheSameOne)
{
    SaveAs(4, "Spiral");
    panel->Set(At(Kw::LoadPlayDVxEffect), std::uint8_t{4});
    StoreApplication();
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{4}, "Renamed");
    SaveAs(5, "Later");
    RunFields(5);
    ASSERT_STREQ(ReadGzipped(kFolder + "effct004.dvx").data() + 58, "Renamed");

    LoadApplication();
    EXPECT_THAT(Files(), ElementsAre("effct004.dvx"));
    EXPECT_EQ(NameOf(4), "Spiral");
    EXPECT_EQ(NameOf(5), "");
    EXPECT_EQ(HasFile(5), 0);
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)).at(0), 4);
}

// An area put in place whole holds neither the folder nor the effects: the store keeps what it holds and
// starts no load, which would hold back its keywords. Only the reload reads the folder again.
TEST_F(DVxCommonTest, AnAreaPutInPlaceWholeLeavesTheStoresEffectsAsTheyAre)
{
    SaveAs(4, "Spiral");
    panel->Set(At(Kw::LoadPlayDVxEffect), std::uint8_t{4});
    RunFields(3);
    // Changed behind the store's back, so that a load of the folder shows.
    std::string contents = ReadGzipped(kFolder + "effct004.dvx");
    std::memcpy(contents.data() + 58, "Behind", 7);
    WriteGzipped(kFolder + "effct004.dvx", contents);

    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    const std::vector<std::pair<const char*, CStateArea*>> areas = {
        {"environment", CEnvironmentState::GetInstance()},
        {"application", CApplicationState::GetInstance()},
        {"video", CVideoState::GetInstance()},
    };
    for (const auto& [name, area] : areas) {
        SCOPED_TRACE(name);
        bool idle = false;
        Locked([&, area = area] {
            ApplyReplacedState(*area);
            idle = store.TasksIdle();
        });
        EXPECT_TRUE(idle) << "a load began";
        RunFields(10);
        EXPECT_EQ(NameOf(4), "Spiral");
        EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)).at(0), 4);
    }

    Locked([&] { store.DriveEnvirAndAppli(); });
    ASSERT_TRUE(RunUntil([&] { return store.TasksIdle(); }));
    RunFields(3);
    EXPECT_EQ(NameOf(4), "Behind");
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::GetCurrentState)).at(0), 4);
}

// A file operation asked for in the same field as a new name, protection or playback mode of its effect
// moves the file with the new header: the effect that gets the file answers after a restart what it
// answered before. The change comes while the operation, its files done, waits for the records.
TEST_F(DVxCommonTest, AFileOperationRightAfterAHeaderChangeTakesTheNewHeaderWithTheFile)
{
    // Each leaves effect 7's record and file at effect 8.
    for (const Kw operation : {Kw::CopyDVxEffect, Kw::MoveDVxEffect, Kw::SwapDVxEffects}) {
        SCOPED_TRACE(static_cast<int>(operation));
        SaveAs(7, "Seven");
        SaveAs(8, "Eight");
        const auto filesDone = [] {
            const std::string file = ReadGzipped(kFolder + "effct008.dvx");
            return file.size() > 64 && std::strcmp(file.data() + 58, "Seven") == 0;
        };
        Locked([&] {
            DriveStore(operation, Bytes{7, 8});
            for (int tick = 0; tick < 100 && !filesDone(); ++tick) {
                os::taskDelay(1);
            }
            ASSERT_TRUE(filesDone());
            DriveStore(Kw::DVxEffectIdent, Bytes{7, 7, 'R', 'e', 'n', 'a', 'm', 'e', 'd'});
            DriveStore(Kw::PlaybackMode, Bytes{7, 2});
        });
        RunFields(6);
        ASSERT_EQ(NameOf(8), "Renamed");
        Restart(By::Stop);
        RunFields(10);
        EXPECT_EQ(NameOf(8), "Renamed");
        EXPECT_EQ(panel->Read<Bytes>(At(Kw::PlaybackMode), std::uint8_t{8}), (Bytes{8, 2}));
        EXPECT_STREQ(ReadGzipped(kFolder + "effct008.dvx").data() + 58, "Renamed");
        for (const std::string& name : Files()) {
            os::remove((kFolder + name).c_str());
        }
        Restart(By::Stop);
        panel->Forget();
    }
}

// A header that waits for the folder when the frame goes down is written before it goes: the next start
// finds the name, the protection and the playback mode that the effect answered.
TEST_F(DVxCommonTest, AStopWritesTheHeadersThatWaitForTheFolder)
{
    SaveAs(3, "Three");
    SaveAs(7, "Seven");
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    const std::uint32_t from = os::tickGet();
    // The copy holds the folder while the drive holds effect 3's file.
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{4});
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{7}, "Renamed");
    panel->Set(At(Kw::PlaybackMode), std::uint8_t{7}, std::uint8_t{2});
    panel->Set(At(Kw::DeleteProtect), std::uint8_t{7}, std::uint8_t{1});
    ASSERT_EQ(NameOf(7), "Renamed");
    ASSERT_LT(os::tickGet() - from, static_cast<std::uint32_t>(StuckFile::kTicks)) << "the copy has let go";
    ASSERT_STREQ(ReadGzipped(kFolder + "effct007.dvx").data() + 58, "Seven");
    Shutdown();
    os::iosDrvRemove(driver, true);
    ExpectError("The copy of DVx effect 3 to 4 failed");
    Boot();
    RunFields(10);

    EXPECT_EQ(NameOf(7), "Renamed");
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::PlaybackMode), std::uint8_t{7}), (Bytes{7, 2}));
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::DeleteProtect), std::uint8_t{7}), (Bytes{7, 1}));
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct007.dvx"));
}

// An application stored, or the effects reloaded, while a header still waits for the folder takes that
// header: the archive holds the name that the effect answered, and the reload keeps it.
TEST_F(DVxCommonTest, AStoredApplicationAndAReloadTakeTheHeadersThatWaitForTheFolder)
{
    SaveAs(3, "Three");
    SaveAs(7, "Seven");
    // Gone behind the store's back, so that only the header task opens it: the drive holds the folder there.
    os::remove((kFolder + "effct003.dvx").c_str());
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);

    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{3}, "Held");
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{7}, "Stored");
    StoreApplication();

    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{3}, "Held again");
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{7}, "Reloaded");
    panel->Event(At(Kw::ReloadAllDVxEffects));
    CDVxCommon& store = *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    ASSERT_TRUE(RunUntil([&] { return store.TasksIdle(); }, 3 * StuckFile::kTicks));
    RunFields(3);
    os::iosDrvRemove(driver, true);
    EXPECT_EQ(NameOf(7), "Reloaded");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct007.dvx").data() + 58, "Reloaded");

    LoadApplication();
    EXPECT_EQ(NameOf(7), "Stored");
}

// Saves that wait for the folder when the frame goes down are made before it goes, in their turn: the next
// start finds each effect that was saved.
TEST_F(DVxCommonTest, AStopMakesTheSavesThatWaitForTheFolder)
{
    SaveAs(3, "Three");
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    // The copy holds the folder while the drive holds effect 3's file.
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{4});
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Waited");
    panel->Set(At(Kw::SaveDVxEffect), std::uint8_t{10});
    panel->Set(At(Kw::SaveDVxEffect), std::uint8_t{11});
    panel->Set(At(Kw::SaveWorkBuffer));
    RunFields(3);
    ASSERT_THAT(Files(), ElementsAre("effct003.dvx")) << "the saves still wait";
    Shutdown();
    os::iosDrvRemove(driver, true);
    // The stop makes the copy that it cut off again, and the drive still holds the source.
    ExpectError("The copy of DVx effect 3 to 4 failed");
    Boot();
    RunFields(10);

    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct010.dvx", "effct011.dvx",
                                                       "effct120.dvx"));
    EXPECT_EQ(NameOf(10), "Waited");
    EXPECT_EQ(NameOf(11), "Waited");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct011.dvx").data() + 58, "Waited");
}

// File requests that wait for their turn when the frame goes down are carried out before it goes, in their
// turn and before the saves asked for after them. The one that the stop cut off is made again; when it
// fails, as on a drive that holds the file, every panel hears it, and the error log says it.
TEST_F(DVxCommonTest, AStopCarriesOutTheFileRequestsThatWaitAndTellsWhatFailed)
{
    for (const auto& [effect, name] : std::map<std::uint8_t, std::string>{
             {3, "Three"}, {5, "Five"}, {6, "Six"}, {7, "Seven"}, {8, "Eight"}}) {
        SaveAs(effect, name);
    }
    StuckFile stuck;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuck, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{4});
    panel->Set(At(Kw::DeleteDVxEffect), std::uint8_t{5});
    panel->Set(At(Kw::SwapDVxEffects), std::uint8_t{6}, std::uint8_t{7});
    panel->Set(At(Kw::MoveDVxEffect), std::uint8_t{8}, std::uint8_t{9});
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{6}, std::uint8_t{10});
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Waited");
    panel->Set(At(Kw::SaveDVxEffect), std::uint8_t{11});
    RunFields(3);
    ASSERT_FALSE(FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->FileWorkIdle()) << "the requests still wait";
    panel->Forget();
    Shutdown();
    os::iosDrvRemove(driver, true);
    ExpectError("The copy of DVx effect 3 to 4 failed");
    std::vector<std::string> told;
    for (const test::Message& message : panel->Heard()) {
        const std::string text(message.value.begin(), message.value.end());
        if (text.find("Request failed") != std::string::npos) {
            told.push_back(text);
        }
    }
    ASSERT_EQ(told.size(), 1U) << "the panels hear the failure before the frame goes";
    EXPECT_THAT(told.front(), testing::HasSubstr("The copy of DVx effect 3 to 4 was not done"));
    Boot();
    RunFields(10);

    EXPECT_THAT(Files(), testing::UnorderedElementsAre("effct003.dvx", "effct006.dvx", "effct007.dvx",
                                                       "effct009.dvx", "effct010.dvx", "effct011.dvx"));
    const std::map<std::uint8_t, std::string> names{{3, "Three"}, {6, "Seven"},  {7, "Six"},
                                                    {9, "Eight"}, {10, "Seven"}, {11, "Waited"}};
    for (const auto& [effect, name] : names) {
        EXPECT_EQ(NameOf(effect), name) << "effect " << static_cast<int>(effect);
    }
    EXPECT_EQ(HasFile(4), 0);
    EXPECT_EQ(HasFile(5), 0);
}

// A request that failed and was told before the stop came, its task still waiting for the lock, is over: the
// stop neither makes it again nor tells it a second time.
TEST_F(DVxCommonTest, ARequestThatFailedJustBeforeAStopIsToldOnceAndNotMadeAgain)
{
    SaveAs(3, "Three");
    SlowFile slow;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, SlowFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&slow, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    panel->Forget();
    panel->Set(At(Kw::CopyDVxEffect), std::uint8_t{3}, std::uint8_t{4});
    RunFields(1);
    // One task holds the lock while the copy fails; another, less urgent than the file task, asks for it
    // meanwhile and so takes it as soon as the copy's dialog gives it up: the file task then waits for it
    // after its report.
    os::taskSpawn("tHolder", 50, 0, 0, [] { Locked([] { os::taskDelay(10); }); });
    os::taskSpawn("tNext", 120, 0, 0, [] {
        os::taskDelay(6);
        Locked([] { os::taskDelay(1000); });
    });
    RunFields(20);
    const std::string failed = "The copy of DVx effect 3 to 4 failed";
    const auto logged = [&failed](const std::vector<std::string>& entries) {
        return std::ranges::count_if(
            entries, [&failed](const std::string& entry) { return entry.find(failed) != std::string::npos; });
    };
    ASSERT_EQ(logged(TakeErrors()), 1) << "the copy failed before the stop";
    ASSERT_FALSE(FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->FileWorkIdle()) << "its task still waits";
    Shutdown();
    os::iosDrvRemove(driver, true);
    EXPECT_EQ(logged(TakeErrors()), 0) << "the stop made it again";
    // The panels hear the dialog that the lock held back as the frame goes, once.
    const auto told = std::ranges::count_if(panel->Heard(), [](const test::Message& message) {
        const std::string text(message.value.begin(), message.value.end());
        return text.find("The copy of DVx effect 3 to 4 was not done") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
    Boot();
    RunFields(10);
    EXPECT_THAT(Files(), ElementsAre("effct003.dvx"));
    EXPECT_EQ(HasFile(4), 0);
}

// A stop that cuts a swap off once its files are swapped and before its records are takes it as done: the
// request that waited behind it deletes the file that the swap brought. A folder that no swap can leave, a
// file under the swap's temporary name beside both effects' files, is left to the next start, and the
// request that waited on the same effects is refused: the panels hear it.
TEST_F(DVxCommonTest, AStopEndsTheSwapItCutOffFromWhatTheFolderShows)
{
    struct Case
    {
        const char* what;
        bool stray;  // a file under the temporary name
        std::vector<std::string> files;
        std::map<std::uint8_t, std::string> names;
    };
    const Case cases[] = {
        {"the renames made", false, {"effct005.dvx"}, {{5, "Three"}}},
        {"a stray file", true, {"effct003.dvx", "effct005.dvx", "s003005.tmp"}, {{3, "Five"}, {5, "Three"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Files()) {
            os::remove((kFolder + name).c_str());
        }
        Locked([] { FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})->LoadAllDVxEffects(true, false); });
        SaveAs(3, "Three");
        SaveAs(5, "Five");
        panel->Forget();
        Locked([&] {
            DriveStore(Kw::SwapDVxEffects, Bytes{3, 5});
            // The swap's renames go through; its records wait for the lock that this task holds.
            for (int tick = 0; tick < 100 && ReadGzipped(kFolder + "effct003.dvx").substr(58, 4) != "Five";
                 ++tick) {
                os::taskDelay(1);
            }
            ASSERT_EQ(ReadGzipped(kFolder + "effct003.dvx").substr(58, 4), "Five");
            DriveStore(Kw::DeleteDVxEffect, Bytes{3});
            if (c.stray) {
                WriteFile(kFolder + "s003005.tmp", "stray");
            }
            Shutdown();
        });
        std::vector<std::string> refused;
        for (const test::Message& message : panel->Heard()) {
            const std::string text(message.value.begin(), message.value.end());
            if (text.find("Request refused") != std::string::npos) {
                refused.push_back(text);
            }
        }
        if (c.stray) {
            ExpectError("The swap of DVx effects 3 and 5 was cut off by the stop");
            ExpectError("The delete of DVx effect 3 was refused");
            ASSERT_EQ(refused.size(), 1U);
            EXPECT_THAT(refused.front(), testing::HasSubstr("The delete of DVx effect 3 was not done"));
        } else {
            EXPECT_THAT(refused, IsEmpty());
        }
        Boot();
        RunFields(10);
        EXPECT_THAT(Files(), testing::UnorderedElementsAreArray(c.files));
        for (const auto& [effect, name] : c.names) {
            EXPECT_EQ(NameOf(effect), name) << "effect " << static_cast<int>(effect);
        }
    }
}

// A stop that cuts off a reload while it writes the headers that wait for the folder writes the one it was in
// the middle of.
TEST_F(DVxCommonTest, AStopInTheMiddleOfTheHeadersOfAReloadWritesThemAll)
{
    SaveAs(1, "One");
    SaveAs(3, "Three");
    // Gone behind the store's back: the header task holds the folder while the drive holds effect 1's file.
    os::remove((kFolder + "effct001.dvx").c_str());
    StuckFile stuckOne;
    StuckFile stuckThree;
    const int driver =
        os::iosDrvInstall(nullptr, nullptr, StuckFile::Open, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(os::iosDevAdd(&stuckOne, (kFolder + "effct001.dvx").c_str(), driver), os::OK);
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{1}, "Held");
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{3}, "Renamed");
    panel->Event(At(Kw::ReloadAllDVxEffects));
    // The reload takes the folder from the header task, and effect 3's drive holds it there.
    ASSERT_EQ(os::iosDevAdd(&stuckThree, (kFolder + "effct003.dvx").c_str(), driver), os::OK);
    RunFields(StuckFile::kTicks + 50);
    os::iosDrvRemove(driver, true);
    Shutdown();
    Boot();
    RunFields(10);
    EXPECT_EQ(NameOf(3), "Renamed");
    EXPECT_STREQ(ReadGzipped(kFolder + "effct003.dvx").data() + 58, "Renamed");
}

// A stop that cuts a move off with the file at its destination and the records not yet changed writes no
// header from those records: the moved file keeps its own.
TEST_F(DVxCommonTest, AStopThatCutsAFileOperationOffWritesNoHeaderOfItsEffects)
{
    SaveAs(7, "Seven");
    SaveAs(8, "Eight");
    Locked([&] {
        DriveStore(Kw::MoveDVxEffect, Bytes{7, 8});
        for (int tick = 0; tick < 100 && os::fileExists((kFolder + "effct007.dvx").c_str()); ++tick) {
            os::taskDelay(1);
        }
        ASSERT_FALSE(os::fileExists((kFolder + "effct007.dvx").c_str()));
        DriveStore(Kw::DVxEffectIdent, Bytes{8, 7, 'R', 'e', 'n', 'a', 'm', 'e', 'd'});
        Shutdown();
    });
    Boot();
    RunFields(10);
    EXPECT_THAT(Files(), ElementsAre("effct008.dvx"));
    EXPECT_EQ(NameOf(8), "Seven");
}

// A header that the drive refuses, as a full one does, leaves the effect as its file holds it: the panels
// hear the name and the playback mode that the next start finds.
TEST_F(DVxCommonTest, AHeaderThatTheDriveRefusesLeavesTheEffectAsItsFileHoldsIt)
{
    SaveAs(3, "Three");
    const std::string before = ReadFile(kFolder + "effct003.dvx");
    // No room for the rewritten file beside the old one.
    constexpr std::int64_t kLarge = std::int64_t{1} << 40;
    ASSERT_EQ(os::driveQuotaSet("/appdisk", kLarge), os::OK);
    os::DriveSpace space;
    ASSERT_EQ(os::driveSpace("/appdisk", space), os::OK);
    ASSERT_EQ(os::driveQuotaSet("/appdisk", kLarge - space.freeBytes + 10), os::OK);
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{3}, "Renamed");
    panel->Set(At(Kw::PlaybackMode), std::uint8_t{3}, std::uint8_t{2});
    RunFields(10);
    ASSERT_EQ(os::driveQuotaSet("/appdisk", -1), os::OK);
    EXPECT_EQ(ReadFile(kFolder + "effct003.dvx"), before);
    EXPECT_EQ(NameOf(3), "Three");
    EXPECT_EQ(panel->Read<Bytes>(At(Kw::PlaybackMode), std::uint8_t{3}), (Bytes{3, 0}));

    // With room again the name goes into the file.
    panel->Set(At(Kw::DVxEffectIdent), std::uint8_t{3}, "Renamed");
    RunFields(5);
    EXPECT_STREQ(ReadGzipped(kFolder + "effct003.dvx").data() + 58, "Renamed");
    EXPECT_EQ(NameOf(3), "Renamed");
}

TEST_F(DVxCommonTest, TheDirectoryListSendsOneEffectPerPassWithFilesOnly)
{
    SaveAs(2, "Two");
    SaveAs(11, "Eleven");
    RunFields(130);
    panel->Forget();
    panel->Event(At(Kw::InitDirectoryList), std::uint8_t{1});
    RunFields(5);
    const std::vector<test::Message> heard = panel->Heard(At(Kw::GetDVxEffectInfo));
    ASSERT_EQ(heard.size(), 2u);
    const Bytes one = heard[0].As<Bytes>();
    const Bytes two = heard[1].As<Bytes>();
    ASSERT_EQ(one.size(), 163u);
    ASSERT_EQ(two.size(), 163u);
    EXPECT_EQ(one[0], 2);
    EXPECT_EQ(one[161], 1) << "more to come";
    EXPECT_EQ(two[0], 11);
    EXPECT_EQ(two[161], 0);
}

// Counts from damaged files add up to no more than the largest count, never round to free room at the start
// of the frame memory where the frames of the effects behind them would be written.
TEST_F(DVxCommonTest, FrameCountsOfDamagedFilesNeverAddUpToFreeRoom)
{
    SaveAs(3, "Huge");
    SaveAs(5, "Behind");
    SetFrameCount(3, 0, 0xFFFFFFF0);
    SetFrameCount(5, 0, 0x20);
    panel->Event(At(Kw::ReloadAllDVxEffects));
    RunFields(6);
    Locked([] {
        const CDVxCommon* store = FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetNumFrames(3, 0), 0xFFFFFFF0);
        EXPECT_EQ(store->GetStartFrameAbsolute(3, 0), 3u);
        EXPECT_EQ(store->GetStartFrameAbsolute(6, 0), UINT32_MAX);
        EXPECT_EQ(store->GetNumFramesOfChannel(0), UINT32_MAX);
        EXPECT_EQ(store->GetNumFramesOfChannel(1), kDVxRecords) << "one frame each on the other channels";
    });
}

// On the real clock, where copying a file takes time: an effect with every frame of every line, in bytes
// that hardly pack, has its header rewritten by a name, a playback mode and a protection, and is loaded again
// with all the others, while the periodic task fires its field event in every field.
class DVxRealClockTest : public test::FrameTest
{
protected:
    DVxRealClockTest()
    {
        m_config.clock = os::ClockMode::Real;
        m_config.address = test::FrameProcess::UniqueAddress();
    }

    static std::string LargeEffect()
    {
        constexpr std::string_view kTextHeader{"device:JX48\r\nDVXEFFECT_MF\r\nBIN_DVX\r\nVersion 1.0\r\n\0",
                                               50};
        std::string file(kTextHeader);
        const auto append = [&file](const auto& record) {
            file.append(reinterpret_cast<const char*>(&record), sizeof(record));
        };
        constexpr std::uint32_t kFrames = kDVxFramesPerChannel;
        append(Le<std::uint32_t>{static_cast<std::uint32_t>(
            sizeof(_TDVxFileEffectHeader) +
            kDVxChannels * (sizeof(_TDVxFileLineHeader) + kFrames * sizeof(_TDVxFrame)))});
        _TDVxFileEffectHeader effect{};
        std::memcpy(effect.effectName.data(), "Large", 5);
        append(effect);
        for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
            _TDVxFileLineHeader line{};
            line.archGroup = c < kDVxArchChannels ? static_cast<std::uint8_t>(1U << c) : 0;
            line.archInput = 2;
            line.archOutput = 1;
            line.numFrames = kFrames;
            append(line);
        }
        std::mt19937 random(7);
        const std::size_t frameBytes = std::size_t{kDVxChannels} * kFrames * sizeof(_TDVxFrame);
        for (std::size_t i = 0; i < frameBytes; i += sizeof(std::uint32_t)) {
            const std::uint32_t word = random();
            file.append(reinterpret_cast<const char*>(&word), sizeof(word));
        }
        return file;
    }

    static CDVxCommon& Store() { return *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo}); }

    static void Drive(Kw keyword, const Bytes& value)
    {
        Locked([&] {
            CVideoObjectMsg msg;
            msg.tCdCo = {kDVxCd, kDVxCommonCo};
            msg.keyword = static_cast<std::uint8_t>(keyword);
            msg.argumentClass = AC_ABSOLUTE;
            msg.bfd.actuate = true;
            msg.bfd.drive = true;
            msg.data = ByteSpan(value);
            Store().ParseMessage(msg);
        });
    }
};

// Counts the field events, and tells each field that passed without one as the frame's or the host's. The
// frame took what the host's clock showed less what the host kept it from a processor. A field is lost
// after an event that came late in its field or in the wait for the next, so the judgement looks at the two
// stretches between the last three events: with nothing lost by the frame they come to one field each of
// the frame's own time, and every field more is one that the frame held up.
class FieldWatch
{
public:
    void Start()
    {
        test::FrameTest::Locked([this] { Listen<&FieldWatch::OnField>(SystemEvent::FieldTick, this); });
    }
    void Stop()
    {
        test::FrameTest::Locked(
            [this] { StopListening<&FieldWatch::OnField>(SystemEvent::FieldTick, this); });
    }

    std::uint32_t Fields() const { return m_fields; }
    std::uint32_t LostByFrame() const { return m_lostByFrame; }
    std::uint32_t LostToHost() const { return m_lostToHost; }
    // One line for each run of fields without their event.
    const std::string& Losses() const { return m_losses; }

private:
    struct Moment
    {
        std::uint32_t tick = 0;
        std::int64_t hostMicroseconds = 0;
        std::uint64_t heldUpMicroseconds = 0;
        std::uint32_t lostByFrame = 0;  // in the stretch that ends here
    };

    void OnField()
    {
        Moment now{os::tickGet(), HostMicroseconds(), os::sysUSecHostHeldUp()};
        if (m_fields++ > 0 && now.tick - m_last.tick > 1) {
            const std::uint32_t lost = now.tick - m_last.tick - 1;
            const bool two = m_fields > 2;
            const Moment& from = two ? m_before : m_last;
            const std::int64_t passed = now.hostMicroseconds - from.hostMicroseconds;
            const auto heldUp = static_cast<std::int64_t>(now.heldUpMicroseconds - from.heldUpMicroseconds);
            const std::int64_t period = 1'000'000 / os::sysClkRateGet();
            const std::int64_t fieldsOfTheFrame = (passed - heldUp + period / 2) / period;
            const std::int64_t owed = two ? 2 + m_last.lostByFrame : 1;
            now.lostByFrame =
                static_cast<std::uint32_t>(std::clamp<std::int64_t>(fieldsOfTheFrame - owed, 0, lost));
            m_lostByFrame += now.lostByFrame;
            m_lostToHost += lost - now.lostByFrame;
            m_losses +=
                os::format("after tick %u: %u fields lost; since the event before, %.1f ms passed and "
                           "the host held up %.1f ms; %u lost by the frame\n",
                           m_last.tick, lost, passed / 1e3, heldUp / 1e3, now.lostByFrame);
        }
        m_before = m_last;
        m_last = now;
    }

    static std::int64_t HostMicroseconds()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::uint32_t m_fields = 0;
    std::uint32_t m_lostByFrame = 0;
    std::uint32_t m_lostToHost = 0;
    std::string m_losses;
    Moment m_before;
    Moment m_last;
};

// The watch itself: a lock held across fields of the frame's own time costs those fields, and they are the
// frame's, however busy the host is meanwhile.
TEST_F(DVxRealClockTest, FieldsThatAHolderOfTheLockKeepsAreTheFramesLoss)
{
    FieldWatch watch;
    watch.Start();
    RunFields(3);
    Locked([] {
        const auto frameMicroseconds = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count() -
                   static_cast<std::int64_t>(os::sysUSecHostHeldUp());
        };
        const std::int64_t until = frameMicroseconds() + 6 * 1'000'000 / os::sysClkRateGet();
        while (frameMicroseconds() < until) {
            os::sysUSecDelay(100);
        }
    });
    RunFields(3);
    watch.Stop();
    EXPECT_GE(watch.LostByFrame(), 4U) << watch.Losses();
}

TEST_F(DVxRealClockTest, EveryFieldRunsWhileTheHeadersOfALargeEffectAreRewrittenAndTheEffectsLoad)
{
    WriteGzipped(kFolder + "effct007.dvx", LargeEffect());
    Locked([] { Store().DriveEnvirAndAppli(); });
    ASSERT_TRUE(RunUntil([] { return Store().TasksIdle() && Store().Effect(7).HasFile(); }));

    FieldWatch watch;
    watch.Start();
    const std::uint32_t from = os::tickGet();
    Drive(Kw::DVxEffectIdent, Bytes{7, 7, 'R', 'e', 'n', 'a', 'm', 'e', 'd'});
    RunFields(2);
    Drive(Kw::PlaybackMode, Bytes{7, 2});
    RunFields(2);
    Drive(Kw::DeleteProtect, Bytes{7, 1});
    RunFields(2);
    Locked([] { Store().DriveEnvirAndAppli(); });
    ASSERT_TRUE(RunUntil([] { return Store().TasksIdle(); }));
    RunSeconds(3);
    watch.Stop();
    const std::uint32_t fields = os::tickGet() - from;

    // A host that takes the processor from the frame for a field or more costs fields that no frame keeps.
    EXPECT_EQ(watch.LostByFrame(), 0U) << "fields passed without their field event\n" << watch.Losses();
    EXPECT_GE(watch.Fields() + watch.LostToHost() + 2, fields) << watch.Losses();
    const std::string written = ReadGzipped(kFolder + "effct007.dvx");
    ASSERT_GT(written.size(), 54U + 80U);
    EXPECT_STREQ(written.data() + 58, "Renamed");
    EXPECT_EQ(written[54 + 76 + 2], 1 | 2 << 1) << "protected, and played in mode 2";
    EXPECT_EQ(written.size(), LargeEffect().size()) << "every frame is still there";
}

}  // namespace
}  // namespace mixer
