// The master's effects and keyframes: store, recall, the layered recall of the history, keyframe insertion
// and deletion at the edit position, and the keyframe duration that the panel shows.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"

#include <cmath>
#include <cstring>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugMaster = 0x10;
constexpr std::uint16_t kChannelBits = 0x000F;
constexpr std::uint16_t kGlobalBits = 0x00F0;

const CTLTime kZeroTime = [] {
    CTLTime zero(0);
    zero.setIs60Hz(true);
    return zero;
}();

// Thousandths of a unit, as every duration is compared.
std::int64_t Millis(double time)
{
    return static_cast<std::int64_t>((time + 0.0005) * 1000);
}

// A level that runs or cues on its own is left to play.
bool KeepsRunning(std::uint32_t state)
{
    using S = CTLRunState;
    const auto within = [state](std::uint32_t first, std::uint32_t last) {
        return state >= first && state <= last;
    };
    return within(S::kTLStSlaveStopBeforeStart, S::kTLStSlaveStopAfterEnd) ||
           within(S::kTLStSlaveOnce, S::kTLStSlaveRevAfterEnd) ||
           within(S::kTLStIndepPlayBeforeStart, S::kTLStIndepPlayAtEnd) ||
           within(S::kTLStIndepRevAtStart, S::kTLStIndepRevAfterEnd);
}

}  // namespace

bool CTEMaster::isEffectEmpty(int effect) const
{
    return effect < 0 || effect >= kTEEffectSlots ||
           mEffectInfo[static_cast<std::size_t>(effect)].hasResetName();
}

bool CTEMaster::areLevelsEmpty(std::uint8_t effect)
{
    for (const auto& level : mpLevels) {
        if (!level->isEmpty(effect)) {
            return false;
        }
    }
    return true;
}

void CTEMaster::deleteEffectLevels(std::uint8_t effect)
{
    for (const auto& level : mpLevels) {
        level->deleteEffect(effect);
    }
}

void CTEMaster::takeEffectLevels(std::uint8_t effect, CTimelineRemains& remains)
{
    for (const auto& level : mpLevels) {
        level->takeEffect(effect, remains);
    }
}

void CTEMaster::deleteEffectHdr(std::uint8_t effect)
{
    if (effect < kTEEffectSlots) {
        Header(effect).reset(effect);
    }
}

// The current effect stops before it goes, and leaves no edit open behind it: a cut or a move of it is a
// delete as the keyword's.
void CTEMaster::RemoveEffect(std::uint8_t effect)
{
    // An effect in memory is the operator's, also while the effects behind it still come from an
    // application's folder: its file goes with it, as that of a slot stored into meanwhile would.
    if (effect < kTEUserEffects && !isEffectEmpty(effect)) {
        mFlashDue.set(effect);
    }
    ClearEffect(effect);
    deleteEffectFile(effect);
}

void CTEMaster::ClearEffect(std::uint8_t effect)
{
    if (effect != CurrentRegNum()) {
        deleteEffectLevels(effect);
        deleteEffectHdr(effect);
        return;
    }
    const TimelineLock lock(*this);
    stopToEdit();
    deleteEffectLevels(effect);
    deleteEffectHdr(effect);
    ForgetEffectDuration(effect);
    ParkAtStart(effect);
    mEditingStateInfo.EditMode = 0;
    Mark(TEMasterKeyword::EditMode);
}

// The cursor of an effect without keyframes stands at the start, and the master level with it: each field
// reads the cursor back from that level.
void CTEMaster::ParkAtStart(std::uint8_t effect)
{
    m_TEMasterExtTime = 0;
    TopLevel()->resync(effect, m_TEMasterExtTime, kTLResyncLocateIndep, m_TEMasterLocalTime);
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
}

// The current effect without keyframes lasts nothing: the panels would read its old length, and a memory
// stored then would keep a place in it.
void CTEMaster::ForgetEffectDuration(std::uint8_t effect)
{
    if (mEditingStateInfo.mCurrentEffectDuration != 0.0F) {
        mEditingStateInfo.mCurrentEffectDuration = 0.0F;
        Mark(TEMasterKeyword::EffectDuration);
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        if (mEditingStateInfo.CurrentEffectNums[index] == effect) {
            mChannelEffectDuration[index] = 0;
        }
    }
}

void CTEMaster::store(std::uint8_t effect)
{
    if (effect >= kTEEffectSlots) {
        return;
    }
    // The stop for the edit is taken for the effect stored, not for the one that was current: a locked effect
    // playing before would leave every level in its run, each keyframe below would fail, and the store would
    // empty the effect and take its file.
    mpCurrentEffectInfo = &mEffectInfo[effect];
    if (mpCurrentEffectInfo->getRegNum() != effect) {
        os::printf("\nERROR: CTEMaster::KwStore missmatched effect number=%d with the recalled effect=%d",
                   mpCurrentEffectInfo->getRegNum(), effect);
    }
    CTEMasterRegHdr& header = Header(effect);
    if (header.Lock != 0) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("Effect locked\n");
        }
        return;
    }
    {
        const TimelineLock lock(*this);
        stopToEdit();
    }
    header.Enables = mEditingStateInfo.EnableMask;
    MarkEffect(kSetGetEnableByEffNum, effect);
    Mark(TEMasterKeyword::GetEnableByEffNum);
    header.MasterKFcount = 1;
    mEditingStateInfo.DelegateMask = mEditingStateInfo.EnableMask | kGlobalBits;
    {
        const TimelineLock lock(*this);
        deleteEffectLevels(effect);
        m_TEMasterLocalTime = 0;
        for (int channel = 0; channel < kChannels; ++channel) {
            const auto level = static_cast<eTimelineLevels>(TEChan1 + channel);
            if (isLevelEnabled(level)) {
                mEditingStateInfo.CurrentEffectNums[static_cast<std::size_t>(channel)] = effect;
                Level(level)->insertKF(m_TEMasterLocalTime, effect, kTLKFInsertCurrent, kTLAllLinesMask);
            }
        }
        if ((header.Enables & kGlobalBits) != 0) {
            for (int channel = 0; channel < kChannels; ++channel) {
                mCurrentGlobalEffectNum[static_cast<std::size_t>(channel)] = effect;
                Level(Global1 + channel)
                    ->insertKF(m_TEMasterLocalTime, effect, kTLKFInsertCurrent, kTLAllLinesMask);
            }
        }
        updateProjections(effect);
        ParkAtStart(effect);
        makeDefaultEffectName(effect);
    }
    saveToFileByEffectNum(effect, true);
    mEditingStateInfo.EditMode = 0;
    Mark(TEMasterKeyword::EditMode);
}

void CTEMaster::recall(std::uint8_t effect)
{
    const TimelineLock lock(*this);
    const bool autoRun = mpOper->AutoRun != 0;
    // A repeat of the effect that played before must not start the recalled one.
    CancelPlaybackRepeat();
    TopLevel()->recallReg(effect, m_TEMasterExtTime, m_TEMasterLocalTime, autoRun);

    eTLResyncAction action = autoRun ? kTLResyncRecallPlay : kTLResyncRecall;
    if (EnableVelquor == 1) {
        int mode = VelquorMode;
        if (mode == 0) {
            const std::uint8_t saved =
                Header(effect < kTEEffectSlots ? effect : kTEDefaultEffect).SavedVelquorMode;
            mode = saved == 1 ? 2 : saved == 2 ? 3 : 1;
        }
        switch (mode) {
        case 1:
            action = autoRun ? kTLResyncRecallPlay : kTLResyncRecall;
            break;
        case 2:
            action = autoRun ? kTLResyncRecallPlayRelative : kTLResyncRecallRelative;
            break;
        case 3:
            action = autoRun ? kTLResyncRecallPlayRelativeFade : kTLResyncRecallRelativeFade;
            break;
        default:
            os::printf("ERROR: unsupported val in CTEMaster::recall");
            action = kTLResyncRecall;
            break;
        }
    }
    resyncEnabledLevels(effect, m_TEMasterLocalTime, action, kZeroTime);
    mNewEffectLoaded = true;
    TapeMotionCmd = autoRun ? kTMPlay : kTMRewind;
    Mark(TEMasterKeyword::TapeMotion);
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
}

// The channels that effect `effect` enables take it; those that an older effect enabled and this one does
// not go back to their own effects.
void CTEMaster::RecallChannelsOf(std::uint8_t effect, std::uint16_t oldEnableMask)
{
    EditingState& edit = mEditingStateInfo;
    edit.EnableMask = Header(effect).Enables;
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        if ((edit.EnableMask & (1U << channel)) == 0) {
            continue;
        }
        edit.CurrentEffectNums[index] = mpOper->mEffectNumber;
        mCurrentGlobalEffectNum[index] =
            (edit.EnableMask & (1U << (channel + 4))) != 0 ? mpOper->mEffectNumber : kTENoEffect;
        if (Debugs(kDebugMaster)) {
            DebugPrint("SET A mCurrentEffectNums[%d] = \n", channel);
        }
    }
    edit.DelegateMask = edit.EnableMask;
    constrainDelegateMask(edit.EnableMask);
    {
        // The projection follows the enable mask. One changed since the effect was saved, and left unsaved,
        // made it for other channels: the effect would end, and a transition run along it, where those end.
        // The master level takes no edit while it plays; the recall stops it anyway.
        const TimelineLock lock(*this);
        if (!isEffectEmpty(effect)) {
            RunState(mTopLevel) = TopLevel()->tapeMotionCmd(kTMStop, 0, 1.0F, nullptr);
            WriteProjection(effect);
        }
    }
    recall(effect);
    rereadEffectDuration(effect);
    for (int channel = 0; channel < kChannels; ++channel) {
        const std::uint16_t bit = 1U << channel;
        if ((oldEnableMask & bit) == 0 || (edit.EnableMask & bit) != 0) {
            continue;
        }
        const auto level = static_cast<eTimelineLevels>(TEChan1 + channel);
        const std::uint32_t before = RunState(level).getVal();
        CTLTime zero = kZeroTime;
        CTLTime out;
        RunState(level) = Level(level)->resync(edit.CurrentEffectNums[static_cast<std::size_t>(channel)],
                                               zero, kTLResyncIndep, out);
        if (Debugs(kDebugMaster)) {
            DebugPrint(" orphaned lev %d set state from %u", level, before);
            DebugPrint(" to %u\n", RunState(level).getVal());
        }
    }
}

void CTEMaster::recallKeyframe(std::uint8_t effect)
{
    if (effect >= kTEEffectSlots) {
        return;
    }
    mpCurrentEffectInfo = &mEffectInfo[effect];
    if (effect != mpOper->mEffectNumber) {
        os::printf(
            "ERROR: CTEMaster::recallKeyframe with effectNum == %d but mpOper->mEffectNumber==%d Fixing ",
            effect, mpOper->mEffectNumber);
        saveEffectNumHistory(effect);
        mpOper->mEffectNumber = effect;
    }
    RecallChannelsOf(effect, mEditingStateInfo.EnableMask);
    updateKFDuration();
    Mark(TEMasterKeyword::RecallRegister);
    Mark(TEMasterKeyword::Enable);
    Mark(TEMasterKeyword::Delegate);
    Mark(TEMasterKeyword::ChannelEffNums);
    Mark(TEMasterKeyword::GetEffectInfo);
}

void CTEMaster::recallMultiEffect(bool goToEffectPosition)
{
    for (int slot = 3; slot >= 1; --slot) {
        const std::uint8_t effect = mpOper->mEffectNumHist[static_cast<std::size_t>(slot)];
        if (effect >= kTEUserEffects) {
            continue;
        }
        if (Debugs(kDebugMaster)) {
            DebugPrint("Recalling mEffectNumHist[%d]", slot);
        }
        mpOper->mEffectNumber = effect;
        mpCurrentEffectInfo = &mEffectInfo[effect];
        RecallChannelsOf(effect, mEditingStateInfo.EnableMask);
        if (goToEffectPosition) {
            m_TEMasterExtTime =
                std::round(mpOper->mEffectPosHist[static_cast<std::size_t>(slot)] *
                           mEditingStateInfo.mCurrentEffectDuration / TTEMasterOper::kFullPosition);
            goToMasterExtTime();
        } else {
            mChannelOrder = CChannelList{};
        }
    }
    if (mpOper->mEffectNumHist[0] < kTEUserEffects) {
        mpOper->mEffectNumber = mpOper->mEffectNumHist[0];
        recallKeyframe(mpOper->mEffectNumber);
    }
    if (mpOper->AutoRun != 0) {
        for (int channel = 0; channel < kChannels; ++channel) {
            const auto index = static_cast<std::size_t>(channel);
            const auto level = static_cast<eTimelineLevels>(TEChan1 + channel);
            if (KeepsRunning(RunState(level).getVal())) {
                continue;
            }
            RunState(level) = Level(level)->tapeMotionCmd(kTMPlay, 0, 1.0F, nullptr);
            const std::uint8_t effect = mEditingStateInfo.CurrentEffectNums[index];
            if (mCurrentGlobalEffectNum[index] == effect && effect < kTEUserEffects) {
                const auto global = static_cast<eTimelineLevels>(Global1 + channel);
                RunState(global) = Level(global)->tapeMotionCmd(kTMPlay, 0, 1.0F, nullptr);
            }
        }
    }
    if (Debugs(kDebugMaster)) {
        DebugPrint(" finished recallMultiEffect\n");
    }
}

void CTEMaster::saveEffectNumHistory(std::uint8_t effect)
{
    if (effect >= kTEUserEffects) {
        return;
    }
    auto& numbers = mpOper->mEffectNumHist;
    auto& positions = mpOper->mEffectPosHist;
    if (numbers[0] != mpOper->mEffectNumber) {
        os::printf("ERROR: mEffectNumHist[0] != mpOper->mEffectNumber\n");
    }
    // An older effect whose channels the newer ones cover all plays nowhere any more.
    // A gap carries on the mask of the last real entry before it, or none.
    std::uint16_t covered = Header(effect).Enables & kChannelBits;
    std::uint16_t lastComputed = 0;
    for (std::uint8_t& entry : numbers) {
        if (entry >= kTEUserEffects) {
            covered = lastComputed;
            continue;
        }
        const std::uint16_t with = covered | (Header(entry).Enables & kChannelBits);
        if (with == covered) {
            entry = kTENoEffect;
        }
        covered = with;
        lastComputed = with;
    }
    for (std::size_t slot = 0; slot < numbers.size(); ++slot) {
        if (numbers[slot] != kTENoEffect) {
            continue;
        }
        for (std::size_t later = slot + 1; later < numbers.size(); ++later) {
            if (numbers[later] < kTEUserEffects) {
                numbers[slot] = numbers[later];
                positions[slot] = positions[later];
                numbers[later] = kTENoEffect;
                positions[later] = 0;
                break;
            }
        }
    }
    for (std::size_t slot = numbers.size() - 1; slot > 0; --slot) {
        numbers[slot] = numbers[slot - 1];
        positions[slot] = positions[slot - 1];
    }
    numbers[0] = effect;
}

bool CTEMaster::isAnyDelegatedLevelOnAKeyframe()
{
    for (int level = TEChan1; level <= Global4; ++level) {
        CTLTime duration;
        if (isLevelDelegated(static_cast<eTimelineLevels>(level)) &&
            Level(level)->isEditCursorOnAnyKeyframe(m_TEMasterLocalTime, duration)) {
            return true;
        }
    }
    return false;
}

void CTEMaster::updateKFDuration()
{
    bool found = false;
    bool common = true;
    CTLTime candidate;
    for (int level = TEChan1; level <= Global4 && common; ++level) {
        CTLTime duration;
        if (!isLevelDelegated(static_cast<eTimelineLevels>(level)) ||
            !Level(level)->isEditCursorOnAnyKeyframe(m_TEMasterLocalTime, duration) ||
            Millis(duration.get()) <= 0) {
            continue;
        }
        if (!found) {
            found = true;
            candidate = duration;
            if (Debugs(kDebugMaster)) {
                DebugPrint("\n got first newActiveKFDuration=%f", duration.get());
            }
        } else if (Millis(duration.get()) != Millis(candidate.get())) {
            common = false;
        }
    }
    if (found && common) {
        if (!mKFDurationFromUser) {
            ActiveKFDuration = candidate;
            Mark(TEMasterKeyword::KeyframeDuration);
        }
        return;
    }
    ActiveKFDuration = CTLTime::kUnitsPerSecond;
    Mark(TEMasterKeyword::KeyframeDuration);
}

// On a keyframe, an insert before takes the keyframe at the cursor along with the later ones and puts the new
// keyframe where it stood; an insert after leaves it, and the new keyframe follows it by the keyframe
// duration, where the cursor goes too.
void CTEMaster::insertKeyframe(bool before)
{
    if (CurrentLocked()) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("Effect locked\n");
        }
        return;
    }
    const TimelineLock lock(*this);
    const std::uint8_t effect = CurrentRegNum();
    if (isEffectEmpty(effect)) {
        Header(effect).Enables = mEditingStateInfo.EnableMask;
    }
    stopToEdit();
    if (isAnyDelegatedLevelOnAKeyframe()) {
        for (int level = TEChan1; level <= Global4; ++level) {
            if (!isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                continue;
            }
            CTLTime time = m_TEMasterLocalTime;
            const bool withCursorKeyframe = before;
            Level(level)->shiftKeyframes(ActiveKFDuration, time, withCursorKeyframe);
            if (!before && time != m_TEMasterLocalTime + ActiveKFDuration) {
                os::printf("\n ERROR in shift, CTEMaster::insertKeyframe");
            }
        }
        if (!before) {
            m_TEMasterExtTime = m_TEMasterExtTime + ActiveKFDuration;
            Mark(TEMasterKeyword::EditCursorTime);
            mPositionsChanged = true;
        }
    }
    Level(TEMaster)->resync(effect, m_TEMasterExtTime, kTLResyncFollow, m_TEMasterLocalTime);
    for (int level = TEChan1; level <= Global4; ++level) {
        if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
            Level(level)->insertKF(m_TEMasterLocalTime, effect, kTLKFInsertCurrent, kTLAllLinesMask);
        }
    }
    updateProjections(effect);
    mKFDurationFromUser = false;
    updateKFDuration();
    makeDefaultEffectName(effect);
}

void CTEMaster::deleteKF(eTLKFDeleteMode mode)
{
    if (CurrentLocked()) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("Effect locked\n");
        }
        return;
    }
    const TimelineLock lock(*this);
    const std::uint8_t effect = CurrentRegNum();
    stopToEdit();
    if (mode == kTLKFDeleteEffect) {
        deleteEffectLevels(effect);
        ForgetEffectDuration(effect);
        ParkAtStart(effect);
        return;
    }
    for (int level = TEChan1; level <= Global4; ++level) {
        if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
            Level(level)->deleteKF(m_TEMasterLocalTime, effect, mode, 15);
        }
    }
    updateProjections(effect);
}

void CTEMaster::BeginLoadToRam()
{
    constexpr int kLoadPriority = 101;
    constexpr int kLoadStack = 16384;
    if (mLoadAllTaskId != -1) {
        return;
    }
    mLoadAllTaskId =
        SpawnTask("TEStartLoadAll", kLoadPriority, 0, kLoadStack, [] { startLoadAllMEFromFlashDisk(); });
}

}  // namespace mixer
