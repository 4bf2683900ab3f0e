// Edits of a sequence that holds an extern sequence or a playing element: whatever play, the walks and the
// cursors hold of the list must follow the edit, never an element that moved or went away.
#include "seq_test_memo.h"

#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"
#include "mixer/system/system_keywords.h"
#include "support/mixer/frame_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;

constexpr std::uint8_t kInsert = 1;
constexpr std::uint8_t kDelete = 3;
constexpr std::uint8_t kChangeParameters = 4;
constexpr std::uint8_t kCut = 5;
constexpr std::uint8_t kKindKeyframe = 3;
constexpr std::uint8_t kKindExternSequence = 5;
constexpr std::uint8_t kKindSLinear = 10;
constexpr std::uint8_t kKindWaitGpi = 13;
constexpr std::uint8_t kKindWaitUser = 14;
constexpr std::uint8_t kKindWaitTime = 15;
constexpr std::uint32_t kAutoTime = 25;
constexpr std::uint8_t kNoClipboard = 0xFF;
constexpr int kAuto = 2;
constexpr std::uint32_t kWindow = 100;
constexpr std::uint32_t kAll = 0xFFFFFFFF;
constexpr std::uint8_t kNestedRegister = 5;
constexpr _TCmdDestObj kObject{1, 0x20};

CSeqKeyframe* KeyframeOf(CSeqMemoIfc* memo, std::uint8_t value)
{
    const Bytes entry = Entry(kObject.cd, kObject.co, {value});
    return new CSeqKeyframe(memo, 1, 0, entry.data(), static_cast<std::uint16_t>(entry.size()), 1, 0, 0);
}

Bytes Written(const CSequence& sequence)
{
    COutputStreamBytes out;
    sequence.Write(out);
    return out.Bytes();
}

// How the paired loop markers of the sequence nest: "" when every loop nests, else what is wrong.
std::string LoopNesting(const CSequence& sequence, int expectedLoops)
{
    std::vector<const CSeqLoop*> open;
    int loops = 0;
    for (int index = 0; index < sequence.GetNumObjects(); ++index) {
        const auto* loop = dynamic_cast<const CSeqLoop*>(sequence.GetObject(index));
        if (loop == nullptr || loop->Partner() == nullptr) {
            continue;
        }
        if (loop->Partner()->Partner() != loop) {
            return "the marker at " + std::to_string(index) + " is paired one way only";
        }
        if (loop->IsLoopBegin(PLAY_FORWARD)) {
            ++loops;
            open.push_back(loop);
        } else if (open.empty() || open.back() != loop->Partner()) {
            return "the loop ending at " + std::to_string(index) + " crosses another";
        } else {
            open.pop_back();
        }
    }
    if (!open.empty()) {
        return "a loop begins after its end";
    }
    return loops == expectedLoops ? "" : std::to_string(loops) + " loops";
}

class SequenceEditPlayTest : public testing::Test
{
protected:
    SequenceEditPlayTest()
    {
        sequence.Init(&memo);
        memo.player = &sequence;
    }

    int Modify(std::uint8_t command, std::uint8_t kind, std::uint16_t index = 0, std::uint32_t frames = 0,
               std::uint16_t identity = 0)
    {
        TSequenceObjectTriggerCmd record;
        record.seqObjType = kind;
        record.seqObjIndex = index;
        record.duration = frames;
        record.objectIdentity = identity;
        return sequence.Modify(command, record, 1, &memo, kAutoTime, kNoClipboard);
    }

    // The register holds: start, a wait of 3 frames, a keyframe of the object, end.
    void StoreNestedRegister()
    {
        CSequence nested(&memo);
        nested.SetPathName("/JX48ME1", nullptr);
        nested.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
        nested.Append(new CSeqWaitTime(&memo, 3));
        nested.Append(KeyframeOf(&memo, 9));
        nested.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
        memo.registers.emplace_back(kNestedRegister, Written(nested));
    }

    CSeqTriggerCommand* Trigger() const
    {
        static constexpr std::uint8_t kCommand[] = {0x21, 0x01, 0x08, 0x06, 0x00};
        return new CSeqTriggerCommand(const_cast<TestMemo*>(&memo), "CUT", 0x1400007F, 0xB41C, 1,
                                      sizeof kCommand, kCommand);
    }

    void PlayFields(std::uint32_t from, std::uint32_t to)
    {
        for (std::uint32_t tick = from; tick <= to; ++tick) {
            sequence.Play(&memo, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
    }

    TestMemo memo;
    CSequence sequence{&memo};
};

TEST_F(SequenceEditPlayTest, AnExternSequenceLeavesItsListBesideItsElementAfterEditsAroundIt)
{
    StoreNestedRegister();
    // start, extern sequence, end: loaded as it is inserted, with the end symbol behind it.
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kNestedRegister), 0);
    auto* const plays = static_cast<CSeqExternSequence*>(sequence.GetObject(1));
    ASSERT_NE(plays->Nested(), nullptr);

    // In front of it a keyframe and a wait come and go; behind it a wait comes and goes, and a trigger
    // stays.
    ASSERT_EQ(sequence.SetCursor(1), 0);
    ASSERT_EQ(Modify(kInsert, kKindWaitTime, 0, 1), 0);
    ASSERT_EQ(sequence.SetCursor(2), 0);
    ASSERT_EQ(Modify(kInsert, kKindWaitTime, 0, 2), 0);
    ASSERT_EQ(sequence.GetObject(3), plays);
    ASSERT_EQ(Modify(kDelete, 0, 2), 0);
    ASSERT_EQ(sequence.SetCursor(3), 0);
    ASSERT_EQ(Modify(kInsert, kKindWaitTime, 0, 4), 0);
    ASSERT_EQ(Modify(kDelete, 0, 3), 0);
    sequence.SetCursor(sequence.GetObject(3), 1, 1);
    ASSERT_EQ(sequence.InsertBeforeCursor(&memo, Trigger(), 1, 1), 0);
    ASSERT_EQ(sequence.GetObject(2), plays);

    const CSequence& nested = *plays->Nested();
    EXPECT_EQ(nested.GetLastObject()->GetNextObject(1), sequence.GetObject(3));
    EXPECT_EQ(nested.GetFirstObject()->GetPreviousObject(1), sequence.GetObject(1));

    // Play runs through the nested list into the trigger, which stood nowhere when the list was loaded.
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 20);
    EXPECT_EQ(memo.sends.size(), 1u);
}

TEST_F(SequenceEditPlayTest, LoadingAnExternSequenceKeepsTheEffectDurationOfTheEditedRegister)
{
    StoreNestedRegister();
    const TBinaryTime edited(0, 0, 10, 0);
    memo.state.effectDuration = edited;
    memo.registerEffect = TBinaryTime(0, 0, 2, 0);
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kNestedRegister), 0);
    ASSERT_NE(static_cast<CSeqExternSequence*>(sequence.GetObject(1))->Nested(), nullptr);
    EXPECT_EQ(memo.registerReads, 1);
    EXPECT_TRUE(memo.state.effectDuration == edited);
}

TEST_F(SequenceEditPlayTest, AKeyframeOfAnExternSequenceLooksUpWhatStandsBeforeItsElementNow)
{
    StoreNestedRegister();
    sequence.SetCursor(1);
    ASSERT_EQ(sequence.InsertBeforeCursor(&memo, KeyframeOf(&memo, 1), 0, 0), 0);
    ASSERT_EQ(sequence.SetCursor(2), 0);
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kNestedRegister), 0);
    auto* const plays = static_cast<CSeqExternSequence*>(sequence.GetObject(2));
    ASSERT_NE(plays->Nested(), nullptr);
    // The keyframe before the extern sequence goes, another takes its place (not in its storage).
    ASSERT_EQ(sequence.DeleteObject(&memo, 1, 1), 0);
    const std::unique_ptr<CSeqKeyframe> holdsTheFreedBlock(KeyframeOf(&memo, 0));
    sequence.SetCursor(plays, 1, 1);
    ASSERT_EQ(sequence.InsertBeforeCursor(&memo, KeyframeOf(&memo, 7), 0, 0), 0);

    const auto* const inner = static_cast<const CSeqKeyframe*>(plays->Nested()->GetKeyframe(0));
    ASSERT_NE(inner, nullptr);
    const std::uint8_t* const entry = inner->GetPurgedKeyframeData(kObject, PLAY_FORWARD);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry[KeyframeEntry::HeadSize], 7);
}

// The end symbol of a nested list ends nothing: a stop at the last keyframe of an extern sequence holds
// when the outer list goes on behind it, and is left out only when play ends there too.
TEST_F(SequenceEditPlayTest, TheLastKeyframeOfAnExternSequenceIsAStopWhenPlayGoesOnBehindIt)
{
    StoreNestedRegister();
    for (const bool goesOn : {true, false}) {
        SCOPED_TRACE(goesOn ? "a keyframe follows" : "the extern sequence is last");
        TestMemo memo;
        CSequence sequence(&memo);
        memo.player = &sequence;
        memo.registers = this->memo.registers;
        sequence.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
        sequence.Append(new CSeqExternSequence(&memo, kNestedRegister));
        if (goesOn) {
            sequence.Append(new CSeqWaitTime(&memo, 5));
            sequence.Append(KeyframeOf(&memo, 1));
        }
        sequence.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
        sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);

        EXPECT_EQ(sequence.Eot(1, 0), 6u) << "the nested keyframe is 3 frames in";
        EXPECT_EQ(sequence.Eot(0, 0), goesOn ? 0u : sequence.Eot());
        for (std::uint32_t tick = 0; tick <= 40; ++tick) {
            sequence.Play(&memo, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 1);
        }
        EXPECT_EQ(memo.keyframesDone.size(), 1u) << "play halts at the nested keyframe or ends behind it";
        EXPECT_EQ(memo.keyframeStops > 0, goesOn);
        EXPECT_EQ(sequence.GetActualObject() != nullptr && sequence.GetActualObject()->IsKeyframe(), goesOn);
    }
}

// Play that follows the editor's cursor into an extern sequence goes into its list as far as the cursor: it
// does not stand on the element, which would then count no time of its own for the track and the editor.
TEST_F(SequenceEditPlayTest, PlayFollowingTheCursorIntoAnExternSequenceStandsInItsList)
{
    constexpr int kTimeline = 6;
    StoreNestedRegister();
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kNestedRegister), 0);
    auto* const plays = static_cast<CSeqExternSequence*>(sequence.GetObject(1));
    ASSERT_NE(plays->Nested(), nullptr);
    ASSERT_EQ(sequence.SetCursor(2), 0);
    ASSERT_EQ(Modify(kInsert, kKindWaitTime, 0, 5), 0);
    CSequenceObject* const behind = sequence.GetObject(2);
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    const std::uint32_t total = sequence.GetDuration(&memo, 1);
    ASSERT_EQ(total, 16u);

    sequence.SetCursor(2u, kAll);
    ASSERT_EQ(sequence.GetTrackCursorObject(), plays);
    sequence.Play(&memo, kTimeline, 0);
    EXPECT_EQ(sequence.GetActualObject(), plays->Nested()->GetObject(1)) << "in the nested wait";
    EXPECT_EQ(plays->TrackObjectParameter(0), 3u);
    EXPECT_EQ(sequence.GetDuration(&memo, 1), total);

    sequence.SetCursor(4u, kAll);
    EXPECT_EQ(sequence.GetTrackCursorObject(), behind);
    EXPECT_EQ(sequence.GetTrackCursorObjectStartTime(), 3u);
    sequence.Play(&memo, kTimeline, 0);
    EXPECT_EQ(sequence.GetActualObject(), behind);
    EXPECT_EQ(memo.keyframesDone.size(), 1u) << "the nested keyframe played on the way";
}

// The keyframes of a list that an extern sequence plays are the track's own: a track whose keyframes all lie
// there has keyframes, and one whose extern sequence plays none has none.
TEST_F(SequenceEditPlayTest, KeyframesThatLieOnlyInAnExternSequenceAreTheTracksKeyframes)
{
    constexpr std::uint8_t kWaitsOnly = 6;
    CSequence waits(&memo);
    waits.SetPathName("/JX48ME2", nullptr);
    waits.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
    waits.Append(new CSeqWaitTime(&memo, 3));
    waits.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
    memo.registers.emplace_back(kWaitsOnly, Written(waits));
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kWaitsOnly), 0);
    ASSERT_NE(static_cast<CSeqExternSequence*>(sequence.GetObject(1))->Nested(), nullptr);
    EXPECT_FALSE(sequence.HasKeyframes());

    StoreNestedRegister();
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kNestedRegister), 0);
    for (int index = 0; index < sequence.GetNumObjects(); ++index) {
        ASSERT_FALSE(sequence.GetObject(index)->IsKeyframe()) << "the outer list holds no keyframe";
    }
    EXPECT_TRUE(sequence.HasKeyframes());
}

// The stop after the first keyframe is behind the first keyframe that play meets, also when that one lies in
// an extern sequence; the run ends at the end and leaves neither list with the stop in it.
TEST_F(SequenceEditPlayTest, TheStopAfterTheFirstKeyframeHoldsInAnExternSequenceThatComesFirst)
{
    StoreNestedRegister();
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kNestedRegister), 0);
    auto* const plays = static_cast<CSeqExternSequence*>(sequence.GetObject(1));
    ASSERT_NE(plays->Nested(), nullptr);
    sequence.SetCursor(sequence.GetObject(2), 1, 1);
    ASSERT_EQ(sequence.InsertBeforeCursor(&memo, new CSeqWaitTime(&memo, 5), 0, 0), 0);
    sequence.SetCursor(sequence.GetObject(3), 1, 1);
    ASSERT_EQ(sequence.InsertBeforeCursor(&memo, KeyframeOf(&memo, 1), 0, 0), 0);
    const int nestedCount = plays->Nested()->GetNumObjects();

    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    sequence.StopAtFirstKeyframe(&memo, PLAY_FORWARD);
    PlayFields(0, 40);
    EXPECT_EQ(memo.keyframesDone.size(), 1u) << "held behind the nested keyframe";
    ASSERT_FALSE(memo.waits.empty());
    EXPECT_EQ(memo.waits.back().kind, MemoWait::User);

    // The operator goes on: play runs to the end, and the stop is gone from the nested list.
    memo.DoWait(MemoWait::None, 0);
    PlayFields(41, 80);
    EXPECT_EQ(memo.keyframesDone.size(), 2u);
    EXPECT_EQ(plays->Nested()->GetNumObjects(), nestedCount);
    for (const CSequenceObject* element = plays->Nested()->GetFirstObject(); element != nullptr;
         element = element->GetNextObject(0)) {
        EXPECT_FALSE(element->IsWait() && element->GetDuration(nullptr) != 3) << element->GetName();
    }
}

// In reverse the first keyframe met can be the first of a nested list: the stop holds behind it there, and
// play comes back out of the list and ends at the start.
TEST_F(SequenceEditPlayTest, TheStopAfterTheFirstKeyframeInReverseHoldsInTheNestedList)
{
    constexpr std::uint8_t kOtherRegister = 6;
    CSequence nested(&memo);
    nested.SetPathName("/JX48ME1", nullptr);
    nested.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
    nested.Append(KeyframeOf(&memo, 9));
    nested.Append(new CSeqWaitTime(&memo, 3));
    nested.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
    memo.registers.emplace_back(kOtherRegister, Written(nested));
    sequence.SetCursor(1);
    ASSERT_EQ(sequence.InsertBeforeCursor(&memo, new CSeqWaitTime(&memo, 5), 0, 0), 0);
    sequence.SetCursor(2);
    ASSERT_EQ(Modify(kInsert, kKindExternSequence, 0, 0, kOtherRegister), 0);
    auto* const plays = static_cast<CSeqExternSequence*>(sequence.GetObject(2));
    ASSERT_NE(plays->Nested(), nullptr);

    sequence.Reset(&memo, PLAY_REVERSE, kAll, 0);
    sequence.StopAtFirstKeyframe(&memo, PLAY_REVERSE);
    EXPECT_EQ(plays->Nested()->GetFirstObject()->GetPreviousObject(0), nullptr);
    PlayFields(0, 40);
    EXPECT_EQ(memo.keyframesDone.size(), 1u);
    ASSERT_FALSE(memo.waits.empty());
    EXPECT_EQ(memo.waits.back().kind, MemoWait::User);
    memo.DoWait(MemoWait::None, 0);
    PlayFields(41, 80);
    ASSERT_NE(sequence.GetActualObject(), nullptr) << "play came back out of the nested list";
    EXPECT_EQ(sequence.GetActualObject(), sequence.GetFirstObject()) << "and ended at the start";
}

TEST_F(SequenceEditPlayTest, ATransitionOfAnotherCurveTakesOverPlayAndTheCursors)
{
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    // start, transition 0, keyframe, transition 25, keyframe, end
    ASSERT_EQ(sequence.GetNumObjects(), 6);
    CSequenceObject* const first = sequence.GetObject(1);
    CSequenceObject* const second = sequence.GetObject(3);
    ASSERT_TRUE(second->IsTransition());
    ASSERT_EQ(second->GetDuration(nullptr), kAutoTime);

    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 10);
    ASSERT_EQ(sequence.GetActualObject(), second);
    sequence.SetCursor(std::uint32_t{5}, std::uint32_t{0xFFFFFFFF});
    ASSERT_EQ(sequence.GetTrackCursorObject(), second);

    ASSERT_EQ(Modify(kChangeParameters, kKindSLinear, 3, kAutoTime), 0);
    ASSERT_EQ(Modify(kChangeParameters, kKindSLinear, 1, 0), 0);
    CSequenceObject* const replaced = sequence.GetObject(3);
    EXPECT_NE(replaced, second);
    EXPECT_NE(sequence.GetObject(1), first);
    EXPECT_EQ(replaced->TrackObjectType(0), 2);
    EXPECT_EQ(sequence.GetActualObject(), replaced);
    EXPECT_EQ(sequence.GetTrackCursorObject(), replaced);
    EXPECT_FALSE(sequence.IsPlayingFirstZeroTransition());

    // Play goes on in the new transition and reaches the second keyframe.
    PlayFields(11, 60);
    EXPECT_EQ(memo.keyframesDone.size(), 2u);
}

// Only the transitions of the range take another curve and duration, and only the range is answered: the
// walk ends at the end id that the replaced transition held.
TEST_F(SequenceEditPlayTest, ATrackTransitionChangeOfCurveStaysInsideItsRange)
{
    constexpr std::uint8_t kTypeAndDuration = 1 | 2;
    constexpr std::uint8_t kSLinearCurve = 2;
    constexpr std::uint8_t kTransitionObject = 2;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    }
    // start, transition 0, keyframe, transition 25, keyframe, transition 25, keyframe, end
    ASSERT_EQ(sequence.GetNumObjects(), 8);
    const std::uint32_t middle = sequence.GetObject(3)->GetTrackObjectId();
    CSequenceObject* const later = sequence.GetObject(5);
    ASSERT_TRUE(later->IsTransition());

    CTrackDataResponse response(1);
    sequence.TrackTransitionModify(response, kTypeAndDuration, kSLinearCurve, 40, middle, middle, kAll, kAll,
                                   0, nullptr);
    EXPECT_EQ(sequence.GetObject(3)->TrackObjectType(0), kTransitionObject);
    EXPECT_EQ(sequence.GetObject(3)->GetDuration(nullptr), 40u);
    EXPECT_EQ(sequence.GetObject(5), later) << "the transition after the range stays as it was";
    EXPECT_EQ(later->GetDuration(nullptr), kAutoTime);
    ASSERT_EQ(response.Objects().size(), 1u);
    EXPECT_EQ(response.Objects()[0].Id(), sequence.GetObject(3)->GetTrackObjectId());
}

// A transition replaced while it runs in reverse goes on with its run: its factor keeps growing from where
// it was instead of turning round.
TEST_F(SequenceEditPlayTest, ATransitionOfAnotherCurveGoesOnWithTheRunOfTheOneItReplaces)
{
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    sequence.Reset(&memo, PLAY_REVERSE, kAll, 0);
    PlayFields(0, 10);
    ASSERT_EQ(sequence.GetActualObject(), sequence.GetObject(3));
    ASSERT_FALSE(memo.dissolves.empty());
    ASSERT_LT(memo.dissolves.back(), 0x40000000u);
    ASSERT_EQ(Modify(kChangeParameters, kKindSLinear, 3, kAutoTime), 0);
    memo.dissolves.clear();
    PlayFields(11, 11);
    ASSERT_EQ(memo.dissolves.size(), 1u);
    // 11 of 50 fields on the S-shaped curve: 2 x 0.22 x 0.22.
    EXPECT_NEAR(memo.dissolves.front() / 4294967296.0, 0.0968, 0.001);
}

// A transition that holds the picture ahead of another one with a length, replaced by another curve while
// play stands in it, goes on holding: the change is left to the transition next to the keyframe.
TEST_F(SequenceEditPlayTest, ATransitionOfAnotherCurveGoesOnHoldingWhereTheOneItReplacesHeld)
{
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    // Put in by hand: the panel's element edits do not set two transitions side by side.
    ASSERT_TRUE(sequence.GetObject(3)->IsTransition());
    sequence.GetObject(3)->Insert(new CSeqTransition(&memo, 10), 0);
    ASSERT_EQ(sequence.GetNumberOfObjects(), 7);
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 10);
    ASSERT_EQ(sequence.GetActualObject(), sequence.GetObject(3));
    ASSERT_TRUE(memo.dissolves.empty()) << "the first of the two holds";
    ASSERT_EQ(sequence.SetCursor(3), 0);
    ASSERT_EQ(Modify(kChangeParameters, kKindSLinear, 3, 10), 0);
    ASSERT_NE(dynamic_cast<const CSeqTranSLinear*>(sequence.GetObject(3)), nullptr);
    ASSERT_EQ(sequence.GetActualObject(), sequence.GetObject(3));
    PlayFields(11, 19);
    EXPECT_TRUE(memo.dissolves.empty()) << "the transition of the other curve holds as well";
    PlayFields(20, 44);
    ASSERT_FALSE(memo.dissolves.empty());
    EXPECT_EQ(sequence.GetActualObject(), sequence.GetObject(4)) << "the second one carries the change";
    EXPECT_LT(memo.dissolves.front(), 0x08000000U) << "from the start of its run";
}

// A loop whose body ends with a transition and begins with one: where play jumps back, the two stand side by
// side ahead of the body's first keyframe, and the change into it is made once, not run through the first
// and then again from its start through the second.
TEST_F(SequenceEditPlayTest, ALoopThatSetsTwoTransitionsSideBySideMakesTheChangeOnce)
{
    auto* const begin = new CSeqLoop(&memo, PLAY_FORWARD, 0, 2, std::uint8_t{0});
    auto* const end = new CSeqLoop(&memo, PLAY_REVERSE, 0, 2, begin, 0);
    // start, cut, keyframe 1 (field 0), loop [transition 25, keyframe 2 (field 50), transition 25,
    // keyframe 3 (field 100), transition 10], end of the track.
    for (CSequenceObject* element : std::vector<CSequenceObject*>{
             new CSeqStartEndSymbol(&memo, PLAY_FORWARD), new CSeqTransition(&memo, 0), KeyframeOf(&memo, 1),
             begin, new CSeqTransition(&memo, 25), KeyframeOf(&memo, 2), new CSeqTransition(&memo, 25),
             KeyframeOf(&memo, 3), new CSeqTransition(&memo, 10), end,
             new CSeqStartEndSymbol(&memo, PLAY_REVERSE)}) {
        sequence.Append(element);
    }
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 100);
    ASSERT_EQ(sequence.GetActualObject(), static_cast<CSequenceObject*>(end->GetPreviousObject(0)));
    memo.dissolves.clear();
    PlayFields(101, 119);
    EXPECT_TRUE(memo.dissolves.empty()) << "the transition ahead of the jump holds";
    memo.dissolves.clear();
    PlayFields(120, 169);
    ASSERT_GE(memo.dissolves.size(), 40U) << "the first transition of the body carries the change";
    EXPECT_LT(memo.dissolves.front(), 0x08000000U) << "from its start";
    EXPECT_TRUE(std::is_sorted(memo.dissolves.begin(), memo.dissolves.end())) << "once";
}

// A reverse play from the end into a loop whose body ends with a transition, behind which a cut leads to the
// keyframe after the loop: forward play runs that transition into the keyframe after the loop on its last
// pass, so the reverse play, which meets that pass first, runs it back.
TEST_F(SequenceEditPlayTest, AReversePlayRunsBackTheLastTransitionOfALoopThatForwardPlayRunsOnItsLastPass)
{
    auto* const begin = new CSeqLoop(&memo, PLAY_FORWARD, 0, 2, std::uint8_t{0});
    auto* const end = new CSeqLoop(&memo, PLAY_REVERSE, 0, 2, begin, 0);
    auto* const last = new CSeqTransition(&memo, 10);
    for (CSequenceObject* element : std::vector<CSequenceObject*>{
             new CSeqStartEndSymbol(&memo, PLAY_FORWARD), new CSeqTransition(&memo, 0), KeyframeOf(&memo, 1),
             begin, new CSeqTransition(&memo, 25), KeyframeOf(&memo, 2), new CSeqTransition(&memo, 25),
             KeyframeOf(&memo, 3), last, end, new CSeqTransition(&memo, 0), KeyframeOf(&memo, 4),
             new CSeqStartEndSymbol(&memo, PLAY_REVERSE)}) {
        sequence.Append(element);
    }
    sequence.Reset(&memo, PLAY_REVERSE, kAll, 0);
    PlayFields(0, 19);
    ASSERT_EQ(sequence.GetActualObject(), static_cast<CSequenceObject*>(last));
    ASSERT_GE(memo.dissolves.size(), 18U) << "the last transition of the body runs back, a field a field";
    EXPECT_TRUE(std::is_sorted(memo.dissolves.begin(), memo.dissolves.end()));
    EXPECT_LT(memo.dissolves.front(), 0x10000000U);
    EXPECT_GT(memo.dissolves.back(), 0xE0000000U);
}

// A loop whose begin a track edit deletes leaves an end that play passes, not a jump to where the begin
// stood; a loop deleted from the panel goes with both its markers.
TEST_F(SequenceEditPlayTest, DeletingALoopBeginLeavesAnEndThatPlayPasses)
{
    auto* const begin = new CSeqLoop(&memo, PLAY_FORWARD, 0, 3, std::uint8_t{0});
    auto* const end = new CSeqLoop(&memo, PLAY_REVERSE, 0, 3, begin, 0);
    for (CSequenceObject* element :
         std::vector<CSequenceObject*>{begin, new CSeqWaitTime(&memo, 2), end, Trigger()}) {
        sequence.SetCursor(sequence.GetObject(sequence.GetNumberOfObjects() - 1), 1, 1);
        ASSERT_EQ(sequence.InsertBeforeCursor(&memo, element, 0, 0), 0);
    }
    CTrackDataResponse response(1);
    sequence.TrackDeleteObject(&memo, response, 1, begin->GetTrackObjectId());
    ASSERT_EQ(sequence.GetNumObjects(), 5);
    EXPECT_EQ(end->Partner(), nullptr);
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 10);
    EXPECT_EQ(memo.sends.size(), 1u);

    // start, wait, loop end, trigger, end: a new loop around the wait, deleted by its end's index.
    TSequenceObjectTriggerCmd loop;
    loop.seqObjType = 6;
    loop.loopCount = 2;
    ASSERT_EQ(sequence.SetCursor(1), 0);
    ASSERT_EQ(sequence.Modify(kInsert, loop, 1, &memo, kAutoTime, kNoClipboard), 0);
    ASSERT_EQ(sequence.GetNumberOfObjects(), 7);
    // start, loop begin, wait, the new loop end, the old one, trigger, end
    constexpr std::uint16_t kNewEnd = 3;
    ASSERT_EQ(static_cast<CSeqLoop*>(sequence.GetObject(kNewEnd))->Partner(), sequence.GetObject(1));
    ASSERT_EQ(Modify(kDelete, 0, kNewEnd), 0);
    EXPECT_EQ(sequence.GetNumObjects(), 5);
}

// A loop that the editor would put across another, beginning outside it and ending inside, is refused: the
// walks over the keyframes would go from one loop to the other without end. A loop around a whole loop nests.
TEST_F(SequenceEditPlayTest, ALoopInsertedAcrossAnotherIsRefusedAndOneAroundItNests)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    }
    // start, then transition and keyframe four times, end
    ASSERT_EQ(sequence.GetNumObjects(), 10);
    const auto id = [this](int index) { return sequence.GetObject(index)->GetTrackObjectId(); };
    CTrackDataResponse response(1);
    sequence.TrackInsertLoop(&memo, response, 2, id(5), id(8));
    ASSERT_EQ(sequence.GetNumObjects(), 12);
    // start, t, k, t, k, loop begin, t, k, t, k, loop end, end
    const Bytes before = Written(sequence);

    for (const auto& [first, last] : {std::pair{3, 7}, std::pair{6, 10}, std::pair{5, 6}}) {
        CTrackDataResponse crossing(1);
        sequence.TrackInsertLoop(&memo, crossing, 2, id(first), id(last));
        EXPECT_EQ(sequence.GetNumObjects(), 12) << first << " to " << last;
        EXPECT_EQ(Written(sequence), before) << first << " to " << last;
    }

    CTrackDataResponse around(1);
    sequence.TrackInsertLoop(&memo, around, 2, id(3), id(10));
    ASSERT_EQ(sequence.GetNumObjects(), 14);
    CTrackDataResponse inside(1);
    sequence.TrackInsertLoop(&memo, inside, 2, id(7), id(9));
    ASSERT_EQ(sequence.GetNumObjects(), 16);
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 400);
    EXPECT_GE(memo.keyframesDone.size(), 4u);
}

// A piece that the editor copies from the elements that play stands in is pasted as new pieces that have not
// run: play that comes to the pasted keyframe prepares it and so hands its own values to the memory.
TEST_F(SequenceEditPlayTest, ACopyOfTheElementsThatPlayStandsInRunsAfreshWherePlayMeetsIt)
{
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 10);
    CSequenceObject* const running = sequence.GetActualObject();
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(running->IsTransition());
    CSequenceObject* const keyframe = running->GetNextObject(0);
    ASSERT_TRUE(keyframe->IsKeyframe());
    ASSERT_TRUE(keyframe->Prepared()) << "play prepared the keyframe that the transition leads to";

    CTrackDataResponse copy(1);
    sequence.TrackClipRange(&memo, copy, 2, running->GetTrackObjectId(), keyframe->GetTrackObjectId(), kAll,
                            kAll);
    ASSERT_EQ(sequence.SetCursor(kAll, sequence.GetLastObject()->GetTrackObjectId()), 0);
    CTrackDataResponse paste(1);
    sequence.TrackInsertClipboard(&memo, paste, 1);
    CSequenceObject* const pasted = sequence.GetLastObject()->GetPreviousObject(0);
    ASSERT_NE(pasted, keyframe);
    ASSERT_TRUE(pasted->IsKeyframe());

    PlayFields(11, 400);
    EXPECT_EQ(memo.keyframesDone.size(), 3u);
    bool handed = false;
    for (const auto& recall : memo.recalls) {
        handed = handed || recall.dataframe == pasted;
    }
    EXPECT_TRUE(handed) << "the pasted keyframe was prepared with its own values";
}

// A track copied from one that play stands in, or that has played to its end, plays on its own from its
// start: every keyframe of the copy is prepared with its own values and finishes, whatever state the element
// it was copied from was in, since play of the copy begins with its reset.
TEST_F(SequenceEditPlayTest, ATrackCopiedWhileOrAfterItPlaysPlaysWholeOnItsOwn)
{
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    for (const std::uint32_t playedUpTo : {10U, 400U}) {
        SCOPED_TRACE(playedUpTo);
        sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
        PlayFields(0, playedUpTo);
        if (playedUpTo == 10) {
            ASSERT_TRUE(sequence.GetActualObject()->IsTransition());
            ASSERT_TRUE(sequence.GetActualObject()->Executing());
        }

        CSequence copy(&memo);
        sequence.CopyTrack(&memo, copy, CMixDescrPtr());
        ASSERT_EQ(copy.GetNumObjects(), sequence.GetNumObjects());
        std::vector<const CSequenceObject*> keyframes;
        for (const CSequenceObject* at = copy.GetFirstObject(); at != nullptr; at = at->GetNextObject(0)) {
            if (at->IsKeyframe()) {
                keyframes.push_back(at);
            }
        }
        ASSERT_EQ(keyframes.size(), 2U);

        memo.keyframesDone.clear();
        memo.recalls.clear();
        copy.Reset(&memo, PLAY_FORWARD, kAll, 0);
        for (std::uint32_t tick = 0; tick <= 400; ++tick) {
            copy.Play(&memo, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
        EXPECT_EQ(memo.keyframesDone.size(), 2U);
        for (const CSequenceObject* keyframe : keyframes) {
            bool prepared = false;
            for (const auto& recall : memo.recalls) {
                prepared = prepared || recall.dataframe == keyframe;
            }
            EXPECT_TRUE(prepared) << "each keyframe of the copy is prepared with its own values";
        }
    }
}

// A loop begin cut away from its loop leaves the end behind, inside the loop around it, and pasted in front
// of that loop it finds no end that would not cross it: the pasted marker goes, and every loop still nests.
TEST_F(SequenceEditPlayTest, ALoopBeginPastedInFrontOfALoopDoesNotPairWithAnEndInsideIt)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    }
    const auto id = [this](int index) { return sequence.GetObject(index)->GetTrackObjectId(); };
    CTrackDataResponse outer(1);
    sequence.TrackInsertLoop(&memo, outer, 2, id(5), id(8));
    CTrackDataResponse inner(1);
    sequence.TrackInsertLoop(&memo, inner, 2, id(7), id(7));
    // start, t, k, t, k, outer begin, t, inner begin, k, inner end, t, k, outer end, end
    ASSERT_EQ(sequence.GetNumObjects(), 14);
    auto* const outerBegin = dynamic_cast<CSeqLoop*>(sequence.GetObject(5));
    auto* const innerBegin = dynamic_cast<CSeqLoop*>(sequence.GetObject(7));
    auto* const innerEnd = dynamic_cast<CSeqLoop*>(sequence.GetObject(9));
    ASSERT_NE(outerBegin, nullptr);
    ASSERT_NE(innerBegin, nullptr);
    ASSERT_EQ(innerBegin->Partner(), innerEnd);

    CTrackDataResponse cut(1);
    sequence.TrackClipRange(&memo, cut, 3, id(7), id(7), kAll, kAll);
    ASSERT_EQ(innerEnd->Partner(), nullptr);
    ASSERT_EQ(sequence.SetCursor(kAll, outerBegin->GetTrackObjectId()), 0);
    ASSERT_EQ(sequence.GetTrackCursorObject(), outerBegin);
    CTrackDataResponse paste(1);
    sequence.TrackInsertClipboard(&memo, paste, 1);

    EXPECT_EQ(LoopNesting(sequence, 1), "");
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 400);
    EXPECT_GE(memo.keyframesDone.size(), 4u);
}

// What each loop holds as play meets it: a K for each keyframe, a T for each transition, and the paired loop
// markers as B and E with the number of their loop. A marker without partner plays as nothing and is left
// out.
std::string LoopShape(const CSequence& sequence)
{
    std::vector<const CSeqLoop*> begins;
    std::string shape;
    for (const CSequenceObject* at = sequence.GetFirstObject(); at != nullptr; at = at->GetNextObject(0)) {
        const auto* loop = dynamic_cast<const CSeqLoop*>(at);
        if (at->IsKeyframe()) {
            shape += "K ";
        } else if (at->IsTransition()) {
            shape += "T ";
        } else if (loop != nullptr && loop->Partner() != nullptr) {
            if (loop->IsLoopBegin(PLAY_FORWARD)) {
                begins.push_back(loop);
                shape += "B" + std::to_string(begins.size() - 1) + " ";
            } else {
                shape +=
                    "E" + std::to_string(std::ranges::find(begins, loop->Partner()) - begins.begin()) + " ";
            }
        }
    }
    return shape;
}

// A cut of one marker of an inner loop leaves the other without partner. Stored and read back, or copied to
// another track, the outer loop keeps its own markers: the one left over pairs with neither of them.
TEST_F(SequenceEditPlayTest, AMarkerLeftWithoutPartnerByACutTakesNoOtherLoopsPartnerWhenStoredOrCopied)
{
    // start, t, k, t, k, outer begin, t, inner begin, k, inner end, t, k, outer end, end
    for (const int cutAt : {7, 9}) {
        CSequence edited(&memo);
        edited.Init(&memo);
        edited.SetPathName("/JX48ME1", nullptr);
        for (int i = 0; i < 4; ++i) {
            TSequenceObjectTriggerCmd record;
            record.seqObjType = kKindKeyframe;
            ASSERT_EQ(edited.Modify(kInsert, record, 0, &memo, kAutoTime, kNoClipboard), 0);
        }
        const auto id = [&edited](int index) { return edited.GetObject(index)->GetTrackObjectId(); };
        CTrackDataResponse outer(1);
        edited.TrackInsertLoop(&memo, outer, 2, id(5), id(8));
        CTrackDataResponse inner(1);
        edited.TrackInsertLoop(&memo, inner, 2, id(7), id(7));
        ASSERT_EQ(LoopNesting(edited, 2), "");
        CTrackDataResponse cut(1);
        edited.TrackClipRange(&memo, cut, 3, id(cutAt), id(cutAt), kAll, kAll);
        ASSERT_EQ(LoopNesting(edited, 1), "") << cutAt;
        const std::string played = LoopShape(edited);
        ASSERT_EQ(played, "T K T K B0 T K T K E0 ") << cutAt;

        CInputStreamBytes in(Written(edited), 4, SeqFileType::Sequence);
        CSequence back(&memo);
        back.Read(&memo, in);
        EXPECT_EQ(LoopShape(back), played) << "read back, cut at " << cutAt;

        CSequence copy(&memo);
        edited.CopyTrack(&memo, copy, CMixDescrPtr());
        EXPECT_EQ(LoopShape(copy), played) << "copied, cut at " << cutAt;
    }
}

// The loop end that the panel moves to the edit cursor keeps every loop whole: standing on an inner loop's
// begin, the outer end may come in front of it but not behind it, where the two loops would cross.
TEST_F(SequenceEditPlayTest, TheLoopEndMovesToTheCursorOnlyWhereTheLoopsStillNest)
{
    constexpr std::uint8_t kKindLoopEnd = 7;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Modify(kInsert, kKindKeyframe), 0);
    }
    const auto id = [this](int index) { return sequence.GetObject(index)->GetTrackObjectId(); };
    CTrackDataResponse outer(1);
    sequence.TrackInsertLoop(&memo, outer, 2, id(3), id(8));
    CTrackDataResponse inner(1);
    sequence.TrackInsertLoop(&memo, inner, 2, id(7), id(7));
    // start, t, k, outer begin, t, k, t, inner begin, k, inner end, t, k, outer end, end
    ASSERT_EQ(LoopNesting(sequence, 2), "");
    const CSequenceObject* const innerBegin = sequence.GetObject(7);
    ASSERT_TRUE(innerBegin->IsLoopBegin(PLAY_FORWARD));
    const Bytes before = Written(sequence);

    TSequenceObjectTriggerCmd record;
    record.seqObjType = kKindLoopEnd;
    ASSERT_EQ(sequence.SetCursor(7), 0);
    ASSERT_EQ(sequence.GetCursorObject(), innerBegin);
    EXPECT_EQ(sequence.Modify(kInsert, record, 0, &memo, kAutoTime, kNoClipboard), -1);
    EXPECT_EQ(Written(sequence), before);
    EXPECT_EQ(LoopNesting(sequence, 2), "");

    ASSERT_EQ(sequence.SetCursor(7), 0);
    ASSERT_EQ(sequence.Modify(kInsert, record, 1, &memo, kAutoTime, kNoClipboard), 0);
    EXPECT_EQ(LoopNesting(sequence, 2), "");
    // start, t, k, outer begin, t, k, t, outer end, inner begin, ...
    EXPECT_TRUE(sequence.GetObject(7)->IsLoopEnd(PLAY_FORWARD));
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 400);
    EXPECT_GE(memo.keyframesDone.size(), 4u);
}

// A wait that an edit takes away while the play stands in it is ended in the memory, which would otherwise
// wait on for an input or an operator that no element stands for; the play then goes on to the end.
TEST_F(SequenceEditPlayTest, AWaitTakenAwayWhileThePlayStandsInItEndsTheMemorysWait)
{
    constexpr std::uint8_t kTrackDelete = 0;
    struct Row
    {
        const char* how;
        std::uint8_t kind;
        std::uint8_t edit;
    };
    for (const Row& row :
         {Row{"gpi, deleted", kKindWaitGpi, kDelete}, Row{"gpi, cut", kKindWaitGpi, kCut},
          Row{"operator, deleted", kKindWaitUser, kDelete}, Row{"time, cut", kKindWaitTime, kCut},
          Row{"gpi, track delete", kKindWaitGpi, kTrackDelete}}) {
        SCOPED_TRACE(row.how);
        TestMemo played;
        CSequence track(&played);
        track.Init(&played);
        played.player = &track;
        const auto modify = [&](std::uint8_t command, std::uint8_t kind, std::uint16_t index,
                                std::uint16_t identity = 0) {
            TSequenceObjectTriggerCmd record;
            record.seqObjType = kind;
            record.seqObjIndex = index;
            record.duration = 100;
            record.objectIdentity = identity;
            return track.Modify(command, record, 1, &played, kAutoTime, 0);
        };
        const auto play = [&](std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t tick = from; tick <= to; ++tick) {
                track.Play(&played, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
            }
        };
        ASSERT_EQ(modify(kInsert, kKindKeyframe, 0), 0);
        ASSERT_EQ(modify(kInsert, kKindKeyframe, 0), 0);
        // start, transition 0, keyframe, wait, transition 25, keyframe, end
        constexpr std::uint16_t kWait = 3;
        ASSERT_EQ(track.SetCursor(kWait), 0);
        ASSERT_EQ(modify(kInsert, row.kind, 0, 4), 0);
        CSequenceObject* const wait = track.GetObject(kWait);
        ASSERT_TRUE(wait->IsWait());

        track.Reset(&played, PLAY_FORWARD, kAll, 0);
        play(0, 10);
        ASSERT_EQ(track.GetActualObject(), wait);
        ASSERT_TRUE(played.waitOn);
        ASSERT_EQ(played.keyframesDone.size(), 1u);

        if (row.edit == kTrackDelete) {
            CTrackDataResponse response(1);
            track.TrackDeleteObject(&played, response, 1, wait->GetTrackObjectId());
        } else {
            ASSERT_EQ(modify(row.edit, 0, kWait), 0);
        }
        ASSERT_EQ(track.GetNumObjects(), 6);
        EXPECT_FALSE(played.waitOn);
        ASSERT_FALSE(played.waits.empty());
        EXPECT_EQ(played.waits.back().kind, MemoWait::None);

        play(11, 80);
        EXPECT_EQ(played.keyframesDone.size(), 2u) << "the play goes on to the second keyframe";
        EXPECT_FALSE(played.waitOn);
    }
}

// The same for a wait inside an extern sequence: the element that plays the list goes, and with it the wait
// that the memory showed.
TEST_F(SequenceEditPlayTest, AnExternSequenceTakenAwayWhilePlayWaitsInItEndsTheMemorysWait)
{
    constexpr std::uint8_t kWaitingRegister = 7;
    CSequence nested(&memo);
    nested.SetPathName("/JX48ME1", nullptr);
    nested.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
    nested.Append(new CSeqWaitUser(&memo, -1));
    nested.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
    memo.registers.emplace_back(kWaitingRegister, Written(nested));
    for (const bool fromTrack : {false, true}) {
        SCOPED_TRACE(fromTrack ? "track delete" : "delete");
        TestMemo played;
        played.registers = memo.registers;
        CSequence track(&played);
        track.Init(&played);
        played.player = &track;
        TSequenceObjectTriggerCmd record;
        record.seqObjType = kKindExternSequence;
        record.objectIdentity = kWaitingRegister;
        ASSERT_EQ(track.Modify(kInsert, record, 1, &played, kAutoTime, 0), 0);
        auto* const plays = static_cast<CSeqExternSequence*>(track.GetObject(1));
        ASSERT_NE(plays->Nested(), nullptr);
        track.Reset(&played, PLAY_FORWARD, kAll, 0);
        for (std::uint32_t tick = 0; tick <= 4; ++tick) {
            track.Play(&played, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
        ASSERT_TRUE(played.waitOn);
        ASSERT_EQ(track.GetActualObject(), plays->Nested()->GetObject(1));

        if (fromTrack) {
            CTrackDataResponse response(1);
            track.TrackDeleteObject(&played, response, 1, plays->GetTrackObjectId());
        } else {
            TSequenceObjectTriggerCmd gone;
            gone.seqObjIndex = 1;
            ASSERT_EQ(track.Modify(kDelete, gone, 1, &played, kAutoTime, 0), 0);
        }
        ASSERT_EQ(track.GetNumObjects(), 2);
        EXPECT_FALSE(played.waitOn);
        ASSERT_FALSE(played.waits.empty());
        EXPECT_EQ(played.waits.back().kind, MemoWait::None);
    }
}

// A time wait that the play stands in, deleted or cut without ripple, keeps its time in the wait that stands
// in for it: the play goes on there and what follows starts on its track time, not a whole wait later.
TEST_F(SequenceEditPlayTest, ARunningTimeWaitTakenAwayWithoutRippleKeepsTheTimeOfWhatFollows)
{
    constexpr std::uint8_t kDeleteKeepTime = 0;
    constexpr std::uint8_t kCutKeepTime = 3;
    constexpr std::uint32_t kWaitFrames = 20;
    constexpr std::uint32_t kEditAt = 20;
    struct Row
    {
        const char* how;
        int edit;  // -1: none, 0: a track delete, else the clip mode + 1
    };
    std::uint32_t onTime = 0;
    for (const Row& row : {Row{"untouched", -1}, Row{"track delete", 0},
                           Row{"clip delete", kDeleteKeepTime + 1}, Row{"clip cut", kCutKeepTime + 1}}) {
        SCOPED_TRACE(row.how);
        TestMemo played;
        CSequence track(&played);
        track.Init(&played);
        played.player = &track;
        const auto modify = [&](std::uint8_t kind, std::uint32_t frames) {
            TSequenceObjectTriggerCmd record;
            record.seqObjType = kind;
            record.duration = frames;
            return track.Modify(kInsert, record, 1, &played, kAutoTime, 0);
        };
        ASSERT_EQ(modify(kKindKeyframe, 0), 0);
        ASSERT_EQ(modify(kKindKeyframe, 0), 0);
        // start, transition 0, keyframe, wait, transition 25, keyframe, end
        ASSERT_EQ(track.SetCursor(3), 0);
        ASSERT_EQ(modify(kKindWaitTime, kWaitFrames), 0);
        CSequenceObject* const wait = track.GetObject(3);
        const std::uint32_t after = track.GetObject(4)->GetTrackObjectId();
        track.Reset(&played, PLAY_FORWARD, kAll, 0);
        std::uint32_t second = 0;
        for (std::uint32_t tick = 0; tick <= 300 && second == 0; ++tick) {
            if (tick == kEditAt && row.edit >= 0) {
                ASSERT_EQ(track.GetActualObject(), wait);
                ASSERT_TRUE(played.waitOn);
                CTrackDataResponse response(1);
                const std::uint32_t id = wait->GetTrackObjectId();
                if (row.edit == 0) {
                    track.TrackDeleteObject(&played, response, 0, id);
                    ASSERT_FALSE(response.Objects().empty());
                    EXPECT_EQ(response.Objects().back().Id(), after) << "the answer ends on the next element";
                } else {
                    track.TrackClipRange(&played, response, static_cast<std::uint8_t>(row.edit - 1), id, id,
                                         kAll, kAll);
                }
            }
            track.Play(&played, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
            if (played.keyframesDone.size() == 2) {
                second = tick;
            }
        }
        ASSERT_NE(second, 0u) << "the play went on";
        if (row.edit < 0) {
            onTime = second;
        } else {
            EXPECT_EQ(second, onTime);
        }
    }
}

using SequenceAmericanizedTest = test::FrameTest;

TEST_F(SequenceAmericanizedTest, ChangingTheCurveOfEveryKeyframeWalksOnPastEachNewTransition)
{
    panel->Set({kSystemObject, SystemKeyword::SetAmericanizedTMem}, 1);
    RunFields(2);
    Locked([] {
        CSequence sequence(nullptr);
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_FORWARD));
        for (std::uint8_t value : {1, 2, 3}) {
            sequence.Append(KeyframeOf(nullptr, value));
            sequence.Append(new CSeqTransition(nullptr, value == 3 ? 0 : 10));
        }
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_REVERSE));
        sequence.SetCursor(sequence.GetObject(2), 1, 1);
        CSequenceObject* const cursor = sequence.GetCursorObject();
        ASSERT_TRUE(cursor->IsTransition());

        sequence.ModifyAllKeyframes(nullptr, 5, nullptr, nullptr, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFF,
                                    kKindSLinear);
        ASSERT_EQ(sequence.GetNumObjects(), 8);
        for (int index : {2, 4, 6}) {
            EXPECT_EQ(sequence.GetObject(index)->TrackObjectType(0), 2) << index;
        }
        EXPECT_EQ(sequence.GetCursorObject(), sequence.GetObject(2));
        EXPECT_EQ(sequence.GetDuration(nullptr, 1), 40u);
    });
}

}  // namespace
}  // namespace mixer
