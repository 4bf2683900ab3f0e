/*
 * Steps a sequence player through ticks chosen by the test and checks where the cursor of its
 * track comes to rest. A test puts one element in the player's current track, sets the memory's
 * operation mode, prepares the player and then calls Play with a tick of its own, so no real time
 * is waited for. Tape speeds, cues and steps are requests that the next Play carries out. Cursor
 * times count fields, two to a frame. Other tests look at what a track reports through the player
 * to the memory, and at the debug traces.
 */
#include "seq_test_memo.h"

#include "mixer/base/logging/debug_output.h"

#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

using namespace test_seq;

constexpr std::uint32_t kWindow = 100;
constexpr std::uint32_t kStart = 1000;

class SequencerTest : public testing::Test
{
protected:
    // The memory's own track, with one element before its end.
    CSequence& Track(CSequenceObject* element)
    {
        // This is the player's own track and not a copy, so a test sees on the returned reference
        // each move that Play makes.
        CSequence& track = *player.GetCurrentTrack();
        track.Init(&memo);
        track.SetCursor(1);
        track.InsertBeforeCursor(&memo, element, 0, 0);
        return track;
    }

    // Declared ahead of the player, which takes its address: members are built in this order and
    // destroyed in reverse, so the memory outlives the player.
    TestMemo memo;
    CSequencer player{&memo, "ME1_MEMO"};
};

// 256 is the normal speed, one field a tick, so 512 gives 10 ticks * 512 / 256 = 20 fields. The
// first Play moves nothing; it only sets the tick from which the next one counts.
TEST_F(SequencerTest, TapePlayAtDoubleSpeedRunsTwoFieldsATickAndBackwardsStopsAtTheStart)
{
    memo.state.operationMode = OP_MODE_CUT;
    CSequence& track = Track(new CSeqWaitTime(&memo, 100));
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    player.TapeSpeed(512, 1);
    EXPECT_EQ(memo.tapeMode, 1);
    player.Play(kStart, 0, kWindow);
    player.Play(kStart + 10, 0, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 20);

    player.TapeSpeed(-256, 1);
    // 30 ticks backwards from field 20 would lead to -10, so the cursor is held at 0.
    player.Play(kStart + 40, 0, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 0);
}

// A cue is used up by the Play that carries it out. At speed 0 the second Play, five ticks later,
// has nothing to add and the cursor stays at field 2.
TEST_F(SequencerTest, ACueLandsOnAWholeFrameAndPlaysOnceAtSpeedNought)
{
    memo.state.operationMode = OP_MODE_CUT;
    CSequence& track = Track(new CSeqWaitTime(&memo, 100));
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    player.TapeSpeed(0, 1);
    player.TapeCue(3);  // three fields, brought down to one frame
    player.Play(kStart, 0, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 2);
    player.Play(kStart + 5, 0, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 2);
}

// An editor may cue half a day ahead several times before the player next runs: each time the player ends up
// at the end of the track, as after one such cue.
TEST_F(SequencerTest, CuesThatPileUpBeyondTheReachOfThePositionStopAtTheEnd)
{
    // 2,160,000 fields. Six such cues ask for 12,960,000 where the track has 200, and their sum
    // must not wrap round to an earlier place.
    constexpr int kHalfADay = 12 * 60 * 60 * 50;
    memo.state.operationMode = OP_MODE_CUT;
    CSequence& track = Track(new CSeqWaitTime(&memo, 100));
    for (int cues = 1; cues <= 6; ++cues) {
        ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
        player.TapeSpeed(0, 1);
        for (int cue = 0; cue < cues; ++cue) {
            player.TapeCue(kHalfADay);
        }
        player.Play(kStart + static_cast<std::uint32_t>(cues), 0, kWindow);
        EXPECT_EQ(track.CursorTimeFields(), 200U) << cues << " cues, the end of the wait of 100 frames";
    }
}

// Both calls pass 128, yet the second one reports 256: the speed resumed is the one kept from
// TapeSpeed, not the argument.
TEST_F(SequencerTest, APauseKeepsTheSpeedAndASecondOneResumesIt)
{
    memo.state.operationMode = OP_MODE_CUT;
    Track(new CSeqWaitTime(&memo, 100));
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    player.TapeSpeed(256, 1);
    player.TapePause(128);
    EXPECT_EQ(memo.reportedSpeed, 0);
    player.TapePause(128);
    EXPECT_EQ(memo.reportedSpeed, 256);
}

// Under OP_MODE_CUT the same endless wait is accepted with 0, as the test of Continue below shows,
// so it is the mode that makes the difference here.
TEST_F(SequencerTest, AnEndlessSequenceWithoutKeyframesCannotPlayInAuto)
{
    memo.state.operationMode = OP_MODE_AUTO;
    Track(new CSeqWaitUser(&memo, -1));
    EXPECT_EQ(player.PreparePlay(PLAY_FORWARD, 0), -1);
}

TEST_F(SequencerTest, TheReportsOfTheCurrentTrackReachTheMemorysStateAndAnotherTracksDoNot)
{
    CSequence& track = Track(new CSeqWaitTime(&memo, 10));
    CSequenceClient::NumSeqObjects(&player, track, 3);
    EXPECT_EQ(memo.state.numSeqObjects, 3);
    EXPECT_NE(std::find(memo.feedback.begin(), memo.feedback.end(),
                        static_cast<std::uint8_t>(MemoKeyword::TotalObjects)),
              memo.feedback.end());

    // Has the same memory but is not the player's current track, so its 9 must leave the 3 in
    // place.
    CSequence other(&memo);
    CSequenceClient::NumSeqObjects(&player, other, 9);
    EXPECT_EQ(memo.state.numSeqObjects, 3);

    // A tape played back past its start shows the day before: -50 fields at 50 fields a second. The play
    // cursor's time says the same.
    CSequenceClient::TapeTime(&player, track, static_cast<std::uint32_t>(-50));
    // A day has 4,320,000 fields, so -50 becomes 4,319,950, which is 23:59:59:00. The memcmp holds
    // every byte of the BCD time to this.
    const BcdTime expected = TBinaryTime(std::uint32_t{86400 * 50 - 50}).ToBcd();
    EXPECT_EQ(std::memcmp(&memo.state.vtrCtl.tc, &expected, sizeof(expected)), 0);
    CSequenceClient::CursorTime(&player, track, static_cast<std::uint32_t>(-50));
    EXPECT_EQ(memo.state.cursorTimecode.Fields(), 86400U * 50 - 50);
}

// Each step is played at once, forward or back, without moving on by itself.
TEST_F(SequencerTest, EachTapeStepPlaysItsFieldAtOnceForwardOrBack)
{
    memo.state.operationMode = OP_MODE_CUT;
    CSequence& track = Track(new CSeqWaitTime(&memo, 100));
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    player.TapeSpeed(0, 1);
    std::uint32_t now = kStart;
    // The cursor goes through 1, 2, 3, 2, 7 and 5. Unlike a cue, a step is not brought down to a
    // whole frame, so odd fields can be reached.
    for (const int step : {1, 1, 1, -1, 5, -2}) {
        player.TapeStep(step);
        player.Play(++now, 0, kWindow);
    }
    EXPECT_EQ(track.CursorTimeFields(), 5);
    player.Play(now + 10, 0, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 5) << "still";
    player.TapeStep(-9);
    player.Play(now + 11, 0, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 0) << "not before the start";
}

TEST_F(SequencerTest, TheTBarPlaysToAFractionOfTheTrack)
{
    memo.state.operationMode = OP_MODE_FADE;
    CSequence& track = Track(new CSeqWaitTime(&memo, 100));
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    // The fraction counts in parts of 2^32: 0x40000000 is 0.25, and 0.25 * 200 = 50. 0xFFFFFFFF,
    // the largest value, is just below 1 and must still reach the very end.
    player.Play(CFixpoint(0x40000000), kWindow);  // a quarter of 200 fields
    EXPECT_EQ(track.CursorTimeFields(), 50);
    player.Play(CFixpoint(0xFFFFFFFF), kWindow);  // the whole way
    EXPECT_EQ(track.CursorTimeFields(), 200);
}

TEST_F(SequencerTest, RealTimePlayRunsInThePlayLength)
{
    memo.state.operationMode = OP_MODE_CUT;
    CSequence& track = Track(new CSeqWaitTime(&memo, 50));  // 100 fields
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    // 100 fields in 50 ticks make two fields a tick, so 25 ticks lead to field 50. The elapsed
    // count is 26 because the tick of the first Play is counted too.
    track.SetPlayLength(50);
    player.Play(kStart, kWindow);
    player.Play(kStart + 25, kWindow);
    EXPECT_EQ(track.CursorTimeFields(), 50);
    EXPECT_EQ(player.ElapsedTicks(), 26u);
}

TEST_F(SequencerTest, ContinueReleasesAUserWaitOfTheFirstTrack)
{
    memo.state.operationMode = OP_MODE_CUT;
    CSequence& track = Track(new CSeqWaitUser(&memo, -1));
    ASSERT_EQ(player.PreparePlay(PLAY_FORWARD, 0), 0);
    player.Play(kStart, kWindow);
    player.Play(kStart + 10, kWindow);
    ASSERT_NE(track.GetActualObject(), nullptr);
    EXPECT_TRUE(track.GetActualObject()->Waiting());
    // No Play comes between this call and the check, so Continue by itself must bring the wait to
    // its end.
    player.Continue();
    EXPECT_TRUE(track.GetActualObject()->IsSequenceEnd(PLAY_FORWARD));
}

// The entry traces of the player's operations answer to the call bit of the mask alone, above level 3.
TEST_F(SequencerTest, EntryTracesNeedTheCallBitAboveLevelThree)
{
    using testing::HasSubstr;
    using testing::Not;
    constexpr std::uint32_t kCallBit = 0x1000;
    DebugInit();
    Track(new CSeqWaitUser(&memo, -1));
    const auto traced = [this] {
        return test::PlatformTest::Capture([this] {
            player.Continue();
            player.OnShowState();
        });
    };
    // Three settings tell the conditions apart: the call bit at level 3 prints nothing, the call
    // bit at level 4 prints, and level 4 with another bit is silent again.
    player.SetDebug(kCallBit);
    player.SetDebugLevel(3);
    EXPECT_THAT(traced(), Not(HasSubstr("CSequencer::Continue")));
    player.SetDebugLevel(4);
    const std::string printed = traced();
    EXPECT_THAT(printed, HasSubstr("int CSequencer::Continue ()\n"));
    EXPECT_THAT(printed, HasSubstr("TBool CSequencer::OnShowState ()\n"));
    player.SetDebug(0x10);
    EXPECT_THAT(traced(), Not(HasSubstr("CSequencer::Continue")));
    player.SetDebugLevel(0);
}

}  // namespace
}  // namespace mixer
