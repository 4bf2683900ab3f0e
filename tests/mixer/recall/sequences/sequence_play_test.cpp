#include "seq_test_memo.h"

#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;

constexpr int kAuto = 2;
constexpr int kFade = 5;
constexpr std::uint32_t kWindow = 100;
constexpr std::uint32_t kAll = 0xFFFFFFFF;
constexpr std::uint32_t kPanelAddress = 0x1400007F;  // 127.0.0.20 in network order
constexpr std::uint16_t kPanelPort = 0xB41C;

// An element that never gets past prepared, however often it runs.
class CStuck : public CSequenceObject
{
public:
    using CSequenceObject::CSequenceObject;
    std::uint8_t TypeCode() const override { return SeqType::TriggerCommand; }
    int PrepareExecute(CSeqMemoIfc*, EPlayDirection) override
    {
        SetState(PREPARED);
        return 0;
    }
    int Execute(CSeqMemoIfc*, std::uint32_t, std::uint32_t, CFixpoint, EPlayDirection) override
    {
        ++runs;
        return 1;
    }
    const CSequenceObject& AppendTo(CCommandSender&) const override { return *this; }
    int ChangeParameters(TSequenceObject&) override { return 0; }
    CSequenceObject* TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t) override { return nullptr; }

    int runs = 0;
};

class SequencePlayTest : public testing::Test
{
protected:
    SequencePlayTest() { sequence.Init(&memo); }

    // Links the elements in front of the end symbol, in this order.
    void Build(std::initializer_list<CSequenceObject*> elements)
    {
        for (CSequenceObject* element : elements) {
            sequence.SetCursor(sequence.GetObject(sequence.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(sequence.InsertBeforeCursor(&memo, element, 0, 0), 0);
        }
    }

    CSeqTriggerCommand* Trigger(std::uint32_t address, std::uint8_t destination)
    {
        static constexpr std::array<std::uint8_t, 5> kCommand{0x21, 0x01, 0x08, 0x06, 0x00};
        return new CSeqTriggerCommand(&memo, "CUT", address, kPanelPort, destination, kCommand.size(),
                                      kCommand.data());
    }

    // Plays in AUTO from relative time `from` to `to`, one field at a time.
    void PlayFields(std::uint32_t from, std::uint32_t to)
    {
        for (std::uint32_t tick = from; tick <= to; ++tick) {
            sequence.Play(&memo, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
    }

    TestMemo memo;
    CSequence sequence{&memo};
};

TEST_F(SequencePlayTest, AKeyframeAWaitALoopOfThreeAndACommandTriggerPlayInOrder)
{
    auto* begin = new CSeqLoop(&memo, PLAY_FORWARD, 0, 3, std::uint8_t{0});
    auto* end = new CSeqLoop(&memo, PLAY_REVERSE, 0, 3, begin, 0);
    Build({new CSeqTransition(&memo, 0), new CSeqKeyframe(&memo, 1, 0), new CSeqWaitTime(&memo, 10), begin,
           new CSeqWaitTime(&memo, 2), end, Trigger(kPanelAddress, 1)});
    // 10 frames of waiting, then three passes of 2 frames: 32 fields.
    EXPECT_EQ(sequence.GetDuration(&memo, 1), 32u);

    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 0);
    EXPECT_FALSE(memo.recalls.empty());  // the keyframe at once
    PlayFields(1, 30);
    EXPECT_TRUE(memo.sends.empty());  // the loop is not over yet
    PlayFields(31, 34);
    ASSERT_EQ(memo.sends.size(), 1u);
    EXPECT_EQ(memo.sends.front().address, kPanelAddress);
    EXPECT_EQ(memo.sends.front().bytes, (Bytes{0x21, 0x01, 0x08, 0x06, 0x00}));
    PlayFields(35, 40);
    EXPECT_EQ(memo.sends.size(), 1u);
}

// A loop of count n plays its body n times, each pass taking its time: the wait starts n times and what
// follows the loop comes after n passes.
TEST_F(SequencePlayTest, ALoopOfCountNPlaysATimedBodyNTimes)
{
    constexpr std::uint32_t kWaitFrames = 5;
    for (std::uint8_t count = 1; count <= 6; ++count) {
        SCOPED_TRACE(count);
        TestMemo playing;
        CSequence track(&playing);
        track.Init(&playing);
        playing.player = &track;
        auto* begin = new CSeqLoop(&playing, PLAY_FORWARD, 0, count, std::uint8_t{0});
        auto* end = new CSeqLoop(&playing, PLAY_REVERSE, 0, count, begin, 0);
        const std::vector<CSequenceObject*> body{
            begin, new CSeqWaitTime(&playing, kWaitFrames), end,
            new CSeqTriggerCommand(&playing, "CUT", kPanelAddress, kPanelPort, 1, 0, nullptr)};
        for (CSequenceObject* element : body) {
            track.SetCursor(track.GetObject(track.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(track.InsertBeforeCursor(&playing, element, 0, 0), 0);
        }
        const std::uint32_t total = 2 * kWaitFrames * count;
        EXPECT_EQ(track.GetDuration(&playing, 1), total);
        track.Reset(&playing, PLAY_FORWARD, kAll, 0);
        for (std::uint32_t tick = 0; tick + 1 < total; ++tick) {
            track.Play(&playing, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
        EXPECT_TRUE(playing.sends.empty());
        for (std::uint32_t tick = total - 1; tick <= total + 2; ++tick) {
            track.Play(&playing, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
        const auto started = std::count_if(playing.waits.begin(), playing.waits.end(),
                                           [](const TestMemo::Wait& wait) { return wait.kind != 0; });
        EXPECT_EQ(started, count);
        EXPECT_EQ(playing.sends.size(), 1u);
    }
}

// Without a wait in the body the passes are counted the same: a keyframe held in a loop finishes n times.
TEST_F(SequencePlayTest, ALoopOfCountNPlaysAKeyframeNTimes)
{
    constexpr std::uint32_t kHoldFrames = 3;
    for (std::uint8_t count = 1; count <= 6; ++count) {
        SCOPED_TRACE(count);
        TestMemo playing;
        CSequence track(&playing);
        track.Init(&playing);
        auto* begin = new CSeqLoop(&playing, PLAY_FORWARD, 0, count, std::uint8_t{0});
        auto* end = new CSeqLoop(&playing, PLAY_REVERSE, 0, count, begin, 0);
        const std::vector<CSequenceObject*> body{begin, new CSeqKeyframe(&playing, 1, kHoldFrames), end};
        for (CSequenceObject* element : body) {
            track.SetCursor(track.GetObject(track.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(track.InsertBeforeCursor(&playing, element, 0, 0), 0);
        }
        const std::uint32_t total = 2 * kHoldFrames * count;
        EXPECT_EQ(track.GetDuration(&playing, 1), total);
        track.Reset(&playing, PLAY_FORWARD, kAll, 0);
        for (std::uint32_t tick = 0; tick <= total + 4; ++tick) {
            track.Play(&playing, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 0);
        }
        EXPECT_EQ(playing.keyframesDone.size(), count);
    }
}

// A loop of three about nothing that takes time, then a transition of six frames, played as a tape plays (in
// fade mode). While a tape drives the memory the loop goes round a pass a field, so the transition comes two
// fields late; it still keeps its own time and begins where it would stand by then. Without a tape status the
// loop passes within the first field.
TEST_F(SequencePlayTest, ALoopAboutNothingGoesRoundAPassAFieldOnlyUnderATape)
{
    std::vector<std::vector<std::uint32_t>> dissolves;
    for (const std::uint8_t status : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int{status});
        TestMemo playing;
        playing.tapeStatus = status;
        CSequence track(&playing);
        track.Init(&playing);
        auto* begin = new CSeqLoop(&playing, PLAY_FORWARD, 0, 3, std::uint8_t{0});
        auto* end = new CSeqLoop(&playing, PLAY_REVERSE, 0, 3, begin, 0);
        auto* transition = new CSeqTransition(&playing, 6);
        for (CSequenceObject* element :
             {static_cast<CSequenceObject*>(begin), static_cast<CSequenceObject*>(end),
              static_cast<CSequenceObject*>(transition),
              static_cast<CSequenceObject*>(new CSeqKeyframe(&playing, 1, 0))}) {
            track.SetCursor(track.GetObject(track.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(track.InsertBeforeCursor(&playing, element, 0, 0), 0);
        }
        track.Reset(&playing, PLAY_FORWARD, kAll, 0);
        // The loop tells the fields apart by the system tick, which the offset moves on a field a step.
        for (std::uint32_t tick = 0; tick <= 2; ++tick) {
            track.Play(&playing, tick, CFixpoint(), kWindow, kFade, static_cast<int>(tick), nullptr, 0);
            EXPECT_EQ(transition->Executing(), status == 0 || tick == 2) << "field " << tick;
        }
        dissolves.push_back(playing.dissolves);
    }
    ASSERT_EQ(dissolves[0].size(), 3u);
    ASSERT_EQ(dissolves[1].size(), 1u);
    EXPECT_EQ(dissolves[1].front(), dissolves[0].back()) << "the transition keeps its own time";
}

// A keyframe that stands alone in a loop is its own next stop: play that goes on from it stops at it again in
// the next pass, once for each pass, and not at once where it stands.
TEST_F(SequencePlayTest, TheStopAtTheOnlyKeyframeOfALoopHoldsOnceInEachPass)
{
    constexpr std::uint8_t kCount = 3;
    auto* begin = new CSeqLoop(&memo, PLAY_FORWARD, 0, kCount, std::uint8_t{0});
    auto* keyframe = new CSeqKeyframe(&memo, 1, 0);
    auto* end = new CSeqLoop(&memo, PLAY_REVERSE, 0, kCount, begin, 0);
    // Each pass: 2 frames before the keyframe and 2 after it.
    Build({begin, new CSeqWaitTime(&memo, 2), keyframe, new CSeqWaitTime(&memo, 2), end,
           new CSeqWaitTime(&memo, 2)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);

    std::uint32_t tick = 0;
    for (std::uint32_t pass = 0; pass < kCount; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(sequence.Eot(1, 0), 4 + 8 * pass) << "the keyframe's time in this pass";
        memo.keyframeStops = 0;
        for (; tick < 100 && memo.keyframeStops == 0; ++tick) {
            sequence.Play(&memo, tick, CFixpoint(), kWindow, kAuto, 0, nullptr, 1);
        }
        EXPECT_EQ(tick, 5 + 8 * pass) << "held on the step that reaches it";
        EXPECT_EQ(sequence.GetActualObject(), keyframe);
        EXPECT_EQ(memo.keyframesDone.size(), pass + 1);
    }
}

TEST_F(SequencePlayTest, AUserWaitHoldsPlayUntilItIsContinued)
{
    Build({new CSeqWaitUser(&memo, -1), Trigger(kPanelAddress, 1)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 100);
    EXPECT_TRUE(memo.sends.empty());
    sequence.Continue(&memo);
    PlayFields(101, 102);
    EXPECT_EQ(memo.sends.size(), 1u);
}

TEST_F(SequencePlayTest, AnElementThatStaysPreparedEndsTheStepInsteadOfRunningForEver)
{
    auto* stuck = new CStuck(&memo);
    Build({stuck, Trigger(0, 0)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 3);
    EXPECT_EQ(stuck->runs, 4);  // once a step
    EXPECT_TRUE(memo.sends.empty());
}

TEST_F(SequencePlayTest, ATransitionThatStartsLateIsCompressedToEndOnTime)
{
    Build({new CSeqTransition(&memo, 25), new CSeqKeyframe(&memo, 1, 0)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(3, 3);  // three fields late
    int ticks = 0;
    CFixpoint frac;
    sequence.GetElapsedTime(48, CFixpoint(), ticks, frac);
    // What the transition sees: the fields rounded by their fraction.
    EXPECT_EQ(ticks + (frac.Raw() >= 0x80000000u ? 1 : 0), 48);
    sequence.GetElapsedTime(10, CFixpoint(), ticks, frac);
    EXPECT_EQ(ticks, 7);
}

TEST_F(SequencePlayTest, ACompressionThatWouldDoubleTheSpeedIsSkipped)
{
    Build({new CSeqTransition(&memo, 4), new CSeqKeyframe(&memo, 1, 0)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(3, 3);  // late by all but one frame of its four
    int ticks = 0;
    CFixpoint frac;
    sequence.GetElapsedTime(5, CFixpoint(), ticks, frac);
    EXPECT_EQ(ticks, 5);
}

// The elapsed time that the transition sees at a relative time, with its fraction.
double Elapsed(const CSequence& sequence, std::uint32_t relTick)
{
    int ticks = 0;
    CFixpoint frac;
    sequence.GetElapsedTime(relTick, CFixpoint(), ticks, frac);
    return ticks + frac.Raw() / 4294967296.0;
}

// A wait for a time that a cut running in real time sees only after its end (its steps were held for fields
// meanwhile) ends at its own time: the transition behind it is late by the held fields and runs faster, so
// that it ends on time, where it began at the step that saw the end and put the rest of the run behind its
// time. In auto the element after the wait still starts where the run came to it.
TEST_F(SequencePlayTest, AWaitForATimeThatARunInRealTimeSeesLateEndsAtItsOwnTime)
{
    constexpr int kCut = 1;
    for (const int mode : {kCut, kAuto}) {
        SCOPED_TRACE(mode);
        CSequence played{&memo};
        played.Init(&memo);
        for (CSequenceObject* element : std::initializer_list<CSequenceObject*>{
                 new CSeqTransition(&memo, 0), new CSeqKeyframe(&memo, 1, 0), new CSeqWaitTime(&memo, 9),
                 new CSeqTransition(&memo, 13), new CSeqKeyframe(&memo, 2, 0)}) {
            played.SetCursor(played.GetObject(played.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(played.InsertBeforeCursor(&memo, element, 0, 0), 0);
        }
        played.Reset(&memo, PLAY_FORWARD, kAll, 0);
        for (std::uint32_t tick = 0; tick <= 5; ++tick) {
            played.Play(&memo, tick, CFixpoint(), kWindow, mode, 0, nullptr, 0);
        }
        // The wait of 18 fields ends at field 18; the next step comes at field 29.
        played.Play(&memo, 29, CFixpoint(), kWindow, mode, 0, nullptr, 0);
        played.Play(&memo, 30, CFixpoint(), kWindow, mode, 0, nullptr, 0);
        // On time, the transition of 26 fields from field 18 stands at 24 fields at field 42.
        const double at42 = Elapsed(played, 42);
        if (mode == kCut) {
            EXPECT_NEAR(at42, 24.0, 0.01);
        } else {
            EXPECT_NEAR(at42, 13.0, 0.01);
        }
    }
}

// A step that took real ticks while the transition ran: the transition stands about where that step left
// it until the next step, and then runs faster, never twice as fast, so that it still ends on time. A second
// such step squeezes it again on top of the first.
TEST_F(SequencePlayTest, AStepThatTakesTicksSqueezesTheRestOfTheTransitionToEndOnTime)
{
    Build({new CSeqTransition(&memo, 25), new CSeqKeyframe(&memo, 1, 0)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 10);
    sequence.AdjustTransitionDelay(4, 10, CFixpoint());
    EXPECT_NEAR(Elapsed(sequence, 14), 10.0, 0.5) << "the next step comes four ticks later";
    PlayFields(14, 30);
    sequence.AdjustTransitionDelay(3, static_cast<std::uint32_t>(Elapsed(sequence, 30)), CFixpoint());
    double before = Elapsed(sequence, 14);
    for (std::uint32_t rel = 15; rel <= 48; ++rel) {
        const double now = Elapsed(sequence, rel);
        EXPECT_GE(now, before - 0.5) << "at " << rel;
        EXPECT_LT(now - before, 2.0) << "at " << rel;
        before = now;
    }
    EXPECT_NEAR(Elapsed(sequence, 48), 48.0, 1.0) << "it ends on time";
}

// Such a squeeze is left out where what is left of the transition is too short for it, and where it would
// take the speed, with the squeeze for a late start, to twice the transition's own.
TEST_F(SequencePlayTest, ASqueezeForTicksIsLeftOutNearTheEnd)
{
    Build({new CSeqTransition(&memo, 25), new CSeqKeyframe(&memo, 1, 0)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 40);
    sequence.AdjustTransitionDelay(5, 40, CFixpoint());
    EXPECT_DOUBLE_EQ(Elapsed(sequence, 45), 45.0);
}

TEST_F(SequencePlayTest, ASqueezeForTicksThatWouldReachTwiceTheSpeedIsLeftOut)
{
    Build({new CSeqTransition(&memo, 25), new CSeqKeyframe(&memo, 1, 0)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(20, 24);  // twenty fields late: already squeezed by 20 / 28
    const double late = Elapsed(sequence, 40);
    sequence.AdjustTransitionDelay(10, static_cast<std::uint32_t>(Elapsed(sequence, 24)), CFixpoint());
    EXPECT_DOUBLE_EQ(Elapsed(sequence, 40), late);
}

TEST_F(SequencePlayTest, RelativeTimeRunningBackInAutoPlaysNothing)
{
    Build({new CSeqWaitTime(&memo, 5), Trigger(kPanelAddress, 1)});
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 5);
    EXPECT_EQ(sequence.Play(&memo, 2, CFixpoint(), kWindow, kAuto, 0, nullptr, 0), 0);
    EXPECT_EQ(sequence.Direction(), PLAY_FORWARD);
    EXPECT_FALSE(sequence.Reversed());
}

TEST_F(SequencePlayTest, TheTrackCursorFindsElementsByTimeAndById)
{
    auto* wait = new CSeqWaitTime(&memo, 50);
    auto* second = new CSeqWaitTime(&memo, 20);
    Build({wait, second});
    sequence.SetCursor(60u, kAll);
    EXPECT_EQ(sequence.GetTrackCursorObject(), second);
    EXPECT_EQ(sequence.GetTrackCursorObjectStartTime(), 50u);
    EXPECT_EQ(sequence.GetTrackCursorTime(), 60u);
    sequence.SetCursor(kAll, wait->GetTrackObjectId());
    EXPECT_EQ(sequence.GetTrackCursorObject(), wait);
    EXPECT_EQ(sequence.GetTrackCursorTime(), 0u);
    // Beyond the end: the last element, at its start.
    sequence.SetCursor(500u, kAll);
    EXPECT_EQ(sequence.GetTrackCursorTime(), sequence.GetTrackCursorObjectStartTime());
}

// The editor lays a track out flat, with a loop's body once: play that follows its cursor past a loop, or
// back into it, stands where the cursor stands and does not go round the loop again.
TEST_F(SequencePlayTest, PlayFollowingTheTrackCursorPassesALoopAsTheTrackShowsIt)
{
    constexpr int kTimeline = 6;
    for (const std::uint8_t count : {std::uint8_t{2}, std::uint8_t{0}}) {
        SCOPED_TRACE(count == 0 ? "endless loop" : "loop of two");
        TestMemo memo;
        CSequence sequence(&memo);
        sequence.Init(&memo);
        auto* begin = new CSeqLoop(&memo, PLAY_FORWARD, 1, count, std::uint8_t{0});
        auto* body = new CSeqWaitTime(&memo, 10);
        auto* end = new CSeqLoop(&memo, PLAY_REVERSE, 1, count, begin, std::uint8_t{0});
        auto* behind = new CSeqWaitTime(&memo, 10);
        for (CSequenceObject* element : std::initializer_list<CSequenceObject*>{begin, body, end, behind}) {
            sequence.SetCursor(sequence.GetObject(sequence.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(sequence.InsertBeforeCursor(&memo, element, 0, 0), 0);
        }
        sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);

        for (const auto& [time, expected] :
             {std::pair<std::uint32_t, CSequenceObject*>{5, body}, {15, behind}, {5, body}, {18, behind}}) {
            sequence.SetCursor(time, kAll);
            ASSERT_EQ(sequence.GetTrackCursorObject(), expected);
            sequence.Play(&memo, kTimeline, 0);
            EXPECT_EQ(sequence.GetActualObject(), expected) << "cursor at " << time;
        }
    }
}

TEST_F(SequencePlayTest, ARangeWhoseEndLiesBeforeItsStartLeavesTheTrackAsItIs)
{
    Build({new CSeqWaitTime(&memo, 50), new CSeqWaitTime(&memo, 20)});
    const int count = sequence.GetNumberOfObjects();
    CTrackDataResponse response(1);
    sequence.TrackClipRange(&memo, response, 4, kAll, kAll, 40, 10);
    EXPECT_EQ(sequence.GetNumberOfObjects(), count);
    EXPECT_EQ(sequence.GetDuration(&memo, 1), 140u);
    EXPECT_TRUE(response.Empty());
}

// A cut that keeps the time (modes 0 and 3) leaves the track cursor at its time, on the wait that fills the
// range; the other cuts move it out of the range.
TEST_F(SequencePlayTest, ACutThatKeepsTheTimeLeavesTheTrackCursorAtItsTime)
{
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{3}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TestMemo memo;
        CSequence sequence(&memo);
        sequence.Init(&memo);
        auto* keyframe = new CSeqKeyframe(&memo, 1, 0);
        auto* cut = new CSeqWaitTime(&memo, 20);
        auto* behind = new CSeqKeyframe(&memo, 2, 0);
        for (CSequenceObject* element : std::initializer_list<CSequenceObject*>{keyframe, cut, behind}) {
            sequence.SetCursor(sequence.GetObject(sequence.GetNumberOfObjects() - 1), 1, 1);
            ASSERT_EQ(sequence.InsertBeforeCursor(&memo, element, 0, 0), 0);
        }
        sequence.SetCursor(10u, kAll);
        ASSERT_EQ(sequence.GetTrackCursorObject(), cut);
        const std::uint32_t start = sequence.GetTrackCursorObjectStartTime();
        CTrackDataResponse response(1);
        sequence.TrackClipRange(&memo, response, mode, cut->GetTrackObjectId(), cut->GetTrackObjectId(), kAll,
                                kAll);
        EXPECT_EQ(sequence.GetTrackCursorTime(), 10u);
        EXPECT_EQ(sequence.GetTrackCursorObjectStartTime(), start);
    }
}

// A copy takes copies and leaves the list as it was, even where a cut would mend it: two time waits side by
// side stay two.
TEST_F(SequencePlayTest, ACopyOfARangeLeavesTheTrackAsItIs)
{
    auto* first = new CSeqWaitTime(&memo, 50);
    auto* second = new CSeqWaitTime(&memo, 20);
    Build({first, second});
    const int count = sequence.GetNumberOfObjects();
    CTrackDataResponse response(1);
    sequence.TrackClipRange(&memo, response, 2, second->GetTrackObjectId(), second->GetTrackObjectId(), kAll,
                            kAll);
    EXPECT_EQ(sequence.GetNumberOfObjects(), count);
    EXPECT_EQ(sequence.GetObjectIndex(first), 1);
    EXPECT_EQ(sequence.GetObjectIndex(second), 2);
    EXPECT_EQ(first->GetDuration(nullptr), 50u);
    EXPECT_EQ(second->GetDuration(nullptr), 20u);
    // The copy pastes once.
    sequence.SetCursor(0u, kAll);
    CTrackDataResponse pasted(1);
    sequence.TrackInsertClipboard(&memo, pasted, 1);
    EXPECT_EQ(sequence.GetDuration(&memo, 1), 2u * 90);
}

// Nor does a copy number the keyframes anew: a number that the editor gave a keyframe stays.
TEST_F(SequencePlayTest, ACopyOfARangeKeepsTheKeyframeNumbers)
{
    auto* keyframe = new CSeqKeyframe(&memo, 1, 0);
    Build({new CSeqTransition(&memo, 0), keyframe});
    const std::uint32_t id = keyframe->GetTrackObjectId();
    keyframe->TrackObjectModify(id, 20);
    CTrackDataResponse response(1);
    sequence.TrackClipRange(&memo, response, 2, id, id + 1, kAll, kAll);
    EXPECT_EQ(keyframe->GetKeyframeNumber(), 20);
    EXPECT_EQ(keyframe->TrackObjectParameter(0), 20u);
}

TEST_F(SequencePlayTest, AnInsertedWaitWithRippleMovesWhatFollows)
{
    Build({new CSeqWaitTime(&memo, 100), new CSeqWaitTime(&memo, 10)});
    sequence.SetCursor(40u, kAll);
    CTrackDataResponse response(1);
    sequence.TrackInsert(&memo, &response, 1, TrackObjectType::WaitTime, 50, 0, 0);
    EXPECT_EQ(sequence.GetDuration(&memo, 1), 2u * 160);
    EXPECT_FALSE(response.Empty());
    CTrackDataResponse plain(1);
    sequence.SetCursor(10u, kAll);
    sequence.TrackInsert(&memo, &plain, 0, TrackObjectType::WaitTime, 5, 0, 0);
    EXPECT_EQ(sequence.GetDuration(&memo, 1), 2u * 160);  // without ripple the time is taken from later waits
}

// The stop after the first keyframe belongs to one run: it holds play there once, goes when play passes it,
// and never reaches the register, where it would read back as a wait that stops every run.
TEST_F(SequencePlayTest, TheStopAfterTheFirstKeyframeHoldsOneRunAndIsNeverStored)
{
    Build({new CSeqTransition(&memo, 0), new CSeqKeyframe(&memo, 1, 0), new CSeqTransition(&memo, 5),
           new CSeqKeyframe(&memo, 2, 0)});
    sequence.SetPathName("/JX48ME1", nullptr);
    const auto written = [this] {
        COutputStreamBytes out;
        sequence.Write(out);
        return out.Bytes();
    };
    const auto userWaits = [this] {
        int count = 0;
        for (const CSequenceObject* at = sequence.GetObject(0); at != nullptr; at = at->GetNextObject(0)) {
            count += at->TypeCode() == SeqType::WaitUser ? 1 : 0;
        }
        return count;
    };
    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    const std::vector<std::uint8_t> stored = written();

    // A run that ended before its stop leaves none behind for the next run.
    sequence.StopAtFirstKeyframe(&memo, PLAY_FORWARD);
    sequence.StopAtFirstKeyframe(&memo, PLAY_FORWARD);
    EXPECT_EQ(userWaits(), 1);

    sequence.Reset(&memo, PLAY_FORWARD, kAll, 0);
    PlayFields(0, 4);
    ASSERT_NE(sequence.GetActualObject(), nullptr);
    EXPECT_TRUE(sequence.GetActualObject()->Waiting()) << "held after the first keyframe";
    EXPECT_EQ(written(), stored) << "stored while it holds";

    sequence.Continue(&memo);
    EXPECT_EQ(userWaits(), 0);
    PlayFields(5, 20);
    EXPECT_TRUE(sequence.GetActualObject()->IsSequenceEnd(PLAY_FORWARD));
    EXPECT_EQ(written(), stored);
}

}  // namespace
}  // namespace mixer
