// What the master puts into an effect container and takes back out of one, with the adjustments for older
// effect files and the conversion of the first-generation raw snapshot.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/video/transform/effects/te_old_records.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugMaster = 0x10;
constexpr std::uint8_t kLastOldPlaybackMode = 2;
constexpr int kOldGlobalLevel = Global1;

template <std::size_t N>
void CopyVector(std::array<Le<float>, N>& to, const old_CTEBasicData::Vector& from)
{
    for (std::size_t i = 0; i < N; ++i) {
        to[i] = from[i];
    }
}

}  // namespace

void copyOldBasicDataToNewBasicData(CTEBasicData& to, const old_CTEBasicData& from)
{
    to.mSize = from.mSize;
    CopyVector(to.mLocate, from.mLocate);
    CopyVector(to.mLocateAxis, from.mLocateAxis);
    CopyVector(to.mSpinSource, from.mSpinSource);
    CopyVector(to.mSpinTarget, from.mSpinTarget);
    CopyVector(to.mPerspective, from.mPerspective);
    CopyVector(to.mPostLocate, from.mPostLocate);
    CopyVector(to.mRotate, from.mRotate);
    to.mEnabledState = from.mEnabledState;
}

void copyOldChAllToNewChAll(CTEChannelWBDataAll& to, const old_CTEChannelWBDataAll& from)
{
    copyOldBasicDataToNewBasicData(to.mBasic, from.mBasic);
    CTEKeyerData& keyer = to.mKeyer;
    const old_CTEKeyerData& old = from.mKeyer;
    keyer.mCropOn = old.mFlags[0];
    keyer.mReservedFlag = old.mFlags[1];
    keyer.mFrontHorizRevOn = old.mFlags[2];
    keyer.mFrontVertRevOn = old.mFlags[3];
    keyer.mBackHorizRevOn = old.mFlags[4];
    keyer.mBackVertRevOn = old.mFlags[5];
    keyer.mFullRasterOn = old.mFlags[6];
    keyer.mAuxOn = old.mFlags[7];
    keyer.mFrontVideoSource = old.mFrontVideoSource;
    keyer.mFrontVideoKey = old.mFrontVideoKey;
    keyer.mBackVideoSource = old.mBackVideoSource;
    keyer.mBackVideoKey = old.mBackVideoKey;
    keyer.mChannelPriority = old.mChannelPriority;
    keyer.mReservedWord = old.mReservedWord;
    keyer.mFrameParams = old.mFrameParams;
}

bool CTEMaster::saveEffectData(std::int16_t effect, CTLFileOper& file)
{
    if (effect < 0 || effect >= kTEEffectSlots) {
        return false;
    }
    // The levels write their data in the present format, so the container says so. The effect in memory
    // keeps its own version: a copy or a read of an old effect must not change how its channels play.
    CTEMasterRegHdr header = Header(effect);
    header.Version = vIZ_EFF_FileVerCurrent;
    file.setEffectNo(effect);
    std::uint8_t* entry = nullptr;
    if (!file.newMasterRegisterHdr(sizeof(CTEMasterRegHdr), entry) || entry == nullptr) {
        file.setErrorCode(3);
        SYSTEM_ERROR("ERROR: CTEMaster::saveEffectData failed saving hdr info");
        return false;
    }
    std::memcpy(entry, &header, sizeof(header));

    const auto saveLevel = [&](int level) {
        if (file.getErrorCode() != 0) {
            os::printf(" aborting saveEffectDatat at level %d", file.getLevel());
            SYSTEM_ERROR("ERROR: CTEMaster::saveEffectData failed");
            return false;
        }
        file.setLevel(level);
        Level(level)->save(file);
        return true;
    };
    for (int level = TEMaster; level <= TEChan4; ++level) {
        if (!saveLevel(level)) {
            return false;
        }
    }
    // The four global levels carry the same values; one copy stands for all. Which of them the effect uses is
    // its own matter, whatever the panel enables now.
    for (int level = Global1; level <= Global4; ++level) {
        if (isLevelEnabledIn(header.Enables, static_cast<eTimelineLevels>(level))) {
            if (!saveLevel(level)) {
                return false;
            }
            break;
        }
    }
    if (file.getErrorCode() != 0) {
        os::printf(" aborting saveEffectDatat at level %d", file.getLevel());
        SYSTEM_ERROR("ERROR: CTEMaster::saveEffectData failed");
        return false;
    }
    return true;
}

void CTEMaster::loadEffectData(std::int16_t effect, CTLFileOper& file)
{
    if (effect < 0 || effect >= kTEEffectSlots) {
        SYSTEM_ERROR("CTEMaster::loadEffectData failed, invalid effect number. ");
        return;
    }
    const auto slot = static_cast<std::uint8_t>(effect);
    // A container that is refused leaves the effect in the slot as it was: it is judged before anything is
    // cleared.
    CTEMasterRegHdr stored;
    const int type = file.getFileType();
    if (type == CFileOperBase::kContainerFile && !ReadStoredHeader(effect, file, stored)) {
        return;
    }
    // A raw snapshot of the first generation brings no entries: taken, it would only have emptied the slot,
    // and its sender would have heard that it was loaded.
    if (type == CFileOperBase::kOldSnapshotFile) {
        SYSTEM_ERROR("CTEMaster::loadEffectData failed, first-generation snapshot not taken");
        file.setErrorCode(1);
        return;
    }
    if (type != CFileOperBase::kContainerFile) {
        SYSTEM_ERROR("CTEMaster::loadEffectData failed, unknown file type");
        os::printf("ERROR: unknown file type\n");
        file.setErrorCode(1);
        return;
    }
    // The levels of an effect that is cleared under its run lose their place: the effect would stand while
    // the panels hear that it plays. It stops where it stands first, as a stop does, and the panels hear it.
    if (slot == CurrentRegNum() && RunState(mTopLevel).getVal() > CTLRunState::kTLStIndepStopAfterEnd) {
        stop(mTopLevel);
    }
    if (!isEffectEmpty(slot)) {
        deleteEffectLevels(slot);
        deleteEffectHdr(slot);
    }
    const bool current = slot == mpOper->mEffectNumber;
    if (current && Debugs(kDebugMaster)) {
        DebugPrint("\n loading current eff %d", effect);
    }
    LoadStoredLevels(effect, file, stored);
    MarkLoadedEffect(effect);
    if (current && mResyncAfterLoad) {
        resyncToOperationalState();
        mResyncAfterLoad = false;
    } else if (slot == CurrentRegNum()) {
        // The effect that plays was replaced, by a put of its file or a paste: the master takes the channels
        // that it brought, or the next save would store the old mask over them and drop the rest; its
        // duration scales the transition through it, the positions of the memories and the panels' answer.
        // Nothing is recalled, so a transition through it runs on.
        const TimelineLock lock(*this);
        if (!TakeEnableMask(Header(slot).Enables)) {
            // The master level that came may mark the ends of other channels than the effect enables: an
            // effect left with a mask that it was not saved with, a locked one above all, keeps such a level
            // until its next recall, and its file carries it. The effect takes its ends again from its own
            // channels, as a recall makes them; a play over it has stopped where it stood above, and a
            // transition through it, which drives a standing master level, runs on.
            WriteProjection(slot);
            rereadEffectDuration(slot);
        }
    }
    // A locked effect in place of the one under edit ends the edit: no edit could reach it, nor could the
    // edit mode be left, and the edit's keyframes are gone with the effect that the new one replaced.
    if (slot == CurrentRegNum() && Header(slot).Lock != 0 && mEditingStateInfo.EditMode != 0) {
        mEditingStateInfo.EditMode = 0;
        Mark(TEMasterKeyword::EditMode);
    }
}

// The stored header of a container, or false with the container's error code set.
bool CTEMaster::ReadStoredHeader(std::int16_t effect, CTLFileOper& file, CTEMasterRegHdr& stored)
{
    if (file.copyMasterRegisterHdr(sizeof(stored), reinterpret_cast<std::uint8_t*>(&stored)) <
        static_cast<int>(sizeof(stored))) {
        os::printf("ERROR: Master register header can not read. aborting..");
        SYSTEM_ERROR("CTEMaster::loadEffectData failed, cannot read header");
        file.setErrorCode(8);
        MarkLoadedEffect(effect);
        return false;
    }
    if (stored.Version > vIZ_EFF_FileVerCurrent) {
        file.setErrorCode(13);
        SYSTEM_ERROR("CTEMaster::loadEffectData failed, unsupported version");
        ERROR_LOG(" %d, effectNum %d", static_cast<int>(stored.Version), effect);
        return false;
    }
    return true;
}

void CTEMaster::LoadStoredLevels(std::int16_t effect, CTLFileOper& file, const CTEMasterRegHdr& stored)
{
    CTEMasterRegHdr& header = Header(effect);
    header = stored;
    // The name is a C string wherever it goes; a file need not have ended it.
    header.terminateName();
    header.RegNum = static_cast<std::uint16_t>(effect);
    file.setEffectNo(effect);
    file.setVersionNo(header.Version);
    if (header.Version < vIZ_EFF_FileVer6) {
        header.SavedVelquorMode = 0;
        if (header.PlaybackMode > kLastOldPlaybackMode) {
            header.PlaybackMode = 0;
        }
    }
    if (file.getErrorCode() != 0) {
        os::printf("ERROR code XTEM1 = %d", file.getErrorCode());
        file.setErrorCode(0);
    }
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        file.setErrorCode(0);
        file.setLevel(level);
        Level(level)->load(file);
        if (file.getErrorCode() != 0) {
            os::printf("ERROR code XTEM2 = %d, effNum%d, level %d no action taken\n", file.getErrorCode(),
                       effect, level);
        }
    }
}

void CTEMaster::MarkLoadedEffect(std::int16_t effect)
{
    if (effect == 0) {
        MarkAllEffects(kSetGetEffectInfo);
    } else {
        MarkEffect(kSetGetEffectInfo, effect);
    }
    // Nothing else tells the panels the enables that a file brought.
    MarkEffect(kSetGetEnableByEffNum, effect);
    Mark(TEMasterKeyword::GetEnableByEffNum);
    Mark(TEMasterKeyword::GetEffectInfo);
}

void CTEMaster::loadEffectData(std::int16_t effect, const std::uint8_t* data, std::int16_t size,
                               CTLFileOper& file)
{
    os::printf("ERROR: THIS CTEMaster::loadEffectData NOT SUPPOSED TOBEUSED");
    if (Debugs(kDebugMaster)) {
        DebugPrint("CTEMaster::loadEffectData() called with effNum=%d", effect);
    }
    if (effect < 0 || effect >= kTEUserEffects) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("Error CTEMaster::loadEffectData called with invalid effNum=%d", effect);
        }
        return;
    }
    if (data == nullptr || size != static_cast<std::int16_t>(sizeof(old_CTESnapshotMem))) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("ERROR CTEMaster::loadEffectData() called and size=%d != old_CTESnapshotMem=%d", size,
                       static_cast<int>(sizeof(old_CTESnapshotMem)));
        }
        return;
    }
    const TimelineLock lock(*this);
    old_CTESnapshotMem old;
    std::memcpy(&old, data, sizeof(old));
    file.clear();

    CTEMasterRegHdr& header = Header(effect);
    header.reserved1 = old.mHeader.reserved1;
    header.RegNum = old.mHeader.RegNum;
    header.Enables = old.mHeader.Enables;
    header.MasterKFcount = old.mHeader.MasterKFcount;
    header.carried = old.mHeader.carried;
    header.Name = old.mHeader.Name;
    header.terminateName();
    header.PlaybackMode = old.mHeader.PlaybackMode;
    header.Lock = old.mHeader.Lock;
    header.UsePriorities = old.mHeader.UsePriorities;
    header.SavedVelquorMode = old.mHeader.SavedVelquorMode;
    header.reserved2 = {};
    header.Enables = CTEMasterRegHdr::kAllLevels;

    for (int level = TEChan1; level <= kOldGlobalLevel; ++level) {
        file.setLevel(level);
        std::uint8_t* entry = nullptr;
        if (level <= TEChan4) {
            CTEChannelWBDataAll channel;
            copyOldChAllToNewChAll(channel, old.mChannels[static_cast<std::size_t>(level - TEChan1)]);
            if (file.newSnapshotBuffer(sizeof(channel), entry) && entry != nullptr) {
                std::memcpy(entry, &channel, sizeof(channel));
            }
        } else {
            CTEBasicData basic;
            copyOldBasicDataToNewBasicData(basic, old.mMaster);
            if (file.newSnapshotBuffer(sizeof(basic), entry) && entry != nullptr) {
                std::memcpy(entry, &basic, sizeof(basic));
            }
        }
        file.newTriggerBuffer(0, entry);
        file.newBoundElementBuffer(0, entry);
        if (file.newKeyframeBuffer(8, entry) && entry != nullptr) {
            std::memset(entry, 0, 8);
        }
    }
    file.setEffectNo(effect);
    for (int level = TEChan1; level <= Global4; ++level) {
        file.setLevel(level);
        Level(level)->load(file);
    }
    updateProjections(static_cast<std::uint8_t>(effect));
}

}  // namespace mixer
