// The master's keyframe handlers: inserts and deletes, the effect's and a keyframe's durations, the start
// time, a modify over a range of keyframes, pauses and user waits.
#include "mixer/base/logging/debug_output.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

using Kw = TEMasterKeyword;

constexpr std::uint32_t kDebugMaster = 0x10;
constexpr std::uint8_t kLastDeleteMode = 3;
// The limits of a relative start time: KwStartTime clamps to them, so a step of 3000 is applied as
// 2047.
constexpr Range kStep{-2048, 2047};
// Used in two ways by KwEffectDuration: a shorter request is raised to it, and an effect now
// shorter than it is not scaled at all.
constexpr float kMinEffectDuration = 2.0F;
constexpr float kMinKeyframeDuration = 0.5F;
constexpr float kMaxKeyframeDuration = 1080000.0F;
constexpr float kMinPause = 1.0F / 60;
constexpr float kMaxPause = 36000.0F;

// Adds half a millisecond and rounds down, which gives the nearest millisecond: 0.4996 becomes 500
// and 0.4994 becomes 499. The duration check can then compare whole numbers instead of floats.
std::int64_t Millis(double time)
{
    return static_cast<std::int64_t>(std::floor((time + 0.0005) * 1000));
}

}  // namespace

void CTEMaster::KwInsertBefore(CVideoObjectMsg& msg)
{
    // The lock decides only whether the keyframe is inserted; a check on a locked effect still
    // gets its result below.
    if (msg.IsSet() && !CurrentLocked()) {
        insertKeyframe(true);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CTEMaster::KwInsertAfter(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && !CurrentLocked()) {
        // KwModify makes this same call when no delegated level stands on a keyframe.
        insertKeyframe(false);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CTEMaster::KwDeleteKeyframe(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        std::uint8_t mode = 0;
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        if (reader.Ok()) {
            // The mode is taken as absolute whatever class the message has, since a step from the
            // local 0 would mean nothing.
            m_pActuate->BIndex(mode, argument, AC_ABSOLUTE, Range{0, kLastDeleteMode});
            // While ConstantDuration is on, a ripple delete is run as a keep. The setting is read
            // at this moment, so it must be switched before the delete is sent.
            if (mode == kTLKFDeleteRipple && mEditingStateInfo.ConstantDuration != 0) {
                mode = kTLKFDeleteKeep;
            }
            if (!CurrentLocked()) {
                deleteKF(static_cast<eTLKFDeleteMode>(mode));
            }
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
}

void CTEMaster::KwEffectDuration(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && msg.argumentClass == AC_ABSOLUTE) {
        // A locked effect leaves at once, so for an absolute set neither the check nor the answer
        // below is reached.
        if (CurrentLocked()) {
            return;
        }
        ByteReader reader = msg.Reader();
        const float argument = reader.F32();
        if (reader.Ok() && std::isfinite(argument)) {
            // A request for 0.5 is treated as 2, so the duration that divides below is never zero.
            const float duration = std::max(argument, kMinEffectDuration);
            const float current = mEditingStateInfo.mCurrentEffectDuration;
            if (duration != current && current >= kMinEffectDuration) {
                // Held from the stop to the update of the projections, so that another holder of
                // this lock does not meet levels of which only some are scaled.
                const TimelineLock lock(*this);
                stopToEdit();
                for (int level = TEChan1; level <= Global4; ++level) {
                    if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                        // The factor is the old duration over the new one: going from 10 to 5
                        // passes 2, going from 4 to 8 passes 0.5. A factor above 1 therefore
                        // shortens the effect. Levels that are not delegated keep their timing.
                        Level(level)->scaleEffect(CurrentRegNum(), static_cast<double>(current) / duration,
                                                  255);
                    }
                }
                // Runs once after the loop, when every delegated level has its new times.
                updateProjections(CurrentRegNum());
                Mark(Kw::EffectDuration);
            }
        }
    }
    // With a negative duration the result is left as it came in.
    if (msg.bfd.check && mEditingStateInfo.mCurrentEffectDuration >= 0) {
        msg.result = CHK_OK;
    }
    Answer(msg, mEditingStateInfo.mCurrentEffectDuration);
}

void CTEMaster::KwConstantDuration(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        if (reader.Ok()) {
            // This is part of the editing state and not of an effect's header, so no lock is
            // tested. KwDeleteKeyframe reads it.
            m_pActuate->Bool(mEditingStateInfo.ConstantDuration, argument, msg.argumentClass);
            Mark(Kw::ConstantDuration);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, mEditingStateInfo.ConstantDuration);
}

void CTEMaster::KwStartTime(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && !CurrentLocked()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t effect = CurrentRegNum();
        if (msg.argumentClass == AC_ABSOLUTE) {
            float start = reader.F32();
            if (reader.Ok() && std::isfinite(start)) {
                // A start time is never positive: 3 and -3 both give -3.
                start = start > 0 ? -start : start;
                const TimelineLock lock(*this);
                stopToEdit();
                for (int level = TEChan1; level <= Global4; ++level) {
                    if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                        // The third argument tells setStartTime how to read the second: false for
                        // an absolute time, true in the branch below for a step.
                        Level(level)->setStartTime(effect, start, false, 255);
                    }
                }
                updateProjections(effect);
            }
        } else if (IsStepClass(msg.argumentClass)) {
            // The reader is tested after the clamp, so the value of a short message is never used.
            // A step of 0 leaves without stopping the timelines.
            const std::int16_t step = std::clamp<std::int16_t>(reader.I16(), kStep.min, kStep.max);
            if (reader.Ok() && step != 0) {
                const TimelineLock lock(*this);
                stopToEdit();
                for (int level = TEChan1; level <= Global4; ++level) {
                    if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                        Level(level)->setStartTime(effect, step, true, 255);
                    }
                }
                updateProjections(effect);
            }
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
}

void CTEMaster::KwModify(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && msg.GetDataSize() > 0) {
        ByteReader reader = msg.Reader();
        std::uint8_t mode = 0;
        m_pActuate->BIndex(mode, reader.U8(), AC_ABSOLUTE, Range{0, 4});
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        bool range = false;
        // Modes 3 and 4 work on a range. It takes two 16-bit keyframe numbers after the mode byte,
        // five bytes in all, hence the test for more than 4.
        if (mode > 2 && msg.GetDataSize() > 4) {
            m_pActuate->WIndex(first, reader.U16(), msg.argumentClass, 1024);
            m_pActuate->WIndex(last, reader.U16(), msg.argumentClass, 1024);
            range = true;
        }
        // The range needs two different ends in rising order: 4 to 5 passes, 4 to 4 and 5 to 4 are
        // refused before anything is stopped.
        if (range && last <= first) {
            if (Debugs(kDebugMaster)) {
                DebugPrint("INVALID RANGE: beginKF= %d, lastKF= %d", first, last);
            }
        } else if (!CurrentLocked()) {
            const TimelineLock lock(*this);
            const std::uint8_t effect = CurrentRegNum();
            stopToEdit();
            // A range that begins past the last keyframe names none: the line would give the start for its
            // first keyframe, and the modify would reach every keyframe up to the last.
            const bool rangeBeyond = mode > 2 && mpTimelinesVidObj != nullptr &&
                                     first > mpTimelinesVidObj->getKeyframeCount(bank());
            if (rangeBeyond) {
                if (Debugs(kDebugMaster)) {
                    DebugPrint("RANGE BEYOND THE LAST KEYFRAME: beginKF= %d", first);
                }
            } else if (isAnyDelegatedLevelOnAKeyframe()) {
                CTimelineModifyInfo info;
                info.m_mode = static_cast<eTLKFModifyMode>(mode);
                // Modes 0 to 2 act at the present position, so both ends of the range are that one
                // time. The range modes replace them below.
                info.m_rangeStart = m_TEMasterLocalTime;
                info.m_rangeEnd = m_TEMasterLocalTime;
                if (mode > 2 && mpTimelinesVidObj != nullptr) {
                    // A range that runs past the last keyframe ends there: the line would give the start
                    // for it, and the range would run backwards and reach nothing.
                    info.m_rangeStart = mpTimelinesVidObj->getTimeByKeyframeNum(bank(), first);
                    const std::size_t keyframes = mpTimelinesVidObj->getKeyframeCount(bank());
                    // With 8 keyframes, a range from 3 to 12 ends at keyframe 8.
                    info.m_rangeEnd = mpTimelinesVidObj->getTimeByKeyframeNum(
                        bank(), static_cast<std::uint16_t>(std::min<std::size_t>(last, keyframes)));
                }
                info.m_duration = ActiveKFDuration;
                // True when KwKeyframeDuration has set a duration since the last modify. It tells
                // modifyKF whether m_duration is a change the user asked for or just the value on
                // display.
                info.m_changeDuration = mKFDurationFromUser;
                info.m_position = m_TEMasterLocalTime;
                for (int level = TEChan1; level <= Global4; ++level) {
                    if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                        Level(level)->modifyKF(info, effect);
                    }
                }
                updateProjections(effect);
                // The user's duration is used up by this modify. Without the reset, the next
                // modify would force it on another keyframe.
                mKFDurationFromUser = false;
                updateKFDuration();
            } else {
                if (Debugs(kDebugMaster)) {
                    DebugPrint("\nModify not on a keyframe, insertKeyframe\n");
                }
                // Runs with the timeline lock held and the timelines already stopped. The duration
                // flag is not cleared in this branch.
                insertKeyframe(false);
            }
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CTEMaster::KwKeyframeDuration(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const float argument = reader.F32();
        if (reader.Ok() && std::isfinite(argument)) {
            float duration = 0;
            m_pActuate->Float(duration, argument, msg.argumentClass, kMinKeyframeDuration,
                              kMaxKeyframeDuration);
            // The duration is kept in the master and reaches a keyframe only through a later edit
            // such as KwModify, which is why no effect lock is tested here.
            ActiveKFDuration = duration;
            mKFDurationFromUser = true;
            Mark(Kw::KeyframeDuration);
        }
    }
    if (msg.bfd.check) {
        // Compared in whole milliseconds, so a value that differs from a limit by a rounding error
        // still passes: 0.4996 counts as the minimum of 0.5.
        const std::int64_t value = Millis(ActiveKFDuration.get());
        const bool below = value < Millis(kMinKeyframeDuration);
        const bool above = value > Millis(kMaxKeyframeDuration);
        // An initial check replaces a duration outside the limits with one fixed value. A later
        // check moves it to the limit it crossed: 0.2 becomes 0.5 and gives CHK_NOK.
        if (msg.bfd.andInit) {
            msg.result = below || above ? CHK_INIT_NOK : CHK_INIT_OK;
            if (below || above) {
                ActiveKFDuration = CTLTime::kUnitsPerSecond;
            }
        } else if (below || above) {
            ActiveKFDuration = below ? kMinKeyframeDuration : kMaxKeyframeDuration;
            msg.result = CHK_NOK;
        } else {
            msg.result = CHK_OK;
        }
    }
    // Sent after the check, so the answer carries a corrected duration and not the faulty one.
    Answer(msg, static_cast<float>(ActiveKFDuration.get()));
}

// A pause is parsed and kept nowhere.
void CTEMaster::KwSetPause(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && !CurrentLocked()) {
        ByteReader reader = msg.Reader();
        std::uint8_t pause = 0;
        float duration = 0;
        std::uint8_t mask = 0;
        m_pActuate->Bool(pause, reader.U8(), msg.argumentClass);
        const float argument = reader.F32();
        // Keeps NaN and infinity away from the limits in Float, since NaN compares false with both
        // of them.
        if (std::isfinite(argument)) {
            m_pActuate->Float(duration, argument, msg.argumentClass, kMinPause, kMaxPause);
        }
        m_pActuate->BIndex(mask, reader.U8(), msg.argumentClass, Range{0, 15});
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
}

void CTEMaster::KwInsertUserWait(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && !CurrentLocked()) {
        ByteReader reader = msg.Reader();
        std::uint8_t insert = 0;
        const std::uint8_t argument = reader.U8();
        if (reader.Ok()) {
            // Absolute whatever the message class: 0 deletes the wait, another accepted value
            // inserts one.
            m_pActuate->Bool(insert, argument, AC_ABSOLUTE);
            const TimelineLock lock(*this);
            stopToEdit();
            const std::uint8_t effect = CurrentRegNum();
            // The first test was made before the timeline lock was taken and the timelines
            // stopped, so the effect's lock is tested again now that both are done.
            if (CurrentLocked()) {
                if (Debugs(kDebugMaster)) {
                    DebugPrint("Effect locked\n");
                }
            } else {
                // One trigger at the master's present time serves all delegated levels, for the
                // insert and the delete alike. The position must therefore be right before the
                // keyword is sent.
                CTriggerData trigger(m_TEMasterLocalTime.get(), TEMaster, kTriggerActionKeyframeStop, effect);
                for (int level = TEChan1; level <= Global4; ++level) {
                    if (!isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                        continue;
                    }
                    if (insert != 0) {
                        Level(level)->insertTrigger(trigger, effect, 15);
                    } else {
                        Level(level)->deleteTrigger(trigger, effect, kTLTriggerDeleteNormal, 0);
                    }
                }
                // Needed after a delete as well as after an insert, since both change the triggers
                // on the levels.
                updateProjections(effect);
            }
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
}

}  // namespace mixer
