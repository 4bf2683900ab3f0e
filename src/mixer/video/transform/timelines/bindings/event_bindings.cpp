/*
 * Plays a one-byte value that holds from keyframe to keyframe and signals its parameter as play
 * meets them. interpolate sets the byte of the current keyframe first, then decides on a signal
 * from the direction, fraction and range together with mLastKF, mLastOutOfRange and mLastFraction
 * from the call before, so calls must follow the play position in order. The editing methods move
 * the same byte between parameter, snapshot and keyframe; the event kind reduces it to 0 or 1.
 */
#include "mixer/video/transform/timelines/bindings/event_bindings.h"

#include "mixer/video/transform/parameters/kw_param.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kStrobeOnKeyframe = 2;

}  // namespace

std::uint8_t TTLBindKeyframeEvent::LiveByte() const
{
    CADT holder;
    mpKWParam->getVal(holder);
    std::uint8_t value = 0;
    return holder.getVal(value);
}

const std::uint8_t* TTLBindKeyframeEvent::SnapByte(CTLSnapIF* snapshot) const
{
    return SnapValue(snapshot, mpKWParam, 1);
}

void TTLBindKeyframeEvent::interpolate(const CInterpStatePayload& state)
{
    if (state.mCurrKF == nullptr || mpKWParam == nullptr) {
        return;
    }
    const std::uint8_t stored = *At(state.mCurrKF);
    CADT value;
    if (IsEvent()) {
        value.setVal(stored != 0);
    } else {
        value.setVal(stored);
    }
    mpKWParam->setVal(value);

    const bool onKeyframe = state.mFraction == 0 && !state.mOutOfRange;
    const bool keyframeChanged = state.mCurrKF != mLastKF;
    const bool rangeChanged = state.mOutOfRange != mLastOutOfRange;
    bool event = false;
    bool standing = false;
    if (!state.mReverse) {
        // Going forward, a flag signals on each call that stands exactly on a keyframe, even a
        // repeated one; a strobe needs a change of keyframe or range, so a halted position counts
        // once.
        if (IsEvent() && onKeyframe) {
            event = true;
            standing = true;
        } else {
            event = keyframeChanged || rangeChanged;
        }
    } else if (onKeyframe) {
        event = true;
        standing = true;
    } else {
        // Stepping back from keyframe B at fraction 0 to A at 0.9 changes the keyframe, but the
        // position already stood on B, so the last fraction of 0 prevents a second signal. From B
        // at 0.1 to A at 0.9, B was passed in between and this signals it.
        event = mLastFraction != 0 && (keyframeChanged || rangeChanged);
    }

    // The flag gets both numbers on every call, zeros included, which withdraws the standing mark
    // once play moves on.
    if (IsEvent()) {
        CADTMulti signal;
        signal[0] = event ? 1.0F : 0.0F;
        signal[1] = standing ? 1.0F : 0.0F;
        mpKWParam->setVal(signal);
    } else if (event) {
        CADTMulti signal;
        mpKWParam->setVal(signal);
    }
    mLastKF = state.mCurrKF;
    mLastOutOfRange = state.mOutOfRange;
    mLastFraction = state.mFraction;
    MarkFeedback(mDataID.getKW());
}

bool TTLBindKeyframeEvent::compareAndModify(const CKFModifyPayload& payload)
{
    if (!payload.isValid()) {
        return false;
    }
    const std::uint8_t now = *At(payload.m_pNewKF);
    const std::uint8_t old = *At(payload.m_pOldKF);
    // For a flag, new 1 and old 1 still counts as an edit and writes 1 to the target; only 0 and 0
    // does not.
    if (IsEvent() ? (now == 0 && old == 0) : now == old) {
        return false;
    }
    // Relative and absolute modes act alike: the byte is replaced, never added to.
    if (payload.m_mode < kTLKFModifyAllRelative || payload.m_mode > kTLKFModifyRangeAbsolute) {
        return false;
    }
    *At(payload.m_pTargetKF) = IsEvent() ? (now != 0 ? 1 : 0) : now;
    return true;
}

void TTLBindKeyframeEvent::getKFValue(std::uint8_t* keyframe)
{
    if (keyframe == nullptr || mpKWParam == nullptr) {
        return;
    }
    const std::uint8_t live = LiveByte();
    *At(keyframe) = IsEvent() ? (live != 0 ? 1 : 0) : live;
}

void TTLBindKeyframeEvent::getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot)
{
    const std::uint8_t* stored = SnapByte(snapshot);
    if (keyframe == nullptr || stored == nullptr) {
        return;
    }
    *At(keyframe) = IsEvent() ? (*stored != 0 ? 1 : 0) : *stored;
}

void TTLBindKeyframeEvent::showKFVal(const std::uint8_t* keyframe, std::int16_t size) const
{
    if (keyframe == nullptr || size < mKFOffset + 1) {
        os::printf("%s::showKFVal OUT OF BOUNDS\n",
                   IsEvent() ? "CTLBindBoolEventOnKeyframe" : "CTLBindByteStrobeOnKeyframe");
        return;
    }
    if (IsEvent()) {
        os::printf(" bool %s\n", *At(keyframe) != 0 ? "true" : "false");
    } else {
        os::printf(" TByte %u\n", *At(keyframe));
    }
}

CTLBind* CTLBindByteStrobeOnKeyframe::newCopy(const CTLBind* from) const
{
    return new CTLBindByteStrobeOnKeyframe(static_cast<const CTLBindByteStrobeOnKeyframe&>(*from));
}

bool CTLBindByteStrobeOnKeyframe::compare(CTLSnapIF* snapshot)
{
    if (mpKWParam == nullptr) {
        return true;
    }
    const std::uint8_t live = LiveByte();
    // Strobing on keyframes counts as different even from a snapshot that holds the same value.
    if (live == kStrobeOnKeyframe) {
        return false;
    }
    const std::uint8_t* stored = SnapByte(snapshot);
    return stored == nullptr || *stored == live;
}

CTLBind* CTLBindBoolEventOnKeyframe::newCopy(const CTLBind* from) const
{
    return new CTLBindBoolEventOnKeyframe(static_cast<const CTLBindBoolEventOnKeyframe&>(*from));
}

bool CTLBindBoolEventOnKeyframe::compare(CTLSnapIF* /*snapshot*/)
{
    return mpKWParam == nullptr || LiveByte() == 0;
}

}  // namespace mixer
