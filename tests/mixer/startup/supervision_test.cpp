/*
 * Drives a started frame into the faults that its supervision looks for and checks what follows. A
 * fault is set up by suspending a task or setting an error bit; the frame then runs until a reset
 * is requested, and the evidence is read from /flash/pmLogs. Where no reset is due, the console
 * and the collected errors are checked instead.
 */
#include "mixer/startup/supervision.h"

#include "platform/board/status.h"
#include "platform/io/directory.h"
#include "platform/sim/controller.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace test;
using testing::AllOf;
using testing::HasSubstr;

class SupervisionTest : public FrameTest
{
protected:
    SupervisionTest() : FrameTest(Stage::Started) {}

    // The findings are what these tests are about.
    void TearDown() override
    {
        AllowError("");
        FrameTest::TearDown();
    }

    static os::TASK_ID Suspend(const char* name)
    {
        const os::TASK_ID task = os::taskNameToId(name);
        os::taskSuspend(task);
        return task;
    }
};

TEST_F(SupervisionTest, ASuspendedTaskLeadsToThePostMortemSetAndAReset)
{
    // A log without its three area files doesn't count as evidence to keep, so the first failure
    // must still replace it.
    WriteFile("/flash/pmLogs/error.log", "half a set");
    Suspend("FBDemon");
    ASSERT_TRUE(RunUntil(ResetRequested));

    EXPECT_THAT(ReadFile("/flash/pmLogs/error.log"),
                AllOf(HasSubstr("Task 'FBDemon' is SUSPENDED or DEAD!"),
                      HasSubstr("saving operational state to /flash/pmLogs/state_mf.bin ...")));
    for (const char* name : {"state_mf.bin", "appli_mf.bin", "envir_mf.bin"}) {
        EXPECT_THAT(ReadFile(std::string("/flash/pmLogs/") + name), HasSubstr("DEVICE:JX48")) << name;
    }

    // The next run keeps the evidence, also through a failure of its own.
    const std::string evidence = ReadFile("/flash/pmLogs/error.log");
    Restart(By::Reset, Stage::Started);
    EXPECT_THAT(TakeConsole(), HasSubstr("/flash/pmLogs/... available!"));
    // A different task fails this time, so a log written anew would name tLowPriority and differ
    // from the evidence.
    Suspend("tLowPriority");
    ASSERT_TRUE(RunUntil(ResetRequested));
    EXPECT_EQ(ReadFile("/flash/pmLogs/error.log"), evidence);
}

TEST_F(SupervisionTest, TheSetIsWrittenEvenIfTheDeadTaskHoldsTheLock)
{
    // The task suspends itself inside Locked and so never gives the lock back; saving must not
    // wait for it.
    os::taskSpawn("tStuck", 90, 0, 0, [] { Locked([] { os::taskSuspend(os::taskIdSelf()); }); });
    ASSERT_TRUE(RunUntil(ResetRequested));
    EXPECT_THAT(ReadFile("/flash/pmLogs/state_mf.bin"), HasSubstr("DEVICE:JX48"));
}

TEST_F(SupervisionTest, TheDilSwitchForbidsTheResetAndAResumedTaskIsForgiven)
{
    os::sim::Controller().dilSwitches = os::kDilNoResetOnFatal;
    const os::TASK_ID task = os::taskSpawn("tVictim", 90, 0, 0, [] { os::taskSuspend(os::taskIdSelf()); });
    RunSeconds(3);
    EXPECT_FALSE(ResetRequested());
    EXPECT_THAT(TakeConsole(), HasSubstr("MainTaskCheck: Task 'tVictim' is SUSPENDED!"));

    os::taskResume(task);
    // Drops what was reported during the suspension, so that the next three seconds show new
    // findings only.
    TakeErrors();
    RunSeconds(3);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(SupervisionTest, ModifiedCodeIsFatal)
{
    os::sysErrorBitSet(os::kErrorBitCodeModified, 1);
    ASSERT_TRUE(RunUntil(ResetRequested));
    EXPECT_THAT(ReadFile("/flash/pmLogs/error.log"), HasSubstr("loaded Program code was modified!"));
}

TEST_F(SupervisionTest, AFindingIsForgottenWithItsTask)
{
    const os::TASK_ID task = os::taskSpawn("tShort", 90, 0, 0, [] { os::taskDelay(1000); });
    EXPECT_FALSE(ErrorIssued(task, EErrorCode::StackLow, "tShort"));
    MainSelfCheck();
    // The self check keeps the finding while the task lives; once the task is deleted, the next
    // check drops it and the same query answers false again.
    EXPECT_TRUE(ErrorIssued(task, EErrorCode::StackLow, "tShort"));

    os::taskDelete(task);
    MainSelfCheck();
    EXPECT_FALSE(ErrorIssued(task, EErrorCode::StackLow, "tShort"));
    EXPECT_FALSE(ResetRequested());
}

}  // namespace
}  // namespace mixer
