/*
 * Limits the preview ramp to amounts of components mixed in software, and leaves through
 * MloAutoEnd when the fader takes over.
 */
#include "mixer/video/transition/modes/transi_core_mlo_pre_auto.h"

namespace mixer {

bool CTransiCoreMloPreAuto::CalculateKeyAmount(int vc)
{
    if (IsMixedInSoftware(vc)) {
        StoreRange(*m_param, vc, TransformRange(vc));
    }
    return true;
}

ETransiCoreMode CTransiCoreMloPreAuto::AnalyseFaderMode(CVideoObjectMsg&)
{
    ResetAutoParameter();
    return ETransiCoreMode::MloAutoEnd;
}

}  // namespace mixer
