/*
 * Keeps one line of keyframes in a map ordered by local time, each keyframe owning a byte buffer
 * whose layout is given by the offsets in mBoundList. Callers pass external times, which mScale
 * and mStartTime convert to local ones. Data flows from makeSnapshot, which fills mSnapShot, to
 * bindNewElements, which appends bindings and grows mCurrentKFSize, then to resizeKFs, which
 * enlarges the existing buffers, and last to insertKF. That order matters: a keyframe inserted
 * before resizeKFs has run would be larger than its neighbours and would break the common size
 * mStoredKFSize stands for.
 */
#include "mixer/video/transform/timelines/line/timeline.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cmath>

namespace mixer {

// Both arguments are held as pointers, so they have to outlive the timeline. Either may be null:
// the methods that use them check first and do nothing.
CTimeline::CTimeline(const CBindArray* bindArray, CBoundBits* boundSet)
    : mTriggerIter(mTriggerlist.end()), mBindArray(bindArray), mBoundSet(boundSet)
{
}

CTimeline::~CTimeline() = default;

// With a scale of 2 and a start time of -100, external 80 becomes local 80 * 2 - 100 = 60.
double CTimeline::calcLocalTime(const CTLTime& time) const
{
    return time.get() * mScale + mStartTime;
}

// Inverse of calcLocalTime: with a scale of 2 and a start time of -100, local 60 gives (60 + 100)
// / 2 = 80. A scale that is not positive would make the division meaningless, so it yields 0.
double CTimeline::calcExternalTime(const CTLTime& time) const
{
    if (!ASSERT_TEXT(mScale > 0.0, "mScale > 0.0")) {
        return 0;
    }
    return (time.get() - mStartTime) / mScale;
}

void CTimeline::setScale(double scale)
{
    if (scale > 0) {
        // The argument is a factor on the present scale and not a new scale: calls with 2 and then
        // 3 leave six times the scale there was before.
        mScale *= scale;
    } else {
        os::printf("ERROR: CTimeline::setScale called with scale = %f\n", scale);
    }
    mDirty = true;
}

void CTimeline::setStartTime(float time, bool relative)
{
    const double scaled = static_cast<double>(time) * mScale;
    if (!relative) {
        // An absolute start time is never positive and is kept as a whole number rounded down:
        // -10.25 at a scale of 2 gives -20.5, stored as -21. A value outside the range is ignored
        // and does not mark the line dirty.
        if (scaled > -1000000 && scaled <= 0) {
            mStartTime = static_cast<std::int32_t>(std::floor(scaled));
            mDirty = true;
        }
        return;
    }
    if (scaled > -32768 && scaled <= 32767) {
        mStartTime = static_cast<std::int32_t>(std::floor(mStartTime + static_cast<double>(time)));
        mDirty = true;
    }
}

// Entry 0 of the bind array is the binding for the whole snapshot, which is why bindNewElements
// starts counting at 1. The snapshot must be current before new elements are bound or buffers are
// resized, since both read it.
void CTimeline::makeSnapshot()
{
    if (mBindArray == nullptr || mBindArray->empty()) {
        os::printf("CTimeline::makeSnapshot called with mBindArray EMPTY\n");
        return;
    }
    CTLBind* snapshot = mBindArray->front().get();
    if (!ASSERT_TEXT(snapshot != nullptr, "pBind0 != 0")) {
        return;
    }
    snapshot->get(&mSnapShot);
}

// Counterpart of makeSnapshot: the same entry 0 writes mSnapShot back.
void CTimeline::recallSnapshot()
{
    if (mBindArray == nullptr || mBindArray->empty()) {
        os::printf("CTimeline::recallSnapshot called with mBindArray EMPTY\n");
        return;
    }
    CTLBind* snapshot = mBindArray->front().get();
    if (!ASSERT_TEXT(snapshot != nullptr, "pBind0 != 0")) {
        return;
    }
    ASSERT_TEXT(snapshot->getDataType() == eTLBindDataType::kTLSnapshotType,
                "pBind0->getDataType() == kTLSnapshotType");
    snapshot->set(&mSnapShot);
}

// Returns true if at least one binding was added. Only mCurrentKFSize grows here; the buffers of
// existing keyframes keep their old size until resizeKFs runs.
bool CTimeline::bindNewElements()
{
    if (mBindArray == nullptr || mBoundSet == nullptr) {
        return false;
    }
    bool bound = false;
    // Elements beyond the capacity of the bound set cannot be marked there, so they are never
    // bound.
    const std::size_t count = std::min(mBindArray->size(), kBitsetBoundBits_Size);
    for (std::size_t i = 1; i < count; ++i) {
        CTLBind* binding = (*mBindArray)[i].get();
        // An element is passed over if its bit is set, which prevents a second binding, or if its
        // compare against the snapshot returns true.
        if (binding == nullptr || mBoundSet->test(i) || binding->compare(&mSnapShot)) {
            continue;
        }
        std::unique_ptr<CTLBind> copy(binding->newCopy(binding));
        if (!ASSERT_TEXT(copy != nullptr, "mpItem")) {
            continue;
        }
        copy->setBindingState(kTLBindNewlyAdded);
        // The new value goes at the present end of the keyframe: with 8 bytes in use and a value
        // of 4, the offset is 8 and the size becomes 12. Existing offsets never change, so stored
        // buffers stay readable.
        copy->setOffset(static_cast<std::int16_t>(mCurrentKFSize));
        mCurrentKFSize = static_cast<std::uint16_t>(mCurrentKFSize + copy->getKFMemSize());
        mBoundList.push_back(std::move(copy));
        mBoundSet->set(i);
        bound = true;
    }
    return bound;
}

// Buffers only grow. The first loop checks that the bindings lie without gaps in list order, and
// if the total disagrees with mCurrentKFSize, the sum from the list wins.
void CTimeline::resizeKFs()
{
    int sum = 0;
    for (const auto& binding : mBoundList) {
        if (!ASSERT_TEXT(binding->getOffset() + binding->getKFMemSize() == sum + binding->getKFMemSize(),
                         "(*iter)->getOffset() + (*iter)->getKFMemSize() == curKFSize")) {
            os::printf("OFFSET TEST FAILED\n");
        }
        sum += binding->getKFMemSize();
    }
    if (!ASSERT_TEXT(sum == mCurrentKFSize, "curKFSize == mCurrentKFSize")) {
        os::printf("KFSIZE TEST FAILED\n");
        mCurrentKFSize = static_cast<std::uint16_t>(sum);
    }
    if (mCurrentKFSize <= mStoredKFSize) {
        return;
    }
    const auto newSize = static_cast<std::int16_t>(mCurrentKFSize);
    for (auto& [time, keyframe] : mKFLine) {
        std::int16_t size = 0;
        const std::uint8_t* old = keyframe.getBuf(size);
        if (!ASSERT_TEXT(size == static_cast<std::int16_t>(mStoredKFSize), "mStoredKFSize == bufsize")) {
            os::printf("ERROR: CTimeline::resizeKFs() mSToredKFSize=%u and bufsize=%d\n", mStoredKFSize,
                       size);
        }
        CKFData grown;
        if (!grown.allocate(newSize)) {
            SYSTEM_ERROR("ALLOC ERROR in resizeKFs");
            continue;
        }
        // Growing from 8 to 12 bytes copies the first 8 unchanged; only bindings at offset 8 or
        // later are filled from the snapshot.
        if (old != nullptr && size > 0) {
            std::copy_n(old, std::min<int>(size, mStoredKFSize), grown.getBuf());
        }
        // The new tail takes the snapshot's values at once: it must never be read or stored unset.
        for (const auto& binding : mBoundList) {
            // A keyframe created while nothing was bound has no old buffer, so each of its
            // bindings takes the snapshot's value.
            if (binding->getOffset() >= static_cast<std::int16_t>(mStoredKFSize) || old == nullptr) {
                binding->getSnapKFValue(grown.getBuf(), &mSnapShot);
            }
        }
        // The replacement is complete before it is handed over, so the keyframe never holds a
        // half-filled buffer.
        keyframe.takeFrom(grown);
    }
    mStoredKFSize = mCurrentKFSize;
    // Makes the next insert of live values run infillNewlyAdded.
    mNewlyAdded = true;
}

// The result depends on both neighbours, so inserting, removing or reordering keyframes makes the
// derivatives next to the change stale. The first keyframe gets no previous buffer and the last no
// next one, and the bindings have to cope with that.
void CTimeline::calcDerivatives(KFIter keyframe, eCalcDerivMode mode)
{
    CCalcDerivPayload payload;
    payload.mMode = mode;
    if (keyframe == mKFLine.end()) {
        return;
    }
    payload.mpCurrKF = keyframe->second.getBuf();
    if (payload.mpCurrKF == nullptr || keyframe->second.getSize() <= 0) {
        return;
    }
    if (keyframe != mKFLine.begin()) {
        payload.mpPrevKF = std::prev(keyframe)->second.getBuf();
    }
    if (std::next(keyframe) != mKFLine.end()) {
        payload.mpNextKF = std::next(keyframe)->second.getBuf();
    }
    for (const auto& binding : mBoundList) {
        if (binding->usesDerivatives()) {
            binding->calcDerivatives(payload);
        }
    }
}

void CTimeline::calcAllDerivatives()
{
    if (mCurrentKFSize == 0) {
        return;
    }
    for (auto keyframe = mKFLine.begin(); keyframe != mKFLine.end(); ++keyframe) {
        calcDerivatives(keyframe, kCalcDerivNormal);
    }
}

// The first binding that uses derivatives answers for the whole keyframe. Without such a binding,
// or without a buffer, there is no path type.
std::int32_t CTimeline::readKFPathType(KFIter keyframe)
{
    if (keyframe == mKFLine.end() || keyframe->second.getBuf() == nullptr) {
        return kTLPathNone;
    }
    CCalcDerivPayload payload;
    payload.mpCurrKF = keyframe->second.getBuf();
    for (const auto& binding : mBoundList) {
        if (binding->usesDerivatives()) {
            return binding->readPathTypeFromKeyframeData(payload);
        }
    }
    return kTLPathNone;
}

// Both times are external. The start converts fully, but the amount is a difference and is only
// scaled: with a scale of 2 and a start time of -100, from 80 by 10 becomes local 60 by 20.
void CTimeline::shiftKeyframes(const CTLTime& from, const CTLTime& amount, bool inclusive)
{
    const CTLTime local(calcLocalTime(from));
    // lower_bound includes a keyframe exactly at the start time; upper_bound leaves it in place.
    const KFIter first = inclusive ? mKFLine.lower_bound(local) : mKFLine.upper_bound(local);
    if (first == mKFLine.end()) {
        return;
    }
    localShiftKeyframes(first, CTLTime(amount.get() * mScale));
}

// A shift keeps the order of the keyframes it moves, so each one is taken out of the line and put back under
// its new time right beside the one moved before it: the nodes and their buffers stay, and the whole shift
// is linear in the keyframes it moves. A new time that another keyframe holds already stops the shift there:
// that keyframe stays where it was, and so do those still to move (the earlier ones when moving on, the later
// ones when moving back).
bool CTimeline::localShiftKeyframes(KFIter first, const CTLTime& amount)
{
    if (amount == CTLTime(0) || first == mKFLine.end()) {
        return true;
    }
    // `next` is where the keyframe belongs under its new time: before the one moved last when moving on, and
    // before the first one still to move when moving back. It is where the moved one lies afterwards.
    const auto moveOne = [this, &amount](KFIter keyframe, KFIter& next) -> bool {
        const CTLTime oldTime = keyframe->first;
        const CTLTime newTime(oldTime.get() + amount.get());
        KFLine::node_type node = mKFLine.extract(keyframe);
        node.key() = newTime;
        const KFIter moved = mKFLine.insert(next, std::move(node));
        // A failed node insert leaves the node with its handle, so a handle that is not empty
        // means the new time was taken. The old time has just been vacated, so putting the node
        // back under it cannot collide.
        if (!node.empty()) {
            node.key() = oldTime;
            mKFLine.insert(next, std::move(node));
            return false;
        }
        next = moved;
        const std::int32_t pathType = readKFPathType(moved);
        // A pausing keyframe has a stop trigger at its own time. The trigger has to move along, or
        // playback would stop where the keyframe used to be.
        if (pathType == kTLPathEasedPause || pathType == kTLPathCurvePause) {
            editTrigger(oldTime, CTriggerData(newTime.get(), kTriggerActionKeyframeStop), kTriggerEditMove);
        }
        return true;
    };
    if (amount > CTLTime(0)) {
        const CTLTime firstTime = first->first;
        KFIter next = mKFLine.end();
        // Moving on starts at the last keyframe so that each target is vacated first: 10, 20 and
        // 30 moved by 10 go 30 to 40, 20 to 30, then 10 to 20. From the front, 10 would collide
        // with 20 at once.
        for (auto keyframe = std::prev(mKFLine.end());;) {
            const bool last = keyframe->first == firstTime;
            // The predecessor is fetched before the move because the keyframe leaves its place in
            // the map. For the final one it is not fetched, as that one may be the first in the
            // line and have none.
            const KFIter before = last ? mKFLine.end() : std::prev(keyframe);
            if (!moveOne(keyframe, next)) {
                return false;
            }
            if (last) {
                break;
            }
            keyframe = before;
        }
        return true;
    }
    for (auto keyframe = first; keyframe != mKFLine.end();) {
        KFIter next = std::next(keyframe);
        // moveOne overwrites next with the moved keyframe, so the one still to come is kept
        // separately. Moving back runs forwards, for the same reason that moving on runs
        // backwards.
        const KFIter following = next;
        if (!moveOne(keyframe, next)) {
            return false;
        }
        keyframe = following;
    }
    return true;
}

// Local times start at 0, so a keyframe wanted before that is put at 0 and the others move on to
// make room. The return value is the position the level feeds to its run state; if the insert
// fails, it is the previous position.
eTLPosition CTimeline::insertKF(const CTLTime& time, eTLKFInsertMode mode)
{
    const bool fromClipboard =
        mode == kTLKFInsertAfterFromClipboard || mode == kTLKFInsertBeforeFromClipboard;
    mLocalTime = calcLocalTime(time);
    // The first keyframe of an empty line goes to local 0, whatever time was asked for.
    if (mKFLine.empty() && mLocalTime != CTLTime(0)) {
        mLocalTime = CTLTime(0);
    }
    if (mLocalTime >= CTLTime(kTLTimeZero)) {
        const KFIter added = localInsertKF(mLocalTime, fromClipboard);
        if (added == mKFLine.end()) {
            return static_cast<eTLPosition>(mLastPosition);
        }
        if (added == mKFLine.begin()) {
            // The first keyframe counts as the start only when the start time is 0; with a lead-in
            // before it, the position is inside.
            mLastPosition = mStartTime == 0 ? kTLPosAtStart : kTLPosInside;
        } else if (std::next(added) == mKFLine.end()) {
            mLastPosition = kTLPosAtEnd;
        } else {
            mLastPosition = kTLPosInside;
        }
        return static_cast<eTLPosition>(mLastPosition);
    }
    // The time falls in the lead-in before the first keyframe. At a scale of 1 and a start time of
    // -100, external 40 is local -60: the start time becomes -40, the others move on by 60 and the
    // new keyframe takes 0. The old first keyframe stays at external 100.
    if (mLocalTime >= CTLTime(mStartTime)) {
        const auto moved = static_cast<std::int32_t>(std::trunc(mLocalTime.get()));
        mStartTime -= moved;
        mLocalTime = CTLTime(0);
        shiftKeyframes(CTLTime(0), CTLTime(-moved), true);
        localInsertKF(CTLTime(0), fromClipboard);
        mLastPosition = mStartTime == 0 ? kTLPosAtStart : kTLPosInside;
        return static_cast<eTLPosition>(mLastPosition);
    }
    // The time lies before the start of the line, so the lead-in disappears. At a scale of 1 and a
    // start time of -100, external -20 is local -120: the others move on by 120 and the new
    // keyframe becomes the start.
    const double before = mLocalTime.get();
    mStartTime = 0;
    mLocalTime = CTLTime(0);
    shiftKeyframes(CTLTime(0), CTLTime(std::abs(before)), true);
    localInsertKF(CTLTime(0), fromClipboard);
    mLastPosition = kTLPosAtStart;
    return static_cast<eTLPosition>(mLastPosition);
}

// Returns end() on failure; an existing keyframe at the same time is reported and not overwritten.
// While nothing is bound, the keyframe is created without a buffer and only marks a time.
CTimeline::KFIter CTimeline::localInsertKF(const CTLTime& localTime, bool fromClipboard)
{
    if (mKFLine.contains(localTime)) {
        os::printf("ERROR: CTimeline::localInsertKF found KF at %f\n", localTime.get());
        return mKFLine.end();
    }
    auto [added, inserted] = mKFLine.try_emplace(localTime);
    if (!inserted) {
        os::printf("ERROR: Failed CTimeline::localInsertKF\n");
        return mKFLine.end();
    }
    CKFData& keyframe = added->second;
    if (mCurrentKFSize > 0 && !keyframe.allocate(static_cast<std::int16_t>(mCurrentKFSize))) {
        SYSTEM_ERROR("ALLOC ERROR pbuf = new TByte[mCurrentKFSize] FAILED");
        return mKFLine.end();
    }
    if (fromClipboard) {
        PasteClipboard(keyframe);
    } else if (!mBoundList.empty() && keyframe.getBuf() != nullptr) {
        auto firstNew = mBoundList.end();
        for (auto binding = mBoundList.begin(); binding != mBoundList.end(); ++binding) {
            if (!ASSERT_TEXT((*binding)->getOffset() + (*binding)->getKFMemSize() <= mCurrentKFSize,
                             "(*iter)->getOffset()+(*iter)->getKFMemSize() <= mCurrentKFSize")) {
                continue;
            }
            (*binding)->getKFValue(keyframe.getBuf());
            // New bindings are appended to the list, so everything from the first new one onwards
            // is new as well.
            if (firstNew == mBoundList.end() && (*binding)->getBindingState() == kTLBindNewlyAdded) {
                firstNew = binding;
            }
        }
        if (mNewlyAdded) {
            infillNewlyAdded(added, firstNew);
        }
    }
    if (mCurrentKFSize > 0) {
        calcDerivatives(added, kCalcDerivNormal);
        // The neighbours use this keyframe as their next or previous one, so their derivatives
        // have to be worked out again too.
        calcAllDerivatives();
    }
    mDirty = true;
    return added;
}

void CTimeline::PasteClipboard(CKFData& keyframe)
{
    const CKFData& clip = mClipboard.second;
    if (clip.getSize() == keyframe.getSize() && keyframe.getBuf() != nullptr) {
        std::copy_n(clip.getBuf(), keyframe.getSize(), keyframe.getBuf());
        return;
    }
    os::printf("ERROR, size mismatch with clipboard and currentKF size\n");
    if (keyframe.getBuf() == nullptr || clip.getBuf() == nullptr) {
        return;
    }
    // Parameters bound since the copy lie behind the clipboard's bytes: the pasted keyframe keeps what was
    // copied and takes the snapshot's values for them, as every keyframe made before they were bound does.
    const std::int16_t held = std::min(clip.getSize(), keyframe.getSize());
    std::copy_n(clip.getBuf(), held, keyframe.getBuf());
    for (const auto& binding : mBoundList) {
        // With 8 bytes on the clipboard and a 12-byte keyframe, the first 8 come from the
        // clipboard and the binding at offset 8 from the snapshot.
        if (binding->getOffset() >= held) {
            binding->getSnapKFValue(keyframe.getBuf(), &mSnapShot);
        }
    }
}

// The keyframe just added already holds live values and is skipped. The others take the snapshot's
// value for each new binding, so a parameter bound late keeps its earlier value up to the new
// keyframe.
void CTimeline::infillNewlyAdded(KFIter added, BoundList::iterator firstNew)
{
    for (auto keyframe = mKFLine.begin(); keyframe != mKFLine.end(); ++keyframe) {
        if (keyframe->first == added->first || keyframe->second.getBuf() == nullptr) {
            continue;
        }
        for (auto binding = firstNew; binding != mBoundList.end(); ++binding) {
            (*binding)->getSnapKFValue(keyframe->second.getBuf(), &mSnapShot);
        }
    }
    mNewlyAdded = false;
    for (const auto& binding : mBoundList) {
        if (binding->getBindingState() == kTLBindNewlyAdded) {
            binding->setBindingState(kTLBindBound);
        }
    }
}

// Finds the last keyframe at or before the time, or end() when there is none. With keyframes at 10
// and 20, 15 gives 10, 20 gives 20 and 5 gives end().
CTimeline::KFIter CTimeline::getKeyframe(const CTLTime& localTime)
{
    auto after = mKFLine.upper_bound(localTime);
    if (after == mKFLine.begin()) {
        return mKFLine.end();
    }
    return std::prev(after);
}

void CTimeline::ReleaseKeyframe(KFIter keyframe)
{
    if (keyframe->second.getSize() < 0) {
        os::printf("ERROR: CTimeline::deleteKeyFrame called and CKFData size =%d\n",
                   keyframe->second.getSize());
        return;
    }
    keyframe->second.release();
}

// The time argument is ignored: the keyframe removed is the one getCurrentKF returns. Without one,
// nothing is deleted and the position becomes before the start.
eTLPosition CTimeline::deleteKeyFrame(const CTLTime& /*time*/, eTLKFDeleteMode mode)
{
    if (mode == kTLKFDeleteEffect) {
        deleteEffect();
        mLastPosition = kTLPosEmpty;
        return kTLPosEmpty;
    }
    if (mode != kTLKFDeleteRipple && mode != kTLKFDeleteKeep) {
        os::printf("CTimeline::deleteKeyFrame mode = %d not SUPPORTED\n", mode);
        return static_cast<eTLPosition>(mLastPosition);
    }
    const KFIter keyframe = getCurrentKF();
    if (keyframe == mKFLine.end()) {
        mLastPosition = kTLPosBeforeStart;
        return kTLPosBeforeStart;
    }
    ReleaseKeyframe(keyframe);
    const CTLTime deleted = keyframe->first;
    const KFIter following = std::next(keyframe);
    const bool hasFollowing = following != mKFLine.end();
    // The times are copied before the erase, which destroys the key and invalidates the iterator.
    const CTLTime followingTime = hasFollowing ? following->first : CTLTime(0);
    mKFLine.erase(keyframe);
    if (mode == kTLKFDeleteRipple && hasFollowing) {
        // Closes the gap so that the next keyframe takes the deleted one's time. shiftKeyframes
        // expects external times, hence the conversions: at a scale of 2 and a start time of 0,
        // deleting 20 with 50 following passes 25 and -15, which become local 50 and -30 again.
        shiftKeyframes(CTLTime(calcExternalTime(followingTime)),
                       CTLTime((deleted.get() - followingTime.get()) / mScale), true);
        mLastPosition = kTLPosInside;
    }
    calcAllDerivatives();
    mDirty = true;
    return static_cast<eTLPosition>(mLastPosition);
}

// Clears one line at a time with a preemption point after each, so that freeing a large effect
// does not hold up other tasks for the whole duration.
void CTimelineRemains::Free()
{
    const auto freeEach = [](auto& lines) {
        for (auto& line : lines) {
            line.clear();
            os::taskPreemptionPoint();
        }
        lines.clear();
    };
    freeEach(keyframes);
    freeEach(triggers);
    freeEach(bindings);
}

// The contents are freed here, when the local remains go out of scope. A caller that wants to free
// them later uses takeEffect with its own remains.
void CTimeline::deleteEffect()
{
    CTimelineRemains remains;
    takeEffect(remains);
}

// Resets the line and moves its containers into the remains without freeing a node, which keeps
// the call short. Empty containers add no entry.
void CTimeline::takeEffect(CTimelineRemains& remains)
{
    mScale = 1.0;
    mStartTime = 0;
    mLocalTime = CTLTime(0);
    mCurrentKFSize = 0;
    mStoredKFSize = 0;
    if (!mKFLine.empty()) {
        remains.keyframes.push_back(std::exchange(mKFLine, {}));
    }
    if (!mTriggerlist.empty()) {
        remains.triggers.push_back(std::exchange(mTriggerlist, {}));
    }
    // The old iterator may point into the list that was just moved out, so it is reset to the end
    // of the new empty one.
    mTriggerIter = mTriggerlist.end();
    if (!mBoundList.empty()) {
        remains.bindings.push_back(std::exchange(mBoundList, {}));
    }
    mDirty = true;
}

void CTimeline::showKFLineContents()
{
    os::printf("***********Timeline contents*********\n");
    os::printf("mScale=%f, mStartTime=%d mLocalTime=%f\n", mScale, mStartTime, mLocalTime.get());
    os::printf("  **\n");
    if (mKFLine.empty()) {
        os::printf(" no Keyframes \n");
    }
    for (auto keyframe = mKFLine.begin(); keyframe != mKFLine.end(); ++keyframe) {
        showKFcontents(keyframe);
        os::printf("  **\n");
    }
    os::printf("****\n");
    showTriggerList();
}

// All bindings read from the same buffer, so each gets the whole of it together with its size.
void CTimeline::showKFcontents(KFIter keyframe)
{
    std::int16_t size = 0;
    const std::uint8_t* buffer = keyframe->second.getBuf(size);
    os::printf("KF at localTime=%f  size=%d\n", keyframe->first.get(), size);
    for (const auto& binding : mBoundList) {
        binding->showKFVal(buffer, size);
    }
}

void CTimeline::showBoundListContents() const
{
    os::printf("****BoundList contents***\n");
    for (const auto& binding : mBoundList) {
        binding->dump();
    }
    os::printf("****\n");
}

void CTimeline::showSyncVals() const
{
    os::printf("\tmLocalTime=%f\tmScale=%f, mStartTime=%d\n", mLocalTime.get(), mScale, mStartTime);
}

}  // namespace mixer
