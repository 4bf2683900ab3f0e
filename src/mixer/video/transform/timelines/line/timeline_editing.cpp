/*
 * Edits a line's keyframes: re-recording the one at the cursor, carrying that change over to all
 * others or a range, changing the gap to the next keyframe, and cutting or copying. mClipboard
 * links the steps: modifyKeyFrame saves the old values there before it rebuilds the keyframe, then
 * processModifyAll or processModifyRange hands old and new values to the bindings, which modify
 * the other keyframes. Both find the rebuilt keyframe through mLocalTime, so that has to be set
 * first.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/video/transform/timelines/line/timeline.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {

// Keeps the buffer when its size already matches, so repeated edits do not allocate. A keyframe
// size of 0 needs no buffer and counts as ready.
bool CTimeline::SizeClipboard()
{
    CKFData& clip = mClipboard.second;
    if (clip.getSize() == static_cast<std::int16_t>(mCurrentKFSize) &&
        (clip.getBuf() != nullptr || mCurrentKFSize == 0)) {
        return true;
    }
    return clip.allocate(static_cast<std::int16_t>(mCurrentKFSize));
}

eTLPosition CTimeline::modifyKeyFrame(const CTimelineModifyInfo& info)
{
    if (info.m_mode >= kTLKFModifyModeCount || info.m_mode < 0) {
        os::printf("ERROR: CTimeline::modifyKeyFrame():  MODE%d NOT SUPPORTED\n", info.m_mode);
        return kTLPosEmpty;
    }
    // The duration change looks up its own keyframe before one can be made below, so it does
    // nothing when the cursor is not yet on a keyframe.
    if (info.m_changeDuration) {
        modifyKeyframeDuration(info);
    }
    mLocalTime = calcLocalTime(info.m_position);
    if (!mKFLine.contains(mLocalTime)) {
        insertKF(mLocalTime, kTLKFInsertCurrent);
        const KFIter made = mKFLine.find(mLocalTime);
        if (made != mKFLine.end()) {
            mLastPosition = made == mKFLine.begin()            ? kTLPosAtStart
                            : std::next(made) == mKFLine.end() ? kTLPosAtEnd
                                                               : kTLPosInside;
        }
    }
    KFIter keyframe = mKFLine.find(mLocalTime);
    if (keyframe == mKFLine.end()) {
        os::printf("ERROR: CTimeline::modifyKeyFrame failed to find and failed to make KF at current effPos, "
                   "aborting op\n");
        mDirty = true;
        return kTLPosEmpty;
    }
    if (mCurrentKFSize == 0) {
        mDirty = true;
        return kTLPosEmpty;
    }
    // The clipboard doubles as the store for the old values, so a modify overwrites whatever was
    // cut or copied before.
    mClipboard.first = keyframe->first;
    if (!SizeClipboard()) {
        os::printf("ERROR: CTimeline::modifyKeyFrame failed: new KF storage init failed, skipping modify\n");
    } else if (keyframe->second.getBuf() == nullptr ||
               keyframe->second.getSize() != static_cast<std::int16_t>(mCurrentKFSize)) {
        os::printf("ERROR: CTimeline::modifyKeyFrame failed: old KF was size=%d and mCurrentKFSize =%u\n",
                   keyframe->second.getSize(), mCurrentKFSize);
    } else {
        std::memcpy(mClipboard.second.getBuf(), keyframe->second.getBuf(), mCurrentKFSize);
        // The time is copied because the erase destroys the key it comes from. The old entry goes
        // first, since the map holds one keyframe per time.
        const CTLTime time = keyframe->first;
        keyframe->second.release();
        mKFLine.erase(keyframe);
        localInsertKF(time, false);
        if (info.m_mode == kTLKFModifyAllRelative || info.m_mode == kTLKFModifyAllAbsolute) {
            processModifyAll(info.m_mode);
        } else if (info.m_mode == kTLKFModifyRangeRelative || info.m_mode == kTLKFModifyRangeAbsolute) {
            processModifyRange(info);
        }
    }
    calcAllDerivatives();
    mDirty = true;
    return static_cast<eTLPosition>(mLastPosition);
}

namespace {

// Carries the change of the current keyframe over to one other; false when the walk must stop.
bool ModifyOne(CKFData& target, const CKFData& current, CKFModifyPayload& payload,
               const CTimeline::BoundList& bound, bool& changed)
{
    if (target.getSize() != current.getSize()) {
        os::printf("Error: sizes missmatch when reseting CTimeline::processModifyAll modPayload\n");
        return false;
    }
    if (target.getBuf() == nullptr) {
        os::printf("ERROR: NULL modPayload.m_pTargetKF in CTimeline::processModifyAll. op aborted\n");
        return false;
    }
    payload.m_pTargetKF = target.getBuf();
    for (const auto& binding : bound) {
        // The call stands left of the || so that it runs for each binding; the other way round,
        // the first change would keep the remaining bindings from being called.
        changed = binding->compareAndModify(payload) || changed;
    }
    return true;
}

}  // namespace

void CTimeline::processModifyAll(eTLKFModifyMode mode)
{
    const KFIter current = getCurrentKF();
    if (current == mKFLine.end()) {
        os::printf(
            "ERROR: CTimeline::processModifyAll failed to reposition on currentKFIter for mod all control\n");
        return;
    }
    CKFModifyPayload payload;
    payload.m_pOldKF = mClipboard.second.getBuf();
    payload.m_pNewKF = current->second.getBuf();
    payload.m_mode = mode;
    if (current->second.getSize() <= 0 || current->second.getSize() != mClipboard.second.getSize()) {
        os::printf("ERROR: sizes invalid in CTimeline::processModifyAll. op aborted\n");
        return;
    }
    if (payload.m_pOldKF == nullptr || payload.m_pNewKF == nullptr) {
        os::printf("ERROR: NULL KFs in CTimeline::processModifyAll. op aborted\n");
        return;
    }
    // This is kept across the whole walk, so the stop below can only happen at the first keyframe
    // compared. With keyframes A, B and C and B current, no change at A means that C is not
    // visited.
    bool changed = false;
    for (auto keyframe = mKFLine.begin(); keyframe != mKFLine.end(); ++keyframe) {
        if (keyframe == current) {
            continue;
        }
        if (!ModifyOne(keyframe->second, current->second, payload, mBoundList, changed)) {
            return;
        }
        if (!changed) {
            return;
        }
    }
}

void CTimeline::processModifyRange(const CTimelineModifyInfo& info)
{
    const KFIter current = getCurrentKF();
    if (current == mKFLine.end()) {
        os::printf("ERROR: CTimeline::processModifyRange failed to identify currentKF for mod comparison\n");
        return;
    }
    CKFModifyPayload payload;
    payload.m_pOldKF = mClipboard.second.getBuf();
    payload.m_pNewKF = current->second.getBuf();
    payload.m_mode = info.m_mode;
    if (current->second.getSize() <= 0 || current->second.getSize() != mClipboard.second.getSize()) {
        os::printf("ERROR: sizes invalid in CTimeline::processModifyRange. op aborted\n");
        return;
    }
    if (payload.m_pOldKF == nullptr || payload.m_pNewKF == nullptr) {
        os::printf("ERROR: NULL KFs in CTimeline::processModifyRange. op aborted\n");
        return;
    }
    // The limits are compared directly with the local-time keys, both ends included: with
    // keyframes at 0, 10, 20 and 30, a range of 10 to 20 visits 10 and 20.
    KFIter keyframe = mKFLine.lower_bound(info.m_rangeStart);
    if (keyframe == mKFLine.end()) {
        os::printf("Range out of bounds\n");
        return;
    }
    // Only the first keyframe in the range can end the walk for want of a change. If that one is
    // the current keyframe, which is skipped, the rest are visited whether or not they change.
    bool first = true;
    for (; keyframe != mKFLine.end() && keyframe->first <= info.m_rangeEnd; ++keyframe) {
        if (keyframe == current) {
            first = false;
            continue;
        }
        bool changed = false;
        if (!ModifyOne(keyframe->second, current->second, payload, mBoundList, changed)) {
            return;
        }
        if (first && !changed) {
            return;
        }
        first = false;
    }
}

// The wanted duration is scaled to local time, and the shift is its difference from the present
// gap. With keyframes at 10 and 30, scale 2 and a duration of 15, the shift is 15 x 2 - 20 = 10.
// The last keyframe has no gap to change.
void CTimeline::modifyKeyframeDuration(const CTimelineModifyInfo& info)
{
    const KFIter keyframe = mKFLine.find(CTLTime(calcLocalTime(info.m_position)));
    if (keyframe == mKFLine.end() || std::next(keyframe) == mKFLine.end()) {
        return;
    }
    const KFIter following = std::next(keyframe);
    const double old = following->first.get() - keyframe->first.get();
    const double shift = info.m_duration.get() * mScale - old;
    // True when the new gap would be zero or negative, putting the following keyframe on or before
    // this one. A duration of 0 gives a shift of -20 against a gap of 20 and is refused.
    if (-shift >= old) {
        os::printf("ERROR: invalid shiftAmount == %f causes collision with current KF.\n", shift);
        return;
    }
    if (shift != 0) {
        localShiftKeyframes(following, CTLTime(shift));
    }
}

bool CTimeline::cutCopyKeyframe(const CTLTime& time, CTLTime& duration, bool cut)
{
    const KFIter keyframe = mKFLine.find(CTLTime(calcLocalTime(time)));
    if (keyframe == mKFLine.end()) {
        return false;
    }
    mClipboard.first = keyframe->first;
    // A failed sizing matters only when there are bytes to copy, so a keyframe of size 0 can still
    // be cut.
    if (!SizeClipboard() && mCurrentKFSize != 0) {
        SYSTEM_ERROR("CTimeline::cutCopyKeyframe failed: new KF storage init failed, aborting ");
        return false;
    }
    if (keyframe->second.getBuf() != nullptr && mClipboard.second.getBuf() != nullptr) {
        std::memcpy(
            mClipboard.second.getBuf(), keyframe->second.getBuf(),
            static_cast<std::size_t>(std::min(keyframe->second.getSize(), mClipboard.second.getSize())));
    }
    const KFIter following = std::next(keyframe);
    // In the effect's own time, as the shift that closes the gap takes it: a scaled effect would otherwise
    // move the later keyframes too far or not far enough.
    if (following != mKFLine.end() && mScale > 0) {
        // Negative, ready for use as a shift: keyframes at 10 and 30 with scale 2 give (10 - 30) /
        // 2 = -10. For the last keyframe the caller's value is left as it was.
        duration = CTLTime((keyframe->first.get() - following->first.get()) / mScale);
    }
    if (cut) {
        keyframe->second.release();
        mKFLine.erase(keyframe);
        mDirty = true;
    }
    return true;
}

// Needs an exact match in local time. The duration is written only when a later keyframe exists,
// so the caller has to give it a value beforehand.
bool CTimeline::isEditCursorOnAnyKeyframe(const CTLTime& time, CTLTime& duration)
{
    const CTLTime local(calcLocalTime(time));
    const KFIter keyframe = mKFLine.find(local);
    if (keyframe == mKFLine.end()) {
        return false;
    }
    const KFIter following = std::next(keyframe);
    if (following != mKFLine.end()) {
        duration = CTLTime(following->first.get() - local.get());
    }
    return true;
}

}  // namespace mixer
