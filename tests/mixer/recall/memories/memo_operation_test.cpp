#include "memo_edit_fixture.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/system/system.h"
#include "mixer/system/system_keywords.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using test_memo::kElement;
using test_memo::kInsert;
using test_memo::kMe1Memo;
using test_memo::kOperation;
using test_memo::kProgram;
using test_memo::kSelect;
using test_memo::kStore;

constexpr Target kAutoTime{kMe1Memo, MemoKeyword::AutoTime};
constexpr Target kCountdown{kMe1Memo, MemoKeyword::Countdown};
constexpr Target kStopNextKFrame{kMe1Memo, MemoKeyword::StopNextKFrame};

constexpr std::uint8_t kSequence = 6;

// ME1 holds its bank as a snapshot in register 5 and as a sequence with a wait of 10 frames in register 6.
class MemoOperationTest : public test_memo::MemoEditTest
{
protected:
    void SetUp() override
    {
        MemoEditTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        panel->Event(kStore, kSequence, 0xFE, 0xFF);
        RunFields(2);
        Preset(kSequence);
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        const std::uint16_t end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
        panel->Event(kElement, end, kInsert, SeqObjKind::WaitTime, test::U32(10));
        RunFields(2);
        Set(OP_MODE_STOP);
        ASSERT_EQ(memo->GetRegisterType(kSequence), REG_TYPE_SEQUENCE);
        panel->Forget();
    }

    void Set(std::uint8_t mode)
    {
        panel->Set(kOperation, mode);
        RunFields(2);
    }

    // The number of messages heard since Forget whose value holds `text`.
    long Heard(const std::string& text) const
    {
        return std::ranges::count_if(panel->Heard(), [&](const test::Message& message) {
            return std::string(message.value.begin(), message.value.end()).find(text) != std::string::npos;
        });
    }
};

// Each row: the mode the memory is brought to, the request, and the mode it is left in.
TEST_F(MemoOperationTest, EachRequestLeavesTheModeOfTheTable)
{
    struct Row
    {
        const char* what;
        std::uint8_t from;
        std::uint8_t request;
        std::uint8_t result;
    };
    const Row rows[] = {
        {"a cut plays a sequence", OP_MODE_STOP, OP_MODE_CUT, OP_MODE_CUT},
        {"a cut that runs through is told as a cut", OP_MODE_STOP, OP_MODE_CUT_THROUGH, OP_MODE_CUT},
        {"a second cut stops the play", OP_MODE_CUT, OP_MODE_CUT, OP_MODE_STOP},
        {"an auto stops a cut", OP_MODE_CUT, OP_MODE_AUTO, OP_MODE_STOP},
        {"an edit during play stops it and edits", OP_MODE_CUT, OP_MODE_EDIT, OP_MODE_EDIT},
        {"a timeline edit while editing changes nothing", OP_MODE_EDIT, OP_MODE_ATL, OP_MODE_EDIT},
        {"an edit while editing saves and edits again", OP_MODE_EDIT, OP_MODE_EDIT, OP_MODE_EDIT},
        {"a cut ends an edit", OP_MODE_EDIT, OP_MODE_CUT, OP_MODE_STOP},
        {"a cancel while stopped changes nothing", OP_MODE_STOP, OP_MODE_CANCEL, OP_MODE_STOP},
    };
    for (const Row& row : rows) {
        if (row.from != OP_MODE_STOP) {
            Set(row.from);
            ASSERT_EQ(Record().operationMode, row.from) << row.what;
        }
        Set(row.request);
        EXPECT_EQ(Record().operationMode, row.result) << row.what;
        EXPECT_EQ(panel->Read(kOperation), row.result) << row.what;
        Set(OP_MODE_STOP);
        ASSERT_EQ(Record().operationMode, OP_MODE_STOP) << row.what;
    }
}

TEST_F(MemoOperationTest, AnAutoWithoutATimeOrARegisterStaysStopped)
{
    panel->Set(kAutoTime, std::uint16_t{0});
    RunFields(2);
    Set(OP_MODE_AUTO);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);

    Preset(20);
    for (const std::uint8_t start : {OP_MODE_CUT, OP_MODE_AUTO, OP_MODE_FADE}) {
        Set(start);
        EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "an empty preset, mode " << int{start};
    }
}

// The countdown is the frames left of the auto time, rounded up, from the fields the run has taken.
TEST_F(MemoOperationTest, TheCountdownOfAnAutoFollowsItsFields)
{
    panel->Set(kAutoTime, std::uint16_t{50});
    RunFields(2);
    panel->Set(kOperation, OP_MODE_AUTO);
    ASSERT_TRUE(RunUntil([&] { return Record().countdown != 0; }, 4));
    const int first = Record().countdown;
    EXPECT_LE(first, 50);
    EXPECT_GE(first, 48);
    panel->Forget();
    RunFields(20);
    EXPECT_EQ(Record().countdown, first - 10);
    EXPECT_GE(panel->Heard(kCountdown).size(), 19U) << "told every field";
}

// A cancel leaves the register as it was stored; a stop writes the edit.
TEST_F(MemoOperationTest, ACancelledEditIsNotWrittenAndAStoppedOneIs)
{
    const auto editAddingAWait = [this](std::uint8_t leave) {
        Set(OP_MODE_EDIT);
        const std::uint16_t end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
        panel->Event(kElement, end, kInsert, SeqObjKind::WaitTime, test::U32(3));
        RunFields(2);
        Set(leave);
        EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
        Set(OP_MODE_EDIT);
        const int count = Record().numSeqObjects.Get();
        Set(OP_MODE_CANCEL);
        return count;
    };
    Preset(kSequence);
    Set(OP_MODE_EDIT);
    const int stored = Record().numSeqObjects.Get();
    Set(OP_MODE_CANCEL);
    EXPECT_EQ(editAddingAWait(OP_MODE_CANCEL), stored);
    EXPECT_EQ(editAddingAWait(OP_MODE_STOP), stored + 1);
}

// A register made in the other T-memory mode is not edited unless the operator agrees.
TEST_F(MemoOperationTest, AnEditOfARegisterOfTheOtherModeAsksOrRefuses)
{
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    ASSERT_TRUE(CSystem::GetInstance()->IsAmericanizedTMem());
    Preset(kSequence);
    panel->Forget();
    Set(OP_MODE_EDIT);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Heard("ERROR!"), 1);
    EXPECT_EQ(Heard("It can not be edited in your current mode."), 1);

    allowEmemDualEdit = 1;
    panel->Forget();
    Set(OP_MODE_EDIT);
    allowEmemDualEdit = 0;
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Heard("WARNING!"), 1);
    EXPECT_EQ(Heard("Activate edit mode"), 1);

    // The request that the dialog sends back comes while it is shown, and goes in.
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    RunFields(2);
    Set(OP_MODE_EDIT);
    EXPECT_EQ(Record().operationMode, OP_MODE_EDIT);
}

// A tape command that the memory does not carry out leaves no motion in its tape status: a stopped or editing
// memory shows no pause or recording, and a play goes on showing the way it runs.
TEST_F(MemoOperationTest, ATapeCommandThatTheMemoryDoesNotCarryOutLeavesTheTapeStatusOfItsMotion)
{
    constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
    struct Case
    {
        std::uint8_t mode;
        std::uint8_t command;
        std::uint8_t status;
    };
    const Case cases[] = {
        {OP_MODE_STOP, VTRCTL_PAUSE, VTRCTL_STOP},      {OP_MODE_STOP, VTRCTL_RECORD, VTRCTL_STOP},
        {OP_MODE_STOP, VTRCTL_DELAY_LINE, VTRCTL_STOP}, {OP_MODE_EDIT, VTRCTL_RECORD, VTRCTL_STOP},
        {OP_MODE_EDIT, VTRCTL_SHUTTLE, VTRCTL_STOP},    {OP_MODE_CUT, VTRCTL_RECORD, VTRCTL_PLAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << ", command " << int{c.command});
        Set(OP_MODE_STOP);
        Set(c.mode);
        ASSERT_EQ(Record().operationMode, c.mode);
        panel->Set(kTape, c.command);
        RunFields(2);
        EXPECT_EQ(Record().operationMode, c.mode) << "the command is not carried out";
        EXPECT_EQ(Record().vtrCtl.tmcState, c.status);
        EXPECT_EQ(panel->Feedback(kTape), c.status) << "the panels are told";
    }
    Set(OP_MODE_STOP);
}

// A goto moves a memory only where its player runs as a tape. A memory that a lever fades, that an edit
// holds, that the edit-list editor steps, or whose empty preset cannot start, moves nowhere: it does not show
// the cue as reached, and the goto is over, so the panels and an editor see no search going on.
TEST_F(MemoOperationTest, AGotoIsReportedReachedOnlyWhereThePlayerMovedToIt)
{
    constexpr Target kGoto{kMe1Memo, VtrKeyword::Goto};
    constexpr std::uint8_t kEmpty = 20;
    struct Case
    {
        std::uint8_t preset;
        std::uint8_t mode;
        std::uint8_t modeAfter;
        std::uint8_t reached;
    };
    const Case cases[] = {
        {kSequence, OP_MODE_STOP, OP_MODE_CUT, 1},  {kSequence, OP_MODE_CUT, OP_MODE_CUT, 1},
        {kSequence, OP_MODE_EDIT, OP_MODE_EDIT, 0}, {kSequence, OP_MODE_ATL, OP_MODE_ATL, 0},
        {kSequence, OP_MODE_FADE, OP_MODE_FADE, 0}, {kEmpty, OP_MODE_STOP, OP_MODE_STOP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << int{c.preset} << ", mode " << int{c.mode});
        Set(OP_MODE_STOP);
        Preset(c.preset);
        Set(c.mode);
        ASSERT_EQ(Record().operationMode, c.mode);
        panel->Set(kGoto, 2, 0x00, 0x00, 0x01, 0x00);
        RunFields(2);
        EXPECT_EQ(Record().operationMode, c.modeAfter);
        EXPECT_EQ(Record().vtrCtl.cueUpDone, c.reached);
        EXPECT_EQ(panel->Feedback<Bytes>(kGoto), (Bytes{c.reached, 0x00, 0x00, 0x01, 0x00}))
            << "a goto in progress only where the memory moved";
    }
    Set(OP_MODE_STOP);
}

// A tape start from stop sets the direction that it plays in. A start that plays nothing, from an empty
// preset or one that only cuts a snapshot, leaves the direction switch as the operator set it.
TEST_F(MemoOperationTest, ATapeStartThatPlaysNothingKeepsTheDirectionOfTheOperator)
{
    constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
    constexpr Target kReverse{kMe1Memo, MemoKeyword::Reverse};
    constexpr std::uint8_t kEmpty = 20;
    struct Case
    {
        std::uint8_t preset;
        std::uint8_t command;
        std::uint8_t reverse;
        std::uint8_t modeAfter;
        std::uint8_t reverseAfter;
    };
    const Case cases[] = {
        {kSequence, VTRCTL_PLAY, 1, OP_MODE_CUT, 0}, {kSequence, VTRCTL_REWIND, 0, OP_MODE_CUT, 1},
        {kEmpty, VTRCTL_PLAY, 1, OP_MODE_STOP, 1},   {kEmpty, VTRCTL_REWIND, 0, OP_MODE_STOP, 0},
        {kEmpty, VTRCTL_JOG, 1, OP_MODE_STOP, 1},    {5, VTRCTL_PLAY, 1, OP_MODE_STOP, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << int{c.preset} << ", command " << int{c.command});
        Set(OP_MODE_STOP);
        Preset(c.preset);
        panel->Set(kReverse, c.reverse);
        RunFields(2);
        panel->Set(kTape, c.command);
        RunFields(2);
        EXPECT_EQ(Record().operationMode, c.modeAfter);
        EXPECT_EQ(Record().reverse, c.reverseAfter);
        EXPECT_EQ(panel->Feedback(kReverse), c.reverseAfter) << "the panels are told";
        panel->Set(kTape, VTRCTL_STOP);
        RunFields(2);
    }
    Set(OP_MODE_STOP);
}

// A tape step counts in the sequence's time, as a cue and a shuttle do: a step forward shows the next field
// also while the memory plays its sequence backwards.
TEST_F(MemoOperationTest, ATapeStepGoesTheWayOfTheTimecodeAlsoInAReversePlay)
{
    constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
    constexpr Target kReverse{kMe1Memo, MemoKeyword::Reverse};
    constexpr std::uint8_t kTwoKeyframes = 10;
    const auto tapeFields = [&] { return static_cast<int>(TBinaryTime(Record().vtrCtl.tc).Fields()); };
    // A transition from program 5 to program 3, with no wait in it.
    panel->Set(kProgram, 5);
    RunFields(2);
    panel->Event(kStore, kTwoKeyframes, 0xFE, 0xFF);
    RunFields(2);
    Preset(kTwoKeyframes);
    Edit();
    panel->Set(kProgram, 3);
    RunFields(2);
    const auto end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
    panel->Event(kElement, end, kInsert, test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
    RunFields(2);
    Set(OP_MODE_STOP);

    for (const std::uint8_t reverse : {0, 1}) {
        SCOPED_TRACE(reverse != 0 ? "backwards" : "forwards");
        panel->Set(kReverse, reverse);
        Preset(kTwoKeyframes);
        Set(OP_MODE_CUT);
        RunFields(6);
        ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
        panel->Set(kTape, VTRCTL_STEP_FORWARD);
        RunFields(2);
        const int at = tapeFields();
        panel->Set(kTape, VTRCTL_STEP_FORWARD);
        RunFields(2);
        EXPECT_EQ(tapeFields(), at + 1) << "a step forward";
        panel->Set(kTape, VTRCTL_STEP_BACK);
        panel->Set(kTape, VTRCTL_STEP_BACK);
        RunFields(2);
        EXPECT_EQ(tapeFields(), at - 1) << "two steps back";
        RunFields(10);
        EXPECT_EQ(tapeFields(), at - 1) << "the steps hold";
        EXPECT_EQ(Record().operationMode, OP_MODE_CUT);
        Set(OP_MODE_STOP);
    }
}

// Steps while the play stands in a wait for a time hold it where they leave it: the wait lets the stopped
// tape through without its time running out, so the play neither runs on to its end nor shows a wait that
// does not hold it. Played on, it waits out the rest of the wait and ends at the end of the sequence.
TEST_F(MemoOperationTest, StepsInAWaitHoldThePlayWhereTheyLeaveIt)
{
    constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
    constexpr std::uint32_t kTotal = 20;  // the wait of 10 frames
    const auto tapeFields = [&] { return TBinaryTime(Record().vtrCtl.tc).Fields(); };
    Preset(kSequence);
    Set(OP_MODE_CUT);
    RunFields(6);
    ASSERT_EQ(Record().waitForWhat, WAIT_TIME);
    for (const std::uint8_t step : {VTRCTL_STEP_FORWARD, VTRCTL_STEP_FORWARD, VTRCTL_STEP_FORWARD}) {
        panel->Set(kTape, step);
        RunFields(2);
    }
    const std::uint32_t at = tapeFields();
    panel->Set(kTape, VTRCTL_STEP_BACK);
    RunFields(12);
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT) << "the play goes on";
    EXPECT_EQ(tapeFields(), at - 1) << "where the steps left it";
    EXPECT_EQ(Record().waitForWhat, WAIT_CONTINUE) << "the stopped tape is not held by the wait";

    panel->Set(kTape, VTRCTL_PLAY);
    RunFields(2);
    EXPECT_EQ(Record().waitForWhat, WAIT_TIME) << "played on, the wait holds again";
    ASSERT_TRUE(RunUntil([&] { return Record().operationMode == OP_MODE_STOP; }, 2 * kTotal));
    EXPECT_EQ(tapeFields(), kTotal) << "the end of the sequence";
}

// A play whose register is moved to another number while it plays is stopped as any play, where the memory
// only took the mode of a stop: the wait that it stood in lets go, and the panels hear the stop at once.
TEST_F(MemoOperationTest, AStopOfAPlayWhoseRegisterWasMovedAwayLetsGoOfItsWait)
{
    constexpr Target kReassign{kMe1Memo, MemoKeyword::Reassign};
    Preset(kSequence);
    Set(OP_MODE_CUT);
    RunFields(6);
    ASSERT_EQ(Record().waitForWhat, WAIT_TIME);
    panel->Event(kReassign, kSequence, 40);
    RunFields(2);
    ASSERT_EQ(memo->GetRegisterType(40), REG_TYPE_SEQUENCE);
    ASSERT_EQ(Record().prstRegisterType, REG_TYPE_EMPTY);
    panel->Forget();
    Set(OP_MODE_STOP);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(Record().waitForWhat, WAIT_CONTINUE) << "the stopped memory waits for nothing";
    RunFields(30);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "the end of the wait starts nothing";
}

// An outside subscriber to the mode hears it, with the program register, also when a select of a sequence
// into the program starts the play.
TEST_F(MemoOperationTest, ASequenceSelectedIntoTheProgramTellsAnOutsideSubscriberOfTheModeThatItPlays)
{
    // The daemon lets go of the subscriber however the test ends.
    struct Subscriber : CExtFeedbackIfc
    {
        ~Subscriber()
        {
            if (daemon != nullptr) {
                daemon->ReleaseAllFeedbacks(this, true);
            }
        }
        void SendMessage(ByteSpan message) override { heard.emplace_back(message.begin(), message.end()); }
        CExtRequestIfc* daemon = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::Low);
        std::vector<Bytes> heard;
    };
    Subscriber subscriber;
    ASSERT_NE(subscriber.daemon, nullptr);
    ASSERT_TRUE(subscriber.daemon->RequestFeedback(kMe1Memo, MemoKeyword::Operation, &subscriber));
    RunFields(2);
    ASSERT_FALSE(subscriber.heard.empty());
    subscriber.heard.clear();

    panel->Set(kSelect, CMemo::MEMO_PROGRAM, kSequence);
    RunFields(2);
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    ASSERT_FALSE(subscriber.heard.empty()) << "the play is not told";
    const Bytes& last = subscriber.heard.back();
    ASSERT_GE(last.size(), 2U);
    EXPECT_EQ((Bytes{last.end() - 2, last.end()}), (Bytes{0, kSequence}));
}

// An edit that the edit-list editor begins on a memory that refuses it, for the register's mode, does not
// begin: the editor hears the failure, and the memory's player keeps no timeline of the editor's, which a
// later play would read the register over.
TEST_F(MemoOperationTest, AnEditorEditThatTheMemoryRefusesDoesNotBegin)
{
    const auto timelines = [this] {
        long count = 0;
        Locked([&] {
            count =
                std::ranges::count_if(CAdvancedTimeline::Timelines(), [&](const CAdvancedTimeline* timeline) {
                    return timeline->GetMemo() == static_cast<CSeqMemoIfc*>(memo);
                });
        });
        return count;
    };
    const long own = timelines();
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    panel->Forget();
    const std::vector<Bytes> refused = panel->Ask({test::ArgClass::Absolute,
                                                   {kAtlEditorAddress, AtlEditorKeyword::AtlEditStart},
                                                   test::Pack(kMe1Memo.cd, kMe1Memo.co, kSequence)},
                                                  {kAtlEditorAddress, AtlEditorKeyword::Error});
    EXPECT_EQ(Heard("ERROR!"), 1);
    EXPECT_EQ(refused.size(), 1U) << "the edit start fails";
    RunFields(2);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP);
    EXPECT_EQ(timelines(), own) << "the editor's timeline stays in the memory's player";
}

// A timeline edit refused for the register's mode leaves the americanized play that asked for it running.
TEST_F(MemoOperationTest, ARefusedTimelineEditDuringAnAmericanizedPlayLeavesThePlay)
{
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    Preset(kSequence);
    panel->Set(kProgram, 3);
    RunFields(2);
    Set(OP_MODE_CUT);
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    RunFields(6);
    panel->Forget();
    Set(OP_MODE_ATL);
    EXPECT_EQ(Heard("ERROR!"), 1);
    EXPECT_EQ(Record().operationMode, OP_MODE_CUT) << "the register is of the other mode";
    EXPECT_EQ(Record().waitForWhat, WAIT_TIME) << "still in the sequence's wait";
    ASSERT_TRUE(RunUntil([&] { return Record().operationMode == OP_MODE_STOP; }, 120)) << "the play ends";
}

// A change of the auto time while the memory plays its sequence leaves the play running to its end, in a cut
// as in an auto (which keeps the length it began with); it froze the play in its mode, which then told a cut
// or an auto that moved no more until a stop.
TEST_F(MemoOperationTest, AChangeOfTheAutoTimeLeavesAPlayRunning)
{
    panel->Set(kAutoTime, std::uint16_t{20});
    RunFields(2);
    for (const std::uint8_t mode : {OP_MODE_CUT, OP_MODE_AUTO}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Preset(kSequence);
        Set(mode);
        ASSERT_EQ(Record().operationMode, mode);
        RunFields(4);
        const std::uint32_t before = TBinaryTime(Record().vtrCtl.tc).Fields();
        panel->Set(kAutoTime, std::uint16_t{30});
        RunFields(4);
        EXPECT_GT(TBinaryTime(Record().vtrCtl.tc).Fields(), before) << "the play moves on";
        EXPECT_TRUE(RunUntil([&] { return Record().operationMode == OP_MODE_STOP; }, 60))
            << "and ends by itself";
        Set(OP_MODE_STOP);
        panel->Set(kAutoTime, std::uint16_t{20});
        RunFields(2);
    }
}

// A sequence that waits for the operator has no end: an auto cannot run it, whatever an earlier play left
// armed, while a fade that halts at each keyframe can, since the keyframes bound each of its runs.
TEST_F(MemoOperationTest, AnEndlessSequencePlaysInAFadeOnlyWhenItHaltsAtKeyframes)
{
    Preset(kSequence);
    Set(OP_MODE_EDIT);
    const std::uint16_t end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
    panel->Event(kElement, end, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    Set(OP_MODE_STOP);
    panel->Set(kAutoTime, std::uint16_t{20});
    panel->Set(kStopNextKFrame, 1);
    RunFields(2);

    // A cut, which has no end to keep, leaves the halt at keyframes armed behind it.
    Set(OP_MODE_CUT);
    ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
    Set(OP_MODE_STOP);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
    Set(OP_MODE_AUTO);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "an auto does not halt at keyframes";
    Set(OP_MODE_FADE);
    EXPECT_EQ(Record().operationMode, OP_MODE_FADE) << "the keyframes bound the fade";
    Set(OP_MODE_STOP);
    ASSERT_EQ(Record().operationMode, OP_MODE_STOP);

    panel->Set(kStopNextKFrame, 0);
    RunFields(2);
    Set(OP_MODE_FADE);
    EXPECT_EQ(Record().operationMode, OP_MODE_STOP) << "a fade that runs through";
}

// A cut of a track of several keyframes halts behind the first, also where the others lie in the list of an
// extern sequence: the run meets them as it meets its own, while a track of one keyframe runs through it.
TEST_F(MemoOperationTest, ACutHaltsBehindTheFirstKeyframeAlsoWhereTheNextLieInAnExternSequence)
{
    constexpr Target kCursor{kMe1Memo, MemoKeyword::CursorIndex};
    constexpr std::uint8_t kNested = 10;
    constexpr std::uint8_t kOwn = 11;
    constexpr std::uint8_t kPlaysNested = 12;
    const Bytes keyframe = test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0});
    // A snapshot of `first`, then before its end the elements that `then` puts in.
    const auto make = [&](std::uint8_t reg, std::uint8_t first, const std::function<void()>& then) {
        panel->Set(kProgram, first);
        RunFields(2);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
        Preset(reg);
        Edit();
        then();
        Set(OP_MODE_STOP);
    };
    const auto insertBeforeEnd = [&](const Bytes& element) {
        const auto end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
        panel->Set(kCursor, end);
        RunFields(2);
        panel->Event(kElement, end, kInsert, element);
        RunFields(2);
    };
    const auto keyframeOf = [&](std::uint8_t source) {
        panel->Set(kProgram, source);
        RunFields(2);
        insertBeforeEnd(keyframe);
    };
    make(kNested, 3, [&] { keyframeOf(9); });
    make(kOwn, 5, [&] {
        keyframeOf(3);
        keyframeOf(9);
    });
    make(kPlaysNested, 5, [&] {
        insertBeforeEnd(test::Pack(SeqObjKind::ExternSequence, test::U32(0), std::uint16_t{kNested}));
    });

    struct Case
    {
        std::uint8_t reg;
        bool halts;
    };
    const Case cases[] = {{kOwn, true}, {kPlaysNested, true}, {kSequence, false}};
    panel->Set({kMe1Memo, MemoKeyword::AutoRun}, 0);
    RunFields(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reg));
        panel->Set(kProgram, 7);
        RunFields(2);
        Preset(c.reg);
        Set(OP_MODE_CUT);
        RunFields(120);
        EXPECT_EQ(panel->Read(kProgram), 5) << "the first keyframe";
        EXPECT_EQ(Record().waitForWhat == WAIT_USER, c.halts);
        EXPECT_EQ(Record().operationMode, c.halts ? OP_MODE_CUT : OP_MODE_STOP);
        Set(OP_MODE_STOP);
    }
}

// A play that halts at keyframes halts at the first, and a continue runs it on to the next one past the wait
// between them, which acts as in a cut: the run ends on the second keyframe, in the wait's time and the
// transition's after a wait for a time, and in the transition's after the operator has continued.
TEST_F(MemoOperationTest, ARunToTheNextKeyframeGoesOnPastAWaitAndEndsOnTheKeyframe)
{
    constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
    constexpr Target kCursor{kMe1Memo, MemoKeyword::CursorIndex};
    constexpr int kTransitionFields = 50;  // the auto time, a second
    constexpr int kWaitFields = 20;
    const auto insertBeforeEnd = [&](const Bytes& element) {
        const auto end = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 1);
        panel->Set(kCursor, end);
        RunFields(2);
        panel->Event(kElement, end, kInsert, element);
        RunFields(2);
    };
    struct Case
    {
        std::uint8_t reg;
        Bytes wait;
    };
    const Case cases[] = {{10, test::Pack(SeqObjKind::WaitTime, test::U32(kWaitFields / 2))},
                          {11, test::Pack(SeqObjKind::WaitUser)}};
    for (const Case& c : cases) {
        const bool forTime = c.wait.front() == SeqObjKind::WaitTime;
        SCOPED_TRACE(forTime ? "a wait for a time" : "a wait for the operator");
        // Keyframes of programs 5, 3 and 9, with the wait between the first two.
        panel->Set(kProgram, 5);
        RunFields(2);
        panel->Event(kStore, c.reg, 0xFE, 0xFF);
        RunFields(2);
        Preset(c.reg);
        Set(OP_MODE_EDIT);
        ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
        insertBeforeEnd(c.wait);
        for (const std::uint8_t source : {3, 9}) {
            panel->Set(kProgram, source);
            RunFields(2);
            insertBeforeEnd(test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
        }
        Set(OP_MODE_STOP);
        panel->Set(kProgram, 7);
        panel->Set(kStopNextKFrame, 1);
        RunFields(2);

        Set(OP_MODE_CUT);
        ASSERT_TRUE(RunUntil([&] { return Record().waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME; }, 20));
        ASSERT_EQ(Record().operationMode, OP_MODE_FADE);
        ASSERT_EQ(panel->Read(kProgram), 5) << "the first keyframe";
        const auto resume = [&](std::uint8_t held) {
            panel->Set(kPause, WAIT_CONTINUE);
            ASSERT_TRUE(RunUntil([&] { return Record().waitForWhat != held; }, 4));
        };
        resume(WAIT_STOP_AT_NEXT_KEYFRAME);
        std::uint32_t from = os::tickGet();
        int run = kTransitionFields;
        if (forTime) {
            run += kWaitFields;
        } else {
            ASSERT_TRUE(RunUntil([&] { return Record().waitForWhat == WAIT_USER; }, 4));
            RunFields(100);
            EXPECT_EQ(Record().waitForWhat, WAIT_USER) << "held";
            resume(WAIT_USER);
            from = os::tickGet();
        }
        EXPECT_TRUE(RunUntil([&] { return Record().waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME; }, run + 10));
        EXPECT_NEAR(static_cast<int>(os::tickGet() - from), run, 4) << "the time of the way";
        EXPECT_EQ(Record().operationMode, OP_MODE_FADE);
        EXPECT_EQ(panel->Read(kProgram), 3) << "the second keyframe";

        Set(OP_MODE_STOP);
        ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
        panel->Set(kStopNextKFrame, 0);
        RunFields(2);
    }
}

// An element edit asked for while the play stands in a wait stops the play first: the wait is no longer shown
// when the edit deletes or cuts it.
TEST_F(MemoOperationTest, AWaitTakenAwayByAnEditWhileThePlayStandsInItIsNoLongerShown)
{
    constexpr std::uint8_t kDelete = 3;
    constexpr std::uint8_t kCut = 5;
    constexpr std::uint8_t kClipboard = 0;
    for (const std::uint8_t edit : {kDelete, kCut}) {
        {
            SCOPED_TRACE(testing::Message() << "edit " << int{edit});
            Preset(kSequence);
            Set(OP_MODE_CUT);
            ASSERT_EQ(Record().operationMode, OP_MODE_CUT);
            ASSERT_TRUE(RunUntil([&] { return Record().waitForWhat == WAIT_TIME; }, 20));
            const std::uint16_t wait = static_cast<std::uint16_t>(Record().numSeqObjects.Get() - 2);
            panel->Forget();
            if (edit == kCut) {
                panel->Event(kElement, wait, edit, kClipboard);
            } else {
                panel->Event(kElement, wait, edit);
            }
            RunFields(2);
            EXPECT_EQ(Record().operationMode, OP_MODE_EDIT);
            EXPECT_EQ(Record().waitForWhat, WAIT_CONTINUE);
            EXPECT_EQ(Record().waitStatus, WAIT_STATE_RUNNING);
            Set(OP_MODE_CANCEL);
            ASSERT_EQ(Record().operationMode, OP_MODE_STOP);
        }
    }
}

}  // namespace
}  // namespace mixer
