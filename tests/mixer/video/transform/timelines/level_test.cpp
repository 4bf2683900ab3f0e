/*
 * Drives a CTimelineLevel bound to a test object whose record holds the live parameters. Insert
 * captures these as a keyframe; Motion and resync choose where and how the level runs; Field runs
 * one interp, which writes the values for the current time back into the object. A test therefore
 * sets live values before a capture and looks at them only after a field. Time is counted in
 * units, 300 to the second, so a field at 60 Hz is 5 units. Besides playback, the tests cover
 * triggers, edits through the clipboard, modifies and the limits of binding.
 */
#include "mixer/base/time/binary_time.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "test_level_object.h"
#include "timeline_fixture.h"

#include <cmath>

namespace mixer::test_tl {
namespace {

using testing::HasSubstr;
using T = CTLRunState;

constexpr std::int16_t kEffect = 1;

class TimelineLevelTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        level = std::make_unique<CTimelineLevel>(TEChan1);
        level->initBindList(&object);
    }

    void TearDown() override
    {
        // The level is bound to the object, so it goes first, while the object and the base
        // fixture are still there.
        level.reset();
        TimelineTest::TearDown();
    }

    // The keyframe takes what the object holds at this moment, so the caller sets the live values
    // first.
    void Insert(double time)
    {
        CTLTime at(time);
        level->insertKF(at, kEffect, kTLKFInsertCapture, kTLMainLineMask);
    }

    // One field as the master gives it; answers the run state.
    std::uint32_t Field(CTLTime time = CTLTime(0))
    {
        // The queue is local, so triggers raised in this field are dropped; a test that needs them
        // calls interp itself. In the independent states the level steps its own clock and the
        // default time will do, while a slave level needs the master's time.
        CTriggerQueue triggers;
        CTLTime out;
        bool interpolated = false;
        return level->interp(time, triggers, out, interpolated, 0).getVal();
    }

    std::uint32_t Motion(eTETapeMotion command, float speed = 1.0F, const TBinaryTime* timecode = nullptr)
    {
        return level->tapeMotionCmd(command, 0, speed, timecode).getVal();
    }

    // Two keyframes of the size: 0 at time 0 and 10 at 600, on a straight path.
    void SizeRamp()
    {
        // The path type has to be linear before the first capture. The size at time t is then t /
        // 60, for example 5 at 300, and many expected values below rest on this.
        object.record.sizePath.mPathType = kTLPathLinear;
        object.SetSize(0);
        Insert(0);
        object.SetSize(10);
        Insert(600);
    }

    // Members are destroyed in reverse order, so the object outlives the level even without the
    // reset in TearDown.
    CTestLevelObject object;
    std::unique_ptr<CTimelineLevel> level;
};

TEST_F(TimelineLevelTest, ANewLevelDoesNothingEachField)
{
    CTriggerQueue triggers;
    triggers.push(CTriggerData(5, kTriggerActionMarker));
    CTLTime out(7);
    bool interpolated = false;
    EXPECT_EQ(level->interp(CTLTime(30), triggers, out, interpolated, 0).getVal(), T::kTLStInit);
    // The marker is still in the queue: a level without keyframes leaves the triggers alone.
    EXPECT_EQ(triggers.size(), 1U);
    EXPECT_FALSE(interpolated);
    // The three variables start at values other than 0 to show that readPosition writes them all.
    std::int16_t effect = 9;
    CTLTime time(1);
    CTLTime lineTime(1);
    level->readPosition(effect, time, lineTime);
    EXPECT_EQ(effect, 0);
    EXPECT_EQ(time.get(), 0);
    EXPECT_EQ(lineTime.get(), 0);
    EXPECT_EQ(level->bindList().size(), object.rows.size());
}

TEST_F(TimelineLevelTest, PlayMovesTheValueEveryFieldAndStopsAtTheEnd)
{
    SizeRamp();
    EXPECT_EQ(level->runState().getVal(), T::kTLStSlaveStopAtEnd);
    // A rewind asks for a single evaluation. The state Once lasts until the next field, which
    // turns it into a stop at the start and leaves the size at 0.
    EXPECT_EQ(Motion(kTMRewind), T::kTLStIndepOnce);
    EXPECT_EQ(Field(), T::kTLStIndepStopAtStart);
    EXPECT_FLOAT_EQ(object.Size(), 0);
    EXPECT_EQ(Motion(kTMPlay), T::kTLStIndepPlayAtStart);
    std::vector<float> sizes;
    std::uint32_t state = level->runState().getVal();
    // The limit of 200 keeps a level that does not reach its end from hanging the test; the run
    // needs 121 fields.
    for (int field = 0; field < 200 && state != T::kTLStIndepStopAtEnd; ++field) {
        state = Field();
        sizes.push_back(object.Size());
    }
    EXPECT_EQ(state, T::kTLStIndepStopAtEnd);
    // 600 units are 120 fields at 60 Hz; the last field evaluates the end.
    ASSERT_EQ(sizes.size(), 121U);
    for (std::size_t field = 0; field < sizes.size(); ++field) {
        // The first field after play still shows the start, so field n stands at n * 5 units: n =
        // 60 is time 300 and size 5, n = 120 is the end and size 10.
        EXPECT_NEAR(sizes[field], 10.0F * static_cast<float>(field) * 5 / 600, 1e-4) << field;
    }
    EXPECT_EQ(level->currentTime().get(), 600);
    EXPECT_EQ(Field(), T::kTLStIndepStopAtEnd);
}

TEST_F(TimelineLevelTest, AStillHoldsTheLevelAndSpeedsBelowZeroComeToRestAtTheStart)
{
    SizeRamp();
    Motion(kTMRewind);
    Field();
    Motion(kTMPlay);
    for (int field = 0; field < 60; ++field) {
        Field();
    }
    // The current time is the one that the next field will evaluate. The 60 fields showed 0 to 295
    // and left the clock at 300.
    ASSERT_EQ(level->currentTime().get(), 300);

    // A still (variable at 0) keeps the level playing in place, so play goes on from there.
    EXPECT_EQ(Motion(kTMVariable, 0.0F), T::kTLStIndepPlayInside);
    EXPECT_EQ(Field(), T::kTLStIndepPlayInside);
    EXPECT_EQ(Field(), T::kTLStIndepPlayInside);
    EXPECT_EQ(level->currentTime().get(), 300);
    EXPECT_EQ(Motion(kTMPlay), T::kTLStIndepPlayInside);
    Field();
    EXPECT_EQ(level->currentTime().get(), 305);

    // Half speed backwards runs the clock back to the start and stops there.
    EXPECT_EQ(Motion(kTMVariable, -0.5F), T::kTLStIndepPlayInside);
    // Half speed is 2.5 units a field, so the way back from 305 takes about 122 fields, within the
    // limit of 200.
    for (int field = 0; field < 200 && level->runState().isRunning(); ++field) {
        Field();
    }
    EXPECT_EQ(level->runState().getVal(), T::kTLStIndepStopAtStart);
    EXPECT_EQ(level->currentTime().get(), 0);
    EXPECT_FLOAT_EQ(object.Size(), 0);

    // So does a shuttle backwards, and a step back at the start stays at the start.
    Motion(kTMPlay);
    Field();
    Field();
    // Two fields of play have brought the clock to 10. At speed -2 a field goes back 10 units, so
    // the start is reached well within 10 fields.
    EXPECT_EQ(Motion(kTMShuttle, -2.0F), T::kTLStIndepPlayInside);
    for (int field = 0; field < 10 && level->runState().isRunning(); ++field) {
        Field();
    }
    EXPECT_EQ(level->runState().getVal(), T::kTLStIndepStopAtStart);
    EXPECT_EQ(Motion(kTMJog, -1.0F), T::kTLStIndepOnce);
    EXPECT_EQ(level->currentTime().get(), 0);
    EXPECT_EQ(Field(), T::kTLStIndepStopAtStart);
}

TEST_F(TimelineLevelTest, AKeyframeStopHaltsTheRunAndPlayFinishesIt)
{
    SizeRamp();
    // The stop makes a keyframe of the live values where there is none.
    object.SetSize(5);
    // The live size 5 is also the ramp's value at 300, so the keyframe made for the stop does not
    // bend the ramp.
    CTriggerData stop(300, kTriggerActionKeyframeStop);
    level->insertTrigger(stop, kEffect, kTLMainLineMask);
    Motion(kTMRewind);
    Field();
    Motion(kTMPlay);
    CTriggerQueue triggers;
    CTLTime out;
    bool interpolated = false;
    int fields = 0;
    // The loop ends with the field that hands the stop back, so the queue, the run state and the
    // size below all belong to that field.
    while (triggers.empty() && fields < 200) {
        level->interp(CTLTime(0), triggers, out, interpolated, 0);
        ++fields;
    }
    ASSERT_EQ(triggers.size(), 1U);
    EXPECT_EQ(triggers.front().getAction(), kTriggerActionKeyframeStop);
    EXPECT_EQ(triggers.front().getTarget(), TEChan1);
    EXPECT_EQ(level->runState().getVal(), T::kTLStIndepStopInside);
    EXPECT_FLOAT_EQ(object.Size(), 5);
    // The stop came to rest: the keyframe that the trigger made holds a pause.
    EXPECT_EQ(out.get(), 300);

    // Play goes on from the keyframe that it stopped at, and the same stop does not catch it
    // again.
    EXPECT_EQ(Motion(kTMPlay), T::kTLStIndepPlayInside);
    std::uint32_t state = 0;
    for (int field = 0; field < 200 && state != T::kTLStIndepStopAtEnd; ++field) {
        state = Field();
    }
    EXPECT_EQ(state, T::kTLStIndepStopAtEnd);
    EXPECT_FLOAT_EQ(object.Size(), 10);
}

TEST_F(TimelineLevelTest, TapeMotionAndResynchronisationFollowTheTable)
{
    SizeRamp();
    struct Case
    {
        eTETapeMotion command;
        std::uint32_t state;
        double time;
    };
    level->setVideoStd(false);
    // One second and 10 fields: 300 units and 10 * 6 at 50 Hz make 360.
    TBinaryTime timecode(0, 0, 1, 10);
    EXPECT_EQ(Motion(kTMGoToTimecode, 1.0F, &timecode), T::kTLStIndepOnce);
    // At 50 Hz a field of the timecode is 6 units.
    EXPECT_EQ(level->currentTime().get(), 360);
    EXPECT_EQ(Field(), T::kTLStIndepStopInside);

    level->setVideoStd(true);
    EXPECT_EQ(Motion(kTMJog, 0.5F), T::kTLStIndepOnce);
    // Back at 60 Hz, a jog of half a field adds 2.5 units to 360.
    EXPECT_EQ(level->currentTime().get(), 362.5);
    EXPECT_EQ(level->speed(), 0.5F);
    EXPECT_EQ(Motion(kTMFastForward), T::kTLStIndepOnce);
    Field();
    EXPECT_EQ(level->runState().getVal(), T::kTLStIndepStopAtEnd);
    // A pause is not among the commands that the level carries out: the state stays as it was and
    // a message goes to the console.
    EXPECT_EQ(Motion(kTMPause), T::kTLStIndepStopAtEnd);
    EXPECT_THAT(TakeConsole(), HasSubstr("Unsupporte TM command"));

    CTLTime time(150);
    CTLTime out;
    // The resync takes the level from its independent run to the slave states. PlayInside comes
    // only with the first field at the master's time, which also writes the size 150 / 60 = 2.5.
    EXPECT_EQ(level->resync(kEffect, time, kTLResyncPlay, out).getVal(), T::kTLStSlavePlayAtEnd);
    EXPECT_EQ(Field(CTLTime(150)), T::kTLStSlavePlayInside);
    EXPECT_FLOAT_EQ(object.Size(), 2.5);
    // The master's time stood still while the level claims to run.
    EXPECT_EQ(Field(CTLTime(150)), T::kTLStError);
    // Effect 103 holds no keyframes, so even a request to play is answered with a stop.
    EXPECT_EQ(level->resync(103, time, kTLResyncPlay, out).getVal(), T::kTLStSlaveStopBeforeStart);
}

TEST_F(TimelineLevelTest, ARelativeRecallStartsAtTheLiveValueAndFadesOntoTheKeyframes)
{
    SizeRamp();
    object.SetSize(3);
    CTLTime time(0);
    CTLTime out;
    // The offset is the live size 3 minus the 0 of the keyframe at time 0. Its weight falls from 1
    // at the start to 0 at 600, which gives 0 + 3, then 5 + 1.5, then 10.
    EXPECT_EQ(level->resync(kEffect, time, kTLResyncRecallPlayRelativeFade, out).getVal(),
              T::kTLStSlavePlayBeforeStart);
    Field(CTLTime(0));
    EXPECT_FLOAT_EQ(object.Size(), 3);
    Field(CTLTime(300));
    // Half way the fade weighs the offset of 3 by a half.
    EXPECT_FLOAT_EQ(object.Size(), 5 + 1.5F);
    Field(CTLTime(600));
    EXPECT_FLOAT_EQ(object.Size(), 10);

    // The offset is taken anew from the live value at this recall: 4 above the keyframe's 0.
    object.SetSize(4);
    level->resync(kEffect, time, kTLResyncRecallRelative, out);
    Field(CTLTime(0));
    EXPECT_FLOAT_EQ(object.Size(), 4);
}

TEST_F(TimelineLevelTest, AnAbsoluteRecallRestoresTheSnapshotFirst)
{
    object.record.count = 7;
    SizeRamp();
    object.record.count = 99;
    object.record.flag = 1;
    CTLTime time(300);
    CTLTime out;
    // The count and the flag were changed after the keyframes were made, so 7 and 0 can only come
    // from the snapshot. The size 5 is the ramp's value at 300.
    level->recallReg(kEffect, time, out, false);
    EXPECT_EQ(Field(), T::kTLStIndepStopInside);
    EXPECT_EQ(object.record.count, 7);
    EXPECT_EQ(object.record.flag, 0);
    EXPECT_FLOAT_EQ(object.Size(), 5);
    EXPECT_TRUE(level->isDirty());
    EXPECT_FALSE(level->isEmpty(kEffect));
    EXPECT_TRUE(level->isEmpty(103));
}

TEST_F(TimelineLevelTest, EditsAreRefusedWhilePlayingAndClearTheClipboard)
{
    SizeRamp();
    Motion(kTMRewind);
    Field();
    Motion(kTMPlay);
    // The capture is refused because the level is playing: the state turns to error and the line
    // keeps its two keyframes.
    Insert(300);
    EXPECT_THAT(TakeConsole(), HasSubstr("ERROR: CTimelineLevel::insertKF changeState error, no-op"));
    EXPECT_EQ(level->runState().getVal(), T::kTLStError);
    EXPECT_EQ(level->effect(kEffect).line().keyframes().size(), 2U);

    CKeyframeCutCopyPasteInfo copy;
    copy.mOperation = CKeyframeCutCopyPasteInfo::kCopy;
    copy.mKeyframeTime = CTLTime(0);
    // The error state does not block the next edit. The copy fills the clipboard and leaves the
    // state Edited; the delete after it changes the keyframes and so makes the clipboard invalid.
    level->keyframeCutCopyPaste(copy, kEffect);
    EXPECT_TRUE(level->isClipboardGood());
    EXPECT_EQ(level->runState().getVal(), T::kTLStEdited);
    level->deleteKF(CTLTime(0), kEffect, kTLKFDeleteKeep, kTLMainLineMask);
    EXPECT_FALSE(level->isClipboardGood());
    EXPECT_EQ(level->runState().getVal(), T::kTLStSlaveStopBeforeStart);
}

TEST_F(TimelineLevelTest, CopyAndPasteOfAKeyframeShiftsTheLaterOnes)
{
    SizeRamp();
    object.SetSize(20);
    Insert(900);
    CKeyframeCutCopyPasteInfo info;
    info.mOperation = CKeyframeCutCopyPasteInfo::kCopy;
    info.mKeyframeTime = CTLTime(600);
    level->keyframeCutCopyPaste(info, kEffect);
    ASSERT_TRUE(level->isClipboardGood());

    // The copy lands at 600 + 300 = 900, where the keyframe with size 20 stands. That one moves on
    // by 300 to 1200, and mPasteMoved reports the move.
    info.mOperation = CKeyframeCutCopyPasteInfo::kPasteAfter;
    info.mPasteTime = CTLTime(600);
    info.mShift = CTLTime(300);
    level->keyframeCutCopyPaste(info, kEffect);
    EXPECT_TRUE(info.mPasteMoved);
    std::vector<double> times;
    for (const auto& [time, keyframe] : level->effect(kEffect).line().keyframes()) {
        times.push_back(time.get());
    }
    EXPECT_EQ(times, (std::vector<double>{0, 600, 900, 1200}));

    // The pasted keyframe carries the copied value.
    CTLTime at(900);
    CTLTime out;
    level->resync(kEffect, at, kTLResyncRecall, out);
    Field(CTLTime(900));
    // The size would be 20 if the old keyframe still stood at 900.
    EXPECT_FLOAT_EQ(object.Size(), 10);

    // Cutting the keyframe at 600 closes the 300 units up to the next one, so 900 and 1200 come
    // forward to 600 and 900.
    info.mOperation = CKeyframeCutCopyPasteInfo::kCut;
    info.mKeyframeTime = CTLTime(600);
    level->keyframeCutCopyPaste(info, kEffect);
    times.clear();
    for (const auto& [time, keyframe] : level->effect(kEffect).line().keyframes()) {
        times.push_back(time.get());
    }
    EXPECT_EQ(times, (std::vector<double>{0, 600, 900}));
}

TEST_F(TimelineLevelTest, ACutInAScaledEffectClosesExactlyItsGap)
{
    SizeRamp();
    object.SetSize(20);
    Insert(900);
    // Twice as fast: the keyframes at 0, 600 and 900 of the line come at 0, 300 and 450 of the effect.
    level->scaleEffect(kEffect, 2.0, 0);
    CKeyframeCutCopyPasteInfo info;
    info.mOperation = CKeyframeCutCopyPasteInfo::kCut;
    // The cut is given in effect time: 300 here is 600 on the line. The gap to close is 300 units
    // of the line, so 900 becomes 600; closing it by the 150 units of the effect would leave 750.
    info.mKeyframeTime = CTLTime(300);
    level->keyframeCutCopyPaste(info, kEffect);
    std::vector<double> times;
    for (const auto& [time, keyframe] : level->effect(kEffect).line().keyframes()) {
        times.push_back(time.get());
    }
    EXPECT_EQ(times, (std::vector<double>{0, 600}));
}

TEST_F(TimelineLevelTest, APasteAfterANewlyBoundParameterKeepsTheCopiedValues)
{
    // The position is the same in both captures, so the line binds the size but not the position,
    // and the clipboard is filled in that state.
    object.SetPosition(1, 2, 3);
    SizeRamp();
    CKeyframeCutCopyPasteInfo info;
    info.mOperation = CKeyframeCutCopyPasteInfo::kCopy;
    info.mKeyframeTime = CTLTime(600);
    level->keyframeCutCopyPaste(info, kEffect);
    ASSERT_TRUE(level->isClipboardGood());

    // The paste binds the position that moved since the copy; the copy has no bytes for it.
    object.SetPosition(7, 8, 9);
    info.mOperation = CKeyframeCutCopyPasteInfo::kPasteAfter;
    info.mPasteTime = CTLTime(600);
    info.mShift = CTLTime(300);
    level->keyframeCutCopyPaste(info, kEffect);
    ASSERT_EQ(level->effect(kEffect).line().keyframes().size(), 3U);

    CTLTime at(900);
    CTLTime out;
    level->resync(kEffect, at, kTLResyncRecall, out);
    Field(CTLTime(900));
    EXPECT_FLOAT_EQ(object.Size(), 10);
    // Like every keyframe made before it was bound, the pasted one holds the position the effect began with.
    EXPECT_EQ(object.Position(), CVectorF3(1, 2, 3));
}

TEST_F(TimelineLevelTest, AModifyCarriesAChangeOverRelativelyOrAbsolutely)
{
    object.record.count = 1;
    object.SetPosition(1, 1, 1);
    Insert(0);
    object.SetPosition(2, 2, 2);
    Insert(300);
    object.SetPosition(3, 5, 3);
    Insert(600);
    // The keyframe at 300 takes the live values, and the others the change: +10 in x.
    object.SetPosition(12, 2, 2);
    CTimelineModifyInfo info;
    info.m_mode = kTLKFModifyAllRelative;
    info.m_position = CTLTime(300);
    level->modifyKF(info, kEffect);
    // Reading a keyframe means recalling it and running a field, which overwrites the live
    // position. A test must set the live values again before its next modify.
    const auto positionAt = [this](double time) {
        CTLTime at(time);
        CTLTime out;
        level->resync(kEffect, at, kTLResyncRecall, out);
        Field(at);
        return object.Position();
    };
    EXPECT_EQ(positionAt(0), CVectorF3(11, 1, 1));
    EXPECT_EQ(positionAt(300), CVectorF3(12, 2, 2));
    EXPECT_EQ(positionAt(600), CVectorF3(13, 5, 3));

    // Only y differs from the keyframe, 7 against 2. In the absolute mode the others take the 7
    // itself instead of adding 5, and their x and z stay.
    object.SetPosition(12, 7, 2);
    info.m_mode = kTLKFModifyAllAbsolute;
    level->modifyKF(info, kEffect);
    EXPECT_EQ(positionAt(0), CVectorF3(11, 7, 1));
    EXPECT_EQ(positionAt(600), CVectorF3(13, 7, 3));
}

// A change added to other keyframes keeps each value that it changes within its parameter's limits, and the
// path's tension within its own; what the change leaves alone stays as it was.
TEST_F(TimelineLevelTest, ARelativeModifyKeepsWhatItChangesWithinTheLimits)
{
    object.record.count = 1;
    const auto keyframe = [this](double time, CVectorF3 position, float size, float tension) {
        object.SetPosition(position[0], position[1], position[2]);
        object.SetSize(size);
        object.record.positionPath.mTension = tension;
        Insert(time);
    };
    // The outer keyframes stand close to the limits, so that adding the change would carry some
    // values past them. The z of 2000 is past its limit from the start.
    keyframe(0, {-900, 0, 2000}, -900, -8);
    keyframe(300, {0, 0, 0}, 0, 0);
    keyframe(600, {900, 5, 0}, 900, 8);
    // At 300: -500 in x, +1 in y, +500 in size, +5 in tension; z is not changed.
    object.SetPosition(-500, 1, 0);
    object.SetSize(500);
    object.record.positionPath.mTension = 5;
    CTimelineModifyInfo info;
    info.m_mode = kTLKFModifyAllRelative;
    info.m_position = CTLTime(300);
    level->modifyKF(info, kEffect);

    // The sums in x are -1400, held at -1000, and 400. The size gives -400 and 1400, held at 1000,
    // and the tension -3 and 13, held at 10. In y, which stays inside, 0 and 5 become 1 and 6.
    struct Case
    {
        double time;
        CVectorF3 position;
        float size;
        float tension;
    };
    // z at 0, past its limit in the keyframe and left alone by the change, plays at the limit.
    for (const Case& expected : {Case{0, {-1000, 1, 1000}, -400, -3}, Case{300, {-500, 1, 0}, 500, 5},
                                 Case{600, {400, 6, 0}, 1000, 10}}) {
        SCOPED_TRACE(expected.time);
        CTLTime at(expected.time);
        CTLTime out;
        level->resync(kEffect, at, kTLResyncRecall, out);
        Field(at);
        EXPECT_EQ(object.Position(), expected.position);
        EXPECT_FLOAT_EQ(object.Size(), expected.size);
        EXPECT_FLOAT_EQ(object.record.positionPath.mTension, expected.tension);
    }
}

TEST_F(TimelineLevelTest, OfTwoStopsInOneFieldOnlyTheFirstIsHandedBack)
{
    SizeRamp();
    Motion(kTMRewind);
    Field();
    Motion(kTMPlay);
    CTriggerQueue triggers;
    // Three triggers share the time 100. The queue comes back with the first alone, its target set
    // to this level.
    triggers.push(CTriggerData(100, 7, kTriggerActionMarker, 1));
    triggers.push(CTriggerData(100, 8, kTriggerActionKeyframeStop, 1));
    triggers.push(CTriggerData(100, 8, kTriggerActionTimelineEffEnd_Slave, 1));
    level->processTriggers(triggers);
    ASSERT_EQ(triggers.size(), 1U);
    EXPECT_EQ(triggers.front().getAction(), kTriggerActionMarker);
    EXPECT_EQ(triggers.front().getTarget(), TEChan1);
    // No field has run since play, so it is processing the triggers that stopped the level, at the
    // place where it stood.
    EXPECT_EQ(level->runState().getVal(), T::kTLStIndepStopAtStart);
    EXPECT_EQ(Log().find("processTriggers"), std::string::npos);

    // Dropping the other two triggers was silent. An effect start at time -1 leaves a line in the
    // log.
    triggers.push(CTriggerData(-1, 12, kTriggerActionEffectStart, 120));
    level->processTriggers(triggers);
    EXPECT_THAT(Log(), HasSubstr("processTriggers"));
}

TEST_F(TimelineLevelTest, ResyncToAnotherEffectMarksTheViewOnce)
{
    SizeRamp();
    EXPECT_TRUE(level->isDirty());
    CTLTime time(0);
    CTLTime out;
    level->resync(2, time, kTLResyncStop, out);
    EXPECT_EQ(level->currentEffect(), 2);
    EXPECT_TRUE(level->isDirty());
    EXPECT_TRUE(level->effect(2).isDirty());
    // The level answers for its current effect: clearing the flag of effect 2 is enough, although
    // effect 1 has been edited too.
    level->effect(2).setDirty(false);
    EXPECT_FALSE(level->isDirty());
}

// Objects that offer no bindings, or answer the same index again, end the walk.
class NoBindings : public CVideoObject
{
public:
    // Passes the address on and drops the state. The class offers no bindings of its own, so the
    // walk finds nothing and the list stays empty.
    bool Init(_TCmdDestObj cdCo, CVideoState* /*state*/) override { return CVideoObject::Init(cdCo); }
};

class ManyBindings : public CTestLevelObject
{
public:
    ManyBindings()
    {
        // The rows that are there stay, and the added ones are copies of the count row, so one
        // change of count shows in all of them. The binding count is raised to match.
        rows.resize(300, rows[kCount]);
        m_bindingCount = 300;
    }
};

TEST_F(TimelineLevelTest, AnObjectWithoutBindingsOrWithTooManyEndsTheWalk)
{
    NoBindings none;
    CTimelineLevel empty(Global1);
    empty.initBindList(&none);
    EXPECT_TRUE(empty.bindList().empty());

    ManyBindings many;
    CTimelineLevel full(Global2);
    full.initBindList(&many);
    // The list is cut at the number of bits that a line has for its bound parameters, and the
    // excess is reported in the log.
    EXPECT_EQ(full.bindList().size(), kBitsetBoundBits_Size);
    EXPECT_THAT(Log(), HasSubstr("kBitsetBoundBits_Size >= count"));
    // Every binding that the list holds can be bound by a line: the count stands in 249 of them.
    CTLTime at(0);
    full.insertKF(at, 0, kTLKFInsertCapture, kTLMainLineMask);
    // Only count changes between the two captures, so the bound list holds just the bindings that
    // refer to it.
    many.record.count = 5;
    at = CTLTime(300);
    full.insertKF(at, 0, kTLKFInsertCapture, kTLMainLineMask);
    EXPECT_EQ(full.effect(0).line().boundList().size(), 249U);
}

}  // namespace
}  // namespace mixer::test_tl
