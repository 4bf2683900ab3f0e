// What a keyframe line hands its bindings: the interpolation state of one field, the neighbours of a
// keyframe whose derivatives are recomputed, and the old and new bytes of an edited keyframe with the
// keyframe that is to take the change. Each belongs to the line that fills it.
#pragma once

#include "mixer/video/transform/timelines/time/tl_time.h"

#include <cstdint>

namespace mixer {

enum eCalcDerivMode : int
{
    kCalcDerivNormal = 0,        // a keyframe was inserted, deleted or modified
    kCalcDerivStopInserted = 1,  // a keyframe-stop trigger was set on the keyframe
    kCalcDerivStopDeleted = 2,   // it was removed
};

// How a modify carries the change of one keyframe over to the others.
enum eTLKFModifyMode : int
{
    kTLKFModifyOnly = 0,
    kTLKFModifyAllRelative = 1,
    kTLKFModifyAllAbsolute = 2,
    kTLKFModifyRangeRelative = 3,
    kTLKFModifyRangeAbsolute = 4,
    kTLKFModifyModeCount = 5,
};

// How the bindings apply the interpolated values; a resynchronisation chooses it.
enum eTLInterpMode : std::int32_t
{
    kTLInterpAbsolute = 0,        // the parameters take the keyframe values
    kTLInterpRelativeAlias = 1,   // the bindings take it as relative; no resynchronisation chooses it
    kTLInterpRelative = 2,        // the values are offset by each binding's zero point
    kTLInterpRelativeFading = 3,  // the offset weighs less towards the end of the effect
};

struct CInterpStatePayload
{
    void reset() { *this = CInterpStatePayload(); }

    const std::uint8_t* mCurrKF = nullptr;
    const std::uint8_t* mPrevKF = nullptr;
    const std::uint8_t* mNextKF = nullptr;
    float mFraction = 0;
    // The cubic Hermite basis of the fraction.
    float mH1 = 0;
    float mH2 = 0;
    float mH3 = 0;
    float mH4 = 0;
    eTLInterpMode mMode = kTLInterpAbsolute;
    float mFade = 1;
    bool mOutOfRange = false;
    bool mReverse = false;
};

struct CCalcDerivPayload
{
    std::uint8_t* mpCurrKF = nullptr;
    const std::uint8_t* mpPrevKF = nullptr;
    const std::uint8_t* mpNextKF = nullptr;
    CTLTime mPrevTime;
    CTLTime mNextTime;
    eCalcDerivMode mMode = kCalcDerivNormal;
};

struct CKFModifyPayload
{
    bool isValid() const { return m_pOldKF != nullptr && m_pNewKF != nullptr && m_pTargetKF != nullptr; }
    // The change is added to the others' values, or it sets them.
    bool isRelative() const { return m_mode == kTLKFModifyAllRelative || m_mode == kTLKFModifyRangeRelative; }
    bool isAbsolute() const { return m_mode == kTLKFModifyAllAbsolute || m_mode == kTLKFModifyRangeAbsolute; }

    const std::uint8_t* m_pOldKF = nullptr;
    const std::uint8_t* m_pNewKF = nullptr;
    std::uint8_t* m_pTargetKF = nullptr;
    eTLKFModifyMode m_mode = kTLKFModifyOnly;
};

}  // namespace mixer
