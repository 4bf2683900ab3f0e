#include "../probe_frame.h"
#include "mixer/core/messaging/shell_messages.h"
#include "mixer/core/scheduling/callback_list.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

// Writes down each call, and then does what the test says.
struct Recorder
{
    void Note(char mark, int second)
    {
        calls += mark + (second != 0 ? std::to_string(second) : "");
        if (then) {
            then(mark);
        }
    }

    std::string calls;
    std::function<void(char)> then;
};

class Scheduler : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEventManagers();
        scheduler = CTickScheduler::GetInstance();
    }

    void TearDown() override
    {
        CTickScheduler::DeleteInstance();
        DeleteEventManagers();
        PlatformTest::TearDown();
    }

    // The calls of that many ticks, with a dot after each tick.
    std::string Run(int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            RunFields(1);
            Trigger(SystemEvent::FieldTick);
            recorder.calls += '.';
        }
        return std::exchange(recorder.calls, {});
    }

    CTickScheduler* scheduler = nullptr;
    Recorder recorder;
    JobId first;
    JobId second;
};

TEST_F(Scheduler, JobsKeepTheirTimesAcrossTheWrapOfTheCounter)
{
    CTickScheduler::vTicks = 0xFFFFFFFE;
    scheduler->ScheduleAfter<&Recorder::Note>(3, &recorder, 'a', 7);
    scheduler->RunBlink<&Recorder::Note>(4, first, FirstRun::NextTick, &recorder, 'n');
    scheduler->RunBlink<&Recorder::Note>(3, second, FirstRun::AfterPeriod, &recorder, 'p');
    EXPECT_EQ(Run(6), "n..a7p.n..p.");

    EXPECT_EQ(scheduler->StopBlink(first), 0);
    EXPECT_EQ(Run(2), "..");
    scheduler->Retrigger(second);
    EXPECT_EQ(Run(3), "..p.");
}

TEST_F(Scheduler, AJobMayStopItselfAndEnterAnotherForTheSamePass)
{
    recorder.then = [&](char mark) {
        if (mark == 'a') {
            scheduler->StopBlink(first);
            scheduler->ScheduleAfter<&Recorder::Note>(0, &recorder, 'b');
        }
    };
    scheduler->RunBlink<&Recorder::Note>(1, first, FirstRun::NextTick, &recorder, 'a');
    EXPECT_EQ(Run(3), "ab...");
    EXPECT_FALSE(first);
}

TEST_F(Scheduler, TheIdOfAFinishedJobCannotStopItsSuccessor)
{
    scheduler->ScheduleAfter<&Recorder::Note>(1, first, &recorder, 'a');
    Run(1);
    scheduler->ScheduleAfter<&Recorder::Note>(1, second, &recorder, 'b');
    EXPECT_EQ(scheduler->StopBlink(first), -1);
    EXPECT_EQ(Run(1), "b.");
}

TEST_F(Scheduler, TheShellsTrialsGrowThePoolAndStopThemselves)
{
    EXPECT_THAT(Shell("ScheduleTest"), HasSubstr("ScheduleTest 41 - stops TestFunc4()\n"));
    EXPECT_THAT(Shell("ScheduleTest 1"), HasSubstr("Allocated: 30. Scheduled: 25."));
    Shell("ScheduleTest 40");
    EXPECT_THAT(Shell("ScheduleTest 40"), HasSubstr("already running"));
    EXPECT_THAT(Capture([&] { Run(130 * os::sysClkRateGet()); }), HasSubstr("counter=a\n"));
    EXPECT_THAT(Shell("ScheduleTest 41"), HasSubstr("Scheduled: 0. MaxScheduled: 26"));
}

TEST_F(Scheduler, CallbacksMayChangeTheirListWhileItIsCalled)
{
    CCallbackList list;
    const unsigned a = list.Add<&Recorder::Note>(&recorder, 'a', 1);
    const unsigned b = list.Add<&Recorder::Note>(&recorder, 'b', 2);
    recorder.then = [&](char mark) {
        if (mark == 'a') {
            EXPECT_TRUE(list.Delete(a) && list.Delete(b));
            list.CallCallbacks();
            list.Add<&Recorder::Note>(&recorder, 'c', 3);
        }
    };
    list.CallCallbacks();
    list.CallCallbacks({'x'});
    EXPECT_EQ(recorder.calls, "a1c3x3");
    EXPECT_FALSE(list.Delete(a) || list.Delete(0));
}

class CommandDelay : public ProbeFrame
{
protected:
    static constexpr Target kDominant{kProbe, ProbeKeyword::Dominant};
    static constexpr Target kLate{kProbe, ProbeKeyword::Late};
};

TEST_F(CommandDelay, ASwitchWaitsForTheDominantFieldAndTheLaterOfTwoWins)
{
    for (const int preset : {FIELD_1, FIELD_2}) {
        const int dominant = preset - FIELD_1;
        probe->delay.SetFieldDominancePreset(preset);
        probe->changes.clear();
        RunUntil([&] { return os::sysClkField() != dominant; });

        panel->Set(kDominant, 1);
        panel->Set(kDominant, 2);
        EXPECT_THAT(probe->Values(), ElementsAre());
        RunFields(3);
        ASSERT_THAT(probe->Values(), ElementsAre(2));
        EXPECT_EQ(probe->changes[0].field, dominant);
        EXPECT_EQ(panel->Feedback(kDominant), 2);

        RunUntil([&] { return os::sysClkField() == dominant; });
        panel->Set(kDominant, 3);
        EXPECT_THAT(probe->Values(), ElementsAre(2, 3));
    }
}

TEST_F(CommandDelay, AReplacementKeepsTheDueTickAndAStepIsNeverHeld)
{
    const std::uint32_t start = os::tickGet();
    panel->Set(kLate, 10);
    RunFields(2);
    panel->Set(kLate, 20);
    panel->Increment(kLate, 1);
    RunFields(10);
    ASSERT_THAT(probe->Values(), ElementsAre(1, 20));
    EXPECT_EQ(probe->changes[1].tick, start + 5);
}

// A select by name: a register byte, the length and 32 characters, and a destination byte.
TEST_F(CommandDelay, AHeldValueOfANameWithThirtyTwoCharactersArrivesWhole)
{
    std::vector<std::uint8_t> value{7, 32};
    for (char letter = 'A'; value.size() < 34; ++letter) {
        value.push_back(static_cast<std::uint8_t>(letter));
    }
    value.push_back(1);
    ASSERT_EQ(value.size(), 35U);

    std::vector<std::vector<std::uint8_t>> ran;
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (msg.IsSet() && probe->delay.ExecuteNow(msg, 3)) {
            ran.emplace_back(msg.data.begin(), msg.data.end());
        }
    };
    panel->Set(kHook, value);
    EXPECT_TRUE(ran.empty());
    RunFields(5);
    ASSERT_EQ(ran.size(), 1U);
    EXPECT_EQ(ran[0], value);
}

TEST_F(CommandDelay, AnOversizedValueIsReportedAndCut)
{
    panel->Set(kLate, Bytes(200, 6));
    ExpectError("sizeof(cmdBuffer)");
    RunFields(6);
    EXPECT_THAT(probe->Values(), ElementsAre(6));
}

using VideoLockTest = ProbeFrame;

// A task that works without the lock and outranks the lock's holder lets the holder finish between two pieces
// of its work: a more urgent task that waits for the lock has it then, not once the whole work is done.
TEST_F(VideoLockTest, AnUrgentTaskWorkingWithoutTheLockLetsAHolderThatItPutAsideFinish)
{
    std::string order;
    const os::SEM_ID go = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    const os::TASK_ID worker = os::taskSpawn("tWorkProbe", 120, 0, 0, [&] {
        os::semTake(go, os::WAIT_FOREVER);
        for (int piece = 0; piece < 3; ++piece) {
            LetVideoLockHolderFinish();
            order += 'w';
        }
    });
    const os::TASK_ID holder = os::taskSpawn("tHoldProbe", 200, 0, 0, [&] {
        const VideoLock lock;
        os::taskSpawn("tWaitProbe", 30, 0, 0, [&] {
            const VideoLock wanted;
            order += 'u';
        });
        os::semGive(go);
        order += 'h';
    });
    ASSERT_NE(worker, os::ERROR);
    ASSERT_NE(holder, os::ERROR);
    RunFields(2);
    EXPECT_EQ(order, "huwww")
        << "the holder, then the task that waited for the lock, then the rest of the work";
    os::semDelete(go);
}

using FieldSlicesTest = ProbeFrame;

// A wait on the drive leaves the lock free only in a request of the command task that goes in slices, or that
// it makes one for its subject, and only where the request holds it once; the request has it back afterwards,
// as often as before.
TEST_F(FieldSlicesTest, AWaitOnTheDriveLeavesTheLockFreeOnlyInARequestInSlices)
{
    std::vector<bool> held;
    const auto note = [&] { held.push_back(os::semOwner(semMVideoObject) == os::taskIdSelf()); };
    int depthAfter = 0;
    bool ownerAfter = false;
    bool busyAfterOwn = true;
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (!msg.IsSet()) {
            return;
        }
        CFieldSlices::Outside(note);
        CFieldSlices::Outside(note, probe);
        busyAfterOwn = CFieldSlices::Busy();
        const CFieldSlices request(1, probe);
        CFieldSlices::Outside(note);
        depthAfter = VideoLockDepth();
        ownerAfter = os::semOwner(semMVideoObject) == os::taskIdSelf();
        const VideoLock twice;
        CFieldSlices::Outside(note);
    };
    panel->Set(kHook, std::uint8_t{1});
    RunFields(2);
    EXPECT_THAT(held, ElementsAre(true, false, false, true));
    EXPECT_FALSE(busyAfterOwn) << "the wait's own request ends with it";
    EXPECT_EQ(depthAfter, 1);
    EXPECT_TRUE(ownerAfter);
    EXPECT_FALSE(CFieldSlices::Busy());
}

// Between two slices only the field's own work takes the lock: the refresh, the field tick and the link's
// flush. A command typed at the shell, whose task is more urgent than the command task, waits for the
// request's end as every other task does, and so does the feedback demon.
TEST_F(FieldSlicesTest, BetweenTwoSlicesOnlyTheFieldsWorkRunsAndTheShellWaits)
{
    constexpr int kShellPriority = 50;
    std::uint32_t requestEnd = 0;
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (!msg.IsSet()) {
            return;
        }
        CFieldSlices slices(1, probe);
        for (int unit = 0; unit < 6; ++unit) {
            slices.Step();
        }
        requestEnd = os::tickGet();
    };
    panel->Set(kHook, std::uint8_t{1});
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy());
    for (const auto& [name, barred] :
         {std::pair{"tHWRefresh", false}, std::pair{"PActivity", false}, std::pair{"tHapConv", false},
          std::pair{"FBDemon", true}, std::pair{"AppLoad", true}}) {
        const os::TASK_ID task = os::taskNameToId(name);
        ASSERT_NE(task, os::ERROR) << name;
        EXPECT_EQ(CFieldSlices::Bars(task), barred) << name;
    }

    // The shell sets the probe's value in the middle of the request.
    std::uint32_t typed = 0;
    const os::TASK_ID shell = os::taskSpawn("tShellProbe", kShellPriority, 0, 0, [&] {
        typed = os::tickGet();
        Cmd2("01 7E 00 01 09");
    });
    ASSERT_NE(shell, os::ERROR);
    ASSERT_TRUE(RunUntil([&] { return !probe->changes.empty(); }, 20));
    ASSERT_NE(requestEnd, 0U);
    EXPECT_LT(typed, requestEnd) << "the command came in the middle of the request";
    EXPECT_GE(probe->changes.back().tick, requestEnd) << "the shell's command waited for the request's end";
    EXPECT_THAT(probe->Values(), ElementsAre(9));
}

// A task that a request in slices kept out has the lock before the command task begins the next request,
// however many more come: it waits for the request that it came in, not for the ones after it.
TEST_F(FieldSlicesTest, ATaskKeptOutByARequestTakesTheLockBeforeTheNextRequestBegins)
{
    constexpr int kTransferPriority = 150;
    constexpr int kRequests = 3;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> requests;
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (!msg.IsSet()) {
            return;
        }
        const std::uint32_t begin = os::tickGet();
        CFieldSlices slices(1, probe);
        for (int unit = 0; unit < 4; ++unit) {
            slices.Step();
        }
        requests.emplace_back(begin, os::tickGet());
    };
    for (int request = 0; request < kRequests; ++request) {
        panel->Set(kHook, static_cast<std::uint8_t>(request + 1));
    }
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy());
    std::uint32_t turn = 0;
    std::size_t endedBefore = 0;
    const os::TASK_ID reader = os::taskSpawn("tReadProbe", kTransferPriority, 0, 0, [&] {
        const VideoLock lock;
        turn = os::tickGet();
        endedBefore = requests.size();
    });
    ASSERT_NE(reader, os::ERROR);
    ASSERT_TRUE(RunUntil([&] { return requests.size() == kRequests; }, 60));
    ASSERT_NE(turn, 0U);
    EXPECT_EQ(endedBefore, 1U) << "the reader waited for the request that it came in alone";
    EXPECT_LE(turn, requests[1].first);
}

// A task that waits for a request in slices to end, or for its turn behind the tasks that such a request kept
// out, does not ask for the lock meanwhile: a task kept out that has its turn and offers the lock at each
// step of a long walk, as the feedback demon does at every object, keeps it, where it gave it to nobody and
// took it straight back at every offer while the command task waited behind it with its next request.
TEST_F(FieldSlicesTest, ATaskThatHasItsTurnKeepsTheLockThatOnlyTasksWaitingForTheirTurnAskFor)
{
    constexpr int kTransferPriority = 150;
    constexpr int kOffers = 50;
    int requests = 0;
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (!msg.IsSet()) {
            return;
        }
        CFieldSlices slices(1, probe);
        for (int unit = 0; unit < 4; ++unit) {
            slices.Step();
        }
        ++requests;
    };
    panel->Set(kHook, std::uint8_t{1});
    panel->Set(kHook, std::uint8_t{2});
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy());
    int requestsBefore = -1;
    std::uint32_t asked = 0;
    os::SemHoldTimes offered;
    const os::TASK_ID reader = os::taskSpawn("tReadProbe", kTransferPriority, 0, 0, [&] {
        const VideoLock lock;
        requestsBefore = requests;
        asked = semMVideoObjectRequest;
        os::semHoldReset(semMVideoObject);
        for (int offer = 0; offer < kOffers; ++offer) {
            YieldVideoLock(ELockRequest::None);
        }
        offered = os::semHoldTimes(semMVideoObject);
    });
    ASSERT_NE(reader, os::ERROR);
    ASSERT_TRUE(RunUntil([&] { return requests == 2; }, 60));
    EXPECT_EQ(requestsBefore, 1) << "the reader had its turn between the two requests";
    EXPECT_EQ(asked, 0U) << "the command task waits for the reader's turn, not for the lock";
    EXPECT_EQ(offered.stretches, 0U) << "the reader kept the lock through every offer";
}

// A slice ends at its count of units or once it has run for its time, whichever comes first: on a busy host
// the same units take longer, and the refresh waits for the slice all the same. Each unit here spins a tenth
// of a millisecond, and the count of a slice would allow a hundred of them.
TEST_F(FieldSlicesTest, ASliceWhoseUnitsTakeLongerEndsAtItsTime)
{
    constexpr int kUnits = 40;
    constexpr std::uint32_t kMicrosecondsPerUnit = 100;
    std::vector<std::int64_t> stretches;
    int gaps = -1;
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (!msg.IsSet()) {
            return;
        }
        CFieldSlices slices(100, probe);
        std::int64_t began = os::sysNSecNow();
        int gapsBefore = 0;
        for (int unit = 0; unit < kUnits; ++unit) {
            os::sysUSecDelay(kMicrosecondsPerUnit);
            const std::int64_t ended = os::sysNSecNow();
            slices.Step();
            if (slices.Gaps() != gapsBefore) {
                gapsBefore = slices.Gaps();
                stretches.push_back(ended - began);
                began = os::sysNSecNow();
            }
        }
        gaps = slices.Gaps();
    };
    panel->Set(kHook, std::uint8_t{1});
    ASSERT_TRUE(RunUntil([&] { return gaps >= 0; }, 20));
    // A look at the clock comes every few units, so a slice may run on for those past its time.
    const std::int64_t longest =
        CFieldSlices::kSliceNanoseconds + CFieldSlices::kUnitsPerLook * kMicrosecondsPerUnit * 1000;
    EXPECT_GE(gaps, 2) << "four milliseconds of units in slices of about one";
    for (const std::int64_t stretch : stretches) {
        EXPECT_GE(stretch, CFieldSlices::kSliceNanoseconds);
        EXPECT_LE(stretch, longest);
    }
}

// A task that is deleted between two slices cut inside a destructor cannot be unwound past it, and its stack
// stays as it was: the request is over all the same, the fields and the other tasks no longer wait for it,
// and the log says so.
TEST_F(FieldSlicesTest, ARequestWhoseTaskWentWithoutItsEndHoldsNothingUp)
{
    struct CutInItsDestructor
    {
        const void* subject = nullptr;
        ~CutInItsDestructor()
        {
            CFieldSlices slices(1, subject);
            for (int unit = 0; unit < 100; ++unit) {
                slices.Step();
            }
        }
    };
    probe->hook = [&](CVideoObjectMsg& msg) {
        if (msg.IsSet()) {
            const CutInItsDestructor going{probe};
        }
    };
    panel->Set(kHook, std::uint8_t{1});
    RunFields(2);
    ASSERT_TRUE(CFieldSlices::Busy());
    ASSERT_EQ(os::taskDelete(yieldingTasks.command), os::OK);
    EXPECT_FALSE(CFieldSlices::Busy());
    EXPECT_FALSE(CFieldSlices::Bars(yieldingTasks.feedbackDemon));
    ExpectError("in the middle of a request in slices");
}

}  // namespace
}  // namespace mixer
