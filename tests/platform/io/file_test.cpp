#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/driver.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/host.h"
#include "platform/kernel/task.h"
#include "support/frame_process.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace os {
namespace {

using testing::ElementsAre;
using FileTest = test::PlatformTest;

TEST_F(FileTest, NoPathLeavesTheDrives)
{
    const test::TemporaryFolder outside;
    std::ofstream(outside.Path() + "/secret") << "secret";
    std::filesystem::create_directory_symlink(outside.Path(), Root() + "/appdisk/link");

    const std::string paths[] = {
        outside.Path() + "/secret",
        "/flash/../../.." + outside.Path() + "/secret",
        "/appdisk/link/secret",
        "/appdisk/LINK/new",
        "/flash/../lock",
        "../../lock",
        "/flashy",
        "",
        "/flash/" + std::string(300, 'x'),
    };
    for (const std::string& path : paths) {
        EXPECT_EQ(open(path.c_str(), O_RDWR | O_CREAT), ERROR) << path;
        EXPECT_EQ(remove(path.c_str()), ERROR) << path;
    }
    xdelete("/appdisk");
    EXPECT_EQ(std::filesystem::file_size(outside.Path() + "/secret"), 6u);
}

TEST_F(FileTest, NamesIgnoreCaseAndCreatingEmptiesTheFile)
{
    WriteFile("/appdisk/Show/Appli.ini", "a long text");
    EXPECT_EQ(ReadFile("/APPDISK/show//./APPLI.INI"), "a long text");
    close(open("/appdisk/SHOW/appli.ini", O_WRONLY | O_CREAT));
    EXPECT_EQ(ReadFile("/appdisk/Show/Appli.ini"), "");

    WriteFile("/appdisk/Show/new.tmp", "new");
    ASSERT_EQ(chdir("/appdisk/show"), OK);
    EXPECT_EQ(rename("NEW.TMP", "appli.INI"), OK);
    EXPECT_THAT(listDirectory("."), ElementsAre("Appli.ini"));
    EXPECT_EQ(rename("Appli.ini", "APPLI.INI"), OK);
    EXPECT_THAT(listDirectory("."), ElementsAre("APPLI.INI"));
    EXPECT_EQ(rename("appli.ini", "/flash/appli.ini"), ERROR);
    EXPECT_EQ(copy("appli.ini", "APPLI.ini"), ERROR);
    EXPECT_EQ(ReadFile("appli.ini"), "new");
}

TEST_F(FileTest, TreesAreCopiedAndAFormatEmptiesOnlyItsDrive)
{
    WriteFile("/appdisk/a/b/file", "text");
    EXPECT_EQ(xcopy("/appdisk/a", "/appdisk/a/b/loop"), ERROR);
    EXPECT_EQ(xcopy("/appdisk/a", "/flash/copy"), OK);
    EXPECT_EQ(dosFsVolFormat("/appdisk/a", 0), ERROR);
    EXPECT_EQ(dosFsVolFormat("/appdisk", 0), OK);
    EXPECT_TRUE(isDirectory("/appdisk"));
    EXPECT_THAT(listDirectory("/appdisk"), ElementsAre());
    EXPECT_EQ(ReadFile("/flash/copy/b/file"), "text");
}

// A paced copy runs its pace before every block, through every file of a tree, and its blocks make the
// whole file.
TEST_F(FileTest, APacedCopyRunsItsPaceBeforeEveryBlockOfEveryFile)
{
    const std::string big(10000, 'b');
    WriteFile("/appdisk/tree/big", big);
    WriteFile("/appdisk/tree/sub/small", "small");
    int blocks = 0;
    const CopyPace count = [&blocks] { ++blocks; };
    ASSERT_EQ(copy("/appdisk/tree/big", "/flash/big", count), OK);
    EXPECT_EQ(ReadFile("/flash/big"), big);
    EXPECT_EQ(blocks, 4);  // three blocks of data and the read that finds the end
    blocks = 0;
    ASSERT_EQ(xcopy("/appdisk/tree", "/flash/tree", count), OK);
    EXPECT_EQ(ReadFile("/flash/tree/big"), big);
    EXPECT_EQ(ReadFile("/flash/tree/sub/small"), "small");
    EXPECT_EQ(blocks, 6);
}

// The controls of the simulated drives: a read-only drive refuses every change, and one with a quota takes
// files up to it and then stops a write as a full disk does. Other drives go on as before.
TEST_F(FileTest, AReadOnlyOrFullDriveRefusesChangesAsADiskWould)
{
    WriteFile("/appdisk/kept", "good");
    mkdir("/appdisk/folder");
    ASSERT_EQ(driveReadOnlySet("/appdisk", true), OK);
    EXPECT_EQ(open("/appdisk/kept", O_WRONLY), ERROR);
    EXPECT_EQ(errnoGet(), EROFS);
    EXPECT_EQ(open("/appdisk/new", O_WRONLY | O_CREAT), ERROR);
    EXPECT_EQ(remove("/appdisk/kept"), ERROR);
    EXPECT_EQ(rename("/appdisk/kept", "/appdisk/moved"), ERROR);
    EXPECT_EQ(mkdir("/appdisk/other"), ERROR);
    EXPECT_EQ(rmdir("/appdisk/folder"), ERROR);
    EXPECT_EQ(ReadFile("/appdisk/kept"), "good");
    EXPECT_THAT(listDirectory("/appdisk"), ElementsAre("folder", "kept"));
    WriteFile("/ramdisk/other", "fine");
    EXPECT_EQ(ReadFile("/ramdisk/other"), "fine");
    ASSERT_EQ(driveReadOnlySet("/appdisk", false), OK);
    EXPECT_EQ(remove("/appdisk/kept"), OK);

    ASSERT_EQ(driveQuotaSet("/appdisk", 10), OK);
    EXPECT_EQ(driveFreeBytes("/appdisk"), 10);
    const int file = open("/appdisk/big", O_WRONLY | O_CREAT);
    EXPECT_EQ(write(file, "0123456", 7), 7);
    EXPECT_EQ(write(file, "789abc", 6), 3);
    EXPECT_EQ(write(file, "d", 1), ERROR);
    EXPECT_EQ(errnoGet(), ENOSPC);
    close(file);
    EXPECT_EQ(ReadFile("/appdisk/big"), "0123456789");
    DriveSpace space;
    ASSERT_EQ(driveSpace("/appdisk", space), OK);
    EXPECT_EQ(space.totalBytes, 10);
    EXPECT_EQ(space.freeBytes, 0);
    EXPECT_EQ(copy("/appdisk/big", "/appdisk/copy"), ERROR);
    EXPECT_EQ(driveQuotaSet("/appdisk", -1), OK);
    EXPECT_EQ(copy("/appdisk/big", "/appdisk/copy"), OK);
    EXPECT_EQ(driveReadOnlySet("/nodrive", true), ERROR);
}

// A slow drive keeps the task of each write to it waiting for the drive's ticks, before the bytes land, while
// the other tasks run; the other drives write at once, and 0 makes the drive quick again.
TEST_F(FileTest, ASlowDriveKeepsEachWriterWaitingWhileOthersRun)
{
    EXPECT_EQ(ShellValue("simDriveWriteTicks \"/appdisk\", 3"), OK);
    int othersRan = 0;
    bool writing = true;
    const TASK_ID other = taskSpawn("tOther", 250, 0, 16000, [&] {
        while (writing) {
            ++othersRan;
            taskDelay(1);
        }
    });
    ASSERT_NE(other, ERROR);
    const auto ticksOf = [](const char* path, const char* bytes) {
        const std::uint32_t start = tickGet();
        const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC);
        EXPECT_EQ(write(file, bytes, 3), 3);
        EXPECT_EQ(write(file, bytes + 3, 3), 3);
        close(file);
        return tickGet() - start;
    };
    EXPECT_EQ(ticksOf("/appdisk/slow", "abcdef"), 6U);
    EXPECT_GE(othersRan, 5);
    EXPECT_EQ(ReadFile("/appdisk/slow"), "abcdef");
    EXPECT_EQ(ticksOf("/ramdisk/quick", "ghijkl"), 0U);
    EXPECT_EQ(driveWriteTicksSet("/appdisk", 0), OK);
    EXPECT_EQ(ticksOf("/appdisk/slow", "mnopqr"), 0U);
    EXPECT_EQ(ReadFile("/appdisk/slow"), "mnopqr");
    EXPECT_EQ(driveWriteTicksSet("/nodrive", 1), ERROR);
    writing = false;
    RunFields(2);
}

// A busy disk keeps each open of one of its files (to read or to write) or folders waiting for its ticks,
// while the other tasks run; the bytes are those of the file, and 0 makes the opens quick again.
TEST_F(FileTest, ADriveWithOpenTicksKeepsEachOpenWaiting)
{
    WriteFile("/appdisk/held", "abc");
    ASSERT_EQ(mkdir("/appdisk/folder"), OK);
    EXPECT_EQ(ShellValue("simDriveOpenTicks \"/appdisk\", 2"), OK);
    const auto ticksOf = [](const char* path, int flags) {
        const std::uint32_t start = tickGet();
        const int file = open(path, flags);
        EXPECT_NE(file, ERROR) << path;
        close(file);
        return tickGet() - start;
    };
    EXPECT_EQ(ticksOf("/appdisk/held", O_RDONLY), 2U);
    EXPECT_EQ(ticksOf("/appdisk/new", O_WRONLY | O_CREAT | O_TRUNC), 2U);
    EXPECT_EQ(ticksOf("/appdisk/folder", O_RDONLY), 2U);
    EXPECT_EQ(ticksOf("/ramdisk", O_RDONLY), 0U);
    EXPECT_EQ(ReadFile("/appdisk/held"), "abc");
    EXPECT_EQ(driveOpenTicksSet("/appdisk", 0), OK);
    EXPECT_EQ(ticksOf("/appdisk/held", O_RDONLY), 0U);
    EXPECT_EQ(driveOpenTicksSet("/nodrive", 1), ERROR);
}

// The ticks' lateness as the clock hook saw it, with what the host had held the frame up by each tick.
struct TickLateness
{
    TickLateness() : m_heldUpBefore(sysUSecHostHeldUp())
    {
        m_lateness.reserve(1000);
        m_heldUp.reserve(1000);
    }
    // In the clock hook.
    void Note()
    {
        m_lateness.push_back(sysUSecTickLate());
        m_heldUp.push_back(sysUSecHostHeldUp());
    }
    std::size_t Ticks() const { return m_lateness.size(); }
    // The latest tick, less what the host held the frame up since the tick before: a tick that waited for a
    // task comes late by all of that wait, while one that a busy host kept from the frame is late by what it
    // held the frame up.
    std::uint32_t LatestOfTheFrame() const
    {
        std::uint32_t latest = 0;
        std::uint64_t before = m_heldUpBefore;
        for (std::size_t tick = 0; tick < m_lateness.size(); ++tick) {
            const std::uint64_t host = m_heldUp[tick] - before;
            before = m_heldUp[tick];
            latest = std::max(latest, m_lateness[tick] - static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                                             m_lateness[tick], host)));
        }
        return latest;
    }
    // The ticks that came more than a field late, for a failure's message.
    std::string LateTicks() const
    {
        std::string text;
        std::uint64_t before = m_heldUpBefore;
        for (std::size_t tick = 0; tick < m_lateness.size(); ++tick) {
            if (m_lateness[tick] > 15'000) {
                text += "tick " + std::to_string(tick) + " of " + std::to_string(m_lateness.size()) + ": " +
                        std::to_string(m_lateness[tick]) + " us late, the host held the frame up " +
                        std::to_string(m_heldUp[tick] - before) + " us\n";
            }
            before = m_heldUp[tick];
        }
        return text;
    }

private:
    std::uint64_t m_heldUpBefore = 0;
    std::vector<std::uint32_t> m_lateness;
    std::vector<std::uint64_t> m_heldUp;
};

// The platform's thread, which runs every task and the ticks; a disk call that stalls there holds up all of
// them.
std::atomic<std::thread::id> platformThread{};
std::atomic<int> stallsOnThePlatformsThread{0};

class StalledDiskTest : public test::PlatformTest
{
protected:
    static constexpr auto kStall = std::chrono::milliseconds(100);
    // A host that blocks the platform's thread for reasons of its own (it reclaims memory, or reads a page
    // back from a busy disk) leaves no trace in the time that it made the thread wait for a processor, and
    // once in some hundred runs makes a tick late or a step slow by tens or hundreds of milliseconds. What
    // the frame does wrong comes back every time: a run that shows such lateness is made again, so many times
    // at most.
    static constexpr int kRuns = 3;

    StalledDiskTest()
    {
        m_config.clock = ClockMode::Real;
        m_config.address = test::FrameProcess::UniqueAddress();
        platformThread = std::this_thread::get_id();
        stallsOnThePlatformsThread = 0;
    }
    void TearDown() override
    {
        hostCallDelaySet(nullptr);
        driveQuotaSet("/flash", -1);
        test::PlatformTest::TearDown();
    }

    // Each host call of the disk takes that long.
    static void Stall()
    {
        if (std::this_thread::get_id() == platformThread.load()) {
            ++stallsOnThePlatformsThread;
        }
        std::this_thread::sleep_for(kStall);
    }
};

// What a task that writes a file through a stalling disk saw, with the ticks and the other tasks meanwhile.
// Shared with the tasks and the clock hook, which outlive the run.
struct StalledWrite
{
    bool writing = true;
    TickLateness lateness;
    int urgentWakes = 0;
    int lessUrgentRuns = 0;
    int written = 0;
    int writeError = 0;
    int errnoAfterSuccess = 0;
    int removeError = 0;
    std::chrono::steady_clock::duration took{};
};

// Writes an effect through a disk that stalls at each call, beside a more urgent task that waits for each
// tick and a less urgent one that runs whenever it may.
std::shared_ptr<StalledWrite> WriteThroughAStallingDisk(void (*stall)())
{
    test::PlatformTest::WriteFile("/flash/effect", "old");
    // Room for twelve bytes more than the drive holds.
    constexpr std::int64_t kLarge = 1 << 30;
    EXPECT_EQ(driveQuotaSet("/flash", kLarge), OK);
    EXPECT_EQ(driveQuotaSet("/flash", kLarge - driveFreeBytes("/flash") + 12), OK);
    const auto run = std::make_shared<StalledWrite>();
    clockHookAdd([run] {
        if (run->writing) {
            run->lateness.Note();
        }
    });
    taskSpawn("urgent", 10, 0, 0, [run] {
        while (run->writing && taskDelay(1) == OK) {
            ++run->urgentWakes;
        }
    });

    hostCallDelaySet(stall);
    taskSpawn("writer", 100, 0, 0, [run] {
        const auto start = std::chrono::steady_clock::now();
        const int file = open("/flash/effect.tmp", O_WRONLY | O_CREAT | O_TRUNC);
        errnoSet(EDOM);
        EXPECT_EQ(write(file, "0123456789", 10), 10);
        run->errnoAfterSuccess = errnoGet();
        run->written = write(file, "abcdef", 6);  // the quota takes two more
        run->writeError = errnoGet();
        EXPECT_EQ(fsync(file), OK);
        EXPECT_EQ(close(file), OK);
        EXPECT_EQ(rename("/flash/effect.tmp", "/flash/effect"), OK);
        EXPECT_EQ(remove("/flash/none"), ERROR);
        run->removeError = errnoGet();
        run->took = std::chrono::steady_clock::now() - start;
        run->writing = false;
    });
    while (run->writing) {
        ++run->lessUrgentRuns;
        taskDelay(0);
    }
    hostCallDelaySet(nullptr);
    EXPECT_EQ(driveQuotaSet("/flash", -1), OK);
    return run;
}

// A disk that stalls in the calls that change a file holds up only the task that makes them: no call stalls
// on the platform's thread, the ticks come on time, a more urgent task wakes at each of them, and a less
// urgent one runs meanwhile. Results and errors are those of the calls, and the task's own calls keep their
// order.
TEST_F(StalledDiskTest, AFileCallThatStallsHoldsUpOnlyItsTask)
{
    std::string lateTicks;
    for (int attempt = 1; attempt <= kRuns; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        const std::shared_ptr<StalledWrite> run = WriteThroughAStallingDisk(&Stall);
        EXPECT_EQ(run->errnoAfterSuccess, EDOM);
        EXPECT_EQ(run->written, 2);
        EXPECT_EQ(run->writeError, ENOSPC);
        EXPECT_EQ(run->removeError, ENOENT);
        EXPECT_EQ(ReadFile("/flash/effect"), "0123456789ab");
        // Open, two writes, the sync, the rename and the remove each met the stall.
        EXPECT_GE(run->took, 6 * kStall);
        EXPECT_EQ(stallsOnThePlatformsThread.load(), 0) << "a stalled call held up every task";
        // A tick that waited for the disk would come a stall late, and swallow the fields of the stall. The
        // fields are counted as the frame ran them, since a busy host may swallow some too.
        ASSERT_GT(run->lateness.Ticks(), 0U);
        const auto fields = static_cast<int>(run->lateness.Ticks());
        EXPECT_GE(run->urgentWakes, fields / 2);
        EXPECT_GT(run->lessUrgentRuns, fields / 2);
        if (run->lateness.LatestOfTheFrame() < 15'000u) {
            return;
        }
        lateTicks += "run " + std::to_string(attempt) + ":\n" + run->lateness.LateTicks();
    }
    ADD_FAILURE() << "a tick came more than 15 ms late in every run:\n" << lateTicks;
}

// Until the test lets it go, the disk takes no call.
std::atomic<bool> diskHeld{false};
void HoldDisk()
{
    while (diskHeld.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::size_t OpenHostDescriptors()
{
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// What deleting two tasks that wait for a held disk, and closing the file that one of them reads, took.
struct HeldDelete
{
    bool waiting = true;
    int urgentWakes = 0;
    TickLateness lateness;
    bool readReturned = false;
    bool openReturned = false;
    // Less what a busy host held the platform's thread up meanwhile.
    std::chrono::steady_clock::duration deleting{};
};

std::shared_ptr<HeldDelete> DeleteTasksThatWaitForAHeldDisk()
{
    const int file = open("/flash/effect", O_RDONLY);
    EXPECT_GE(file, 0);
    const auto run = std::make_shared<HeldDelete>();
    clockHookAdd([run] {
        if (run->waiting) {
            run->lateness.Note();
        }
    });
    taskSpawn("urgent", 10, 0, 0, [run] {
        while (run->waiting && taskDelay(1) == OK) {
            ++run->urgentWakes;
        }
    });

    diskHeld = true;
    struct LetGo
    {
        ~LetGo() { diskHeld = false; }  // a failed check leaves no call held
    } const letGo;
    hostCallDelaySet(&HoldDisk);
    const TASK_ID reader = taskSpawn("reader", 100, 0, 0, [run, file] {
        std::vector<char> buffer(64 * 1024);
        read(file, buffer.data(), buffer.size());
        run->readReturned = true;
    });
    const TASK_ID opener = taskSpawn("opener", 100, 0, 0, [run] {
        open("/flash/effect", O_RDONLY);
        run->openReturned = true;
    });
    taskDelay(5);
    const int wakesBefore = run->urgentWakes;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t heldUpBefore = sysUSecHostHeldUp();
    EXPECT_EQ(taskDelete(reader), OK);
    EXPECT_EQ(taskDelete(opener), OK);
    EXPECT_EQ(close(file), OK);
    run->deleting = std::chrono::steady_clock::now() - start -
                    std::chrono::microseconds(sysUSecHostHeldUp() - heldUpBefore);
    const std::uint64_t ticks = tickGet();
    taskDelay(20);
    EXPECT_GE(tickGet() - ticks, 20u);
    EXPECT_GE(run->urgentWakes - wakesBefore, 10);
    run->waiting = false;
    EXPECT_FALSE(run->readReturned);
    EXPECT_FALSE(run->openReturned);
    diskHeld = false;
    hostCallDelaySet(nullptr);
    return run;
}

// Tasks deleted while they wait for a disk that holds their calls go at once: the deleting task, the ticks
// and the other tasks go on while the calls still wait. When the disk comes back the calls end without
// touching the deleted tasks' buffers, a file that one of them was opening is closed again, and the disk
// takes the next call as before.
TEST_F(StalledDiskTest, ATaskDeletedWhileItWaitsForTheDiskHoldsNobodyUp)
{
    WriteFile("/flash/effect", std::string(64 * 1024, 'x'));
    const std::size_t descriptorsBefore = OpenHostDescriptors();
    const auto allClosed = [&descriptorsBefore] {
        for (int field = 0; field < 100 && OpenHostDescriptors() != descriptorsBefore; ++field) {
            taskDelay(1);
        }
        return OpenHostDescriptors() == descriptorsBefore;
    };
    std::string slow;
    for (int attempt = 1; attempt <= kRuns; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        const std::shared_ptr<HeldDelete> run = DeleteTasksThatWaitForAHeldDisk();
        WriteFile("/flash/after", "taken");
        EXPECT_EQ(ReadFile("/flash/after"), "taken");
        EXPECT_TRUE(allClosed());
        ASSERT_GT(run->lateness.Ticks(), 0U);
        const auto deleting = std::chrono::duration_cast<std::chrono::microseconds>(run->deleting);
        if (deleting < std::chrono::milliseconds(20) && run->lateness.LatestOfTheFrame() < 15'000u) {
            return;
        }
        slow += "run " + std::to_string(attempt) + ": the deletes took " + std::to_string(deleting.count()) +
                " us\n" + run->lateness.LateTicks();
    }
    ADD_FAILURE() << "the deletes took 20 ms or more, or a tick came more than 15 ms late, in every run:\n"
                  << slow;
}

TEST_F(FileTest, FilesOutliveACutOfPower)
{
    InEarlierRun([] { fdprintf(creat("/ramdisk/left", O_WRONLY), "open"); });
    EXPECT_EQ(ReadFile("/ramdisk/left"), "open");
}

TEST_F(FileTest, StreamsAppendSeekAndShareTheDescriptorsPosition)
{
    WriteFile("/flash/log", "one\n");
    UniqueFile file(fopen("/flash/LOG", "a+"));
    ASSERT_TRUE(file);
    EXPECT_EQ(ftell(file.get()), 4);
    fprintf(file.get(), "two %d\n", 2);
    ASSERT_EQ(fseek(file.get(), -6, SEEK_END), 0);
    char line[16] = "";
    EXPECT_STREQ(fgets(line, sizeof line, file.get()), "two 2\n");

    int left = -1;
    EXPECT_EQ(lseek(os::fileno(file.get()), 3, SEEK_SET), 3);
    EXPECT_EQ(ioctl(os::fileno(file.get()), FIONREAD, &left), OK);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(fopen("/flash/missing", "r"), nullptr);
}

std::string ReadCompressed(const char* path)
{
    const gzFile file = gzopen(path, "rb");
    std::string text;
    char block[1000];
    int count = 0;
    while ((count = gzread(file, block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(count));
    gzclose(file);
    return count == 0 ? text : "error";
}

TEST_F(FileTest, CompressedFilesAgreeWithTheGzipProgram)
{
    std::string text;
    for (int number = 0; number < 20'000; ++number)
        text += std::to_string(number * 7919 % 10007);
    gzFile file = gzopen("/appdisk/data.gz", "wb");
    EXPECT_EQ(gzwrite(file, text.data(), text.size()), static_cast<int>(text.size()));
    EXPECT_EQ(gzclose(file), OK);
    ASSERT_EQ(test::ChildProcess({"gzip", "-d", Root() + "/appdisk/data.gz"}).Wait(), 0);
    EXPECT_TRUE(ReadCompressed("/appdisk/data") == text);
    ASSERT_EQ(test::ChildProcess({"gzip", Root() + "/appdisk/data"}).Wait(), 0);
    EXPECT_TRUE(ReadCompressed("/appdisk/data.gz") == text);

    file = gzopen("/appdisk/data.gz", "rb");
    for (const int position : {50'000, 7}) {
        EXPECT_EQ(gzseek(file, position, SEEK_SET), position);
        EXPECT_EQ(gzgetc(file), text[position]);
    }
    gzclose(file);

    const std::string packed = ReadFile("/appdisk/data.gz");
    WriteFile("/appdisk/twice.gz", packed + packed);
    EXPECT_TRUE(ReadCompressed("/appdisk/twice.gz") == text + text);
    WriteFile("/appdisk/cut.gz", packed.substr(0, packed.size() - 3));
    EXPECT_EQ(ReadCompressed("/appdisk/cut.gz"), "error");
}

TEST_F(FileTest, SelectWaitsForInputOrItsTime)
{
    const auto waitForConsole = [] {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(STD_IN, &set);
        const timeval timeout{0, 90'000};
        const int ready = os::select(1, &set, nullptr, nullptr, &timeout);
        EXPECT_EQ(FD_ISSET(STD_IN, &set) ? 1 : 0, ready);
        return ready;
    };
    EXPECT_EQ(waitForConsole(), 0);
    EXPECT_EQ(tickGet(), 5u);

    taskSpawn("typist", 50, 0, 0, [] {
        taskDelay(2);
        TypeOnConsole("x");
    });
    EXPECT_EQ(waitForConsole(), 1);
    EXPECT_EQ(tickGet(), 7u);
}

TEST_F(FileTest, OutputIsRedirectedForOneTaskOnly)
{
    TakeConsole();
    const std::string own = Capture([] {
        print("own");
        taskSpawn("other", 50, 0, 0, [] { print("other"); });
    });
    EXPECT_EQ(own, "own");
    EXPECT_EQ(TakeConsole(), "other");
}

// Notes every call that reaches it.
struct Recorder : DEV_HDR
{
    static Arg Open(DEV_HDR* device, const char* rest, int, int)
    {
        static_cast<Recorder*>(device)->calls += std::string("open(") + rest + ")";
        return reinterpret_cast<Arg>(device);
    }

    static int Write(Arg file, const char* data, std::size_t size)
    {
        reinterpret_cast<Recorder*>(file)->calls.append(data, size);
        return static_cast<int>(size);
    }

    static STATUS Close(Arg file)
    {
        reinterpret_cast<Recorder*>(file)->calls += "close";
        return failWith(EACCES);
    }

    std::string calls;
};

class DriverTest : public test::PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        ASSERT_EQ(iosDevAdd(&m_short, "/appli", m_driver), OK);
        ASSERT_EQ(iosDevAdd(&m_long, "/appli_mf.bin", m_driver), OK);
    }

    int m_driver =
        iosDrvInstall(nullptr, nullptr, Recorder::Open, Recorder::Close, nullptr, Recorder::Write, nullptr);
    Recorder m_short;
    Recorder m_long;
};

TEST_F(DriverTest, LongestPlainPrefixGetsTheRestOfThePath)
{
    EXPECT_EQ(iosDevAdd(&m_short, "/appli", m_driver), ERROR);
    close(open("/appli.mf", O_RDONLY));
    std::FILE* stream = fopen("/appli_mf.bin-APP_LOAD-", "w");
    fputs("data,", stream);
    EXPECT_EQ(fclose(stream), EOF);
    EXPECT_EQ(errno, EACCES);

    ASSERT_EQ(driveMount("/appli_sp"), OK);
    WriteFile("/appli_sp/file", "on the drive");
    EXPECT_EQ(m_short.calls, "open(.mf)close");
    EXPECT_EQ(m_long.calls, "open(-APP_LOAD-)data,close");
}

TEST_F(DriverTest, OpenFilesAreCutOffFromADeviceThatGoes)
{
    const int onDeleted = open("/appli", O_WRONLY);
    iosDevDelete(&m_short);
    EXPECT_EQ(write(onDeleted, "x", 1), ERROR);
    close(onDeleted);
    EXPECT_EQ(m_short.calls, "open()");

    const int onRemoved = open("/appli_mf.bin", O_WRONLY);
    EXPECT_EQ(iosDrvRemove(m_driver, false), ERROR);
    EXPECT_EQ(iosDrvRemove(m_driver, true), OK);
    close(onRemoved);
    EXPECT_EQ(m_long.calls, "open()close");
}

}  // namespace
}  // namespace os
