// The path record of one keyframe: how the interpolation bends towards and away from the keyframe. Each
// transform level keeps one for each of its paths; the timelines copy it into every keyframe. 14 bytes, a
// stored format.
#pragma once

#include "mixer/base/le.h"

#include <cstdint>

namespace mixer {

struct CTLPathTCB
{
    static constexpr float kLimit = 10.0F;  // tension, continuity and bias lie within plus and minus this
    static constexpr std::uint8_t kMaxPathType = 4;
    static constexpr std::uint8_t kFactoryPathType = 2;

    Le<float> mTension = 0.0F;
    Le<float> mContinuity = 0.0F;
    Le<float> mBias = 0.0F;
    std::uint8_t mPathType = kFactoryPathType;  // what each type means is the timelines' business
    std::uint8_t mHold = 0;

    void setFactoryDefaults() { *this = CTLPathTCB{}; }

    bool operator==(const CTLPathTCB& other) const
    {
        return mTension.Get() == other.mTension.Get() && mContinuity.Get() == other.mContinuity.Get() &&
               mBias.Get() == other.mBias.Get() && mPathType == other.mPathType && mHold == other.mHold;
    }
};
static_assert(Record<CTLPathTCB> && sizeof(CTLPathTCB) == 14);

}  // namespace mixer
