// The master's tape-style run control: transport commands for the whole effect or for the channels that play
// one effect, and the resynchronisation of the levels to a master time.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"

#include <cmath>

namespace mixer {
namespace {

// Moves the master and its levels through time, by transport commands or by a resynchronisation to
// a given time. executeTapeMotionCmd picks the operation for a motion number; the operation takes
// the timeline lock and, by its level, sends the command to the whole effect or to the channels
// that share one effect. For the whole effect the top level moves first, its position is read
// back, and the enabled levels are resynchronised to that. The two master times, the run states
// and the effect number of each channel are shared with the keyword handlers, and
// mPositionsChanged is raised after a move.
constexpr std::uint32_t kDebugMaster = 0x10;
// The transport traces need the master's debug bit and a debug level of at least 5.
constexpr unsigned kTransportTraceLevel = 5;

// Given to the enabled levels as the last argument of their resync, with the 60 Hz flag already
// set.
const CTLTime kZeroTime = [] {
    CTLTime zero(0);
    zero.setIs60Hz(true);
    return zero;
}();

// One row of the table that sendTapeMotionToEffect searches by command. The shown motion can
// differ from the command: a stop gives the levels kTLResyncStop and leaves kTMPause as the motion
// that the panels see.
struct MotionResync
{
    eTETapeMotion command;
    eTLResyncAction action;
    std::uint8_t tapeMotion;
};

// How the enabled levels follow a command to the whole effect, and what the master shows after it.
constexpr MotionResync kMotionResyncs[] = {
    {kTMStop, kTLResyncStop, kTMPause},
    {kTMPlay, kTLResyncPlay, kTMPlay},
    {kTMReversePlay, kTLResyncReverse, kTMReversePlay},
    {kTMFastForward, kTLResyncLocate, kTMFastForward},
    {kTMRewind, kTLResyncRecallSnapshot, kTMRewind},
    {kTMShuttle, kTLResyncPlay, kTMShuttle},
    {kTMJog, kTLResyncLocate, kTMJog},
    {kTMVariable, kTLResyncPlay, kTMVariable},
    {kTMPause, kTLResyncStop, kTMPause},
    {kTMGoToTimecode, kTLResyncLocate, kTMGoToTimecode},
};

}  // namespace

// One transport operation: the whole effect from the top level, the effect of a channel from levels 1 to 4.
#define TE_TRANSPORT(name, command, trace)                                                                   \
    void CTEMaster::name(eTimelineLevels level)                                                              \
    {                                                                                                        \
        const TimelineLock lock(*this);                                                                      \
        if (trace != nullptr && Debugs(kDebugMaster) && GetDebugLevel() >= kTransportTraceLevel) {           \
            DebugPrint("%s", static_cast<const char*>(trace));                                               \
        }                                                                                                    \
        if (level == mTopLevel) {                                                                            \
            sendTapeMotionToEffect(command, 1.0F, nullptr);                                                  \
        } else if (level >= TEChan1 && level <= TEChan4) {                                                   \
            sendTapeMotionToChannels(level, command, 1.0F, nullptr);                                         \
        }                                                                                                    \
    }

// These five run at speed 1.0 with no timecode. A level that is neither the top level nor one of
// channels 1 to 4 does nothing. run passes a null trace, so it leaves no line in the debug output
// here.
TE_TRANSPORT(stop, kTMStop, "CTEMaster::stop\n")
TE_TRANSPORT(run, kTMPlay, static_cast<const char*>(nullptr))
TE_TRANSPORT(reversePlay, kTMReversePlay, "CTEMaster::reversePlay\n")
TE_TRANSPORT(fastForward, kTMFastForward, "CTEMaster::fastForward\n")
TE_TRANSPORT(rewind, kTMRewind, "CTEMaster::rewind\n")
#undef TE_TRANSPORT

#define TE_SPEED_TRANSPORT(name, command, format)                                                            \
    void CTEMaster::name(eTimelineLevels level, float speed)                                                 \
    {                                                                                                        \
        const TimelineLock lock(*this);                                                                      \
        if (Debugs(kDebugMaster) && GetDebugLevel() >= kTransportTraceLevel) {                               \
            DebugPrint(format, level, static_cast<double>(speed));                                           \
        }                                                                                                    \
        if (level == mTopLevel) {                                                                            \
            sendTapeMotionToEffect(command, speed, nullptr);                                                 \
        } else if (level >= TEChan1 && level <= TEChan4) {                                                   \
            sendTapeMotionToChannels(level, command, speed, nullptr);                                        \
        }                                                                                                    \
    }

TE_SPEED_TRANSPORT(shuttle, kTMShuttle, "CTEMaster::shuttle  level=%d, speed=%f")
TE_SPEED_TRANSPORT(jog, kTMJog, "CTEMaster::jog  level=%d, speed=%f")
TE_SPEED_TRANSPORT(variable, kTMVariable, "CTEMaster::variable  level=%d, speed=%f")
#undef TE_SPEED_TRANSPORT

void CTEMaster::gotoTimeCode(eTimelineLevels level, const TBinaryTime* timecode)
{
    const TimelineLock lock(*this);
    // The copy serves the traces alone, so that a null pointer can be printed as a default time.
    // The pointer itself goes on to the levels, null or not.
    const TBinaryTime time = timecode != nullptr ? *timecode : TBinaryTime{};
    if (Debugs(kDebugMaster) && GetDebugLevel() >= kTransportTraceLevel) {
        DebugPrint("CTEMaster::gotoTimeCode  level=%d, timecode=%x, %x, %x, %x", level, time.hours,
                   time.minutes, time.seconds, time.fields);
    }
    // Goes to the console on each call, whatever the debug settings are.
    os::printf("CTEMaster::gotoTimeCode  level=%d, timecode=%x, %x, %x, %x\n", level, time.hours,
               time.minutes, time.seconds, time.fields);
    if (level == mTopLevel) {
        sendTapeMotionToEffect(kTMGoToTimecode, 0.0F, timecode);
    } else if (level >= TEChan1 && level <= TEChan4) {
        sendTapeMotionToChannels(level, kTMGoToTimecode, 0.0F, timecode);
    }
}

void CTEMaster::sendTapeMotionToEffect(eTETapeMotion command, float speed, const TBinaryTime* timecode)
{
    if (Debugs(kDebugMaster)) {
        DebugPrint("\n sendTapeMotionToEffect TMC = %x", command);
    }
    // The last command to the whole effect wins: a repeat or a bounce that still had a step to take at the
    // effect's end would run it again over a stop. The repeat arms its next step after this call.
    CancelPlaybackRepeat();
    // The top level takes the command first and its new run state is kept. What follows reads its
    // position after the command, so the order cannot be turned round.
    RunState(mTopLevel) = TopLevel()->tapeMotionCmd(command, 0, speed, timecode);
    std::int16_t effect = CurrentRegNum();
    // Refreshes both master times from the top level, and the effect number with them. The enabled
    // levels are sent to the local time read here, which keeps them in step with the master.
    TopLevel()->readPosition(effect, m_TEMasterExtTime, m_TEMasterLocalTime);
    // A rewind should have brought the master to 0. Another time is only reported on the console,
    // and the levels still follow the position that was read.
    if (command == kTMRewind && m_TEMasterExtTime != CTLTime(0)) {
        os::printf("CTEMaster::rewind readPosition returned and wrong m_TEMasterExtTime==%g\n",
                   m_TEMasterExtTime.get());
    }
    // Compares the number that came back from the top level with the master's own. A difference is
    // reported, and the levels are then resynchronised by the top level's number.
    if (effect != CurrentRegNum()) {
        os::printf(
            "ERROR: CTEMaster::sendTapeMotionToEffect(%d) with currentEffNum==%d and top level effNum==%d\n",
            command, CurrentRegNum(), effect);
    }
    for (const MotionResync& row : kMotionResyncs) {
        // A command without a row, such as kTMCue, would leave the enabled levels and the shown
        // motion as they are. executeTapeMotionCmd turns a cue into a stop before it gets here.
        if (row.command == command) {
            resyncEnabledLevels(effect, m_TEMasterLocalTime, row.action, kZeroTime);
            TapeMotionCmd = row.tapeMotion;
            break;
        }
    }
    Mark(TEMasterKeyword::TapeMotion);
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
}

void CTEMaster::sendTapeMotionToChannels(eTimelineLevels level, eTETapeMotion command, float speed,
                                         const TBinaryTime* timecode)
{
    // The channel serves as an array index below, so the level must be one of channels 1 to 4,
    // which the transport operations test before they call.
    const int own = CTLConvert::convertLevelToChannel(level);
    const std::uint8_t effect = mEditingStateInfo.CurrentEffectNums[static_cast<std::size_t>(own)];
    // A channel that plays the master's current effect cannot move apart from it: the command
    // becomes one for the whole effect, with the top level and the shown motion included.
    if (effect == CurrentRegNum()) {
        sendTapeMotionToEffect(command, speed, timecode);
        return;
    }
    if (Debugs(kDebugMaster)) {
        DebugPrint("\nsendTapeMotionToChannels TMC = %x", command);
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        // Channels that play no effect have none in common: each one's transport moves itself alone.
        const bool together = effect < kTEUserEffects || channel == own;
        // Take channel effects 5, 5, 7 and 103 with the master on 7. A command to the first
        // channel moves the first two, which share effect 5. A command to the fourth moves that
        // one alone, since 103 is not below 100.
        if (mEditingStateInfo.CurrentEffectNums[index] != effect || !together) {
            continue;
        }
        const auto channelLevel = static_cast<eTimelineLevels>(TEChan1 + channel);
        RunState(channelLevel) = Level(channelLevel)->tapeMotionCmd(command, 0, speed, timecode);
        // The global level goes along only if it plays the same effect as its channel; otherwise
        // it keeps its own run.
        if (mCurrentGlobalEffectNum[index] == effect) {
            const auto global = static_cast<eTimelineLevels>(Global1 + channel);
            RunState(global) = Level(global)->tapeMotionCmd(command, 0, speed, timecode);
        }
    }
    // Only the positions are reported as changed. The shown motion and the cursor time belong to
    // the whole effect, which has not moved here.
    mPositionsChanged = true;
}

// The counterpart of ResyncToCursor: it locates with kTLResyncLocateIndep from the external time,
// where that one locates with kTLResyncLocateLocal. It neither takes the lock nor tests for an
// empty effect; KwControlRun does both before the call.
void CTEMaster::goToMasterExtTime()
{
    const std::uint8_t effect = CurrentRegNum();
    TopLevel()->resync(effect, m_TEMasterExtTime, kTLResyncLocateIndep, m_TEMasterLocalTime);
    resyncEnabledLevels(effect, m_TEMasterLocalTime, kTLResyncLocate, kZeroTime);
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
}

void CTEMaster::resyncTopLevel(std::int16_t effect, CTLTime time, eTLResyncAction action, CTLTime outTime)
{
    // A request for an effect that is not the master's current one is dropped. Both times are
    // passed by value, so the caller's own times stay as they were.
    if (effect == CurrentRegNum()) {
        Level(TEMaster)->resync(effect, time, action, outTime);
    }
}

void CTEMaster::resyncEnabledLevels(std::int16_t effect, CTLTime time, eTLResyncAction action, CTLTime time2)
{
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        const auto level = static_cast<eTimelineLevels>(TEChan1 + channel);
        // A level must both name this effect and be enabled. A channel that plays another effect,
        // or is switched off, keeps its place and its run state.
        if (mEditingStateInfo.CurrentEffectNums[index] != effect || !isLevelEnabled(level)) {
            continue;
        }
        // Each level starts from a fresh copy of the time, and the copy is renewed for the global
        // level below, so that what one resync does to it cannot shift the next level.
        CTLTime at = time;
        RunState(level) = Level(level)->resync(effect, at, action, time2);
        const auto global = static_cast<eTimelineLevels>(Global1 + channel);
        // Reached only when the channel itself was resynchronised, so a global level never moves
        // here without its channel.
        if (mCurrentGlobalEffectNum[index] == effect && isLevelEnabled(global)) {
            at = time;
            RunState(global) = Level(global)->resync(effect, at, action, time2);
        }
    }
}

void CTEMaster::resyncToOperationalState()
{
    // The stored place is a part of the length of the effect as it was just loaded. The master knows no
    // length after a start, and after a load it knows the one of the effect that the load replaced.
    CTLTime start;
    CTLTime end;
    // Start and end are read from the top level's effect and not from the duration kept in the
    // edit state, which KwControlRun uses for the same sum.
    Level(TEMaster)->readEndTimes(mpOper->mEffectNumber, start, end, true);
    const auto duration = static_cast<float>(end.get() - start.get());
    // A stored 8192 in an effect 400 long gives 8192 * 400 / 32767, about 100. A length of 0 gives
    // 0, the start.
    const float position =
        static_cast<float>(mpOper->mEffectPosHist[0]) * duration / TTEMasterOper::kFullPosition;
    // A time below zero is taken as the start. This is written before the recall, so that the
    // recall works with the stored place and not with the time of the effect before.
    m_TEMasterExtTime = CTLTime(position) < CTLTime(0) ? 0.0 : static_cast<double>(position);
    recallKeyframe(mpOper->mEffectNumber);
    // Only reported: the resynchronisation below goes on with whatever CurrentRegNum gives after
    // the recall.
    if (mpCurrentEffectInfo->getRegNum() != mpOper->mEffectNumber) {
        os::printf(
            "ERROR: CTEMaster::resyncToOperationalState() with mpCurrentEffectInfo->getRegNum()==%d and "
            "mpOper->mEffectNumber==%d\n",
            mpCurrentEffectInfo->getRegNum(), mpOper->mEffectNumber);
    }
    const std::uint8_t effect = CurrentRegNum();
    // An empty effect leaves the levels where they are, but the cursor time is still marked below,
    // so the panels hear of the time set above.
    if (!isEffectEmpty(effect)) {
        TopLevel()->resync(effect, m_TEMasterExtTime, kTLResyncLocateLocal, m_TEMasterLocalTime);
        resyncEnabledLevels(effect, m_TEMasterLocalTime, kTLResyncLocate, kZeroTime);
    } else {
        os::printf(" resyncToOPer..with effectEmpty \n");
    }
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
}

const CTLRunState& CTEMaster::executeTapeMotionCmd(std::uint8_t motion, eTimelineLevels level, float speed,
                                                   const TBinaryTime* timecode)
{
    if (Debugs(kDebugMaster)) {
        DebugPrint("CTEMaster::executeTapeMotionCmd level %d, cmd %d\n", level, motion);
    }
    // A refused command moves nothing: the caller is told the run state of the whole effect.
    if (level < TEMaster || level > TEChan4) {
        // The range covers the whole effect and channels 1 to 4; a global level cannot be
        // commanded on its own through this method.
        SYSTEM_ERROR("TEMaster: VTR command with invalid level > chan4");
        return runState(TEMaster);
    }
    switch (motion) {
    case kTMStop:
    case kTMCue:
    // Cue and pause have no operation of their own: both are carried out as a stop, after which a
    // command to the whole effect shows kTMPause.
    case kTMPause:
        stop(level);
        break;
    case kTMPlay:
        run(level);
        break;
    case kTMReversePlay:
        reversePlay(level);
        break;
    case kTMFastForward:
        fastForward(level);
        break;
    case kTMRewind:
        rewind(level);
        break;
    case kTMShuttle:
        // The speed counts only for shuttle, jog and variable, and the timecode only for
        // kTMGoToTimecode; the other motions ignore both.
        shuttle(level, speed);
        break;
    case kTMJog:
        jog(level, speed);
        break;
    case kTMVariable:
        variable(level, speed);
        break;
    case kTMGoToTimecode:
        gotoTimeCode(level, timecode);
        break;
    // An unknown motion moves nothing and is traced only under the debug bit. The caller still
    // gets the run state of the level it named.
    default:
        if (Debugs(kDebugMaster)) {
            DebugPrint("ERROR CTEMaster::executeTapeMotionCmd case %d not supported", motion);
        }
        break;
    }
    return runState(level);
}

}  // namespace mixer
