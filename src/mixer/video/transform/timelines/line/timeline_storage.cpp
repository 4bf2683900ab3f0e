/*
 * Writes a timeline into the buffers of a file object and reads it back: a snapshot, the triggers,
 * the bindings and the keyframes, each through a buffer of its own. The snapshot has its own pair
 * of calls, while save and load handle the other three. On loading, the bindings must come before
 * the keyframes, because loadBindingInfo adds up mCurrentKFSize and loadKFLine cuts its buffer
 * into records of that size. Loading adds to what the line already holds, so the line should be
 * empty beforehand. Most bad input is reported on the console, and in many cases also as an error
 * code in the file object, while the load carries on with what it can use.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "mixer/video/transform/timelines/line/timeline.h"
#include "platform/io/console.h"

#include <array>
#include <cmath>
#include <cstring>

namespace mixer {
namespace {

// The head of a stored keyframe line.
struct TKFLineHead
{
    Le<double> scale;
    Le<std::int32_t> startTime;
};
// The head is copied as raw bytes, so it has to be exactly 8 + 4 bytes. Padding at its end would
// shift every keyframe record behind it.
static_assert(Record<TKFLineHead> && sizeof(TKFLineHead) == 12);

// Each keyframe record starts with its time, followed by the mCurrentKFSize bytes of its values.
constexpr int kTimeBytes = sizeof(Le<double>);

// Snapshots of effect files before the present warp block get these defaults in their bytes 358 to 807.
constexpr int kKludgeWarpsOffset = 358;
constexpr int kKludgeWarpsSize = 450;
// The block ends at 358 + 450 = 808. Only a snapshot longer than that is patched, which keeps the
// copy inside its buffer.
constexpr int kKludgeSnapshotMin = 808;

// Expands a sparse table of byte runs into the full block. Offsets count from the start of the
// block, not of the snapshot: the run at 12 fills block bytes 12 and 13, which land in snapshot
// bytes 370 and 371.
std::array<std::uint8_t, kKludgeWarpsSize> MakeDefaultWarps()
{
    struct Bytes
    {
        int offset;
        std::initializer_list<std::uint8_t> bytes;
    };
    const Bytes table[] = {
        {1, {0x01}},
        {5, {0x3f}},
        {9, {0xbf}},
        {12, {0x80, 0x3f}},
        {17, {0x3f}},
        {20, {0x80, 0x41}},
        {24, {0x80, 0xc1}},
        {28, {0x10, 0x41}},
        {32, {0x10, 0xc1}},
        {56, {0x80, 0x3f}},
        {60, {0x80, 0x3f}},
        {78, {0x02}},
        {94, {0x02}},
        {104, {0x80, 0x3f, 0xcd, 0xcc, 0xcc, 0x3d}},
        {120, {0x80, 0x3f}},
        {124, {0x80, 0x3f}},
        {160, {0x80, 0x3f, 0xcd, 0xcc, 0xcc, 0x3d}},
        {174, {0x01}},
        {192, {0x80, 0x3f, 0xcd, 0xcc, 0xcc, 0x3d}},
        {206, {0x01}},
        {208, {0x02}},
        {220, {0x80, 0x3f}},
        {232, {0x48, 0x42}},
        {250, {0x01}},
        {272, {0x02}},
    };
    // The braces zero the block, and the table relies on that, since it lists only the runs that
    // differ from zero. The index is not checked below, so a new run must end before byte 450.
    std::array<std::uint8_t, kKludgeWarpsSize> block{};
    for (const Bytes& entry : table) {
        int at = entry.offset;
        for (const std::uint8_t byte : entry.bytes) {
            block[static_cast<std::size_t>(at++)] = byte;
        }
    }
    return block;
}

const std::array<std::uint8_t, kKludgeWarpsSize> kKludgeDefaultWarpsVals = MakeDefaultWarps();

}  // namespace

void CTimeline::saveSnapShot(CTLFileOper& file)
{
    std::uint8_t* data = nullptr;
    // A line without keyframes stores a snapshot of length zero, whatever mSnapShot holds at the
    // time.
    if (mKFLine.empty()) {
        file.newSnapshotBuffer(0, data);
        file.releaseSnapshotBuffer();
        return;
    }
    const std::int16_t size = mSnapShot.getSnapSize();
    if (!file.newSnapshotBuffer(size, data)) {
        os::printf("\n hit kTLFileOpErrorSaveSnapshotFailure 2, ignoring\n");
    } else if (data == nullptr) {
        os::printf("\n hit kTLFileOpErrorSaveSnapshotFailure , ignoring\n");
    } else if (size != 0 && mSnapShot.getBuffer() != nullptr) {
        std::memcpy(data, mSnapShot.getBuffer(), static_cast<std::size_t>(size));
    }
    file.releaseSnapshotBuffer();
}

void CTimeline::save(CTLFileOper& file)
{
    saveTriggerLine(file);
    saveBindingInfo(file);
    saveKFLine(file);
}

// The buffer is requested once for the whole list and then filled record by record in list order,
// which is the time order that loadTriggerLine checks for.
void CTimeline::saveTriggerLine(CTLFileOper& file)
{
    std::uint8_t* data = nullptr;
    const int size = static_cast<int>(mTriggerlist.size() * sizeof(TTriggerRecord));
    if (!file.newTriggerBuffer(size, data)) {
        os::printf(" hit kTLFileOpErrorSaveTriggerListFailure , ignoring\n");
        return;
    }
    // An empty list asks for 0 bytes. A null buffer is acceptable then, because the loop below
    // writes nothing.
    if (!ASSERT_TEXT(data != nullptr || size == 0, "pSavBuf")) {
        return;
    }
    for (const CTriggerData& trigger : mTriggerlist) {
        TTriggerRecord record;
        record.time = trigger.getTriggerTime().get();
        record.target = trigger.getTarget();
        record.action = trigger.getAction();
        record.effectNum = trigger.getEffectNum();
        record.state = trigger.getTriggerState();
        std::memcpy(data, &record, sizeof(record));
        data += sizeof(record);
    }
    file.releaseTriggerBuffer();
}

void CTimeline::saveBindingInfo(CTLFileOper& file)
{
    std::uint8_t* data = nullptr;
    const int size = static_cast<int>(mBoundList.size() * sizeof(CTLBindFileStorage));
    if (!file.newBoundElementBuffer(size, data)) {
        os::printf(" hit kTLFileOpErrorSaveBindingInfoFailure , ignoring\n");
        return;
    }
    if (!ASSERT_TEXT(data != nullptr || size == 0, "pBoundSavBuf")) {
        return;
    }
    // Only the bind index is written. Offsets are left out because loadBindingInfo assigns them
    // again in record order, so the order of mBoundList must match the order of the values inside
    // each keyframe.
    for (const auto& binding : mBoundList) {
        CTLBindFileStorage record;
        record.mBindIndex = binding->getBindIndexForFileSave();
        std::memcpy(data, &record, sizeof(record));
        data += sizeof(record);
    }
    file.releaseBoundElementBuffer();
}

// The buffer holds the 12-byte head, then one record per keyframe in time order. With three
// keyframes of 20 value bytes each, that is 12 + 3 * (8 + 20) = 96 bytes.
void CTimeline::saveKFLine(CTLFileOper& file)
{
    std::uint8_t* data = nullptr;
    // An empty line is stored as zero bytes without a head, so its scale and start time are not
    // kept. loadKFLine accepts a size of 0 without an error.
    if (mKFLine.empty()) {
        if (!file.newKeyframeBuffer(0, data)) {
            os::printf(" hit kTLFileOpErrorSaveKFLineFailure , ignoring\n");
        }
        return;
    }
    const std::size_t record = kTimeBytes + mCurrentKFSize;
    const std::size_t size = sizeof(TKFLineHead) + mKFLine.size() * record;
    if (!file.newKeyframeBuffer(static_cast<int>(size), data)) {
        os::printf(" hit kTLFileOpErrorSaveKFLineFailure , ignoring\n");
        return;
    }
    if (!ASSERT_TEXT(data != nullptr, "pKFSaveBuf")) {
        return;
    }
    TKFLineHead head;
    head.scale = mScale > 0 ? mScale : 1.0;
    head.startTime = mStartTime;
    std::memcpy(data, &head, sizeof(head));
    std::size_t offset = sizeof(head);
    for (const auto& [time, keyframe] : mKFLine) {
        const Le<double> stamp = time.get();
        std::memcpy(data + offset, &stamp, sizeof(stamp));
        offset += sizeof(stamp);
        const std::uint8_t* bytes = keyframe.getBuf();
        // A keyframe with no buffer, or one shorter than the current size, is not copied, since
        // that would read past its end. The offset still moves on by the full size, so the
        // following records stay where the loader expects them.
        if (bytes != nullptr && keyframe.getSize() >= static_cast<std::int16_t>(mCurrentKFSize)) {
            std::memcpy(data + offset, bytes, mCurrentKFSize);
        }
        offset += mCurrentKFSize;
    }
    file.releaseKeyframeBuffer();
}

void CTimeline::loadSnapShot(CTLFileOper& file)
{
    int size = 0;
    std::uint8_t* data = nullptr;
    if (!file.getSnapshotBuffer(size, data)) {
        return;
    }
    if (data == nullptr) {
        os::printf("level %d hit kTLFileOpErrorLoadSnapshotFailure , pbuf==NULL, skipping\n",
                   file.getLevel());
        return;
    }
    mSnapShot.set(CTLDataID(), data, static_cast<std::int16_t>(size));
    // The defaults go in after mSnapShot has been set, and into its buffer. They apply only to
    // files older than version 5 and to levels up to TEChan4.
    if (file.getVersionNo() < CTLFileOper::vIZ_EFF_FileVer5 && file.getLevel() <= TEChan4 &&
        size > kKludgeSnapshotMin && mSnapShot.getBuffer() != nullptr) {
        std::memcpy(mSnapShot.getBuffer() + kKludgeWarpsOffset, kKludgeDefaultWarpsVals.data(),
                    kKludgeDefaultWarpsVals.size());
    }
    file.releaseSnapshotBuffer();
}

void CTimeline::load(CTLFileOper& file)
{
    loadTriggerLine(file);
    loadBindingInfo(file);
    loadKFLine(file);
    // Without a keyframe line the bindings still say how large the keyframes to come are: each one inserted
    // takes that size, and a later enlargement must keep their bytes.
    if (mKFLine.empty()) {
        mStoredKFSize = mCurrentKFSize;
    }
    setDirty(true);
}

void CTimeline::loadTriggerLine(CTLFileOper& file)
{
    int size = 0;
    std::uint8_t* data = nullptr;
    if (!file.getTriggerBuffer(size, data)) {
        return;
    }
    if (!ASSERT_TEXT(data != nullptr, "pLoadBuf")) {
        os::printf(" hit kTLFileOpErrorLoadTriggerListFailure , ignoring\n");
        return;
    }
    // A size that is not a whole number of records rejects the entire trigger list before anything
    // is added, because the record boundaries cannot be relied on.
    const int count = size / static_cast<int>(sizeof(TTriggerRecord));
    if (count * static_cast<int>(sizeof(TTriggerRecord)) != size) {
        os::printf("ERROR: size is not mult of sizeofTrig\n");
        file.setErrorCode(CTLFileOper::kTLFileOpErrorTriggerLine);
        return;
    }
    for (int i = 0; i < count; ++i) {
        TTriggerRecord record;
        std::memcpy(&record, data + i * static_cast<int>(sizeof(record)), sizeof(record));
        CTriggerData trigger(0, 0, kTriggerActionNone, 0);
        trigger.setTriggerTime(CTLTime(record.time.Get()));
        trigger.setTarget(record.target);
        trigger.setAction(static_cast<eTriggerAction>(record.action.Get()));
        // A trigger belongs to the effect that holds it. A file copied or put into another slot still names
        // the slot it was saved from; a wait or marker naming that effect would halt nothing here.
        const int effect = file.getEffectNo();
        // The number of the file's effect wins when it lies between 0 and kTimelineEffectCount -
        // 1. Otherwise it names no slot, and the stored number is kept.
        trigger.setEffectNum(effect >= 0 && effect < kTimelineEffectCount ? static_cast<std::uint8_t>(effect)
                                                                          : std::uint8_t{record.effectNum});
        trigger.setTriggerState(static_cast<CTriggerData::eTriggerState>(record.state.Get()));
        mTriggerlist.push_back(trigger);
    }
    // The order is checked but not repaired. insertTriggerToList and several scans stop at the
    // first later trigger, so they depend on ascending times. Starting from 0 also reports a
    // negative first time.
    double previous = 0;
    for (const CTriggerData& trigger : mTriggerlist) {
        const double time = trigger.getTriggerTime().get();
        if (time < previous) {
            os::printf("ERROR loadTriggerLine() : trigger order prevTime=%f and nextTime=%f\n", previous,
                       time);
        }
        previous = time;
    }
    file.releaseTriggerBuffer();
}

// Rebuilds the bound list from stored indices into mBindArray and lays out the keyframe at the
// same time. A skipped record adds nothing to mCurrentKFSize, so loadKFLine then expects shorter
// records.
void CTimeline::loadBindingInfo(CTLFileOper& file)
{
    int size = 0;
    std::uint8_t* data = nullptr;
    if (!file.getBoundElementBuffer(size, data) || data == nullptr) {
        return;
    }
    const int count = size / static_cast<int>(sizeof(CTLBindFileStorage));
    // Without a bind array the size counts as 0, so the range check below refuses every index and
    // the array is never dereferenced.
    const int arraySize = mBindArray == nullptr ? 0 : static_cast<int>(mBindArray->size());
    for (int i = 0; i < count; ++i) {
        CTLBindFileStorage record;
        std::memcpy(&record, data + i * static_cast<int>(sizeof(record)), sizeof(record));
        const int index = record.mBindIndex;
        // Index 24 in a version 4 file ends the reading of bindings. Those already taken stay
        // bound, and the records after it are ignored.
        if (file.getVersionNo() == CTLFileOper::vIZ_EFF_FileVer4 && index == 24) {
            os::printf("FILE LOAD ERROR: EffectNum==%d, NAB demo WARPS not supported\n", file.getEffectNo());
            break;
        }
        // The bound set has 255 bits: an index of 255 or more has no place in it.
        if (index < 0 || index >= arraySize || index >= static_cast<int>(kBitsetBoundBits_Size)) {
            file.setErrorCode(CTLFileOper::kTLFileOpErrorBindIndex);
            os::printf("ERROR: mBindIndx=%d too big for mBindArray.size()=%d\n", index, arraySize);
            continue;
        }
        // A line binds each parameter once. A record that binds one again is damaged: its bytes would
        // grow every keyframe past what an offset can reach.
        if (mBoundSet != nullptr && mBoundSet->test(static_cast<std::size_t>(index))) {
            file.setErrorCode(CTLFileOper::kTLFileOpErrorBindIndex);
            os::printf("ERROR: mBindIndx=%d is bound twice\n", index);
            continue;
        }
        const CTLBind* binding = (*mBindArray)[static_cast<std::size_t>(index)].get();
        // The array entry serves as a pattern for other lines too. This line needs its own copy,
        // because the state and the offset set below belong to one line.
        std::unique_ptr<CTLBind> copy(binding == nullptr ? nullptr : binding->newCopy(binding));
        if (!ASSERT_TEXT(copy != nullptr, "mpItem")) {
            continue;
        }
        copy->setBindingState(kTLBindBound);
        // The offset is the sum of the sizes bound so far, so it must be set before the size
        // grows. Bindings of 4, 12 and 8 bytes get offsets 0, 4 and 16, and mCurrentKFSize ends at
        // 24.
        copy->setOffset(static_cast<std::int16_t>(mCurrentKFSize));
        mCurrentKFSize = static_cast<std::uint16_t>(mCurrentKFSize + copy->getKFMemSize());
        mBoundList.push_back(std::move(copy));
        // Marking the index here is what lets the test above recognise a second record for the
        // same parameter.
        if (mBoundSet != nullptr) {
            mBoundSet->set(static_cast<std::size_t>(index));
        }
    }
    file.releaseBoundElementBuffer();
}

// Needs mCurrentKFSize to be final, since it fixes the length of each record. Keyframes read
// before an error stay in the line.
void CTimeline::loadKFLine(CTLFileOper& file)
{
    int size = 0;
    std::uint8_t* data = nullptr;
    if (!file.getKeyframeBuffer(size, data)) {
        return;
    }
    if (!ASSERT_TEXT(data != nullptr, "pLoadBuf")) {
        return;
    }
    int offset = 0;
    // Files up to version 2 have no head. Their records begin at byte 0, and the scale and start
    // time of the line stay as they are.
    if (file.getVersionNo() > CTLFileOper::vIZ_EFF_FileVer2) {
        if (size >= static_cast<int>(sizeof(TKFLineHead))) {
            TKFLineHead head;
            std::memcpy(&head, data, sizeof(head));
            // A scale that is no positive number is taken as 1.0, as a save writes it: the line could
            // not turn its times back into the effect's.
            const double scale = head.scale.Get();
            mScale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
            mStartTime = head.startTime;
            offset = sizeof(head);
        } else if (size > 0) {
            file.setErrorCode(CTLFileOper::kTLFileOpErrorKFLine);
            os::printf("ERROR: unexpected Bufsize %d in CTimeline::loadKFLine \n", size);
        }
    }
    // A record is at least the 8 bytes of its time, so the division below is valid even when
    // nothing is bound.
    const int record = kTimeBytes + mCurrentKFSize;
    const int bytes = size - offset;
    const int count = bytes / record;
    if (!mKFLine.empty()) {
        file.setErrorCode(CTLFileOper::kTLFileOpErrorKFLine);
        os::printf("ERROR: NON-EMPTY KFLine time=%f\n", mKFLine.begin()->first.get());
    }
    // Leftover bytes set the error code, but the whole records before them are still loaded. With
    // 20 value bytes and a size of 100, 88 bytes follow the head: three records take 84, and the
    // last 4 are ignored.
    if (count * record != bytes) {
        os::printf("ERROR: kfsBufSize is not mult of KFsize+key\n");
        file.setErrorCode(CTLFileOper::kTLFileOpErrorKFLine);
    }
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* at = data + offset + i * record;
        Le<double> stamp;
        std::memcpy(&stamp, at, sizeof(stamp));
        const CTLTime time(stamp.Get());
        // A time that is no number would break the order of the keyframes; the load stops there as at a
        // second keyframe of one time.
        const bool sound = std::isfinite(time.get());
        // For a time that is already present, try_emplace changes nothing and returns the existing
        // keyframe, so the first of two equal times keeps its bytes.
        auto [keyframe, inserted] = sound ? mKFLine.try_emplace(time) : std::pair{mKFLine.end(), false};
        if (!inserted) {
            os::printf(
                "\nERROR: Failed CTimeline::loadKFLine at KF insert with result.second=%d pDat%p\n TIME%f\n",
                inserted, sound ? static_cast<void*>(&keyframe->second) : nullptr, time.get());
            file.setErrorCode(CTLFileOper::kTLFileOpErrorKFLine);
            break;
        }
        if (mCurrentKFSize != 0) {
            // A mCurrentKFSize above 32,767 turns negative in the cast, for example 40,000 into
            // -25,536. allocate refuses it, and the copy below is not reached.
            if (!keyframe->second.allocate(static_cast<std::int16_t>(mCurrentKFSize))) {
                os::printf("ERROR: pbuf = new TByte[mCurrentKFSize] FAILED in LoadKFLine\n");
                file.setErrorCode(CTLFileOper::kTLFileOpErrorKFLine);
                break;
            }
            std::memcpy(keyframe->second.getBuf(), at + kTimeBytes, mCurrentKFSize);
        }
    }
    // The buffers just read were made for the current set of bindings, so the stored size and the
    // current size agree again.
    mStoredKFSize = mCurrentKFSize;
    file.releaseKeyframeBuffer();
}

}  // namespace mixer
