#include "platform/kernel/clock.h"
#include "platform/kernel/host.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "support/frame_process.h"
#include "support/platform_test.h"

#include <cerrno>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace os {
namespace {

using ClockTest = test::PlatformTest;

TEST_F(ClockTest, SettingTheTickDoesNotMoveDelays)
{
    bool woken = false;
    taskSpawn("sleeper", 50, 0, 0, [&woken] { woken = taskDelay(10) == OK; });
    tickSet(0xFFFFFFFC);
    RunFields(9);
    EXPECT_FALSE(woken);
    RunFields(1);
    EXPECT_TRUE(woken);
    EXPECT_EQ(tickGet(), 6u);
}

TEST_F(ClockTest, CalendarFollowsTheTickAtEitherRate)
{
    timeSet(1000);
    RunFields(100);
    EXPECT_EQ(time(), 1002);
    sysClkRateAnnounce(60);
    RunFields(59);
    EXPECT_EQ(time(), 1002);
    RunFields(1);
    EXPECT_EQ(time(), 1003);
    EXPECT_EQ(sysClkRateAnnounce(0), ERROR);
}

TEST_F(ClockTest, UserRoutineSeesFieldsInTurnAndSpinningIsOnlyCounted)
{
    // The routine is a plain function, so what it sees is kept in a static, which a repeated run finds full.
    static std::string fields;
    fields.clear();
    sysClkUserConnect([] { fields += std::to_string(sysClkField()); });
    RunFields(4);
    EXPECT_EQ(fields, "1010");

    sysUSecDelay(3'600'000'000);
    EXPECT_EQ(tickGet(), 4u);
    EXPECT_EQ(sysUSecAfterTick(), 19'999u);
}

TEST_F(ClockTest, PartitionLeavesItsBytesAloneAndReusesGaps)
{
    alignas(16) char pool[96];
    std::fill_n(pool, sizeof pool, 'x');
    const PART_ID partition = memPartCreate(pool, sizeof pool);
    EXPECT_EQ(memPartAlloc(partition, 20), pool);
    EXPECT_EQ(memPartAlloc(partition, 64), pool + 32);
    EXPECT_EQ(memPartAlloc(partition, 1), nullptr);
    EXPECT_EQ(memPartFree(partition, pool + 1), ERROR);
    EXPECT_EQ(memPartFree(partition, pool), OK);
    EXPECT_EQ(memPartAlloc(partition, 32), pool);
    EXPECT_EQ(std::string(pool, sizeof pool), std::string(sizeof pool, 'x'));
}

// What the partitions hand out is counted over all of them, so that a block kept is seen wherever it lies.
TEST_F(ClockTest, PartitionTotalsCountEveryBlockHandedOutOfEveryPartition)
{
    const int partitionsBefore = memPartLiveCount();
    const MEM_PART_STATS before = memPartTotals();
    alignas(16) char first[96];
    alignas(16) char second[64];
    const PART_ID one = memPartCreate(first, sizeof first);
    const PART_ID two = memPartCreate(second, sizeof second);
    EXPECT_EQ(memPartLiveCount(), partitionsBefore + 2);
    void* kept = memPartAlloc(one, 20);
    ASSERT_NE(memPartAlloc(one, 8), nullptr);
    ASSERT_NE(memPartAlloc(two, 48), nullptr);
    MEM_PART_STATS now = memPartTotals();
    EXPECT_EQ(now.numBlocksAlloc - before.numBlocksAlloc, 3u);
    EXPECT_EQ(now.numBytesAlloc - before.numBytesAlloc, 20u + 8u + 48u);
    EXPECT_EQ(now.numBytesFree - before.numBytesFree, (96u - 28u) + (64u - 48u));
    ASSERT_EQ(memPartFree(one, kept), OK);
    now = memPartTotals();
    EXPECT_EQ(now.numBlocksAlloc - before.numBlocksAlloc, 2u);
    ASSERT_EQ(memPartDelete(one), OK);
    ASSERT_EQ(memPartDelete(two), OK);
    EXPECT_EQ(memPartLiveCount(), partitionsBefore);
    now = memPartTotals();
    EXPECT_EQ(now.numBlocksAlloc, before.numBlocksAlloc);
    EXPECT_EQ(now.numBytesAlloc, before.numBytesAlloc);
}

class RealClockTest : public test::PlatformTest
{
protected:
    RealClockTest()
    {
        m_config.clock = ClockMode::Real;
        m_config.address = test::FrameProcess::UniqueAddress();
    }
};

TEST_F(RealClockTest, TickInterruptsABusyTaskAndAStallIsNotMadeUp)
{
    bool woken = false;
    taskSpawn("urgent", 10, 0, 0, [&woken] { woken = taskDelay(2) == OK; });
    while (!woken)
        taskPreemptionPoint();

    const std::uint32_t before = tickGet();
    const std::uint64_t skippedBefore = sysClkTicksSkipped();
    usleep(1'000'000);  // fifty fields
    for (int call = 0; call < 100; ++call)
        taskPreemptionPoint();
    EXPECT_LT(tickGet() - before, 25u);
    // The stall is counted, and the tick that ended it says how late it came.
    EXPECT_GE(sysClkTicksSkipped() - skippedBefore, 25u);
    EXPECT_GT(sysUSecTickLate(), 20'000u);
    EXPECT_FALSE(sysClkTickAwaited());
}

TEST_F(RealClockTest, ATickThatEveryTaskWaitedForIsToldFromOneThatATaskHeldUp)
{
    taskDelay(2);
    EXPECT_TRUE(sysClkTickAwaited());
    // A task that runs on past the tick's due time without a platform call holds the tick up.
    usleep(30'000);
    taskPreemptionPoint();
    EXPECT_FALSE(sysClkTickAwaited());
    EXPECT_GT(sysUSecTickLate(), 0u);
    taskDelay(1);
    EXPECT_TRUE(sysClkTickAwaited());
}

// The plain reads let no due tick in: a loop that reads the tick for each of many items sees one field, and
// the tick comes in at the next platform call. A mutex tells when its owner took it, on the same clock.
TEST_F(RealClockTest, PlainReadsLetNoTickInAndAMutexTellsWhenItWasTaken)
{
    taskDelay(1);
    const std::uint32_t field = tickNow();
    EXPECT_EQ(field, tickGet());
    usleep(30'000);  // the next tick is due
    for (int item = 0; item < 1000; ++item) {
        ASSERT_EQ(tickNow(), field);
    }
    EXPECT_NE(tickGet(), field) << "the platform call lets it in";

    const SEM_ID mutex = semMCreate(SEM_Q_PRIORITY);
    std::int64_t since = 0;
    EXPECT_EQ(semHeldSince(mutex, since), ERROR) << "nobody holds it";
    const std::int64_t before = sysNSecNow();
    semTake(mutex, WAIT_FOREVER);
    usleep(2'000);
    const std::int64_t after = sysNSecNow();
    ASSERT_EQ(semHeldSince(mutex, since), OK);
    EXPECT_GE(since, before);
    EXPECT_LE(since, after - 2'000'000);
    semTake(mutex, WAIT_FOREVER);
    std::int64_t again = 0;
    ASSERT_EQ(semHeldSince(mutex, again), OK);
    EXPECT_EQ(again, since) << "a take by its owner is no new hold";
    semGive(mutex);
    semGive(mutex);
    EXPECT_EQ(semHeldSince(mutex, since), ERROR);
    semTake(mutex, WAIT_FOREVER);
    EXPECT_EQ(semHoldClockSet(mutex, HoldClock::ThreadProcessor), OK);
    EXPECT_EQ(semHeldSince(mutex, since), ERROR) << "the processor's clock is another clock";
    semGive(mutex);
    semDelete(mutex);
}

// Whether the host lets a thread of this process take a real-time priority.
bool HostAllowsRealTime()
{
    bool allowed = false;
    std::thread trial([&allowed] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        allowed = sched_setscheduler(0, SCHED_RR, &param) == 0;
    });
    trial.join();
    return allowed;
}

int PolicyOfANewThread()
{
    int policy = -1;
    std::thread thread([&policy] { policy = sched_getscheduler(0); });
    thread.join();
    return policy;
}

TEST_F(RealClockTest, TheHostWakesTheTasksBeforeOrdinaryThreadsOnlyWhileTheRealClockRuns)
{
    if (!HostAllowsRealTime()) {
        GTEST_SKIP() << "the host gives this process no real-time priority";
    }
    EXPECT_EQ(sched_getscheduler(0), SCHED_RR | SCHED_RESET_ON_FORK);
    // What the tasks start on the host, threads and processes, is ordinary.
    EXPECT_EQ(PolicyOfANewThread(), SCHED_OTHER);
    const pid_t child = fork();
    if (child == 0) {
        _exit(sched_getscheduler(0) == SCHED_OTHER ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    // The thread that makes the tasks' host calls has the tasks' priority, so that a call made with the video
    // lock held does not wait for a processor behind the host's ordinary work.
    EXPECT_EQ(hostCall([] { return sched_getscheduler(0); }), SCHED_RR);

    platformStop();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    m_config.clock = ClockMode::Virtual;
    platformStart(m_config);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

TEST_F(RealClockTest, OtherTasksRunDuringAHostCall)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    taskSpawn("writer", 10, 0, 0, [&ends] {
        taskDelay(2);
        EXPECT_EQ(::write(ends[1], "x", 1), 1);
    });
    const int result = hostCall([&ends] {
        char byte = 0;
        return ::read(ends[0], &byte, 1) == 1 ? failWith(EDOM) : OK;
    });
    EXPECT_EQ(result, ERROR);
    EXPECT_EQ(errno, EDOM);
}

}  // namespace
}  // namespace os
