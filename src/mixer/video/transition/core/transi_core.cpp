// The core's binding, its pending work and the drive of the bridges.
#include "mixer/video/transition/core/transi_core.h"

#include "mixer/video/bank/bridges/me_color_com.h"
#include "mixer/video/bank/bridges/me_ctrl_com.h"
#include "mixer/video/bank/bridges/me_ext_key_com.h"
#include "mixer/video/bank/bridges/me_key_com.h"
#include "mixer/video/bank/bridges/me_wipe_com.h"
#include "mixer/video/bank/bridges/misc_dve_com.h"

namespace mixer {

bool CTransiCore::Init(_TCmdDestObj cmdDest, CTransiCoreParam* param)
{
    m_cmdDest = cmdDest;
    m_param = param;
    // SetSwapPgmPst reads the transition preview through this pointer, so it must be set before a
    // handler can request a swap.
    m_processing.SetInit(param);
    m_actuate = CActuate::GetInstance();
    return true;
}

// Works through the marks without clearing them. The curve is rebased before the resets, because a
// reset can set the transition value to 0 and the rebase measures from the old value.
void CTransiCore::ProcessFlags()
{
    if (m_processing.GetResetTransCurve()) {
        RebaseSelected();
    }
    // The order of the two tests matters: GetTypeSend clears its mark on reading, so without a
    // type setting the mark is kept for a later pass.
    if (m_processing.GetTypeSetting() && m_processing.GetTypeSend()) {
        m_param->SetFeedbackFlag(TransiKeyword::TransitionType);
    }
    if (m_processing.GetResetTrans()) {
        // With a limit in force the transition value stays, and only the parameters are reset.
        if (m_param->GetLimitFlag() == 0) {
            m_param->SetTransition(0);
        }
        ResetTransitionParameter();
        m_param->SetTheResetIsHistory(false);
    }
    if (m_processing.GetResetAtsTrans()) {
        ResetAtsTransitionParameter();
    }
    if (m_processing.GetResetTransParam()) {
        ResetTransitionParameter();
    }
    if (m_processing.GetFaderSameEdge()) {
        m_param->SetFaderEdge(FADER_BOTH, false);
    }
    // Runs on each pass, even when no mark is set.
    CheckFxCondition();
}

void CTransiCore::RebaseSelected()
{
    if (m_param->GetLimitBorderSet()) {
        SetLimitValues();
    }
    for (int vc = 0; vc < VID_COMP_COUNT; ++vc) {
        const int owner = m_param->GetAutoTransi(vc)->GetBelongTo();
        // A component in an independent automatic run has its own start point, which a rebase here
        // would overwrite.
        const bool onItsOwn = m_param->GetDskAutoRun() != 0 &&
                              (owner == AutoOwner::Independent || owner == AutoOwner::IndependentDone);
        if (m_param->IsSelected(vc) && !onItsOwn) {
            // With a limit the component starts from its actual amount, otherwise from the amount
            // it would have when fading in.
            const Amount amount =
                m_param->GetLimitFlag() != 0 ? m_param->GetCompAmount(vc) : FadeInAmount(vc);
            m_param->SetOnPoint(TransitionAsStart(), amount, vc);
        }
    }
}

void CTransiCore::ActuateBridges()
{
    m_param->GetMeInterface()->Actuate();
    m_param->GetMiscInterface()->Actuate();
    m_param->GetWipeInterface()->Actuate();
    m_param->GetKeyInterface()->Actuate();
    m_param->GetExtKeyInterface()->Actuate();
    m_param->GetColorInterface()->Actuate();
}

void CTransiCore::Drive()
{
    if (m_param->GetDriveAllowed()) {
        ActuateBridges();
        // All six bridges have taken their changes by now; the drive itself goes through the ME
        // interface.
        m_param->GetMeInterface()->Drive();
    }
}

void CTransiCore::DriveAll()
{
    // Opens the gate that Drive checks, so later calls of Drive take effect.
    m_param->SetDriveAllowed(true);
    if (HasFx(Comp::BgndA, Comp::Key3)) {
        m_param->SetEventFlag(TransiEvent::FxComponents);
    }
    ActuateBridges();
    m_param->GetMeInterface()->DriveAll();
}

std::uint8_t CTransiCore::DoBgndDelay()
{
    const int resource = Resources().GetDveResource();
    const bool throughDevice =
        m_param->GetType(Comp::BgndA) == TransType::Vov || m_param->GetType(Comp::BgndB) == TransType::Vov;
    // The receiver test also guards the line below, which asks for the video parameter of a DVx
    // receiver alone.
    if (!throughDevice || !IsDvxReceiver(resource) || !m_param->GetMeInterface()->IsDelayActive()) {
        return 0;
    }
    return Resources().GetVideoParameter(resource)->GetDelay();
}

ETransiCoreMode CTransiCore::AnalyseAutoMode(CVideoObjectMsg&)
{
    // The method at index 0 decides for the whole bank; whatever is not Direct runs through black.
    return m_param->GetMethod(0) == TransMethod::Direct ? ETransiCoreMode::Auto
                                                        : ETransiCoreMode::BlackPresetAuto;
}

}  // namespace mixer
