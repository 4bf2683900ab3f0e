/*
 * Applies edits to one effect of the level. A method that is given an effect number checks it,
 * takes the level's lock, makes that effect current and forwards the work to it; the others work
 * on whichever effect is already current. Keyframe edits and projection writes also drive
 * mRunState: an edit transition has to be accepted before the effect is touched, and the position
 * the effect returns is then fed back as the next transition. Cut, copy and paste share
 * mClipboardGood, which decides whether a paste may run.
 */
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "platform/io/console.h"

namespace mixer {

// The caller must already hold the lock and have set mCurrEffNum, because the effect is looked up
// here. A refused edit transition leaves the keyframes untouched; an error after the edit is only
// reported, and the edit stays in place.
template <typename Edit>
void CTimelineLevel::EditBracket(const char* name, Edit edit)
{
    mRunState.changeState(CTLRunState::kTLTrEdit);
    if (mRunState.isErrorState()) {
        os::printf("ERROR: CTimelineLevel::%s changeState error, no-op\n", name);
        return;
    }
    mRunState.changeState(edit(effect(mCurrEffNum)));
    if (mRunState.isErrorState()) {
        os::printf("ERROR: CTimelineLevel::%s result - changeState error\n", name);
    }
}

void CTimelineLevel::insertKF(CTLTime& time, std::int16_t effectNum, eTLKFInsertMode mode, std::int16_t mask)
{
    // The number is rejected before it can become mCurrEffNum, since effect() indexes the array
    // without a bounds check.
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    // An insert makes the copied keyframe unavailable, so a later paste does nothing until another
    // cut or copy succeeds.
    mClipboardGood = false;
    const Lock lock(*this);
    mCurrEffNum = effectNum;
    const CTLTime at = time;
    EditBracket("insertKF", [&](CTimelineEffect& current) { return current.insertKF(at, mode, mask); });
}

void CTimelineLevel::deleteKF(const CTLTime& time, std::int16_t effectNum, eTLKFDeleteMode mode,
                              std::int16_t mask)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    mClipboardGood = false;
    const Lock lock(*this);
    mCurrEffNum = effectNum;
    EditBracket("deleteKF", [&](CTimelineEffect& current) { return current.deleteKF(time, mode, mask); });
}

void CTimelineLevel::modifyKF(const CTimelineModifyInfo& info, std::int16_t effectNum)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    mClipboardGood = false;
    const Lock lock(*this);
    mCurrEffNum = effectNum;
    EditBracket("modifyKF", [&](CTimelineEffect& current) { return current.modifyKF(info); });
}

void CTimelineLevel::writeProjectionElements(CTriggerQueue& queue, std::int16_t effectNum)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    Select(effectNum);
    EditBracket("writeProjectionElements",
                [&](CTimelineEffect& current) { return current.writeProjectionElements(queue); });
}

void CTimelineLevel::insertTrigger(CTriggerData& trigger, std::uint8_t effectNum, std::int16_t mask)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    mCurrEffNum = effectNum;
    // Trigger edits hand back no position, so they send no transition to mRunState and need no
    // EditBracket.
    effect(mCurrEffNum).insertTrigger(trigger, mask);
}

void CTimelineLevel::deleteTrigger(CTriggerData& trigger, std::uint8_t effectNum, eTLTriggerDeleteMode mode,
                                   std::int16_t mask)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    mClipboardGood = false;
    const Lock lock(*this);
    mCurrEffNum = effectNum;
    effect(mCurrEffNum).deleteTrigger(trigger, mode, mask);
}

void CTimelineLevel::keyframeCutCopyPaste(CKeyframeCutCopyPasteInfo& info, std::int16_t effectNum)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    Select(effectNum);
    mRunState.changeState(CTLRunState::kTLTrEdit);
    if (mRunState.isErrorState()) {
        return;
    }
    CTimelineEffect& current = effect(mCurrEffNum);
    CTLTime gap(0);
    // With keyframes at 10 and 20, a paste time of 10 and a shift of 5, pasting after moves 20 to
    // 25 and inserts at 15; pasting before moves both, to 15 and 25, and inserts at 10. If no
    // keyframe lies at the paste time, nothing moves and the insert goes exactly there.
    const auto paste = [&](bool after) {
        if (!mClipboardGood) {
            return;
        }
        CTLTime at = info.mPasteTime;
        CTLTime duration;
        // This call takes the level's mutex a second time, which works only because the mutex is
        // recursive. The duration it fills in is not used.
        if (isEditCursorOnAnyKeyframe(at, duration)) {
            current.shiftKeyframes(at, info.mShift, !after);
            if (after) {
                at = info.mPasteTime + info.mShift;
                // Tells the caller that the pasted keyframe is at mPasteTime plus mShift and not
                // at mPasteTime.
                info.mPasteMoved = true;
            }
        }
        const auto mode = after ? kTLKFInsertAfterFromClipboard : kTLKFInsertBeforeFromClipboard;
        mRunState.changeState(current.insertKF(at, mode, kTLAllLinesMask));
        if (mRunState.isErrorState()) {
            os::printf(after ? "ERROR: CTimelineLevel, kTLKFInsertAfterFromClipboard - changeState error\n"
                             : "ERROR: CTimelineLevel, kTLKFInsertBeforeFromClipboard - changeState error\n");
        }
    };
    switch (info.mOperation) {
    case CKeyframeCutCopyPasteInfo::kCopy:
        mClipboardGood = current.cutCopyKeyframe(info.mKeyframeTime, gap, false);
        break;
    case CKeyframeCutCopyPasteInfo::kCut: {
        mClipboardGood = current.cutCopyKeyframe(info.mKeyframeTime, gap, true);
        if (mClipboardGood) {
            const CTLTime from = info.mKeyframeTime;
            // Later keyframes move by the gap that cutCopyKeyframe reported. The shift is
            // exclusive, and it is skipped when the cut failed, so a failed cut moves nothing.
            current.shiftKeyframes(from, gap, false);
        }
        break;
    }
    case CKeyframeCutCopyPasteInfo::kPasteAfter:
        paste(true);
        break;
    case CKeyframeCutCopyPasteInfo::kPasteBefore:
        paste(false);
        break;
    default:
        break;
    }
}

// The effect takes the start before the amount, the reverse of this signature. After an exclusive
// shift the caller's start moves along: from 10 with an amount of 5 becomes 15. An inclusive shift
// leaves it as it was.
void CTimelineLevel::shiftKeyframes(CTLTime& amount, CTLTime& from, bool inclusive)
{
    const Lock lock(*this);
    effect(mCurrEffNum).shiftKeyframes(from, amount, inclusive);
    if (!inclusive) {
        from = from + amount;
    }
}

bool CTimelineLevel::isEditCursorOnAnyKeyframe(const CTLTime& time, CTLTime& duration)
{
    const Lock lock(*this);
    return effect(mCurrEffNum).isEditCursorOnAnyKeyframe(time, duration);
}

void CTimelineLevel::scaleEffect(std::int16_t effectNum, double scale, std::int16_t unused)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    Select(effectNum);
    effect(mCurrEffNum).scaleEffect(scale, unused);
}

void CTimelineLevel::getScale(double& scale)
{
    effect(mCurrEffNum).getScale(scale);
}

void CTimelineLevel::setStartTime(std::int16_t effectNum, float time, bool relative, std::uint8_t unused)
{
    if (!IsTimelineEffect(effectNum)) {
        return;
    }
    const Lock lock(*this);
    Select(effectNum);
    effect(mCurrEffNum).setStartTime(time, relative, unused);
}

}  // namespace mixer
