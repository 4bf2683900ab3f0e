// The master's field: follow the standard, advance the levels and act on their triggers, run repeat and
// bounce, have the channels calculated, and order them for the transition.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/transform/calc/te_manage_ifc.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transition/client/transi_ifcs.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

// Advances the effect timeline by one video field and works out the result for the transition.
// fieldCalc checks the video standard, lets fieldTick move the timeline under its lock, has the
// channels calculated in two passes, then sorts them. Inside the tick, interp moves the top level
// first and the channel and global levels after it, draining the shared trigger queue on the way
// so that stops and cues act within the same field. These steps pass their results on through the
// run states, the positions, TapeMotionCmd and the master's local time, so their order matters.
// The remaining methods rebuild the master level from the other levels, refresh durations, and
// stop the timeline for editing.
constexpr std::uint32_t kDebugMaster = 0x10;
// Upper limit of the priority number. The ordering picks the smallest number first, so a channel
// at 3 is placed after those with lower numbers.
constexpr std::uint8_t kHighestPriority = 3;

// What the current effect does when a play reaches its end.
constexpr std::uint8_t kPlaybackRepeat = 1;  // again in the same direction
constexpr std::uint8_t kPlaybackBounce = 2;  // back in the other direction

// The steps of a repeat or a bounce, one a field: back to the start and play, or to the end and play back.
constexpr std::uint32_t kRepeatIdle = 0;
constexpr std::uint32_t kRepeatRewind = 1;
constexpr std::uint32_t kRepeatPlay = 2;
constexpr std::uint32_t kRepeatFastForward = 3;
constexpr std::uint32_t kRepeatReversePlay = 4;

// Built by a lambda because the 60 Hz flag is set by a call after construction. Callers of resync
// copy it into locals where the call is given times to work on.
const CTLTime kZeroTime = [] {
    CTLTime zero(0);
    zero.setIs60Hz(true);
    return zero;
}();

bool Is50Hz(EVideoStandard standard)
{
    switch (standard) {
    case EVideoStandard::Sd625_50i:
    case EVideoStandard::Hd1080_50i:
    case EVideoStandard::Hd720_50p:
    case EVideoStandard::Hd1080_25p:
    case EVideoStandard::Hd1080_25sF:
        return true;
    // A standard not listed above counts as 60 Hz, so a new 50 Hz family member has to be added to
    // the list.
    default:
        return false;
    }
}

bool InRange(std::uint32_t state, std::uint32_t first, std::uint32_t last)
{
    // Both ends belong to the range. The callers compare run states by number, so they depend on
    // the order in which CTLRunState numbers its states.
    return state >= first && state <= last;
}

// The level stops or cues on its own: it is left alone while it is not enabled.
bool LeftAloneWhenDisabled(std::uint32_t state)
{
    using S = CTLRunState;
    return InRange(state, S::kTLStSlaveStopBeforeStart, S::kTLStSlaveStopAfterEnd) ||
           InRange(state, S::kTLStSlaveOnce, S::kTLStSlaveRevAfterEnd);
}

// While these run, the keyframe duration shown stays.
bool KeepsKeyframeDuration(std::uint32_t state)
{
    using S = CTLRunState;
    return InRange(state, S::kTLStSlavePlayBeforeStart, S::kTLStSlavePlayAtEnd) ||
           InRange(state, S::kTLStSlaveRevAtStart, S::kTLStSlaveRevAfterEnd) ||
           InRange(state, S::kTLStIndepPlayBeforeStart, S::kTLStIndepPlayAtEnd) ||
           InRange(state, S::kTLStIndepRevAtStart, S::kTLStIndepRevAfterEnd);
}

}  // namespace

// Both switches start at 0, which keeps the priority and timecode printouts off until something
// raises them.
int R_TestShowPriorities = 0;
int R_TestTC_Dump = 0;

void CTEMaster::fieldCalc(std::uint16_t)
{
    setVideoStandard();
    fieldTick();
    // Without a manager, halCalc below would go through a null pointer. The static is built the
    // first time this is reached, and the stored pointer makes later fields skip the branch.
    if (CTEManageIF::mpManager == nullptr) {
        static CTEManageIF bare;
        CTEManageIF::mpManager = &bare;
    }
    CTEManageIF* const manager = CTEManageIF::mpManager;
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        if (mpChannels[index] != nullptr) {
            mpChannels[index]->fieldCalc(kFieldCalcBefore);
        }
        if (mpGlobals[index] != nullptr) {
            mpGlobals[index]->fieldCalc(kFieldCalcBefore);
        }
        manager->halCalc(m_tCdCo.cd, static_cast<unsigned char>(channel));
    }
    // A second loop rather than more work in the first: the after step of one channel starts only
    // once halCalc has run for every channel.
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        if (mpChannels[index] != nullptr) {
            mpChannels[index]->fieldCalc(kFieldCalcAfter);
        }
        if (mpGlobals[index] != nullptr) {
            mpGlobals[index]->fieldCalc(kFieldCalcAfter);
        }
    }
    // Reads depth and visibility from the channel objects, so it comes after both passes and sees
    // what they left for this field.
    processChannelPriorities();
}

void CTEMaster::setVideoStandard()
{
    const EVideoStandard standard = GetCurrentStandard();
    // This is called every field, so the usual path ends here, before the lock is taken.
    // Everything below runs only on a change.
    if (standard == mLastVideoStandard) {
        return;
    }
    mLastVideoStandard = standard;
    const bool is60Hz = !Is50Hz(standard);
    if (Debugs(kDebugMaster)) {
        DebugPrint(is60Hz ? "CTEMaster::setVideoStandard() changed to 60Hz"
                          : "CTEMaster::setVideoStandard() changed to 50Hz");
    }
    const TimelineLock lock(*this);
    // The flag on the local time matters beyond this method: fieldTick copies it to the tape
    // positions before turning them into timecode.
    for (CTLTime* time : {&mEditCursorTime, &m_TEMasterExtTime, &m_TEMasterLocalTime}) {
        time->setIs60Hz(is60Hz);
        *time = 0;
    }
    RunState(mTopLevel) = TopLevel()->tapeMotionCmd(kTMStop, 0, 1.0F, nullptr);
    // A pending step would otherwise run in the tick that follows and send a wind or a play,
    // undoing the stop just made.
    CancelPlaybackRepeat();
    for (int level = TEChan1; level <= Global4; ++level) {
        CTLTime zero = kZeroTime;
        CTLTime out = kZeroTime;
        RunState(level) = Level(level)->resync(CurrentRegNum(), zero, kTLResyncStop, out);
    }
    // Covers the whole of mpLevels, not just the channel and global levels that were resynced
    // above.
    for (const auto& level : mpLevels) {
        level->setVideoStd(is60Hz);
    }
    Mark(TEMasterKeyword::EditCursorTime);
    // Picked up by interp, which marks the positions and clears the flag. If interp returns early
    // for lack of a user effect, the flag stays set for a later field.
    mPositionsChanged = true;
}

void CTEMaster::fieldTick()
{
    // Held to the end of the method, so the run states and positions reported to the channels are
    // those interp has just produced.
    const TimelineLock lock(*this);
    CTLTime scratch(0);
    // interp receives a reference to the same member it stores the external time in, so during the
    // call extTime and m_TEMasterExtTime are one object.
    interp(m_TEMasterExtTime, mTriggerQueue, scratch);
    if (mNewEffectLoaded) {
        if (mpTransiPP != nullptr) {
            mpTransiPP->newVOVEffectLoaded();
        }
        // Cleared whether or not a transition interface was there to be told, so one load gives at
        // most one notice.
        mNewEffectLoaded = false;
    }
    for (int level = TEChan1; level <= TEChan4; ++level) {
        const auto index = static_cast<std::size_t>(level);
        // Levels are numbered from TEChan1 but channels from 0, so TEChan1 maps to slot 0.
        CTEChannelVidObj* channel = mpChannels[static_cast<std::size_t>(level - TEChan1)];
        if (channel == nullptr || !channel->isVTREmulationActive()) {
            continue;
        }
        // Only differences are reported. The remembered state is updated here alone in this tick,
        // so a channel whose emulation starts later is told of a state that changed meanwhile.
        if (m_TLRunState[index] != mLastReportedRunState[index]) {
            channel->setTLRunStateChange(m_TLRunState[index]);
            mLastReportedRunState[index] = m_TLRunState[index];
        }
        if (m_EffectPositions[index] != mLastVtrPosition[index].get()) {
            mLastVtrPosition[index] = m_EffectPositions[index];
            // The timecode counts the fields of the running standard, as the master's own times do: at 625
            // lines a second holds 25 frames, not 30.
            mLastVtrPosition[index].setIs60Hz(m_TEMasterLocalTime.is60Hz());
            TBinaryTime timecode;
            mLastVtrPosition[index].getTimecode(timecode);
            channel->setVTRtimecode(timecode);
            if (R_TestTC_Dump > 0) {
                os::printf("m_EffectPositions[i].m_position %g TC change to : %d:%d:%d:%d\n",
                           m_EffectPositions[index], timecode.hours, timecode.minutes, timecode.seconds,
                           timecode.fields);
            }
        }
    }
}

const CTLRunState& CTEMaster::interp(const CTLTime& extTime, CTriggerQueue& triggers, CTLTime& scratch)
{
    // Kept for the comparison after the triggers, which decides whether the cursor and positions
    // are marked as changed.
    const CTLTime localBefore = m_TEMasterLocalTime;
    // Numbers from kTEUserEffects up are not run: no level moves, no trigger is handled and no
    // repeat step is taken.
    if (CurrentRegNum() >= kTEUserEffects) {
        return runState(mTopLevel);
    }
    bool masterChanged = false;
    m_TEMasterExtTime = extTime;
    RunState(mTopLevel) =
        TopLevel()->interp(m_TEMasterExtTime, triggers, m_TEMasterLocalTime, masterChanged, 0);
    std::int16_t effect = CurrentRegNum();
    TopLevel()->readPosition(effect, m_TEMasterExtTime, m_TEMasterLocalTime);
    m_EffectPositions[static_cast<std::size_t>(mTopLevel)] = m_TEMasterLocalTime.get();

    // The range test stands before Header(effect), so a number outside the slots is not used as an
    // index. A header that disagrees with its slot is corrected to the slot: slot 7 with a header
    // saying 9 gets 7.
    if (effect != CurrentRegNum() && effect >= 0 && effect < kTEEffectSlots &&
        Header(effect).RegNum != effect) {
        os::printf(" ERROR file got saved with invalid regNum %d setting to %d\n", Header(effect).getRegNum(),
                   effect);
        Header(effect).RegNum = static_cast<std::uint16_t>(effect);
    }
    // The top level's triggers act before the other levels move, so those levels run on from any
    // locate or cue made here.
    processTriggers(triggers);
    if (localBefore != m_TEMasterLocalTime) {
        Mark(TEMasterKeyword::EditCursorTime);
        Mark(TEMasterKeyword::EffectPositions);
    }

    // Comes after the triggers because they can set TapeMotionCmd to kTMPause. The end checks want
    // a play command, so a pause from a trigger keeps the effect from winding on.
    CueAtEffectEnd();
    InterpLevels(effect, triggers, scratch);
    // Set by InterpLevels when a level moved, or by a change of standard earlier in the field.
    if (mPositionsChanged) {
        Mark(TEMasterKeyword::EffectPositions);
        Mark(TEMasterKeyword::EditCursorTime);
        mPositionsChanged = false;
        if (!KeepsKeyframeDuration(runState(mTopLevel).getVal())) {
            updateKFDuration();
        }
    }

    // A step armed by CueAtEffectEnd is taken in this same field. For a repeat, field N reaches
    // the end and sends the rewind, and field N+1 sends the play.
    StepPlaybackRepeat();
    return runState(mTopLevel);
}

// A play that reached the effect's end, or a reverse play its start, cues the levels there and winds on; the
// effect's playback mode then arms a repeat or a bounce.
void CTEMaster::CueAtEffectEnd()
{
    const std::uint32_t topState = runState(mTopLevel).getVal();
    const std::uint8_t playback = mpCurrentEffectInfo->PlaybackMode;
    const bool atEnd =
        topState == CTLRunState::kTLStSlaveStopAtEnd || topState == CTLRunState::kTLStIndepStopAtEnd;
    const bool atStart =
        topState == CTLRunState::kTLStSlaveStopAtStart || topState == CTLRunState::kTLStIndepStopAtStart;
    // Replacing the play command makes this happen once: in the next field the top state may still
    // be at the end, but TapeMotionCmd no longer matches.
    if (atEnd && TapeMotionCmd == kTMPlay) {
        resyncEnabledLevels(CurrentRegNum(), kZeroTime, kTLResyncCue, kZeroTime);
        TapeMotionCmd = kTMFastForward;
        Mark(TEMasterKeyword::TapeMotion);
        // Arms only from idle, so a sequence under way is not restarted. At the end, a repeat
        // rewinds and plays, while a bounce goes to the end and plays in reverse.
        if (mPlaybackRepeatStep == kRepeatIdle) {
            mPlaybackRepeatStep = playback == kPlaybackRepeat   ? kRepeatRewind
                                  : playback == kPlaybackBounce ? kRepeatFastForward
                                                                : kRepeatIdle;
        }
    } else if (atStart && TapeMotionCmd == kTMReversePlay) {
        resyncEnabledLevels(CurrentRegNum(), kZeroTime, kTLResyncCue, kZeroTime);
        TapeMotionCmd = kTMRewind;
        Mark(TEMasterKeyword::TapeMotion);
        // The mirror of the case above: at the start, a repeat winds to the end and plays in
        // reverse again, while a bounce rewinds and plays forward.
        if (mPlaybackRepeatStep == kRepeatIdle) {
            mPlaybackRepeatStep = playback == kPlaybackRepeat   ? kRepeatFastForward
                                  : playback == kPlaybackBounce ? kRepeatRewind
                                                                : kRepeatIdle;
        }
    }
}

// Each enabled level follows the master's time, and the first that moved writes the history of positions; a
// disabled level runs on by itself and updates the history of its own effect.
void CTEMaster::InterpLevels(std::int16_t effect, CTriggerQueue& triggers, CTLTime& scratch)
{
    bool historyWritten = false;
    for (int level = TEChan1; level <= Global4; ++level) {
        const auto index = static_cast<std::size_t>(level);
        const auto which = static_cast<eTimelineLevels>(level);
        const std::size_t channel = static_cast<std::size_t>(CTLConvert::convertLevelToChannel(which));
        const CTLTime& duration = mChannelEffectDuration[channel];
        bool changed = false;
        CTLTime position = m_TEMasterLocalTime;
        if (isLevelEnabled(which)) {
            RunState(level) = Level(level)->interp(m_TEMasterLocalTime, triggers, scratch, changed, 0);
            Level(level)->readPosition(effect, position, scratch);
            m_EffectPositions[index] = position.get();
            if (changed) {
                // The level's own position wins over the master's time. Levels later in this loop
                // then follow the adopted time, while earlier ones have already run on the old
                // one.
                if (position != m_TEMasterLocalTime) {
                    m_TEMasterLocalTime = position;
                    m_EffectPositions[static_cast<std::size_t>(mTopLevel)] = position.get();
                }
                // A level without a duration does not use up the flag, so a later level that moved
                // can still write slot 0.
                if (!historyWritten && duration > CTLTime(0)) {
                    mpOper->mEffectPosHist[0] = ScaledPosition(position, duration);
                    historyWritten = true;
                }
            }
            // Drained after each enabled level so that a cue or locate reaches the later levels
            // before they move. Triggers queued by a disabled level wait for the next drain, at
            // the latest in the next field that interp runs.
            processTriggers(triggers);
        } else {
            // Skipping the rest also leaves the level's entry in m_EffectPositions as it was.
            if (LeftAloneWhenDisabled(runState(level).getVal())) {
                continue;
            }
            RunState(level) = Level(level)->interp(m_TEMasterLocalTime, triggers, scratch, changed, 0);
            // A separate copy, because this level may be on another effect. The number read back
            // serves the history search and does not disturb the one the following levels use.
            std::int16_t levelEffect = effect;
            Level(level)->readPosition(levelEffect, position, scratch);
            m_EffectPositions[index] = position.get();
            if (changed && duration > CTLTime(0)) {
                // Slot 0 belongs to the enabled levels above. The search does not stop at a match,
                // so an effect listed twice has both entries updated.
                for (std::size_t slot = 1; slot < mpOper->mEffectNumHist.size(); ++slot) {
                    if (mpOper->mEffectNumHist[slot] == levelEffect) {
                        mpOper->mEffectPosHist[slot] = ScaledPosition(position, duration);
                    }
                }
            }
        }
        if (changed) {
            mPositionsChanged = true;
        }
    }
}

void CTEMaster::CancelPlaybackRepeat()
{
    // Drops only the steps still to come; a motion already sent is not taken back.
    mPlaybackRepeatStep = kRepeatIdle;
}

// One step of a repeat or a bounce a field.
void CTEMaster::StepPlaybackRepeat()
{
    // Each first step arms its partner for the next field, and the partner returns to idle. Idle
    // is what lets CueAtEffectEnd arm the sequence again at the next end, which keeps a repeat
    // going.
    switch (mPlaybackRepeatStep) {
    case kRepeatRewind:
        sendTapeMotionToEffect(kTMRewind, 1.0F, nullptr);
        mPlaybackRepeatStep = kRepeatPlay;
        break;
    case kRepeatPlay:
        sendTapeMotionToEffect(kTMPlay, 1.0F, nullptr);
        mPlaybackRepeatStep = kRepeatIdle;
        break;
    case kRepeatFastForward:
        sendTapeMotionToEffect(kTMFastForward, 1.0F, nullptr);
        mPlaybackRepeatStep = kRepeatReversePlay;
        break;
    case kRepeatReversePlay:
        sendTapeMotionToEffect(kTMReversePlay, 1.0F, nullptr);
        mPlaybackRepeatStep = kRepeatIdle;
        break;
    default:
        break;
    }
}

void CTEMaster::processTriggers(CTriggerQueue& triggers)
{
    while (!triggers.empty()) {
        // Copied before the pop, which destroys the queued element. Popping at once also means
        // that each continue below moves on to the next trigger.
        const CTriggerData trigger = triggers.front();
        triggers.pop();
        const int target = trigger.getTarget();
        const int effect = trigger.getEffectNum();
        // A trigger from an effect file may name a level or effect that does not exist: it would index past
        // the levels, so it is reported and dropped.
        if (trigger.getTriggerTime() < CTLTime(0) || target >= kTimelineLevelCount ||
            effect >= kTEUserEffects) {
            SYSTEM_ERROR("CTEMaster::processTriggers called with invalid trigger");
            continue;
        }
        const auto action = static_cast<std::uint32_t>(trigger.getAction());
        // Needs no action, and is taken out here so that it is not reported as unknown.
        if (action == kTriggerActionEffectStart) {
            continue;
        }
        if (action != kTriggerActionMarker && action != kTriggerActionKeyframeStop) {
            os::printf(" Unknown trigger action %u\n", action);
            continue;
        }
        // A trigger of the current effect pauses the whole timeline. With target 3, the enabled
        // levels below 3 are located at the master's time and those from 4 up are cued at zero;
        // level 3 itself is left as it is.
        if (effect == CurrentRegNum()) {
            for (int level = TEMaster; level < target; ++level) {
                if (isLevelEnabled(static_cast<eTimelineLevels>(level))) {
                    CTLTime at = m_TEMasterLocalTime;
                    CTLTime zero = kZeroTime;
                    RunState(level) =
                        Level(level)->resync(static_cast<std::int16_t>(effect), at, kTLResyncLocate, zero);
                }
            }
            for (int level = target + 1; level < kTimelineLevelCount; ++level) {
                if (isLevelEnabled(static_cast<eTimelineLevels>(level))) {
                    CTLTime zero = kZeroTime;
                    CTLTime out = kZeroTime;
                    RunState(level) =
                        Level(level)->resync(static_cast<std::int16_t>(effect), zero, kTLResyncCue, out);
                }
            }
            TapeMotionCmd = kTMPause;
            Mark(TEMasterKeyword::TapeMotion);
            continue;
        }
        ASSERT_TEXT(target != TEMaster, "trigLevel == level");
        // The trigger belongs to an effect other than the current one, so the master level is left
        // out and only levels showing that effect are stopped or cued.
        for (int level = TEChan1; level < kTimelineLevelCount; ++level) {
            if (level == target) {
                continue;
            }
            const auto channel = static_cast<std::size_t>(
                CTLConvert::convertLevelToChannel(static_cast<eTimelineLevels>(level)));
            // Channel levels and global levels keep their current effect in separate tables, both
            // indexed by channel.
            const std::uint8_t shown = level <= TEChan4 ? mEditingStateInfo.CurrentEffectNums[channel]
                                                        : mCurrentGlobalEffectNum[channel];
            if (shown != effect) {
                continue;
            }
            RunState(level) =
                Level(level)->tapeMotionCmd(level < target ? kTMStop : kTMCue, 0, 1.0F, nullptr);
        }
    }
}

void CTEMaster::processChannelPriorities()
{
    for (unsigned channel = 0; channel < kChannels; ++channel) {
        CTEChannelVidObj* object = mpChannels[channel];
        // A missing channel keeps its earlier priority, depth and tally, and still takes a place
        // in the order below.
        if (object == nullptr) {
            continue;
        }
        float depth = 0;
        // Limited while still 16 bits wide: 256 becomes 3, whereas narrowing it first would give 0
        // and put the channel at the front.
        mChannelPriority[channel] = static_cast<std::uint8_t>(
            std::min<std::uint16_t>(object->getPriorityAndZDepth(depth), kHighestPriority));
        mChannelDepth[channel] = depth;
        const bool visible = object->isVisible();
        // Must come before the next line, which overwrites the visibility of the last field.
        mTallyStatus.changed[channel] = visible != mTallyStatus.visible[channel];
        mTallyStatus.visible[channel] = visible;
    }

    const CChannelList before = mChannelOrder;
    // Starts from an empty list because kNone marks the channels that the rounds below have yet to
    // place.
    mChannelOrder = CChannelList{};
    for (std::uint8_t order = 0; order < kChannels; ++order) {
        int chosen = -1;
        // Starting values that give way to real channels: the priorities stored above are at most
        // 3, well under 0x7F.
        int bestPriority = 0x7F;
        float bestDepth = -1000000.0F;
        for (unsigned channel = 0; channel < kChannels; ++channel) {
            if (mChannelOrder.GetSingleChannel(channel) != CChannelList::kNone) {
                continue;
            }
            const int priority = mChannelPriority[channel];
            const float depth = mChannelDepth[channel];
            // The smaller priority wins, then the greater depth, and on a full tie the later
            // channel. With priorities 2, 1, 1, 2 and depths 0, 5, 9, 0, the channels are placed
            // in the order 2, 1, 3, 0, counted from 0.
            if (priority < bestPriority || (priority == bestPriority && !(depth < bestDepth))) {
                chosen = static_cast<int>(channel);
                bestPriority = priority;
                bestDepth = depth;
            }
        }
        if (chosen >= 0) {
            mChannelOrder.SetSingleChannel(static_cast<unsigned>(chosen), order);
        }
    }

    bool orderChanged = false;
    for (unsigned channel = 0; channel < kChannels; ++channel) {
        orderChanged =
            orderChanged || mChannelOrder.GetSingleChannel(channel) != before.GetSingleChannel(channel);
    }
    // The order is worked out even when the effect does not use priorities; the setting only
    // decides whether it is printed and sent.
    const bool usePriorities = mpCurrentEffectInfo->UsePriorities != 0;
    if (R_TestShowPriorities != 0 && usePriorities && orderChanged) {
        os::printf("Channel, ChanPriority, final priority, and depth:\n");
        for (unsigned channel = 0; channel < kChannels; ++channel) {
            os::printf("Chan%u %d %d %g\n", channel + 1, mChannelPriority[channel],
                       mChannelOrder.GetSingleChannel(channel), static_cast<double>(mChannelDepth[channel]));
        }
    }
    if (mpTransiPP == nullptr) {
        return;
    }
    if (usePriorities && orderChanged) {
        mpTransiPP->SetChannelPriority(&mChannelOrder);
    }
    // Independent of UsePriorities. One changed channel is enough to send the status of all
    // channels.
    if (std::ranges::any_of(mTallyStatus.changed, [](bool changed) { return changed; })) {
        mpTransiPP->TallyStatus(&mTallyStatus);
    }
}

void CTEMaster::updateProjections(std::uint8_t effect)
{
    // Has to come first: the duration is then read from the master level that this call has just
    // written.
    WriteProjection(effect);
    rereadEffectDuration(effect);
}

void CTEMaster::WriteProjection(std::uint8_t effect)
{
    // The master level takes no edit while it plays or steps: it would refuse this one and leave its run
    // broken, the effect standing while the panels hear that it runs. The effect stops where it stands first,
    // as a stop does, and the panels hear that.
    if (RunState(mTopLevel).getVal() > CTLRunState::kTLStIndepStopAfterEnd) {
        sendTapeMotionToEffect(kTMStop, 1.0F, nullptr);
    }
    WriteProjectionOf(effect);
}

void CTEMaster::WriteProjectionOf(std::uint8_t effect)
{
    // A local queue, apart from mTriggerQueue, so the collected elements are not acted on as
    // triggers. Disabled levels add nothing to it, and the master receives the whole set in one
    // call.
    CTriggerQueue projection;
    for (int level = TEChan1; level <= Global4; ++level) {
        if (isLevelEnabled(static_cast<eTimelineLevels>(level))) {
            Level(level)->readProjectionElements(projection, effect);
        }
    }
    Level(TEMaster)->writeProjectionElements(projection, effect);
}

void CTEMaster::rereadEffectDuration(std::uint8_t effect)
{
    CTLTime start;
    CTLTime end;
    Level(TEMaster)->readEndTimes(effect, start, end, true);
    // The length, not the end time: a start of 30 and an end of 90 give 60. It is narrowed to
    // float before the comparison so that it matches the stored type and an unchanged length is
    // not marked.
    const auto duration = static_cast<float>(end.get() - start.get());
    if (duration != mEditingStateInfo.mCurrentEffectDuration) {
        mEditingStateInfo.mCurrentEffectDuration = duration;
        Mark(TEMasterKeyword::EffectDuration);
    }
    // Runs even when the length is unchanged, so a level enabled since the last call also gets its
    // end trigger and duration.
    for (int level = TEChan1; level <= Global4; ++level) {
        const auto which = static_cast<eTimelineLevels>(level);
        if (!isLevelEnabled(which)) {
            continue;
        }
        // Placed at the end time itself, so with a start of 30 and an end of 90 it sits at 90
        // while the stored duration is 60.
        CTriggerData trigger(end.get(), static_cast<std::uint16_t>(level), kTriggerActionTimelineEffEnd_Slave,
                             effect);
        Level(level)->insertTrigger(trigger, effect, 15);
        // InterpLevels scales the position history by this value and writes no history while it is
        // zero.
        mChannelEffectDuration[static_cast<std::size_t>(CTLConvert::convertLevelToChannel(which))] =
            static_cast<double>(mEditingStateInfo.mCurrentEffectDuration);
    }
}

void CTEMaster::stopToEdit()
{
    // A locked effect is left running exactly as it was, and the refusal is reported only when
    // master debugging is on.
    if (CurrentLocked()) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("ERROR: stopToEdit called and effect is locked\n");
        }
        return;
    }
    RunState(mTopLevel) = TopLevel()->tapeMotionCmd(kTMStop, 0, 1.0F, nullptr);
    // As with a change of standard, a step left pending would set the effect moving again after
    // the stop.
    mPlaybackRepeatStep = kRepeatIdle;
    for (int level = TEChan1; level <= Global4; ++level) {
        CTLTime zero = kZeroTime;
        CTLTime out = kZeroTime;
        RunState(level) = Level(level)->resync(CurrentRegNum(), zero, kTLResyncStop, out);
    }
    mEditingStateInfo.EditMode = 1;
    // Neither of the play commands CueAtEffectEnd looks for, so a top level standing at the start
    // or end is not wound on while editing.
    TapeMotionCmd = kTMGoToTimecode;
    Mark(TEMasterKeyword::TapeMotion);
    Mark(TEMasterKeyword::EditMode);
    Mark(TEMasterKeyword::GetEffectInfo);
}

void CTEMaster::showSyncVals()
{
    // Starts at 0 rather than TEChan1, so the master level is printed too.
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        os::printf("\tlevel: %d", level);
        Level(level)->showSyncVals();
    }
    os::printf("\n");
}

}  // namespace mixer
