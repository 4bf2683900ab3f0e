// Taking down a frame whose every area is at work, while the tasks switch wherever a loaded machine could
// switch them: every task of the application ends before the first object goes, and nothing is written
// after the stop. Run under the address sanitizer, a task that outlived what it touches is reported.
//
// FRAME_SHUTDOWN_ROUNDS (default 3) and FRAME_SHUTDOWN_SEED (default 1, or "random") make longer or other
// runs; a failure names the seed of its round.
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/firmware/device_file.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/startup/entry.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "mixer/video/tally/tally_keywords.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/lifecycle.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string_view>

namespace mixer {
namespace {

using test::I16;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr Target kBrightness{1, kBusCorrectionCo, CorrKeyword::Brightness};
constexpr Target kTallyPort{kTallyCd, 1, TallyKeyword::ControllerPort};
// ME1's transform master and its first channel: defaults for the channel, then a store of effect 5.
constexpr Target kChannelDefaults{1, 0xA1, 0x10};
constexpr Target kStoreEffect{1, 0xA0, 0x10};
constexpr int kNoMemory = 255;
// The recorder's first channel: its tape motion, where 17 records and 0 stops.
constexpr Target kRecord{kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::Tmc};
// ME1's effect 5 as the file server names it, a free effect beside it, and where the drive keeps them; the
// archive of ME1's registers.
constexpr const char* kEffectFive = "/TE_EFF1/eff005.qte";
constexpr const char* kEffectSix = "/TE_EFF1/eff006.qte";
constexpr const char* kStoredEffectFive = "/flash3/TE_EFF1/eff005.qte";
constexpr const char* kStoredEffectSix = "/flash3/TE_EFF1/eff006.qte";
constexpr const char* kMe1Registers = "/appfiles/tmem_me1";
constexpr std::size_t kTftpBlock = 512;

int FromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::multiset<std::string> TaskNames()
{
    std::array<os::TASK_ID, 256> ids{};
    const int count = os::taskIdListGet(ids.data(), static_cast<int>(ids.size()));
    std::multiset<std::string> names;
    for (const os::TASK_ID id : std::span(ids).first(static_cast<std::size_t>(count))) {
        names.insert(os::taskName(id));
    }
    return names;
}

// Every file under the root with its size and the time of its last change.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>
Files(const std::string& root)
{
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        }
    }
    return files;
}

class ShutdownTest : public test::UnbootedFrameTest
{
protected:
    // Starts work in every area that has tasks of its own, and leaves it unfinished.
    void MakeBusy()
    {
        framework = std::make_unique<test::FrameworkPeer>();
        framework->Connect();
        panel->Set(kTallyPort, 2);
        ASSERT_NE(framework->AwaitSession("/tally/tq5162"), nullptr) << "a session on its line";

        // Two registers for an auto recall that is still running when the frame goes down. The one of the
        // last round comes back with the state, and a playing memory stores nothing.
        panel->Set({kMe1Memo, MemoKeyword::Operation}, OP_MODE_STOP);
        RunFields(2);
        for (const auto& [reg, value] : {std::pair{5, 0}, std::pair{6, 1000}}) {
            panel->Set(kBrightness, EColCorrBus::PGM, I16(value));
            RunFields(2);
            panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, reg, 0xFE, 0xFF);
            RunFields(2);
        }
        panel->Set({kMe1Memo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 5);
        panel->Set({kMe1Memo, MemoKeyword::AutoTime}, std::uint16_t{250});
        RunFields(2);
        panel->Set({kMe1Memo, MemoKeyword::Operation}, OP_MODE_AUTO);

        panel->Set({kAtlEditorAddress, AtlEditorKeyword::AtlEditStart}, kNoMemory, kNoMemory, kNoMemory);

        panel->Set(kChannelDefaults, 1);
        panel->Set(kStoreEffect, 5);

        Locked([] {
            if (auto* store = FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo})) {
                store->DriveEnvirAndAppli();
            }
        });
        RunFields(3);
    }

    // Records a clip of the recorder's first channel, fetches it, and readies the recorder for a put of it.
    void RecordAClip(test::TftpPeer& peer, std::string& clip)
    {
        constexpr Target kReadClip{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::PixTransferReadClip};
        constexpr Target kWriteClip{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::PixTransferWriteClip};
        panel->Set(kRecord, std::uint8_t{17});
        RunFields(12);
        panel->Set(kRecord, std::uint8_t{0});
        RunFields(4);
        panel->Set(kReadClip, test::U16(1));
        clip = peer.Get("/pix/ramrec").value_or("");
        ASSERT_GT(clip.size(), 2 * kTftpBlock) << "the file takes blocks after the first";
        const std::size_t at = clip.find("numframes=");
        ASSERT_NE(at, std::string::npos);
        std::array<char, 32> name{'P', 'u', 't'};
        panel->Set(kWriteClip, name, test::U16(std::atoi(clip.c_str() + at + 10)));
        RunFields(4);
    }

    // The rest of a put that is in flight comes while the video lock is held, so that its last block waits
    // for the lock inside the driver; then the frame's own stop comes, from a task more urgent than the file
    // server's, and the lock is let go only once the stop proper is under way.
    void StopWhileTheLastBlockWaitsForTheLock(const test::TftpPeer::Flight& put, bool& answering,
                                              std::uint64_t seed)
    {
        // As the frame's own stop, and longer than the stop's farewell.
        constexpr int kStopPriority = 50;
        constexpr int kHeldFields = 150;
        const os::SEM_ID stopped = os::semBCreate(os::SEM_Q_FIFO, os::SEM_EMPTY);
        {
            const VideoLock lock;
            answering = true;
            RunSeconds(2);
            EXPECT_FALSE(put.complete || put.failed) << "the last block waits for the lock";
            os::taskSwitchStressSet(seed, 1 + static_cast<int>(seed % 3));
            os::taskSpawn("tStop", kStopPriority, 0, 0, [this, stopped] {
                Shutdown();
                os::semGive(stopped);
            });
            RunFields(kHeldFields);
        }
        os::semTake(stopped, os::WAIT_FOREVER);
        os::taskSwitchStressSet(0, 0);
        os::semDelete(stopped);
        RunSeconds(10);
    }

    std::unique_ptr<test::FrameworkPeer> framework;
};

// The seed of the first round.
std::uint64_t FirstSeed()
{
    const char* seedText = std::getenv("FRAME_SHUTDOWN_SEED");
    return seedText != nullptr && std::string_view(seedText) == "random"
               ? std::random_device()()
               : static_cast<std::uint64_t>(FromEnvironment("FRAME_SHUTDOWN_SEED", 1));
}

TEST_F(ShutdownTest, ABusyFrameStopsEveryTaskBeforeItsObjectsWhereverTheTasksSwitch)
{
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    const auto platformTasks = TaskNames();
    AllowError("mEffectNumHist");

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        // The work begins under the same kind of switches as the stop.
        os::taskSwitchStressSet(seed * 7, 1 + static_cast<int>(seed % 5));
        MakeBusy();
        EXPECT_THAT(TaskNames(), testing::IsSupersetOf({"tRseSess", "tAtlEditor", "tRamRecFeedback",
                                                        "tDVxFeedback", "tTEFlash"}));

        // Now and then, or at every chance.
        os::taskSwitchStressSet(seed, 1 + static_cast<int>(seed % 3));
        Shutdown();
        os::taskSwitchStressSet(0, 0);

        EXPECT_THAT(RunningApplicationTasks(), testing::IsEmpty());
        framework.reset();
        EXPECT_EQ(TaskNames(), platformTasks) << "a task outlives the application";

        const auto files = Files(Root());
        RunSeconds(2);
        EXPECT_EQ(Files(Root()), files) << "written after the stop";
    }
}

// A stop that comes while the recorder records, or while a panel keeps sending commands into every busy area
// until the frame has gone, from a task more urgent than the frame's own: no command and no field reaches an
// object that the stop has deleted.
TEST_F(ShutdownTest, AStopWhileTheRecorderRecordsAndAPanelKeepsSendingReachesNothingThatHasGone)
{
    constexpr int kStopPriority = 50;
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    AllowError("mEffectNumHist");
    AllowError("store refused");  // into the memory that plays

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        MakeBusy();
        panel->Set(kRecord, std::uint8_t{17});
        RunFields(5);

        const os::SEM_ID stopped = os::semBCreate(os::SEM_Q_FIFO, os::SEM_EMPTY);
        os::taskSwitchStressSet(seed, 1 + static_cast<int>(seed % 3));
        os::taskSpawn("tStop", kStopPriority, 0, 0, [this, stopped] {
            Shutdown();
            os::semGive(stopped);
        });
        for (int field = 0; os::semTake(stopped, os::NO_WAIT) != os::OK; ++field) {
            panel->Set(kBrightness, EColCorrBus::PGM, I16(field % 1000));
            panel->Set({kMe1Memo, MemoKeyword::Operation}, field % 2 == 0 ? OP_MODE_AUTO : OP_MODE_STOP);
            panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 7, 0xFE, 0xFF);
            panel->Set(kRecord, static_cast<std::uint8_t>(field % 3 == 0 ? 0 : 17));
            panel->Set(kStoreEffect, 5 + field % 2);
            panel->Set({kAtlEditorAddress, AtlEditorKeyword::AtlEditStart}, kNoMemory, kNoMemory, kNoMemory);
            RunFields(1);
        }
        os::taskSwitchStressSet(0, 0);
        os::semDelete(stopped);
        EXPECT_THAT(RunningApplicationTasks(), testing::IsEmpty());
        framework.reset();
        RunSeconds(2);
    }
}

// The shell can take the application down itself; a stop that comes meanwhile stops the shell first, as the
// frame's own stop does. The stop waits until the shell has finished with the application, rather than cut
// it off in the middle of deleting the objects, and then finds nothing left to take down.
TEST_F(ShutdownTest, AStopThatComesWhileTheShellTakesTheApplicationDownWaitsForIt)
{
    // As the shell's and the frame's stop; the test's stop also comes from a task more urgent than the shell.
    constexpr int kShellPriority = 50;
    constexpr int kFarewellFields = 150;
    AllowError("mEffectNumHist");
    for (const int stopPriority : {kShellPriority, kShellPriority - 10}) {
        SCOPED_TRACE(stopPriority);
        Boot();
        MakeBusy();
        const os::SEM_ID stopped = os::semBCreate(os::SEM_Q_FIFO, os::SEM_EMPTY);
        os::TASK_ID shell = os::ERROR;
        {
            // The shell's take-down waits for the lock once the application's tasks have stopped.
            const VideoLock lock;
            shell = os::taskSpawn("tShell", kShellPriority, 0, 0, [] { DestroyMixer(); });
            RunFields(kFarewellFields);
            ASSERT_THAT(RunningApplicationTasks(), testing::IsEmpty());
            ASSERT_EQ(os::taskIdVerify(shell), os::OK) << "the shell is under way";
            os::taskSpawn("tStop", stopPriority, 0, 0, [shell, stopped] {
                os::taskDelete(shell);
                DestroyMixer();
                os::semGive(stopped);
            });
            RunFields(5);
        }
        os::semTake(stopped, os::WAIT_FOREVER);
        os::semDelete(stopped);
        EXPECT_EQ(os::taskIdVerify(shell), os::ERROR);
        EXPECT_EQ(CDataBase::FindInstance(), nullptr) << "the objects went";
        framework.reset();
        Shutdown();
        // A start after it finds no application left standing.
        Boot();
        EXPECT_NE(CDataBase::FindInstance(), nullptr);
        Shutdown();
    }
}

// The file server's transfers are the platform's tasks, not the application's. A get of a register archive
// and a put of an effect that a slow peer keeps in flight while the frame goes down end with the
// application's tasks: neither reaches an object that has gone, the put brings nothing in, and the peer
// hears of both that they ended.
TEST_F(ShutdownTest, TransfersInFlightEndWhenTheApplicationStops)
{
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    // The first block at once, the others only once the application's tasks have stopped.
    const test::TftpPeer::Answers slow = [](std::size_t blocks) {
        return blocks == 0 || RunningApplicationTasks().empty();
    };
    AllowError("mEffectNumHist");

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        panel->Set({kMe1Memo, MemoKeyword::Operation}, OP_MODE_STOP);
        RunFields(2);
        panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 5, 0xFE, 0xFF);
        panel->Set(kChannelDefaults, 1);
        panel->Set(kStoreEffect, 5);
        RunSeconds(2);
        ASSERT_TRUE(os::fileExists(kStoredEffectFive));
        ASSERT_FALSE(os::fileExists(kStoredEffectSix));

        test::TftpPeer peer;
        const std::optional<std::string> effect = peer.Get(kEffectFive);
        const std::optional<std::string> registers = peer.Get(kMe1Registers);
        ASSERT_TRUE(effect.has_value() && registers.has_value());
        ASSERT_GT(effect->size(), 2 * kTftpBlock) << "the file takes blocks after the first";
        ASSERT_GT(registers->size(), 2 * kTftpBlock);
        const test::TftpPeer::Flight& get = peer.BeginGet(kMe1Registers, slow);
        const test::TftpPeer::Flight& put = peer.BeginPut(kEffectSix, *effect, slow);
        RunFields(5);
        ASSERT_FALSE(get.complete || get.failed || put.complete || put.failed) << "both are in flight";

        os::taskSwitchStressSet(seed, 1 + static_cast<int>(seed % 3));
        Shutdown();
        os::taskSwitchStressSet(0, 0);
        const auto files = Files(Root());
        RunSeconds(10);

        for (const auto* flight : {&get, &put}) {
            const char* what = flight == &get ? "get" : "put";
            EXPECT_FALSE(flight->complete) << what;
            EXPECT_TRUE(flight->failed) << what;
            EXPECT_THAT(flight->errorText, testing::HasSubstr("going down"))
                << what << ": the peer hears why";
        }
        EXPECT_LT(get.contents.size(), registers->size());
        EXPECT_FALSE(os::fileExists(kStoredEffectSix)) << "the put brought nothing in";
        EXPECT_EQ(Files(Root()), files) << "written after the stop";
    }
}

// The frame's own stop runs in a task more urgent than the file server's, so it can come while a block of a
// put is being applied inside a driver call that waits. The stop waits for that call: the transfer is not
// freed under it, and it reaches no object that the stop deletes.
TEST_F(ShutdownTest, AStopWaitsForABlockThatADriverCallIsApplying)
{
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    AllowError("mEffectNumHist");

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        panel->Set(kChannelDefaults, 1);
        panel->Set(kStoreEffect, 5);
        RunSeconds(2);
        test::TftpPeer peer;
        const std::optional<std::string> effect = peer.Get(kEffectFive);
        ASSERT_TRUE(effect.has_value());
        bool answering = false;
        const test::TftpPeer::Flight& put = peer.BeginPut(
            kEffectSix, *effect, [&answering](std::size_t blocks) { return blocks == 0 || answering; });
        RunFields(5);
        ASSERT_FALSE(put.complete || put.failed) << "in flight";

        StopWhileTheLastBlockWaitsForTheLock(put, answering, seed);
        EXPECT_TRUE(put.complete) << "the block that the driver was applying lands, before the objects go: "
                                  << put.errorText;
    }
}

// The recorder's pictures are served from a folder of the board, which outlives the application: a get or a
// put of a clip that a slow peer keeps in flight while the frame goes down ends with the application's tasks,
// reaches no recorder that has gone, and the peer hears why.
TEST_F(ShutdownTest, PictureTransfersInFlightReachNoRecorderThatHasGone)
{
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    const test::TftpPeer::Answers slow = [](std::size_t blocks) {
        return blocks == 0 || RunningApplicationTasks().empty();
    };
    AllowError("mEffectNumHist");

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        test::TftpPeer peer;
        std::string clip;
        ASSERT_NO_FATAL_FAILURE(RecordAClip(peer, clip));

        // The recorder serves one transfer at a time: a get in one round, a put in the next.
        const bool getting = round % 2 == 0;
        const test::TftpPeer::Flight& flight =
            getting ? peer.BeginGet("/pix/ramrec", slow) : peer.BeginPut("/pix/ramrec", clip, slow);
        RunFields(5);
        ASSERT_FALSE(flight.complete || flight.failed) << (getting ? "get" : "put") << " in flight";

        os::taskSwitchStressSet(seed, 1 + static_cast<int>(seed % 3));
        Shutdown();
        os::taskSwitchStressSet(0, 0);
        RunSeconds(10);
        EXPECT_FALSE(flight.complete) << (getting ? "get" : "put");
        EXPECT_THAT(flight.errorText, testing::HasSubstr("going down")) << "the peer hears why";
    }
}

// The same for a picture: the last block of a clip's put, whose end waits for the video lock in the
// recorder, is applied before the recorder goes.
TEST_F(ShutdownTest, AStopWaitsForAPictureBlockThatTheRecorderIsApplying)
{
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    AllowError("mEffectNumHist");

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        test::TftpPeer peer;
        std::string clip;
        ASSERT_NO_FATAL_FAILURE(RecordAClip(peer, clip));
        bool answering = false;
        const test::TftpPeer::Flight& put = peer.BeginPut(
            "/pix/ramrec", clip, [&answering](std::size_t blocks) { return blocks == 0 || answering; });
        RunFields(5);
        ASSERT_FALSE(put.complete || put.failed) << "in flight";

        StopWhileTheLastBlockWaitsForTheLock(put, answering, seed);
        EXPECT_TRUE(put.complete) << "the block that the recorder was applying lands, before it goes: "
                                  << put.errorText;
    }
}

// The boards' firmware folder stays open through the stop, since a load that the stop cut off part-way
// could leave half a configuration in place. A load that a slow peer keeps in flight while the frame goes
// down reaches nothing that has gone when its next blocks come, configures nothing, and the peer hears
// that it ended.
TEST_F(ShutdownTest, AFirmwareLoadInFlightReachesNothingThatHasGone)
{
    const int rounds = FromEnvironment("FRAME_SHUTDOWN_ROUNDS", 3);
    const std::uint64_t firstSeed = FirstSeed();
    const test::TftpPeer::Answers slow = [](std::size_t blocks) {
        return blocks == 0 || RunningApplicationTasks().empty();
    };
    const std::string image(4 * kTftpBlock + 100, '\xA5');

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("FRAME_SHUTDOWN_SEED=" + std::to_string(seed));
        Boot();
        test::TftpPeer peer;
        const test::TftpPeer::Flight& put = peer.BeginPut("/lca/kp6182-0-0", image, slow);
        RunFields(5);
        ASSERT_FALSE(put.complete || put.failed) << "in flight";

        os::taskSwitchStressSet(seed, 1 + static_cast<int>(seed % 3));
        Shutdown();
        os::taskSwitchStressSet(0, 0);
        RunSeconds(10);
        EXPECT_FALSE(put.complete);
        EXPECT_TRUE(put.failed);
    }
}

// A put of a board's firmware that meets a load of the same device by the application waits inside its open
// until the load lets the device go. The stop waits for the load's task to end, and the firmware folder goes
// only once the open has come back; the put then ends unapplied.
TEST_F(ShutdownTest, AFirmwareOpenThatWaitsForALoadComesBackBeforeTheFolderGoes)
{
    constexpr int kStopPriority = 50;
    constexpr int kLoadFields = 200;  // longer than the stop's farewell
    const std::string image(4 * kTftpBlock, '\xA5');
    Boot();
    CDeviceFile* const device =
        CMainframeHardware::GetInstance()->GetLcaDirectory()->GetDevice("/lca/kp6182-0-0");
    ASSERT_NE(device, nullptr);
    ASSERT_NE(SpawnTask("tLoad", 200, 0, 0,
                        [device] {
                            device->Open(O_WRONLY);
                            os::taskDelay(kLoadFields);
                            device->Close();
                            os::taskDelay(os::WAIT_FOREVER);
                        }),
              os::ERROR);
    RunFields(1);
    test::TftpPeer peer;
    const test::TftpPeer::Flight& put =
        peer.BeginPut("/lca/kp6182-0-0", image, [](std::size_t) { return true; });
    RunFields(5);
    ASSERT_FALSE(put.complete || put.failed) << "the open waits for the load";

    const os::SEM_ID stopped = os::semBCreate(os::SEM_Q_FIFO, os::SEM_EMPTY);
    os::taskSpawn("tStop", kStopPriority, 0, 0, [this, stopped] {
        Shutdown();
        os::semGive(stopped);
    });
    os::semTake(stopped, os::WAIT_FOREVER);
    os::semDelete(stopped);
    RunSeconds(10);
    EXPECT_FALSE(put.complete);
    EXPECT_TRUE(put.failed);
}

// A store hands the flash file to the effects' writer task, which the stop ends with the others, and which
// cannot copy an effect out of its device while a transfer holds that: the stop writes what the writer has
// still to write, so an effect stored just before an orderly stop is there, whole, after the next start. A
// reset or a loss of power gives nobody the chance: that store is lost, and the effect before it is whole.
TEST_F(ShutdownTest, AnEffectStoredJustBeforeTheStopIsOnFlashAfterTheStartButNotAfterAReset)
{
    AllowError("mEffectNumHist");
    for (const By how : {By::Stop, By::Reset, By::PowerCycle}) {
        SCOPED_TRACE(static_cast<int>(how));
        os::remove(kStoredEffectFive);
        os::remove(kStoredEffectSix);
        Boot();
        panel->Set(kChannelDefaults, 1);
        panel->Set(kStoreEffect, 5);
        RunSeconds(2);
        ASSERT_TRUE(os::fileExists(kStoredEffectFive));
        ASSERT_FALSE(os::fileExists(kStoredEffectSix));
        const std::string stored = os::readFile(kStoredEffectFive).value_or("");
        ASSERT_GT(stored.size(), 2 * kTftpBlock);

        // A peer's get that the stop ends holds the effect device, so the writer cannot copy the effect out
        // of it before the stop; it tries again and again.
        test::TftpPeer slowPeer;
        const test::TftpPeer::Flight& get = slowPeer.BeginGet(
            kEffectFive, [](std::size_t blocks) { return blocks == 0 || RunningApplicationTasks().empty(); });
        RunFields(5);
        ASSERT_FALSE(get.complete || get.failed) << "in flight";
        panel->Set(kStoreEffect, 6);
        RunFields(10);
        ASSERT_FALSE(os::fileExists(kStoredEffectSix));
        Restart(how);

        EXPECT_EQ(os::readFile(kStoredEffectFive).value_or(""), stored) << "the effect before stays whole";
        if (how != By::Stop) {
            EXPECT_FALSE(os::fileExists(kStoredEffectSix)) << "a reset wrote what it cuts off";
            Shutdown();
            continue;
        }
        ASSERT_TRUE(os::fileExists(kStoredEffectSix)) << "the store was lost at the stop";
        EXPECT_EQ(os::readFile(kStoredEffectSix).value_or("").size(), stored.size()) << "written whole";
        RunSeconds(3);
        test::TftpPeer peer;
        const std::optional<std::string> effect = peer.Get(kEffectSix);
        ASSERT_TRUE(effect.has_value());
        EXPECT_GT(effect->size(), 2 * kTftpBlock) << "the effect loaded at the start";
        Shutdown();
    }
}

// An effect that the stop cannot write, the flash refusing it, keeps its old file whole, and the next start,
// which loads that older effect, says so in the log: no panel was there to hear the stop.
TEST_F(ShutdownTest, AnEffectThatTheStopCannotWriteIsToldByTheNextStart)
{
    AllowError("mEffectNumHist");
    Boot();
    panel->Set(kChannelDefaults, 1);
    panel->Set(kStoreEffect, 6);
    RunSeconds(2);
    const std::string before = os::readFile(kStoredEffectSix).value_or("");
    ASSERT_FALSE(before.empty());

    // A peer's get holds the effect device, so the writer keeps trying and has not reached the flash when
    // the stop comes.
    test::TftpPeer slowPeer;
    const test::TftpPeer::Flight& get = slowPeer.BeginGet(
        kEffectSix, [](std::size_t blocks) { return blocks == 0 || RunningApplicationTasks().empty(); });
    RunFields(5);
    ASSERT_FALSE(get.complete || get.failed) << "in flight";
    panel->Set(kStoreEffect, 6);
    RunFields(10);
    ASSERT_EQ(os::driveReadOnlySet("/flash3", true), os::OK);
    Shutdown();
    ASSERT_EQ(os::driveReadOnlySet("/flash3", false), os::OK);
    ExpectError("effect 6 of bank 1 could not be written to flash: Read-only file system");
    EXPECT_EQ(os::readFile(kStoredEffectSix).value_or(""), before) << "the file as it was, never cut";

    Boot();
    RunSeconds(3);
    ExpectError("effect 6 of bank 1 (/flash3/TE_EFF1/eff006.qte: Read-only file system): the last stop could "
                "not write it to flash, and it came back as it was before");
    Restart(By::Stop);
    EXPECT_THAT(TakeErrors(), testing::Not(testing::Contains(testing::HasSubstr("the last stop"))))
        << "told once";
}

TEST_F(ShutdownTest, ATaskStartedWhileTheApplicationGoesDownIsRefused)
{
    Boot();
    StopApplicationTasks();
    EXPECT_EQ(SpawnTask("tLate", 100, 0, 4096, [] {}), os::ERROR);
    ExpectError("task tLate refused");
    Shutdown();

    Boot();
    const os::TASK_ID task = SpawnTask("tLate", 100, 0, 4096, [] { os::taskDelay(os::WAIT_FOREVER); });
    EXPECT_NE(task, os::ERROR) << "a new start takes tasks again";
    Shutdown();
    EXPECT_EQ(os::taskIdVerify(task), os::ERROR) << "and stops them with the others";
}

// A report that came again and again is counted, and the count waits for the next other report: the stop
// writes it, so that the last thing a frame logged before it went down is in the log. A reset cuts it off.
TEST_F(ShutdownTest, TheCountOfARepeatedReportIsWrittenAtTheStopButNotAtAReset)
{
    constexpr const char* kCount =
        "last message repeated 3 times: SysError in file.cpp line 7 in Fn(): code 5";
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset);
        Boot();
        for (int i = 0; i < 5; ++i) {
            CErrorBox::GetInstance()->SystemError("a/file.cpp", 7, "Fn", "code %d", 5);
        }
        if (reset) {
            os::platformReset();
        }
        Shutdown();
        const std::string log = os::readFile(CErrorBox::kLogFileName).value_or("");
        EXPECT_EQ(log.find(kCount) != std::string::npos, !reset);
        TakeErrors();
        if (reset) {
            CErrorBox::DeleteInstance();
            Reset();
        }
    }
}

}  // namespace
}  // namespace mixer
