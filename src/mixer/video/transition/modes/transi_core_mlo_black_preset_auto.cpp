/*
 * Carries an automatic via-black transition on the shared via_black helpers. The ramp's value only
 * ends the phase and checks key directions here; taking the fader resets the automatic's
 * parameters and hands over to the standard core.
 */
#include "mixer/video/transition/modes/transi_core_mlo_black_preset_auto.h"

#include "mixer/video/transition/modes/via_black.h"

namespace mixer {

bool CTransiCoreMloBlackPresetAuto::IsSetMethodPossible(std::uint8_t method) const
{
    return via_black::MayChangeMethod(*this, *m_param, method, true);
}

bool CTransiCoreMloBlackPresetAuto::TransformTransiToAmount()
{
    via_black::DisarmWhenOver(*m_param);
    // Directions wait until the phase is off, which DisarmWhenOver may just have brought about.
    // Checked earlier, a key could turn round in the middle of the passage through black.
    if (m_param->GetBlackPresetPhase() != BlackPhase::Off || !m_processing.GetCheckDir()) {
        return true;
    }
    ForEachComponent(m_param->GetNextTransition(), [this](int comp) {
        if (comp >= Comp::Key1 && !RunsIndependently(*m_param, comp)) {
            CheckDirection(comp);
        }
    });
    return true;
}

bool CTransiCoreMloBlackPresetAuto::CalculateKeyAmount(int vc)
{
    via_black::TurnKeyWhenOver(*this, *m_param, vc);
    return true;
}

ETransiCoreMode CTransiCoreMloBlackPresetAuto::AnalyseFaderMode(CVideoObjectMsg&)
{
    ResetAutoParameter();
    return ETransiCoreMode::MloStandard;
}

ETransiCoreMode CTransiCoreMloBlackPresetAuto::AnalyseAutoMode(CVideoObjectMsg&)
{
    return m_param->GetMethod(0) != TransMethod::Direct ? ETransiCoreMode::MloBlackPresetAuto
                                                        : ETransiCoreMode::MloAuto;
}

}  // namespace mixer
