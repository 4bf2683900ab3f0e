// Decides a bank's transition architecture on every update of the bank mixer bridge. This hardware has one.
#pragma once

#include "mixer/base/logging/error_box.h"
#include "mixer/video/transition/state/transi_core_param.h"

namespace mixer {

class CAtsCheck
{
public:
    void AnalyseAtsArchitecture(CTransiCoreParam* param) const
    {
        if (ASSERT(param)) {
            param->SetArchitecture(TransiArchitecture::Standard);
        }
    }
};

}  // namespace mixer
