/*
 * Plays sequence elements (waits, triggers, transitions, loops, start and end symbols) one at a
 * time against a recording TestMemo, and checks what they return and what they made the memory do.
 * The usual cycle is to build an element, call PrepareExecute, then call Execute with the fields
 * elapsed: 0 means that it holds, 1 that it is done and play can go on. The tapeStatus and
 * tapeControl of the memo steer the elements, and its lists of waits, sends, recalls and dissolves
 * keep the calls in order. Elements are linked by plain pointers and the tests own them, so
 * several tests unlink them before they are destroyed. Tests that need the devices of a frame or
 * the clock run in fixtures.
 */
#include "seq_test_memo.h"

#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
#include "mixer/recall/sequences/triggers/seq_trigger_gpo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_make_memo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_pbus.h"
#include "mixer/recall/sequences/triggers/seq_trigger_tmc.h"
#include "mixer/recall/sequences/waits/seq_wait_gpi.h"
#include "mixer/recall/sequences/waits/seq_wait_master_track.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "mixer/recall/sequences/waits/seq_wait_timecode.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;
using Wait = TestMemo::Wait;

// The second argument of Execute, the number of the current field, is fixed at 0 here. That suits
// elements that look only at the elapsed time; the endless loop test calls Execute itself because
// its result depends on that number.
int Step(CSequenceObject& element, TestMemo& memo, std::uint32_t elapsed,
         EPlayDirection direction = PLAY_FORWARD)
{
    return element.Execute(&memo, 0, elapsed, direction);
}

// --- waits

TEST(Wait, ATimeWaitHoldsForTwoFieldsAFrameAndShowsItself)
{
    TestMemo memo;
    CSeqWaitTime wait(&memo, 3);
    wait.PrepareExecute(&memo, PLAY_FORWARD);
    // Elapsed time is counted in fields, two to a frame: 3 frames make 6 fields, so the wait still
    // holds at 5 and ends at 6.
    EXPECT_EQ(Step(wait, memo, 0), 0);
    EXPECT_TRUE(wait.Waiting());
    EXPECT_EQ(Step(wait, memo, 5), 0);
    EXPECT_EQ(Step(wait, memo, 6), 1);
    EXPECT_TRUE(wait.Executed());
    // One entry when the wait comes on and one that clears it. The step at 5 adds nothing, so a
    // wait that merely goes on holding is not shown again.
    EXPECT_EQ(memo.waits, (std::vector<Wait>{{MemoWait::Time, 3}, {MemoWait::None, 0}}));

    // No time at all: it shows and ends in the same field.
    TestMemo other;
    CSeqWaitTime none(&other, 0);
    none.PrepareExecute(&other, PLAY_FORWARD);
    EXPECT_EQ(Step(none, other, 0), 1);
    EXPECT_EQ(other.waits, (std::vector<Wait>{{MemoWait::Time, 0}, {MemoWait::None, 0}}));
}

// Waits and triggers act only while the memory is driven by tape-motion commands. A memory in cut, auto or
// fade mode reports the stop status, so there a sequence runs through its waits and fires no trigger: the
// operator sees no wait on the panel and the sequence goes straight on.
TEST(Wait, WithTheMemoryAtStopEveryWaitButTheMasterTrackPassesUnseen)
{
    TestMemo memo;
    // 0 is the stop status. It has to be set before the steps, since the elements ask the memory
    // for it while they play.
    memo.tapeStatus = 0;
    std::vector<std::unique_ptr<CSequenceObject>> waits;
    waits.push_back(std::make_unique<CSeqWaitTime>(&memo, 100));
    waits.push_back(std::make_unique<CSeqWaitUser>(&memo, -1));
    waits.push_back(std::make_unique<CSeqWaitGpi>(&memo, 4));
    waits.push_back(
        std::make_unique<CSeqWaitTimecode>(&memo, std::uint16_t{0x0116}, TBinaryTime(1, 0, 0, 0)));
    for (const auto& wait : waits) {
        wait->PrepareExecute(&memo, PLAY_FORWARD);
        // The elapsed time is 0, so the wait of 100 frames cannot have run out: the stop status
        // alone lets it through. The user wait with its count of -1 would otherwise stop on every
        // pass.
        EXPECT_EQ(Step(*wait, memo, 0), 1) << wait->GetName();
        EXPECT_TRUE(wait->Executed()) << wait->GetName();
    }
    EXPECT_TRUE(memo.waits.empty());

    // The master track wait is the exception: it holds at stop as well, because it is released by
    // SyncContinue and not by the tape status.
    CSeqWaitMasterTrack master(&memo);
    master.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(master, memo, 0), 0);
    EXPECT_TRUE(master.Waiting());
}

// A positive count is used up by the stops, while -1 never runs out. With a count of 1 the first
// pass holds until Continue, and the second returns 1 at elapsed 0.
TEST(Wait, AUserWaitStopsAsOftenAsItsCountSays)
{
    TestMemo memo;
    CSeqWaitUser once(&memo, 1);
    once.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(once, memo, 0), 0);
    // The operator continues: the memory makes the player go on, which finishes and passes the element.
    once.Continue(PLAY_FORWARD);
    EXPECT_EQ(Step(once, memo, 10), 1);
    // FinishExecute closes the first pass before the element is prepared again, as when a sequence
    // comes round to it a second time. The count must survive both calls, or the second pass would
    // stop again.
    once.FinishExecute(&memo, PLAY_FORWARD);
    once.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(once, memo, 0), 1);
    // Only the first pass left entries. The second went through without showing a wait, so the
    // operator is not asked to continue something that does not hold.
    EXPECT_EQ(memo.waits, (std::vector<Wait>{{MemoWait::User, 0}, {MemoWait::None, 0}}));

    CSeqWaitUser always(&memo, -1);
    for (int pass = 0; pass < 3; ++pass) {
        always.PrepareExecute(&memo, PLAY_FORWARD);
        EXPECT_EQ(Step(always, memo, 0), 0) << pass;
        always.Continue(PLAY_FORWARD);
        // This step ends the pass that Continue has released; without it the next PrepareExecute
        // would meet an element that is still waiting.
        Step(always, memo, 1);
    }
}

// An edit of a wait that is on reaches the memory, which would otherwise go on waiting for the old input or
// showing the old time; an edit of a wait that is not on tells the memory nothing.
TEST(Wait, AnEditWhileTheWaitIsOnWaitsForTheNewValue)
{
    TestMemo memo;
    CSeqWaitGpi gpi(&memo, 3);
    TSequenceObject record{};
    record.objectIdentity = 5;
    // The wait is not on yet, so the new input 5 is stored without a word to the memory. It shows
    // up as the first entry once the wait is stepped.
    gpi.ChangeParameters(record);
    EXPECT_TRUE(memo.waits.empty());

    gpi.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(gpi, memo, 0), 0);
    record.objectIdentity = 7;
    gpi.ChangeParameters(record);
    // No step runs between the two edits, yet both 7 and 9 are in the list below. Each edit
    // therefore tells the memory itself and does not leave that to the next step, which would have
    // reported only 9.
    gpi.TrackObjectModify(gpi.TrackObjectId(0), 9);
    EXPECT_EQ(Step(gpi, memo, 1), 0);
    EXPECT_EQ(memo.waits, (std::vector<Wait>{{MemoWait::Gpi, 5}, {MemoWait::Gpi, 7}, {MemoWait::Gpi, 9}}));

    TestMemo timed;
    CSeqWaitTime wait(&timed, 10);
    wait.PrepareExecute(&timed, PLAY_FORWARD);
    EXPECT_EQ(Step(wait, timed, 0), 0);
    // The new length counts from the start of the wait and not from the edit: 4 frames are 8
    // fields, so the wait holds at 7 and ends at 8, long before the 20 fields of the old length.
    wait.TrackObjectModify(wait.TrackObjectId(0), 4);
    EXPECT_EQ(Step(wait, timed, 7), 0);
    EXPECT_EQ(Step(wait, timed, 8), 1);
    EXPECT_EQ(timed.waits,
              (std::vector<Wait>{{MemoWait::Time, 10}, {MemoWait::Time, 4}, {MemoWait::None, 0}}));
}

// SyncContinue answers how many releases it took: offered 0 it takes none and the wait goes on,
// offered 1 it takes it. The release does not end the element by itself; the next Execute does.
TEST(Wait, AMasterTrackWaitTakesOneReleaseAndEndsOnTheNextStep)
{
    TestMemo memo;
    CSeqWaitMasterTrack wait(&memo);
    wait.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(wait, memo, 0), 0);
    EXPECT_EQ(wait.SyncContinue(0), 0);
    EXPECT_EQ(Step(wait, memo, 1), 0);
    EXPECT_EQ(wait.SyncContinue(1), 1);
    EXPECT_EQ(Step(wait, memo, 2), 1);
    // SyncTracks tells the two kinds of wait apart: 0 for the wait on the master track, 1 for a
    // time wait.
    EXPECT_EQ(wait.SyncTracks(PLAY_FORWARD), 0);
    EXPECT_EQ(CSeqWaitTime(&memo, 1).SyncTracks(PLAY_FORWARD), 1);
    // A master track wait holds without being shown, so nothing was reported through the whole
    // cycle.
    EXPECT_TRUE(memo.waits.empty());
}

TEST(Wait, ATimeWaitSplitsClipsAndAbsorbsTime)
{
    TestMemo memo;
    CSeqWaitTime wait(&memo, 100);
    // The two borders of a split. At 0 nothing lies before the cut and the element itself is the
    // part behind it; at 100, its full length, nothing is left behind the cut and the result is
    // null. Neither call shortens the wait.
    EXPECT_EQ(wait.TrackInsert(0), &wait);
    EXPECT_EQ(wait.TrackInsert(100), nullptr);
    // A cut inside makes a new element for the remaining 60 frames, linked behind the first, which
    // keeps 40. The caller owns the new one, hence the unique_ptr.
    const std::unique_ptr<CSequenceObject> rest(wait.TrackInsert(40));
    EXPECT_EQ(wait.GetDuration(nullptr), 40U);
    EXPECT_EQ(rest->GetDuration(nullptr), 60U);
    EXPECT_EQ(wait.GetNextObject(0), rest.get());

    CSeqWaitTime cut(&memo, 100);
    // The clip is taken out of the element and returned as one of its own, owned by the caller. No
    // time is lost: the two lengths add up to the 100 frames there were.
    const std::unique_ptr<CSequenceObject> piece(cut.TrackObjectClip(30, 20, 1));
    EXPECT_EQ(cut.GetDuration(nullptr), 50U);
    EXPECT_EQ(piece->GetDuration(nullptr), 50U);

    // 70 frames taken from the 40 and the 60 behind them; more than the list holds ends with none.
    EXPECT_EQ(wait.SubtractAddTime(70, 0, PLAY_FORWARD), rest.get());
    EXPECT_EQ(wait.GetDuration(nullptr), 0U);
    EXPECT_EQ(rest->GetDuration(nullptr), 30U);
    // The second argument adds time: 30 frames become 40, and the element that took them is
    // returned.
    EXPECT_EQ(rest->SubtractAddTime(0, 10, PLAY_FORWARD), rest.get());
    EXPECT_EQ(rest->GetDuration(nullptr), 40U);
    // The first wait is down to 0 and the one behind it has 40, so 50 frames cannot be found.
    EXPECT_EQ(wait.SubtractAddTime(50, 0, PLAY_FORWARD), nullptr);
    // Takes the second part out of the list while both elements are alive, so that the first is
    // not left pointing at it when the unique_ptr deletes it.
    rest->Remove();
}

TEST(Wait, EveryWaitBecomesAMasterTrackWaitInACopyOfATrack)
{
    TestMemo memo;
    // Shared pointers because a vector cannot be filled with unique_ptr from a braced list: the
    // elements of such a list can only be copied.
    const std::vector<std::shared_ptr<CSequenceObject>> waits{
        std::make_shared<CSeqWaitTime>(&memo, 5), std::make_shared<CSeqWaitUser>(&memo, -1),
        std::make_shared<CSeqWaitGpi>(&memo, 2), std::make_shared<CSeqWaitMasterTrack>(&memo)};
    const CMixDescrPtr cursor;
    for (const auto& wait : waits) {
        // CopyTrack hands over a new element, so the result needs an owner. The type of the source
        // is lost on purpose of the copied track: only a wait for the master track remains,
        // whatever the source waited for.
        const std::unique_ptr<CSequenceObject> copy(wait->CopyTrack(cursor));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->TypeCode(), SeqType::WaitMasterTrack) << wait->GetName();
    }
    // A trigger has no counterpart in the copied track and yields null, so a caller has to check
    // the result before linking it.
    EXPECT_EQ(CSeqTriggerGPO(&memo, 1).CopyTrack(cursor), nullptr);
}

using TimecodeWaitTest = test::FrameTest;

// An element that waited for a device that cannot deliver timecode would hold the sequence for
// good. Both waits here end on their first step instead, at elapsed 0.
TEST_F(TimecodeWaitTest, AWaitForADeviceThatIsNotThereEndsAndSaysSo)
{
    TestMemo memo;
    Locked([&memo] {
        CSeqWaitTimecode missing(&memo, std::uint16_t{0x7E7D}, TBinaryTime(1, 0, 0, 0));
        missing.PrepareExecute(&memo, PLAY_FORWARD);
        EXPECT_EQ(Step(missing, memo, 0), 1);
        // Device 0 ends the wait in the same way, but the test expects a message only for the
        // device above. That message prints the number low byte first, so 0x7E7D reads as 7d 7e.
        CSeqWaitTimecode silent(&memo, std::uint16_t{0}, TBinaryTime(1, 0, 0, 0));
        silent.PrepareExecute(&memo, PLAY_FORWARD);
        EXPECT_EQ(Step(silent, memo, 0), 1);
    });
    // Reported under the element's operation.
    ExpectError("in Execute():\n   device 7d 7e not found.");
}

// --- triggers

TEST(Trigger, OutputNumbersLeadToTheInputsOrToOtherOutputs)
{
    // One output number and the object that it leads to, with the keyword of the command that is
    // sent there.
    struct Case
    {
        std::uint8_t output;
        _TCmdDestObj destination;
        std::uint8_t keyword;
    };
    // 0x45 leads to input 5, under 0x15 and with keyword 4. The others stay outputs under 0x16
    // with keyword 8: 0xA3 turns into 0x44 and 0xE2 into 0x63, while 0x61, 0xC5 and 0x03 keep
    // their numbers.
    for (const Case& c :
         {Case{0x45, {0x15, 0x05}, 4}, Case{0xA3, {0x16, 0x44}, 8}, Case{0xE2, {0x16, 0x63}, 8},
          Case{0x61, {0x16, 0x61}, 8}, Case{0xC5, {0x16, 0xC5}, 8}, Case{0x03, {0x16, 0x03}, 8}}) {
        const CSeqTriggerGPO::Route route = CSeqTriggerGPO::RouteOf(c.output);
        // The braces widen the number to int; streamed as std::uint8_t it would be printed as a
        // character.
        EXPECT_EQ(route.destination, c.destination) << int{c.output};
        EXPECT_EQ(route.keyword, c.keyword) << int{c.output};
    }
}

// A command trigger without an address used to stay prepared, and the player spun on it within one field.
TEST(Trigger, ACommandTriggerWithoutAnAddressIsDoneWithoutSending)
{
    TestMemo memo;
    const std::uint8_t command[] = {0x07, 0x01, 0x08, 0x06, 0x00};
    // The address, third in the list, is 0. The trigger must still reach the executed state and
    // return 1, since the player goes on only from an element that is done.
    CSeqTriggerCommand nowhere(&memo, "CUT", 0, 0xB41C, 0, 5, command);
    nowhere.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(nowhere, memo, 0), 1);
    EXPECT_TRUE(nowhere.Executed());
    EXPECT_TRUE(memo.sends.empty());

    // The same command with an address is sent once, to that address and byte for byte as it was
    // given.
    CSeqTriggerCommand panel(&memo, "CUT", 0x7F00000A, 0xB41C, 0, 5, command);
    panel.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(panel, memo, 0), 1);
    ASSERT_EQ(memo.sends.size(), 1U);
    EXPECT_EQ(memo.sends[0].address, 0x7F00000AU);
    EXPECT_EQ(memo.sends[0].bytes, Bytes(std::begin(command), std::end(command)));

    // At stop the trigger passes as done but sends nothing: the count of sends stays at the 1 from
    // before.
    memo.tapeStatus = 0;
    panel.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(Step(panel, memo, 0), 1);
    EXPECT_EQ(memo.sends.size(), 1U);
}

TEST(Trigger, ACommandLongerThanItsBufferIsRefusedFromAFile)
{
    // The record is built by hand: type, header, the length 3 of the name and the name itself,
    // then the address. The bytes must follow the layout that Build reads.
    Bytes record{SeqType::TriggerCommand, 0, 0, 3, 'C', 'U', 'T'};
    Put32(record, 0x7F00000A);
    // Numbers of two bytes are stored low byte first: 0x1C, 0xB4 is port 0xB41C and 0x00, 0x04 is
    // 1024.
    record.insert(record.end(), {0x1C, 0xB4, 0, 0x00, 0x04});  // port, destination, length 1024
    // All 1024 bytes are really there, so the stream does not turn bad for want of data. It is the
    // length that is refused.
    record.resize(record.size() + 1024, 0x11);
    CInputStreamBytes in(record, 4);
    const std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
    // A refused record still gives an element, with an empty command. The caller learns of the
    // failure from the state of the stream and not from a null pointer.
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(in.Bad());
    EXPECT_EQ(static_cast<CSeqTriggerCommand&>(*element).CommandLength(), 0);
}

TEST(Trigger, AMakeMemoryTriggerSendsAndStoresOneByte)
{
    TestMemo memo;
    CSeqTriggerMAKEMEMO trigger(&memo, 0);
    // The editor passes a wider number than the trigger can hold. 0x1FF is cut to its low byte
    // 0xFF, and the value sent and the value written to the file must agree on that.
    trigger.TrackObjectModify(trigger.TrackObjectId(0), 0x1FF);
    trigger.PrepareExecute(&memo, PLAY_FORWARD);
    Step(trigger, memo, 0);
    EXPECT_EQ(memo.makeMemos, std::vector<std::uint8_t>{0xFF});
    COutputStreamBytes out;
    trigger.Write(out, 1);
    EXPECT_EQ(out.Bytes(), (Bytes{SeqType::TriggerMakeMemo, 1, 0, 0xFF}));
}

TEST(Trigger, ATapeMotionTriggerKeepsItsDeviceAndCommandInOneParameter)
{
    TestMemo memo;
    // The upper half names the device, low byte first, and the lower half the command: 0x00160003
    // splits into 0x0016, giving the target 0x16, 0x00, and the parameter 3.
    CSeqTriggerTMC trigger(&memo, 0x00160003U);
    EXPECT_EQ(trigger.Target(), (_TCmdDestObj{0x16, 0x00}));
    EXPECT_EQ(trigger.Parameter(), 3U);
    EXPECT_EQ(trigger.TrackObjectParameter(0), 0x00160003U);
    EXPECT_EQ(trigger.TrackObjects(), 2);

    // Cut and copy: a copy has the same parameters and ids of its own.
    const std::unique_ptr<CSequenceObject> copy(trigger.TrackObjectClip(5, 5, 0));
    EXPECT_EQ(copy->TrackObjectParameter(0), 0x00160003U);
    // Ids of its own matter because the editor addresses parameters by id; with shared ids an edit
    // of the copy could not be told from one of the source.
    EXPECT_NE(copy->GetTrackObjectId(), trigger.GetTrackObjectId());
}

// --- transitions

TEST(Transition, TheLinearFactorIsTheShareOfTheFieldsThatHavePassed)
{
    // 25 frames are 50 fields. The factor is a 32-bit binary fraction in which 0x80000000 stands
    // for one half, so 25 fields passed give exactly that.
    CSeqTransition transition(nullptr, 25);
    transition.PrepareInterpolation(25, CFixpoint());
    EXPECT_EQ(transition.Factor().Raw(), 0x80000000U);
    // The second argument is the part of a field that has passed as well: 49 fields and a half out
    // of 50 make 0.99.
    transition.PrepareInterpolation(49, CFixpoint(0x80000000));
    EXPECT_EQ(transition.Factor().Raw(), static_cast<std::uint32_t>(49.5 / 50 * 4294967296.0));
}

TEST(Transition, TheSShapeIsSlowAtBothEnds)
{
    CSeqTranSLinear transition(nullptr, 50);
    struct Case
    {
        std::uint32_t fields;
        std::uint32_t factor;
    };
    // x = fields / 100
    for (const Case& c : {Case{25, 0x20000000}, Case{50, 0x80000000}, Case{75, 0xE0000000}}) {
        transition.PrepareInterpolation(c.fields, CFixpoint());
        EXPECT_EQ(transition.Factor().Raw(), c.factor) << c.fields;
    }
    // The last instant before the end. A 32-bit fraction cannot hold 1.0, so the curve has to stay
    // a little below it.
    transition.PrepareInterpolation(99, CFixpoint(0xFFFFFFFF));
    EXPECT_LE(transition.Factor().Raw(), 0xFFFFFFFCU);
}

// start, transition, keyframe, end: the keyframe is the transition's target.
class TransitionPlay
{
public:
    // The transition lives on the heap, unlike its neighbours, because ChangeTransitionType can
    // put another object in its place; a test that does so stores the new pointer here. The
    // direction given to a symbol says which end it is: forward for the start, reverse for the
    // end.
    explicit TransitionPlay(TestMemo& memo, std::uint32_t frames, std::uint32_t switchPoint)
        : start(&memo, PLAY_FORWARD), transition(new CSeqTransition(&memo, frames, switchPoint)),
          keyframe(&memo, 1, 0), end(&memo, PLAY_REVERSE)
    {
        start.Append(transition, 0);
        transition->Append(&keyframe, 0);
        keyframe.Append(&end, 0);
    }
    ~TransitionPlay()
    {
        // Unlinked first, while the neighbours still exist: this body runs before the members are
        // destroyed, and neither the start nor the keyframe may keep a pointer to the deleted
        // transition.
        transition->Remove();
        delete transition;
    }

    CSeqStartEndSymbol start;
    CSeqTransition* transition;
    CSeqKeyframe keyframe;
    CSeqStartEndSymbol end;
};

TEST(Transition, ForwardPlayDissolvesEachFieldAndFinishesAtTheEnd)
{
    TestMemo memo;
    // With 25 frames and a switch point of 25, the switch lies at the very end, so none happens on
    // the way.
    TransitionPlay play(memo, 25, 25);
    play.transition->PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_TRUE(play.transition->Prepared());
    // Preparing the transition prepares its target too; the test never prepares the keyframe
    // itself.
    EXPECT_TRUE(play.keyframe.Prepared());
    EXPECT_EQ(play.keyframe.GetTransitionDuration(), 0U);

    EXPECT_EQ(play.transition->Execute(&memo, 0, 25, CFixpoint(), PLAY_FORWARD), 0);
    EXPECT_EQ(memo.dissolves.back(), 0x80000000U);
    // At the end: once more at the last field, then finished, without a release (no switch point inside).
    const std::size_t recalls = memo.recalls.size();
    // 25 frames end at field 50. The last dissolve is held at field 49 with a nearly full
    // fraction, because 50 of 50 would be 1.0, which the factor cannot hold.
    EXPECT_EQ(play.transition->Execute(&memo, 0, 50, CFixpoint(), PLAY_FORWARD), 1);
    EXPECT_EQ(memo.dissolves.back(), CFixpoint(49, 50, 0xFFFFFFFF).Raw());
    EXPECT_EQ(memo.finished, std::vector<std::uint8_t>{0});
    EXPECT_EQ(memo.recalls.size(), recalls);
}

TEST(Transition, ASwitchPointAtTheStartAppliesTheTargetAndDrivesOnce)
{
    TestMemo memo;
    TransitionPlay play(memo, 10, 0);
    play.transition->PrepareExecute(&memo, PLAY_FORWARD);
    // Drops whatever the preparation recorded, so that the indexes below count from the first
    // step.
    memo.recalls.clear();
    EXPECT_EQ(play.transition->Execute(&memo, 0, 0, CFixpoint(), PLAY_FORWARD), 0);
    // The target at its switch point (recall, no drive), then one drive of the result.
    ASSERT_EQ(memo.recalls.size(), 2U);
    EXPECT_EQ(memo.recalls[0].switches.recall, 1);
    EXPECT_EQ(memo.recalls[0].switches.drive, 0);
    EXPECT_EQ(memo.recalls[1].switches.drive, 1);
    EXPECT_EQ(memo.recalls[1].switches.release, 0);
    EXPECT_TRUE(play.keyframe.Executing());

    EXPECT_EQ(play.transition->Execute(&memo, 0, 20, CFixpoint(), PLAY_FORWARD), 1);
    // Here the finish carries 1 and the last recall releases; in the transition without a switch
    // on the way it carried 0 and no recall followed.
    EXPECT_EQ(memo.finished, std::vector<std::uint8_t>{1});
    EXPECT_EQ(memo.recalls.back().switches.release, 1);
}

TEST(Transition, AChangeOfKindTakesThePlaceInTheList)
{
    TestMemo memo;
    TransitionPlay play(memo, 30, 30);
    TSequenceObject record;
    record.seqObjType = SeqObjKind::TransitionSLinear;
    CSeqTransition& replaced = play.transition->ChangeTransitionType(record);
    // The holder must follow the replacement, since its destructor unlinks and deletes whatever
    // this pointer names.
    play.transition = &replaced;
    EXPECT_EQ(replaced.TypeCode(), SeqType::TransitionSLinear);
    EXPECT_EQ(replaced.GetDuration(nullptr), 30U);
    // Both neighbours must lead to the new element. A link left on the old one would send the
    // player or the editor to an object that is no longer in the list.
    EXPECT_EQ(play.start.GetNextObject(0), &replaced);
    EXPECT_EQ(play.keyframe.GetPreviousObject(0), &replaced);

    record.seqObjType = SeqObjKind::TransitionTcb;
    // For this kind no replacement is made: the same element comes back, so a caller cannot take a
    // new object for granted.
    EXPECT_EQ(&replaced.ChangeTransitionType(record), &replaced);
}

TEST(Transition, SplittingCopiesTheKeyframeBetweenTheTwoParts)
{
    TestMemo memo;
    TransitionPlay play(memo, 50, 50);
    // The result is the second part and not the element directly behind the first. The order is
    // now 20 frames, the copied keyframe, 30 frames, the old keyframe, so that each part has a
    // target of its own.
    CSequenceObject* const rest = play.transition->TrackInsert(20);
    ASSERT_NE(rest, nullptr);
    CSequenceObject* const copy = play.transition->GetNextObject(0);
    EXPECT_EQ(play.transition->GetDuration(nullptr), 20U);
    EXPECT_TRUE(copy->IsKeyframe());
    EXPECT_EQ(copy->GetNextObject(0), rest);
    EXPECT_EQ(rest->GetDuration(nullptr), 30U);
    EXPECT_EQ(rest->GetNextObject(0), &play.keyframe);
    // The new elements belong to the test. Both leave the list before either is deleted, so no
    // link leads to freed memory.
    rest->Remove();
    copy->Remove();
    delete rest;
    delete copy;
}

TEST(Transition, Version13HasNoUnscaledTimes)
{
    Bytes record{SeqType::Transition, 8, 0};
    // The record holds two numbers only, the duration 25 and the switch point 20. The unscaled
    // times are not in it and must read as 0 and not as copies of these two.
    Put32(record, 25);
    Put32(record, 20);
    CInputStreamBytes in(record, 3);
    const std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
    const auto& transition = static_cast<const CSeqTransition&>(*element);
    EXPECT_EQ(transition.GetDuration(nullptr), 25U);
    EXPECT_EQ(transition.SwitchPoint(), 20U);
    EXPECT_EQ(transition.UnscaledDuration(), 0U);
    EXPECT_EQ(transition.UnscaledSwitchPoint(), 0U);
}

// --- loops

TEST(Loop, ACountOfThreePlaysTheBodyThreeTimes)
{
    TestMemo memo;
    // The end is given its partner when it is built, so this pair needs no search through the
    // list.
    CSeqLoop begin(&memo, PLAY_FORWARD, 1, 3, 0);
    CSeqLoop end(&memo, PLAY_REVERSE, 1, 3, &begin, 0);
    begin.Append(&end, 0);
    std::vector<const CSequenceObject*> path;
    for (int pass = 0; pass < 3; ++pass) {
        // The body has already played once when the end is first reached, so a count of 3 goes
        // back twice. The third time play moves on to what follows the end, here nothing and
        // therefore null.
        path.push_back(end.GetNextExecutionObject(PLAY_FORWARD));
    }
    EXPECT_EQ(path, (std::vector<const CSequenceObject*>{&begin, &begin, nullptr}));
    // The passes are counted from 0 again once the loop is left; otherwise a second run of the
    // sequence would go round fewer times.
    EXPECT_EQ(end.PassCount(), 0);
    EXPECT_EQ(begin.GetDuration(nullptr), 0U);
    // The two are joined both as neighbours and as partners. Both ties are cut while both objects
    // exist.
    end.Remove();
    begin.Disconnect();
}

TEST(Loop, AnEndlessLoopGoesRoundOnceAFieldAndAWaitingLoopHoldsForSync)
{
    TestMemo memo;
    // A count of 0 means without end, so no duration can be given.
    CSeqLoop endless(&memo, PLAY_REVERSE, 0, 0, 0);
    EXPECT_EQ(endless.GetDuration(nullptr), kUndetermined);
    endless.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(endless.Execute(&memo, 7, 0, PLAY_FORWARD), 1);
    endless.PrepareExecute(&memo, PLAY_FORWARD);
    // Still field 7, in which the loop has gone round already, so it holds until field 8. Without
    // this a loop whose body takes no time would keep the player busy within one field forever.
    EXPECT_EQ(endless.Execute(&memo, 7, 0, PLAY_FORWARD), 0);
    endless.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(endless.Execute(&memo, 8, 0, PLAY_FORWARD), 1);

    // The last argument makes the loop wait for sync. It holds until SyncContinue is offered a
    // release and ends on the next step, like a master track wait.
    CSeqLoop synced(&memo, PLAY_REVERSE, 0, 2, 1);
    synced.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(synced.Execute(&memo, 1, 0, PLAY_FORWARD), 0);
    EXPECT_EQ(synced.SyncContinue(0), 0);
    EXPECT_EQ(synced.SyncContinue(1), 1);
    EXPECT_EQ(synced.Execute(&memo, 2, 0, PLAY_FORWARD), 1);
}

TEST(Loop, PairingSkipsNestedLoops)
{
    TestMemo memo;
    CSeqLoop outer(&memo, PLAY_FORWARD, 1, 2, 0);
    CSeqLoop innerBegin(&memo, PLAY_FORWARD, 2, 2, 0);
    CSeqLoop innerEnd(&memo, PLAY_REVERSE, 2, 2, 0);
    CSeqLoop outerEnd(&memo, PLAY_REVERSE, 1, 2, 0);
    outer.Append(&innerBegin, 0);
    innerBegin.Append(&innerEnd, 0);
    innerEnd.Append(&outerEnd, 0);

    // IsConnected does more than ask: a marker without a partner looks for one and pairs with it.
    // The inner markers are both still free here, and the search must pass them as a nested pair.
    EXPECT_TRUE(outer.IsConnected());
    EXPECT_EQ(outer.Partner(), &outerEnd);
    // The new inner end finds the nearest free begin before it.
    innerEnd.Connect();
    EXPECT_EQ(innerEnd.Partner(), &innerBegin);

    TSequenceObject record;
    record.loopCount = 5;
    outer.ChangeParameters(record);
    // The count was changed at the begin, but it is the end that decides whether to go round, so
    // the new count has to reach the partner.
    EXPECT_EQ(outerEnd.LoopCount(), 5);

    CSeqLoop alone(&memo, PLAY_FORWARD, 3, 1, 0);
    EXPECT_FALSE(alone.IsConnected());
    // Disconnecting the two begins dissolves both pairs. Only then are the markers taken out of
    // the list, from the back.
    for (CSeqLoop* loop : {&outer, &innerBegin}) {
        loop->Disconnect();
    }
    outerEnd.Remove();
    innerEnd.Remove();
    innerBegin.Remove();
}

// A free marker pairs only where the new loop nests with the loops that are already whole: it passes a whole
// loop with everything inside it and gives up where it would leave a loop around it. A pair across another
// loop sends the keyframe walks from one loop to the other until the stack runs out.
TEST(Loop, PairingNeverCrossesAWholeLoop)
{
    struct Row
    {
        const char* list;  // b/e: a free begin or end; B and E with a digit: a whole loop
        int marker;        // the one that looks for its partner
        bool connect;      // Connect, as an edit that inserts a loop end does; else IsConnected
        int partner;       // where it pairs, -1 for nowhere
    };
    // In the first row the search from the free begin reaches B1, jumps over the whole loop to E1
    // and finds nothing behind it; the free end inside is never considered. In the fourth row it
    // jumps over the inner pair as well and arrives at the last marker.
    const Row rows[] = {
        // a free end inside a whole loop, a free begin pasted in front of the loop
        {"b B1 e E1", 0, false, -1},
        {"b e B1 E1", 0, false, 1},
        {"b B1 E1 e", 0, false, 3},
        {"b B1 b e E1 e", 0, false, 5},
        // a free begin inside a loop, a free end beyond it
        {"B1 b E1 e", 1, false, -1},
        // an end looks back over a whole loop, and not out of one around it
        {"B1 b E1 e", 3, false, -1},
        {"b B1 E1 e", 3, false, 0},
        {"b B1 e E1", 2, true, -1},
        {"B1 b E1 e", 3, true, -1},
        {"b B1 E1 e", 3, true, 0},
        {"b b e", 2, true, 1},
    };
    for (const Row& row : rows) {
        TestMemo memo;
        std::vector<std::unique_ptr<CSeqLoop>> loops;
        // Begins of whole loops by their digit, so that an E finds its B; in the list the B has to
        // come first. The pointers stay valid while the vector grows, because it moves only the
        // unique_ptrs and not the loops.
        std::map<char, CSeqLoop*> open;
        std::istringstream words(row.list);
        for (std::string word; words >> word;) {
            const bool begin = word[0] == 'b' || word[0] == 'B';
            CSeqLoop* const partner = word[0] == 'E' ? open[word[1]] : nullptr;
            // The markers all get the same number and count, so the outcome depends on their order
            // and on who is paired already. Free markers are built with a null partner.
            loops.push_back(
                std::make_unique<CSeqLoop>(&memo, begin ? PLAY_FORWARD : PLAY_REVERSE, 0, 2, partner, 0));
            if (loops.size() > 1) {
                loops[loops.size() - 2]->Append(loops.back().get(), 0);
            }
            if (word[0] == 'B') {
                open[word[1]] = loops.back().get();
            }
        }
        CSeqLoop& marker = *loops[row.marker];
        // Connect is called for its effect and the partner read afterwards, hence the comma;
        // IsConnected searches and answers in one call.
        const bool paired =
            row.connect ? (marker.Connect(), marker.Partner() != nullptr) : marker.IsConnected();
        EXPECT_EQ(paired, row.partner >= 0) << row.list << " from " << row.marker;
        EXPECT_EQ(marker.Partner(), row.partner >= 0 ? loops[row.partner].get() : nullptr)
            << row.list << " from " << row.marker;
        // Two passes: all partnerships are dissolved before any marker leaves the list, and both
        // passes end before the vector destroys the first loop.
        for (auto& loop : loops) {
            loop->Disconnect();
        }
        for (auto& loop : loops) {
            loop->Remove();
        }
    }
}

TEST(SequenceEnd, TheEndOfPlayFlipsOrHoldsUnderTapeControl)
{
    TestMemo memo;
    CSeqStartEndSymbol start(&memo, PLAY_FORWARD);
    // In reverse the start symbol is where play ends, so it is the one that flips. Without tape
    // control it counts as done.
    start.PrepareExecute(&memo, PLAY_REVERSE);
    EXPECT_EQ(start.Execute(&memo, 0, 0, PLAY_REVERSE), 1);
    EXPECT_EQ(memo.flipFlops, 1);

    memo.tapeControl = true;
    // Under tape control with this switch off, the end holds: it asks for speed 0, returns 0 and
    // stays prepared, and no second flip is counted.
    sMemoStopAtEot = 0;
    start.PrepareExecute(&memo, PLAY_REVERSE);
    EXPECT_EQ(start.Execute(&memo, 0, 0, PLAY_REVERSE), 0);
    EXPECT_EQ(memo.tapeSpeeds, std::vector<int>{0});
    EXPECT_TRUE(start.Prepared());
    // The switch is global and outlives the test, so it is set back for those that follow. The
    // checks above do not abort the test when they fail, so this line is reached in that case too.
    sMemoStopAtEot = 1;

    // Met forward, the start does not end play.
    EXPECT_EQ(start.Execute(&memo, 0, 0, PLAY_FORWARD), 1);
    EXPECT_EQ(memo.flipFlops, 1);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

using TimeOfDayWaitTest = test::UnbootedFrameTest;

// Gives a time on one fixed day. Adding 86400 seconds gives the same time on the next day, which
// lets the tests cross midnight. tm_year counts from 1900 and tm_mon from 0.
std::time_t AtTime(int hour, int minute)
{
    std::tm fields{};
    fields.tm_year = 126;
    fields.tm_mon = 11;
    fields.tm_mday = 28;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return os::mktime(&fields);
}

TEST_F(TimeOfDayWaitTest, ATimeAlreadyPastWaitsUntilTheClockHasPassedMidnight)
{
    test_seq::TestMemo memo;
    CSeqWaitTimeOfDay wait(&memo, TBinaryTime(0, 20, 0, 0));
    // The clock is set before the wait is prepared, since whether 0:20 is still to come or has
    // passed depends on the time at which the wait begins. At 23:50 it has passed.
    os::timeSet(AtTime(23, 50));
    wait.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(wait.Execute(&memo, 0, 0, PLAY_FORWARD), 0);
    os::timeSet(AtTime(23, 59));
    EXPECT_EQ(wait.Execute(&memo, 0, 1, PLAY_FORWARD), 0);
    // Past midnight but before 0:20: the change of day alone does not end the wait. The elapsed
    // fields hardly move in these steps, so the clock decides.
    os::timeSet(AtTime(0, 10) + 86400);
    EXPECT_EQ(wait.Execute(&memo, 0, 2, PLAY_FORWARD), 0);
    os::timeSet(AtTime(0, 20) + 86400);
    EXPECT_EQ(wait.Execute(&memo, 0, 3, PLAY_FORWARD), 1);

    // A time later today ends when the clock reaches it.
    CSeqWaitTimeOfDay later(&memo, TBinaryTime(23, 59, 0, 0));
    os::timeSet(AtTime(0, 10));
    later.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(later.Execute(&memo, 0, 0, PLAY_FORWARD), 0);
    os::timeSet(AtTime(23, 59));
    EXPECT_EQ(later.Execute(&memo, 0, 1, PLAY_FORWARD), 1);
}

// The operator moves the time of a wait that is on to one that has passed today: it now waits for tomorrow
// instead of ending at once.
TEST_F(TimeOfDayWaitTest, ATimeEditedWhileWaitingIsMeasuredFromNow)
{
    test_seq::TestMemo memo;
    CSeqWaitTimeOfDay wait(&memo, TBinaryTime(12, 0, 0, 0));
    os::timeSet(AtTime(10, 0));
    wait.PrepareExecute(&memo, PLAY_FORWARD);
    EXPECT_EQ(wait.Execute(&memo, 0, 0, PLAY_FORWARD), 0);
    os::timeSet(AtTime(10, 30));
    // At 10:30 the new time 9:00 has passed, so the wait must hold through midnight and end at
    // 9:00 on the next day. Compared with the clock alone, it would end on the very next step.
    TSequenceObject record{};
    record.absoluteTime = TBinaryTime(9, 0, 0, 0);
    wait.ChangeParameters(record);
    EXPECT_EQ(wait.Execute(&memo, 0, 1, PLAY_FORWARD), 0);
    os::timeSet(AtTime(0, 10) + 86400);
    EXPECT_EQ(wait.Execute(&memo, 0, 2, PLAY_FORWARD), 0);
    os::timeSet(AtTime(9, 0) + 86400);
    EXPECT_EQ(wait.Execute(&memo, 0, 3, PLAY_FORWARD), 1);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

using TriggerFrameTest = test::FrameTest;

TEST_F(TriggerFrameTest, TriggersReachTheInputsAndTheBusOfTheFrameAndReportWhatIsNotThere)
{
    test_seq::TestMemo memo;
    Locked([&memo] {
        // Output number 0x45 runs the trigger of input 5 and 0x03 fires output 3; the frame has no output
        // 0x30, and 0x5F would be input 0x1F.
        for (const std::uint8_t output : {0x45, 0x03, 0x30, 0x5F}) {
            CSeqTriggerGPO trigger(&memo, output);
            trigger.PrepareExecute(&memo, PLAY_FORWARD);
            // Each trigger counts as done, even the two whose object does not exist. A missing
            // output is reported and does not hold up the sequence.
            EXPECT_EQ(trigger.Execute(&memo, 0, 0, PLAY_FORWARD), 1);
            EXPECT_TRUE(trigger.Executed());
        }
        CSeqTriggerPBus pbus(&memo, 0x3, 3, 12);
        pbus.PrepareExecute(&memo, PLAY_FORWARD);
        EXPECT_EQ(pbus.Execute(&memo, 0, 0, PLAY_FORWARD), 1);
        EXPECT_EQ(pbus.Target(), CSeqTriggerPBus::kPBusObject);
    });
    ExpectError("in Execute():\n   CSeqTriggerGPO::Execute cd:16 co:30 not found");
    // The message names 0x16 and 0x5f: a number in the range of the inputs without an input behind
    // it is looked up as an output under its full number.
    ExpectError("in Execute():\n   CSeqTriggerGPO::Execute cd:16 co:5f not found");
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

using namespace test_seq;

// start, K0, transition, K1, end.
class Reversal
{
public:
    // The constructor leaves the transition prepared for forward play, so that a test can start
    // with a step and then turn round. The first keyframe is the target of the reversed run, the
    // second that of the forward one.
    Reversal(TestMemo& memo, std::uint32_t switchPoint)
        : start(&memo, PLAY_FORWARD), from(&memo, 0, 0), transition(&memo, 10, switchPoint), to(&memo, 1, 0),
          end(&memo, PLAY_REVERSE)
    {
        start.Append(&from, 0);
        from.Append(&transition, 0);
        transition.Append(&to, 0);
        to.Append(&end, 0);
        transition.PrepareExecute(&memo, PLAY_FORWARD);
    }

    CSeqStartEndSymbol start;
    CSeqKeyframe from;
    CSeqTransition transition;
    CSeqKeyframe to;
    CSeqStartEndSymbol end;
};

TEST(Transition, ReversedBeforeTheSwitchTheStartingKeyframeIsAlreadyInPlace)
{
    TestMemo memo;
    Reversal play(memo, 10);
    // 10 frames are 20 fields and the switch lies at their end, so at field 5 the second keyframe
    // has not been applied yet.
    play.transition.Execute(&memo, 0, 5, CFixpoint(), PLAY_FORWARD);
    memo.recalls.clear();
    EXPECT_EQ(play.transition.Execute(&memo, 0, 6, CFixpoint(), PLAY_REVERSE), 0);
    EXPECT_TRUE(play.to.Stopped());
    EXPECT_TRUE(play.from.Executed());
    EXPECT_TRUE(memo.recalls.empty());
    // Played back from where it was: 20 - 6 fields of the forward run, at a whole field as between two.
    EXPECT_EQ(memo.dissolves.back(), CFixpoint(14, 20, 0).Raw());
}

TEST(Transition, ReversedAfterTheSwitchTheStartingKeyframeIsPreparedAgain)
{
    TestMemo memo;
    Reversal play(memo, 0);
    // With the switch point at 0 the first step applies the second keyframe, although it comes as
    // late as field 2. Going back therefore has something to undo.
    play.transition.Execute(&memo, 0, 2, CFixpoint(), PLAY_FORWARD);
    EXPECT_TRUE(play.to.Executing());
    memo.recalls.clear();
    play.transition.Execute(&memo, 0, 3, CFixpoint(), PLAY_REVERSE);
    EXPECT_TRUE(play.to.Stopped());
    EXPECT_TRUE(play.from.Prepared());
    // Stops the test if nothing was recorded, since front() on an empty list is undefined.
    ASSERT_FALSE(memo.recalls.empty());
    const RecordedRecall& recall = memo.recalls.front();
    EXPECT_EQ(recall.dataframe, &play.from);
    EXPECT_EQ(recall.mask, kReverseMark);
    // The four switches that prepare a recall are all set, and the three that would apply, drive
    // or release it are not: the keyframe is made ready and not yet put into effect.
    EXPECT_EQ(recall.switches.relocate + recall.switches.defineMemo + recall.switches.application +
                  recall.switches.stateCheck,
              4);
    EXPECT_EQ(recall.switches.recall + recall.switches.drive + recall.switches.release, 0);
}

// The track editor shortens a transition below its switch point, which it leaves alone: reverse play still
// applies its target at the first step, as with a switch point at the end.
TEST(Transition, ShortenedBelowItsSwitchPointReversePlaySwitchesAtOnce)
{
    TestMemo memo;
    CSeqStartEndSymbol start(&memo, PLAY_FORWARD);
    CSeqKeyframe from(&memo, 0, 0);
    CSeqTransition transition(&memo, 10);
    CSeqKeyframe to(&memo, 1, 0);
    CSeqStartEndSymbol end(&memo, PLAY_REVERSE);
    start.Append(&from, 0);
    from.Append(&transition, 0);
    transition.Append(&to, 0);
    to.Append(&end, 0);
    // Only the duration changes, to 4 frames or 8 fields; the switch point now lies beyond them.
    transition.TrackObjectModify(transition.TrackObjectId(0), 4);
    transition.PrepareExecute(&memo, PLAY_REVERSE);
    // In reverse the first keyframe is the target. It must be executing from field 0, because play
    // running back from the end would never come to a point beyond that end.
    EXPECT_EQ(transition.Execute(&memo, 0, 0, CFixpoint(), PLAY_REVERSE), 0);
    EXPECT_TRUE(from.Executing());
    EXPECT_EQ(transition.Execute(&memo, 0, 8, CFixpoint(), PLAY_REVERSE), 1);
    // The finish carries 1, as in a transition that has switched on its way.
    EXPECT_EQ(memo.finished, std::vector<std::uint8_t>{1});
}

}  // namespace
}  // namespace mixer
