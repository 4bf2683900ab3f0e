/*
 * Exercises one timeline, the main line of effect 0, on a level whose bind list belongs to a test
 * object. A test sets fields of the object's record, Insert captures them in a keyframe, the
 * fields are then overwritten, and At plays the line so that the expected values must come back
 * out of the keyframes. Bytes looks beneath playback, into a keyframe's buffer at the offset of a
 * binding. The first insert into an empty line takes a snapshot and later ones bind what has
 * changed since, so the order of setting and inserting decides which bindings exist.
 */
#include "mixer/video/transform/timelines/bindings/path_bindings.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "test_level_object.h"
#include "timeline_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace mixer::test_tl {
namespace {

using testing::HasSubstr;

// A line of the test object's bindings, driven through its effect as a level would.
class KeyframeLineTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the level and goes down after it, so the level lives
        // wholly within it.
        TimelineTest::SetUp();
        level = std::make_unique<CTimelineLevel>(TEChan3);
        level->initBindList(&object);
    }

    void TearDown() override
    {
        // Left to the member's own destruction, the level would outlive the base fixture's
        // TearDown.
        level.reset();
        TimelineTest::TearDown();
    }

    CTimelineEffect& Effect() { return level->effect(0); }
    CTimeline& Line() { return Effect().line(); }

    // Captures whatever the object holds at the moment of the call, so fields and path settings
    // must be set beforehand.
    void Insert(double time) { Effect().insertKF(CTLTime(time), kTLKFInsertCapture, kTLMainLineMask); }

    // Interpolates at an external time, absolutely.
    void At(double time)
    {
        // interp takes the time by reference and may write it back, as it does at a marker, so it
        // needs a variable of its own. The triggers collected here are dropped.
        CTLTime at(time);
        CTLTime local;
        CTriggerQueue triggers;
        Line().interp(at, triggers, local, 0);
    }

    template <typename T>
    T Bytes(double time, int offset)
    {
        T value{};
        // The time must be exactly that of a keyframe, because the result of find is dereferenced
        // unchecked. The copy avoids reading a T through an address that may not be aligned for
        // it.
        std::memcpy(&value, Line().keyframes().find(CTLTime(time))->second.getBuf() + offset, sizeof(T));
        return value;
    }

    // Declared before the level and therefore destroyed after it, since the level's bindings are
    // set up on this object.
    CTestLevelObject object;
    std::unique_ptr<CTimelineLevel> level;
};

TEST_F(KeyframeLineTest, FloatPathsFollowTheirCurves)
{
    struct Case
    {
        std::uint8_t type;
        float tension;
        float bias;
        double time;
        float value;
    };
    // The keyframes are 0 at time 0 and 10 at 300. At 75 a quarter of the way is done: linear
    // gives 2.5, while a curve at rest at both ends gives 3/16 - 2/64 = 0.15625 of the way, hence
    // 1.5625. At 150 both give 5 by symmetry.
    for (const Case& c : {Case{kTLPathLinear, 0, 0, 150, 5}, Case{kTLPathLinear, 0, 0, 75, 2.5F},
                          Case{kTLPathCurve, 0, 0, 75, 1.5625F}, Case{kTLPathCurve, 0, 0, 150, 5},
                          Case{kTLPathEased, 0, 0, 75, 1.5625F}, Case{kTLPathCurve, 1, 0, 75, 1.5625F}}) {
        // Starts the case with an empty line. The path type and tension are stored with a
        // keyframe, so they are set before the inserts.
        Effect().deleteEffect();
        object.record.sizePath.mPathType = c.type;
        object.record.sizePath.mTension = c.tension;
        object.SetSize(0);
        Insert(0);
        object.SetSize(10);
        Insert(300);
        // No case expects -1, so a playback that writes nothing fails the check.
        object.SetSize(-1);
        At(c.time);
        EXPECT_FLOAT_EQ(object.Size(), c.value) << int{c.type} << " at " << c.time;
    }

    // The middle of three keyframes on a curve takes the chord; the ends come to rest.
    Effect().deleteEffect();
    object.record.sizePath.mPathType = kTLPathCurve;
    object.record.sizePath.mTension = 0;
    for (const double time : {0.0, 300.0, 600.0}) {
        object.SetSize(static_cast<float>(time / 30));
        Insert(time);
    }
    using Layout = TPathMemLayout<1>;
    const int offset = Line().boundList().front()->getOffset();
    // The values are 0, 10 and 20, so the chord across the middle keyframe is (20 - 0) / 2 = 10,
    // both coming in and going out.
    EXPECT_FLOAT_EQ(Bytes<float>(300, offset + Layout::kIn), 10);
    EXPECT_FLOAT_EQ(Bytes<float>(300, offset + Layout::kOut), 10);
    EXPECT_FLOAT_EQ(Bytes<float>(0, offset + Layout::kOut), 0);

    // A held keyframe keeps its value up to the next.
    Effect().deleteEffect();
    // The hold is captured with the first keyframe and cleared before the second, so it governs
    // just the stretch from 0 to 300.
    object.record.sizePath.mHold = 1;
    object.SetSize(2);
    Insert(0);
    object.record.sizePath.mHold = 0;
    object.SetSize(8);
    Insert(300);
    At(299);
    EXPECT_FLOAT_EQ(object.Size(), 2);
    At(300);
    EXPECT_FLOAT_EQ(object.Size(), 8);
}

TEST_F(KeyframeLineTest, APathBindingOffsetsByItsZeroPointInEveryRelativeMode)
{
    object.SetSize(2);
    Insert(0);
    object.SetSize(10);
    Insert(300);
    CTLBind& size = *Line().boundList().front();
    // A raw pointer into the keyframe's buffer, used below without any further insert that might
    // enlarge the keyframes and move their bytes.
    std::uint8_t* first = Line().keyframes().begin()->second.getBuf();
    object.SetSize(5);
    // The zero point is the live value less the keyframe's: 5 - 2 = 3. A relative mode then plays
    // 2 + 3 = 5, an absolute one the stored 2.
    size.calcZeroPoint(first);
    struct Case
    {
        int mode;
        float value;
    };
    // Mode 1 is never chosen by a resynchronisation, but a binding takes it as relative.
    for (const Case& c : {Case{kTLInterpAbsolute, 2}, Case{kTLInterpRelativeAlias, 5},
                          Case{kTLInterpRelative, 5}, Case{7, -1}}) {
        object.SetSize(-1);
        CInterpStatePayload state;
        state.mCurrKF = first;
        state.mMode = static_cast<eTLInterpMode>(c.mode);
        // Discards earlier output, so that the check below sees what this one interpolation
        // reports.
        TakeConsole();
        size.interpolate(state);
        // Mode 7 is not a mode the binding knows: the object must keep its -1 and an error must be
        // printed. A negative expected value therefore also marks the case that reports.
        EXPECT_FLOAT_EQ(object.Size(), c.value) << c.mode;
        EXPECT_EQ(TakeConsole().find("safeTouchInterpErr floatX") != std::string::npos, c.value < 0)
            << c.mode;
    }
}

TEST_F(KeyframeLineTest, AParameterBoundLaterKeepsItsSnapshotValueInTheEarlierKeyframes)
{
    object.record.count = 7;
    object.SetSize(1);
    Insert(0);
    // The first insert has no earlier values to compare with, so it binds nothing and the values
    // go to the snapshot.
    EXPECT_TRUE(Line().boundList().empty());
    object.SetSize(2);
    Insert(300);
    object.record.count = 100;
    // The count first differs from the snapshot here. Binding it enlarges the keyframes at 0 and
    // 300, which must be filled with the 7 of the snapshot and not with the live 100.
    Insert(600);
    ASSERT_EQ(Line().boundList().size(), 2U);
    At(0);
    EXPECT_EQ(object.record.count, 7);
    // The count is not blended: halfway between 7 and 100 it is still the 7 of the keyframe
    // before.
    At(450);
    EXPECT_EQ(object.record.count, 7);
    At(600);
    EXPECT_EQ(object.record.count, 100);
    EXPECT_FLOAT_EQ(object.Size(), 2);

    // A parameter bound by an insert that then fails still has its snapshot value in every keyframe.
    object.record.flag = 1;
    // There is a keyframe at 300 already, so the insert is refused, but by then the flag has been
    // added to the bound list.
    Insert(300);
    EXPECT_THAT(TakeConsole(), HasSubstr("ERROR: CTimeline::localInsertKF found KF at"));
    const int offset = Line().boundList().back()->getOffset();
    for (const double time : {0.0, 300.0, 600.0}) {
        EXPECT_EQ(Bytes<std::uint8_t>(time, offset), 0) << time;
    }
    // The live flag is set against the stored 0, so reading 0 afterwards proves that playback
    // wrote it.
    object.record.flag = 1;
    At(300);
    EXPECT_EQ(object.record.flag, 0);
}

TEST_F(KeyframeLineTest, InsertingBeforeTheStartMovesTheLineAndDeletingClosesTheGap)
{
    object.SetSize(1);
    // The first keyframe of an empty line lands at 0, whatever time was asked for.
    Insert(100);
    EXPECT_EQ(Line().keyframes().begin()->first.get(), 0);
    object.SetSize(2);
    Insert(300);
    object.SetSize(3);
    // The new keyframe becomes time 0 and the others move on by 60: 0 becomes 60 and 300 becomes
    // 360.
    EXPECT_EQ(Line().insertKF(CTLTime(-60), kTLKFInsertCapture), kTLPosAtStart);
    std::vector<double> times;
    for (const auto& [time, keyframe] : Line().keyframes()) {
        times.push_back(time.get());
    }
    EXPECT_EQ(times, (std::vector<double>{0, 60, 360}));

    CTLTime at(100);
    CTLTime local;
    Line().resync(at, kTLResyncFollow, local);
    // The cursor, resynchronised to 100, picks the keyframe at 60, not the argument 0. The gap of
    // 300 behind it closes, so 360 becomes 60; deleting the keyframe at 0 would have left 0 and
    // 300.
    EXPECT_EQ(Line().deleteKeyFrame(CTLTime(0), kTLKFDeleteRipple), kTLPosInside);
    times.clear();
    for (const auto& [time, keyframe] : Line().keyframes()) {
        times.push_back(time.get());
    }
    EXPECT_EQ(times, (std::vector<double>{0, 60}));
    at = CTLTime(-10);
    Line().resync(at, kTLResyncFollow, local);
    // With the cursor at -10 no keyframe governs, so there is nothing to delete.
    EXPECT_EQ(Line().deleteKeyFrame(CTLTime(0), kTLKFDeleteKeep), kTLPosBeforeStart);
}

// A shift moves each keyframe with its own bytes and its keyframe stop, on or back, and one that would land
// on a time that another keyframe holds stops the shift there, leaving that one and those still to move.
TEST_F(KeyframeLineTest, AShiftMovesEachKeyframeWithItsBytesAndStopsAtATimeTaken)
{
    const auto contents = [this] {
        std::vector<std::pair<double, std::vector<std::uint8_t>>> line;
        for (const auto& [time, keyframe] : Line().keyframes()) {
            line.emplace_back(time.get(), std::vector<std::uint8_t>(keyframe.getBuf(),
                                                                    keyframe.getBuf() + keyframe.getSize()));
        }
        return line;
    };
    struct Case
    {
        std::vector<double> times;
        double from;
        double amount;
        std::vector<double> moved;  // the times afterwards, in the order of the keyframes before
    };
    // In the third case 500 moves to 50 first, then 550 finds 100 taken and stays. Each list
    // starts at 0 because the first keyframe would be put there anyway.
    const Case cases[] = {
        {{0, 300, 600, 900}, 300, 150, {0, 450, 750, 1050}},
        {{0, 300, 600, 900}, 600, -200, {0, 300, 400, 700}},
        {{0, 100, 500, 550}, 500, -450, {0, 100, 50, 550}},  // 550 would land on 100
        {{0, 300, 600}, 300, -300, {0, 300, 600}},           // 300 would land on 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Effect().deleteEffect();
        for (std::size_t n = 0; n < c.times.size(); ++n) {
            // A different size for each keyframe makes its bytes recognisable after the move.
            object.SetSize(static_cast<float>(n + 1));
            Insert(c.times[n]);
        }
        const auto before = contents();
        ASSERT_EQ(before.size(), c.times.size());
        // Guards the comparison: with empty buffers the check would compare times alone.
        ASSERT_GT(before.back().second.size(), 0U);
        Line().shiftKeyframes(CTLTime(c.from), CTLTime(c.amount), true);
        std::vector<std::pair<double, std::vector<std::uint8_t>>> expected;
        for (std::size_t n = 0; n < before.size(); ++n) {
            expected.emplace_back(c.moved[n], before[n].second);
        }
        // The line iterates in order of time, while the expected list is in the old order, which a
        // shift back past another keyframe changes.
        std::ranges::sort(expected);
        EXPECT_EQ(contents(), expected);
    }

    Effect().deleteEffect();
    for (const double time : {0.0, 300.0, 600.0}) {
        object.SetSize(static_cast<float>(time));
        Insert(time);
    }
    Line().insertTrigger(CTriggerData(300, kTriggerActionKeyframeStop));
    Line().shiftKeyframes(CTLTime(300), CTLTime(150), true);
    ASSERT_EQ(Line().triggers().size(), 1U);
    EXPECT_EQ(Line().triggers().front().getTriggerTime().get(), 450);
    // The byte 12 into the stored path holds the path type. The stop had set it to a pause at 300,
    // and it must arrive at 450 with the rest of the keyframe.
    const int offset = Line().boundList().front()->getOffset() + TPathMemLayout<1>::kPath + 12;
    EXPECT_EQ(Bytes<std::uint8_t>(450, offset), kTLPathCurvePause);
}

TEST_F(KeyframeLineTest, ADurationMovesTheLaterKeyframesAndARangeModifyStaysInItsRange)
{
    for (const double time : {0.0, 300.0, 600.0, 900.0}) {
        // Gives the counts 1, 4, 7 and 10. They differ, so the count is bound from the second
        // insert on.
        object.record.count = static_cast<std::uint16_t>(time / 100 + 1);
        Insert(time);
    }
    CTimelineModifyInfo info;
    info.m_position = CTLTime(300);
    info.m_duration = CTLTime(150);
    // The stretch after 300 shrinks from 300 to 150, so the keyframes at 600 and 900 both move
    // back by 150.
    Line().modifyKeyframeDuration(info);
    std::vector<double> times;
    for (const auto& [time, keyframe] : Line().keyframes()) {
        times.push_back(time.get());
    }
    EXPECT_EQ(times, (std::vector<double>{0, 300, 450, 750}));
    // A duration of 0 would shift by -150 and put the keyframe at 450 onto the one at 300, so it
    // is refused.
    info.m_duration = CTLTime(0);
    Line().modifyKeyframeDuration(info);
    EXPECT_THAT(TakeConsole(), HasSubstr("ERROR: invalid shiftAmount == -150"));
    // The last keyframe has none after it to move, so its duration changes nothing.
    info.m_position = CTLTime(750);
    info.m_duration = CTLTime(50);
    Line().modifyKeyframeDuration(info);
    EXPECT_EQ(std::prev(Line().keyframes().end())->first.get(), 750);

    // A held value is copied in every mode: the keyframe at 450 takes 12, and so does the one at 300, the
    // only other in the range.
    object.record.count = 12;
    info.m_mode = kTLKFModifyRangeRelative;
    info.m_position = CTLTime(450);
    info.m_rangeStart = CTLTime(200);
    info.m_rangeEnd = CTLTime(500);
    Line().modifyKeyFrame(info);
    const int offset = Line().boundList().front()->getOffset();
    std::vector<int> counts;
    for (const auto& [time, keyframe] : Line().keyframes()) {
        std::uint16_t count = 0;
        std::memcpy(&count, keyframe.getBuf() + offset, sizeof(count));
        counts.push_back(count);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 12, 12, 10}));

    info.m_rangeStart = CTLTime(2000);
    info.m_rangeEnd = CTLTime(3000);
    object.record.count = 20;
    Line().modifyKeyFrame(info);
    EXPECT_THAT(TakeConsole(), HasSubstr("Range out of bounds"));
}

TEST_F(KeyframeLineTest, TriggersAreQueuedOnceAndAMarkerStopsTheRun)
{
    object.SetSize(1);
    Insert(0);
    object.SetSize(2);
    Insert(600);
    for (const double time : {100.0, 100.0, 100.0}) {
        Line().insertTrigger(CTriggerData(time, 1, kTriggerActionEffectStart, 0));
    }
    EXPECT_EQ(Line().triggers().size(), 1U);
    // Differs from the trigger already at 100 in one argument, which is enough for it to be kept
    // beside it.
    Line().insertTrigger(CTriggerData(100, 2, kTriggerActionEffectStart, 0));
    Line().insertTrigger(CTriggerData(200, kTriggerActionMarker));
    Line().insertTrigger(CTriggerData(200, 3, kTriggerActionEffectEnd, 0));
    CTriggerQueue triggers;
    CTLTime local;
    CTLTime time(100);
    Line().interp(time, triggers, local, 0);
    EXPECT_EQ(triggers.size(), 2U);
    time = CTLTime(400);
    Line().interp(time, triggers, local, 0);
    // The run towards 400 stops at the marker at 200, but both triggers at that time are still
    // queued: 2 + 2 = 4.
    EXPECT_EQ(triggers.size(), 4U);
    EXPECT_EQ(time.get(), 200);
    EXPECT_EQ(local.get(), 200);
    // Continuing from 200 must not queue the triggers at 200 a second time.
    time = CTLTime(400);
    Line().interp(time, triggers, local, 0);
    EXPECT_EQ(triggers.size(), 4U);

    // A projection of the line: its start, its keyframe stops as markers, its end.
    Line().insertTrigger(CTriggerData(300, kTriggerActionKeyframeStop));
    CTriggerQueue projection;
    // Neither the effect triggers at 100 and 200 nor the line's own marker at 200 appears in the
    // projection.
    Line().readProjectionElements(projection, 4, TEChan3);
    ASSERT_EQ(projection.size(), 3U);
    EXPECT_EQ(projection.front().getAction(), kTriggerActionEffectStart);
    projection.pop();
    EXPECT_EQ(projection.front().getAction(), kTriggerActionMarker);
    EXPECT_EQ(projection.front().getTriggerTime().get(), 300);
    projection.pop();
    EXPECT_EQ(projection.front().getTriggerTime().get(), 600);
    EXPECT_EQ(projection.front().getEffectNum(), 4);
}

TEST_F(KeyframeLineTest, ARecallToPlayFiresTheTriggersAgainAndAPlayDoesNot)
{
    Insert(0);
    Insert(600);
    Line().insertTrigger(CTriggerData(100, 2, kTriggerActionEffectStart, 0));
    const auto queuedUpTo = [this](double time, eTLResyncAction action) {
        CTLTime at(0);
        CTLTime local;
        Line().resync(at, action, local);
        CTriggerQueue triggers;
        at = CTLTime(time);
        Line().interp(at, triggers, local, 0);
        return triggers.size();
    };
    EXPECT_EQ(queuedUpTo(200, kTLResyncRecallPlay), 1U);
    EXPECT_EQ(queuedUpTo(200, kTLResyncRecallPlay), 1U);
    EXPECT_EQ(queuedUpTo(200, kTLResyncPlay), 1U);
    // Resynchronised at 300, beyond the trigger at 100, a play has nothing left to fire.
    CTLTime at(300);
    CTLTime local;
    Line().resync(at, kTLResyncPlay, local);
    CTriggerQueue triggers;
    at = CTLTime(400);
    Line().interp(at, triggers, local, 0);
    EXPECT_TRUE(triggers.empty());
}

TEST_F(KeyframeLineTest, AKeyframeStopPausesThePathAndItsDeleteLooksOneFieldOfTheStandardBack)
{
    object.SetSize(0);
    Insert(0);
    object.SetSize(10);
    Insert(300);
    object.SetSize(20);
    Insert(600);
    const int offset = Line().boundList().front()->getOffset() + TPathMemLayout<1>::kPath + 12;
    Line().insertTrigger(CTriggerData(300, kTriggerActionKeyframeStop));
    EXPECT_EQ(Bytes<std::uint8_t>(300, offset), kTLPathCurvePause);
    // False selects 50 Hz here and true 60 Hz; the distance within which a delete finds a stop
    // follows from it.
    Line().setVideoStd(false);
    // 5.5 units before the stop lies within one field at 50 Hz, not at 60.
    EXPECT_TRUE(
        Line().deleteTrigger(CTriggerData(305.5, kTriggerActionKeyframeStop), kTLTriggerDeleteNormal));
    EXPECT_TRUE(Line().triggers().empty());
    Line().insertTrigger(CTriggerData(300, kTriggerActionKeyframeStop));
    Line().setVideoStd(true);
    Line().deleteTrigger(CTriggerData(305.5, kTriggerActionKeyframeStop), kTLTriggerDeleteNormal);
    EXPECT_EQ(Line().triggers().size(), 1U);
    Line().deleteTrigger(CTriggerData(300, kTriggerActionKeyframeStop), kTLTriggerDeleteNormal);
    EXPECT_EQ(Bytes<std::uint8_t>(300, offset), kTLPathCurve);
}

TEST_F(KeyframeLineTest, ARotationPlaysRelativeFromTheLiveValue)
{
    object.record.rotation = {Le<float>(0), Le<float>(0), Le<float>(0), Le<float>(1)};
    Insert(0);
    object.record.rotation = {Le<float>(0), Le<float>(0), Le<float>(0.70710677F), Le<float>(0.70710677F)};
    Insert(300);
    CTLTime at(0);
    CTLTime local;
    // The live rotation is still the quarter turn here and is reset before the first
    // interpolation. The offset must be taken at that interpolation; taken now, it would make the
    // end a half turn.
    Line().resync(at, kTLResyncRecallRelative, local);
    // Live equals the first keyframe: relative playback is absolute playback.
    object.record.rotation = {Le<float>(0), Le<float>(0), Le<float>(0), Le<float>(1)};
    At(0);
    At(300);
    EXPECT_NEAR(object.record.rotation[2], 0.70710677F, 1e-6);
    EXPECT_NEAR(object.record.rotation[3], 0.70710677F, 1e-6);
}

// Keys on a path of strong tension and continuity throw their control rotations far along their arcs; every
// rotation played between the keys is still of unit length, as a check of the channel's state wants it.
TEST_F(KeyframeLineTest, ARotationPlayedAlongAStrongPathStaysOfUnitLength)
{
    const float half = 0.70710677F;
    const std::array<std::array<float, 4>, 3> keys{{{0, 0, 0, 1}, {0, 0, half, half}, {half, 0, 0, half}}};
    double base = 0;
    for (const auto& [tension, continuity] : {std::pair{-10.0F, 5.0F}, std::pair{10.0F, -5.0F}}) {
        SCOPED_TRACE(tension);
        object.record.rotationPath.mTension = tension;
        object.record.rotationPath.mContinuity = continuity;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                object.record.rotation[c] = keys[i][c];
            }
            Insert(base + 300.0 * static_cast<double>(i));
        }
        int off = 0;
        for (int time = 1; time < 600; ++time) {
            At(base + time);
            const auto& r = object.record.rotation;
            CVectorQuat played(r[0], r[1], r[2], r[3]);
            // normalize returns true when it had to correct the length, so this counts the
            // rotations that were off.
            off += played.normalize() ? 1 : 0;
        }
        EXPECT_EQ(off, 0) << "rotations played off unit length";
        // The keyframes of the first pass stay in the line, so the second pass inserts its own at
        // 900, 1200 and 1500, clear of the times taken.
        base += 900;
    }
}

TEST_F(KeyframeLineTest, TheStrobeCountsEachKeyframeReached)
{
    object.record.strobe = 2;
    Insert(0);
    Insert(300);
    Insert(600);
    // The strobe is bound although its value stays 2 throughout, unlike the parameters that are
    // bound on a change.
    EXPECT_EQ(Line().boundList().size(), 1U);
    const std::uint16_t before = object.StrobeCount();
    for (double time = 0; time <= 600; time += 50) {
        At(time);
    }
    // Entering the line, then reaching 300 and 600.
    EXPECT_EQ(object.StrobeCount() - before, 3);
}

}  // namespace
}  // namespace mixer::test_tl
