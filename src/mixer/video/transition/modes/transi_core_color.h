// Applies the colour keywords of a bank's transition: its matte, and the border and pattern of its wipe. The
// core is never current; the core client calls it directly, under the video-object lock.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

class CTransiCoreColor : public CTransiCore
{
public:
    // Any keyword of kTransiColorKeywords. True when a value has been stored, changed or not; false also for
    // one that an interpolator will bring in steps.
    bool KwColor(CVideoObjectMsg& msg);

private:
    bool ApplyWord(const TransiColorKeyword& row, const CVideoObjectMsg& msg);
    bool ApplyByte(const TransiColorKeyword& row, const CVideoObjectMsg& msg);
    void MarkDependentFeedback(TransiKeyword keyword);
};

}  // namespace mixer
