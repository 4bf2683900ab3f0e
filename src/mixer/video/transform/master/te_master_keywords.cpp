// The master's keyword table and the handlers of transport, store and recall, and the edit state; the
// keyframe handlers are beside it.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

using Kw = TEMasterKeyword;

// Carries out the keyword messages of a bank's transform master: transport, store and recall, and
// the edit state. The table pairs keywords with handlers; a typical handler reads its argument
// with a ByteReader, bounds it through m_pActuate, acts, marks the keywords to feed back and then
// answers a check or a feedback. The handlers share the operational record behind mpOper,
// mEditingStateInfo and the master's external and local times. A change of effect follows a fixed
// order: LeaveEditFor and saveEffectNumHistory run while mpOper still holds the old number, and
// only then is the new number written and recalled or stored.
constexpr std::uint32_t kDebugMaster = 0x10;
constexpr std::uint8_t kLastLevelArgument = 3;
constexpr std::uint8_t kLastTapeMotion = 32;
constexpr std::uint16_t kLastGangMask = 31;
constexpr std::uint16_t kLastMask = 255;
constexpr std::uint8_t kLastVelquorMode = 3;
constexpr Range kStep{-2048, 2047};
constexpr std::uint16_t kChannelBits = 0x000F;

// Built by a lambda because the 60 Hz flag needs a call of its own, which a const object could not
// take after its construction.
const CTLTime kZeroTime = [] {
    CTLTime zero(0);
    zero.setIs60Hz(true);
    return zero;
}();

// The line counts the low 8 bits of a keyframe number. A number beyond the last keyframe stops on the last
// one, as a step past the last keyframe does, where the line alone would send the cursor to the start.
std::uint16_t LastKeyframeAtMost(const CTimelinesVidObj& line, std::uint8_t bank, std::uint16_t number)
{
    // With 10 keyframes, number 300 counts as 300 & 0xFF = 44 and comes back as 10. Number 256
    // counts as 0 and stays 0, since the minimum is taken after the mask.
    constexpr std::size_t kCountedBits = 0xFF;
    const std::size_t counted = number & kCountedBits;
    return static_cast<std::uint16_t>(std::min(counted, line.getKeyframeCount(bank)));
}

}  // namespace

// Gates the set path of KwVelquorMode: with a value other than 1 a set is read and dropped, while
// checks and answers go on as before.
int EnableVelquor = 1;

// A keyword reaches its handler through its row here, so a new handler needs a row as well as a
// definition. constinit makes the compiler prove that the table needs no code at start-up, so it
// is complete before the constructors of other globals run. Only RecallRegister and AutoRun are
// Operational, and both keep their value in the record behind mpOper.
constinit const KeywordTable<CTEMaster> CTEMaster::mMasterKWFuncList{
    {Kw::Null, Setting::None, &CTEMaster::KwNull},
    {Kw::RecallRegister, Setting::Operational, &CTEMaster::KwRecallRegister},
    {Kw::Run, Setting::None, &CTEMaster::KwRun},
    {Kw::Stop, Setting::None, &CTEMaster::KwStop},
    {Kw::ControlRun, Setting::None, &CTEMaster::KwControlRun},
    {Kw::Reverse, Setting::None, &CTEMaster::KwReverse},
    {Kw::Rewind, Setting::None, &CTEMaster::KwRewind},
    {Kw::FastForward, Setting::None, &CTEMaster::KwFastForward},
    {Kw::AutoRun, Setting::Operational, &CTEMaster::KwAutoRun},
    {Kw::Store, Setting::None, &CTEMaster::KwStore},
    {Kw::Save, Setting::None, &CTEMaster::KwSave},
    {Kw::StartUpLoad, Setting::None, &CTEMaster::KwStartUpLoad},
    {Kw::Load, Setting::None, &CTEMaster::KwLoad},
    {Kw::RestoreToDefault, Setting::None, &CTEMaster::KwRestoreToDefault},
    {Kw::DeleteEffect, Setting::None, &CTEMaster::KwDeleteEffect},
    {Kw::InsertBefore, Setting::None, &CTEMaster::KwInsertBefore},
    {Kw::InsertAfter, Setting::None, &CTEMaster::KwInsertAfter},
    {Kw::EffectDuration, Setting::None, &CTEMaster::KwEffectDuration},
    {Kw::ConstantDuration, Setting::None, &CTEMaster::KwConstantDuration},
    {Kw::StartTime, Setting::None, &CTEMaster::KwStartTime},
    {Kw::Modify, Setting::None, &CTEMaster::KwModify},
    {Kw::DeleteKeyframe, Setting::None, &CTEMaster::KwDeleteKeyframe},
    {Kw::EffectCutCopyPasteSwap, Setting::None, &CTEMaster::KwEffectCutCopyPasteSwap},
    {Kw::KeyframeCutCopyPaste, Setting::None, &CTEMaster::KwKeyframeCutCopyPaste},
    {Kw::KeyframeDuration, Setting::None, &CTEMaster::KwKeyframeDuration},
    {Kw::SetPause, Setting::None, &CTEMaster::KwSetPause},
    {Kw::InsertUserWait, Setting::None, &CTEMaster::KwInsertUserWait},
    {Kw::EditMode, Setting::None, &CTEMaster::KwEditMode},
    {Kw::GangEditMask, Setting::None, &CTEMaster::KwGangEditMask},
    {Kw::Enable, Setting::None, &CTEMaster::KwEnable},
    {Kw::Delegate, Setting::None, &CTEMaster::KwDelegate},
    {Kw::Lock, Setting::None, &CTEMaster::KwLock},
    {Kw::UsePriorities, Setting::None, &CTEMaster::KwUsePriorities},
    {Kw::PlaybackMode, Setting::None, &CTEMaster::KwPlaybackMode},
    {Kw::GetEnableByEffNum, Setting::None, &CTEMaster::KwGetEnableByEffNum},
    {Kw::SavedVelquorMode, Setting::None, &CTEMaster::KwSavedVelquorMode},
    {Kw::EditCursorTime, Setting::None, &CTEMaster::KwEditCursorTime},
    {Kw::GoToKeyframe, Setting::None, &CTEMaster::KwGoToKeyframe},
    {Kw::EffectPositions, Setting::None, &CTEMaster::KwEffectPositions},
    {Kw::ChannelEffNums, Setting::None, &CTEMaster::KwChannelEffNums},
    {Kw::EffectName, Setting::None, &CTEMaster::KwEffectName},
    {Kw::GetEffectInfo, Setting::None, &CTEMaster::KwGetEffectInfo},
    {Kw::VelquorMode, Setting::None, &CTEMaster::KwVelquorMode},
    {Kw::TapeMotion, Setting::None, &CTEMaster::KwTapeMotion},
};

void CTEMaster::SetFeedbacksForKeywordType(Setting type)
{
    // The setting type is compared by its character value. A type other than '<' leaves the
    // feedback bits of the master and of the timelines object as they are.
    if (static_cast<char>(type) != '<') {
        return;
    }
    SetFeedbackBits(
        {Kw::EffectDuration, Kw::EditMode, Kw::GangEditMask, Kw::Enable, Kw::Delegate, Kw::ChannelEffNums});
    // The timelines object can be absent, so its two keywords are raised only when the pointer is
    // set. KwGoToKeyframe makes the same test.
    if (mpTimelinesVidObj != nullptr) {
        mpTimelinesVidObj->SetFeedbackBits(
            {TimelinesKeyword::TimelineDataView, TimelinesKeyword::ProjectedKFLine});
    }
}

// Changes nothing and gives no check result; a set leaves only a trace, and that only under the
// master's debug bit.
void CTEMaster::KwNull(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && Debugs(kDebugMaster)) {
        DebugPrint("\n CTEMaster::KwNull called");
    }
}

// ---- transport

void CTEMaster::TransportKeyword(CVideoObjectMsg& msg, void (CTEMaster::*operation)(eTimelineLevels),
                                 int result)
{
    if (msg.IsSet()) {
        // The start value 5 lies outside the range 0 to 3 that BIndex is given below, so it does
        // not stand for a level that the message could name.
        std::uint8_t level = 5;
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        if (reader.Ok()) {
            // The level is bounded before the cast to eTimelineLevels. The operation then decides
            // by it between the whole effect and a channel's effect, and takes the timeline lock
            // itself, which is why none is taken here.
            m_pActuate->BIndex(level, argument, msg.argumentClass, Range{0, kLastLevelArgument});
            (this->*operation)(static_cast<eTimelineLevels>(level));
        }
    }
    // A result of 0 means that the keyword gives no check result: msg.result stays as it came. Run
    // and stop pass CHK_OK, while reverse, rewind and fast forward pass 0.
    if (msg.bfd.check && result != 0) {
        msg.result = result;
    }
}

void CTEMaster::KwRun(CVideoObjectMsg& msg)
{
    TransportKeyword(msg, &CTEMaster::run, CHK_OK);
}

void CTEMaster::KwStop(CVideoObjectMsg& msg)
{
    TransportKeyword(msg, &CTEMaster::stop, CHK_OK);
}

void CTEMaster::KwReverse(CVideoObjectMsg& msg)
{
    TransportKeyword(msg, &CTEMaster::reversePlay, 0);
}

void CTEMaster::KwRewind(CVideoObjectMsg& msg)
{
    TransportKeyword(msg, &CTEMaster::rewind, 0);
}

void CTEMaster::KwFastForward(CVideoObjectMsg& msg)
{
    TransportKeyword(msg, &CTEMaster::fastForward, 0);
}

void CTEMaster::KwControlRun(CVideoObjectMsg& msg)
{
    // Acts on the drive flag and not on a set: the master is put where the stored position says.
    // The lock spans the new time and the move of the levels, so the two change together.
    if (msg.bfd.drive) {
        const TimelineLock lock(*this);
        if (!isEffectEmpty(CurrentRegNum())) {
            // The stored position is a share of the effect's duration, with 32767 for the whole of
            // it. A position of 16384 in an effect of duration 200 gives 16384 * 200 / 32767,
            // about 100. The cast to double keeps the product from being worked out in integers.
            m_TEMasterExtTime = mpOper->mEffectPosHist[0] *
                                static_cast<double>(mEditingStateInfo.mCurrentEffectDuration) /
                                TTEMasterOper::kFullPosition;
            m_TEMasterExtTime.setIs60Hz(true);
            // Works from m_TEMasterExtTime, so the time and its 60 Hz flag must be in place before
            // this call.
            goToMasterExtTime();
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CTEMaster::KwTapeMotion(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        // The delay object is asked only once the argument has been read whole. When it answers
        // false nothing moves, and the Answer below carries the motion that was already shown.
        if (reader.Ok() && mpFieldDominanceDelay->ExecuteNow(msg)) {
            m_pActuate->BIndex(TapeMotionCmd, argument, msg.argumentClass, Range{0, kLastTapeMotion});
            if (!msg.bfd.feedbackUnicast) {
                Mark(Kw::TapeMotion);
            }
            // The message carries neither a speed nor a timecode, so speed motions run at 1.0 and
            // a go-to-timecode passes a null pointer on. A number within 0 to 32 that the switch
            // in executeTapeMotionCmd does not list moves nothing.
            executeTapeMotionCmd(TapeMotionCmd, TEMaster, 1.0F, nullptr);
        }
    }
    Answer(msg, TapeMotionCmd);
}

void CTEMaster::KwAutoRun(CVideoObjectMsg& msg)
{
    // The flag is a byte of the operational record. The initialising check in KwRecallRegister
    // resets that record but puts this byte back.
    Handle(msg, Flag{mpOper->AutoRun});
}

// ---- store and recall

// The effect under edit is saved before another one takes its place, as when the edit ends: a store or a
// return to the default effect would otherwise leave its changes in memory alone, to be lost at a restart.
void CTEMaster::LeaveEditFor(std::uint8_t effect)
{
    // A recall or store of the effect already under edit goes on with the edit; only a different
    // number ends it.
    if (mEditingStateInfo.EditMode == 0 || effect == mpOper->mEffectNumber) {
        return;
    }
    mEditingStateInfo.EditMode = 0;
    // Saves under the number that mpOper still holds. A caller that wrote the new number first
    // would save the wrong effect, and the test above would find nothing to leave.
    saveToFileByEffectNum(mpOper->mEffectNumber, true);
    Mark(Kw::EditMode);
    MarkEffect(kSetGetEffectInfo, mpOper->mEffectNumber);
}

// A store, a load or a delete that a clamp had moved onto effect 99 would overwrite or remove an effect that
// nobody named.
bool CTEMaster::UserEffectArgument(EArgClass argClass, std::uint8_t argument, std::uint8_t start,
                                   std::uint8_t& effect)
{
    // An int holds the sum, so that a step below zero or past 255 is seen and not wrapped. From a
    // start of 100 the byte 0xFF is -1 and gives 99, which is accepted; the byte 1 gives 101,
    // which is refused.
    int number = 0;
    if (IsSetClass(argClass)) {
        number = argument;
    } else if (IsStepClass(argClass)) {
        number = start + static_cast<std::int8_t>(argument);
    } else {
        return false;
    }
    if (number < 0 || number >= kTEUserEffects) {
        return false;
    }
    // Written only on success: after a false return the caller's variable still has the value it
    // came with.
    effect = static_cast<std::uint8_t>(number);
    return true;
}

void CTEMaster::KwRecallRegister(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        std::uint8_t effect = kTEDefaultEffect;
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        if (reader.Ok()) {
            m_pActuate->BIndex(effect, argument, msg.argumentClass, Range{0, kTEUserEffects - 1});
            // The order matters: the edit is ended and the history is told while
            // mpOper->mEffectNumber is still the effect being left.
            LeaveEditFor(effect);
            saveEffectNumHistory(effect);
            mpOper->mEffectNumber = effect;
            // An empty slot has its levels and header cleared before the recall, so the recall
            // does not meet remains of an earlier effect there.
            if (isEffectEmpty(effect)) {
                deleteEffectLevels(effect);
                deleteEffectHdr(effect);
            }
            // Recall works with the master's time, so the time goes back to the start before the
            // call and not after it.
            m_TEMasterExtTime = 0;
            recallKeyframe(effect);
        }
    }
    if (msg.bfd.check) {
        // 100 is the idle value that a restart finds; above it nothing is recalled.
        msg.result = m_pActuate->BIndexCheck(mpOper->mEffectNumber, kTEDefaultEffect, msg.bfd.andInit,
                                             kTEDefaultEffect);
        // The number has been judged above before the whole record is reset. AutoRun is carried
        // over the reset; the effect number falls back to 100 and the history entries to 103, so
        // the Answer below reports 100.
        if (msg.bfd.andInit) {
            const std::uint8_t autoRun = mpOper->AutoRun;
            *mpOper = TTEMasterOper{};
            mpOper->AutoRun = autoRun;
        }
        // In this phase only a flag is raised: the master is not moved to the stored position
        // within this call.
        if (operationPhase == OP_CHECK_VIDEO_OBJECTS) {
            mResyncAfterLoad = true;
            if (Debugs(kDebugMaster)) {
                DebugPrint("START UP SYNC IN operPhase=%d effNum=%d\n", operationPhase,
                           mpOper->mEffectNumber);
            }
        }
    }
    Answer(msg, mpOper->mEffectNumber);
}

void CTEMaster::KwStore(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        std::uint8_t effect = kTEDefaultEffect;
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        // An argument outside 0 to 99 is dropped, not clamped; the current effect then stays and
        // the Answer below names it.
        if (reader.Ok() && UserEffectArgument(msg.argumentClass, argument, kTEDefaultEffect, effect)) {
            LeaveEditFor(effect);
            saveEffectNumHistory(effect);
            mpOper->mEffectNumber = effect;
            // The lock is tested after the effect has become current, because a locked effect is
            // still recalled; only the store itself is refused.
            if (Header(effect).Lock != 0) {
                // The locked effect becomes current as a recall makes it: the edits that follow meet its
                // lock, where they went into the effect before, to be saved nowhere. The store takes nothing,
                // and the panel that asked hears so.
                m_TEMasterExtTime = 0;
                recallKeyframe(effect);
                RefuseStoreIntoLocked(effect);
                return;
            }
            // Runs after the number has been written, so the effect stored into is already the
            // master's current one.
            store(effect);
            Mark(Kw::Store);
            Mark(Kw::GetEffectInfo);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, mpOper->mEffectNumber);
}

// Tells of the refusal twice, in the error log and in a dialog, and touches neither the effect nor
// the edit state. KwStore has made the locked effect current by the time it calls this.
void CTEMaster::RefuseStoreIntoLocked(std::uint8_t effect)
{
    ERROR_LOG("effect %d of bank %d - store refused: the effect is locked.\n", effect, bank());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store refused",
               os::format("Effect %d of bank %d was not stored: the effect is locked.", effect, bank()));
    dialog.Execute();
}

void CTEMaster::KwSave(CVideoObjectMsg& msg)
{
    // Saves the current effect whether or not it is under edit, and an edit that is open stays
    // open, unlike in LeaveEditFor.
    if (msg.IsSet()) {
        saveToFileByEffectNum(mpOper->mEffectNumber, true);
        Mark(Kw::GetEffectInfo);
    }
}

void CTEMaster::KwStartUpLoad(CVideoObjectMsg& msg)
{
    // The command task holds the video-object lock: the flash writer loads the effects, after the saves that
    // it has still to do, so that no field waits for a hundred files.
    if (msg.IsSet()) {
        // The flag goes up before the work is queued, so the writer finds it set when it gets to
        // run.
        mLoadAllDue = true;
        QueueFlashWork();
    }
}

void CTEMaster::KwLoad(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return;
    }
    std::uint8_t effect = kTEDefaultEffect;
    ByteReader reader = msg.Reader();
    const std::uint8_t argument = reader.U8();
    if (!reader.Ok() || !UserEffectArgument(msg.argumentClass, argument, kTEDefaultEffect, effect)) {
        return;
    }
    // Loading does not change which effect is current. Only when the loaded slot is the current
    // one is it recalled, to bring the new contents into play; another slot waits for its own
    // recall.
    loadFromFileByEffectNum(effect);
    if (effect == mpOper->mEffectNumber) {
        recallKeyframe(effect);
    }
}

void CTEMaster::KwRestoreToDefault(CVideoObjectMsg& msg)
{
    // One byte of argument must be there, but its value is not looked at: the target is the
    // default effect in any case.
    if (msg.IsSet() && msg.GetDataSize() >= 1) {
        LeaveEditFor(kTEDefaultEffect);
        // As any recall, from the start: the time of the effect before would be a cursor beyond an effect
        // that may have no length at all.
        m_TEMasterExtTime = 0;
        recallKeyframe(kTEDefaultEffect);
    }
}

void CTEMaster::KwDeleteEffect(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        std::uint8_t effect = 0;
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        // The class is fixed to AC_ABSOLUTE, so the byte is taken as the effect's number whatever
        // class the message has, and the start value of 0 plays no part. The byte 12 names effect
        // 12; 100 and above is refused.
        if (!reader.Ok() || !UserEffectArgument(AC_ABSOLUTE, argument, 0, effect)) {
            return;
        }
        if (Header(effect).Lock != 0) {
            if (Debugs(kDebugMaster)) {
                DebugPrint(" actuate: delete %d blocked, effect is locked.", effect);
            }
        } else if (isEffectEmpty(effect)) {
            if (Debugs(kDebugMaster)) {
                DebugPrint(" -skipped, empty");
            }
        } else {
            RemoveEffect(effect);
        }
        // Marked after a refused or skipped delete too, so a panel that had expected the slot to
        // go is shown how it stands.
        MarkEffect(kSetGetEffectInfo, effect);
        Mark(Kw::GetEffectInfo);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
}

// ---- edit state

void CTEMaster::KwEditMode(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        const std::uint8_t effect = mpOper->mEffectNumber;
        if (!reader.Ok()) {
            return;
        }
        // The number is tested against the 103 slots before it picks a header. A locked effect
        // refuses both directions of the change, and the Answer below then carries the mode as it
        // was.
        if (effect < kTEEffectSlots && Header(effect).Lock != 0) {
            if (Debugs(kDebugMaster)) {
                DebugPrint(" IGNORED because the effect is locked");
            }
        } else {
            std::uint8_t mode = 0;
            m_pActuate->Bool(mode, argument, msg.argumentClass);
            const std::uint8_t before = mEditingStateInfo.EditMode;
            mEditingStateInfo.EditMode = mode;
            Mark(Kw::EditMode);
            // Only a real change of mode has further effects. Leaving the edit brings the
            // projections up to date first and then saves; entering it sees to a default name. A
            // repeat of the same mode is just marked.
            if (before == 1 && mode == 0) {
                updateProjections(effect);
                saveToFileByEffectNum(effect, true);
                Mark(Kw::GetEffectInfo);
            } else if (before == 0 && mode == 1) {
                makeDefaultEffectName();
            }
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, mEditingStateInfo.EditMode);
}

void CTEMaster::KwGangEditMask(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint16_t argument = reader.U16();
        if (reader.Ok()) {
            // The old mask is kept so that the notification goes out only on a real change. The
            // keyword is marked either way, which also corrects a panel whose value was brought
            // into the range 0 to 31.
            const std::uint16_t before = mEditingStateInfo.GangEditMask;
            m_pActuate->WIndex(mEditingStateInfo.GangEditMask, argument, msg.argumentClass, kLastGangMask);
            if (mEditingStateInfo.GangEditMask != before) {
                notifyGangEditMaskChanged();
            }
            Mark(Kw::GangEditMask);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, mEditingStateInfo.GangEditMask);
}

void CTEMaster::KwEnable(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint16_t argument = reader.U16();
        if (reader.Ok()) {
            // Worked out on a copy: TakeEnableMask compares the wanted mask with the one in force
            // and needs that one untouched, to tell which channels join or leave.
            std::uint16_t wanted = mEditingStateInfo.EnableMask;
            m_pActuate->WIndex(wanted, argument, msg.argumentClass, kLastMask);
            TakeEnableMask(wanted);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, mEditingStateInfo.EnableMask);
}

bool CTEMaster::TakeEnableMask(std::uint16_t wanted)
{
    EditingState& edit = mEditingStateInfo;
    const std::uint16_t before = edit.EnableMask;
    // A global level plays only beside its channel.
    wanted = static_cast<std::uint16_t>((wanted & kChannelBits) | (wanted & ((wanted & kChannelBits) << 4)));
    // Compared after the global bits have been trimmed. A wanted 0x31 has become 0x11 here: the
    // global bit 0x10 stands beside channel bit 0x01, while 0x20 has no 0x02 beside it. If 0x11 is
    // already in force, nothing is stopped or marked.
    if (wanted == before) {
        return false;
    }
    // The master level takes no edit while it plays: the projection below would break its run, the effect
    // standing while the panels are told that it runs. The change stops the effect where it stands first, as
    // a stop does, and the panels hear it.
    if (RunState(mTopLevel).getVal() > CTLRunState::kTLStIndepStopAfterEnd) {
        // Must come before the mask and the effect numbers change. The stop reaches the channels
        // through resyncEnabledLevels, which passes over a channel that is disabled or names
        // another effect, so one taken out first would not be told to stop.
        stop(mTopLevel);
    }
    // ChannelsJoinOrLeave compares the old mask with the one in the edit state, so the new mask is
    // written before the call. When a channel has joined, the delegation is widened to all that is
    // enabled; otherwise the panel's choice is kept and only constrained.
    edit.EnableMask = wanted;
    if (ChannelsJoinOrLeave(before)) {
        edit.DelegateMask = edit.EnableMask;
    }
    constrainDelegateMask(edit.EnableMask);
    Mark(Kw::Enable);
    Mark(Kw::Delegate);
    // Last, because the projection relies on the effect numbers that ChannelsJoinOrLeave has just
    // written.
    updateProjections(mpOper->mEffectNumber);
    return true;
}

// A channel that leaves the enable mask plays no effect of the master's any more. One that joins it, and a
// global level that joins beside its channel, take the master's current effect: the projection that follows
// selects that effect on their levels, and the master must name for each level the effect it plays, or the
// channel's own transport would run one effect while the panels are told of another. True when a channel
// joined.
bool CTEMaster::ChannelsJoinOrLeave(std::uint16_t before)
{
    EditingState& edit = mEditingStateInfo;
    // A copy to compare with at the end: the channel numbers are marked only if one of them really
    // changed.
    const std::array<std::uint8_t, kChannels> numbers = edit.CurrentEffectNums;
    bool added = false;
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        // Each channel has a bit in the low four and its global level the bit four places higher:
        // index 2 has 0x04 and 0x40.
        const std::uint16_t bit = 1U << channel;
        const auto globalBit = static_cast<std::uint16_t>(bit << kChannels);
        // Going from 0x03 to 0x05, index 1 leaves and gets 103, index 2 joins and gets the
        // master's current effect, and index 0 keeps its number. The result is true, so the
        // delegate mask becomes 0x05.
        if ((before & bit) != 0 && (edit.EnableMask & bit) == 0) {
            edit.CurrentEffectNums[index] = kTENoEffect;
        } else if ((before & bit) == 0 && (edit.EnableMask & bit) != 0) {
            edit.CurrentEffectNums[index] = mpOper->mEffectNumber;
            added = true;
        }
        if ((before & globalBit) == 0 && (edit.EnableMask & globalBit) != 0) {
            mCurrentGlobalEffectNum[index] = mpOper->mEffectNumber;
        }
    }
    if (edit.CurrentEffectNums != numbers) {
        Mark(Kw::ChannelEffNums);
    }
    return added;
}

void CTEMaster::KwDelegate(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint16_t argument = reader.U16();
        if (reader.Ok()) {
            const std::uint16_t before = mEditingStateInfo.DelegateMask;
            m_pActuate->WIndex(mEditingStateInfo.DelegateMask, argument, msg.argumentClass, kLastMask);
            // The new value goes straight into the state and is constrained against the enable
            // mask before the Answer below, so a panel is told the delegation that holds and not
            // the one it asked for. An unchanged mask is neither constrained nor marked.
            if (mEditingStateInfo.DelegateMask != before) {
                constrainDelegateMask(mEditingStateInfo.EnableMask);
                Mark(Kw::Delegate);
            }
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, mEditingStateInfo.DelegateMask);
}

void CTEMaster::ResyncToCursor()
{
    // Takes no lock of its own: the handlers here hold the timeline lock around it, and they write
    // m_TEMasterLocalTime first, since that is the place the levels go to. With an empty effect
    // the times stay as written and no level moves.
    const std::uint8_t effect = CurrentRegNum();
    if (isEffectEmpty(effect)) {
        return;
    }
    // The top level is located before the enabled levels, which then follow to the master's local
    // time.
    TopLevel()->resync(effect, m_TEMasterExtTime, kTLResyncLocateLocal, m_TEMasterLocalTime);
    resyncEnabledLevels(effect, m_TEMasterLocalTime, kTLResyncLocate, kZeroTime);
}

void CTEMaster::KwEditCursorTime(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        const TimelineLock lock(*this);
        ByteReader reader = msg.Reader();
        bool moved = false;
        if (msg.argumentClass == AC_ABSOLUTE) {
            const float time = reader.F32();
            // The test for a finite number is needed beside the maximum below: std::max(NaN, 0)
            // returns the NaN, which would become the cursor. A negative time is taken as 0.
            if (reader.Ok() && std::isfinite(time)) {
                mEditCursorTime = std::max(time, 0.0F);
                m_TEMasterLocalTime = mEditCursorTime;
                moved = true;
            }
        } else if (IsStepClass(msg.argumentClass)) {
            // A step of 5000 is taken as 2047, and one of -5000 as -2048. The value is used only
            // after the reader has confirmed that both bytes were there.
            const std::int16_t step = std::clamp<std::int16_t>(reader.I16(), kStep.min, kStep.max);
            if (reader.Ok()) {
                m_TEMasterLocalTime =
                    static_cast<double>(static_cast<float>(m_TEMasterLocalTime.get()) + step);
                moved = true;
            }
        } else {
            os::printf("\nUnsupported, arg class == %d", msg.argumentClass);
        }
        // With an empty effect the new time is kept and answered, but no level is moved and
        // nothing is marked.
        if (moved && !isEffectEmpty(CurrentRegNum())) {
            ResyncToCursor();
            TapeMotionCmd = kTMGoToTimecode;
            Mark(Kw::TapeMotion);
            Mark(Kw::EditCursorTime);
            mPositionsChanged = true;
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    // Done for each message, a check or a feedback as well as a set, so the edit cursor and the
    // value answered both come from the master's local time.
    mEditCursorTime = m_TEMasterLocalTime;
    Answer(msg, static_cast<float>(m_TEMasterLocalTime.get()));
}

void CTEMaster::KwGoToKeyframe(CVideoObjectMsg& msg)
{
    // Both forms carry 16 bits: a keyframe number, or a direction.
    ByteReader reader = msg.Reader();
    const std::uint16_t value = reader.U16();
    if (msg.IsSet() && reader.Ok()) {
        const TimelineLock lock(*this);
        // Stays at 0 when there is no timelines object or the class is neither absolute nor a
        // step, so such a message sends the cursor to the start.
        CTLTime target(0);
        if (mpTimelinesVidObj != nullptr) {
            if (msg.argumentClass == AC_ABSOLUTE) {
                std::uint16_t number = 0;
                m_pActuate->WIndex(number, value, AC_ABSOLUTE, 512);
                target = mpTimelinesVidObj->getTimeByKeyframeNum(
                    bank(), LastKeyframeAtMost(*mpTimelinesVidObj, bank(), number));
            } else if (IsStepClass(msg.argumentClass)) {
                // The 16 bits are read again as a signed number, of which only the sign counts:
                // 0xFFFB is -5 and becomes -1, the previous keyframe. Zero goes to the next
                // keyframe, as any positive value does.
                const std::int16_t direction =
                    std::clamp<std::int16_t>(static_cast<std::int16_t>(value), -1, 1);
                target = direction == -1
                             ? mpTimelinesVidObj->getTimePrevKeyframe(bank(), m_TEMasterLocalTime)
                             : mpTimelinesVidObj->getTimeNextKeyframe(bank(), m_TEMasterLocalTime);
            }
        }
        // ResyncToCursor and updateKFDuration come after this write because both belong to the new
        // cursor place.
        m_TEMasterLocalTime = target;
        ResyncToCursor();
        Mark(Kw::EditCursorTime);
        mPositionsChanged = true;
        updateKFDuration();
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CTEMaster::KwChannelEffNums(CVideoObjectMsg& msg)
{
    // The numbers cannot be set by this keyword: a set is ignored, and ChannelsJoinOrLeave is one
    // of the places that write them. A check gives a result only when it also asks for
    // initialisation.
    if (msg.bfd.check && msg.bfd.andInit) {
        msg.result = CHK_INIT_OK;
    }
    Answer(msg, mEditingStateInfo.CurrentEffectNums);
}

void CTEMaster::KwVelquorMode(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t mode = 0;
        const std::uint8_t argument = reader.U8();
        if (reader.Ok() && EnableVelquor == 1) {
            m_pActuate->BIndex(mode, argument, msg.argumentClass, Range{0, kLastVelquorMode});
            VelquorMode = mode;
            Mark(Kw::VelquorMode);
        }
    }
    if (msg.bfd.check) {
        // A check also resets the mode, whatever it was, so the Answer below then carries 0.
        VelquorMode = 0;
        msg.result = CHK_OK;
    }
    Answer(msg, VelquorMode);
}

}  // namespace mixer
