// What the proc-amps of the banks and of the aux buses do alike with a record.
#pragma once

#include "mixer/core/objects/message_target.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/video/picture/correction/correction_keywords.h"

namespace mixer {

inline void MarkProcAmpFeedback(CMessageTarget& owner)
{
    owner.SetFeedbackBits({CorrKeyword::Brightness, CorrKeyword::Contrast, CorrKeyword::Saturation,
                           CorrKeyword::Balance, CorrKeyword::ColOff, CorrKeyword::Uncalibrate});
}

inline void RegisterProcAmp(CVideoObjectInterpolator& interpolator, const _TColCorr& record)
{
    interpolator.RegisterAnalog(record.corrBrightness, CorrKeyword::Brightness);
    interpolator.RegisterAnalog(record.corrContrast, CorrKeyword::Contrast);
    interpolator.RegisterAnalog(record.corrSaturation, CorrKeyword::Saturation);
    interpolator.RegisterAnalog(record.corrBalance, CorrKeyword::Balance);
}

}  // namespace mixer
