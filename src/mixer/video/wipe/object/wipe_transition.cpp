// What a transition asks of a wipe. Its size becomes a clip value along two straight lines that meet at the
// bend point, so that a change of the pattern in mid-transition does not make the picture jump.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/math/curves.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"

namespace mixer {
namespace {

constexpr int kFullSize = kUnipolar.max;
// Brings a 16-bit transition amount down to a 12-bit size: 32767 >> 3 is 4095. A negative amount
// stays negative, so IsSize catches it.
constexpr int kAmountToSizeShift = 3;

bool IsSize(int size)
{
    return size >= 0 && size <= kFullSize;
}

std::int16_t Word(int value)
{
    return static_cast<std::int16_t>(value);
}

}  // namespace

// The first call of a transition finds m_transiActive clear and sets up what later calls build on:
// the coupled positions and a straight line from the start clip. An illegal amount is logged and
// handled as size 0, not dropped.
void CWipeBase::TransiPatternSize(std::int16_t amount)
{
    int size = amount >> kAmountToSizeShift;
    if (!IsSize(size)) {
        SYSTEM_ERROR("illegal size\n");
        ERROR_LOG("size = %i\n", size);
        size = 0;
    }
    if (!m_transiActive) {
        m_transiActive = true;
        // Must run before the size moves, because the stored positions are converted with the
        // factor of the size they belong to.
        CouplePositions();
        ActuateTransitionSize(ClipChange::Restart);
        m_pcWipeDrv->DriveSoftness();
    }
    MoveToSize(size);
    ActuatePositionBySize();
    m_pcWipeDrv->DriveSize();
}

void CWipeBase::TransiReleasePattern(bool)
{
    m_transiActive = false;
    // The clip is worked out for the last size, and only then does the size go to 0. The Restart
    // of the next transition brings the two together again.
    ActuateTransitionSize(ClipChange::Refresh);
    m_transiSize.tranSize = 0;
    DriveSizeAndSoftness();
}

void CWipeBase::TransiSetWipeLimit(std::int16_t amount)
{
    m_ptWipe->limitClip = m_transiSize.tranClip;
    m_ptWipe->limitSize = Word(amount >> kAmountToSizeShift);
    ActuateTransitionSize(ClipChange::Limit);
}

void CWipeBase::TransiSetWipeLimitOn(bool on, bool drive)
{
    m_ptWipe->limitOn = on;
    ActuateTransitionSize(ClipChange::Limit);
    if (drive) {
        m_pcWipeDrv->DriveSize();
    }
}

void CWipeBase::TransiAtEdge()
{
    if (m_ptWipe->normalReverse == 1) {
        m_ptWipe->directionWipe = m_ptWipe->directionWipe == 0;
        DriveWipeDirection();
        SetFeedbackBit(WipeKeyword::Reverse);
    }
    // Comes after the flip, because directionWipe decides whether the inner or the outer clip is
    // the start.
    ActuateTransitionSize(ClipChange::Restart);
    m_pcWipeDrv->DriveSize();
}

// Size 0 maps to start and topSize to end. A forward wipe runs from the inner to the outer clip, a
// reversed one the other way; a limit replaces the far end only.
CWipeBase::ClipRange CWipeBase::GetClipRange() const
{
    const auto [inner, outer] = m_pcWipeDrv->GetInnerOuterClip();
    const bool reversed = m_ptWipe->directionWipe != 0;
    const int start = reversed ? outer : inner;
    if (m_ptWipe->limitOn != 0) {
        return {start, m_ptWipe->limitClip, m_ptWipe->limitSize};
    }
    return {start, reversed ? inner : outer, kFullSize};
}

// `size` and the bend point must lie within the range.
int CWipeBase::ClipAt(int size, const ClipRange& range) const
{
    // With start 0, end 4000, topSize 4095 and the bend at size 2047 and clip 1000, size 3071
    // gives 1000 + 3000 * 1024 / 2048 = 2500, and size 1023 gives 1000 - 1000 * 1024 / 2047 = 500.
    // Neither divisor can be 0 while the size lies within the range.
    const int bendSize = m_ptWipe->bendSize;
    const int bendClip = m_ptWipe->bendClip;
    if (size > bendSize) {
        return bendClip + (range.end - bendClip) * (size - bendSize) / (range.topSize - bendSize);
    }
    if (size < bendSize) {
        return bendClip - (bendClip - range.start) * (bendSize - size) / bendSize;
    }
    return bendClip;
}

void CWipeBase::SetBendPoint(int size, int clip)
{
    m_ptWipe->bendSize = Word(size);
    m_ptWipe->bendClip = Word(clip);
}

void CWipeBase::MoveBendPoint(ClipChange change, int startClip)
{
    const int size = m_transiSize.tranSize;
    switch (change) {
    case ClipChange::Restart:
        SetBendPoint(0, startClip);
        break;
    case ClipChange::Edge:
        if (m_ptWipe->bendSize == 0) {
            SetBendPoint(0, startClip);
        }
        break;
    case ClipChange::Geometry:
        if (size == 0 || size == kFullSize) {
            SetBendPoint(0, startClip);
        } else {
            // With the bend at the present point, ClipAt returns the present clip whatever the new
            // range is, and the two lines lead from there to its ends.
            SetBendPoint(size, m_transiSize.tranClip);
        }
        break;
    case ClipChange::Limit:
        ApplyLimit(startClip);
        break;
    case ClipChange::Refresh:
        break;
    }
}

// Pulls a wipe that stands beyond its limit back to it.
void CWipeBase::ApplyLimit(int startClip)
{
    const _TWipe& wipe = *m_ptWipe;
    TTransiSize& now = m_transiSize;
    if (wipe.limitOn == 0 || (now.tranSize <= wipe.limitSize && now.tranClip <= wipe.limitClip)) {
        return;
    }
    if (now.tranSize > wipe.limitSize) {
        now.tranSize = wipe.limitSize;
        SetBendPoint(now.tranSize, now.tranClip);
    }
    if (wipe.reverse != 0 && now.tranClip < wipe.limitClip) {
        now.tranClip = wipe.limitClip;
        SetBendPoint(0, startClip);
    } else if (wipe.reverse == 0 && now.tranClip > wipe.limitClip) {
        now.tranClip = wipe.limitClip;
        SetBendPoint(now.tranSize, now.tranClip);
    }
}

bool CWipeBase::CheckTranSize(int topSize) const
{
    if (m_transiSize.tranSize > topSize) {
        SYSTEM_ERROR("illegal value (a)");
        return false;
    }
    if (m_transiSize.tranSize < 0) {
        SYSTEM_ERROR("illegal value (b)");
        return false;
    }
    return true;
}

// A bend point beyond a new limit is no fault; it is just dropped.
bool CWipeBase::CheckBendSize(int topSize)
{
    if (m_ptWipe->bendSize >= 0 && m_ptWipe->bendSize <= topSize) {
        return true;
    }
    m_ptWipe->bendSize = 0;
    return false;
}

void CWipeBase::ActuateTransitionSize(ClipChange change)
{
    const ClipRange range = GetClipRange();
    // Comes before the checks and the calculation, because a limit can change the size as well as
    // the bend.
    MoveBendPoint(change, range.start);
    if (CheckTranSize(range.topSize) && CheckBendSize(range.topSize)) {
        m_transiSize.tranClip = Word(ClipAt(m_transiSize.tranSize, range));
    }
}

void CWipeBase::MoveToSize(int size)
{
    const ClipRange range = GetClipRange();
    // With a limit on, topSize is the limit, so the wipe halts there while the lever travels on.
    size = std::min(size, range.topSize);

    // A lever that turns back towards the bend point takes it along.
    const int bendSize = m_ptWipe->bendSize;
    const int step = size - m_transiSize.tranSize;
    // With the bend at 1000, the wipe at 3000 and a new size of 2500, the bend moves to 3000 and
    // the way down is one straight line to the start. A bend at 0 already means a single line, so
    // turning back needs no new one; the same goes for kFullSize on the way up.
    if ((size > bendSize && bendSize != 0 && step < 0) ||
        (size < bendSize && bendSize != kFullSize && step > 0)) {
        SetBendPoint(m_transiSize.tranSize, m_transiSize.tranClip);
    }

    if (size < 0) {
        SYSTEM_ERROR("illegal size value (a)");
    } else if (!CheckTranSize(range.topSize)) {
        m_transiSize.tranSize = 0;
    } else if (CheckBendSize(range.topSize)) {
        m_transiSize.tranClip = Word(ClipAt(size, range));
        m_transiSize.tranSize = Word(size);
    }
}

void CWipeBase::ActuateLimit()
{
    const auto [inner, outer] = m_pcWipeDrv->GetInnerOuterClip();
    // The size is kept and the clip follows from it: inner 200, outer 3000 and limitSize 2047 give
    // 200 + 2800 * 2047 / 4095 = 1599.
    m_ptWipe->limitClip = Word(inner + (outer - inner) * m_ptWipe->limitSize / kFullSize);
}

// The share of a coupled position that is left at the present size, out of kFullSize. Never 0.
int CWipeBase::SizeFactor() const
{
    return kFullSize + 1 - static_cast<int>(public_exptab[m_pcWipeDrv->CurrentSize()]);
}

// Rounds away from zero, because the way back truncates: otherwise each transition would cost a step.
int CWipeBase::CoupledPosition(int position) const
{
    const int factor = SizeFactor();
    // Position 1000 at factor 2048 becomes 2000, and 2048 * 2000 / 4095 brings back 1000. Plain
    // division would give 1999 and bring back 999.
    const int distance = (std::abs(position) * kFullSize + factor - 1) / factor;
    return position < 0 ? -distance : distance;
}

void CWipeBase::CouplePositions()
{
    m_couplePosH = CoupledPosition(m_ptWipe->positionH);
    m_couplePosV = CoupledPosition(m_ptWipe->positionV);
}

// Works from the coupled values, not from the last positionH and positionV, so rounding does not
// add up over the steps of a transition.
void CWipeBase::ActuatePositionBySize()
{
    if (!PositionFollowsSize()) {
        return;
    }
    const auto atThisSize = [factor = SizeFactor()](int coupled) {
        // A factor larger than the one at coupling can carry a position out of range, hence the
        // clamp.
        return Word(std::clamp(factor * coupled / kFullSize, kBipolar.min, kBipolar.max));
    };
    m_ptWipe->positionH = atThisSize(m_couplePosH);
    m_ptWipe->positionV = atThisSize(m_couplePosV);
}

void CWipeBase::CheckLimit(bool init)
{
    // Size, clip and switch are reset together, since GetClipRange uses them as one set.
    if (init || !IsSize(m_ptWipe->limitSize) || m_ptWipe->limitOn > 1) {
        m_ptWipe->limitSize = 0;
        m_ptWipe->limitClip = 0;
        m_ptWipe->limitOn = 0;
    }
}

void CWipeBase::CheckBendPoint(bool init)
{
    if (init || !IsSize(m_ptWipe->bendSize)) {
        SetBendPoint(0, 0);
    }
}

void CWipeBase::CheckDelta(bool init)
{
    if (init) {
        m_ptWipe->delta = 0;
    }
}

}  // namespace mixer
