/*
 * Carries a via-black transition under the fader: each new transition value first disarms a
 * finished phase, then visits the components that do not run independently.
 */
#include "mixer/video/transition/modes/transi_core_mlo_black_preset.h"

#include "mixer/video/transition/modes/via_black.h"

namespace mixer {

bool CTransiCoreMloBlackPreset::IsSetMethodPossible(std::uint8_t method) const
{
    return via_black::MayChangeMethod(*this, *m_param, method, true);
}

bool CTransiCoreMloBlackPreset::TransformTransiToAmount()
{
    via_black::DisarmWhenOver(*m_param);
    // Starts at BgndA, so backgrounds take the key path too.
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        if (!RunsIndependently(*m_param, comp)) {
            CalculateKeyAmount(comp);
        }
    }
    return true;
}

bool CTransiCoreMloBlackPreset::CalculateKeyAmount(int vc)
{
    via_black::TurnKeyWhenOver(*this, *m_param, vc);
    return true;
}

}  // namespace mixer
