/*
 * Drives one timeline level: a set of numbered effects that share one binding list, of which one
 * at a time is current. The level holds the run state, the clock and the line time, and passes the
 * keyframe work to the current effect. When slaved it takes its time from the caller in each
 * field; when independent it moves its own clock after the field is interpolated. Tape-motion
 * commands make it independent, while resync can switch it either way. The binding list must be
 * filled before effects are loaded or interpolated, and the mutex guards the clock, state and
 * effects during these operations.
 */
#include "mixer/video/transform/timelines/level/timeline_level.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "mixer/video/transform/timelines/level/bind_factory.h"
#include "platform/io/console.h"

namespace mixer {

// Each effect is given the address of the binding list while that list is still empty;
// initBindList fills it later. The list must therefore remain the same member object for the life
// of the effects.
CTimelineLevel::CTimelineLevel(eTimelineLevels level) : mLevel(level)
{
    // Waiting tasks queue by priority, and a low-priority holder is raised while a more urgent
    // task waits, so an edit cannot hold up the field task behind medium-priority work.
    mMutex = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_INVERSION_SAFE);
    if (mMutex == nullptr) {
        SYSTEM_ERROR("semMCreate failed in CTimelineLevel");
    }
    for (int effect = 0; effect < kTimelineEffectCount; ++effect) {
        mEffects[static_cast<std::size_t>(effect)] =
            std::make_unique<CTimelineEffect>(&mBindList, static_cast<std::int16_t>(effect));
    }
}

CTimelineLevel::~CTimelineLevel()
{
    // The effects go before the bindings because their lines were built with a pointer to the
    // list, and the mutex goes last.
    for (auto& effect : mEffects) {
        effect.reset();
    }
    mBindList.clear();
    if (mMutex != nullptr) {
        os::semDelete(mMutex);
    }
}

// Makes an effect current without touching the clock or run state. The clipboard belongs to the
// current effect, so a change of number voids it, while selecting the same number keeps it.
// Callers check the range and hold the mutex first.
void CTimelineLevel::Select(std::int16_t effect)
{
    if (effect != mCurrEffNum) {
        mClipboardGood = false;
        mCurrEffNum = effect;
    }
}

// Asks the object for its bindings one after another and appends those that can be made. A
// binding's place in the list is its order of appending, not the object's index, since gaps and
// refused types take no place.
void CTimelineLevel::initBindList(CVideoObject* object)
{
    if (object == nullptr) {
        return;
    }
    const int count = object->getBindingCount();
    if (count > static_cast<int>(kBitsetBoundBits_Size)) {
        ASSERT_TEXT(false, "kBitsetBoundBits_Size >= count");
    }
    // The clamp keeps a negative count from becoming a huge unsigned size: -1 reserves 0 and 300
    // reserves 255.
    const std::size_t reserved = static_cast<std::size_t>(std::clamp(count, 0, int{kBitsetBoundBits_Size}));
    mBindList.reserve(reserved);

    CTLDataID id;
    auto type = eTLBindDataType::kTLUnknownType;
    CKWParam* param = nullptr;
    CKWParam* path = nullptr;
    int index = object->getFirstBinding(id, type, param);
    int last = -1;      // the highest index taken
    int position = -1;  // where the object is asked on from
    bool refused = false;
    // An index of 0 or more is a binding, -1 is a gap to step over, and anything lower ends the
    // walk. With answers 0, -1, 3, 3 the object is asked from 0, 1 and 3; the first 3 is taken and
    // the second ends the loop. The bound on the position limits a run of gaps and keeps the
    // position within 16 bits.
    while (index >= -1 && position < INT16_MAX) {
        if (index >= 0) {
            // An object that fills nothing has no bindings, whatever index it answers.
            if (param == nullptr && type == eTLBindDataType::kTLUnknownType) {
                break;
            }
            std::unique_ptr<CTLBind> binding =
                MakeBinding(type, id, object, static_cast<std::int16_t>(index), param, path);
            // The object delivered more bindings than it announced. This only reports it, as the
            // vector can still grow up to the limit tested below.
            if (mBindList.size() >= reserved) {
                os::printf("Reserve count too small in CTimelineLevel::initBindList() !!\n");
            }
            if (!ASSERT_TEXT(binding != nullptr, "pBind")) {
                // Nothing is appended.
            } else if (mBindList.size() >= kBitsetBoundBits_Size) {
                // An effect's set of bound bindings has 255 places; a binding beyond them could never be
                // bound.
                refused = true;
            } else {
                mBindList.push_back(std::move(binding));
            }
            // Both move on even when nothing was appended, so a type without a binding does not
            // make the walk ask for the same index again.
            last = index;
            position = index;
        } else {
            ++position;
        }
        // Cleared before each question, so that values left from the previous binding cannot pass
        // for an answer when the object fills in nothing.
        id = CTLDataID();
        type = eTLBindDataType::kTLUnknownType;
        param = nullptr;
        path = nullptr;
        index = object->getNextBinding(id, type, static_cast<std::int16_t>(position), param, path);
        // An object that answers an index it has answered before would keep the walk going for ever.
        if (index >= 0 && index <= last) {
            break;
        }
    }
    if (refused) {
        os::printf("CTimelineLevel::initBindList: level %d keeps the first %zu bindings\n", mLevel,
                   kBitsetBoundBits_Size);
    }
}

// Computes one field. The flag `interpolated` is set when the line was run and is not cleared
// otherwise, so the caller has to clear it before the call.
const CTLRunState& CTimelineLevel::interp(const CTLTime& time, CTriggerQueue& triggers, CTLTime& outTime,
                                          bool& interpolated, std::uint16_t flags)
{
    const Lock lock(*this);
    // A state that asks for a single field forces flag bit 0, so markers and keyframe stops do not
    // halt a level that only has to show the position it was sent to.
    const std::uint16_t lineFlags = mRunState.isInterpOnce() ? 1 : flags;
    CTimelineEffect& current = effect(mCurrEffNum);
    if (mRunState.isSlaved()) {
        // The master's time is taken over even when no field is due, so the level's position stays
        // current while it rests.
        mCurrentTime = time;
        if (mRunState.doInterp()) {
            mRunState.changeState(current.interp(mCurrentTime, triggers, mLineTime, lineFlags));
            processTriggers(triggers);
            // Running in the same direction for two fields while the time stands still is treated
            // as an error, for example 600 followed by 600. Both states must be running, so the
            // first field after a start from rest is not judged.
            const bool forwards = mPrevState.isSlaveRunning() && mRunState.isSlaveRunning();
            const bool backwards = mPrevState.isSlaveRevrunning() && mRunState.isSlaveRevrunning();
            if ((forwards || backwards) && mCurrentTime == mLastTime) {
                mRunState.setError();
            }
            mPrevState = mRunState;
            mLastTime = mCurrentTime;
            interpolated = true;
        }
        return mRunState;
    }
    if (!mRunState.doInterp()) {
        return mRunState;
    }
    // The order matters: the field is computed at the present time, the triggers may then stop the
    // level, and only then does the clock move. A stop is thus in the run state before the clock
    // looks at it, and the first field of a play shows the starting position.
    mRunState.changeState(current.interp(mCurrentTime, triggers, mLineTime, lineFlags));
    outTime = mLineTime;
    processTriggers(triggers);
    AdvanceOwnClock();
    interpolated = true;
    return mRunState;
}

// Moves the clock of an independent level by one field and holds it within the effect. The end is
// noticed one field late on purpose of the comparison with `before`: with an end at 100 and steps
// of 6, 96 goes to 100 and returns, so 100 is still interpolated; the next step is held at 100,
// has not moved, and changes the state.
void CTimelineLevel::AdvanceOwnClock()
{
    CTimelineEffect& current = effect(mCurrEffNum);
    CTLTime start;
    CTLTime end;
    if (mRunState.isIndepRunning()) {
        const CTLTime before = mCurrentTime;
        if (mSpeed != 1.0F) {
            mCurrentTime.fieldIncrementVariable(mSpeed);
        } else {
            mCurrentTime.fieldIncrement();
        }
        current.readEndTimes(start, end, false);
        // A shuttle or variable speed below 0 runs the clock back: it comes to rest at the start, as
        // reverse play does, and never before it, where times have no timecode.
        if (mCurrentTime > end) {
            mCurrentTime = end;
        } else if (mCurrentTime < start) {
            mCurrentTime = start;
        }
        if (mCurrentTime != before) {
            return;
        }
        // A speed of 0 (a still) holds the level where it is, still playing.
        if (mCurrentTime >= end) {
            // The end is tested first, so a level that already rests there reports it even at a
            // speed of 0.
            mRunState.changeState(CTLRunState::kTLTrAtEnd);
        } else if (mCurrentTime <= start && mSpeed < 0) {
            mRunState.changeState(CTLRunState::kTLTrStop);
        }
    } else if (mRunState.isIndepRevrunning()) {
        // Reverse play goes back exactly one field at a time and does not use mSpeed. As in the
        // forward case, the start is interpolated once before the state changes.
        const CTLTime before = mCurrentTime;
        mCurrentTime.fieldDecrement();
        current.readEndTimes(start, end, false);
        if (mCurrentTime < start) {
            mCurrentTime = start;
        }
        if (mCurrentTime == before) {
            mRunState.changeState(CTLRunState::kTLTrAtStart);
        }
    }
}

// Empties the queue, applies the stops to the run state and leaves at most one trigger for the
// caller. A queue of effect start, marker and keyframe stop comes back holding the marker alone.
void CTimelineLevel::processTriggers(CTriggerQueue& triggers)
{
    bool kept = false;
    CTriggerData first;
    while (!triggers.empty()) {
        const CTriggerData trigger = triggers.front();
        triggers.pop();
        if (trigger.getTriggerTime() < CTLTime(0) || trigger.getTarget() > 9 || trigger.getEffectNum() > 99) {
            SYSTEM_ERROR("level %d: trigger at %f, target %u, action %u, effect %u", mLevel,
                         trigger.getTriggerTime().get(), trigger.getTarget(), trigger.getAction(),
                         trigger.getEffectNum());
        }
        switch (trigger.getAction()) {
        case kTriggerActionEffectStart:
        case kTriggerActionEffectEnd:
            break;
        case kTriggerActionMarker:
        case kTriggerActionKeyframeStop:
            // Each stop is applied, but only the first is remembered, since that is the one that
            // halted the level.
            mRunState.changeState(CTLRunState::kTLTrStop);
            if (!kept) {
                first = trigger;
                kept = true;
            }
            break;
        case kTriggerActionTimelineEffEnd_Slave:
            // A slaved level leaves this trigger to its master. An independent level still running
            // should have been stopped by the line's result, so it is reported and stopped here.
            if (!mRunState.isSlaved() && mRunState.isIndepRunning()) {
                os::printf("ERROR: Lev %d stopping with End_Slave trigger, interp return value failed\n",
                           mLevel);
                mRunState.changeState(CTLRunState::kTLTrStop);
            }
            break;
        default:
            os::printf(" Unknown trigger action %u\n", trigger.getAction());
            break;
        }
    }
    if (kept) {
        // Pushed back only after the loop, which would otherwise take it out again without end.
        // The target becomes this level's number, so the caller can tell where the stop came from.
        first.setTarget(static_cast<std::uint16_t>(mLevel));
        triggers.push(first);
    }
}

// Makes the single step of a jog, with mSpeed as its size and direction. A slaved level is left
// alone because its time belongs to the master.
void CTimelineLevel::bumpClock()
{
    if (mRunState.isSlaved()) {
        return;
    }
    if (mSpeed != 1.0F) {
        mCurrentTime.fieldIncrementVariable(mSpeed);
    } else {
        mCurrentTime.fieldIncrement();
    }
    // A step back at the start stays there: no effect has a time before 0.
    if (mCurrentTime < CTLTime(0)) {
        mCurrentTime = CTLTime(0);
    }
}

// Runs a channel's own transport: the level becomes independent, the command selects a state
// transition and a resync action, and the line is then resynchronised at the resulting time.
const CTLRunState& CTimelineLevel::tapeMotionCmd(eTETapeMotion command, unsigned int /*unused*/, float speed,
                                                 const TBinaryTime* timecode)
{
    const Lock lock(*this);
    mRunState.changeState(CTLRunState::kTLTrIndep);
    // Done before the command is examined, so a play after a shuttle runs at normal speed;
    // shuttle, variable and jog set their own speed afterwards.
    resetSpeed();
    auto action = kTLResyncStop;
    switch (command) {
    case kTMStop:
        mRunState.changeState(CTLRunState::kTLTrStop);
        break;
    case kTMPlay:
        mRunState.changeState(CTLRunState::kTLTrPlay);
        action = kTLResyncPlay;
        break;
    case kTMReversePlay:
        mRunState.changeState(CTLRunState::kTLTrReverse);
        action = kTLResyncReverse;
        break;
    case kTMFastForward:
        mRunState.changeState(CTLRunState::kTLTrLocate);
        action = kTLResyncToEnd;
        break;
    case kTMRewind:
        mRunState.changeState(CTLRunState::kTLTrLocate);
        action = kTLResyncLocate;
        break;
    case kTMCue:
        mRunState.changeState(CTLRunState::kTLTrCue);
        action = kTLResyncCue;
        break;
    case kTMShuttle:
    case kTMVariable:
        setSpeed(speed);
        mRunState.changeState(CTLRunState::kTLTrPlay);
        action = kTLResyncPlay;
        break;
    case kTMJog:
        setSpeed(speed);
        mRunState.changeState(CTLRunState::kTLTrLocate);
        action = kTLResyncLocate;
        break;
    case kTMGoToTimecode:
        mRunState.changeState(CTLRunState::kTLTrLocate);
        action = kTLResyncLocate;
        break;
    // kTMPause ends here too. The line is not resynchronised and the clock keeps its time.
    default:
        os::printf("Unsupporte TM command\n");
        return mRunState;
    }
    // When the run state has gone into error, the clock and the line stay as they were.
    if (mRunState.isErrorState()) {
        return mRunState;
    }
    // The new time must be in the clock before the resync below, which locates the line to it.
    // Fast forward sets none here: its action asks the line for the end and passes the clock by
    // reference.
    if (command == kTMRewind) {
        mCurrentTime = CTLTime(0);
    } else if (command == kTMGoToTimecode) {
        // At the level's own rate: a timecode's field is 6 units at 50 Hz.
        CTLTime target;
        target.setIs60Hz(mCurrentTime.is60Hz());
        if (timecode != nullptr) {
            target.setTimecode(*timecode);
        }
        mCurrentTime = target;
    } else if (command == kTMJog) {
        bumpClock();
    }
    effect(mCurrEffNum).resync(mCurrentTime, action, mLineTime);
    return mRunState;
}

// Follows the master to an effect, a time and a mode. Which of `time` and `outTime` is input
// depends on the action: mostly the time comes in and the line time goes out, but a local locate
// works the other way round.
const CTLRunState& CTimelineLevel::resync(std::int16_t effectNum, CTLTime& time, eTLResyncAction action,
                                          CTLTime& outTime)
{
    if (!IsTimelineEffect(effectNum)) {
        mRunState.changeState(CTLRunState::kTLTrEmpty);
        return mRunState;
    }
    const Lock lock(*this);
    if (effectNum != mCurrEffNum) {
        mCurrEffNum = effectNum;
        mViewChanged = true;
        mClipboardGood = false;
    }
    CTimelineEffect& current = effect(mCurrEffNum);
    switch (action) {
    case kTLResyncRecall:
    case kTLResyncRecallRelative:
    case kTLResyncRecallRelativeFade:
    case kTLResyncRecallPlay:
    case kTLResyncRecallPlayRelative:
    case kTLResyncRecallPlayRelativeFade: {
        const bool play = action == kTLResyncRecallPlay || action == kTLResyncRecallPlayRelative ||
                          action == kTLResyncRecallPlayRelativeFade;
        // Voided even when the same effect is recalled again. The state passes through stop and
        // slave first, so a recall starts from rest under the master, whatever the level was
        // doing.
        mClipboardGood = false;
        mRunState.changeState(CTLRunState::kTLTrStop);
        mRunState.changeState(CTLRunState::kTLTrSlave);
        mCurrentTime = time;
        current.resync(mCurrentTime, action, mLineTime);
        mRunState.changeState(play ? CTLRunState::kTLTrRecallPlay : CTLRunState::kTLTrRecall);
        outTime = mLineTime;
        mViewChanged = true;
        break;
    }
    case kTLResyncCue:
        mRunState.changeState(CTLRunState::kTLTrCue);
        break;
    case kTLResyncPlay:
    case kTLResyncReverse:
        // Remembers the state before the play, so interp does not take the first field after a
        // rest for a running level whose time stands still.
        mPrevState = mRunState;
        mRunState.changeState(CTLRunState::kTLTrSlave);
        mCurrentTime = time;
        current.resync(mCurrentTime, action, mLineTime);
        outTime = mLineTime;
        mRunState.changeState(action == kTLResyncPlay ? CTLRunState::kTLTrPlay : CTLRunState::kTLTrReverse);
        break;
    case kTLResyncStop:
        mPrevState = mRunState;
        mRunState.changeState(CTLRunState::kTLTrSlave);
        // The given time is not used: the level stops at the position it already has.
        current.resync(mCurrentTime, action, mLineTime);
        mRunState.changeState(CTLRunState::kTLTrStop);
        break;
    case kTLResyncFollow:
        mCurrentTime = time;
        // The line works directly on the caller's times, and the run state is left alone, so a
        // playing level goes on playing from the master's time.
        current.resync(time, action, outTime);
        mLineTime = outTime;
        break;
    case kTLResyncLocateLocal:
        mRunState.changeState(CTLRunState::kTLTrIndep);
        // Here `outTime` brings in the wanted line time, and the clock time that the line finds
        // for it goes back through `time`.
        mLineTime = outTime;
        current.resync(mCurrentTime, action, mLineTime);
        time = mCurrentTime;
        mRunState.changeState(CTLRunState::kTLTrLocate);
        break;
    case kTLResyncLocateIndep:
        mRunState.changeState(CTLRunState::kTLTrIndep);
        mCurrentTime = time;
        current.resync(mCurrentTime, action, mLineTime);
        outTime = mLineTime;
        mRunState.changeState(CTLRunState::kTLTrLocate);
        break;
    case kTLResyncLocate:
    case kTLResyncRecallSnapshot:
        mRunState.changeState(CTLRunState::kTLTrSlave);
        mCurrentTime = time;
        current.resync(mCurrentTime, action, mLineTime);
        outTime = mLineTime;
        mRunState.changeState(CTLRunState::kTLTrLocate);
        break;
    case kTLResyncIndep:
        mRunState.changeState(CTLRunState::kTLTrIndep);
        break;
    // Reset, to-end and to-last-keyframe arrive here. The fast forward of tapeMotionCmd is not
    // affected, as it hands its action straight to the effect.
    default:
        os::printf("CTimelineLevel::resync : mCurrEffNum = %d action=%d NOT SUPPORTED\n", mCurrEffNum,
                   action);
        break;
    }
    return mRunState;
}

// Recalls an effect as resync does, but leaves the level independent, so a recall with play
// continues on the level's own clock instead of the master's.
const CTLRunState& CTimelineLevel::recallReg(std::int16_t effectNum, CTLTime& time, CTLTime& outTime,
                                             bool play)
{
    if (!IsTimelineEffect(effectNum)) {
        mRunState.changeState(CTLRunState::kTLTrEmpty);
        return mRunState;
    }
    const Lock lock(*this);
    mCurrEffNum = effectNum;
    mViewChanged = true;
    mClipboardGood = false;
    mRunState.changeState(CTLRunState::kTLTrStop);
    mRunState.changeState(CTLRunState::kTLTrIndep);
    mRunState.changeState(play ? CTLRunState::kTLTrRecallPlay : CTLRunState::kTLTrRecall);
    mCurrentTime = time;
    effect(mCurrEffNum).resync(mCurrentTime, play ? kTLResyncRecallPlay : kTLResyncRecall, mLineTime);
    outTime = mLineTime;
    return mRunState;
}

// Asking about another effect also makes it current and voids the clipboard. For a number out of
// range both times keep what the caller put in them.
void CTimelineLevel::readEndTimes(std::int16_t effectNum, CTLTime& start, CTLTime& end, bool local)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    Select(effectNum);
    effect(mCurrEffNum).readEndTimes(start, end, local);
}

void CTimelineLevel::readProjectionElements(CTriggerQueue& queue, std::int16_t effectNum)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    Select(effectNum);
    effect(mCurrEffNum).readProjectionElements(queue, effectNum, mLevel);
}

// The three values are copied under one lock, so they belong to the same field.
void CTimelineLevel::readPosition(std::int16_t& effectNum, CTLTime& time, CTLTime& lineTime)
{
    const Lock lock(*this);
    effectNum = mCurrEffNum;
    time = mCurrentTime;
    lineTime = mLineTime;
}

// A number outside the range counts as empty, so a caller need not check it first.
bool CTimelineLevel::isEmpty(std::int16_t effectNum)
{
    return !IsTimelineEffect(effectNum) || effect(effectNum).isEmpty();
}

void CTimelineLevel::showSyncVals()
{
    os::printf(" EffNum=%d", mCurrEffNum);
    const Lock lock(*this);
    effect(mCurrEffNum).showSyncVals();
}

void CTimelineLevel::deleteEffect(std::int16_t effectNum)
{
    // Declared outside the lock that takeEffect holds, so the keyframes, triggers and bindings are
    // freed after the mutex is released.
    CTimelineRemains remains;
    takeEffect(effectNum, remains);
}

void CTimelineLevel::takeEffect(std::int16_t effectNum, CTimelineRemains& remains)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    // The clipboard holds a keyframe of the current effect: a load or a backup of another effect, which
    // clears that effect first, leaves it.
    if (effectNum == mCurrEffNum) {
        // Only losing the current effect changes the run state; a level playing one effect is not
        // disturbed when another is cleared.
        mRunState.changeState(CTLRunState::kTLTrEmpty);
        mClipboardGood = false;
    }
    effect(effectNum).takeEffect(remains);
}

bool CTimelineLevel::isDirty()
{
    // A change of effect is reported once through this flag and passed on to the effect's own
    // dirty mark, which later calls then answer with.
    if (mViewChanged) {
        mViewChanged = false;
        effect(mCurrEffNum).setDirty(true);
        mClipboardGood = false;
        return true;
    }
    return effect(mCurrEffNum).isDirty();
}

void CTimelineLevel::setVideoStd(bool is60Hz)
{
    const Lock lock(*this);
    mCurrentTime.setIs60Hz(is60Hz);
    mLineTime.setIs60Hz(is60Hz);
    // Each effect is changed, not just the current one, because any of them may be recalled later
    // and must then count at the same rate as the level's clock.
    for (auto& each : mEffects) {
        each->setVideoStd(is60Hz);
    }
}

void CTimelineLevel::save(CTLFileOper& file)
{
    const Lock lock(*this);
    if (IsTimelineEffect(file.getEffectNo())) {
        effect(file.getEffectNo()).save(file);
    }
}

// Replaces the effect whose number the container carries. The level's clock and run state stay as
// they are, even when that effect is the current one.
void CTimelineLevel::load(CTLFileOper& file)
{
    const Lock lock(*this);
    if (IsTimelineEffect(file.getEffectNo())) {
        effect(file.getEffectNo()).load(file);
    }
}

// The trial runs the load itself, on an effect of this level's bindings that belongs to no number, so that
// it finds whatever the load would find.
bool CTimelineLevel::loadsWhole(CTLFileOper& file)
{
    const int number = file.getEffectNo();
    // The load would skip such a number without touching anything, so there is nothing that could
    // fail.
    if (!IsTimelineEffect(number)) {
        return true;
    }
    // The trial is judged by the error code alone, so an older code is set aside first. If 12
    // stood there and the trial succeeds, 12 is put back; if the trial leaves 10, 10 stays for the
    // caller.
    const std::uint8_t before = file.getErrorCode();
    file.setErrorCode(CTLFileOper::kTLFileOpNoError);
    {
        const Lock lock(*this);
        // Built on the same binding list as the numbered effects, so binding indexes in the file
        // are checked against the real bindings. It is destroyed at the end of this block, before
        // the mutex is released.
        const auto trial = std::make_unique<CTimelineEffect>(&mBindList, static_cast<std::int16_t>(number));
        trial->load(file);
    }
    if (file.getErrorCode() != CTLFileOper::kTLFileOpNoError) {
        return false;
    }
    file.setErrorCode(before);
    return true;
}

}  // namespace mixer
