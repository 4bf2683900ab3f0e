/*
 * Turns the amount of the transition, or of a fade to black, into calls on the bank's wipe driver,
 * which ConnectState looks up. Drive does nothing until both that driver and the wipe from InitHw
 * are present, then picks mix or wipe by the type of the transition.
 */
#include "mixer/video/bank/control/me_ctrl_transition.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/control/me_ctrl_trace.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"

namespace mixer {

void CMeCtrlTransition::ConnectState(TMeCtrlState* state)
{
    CMeCtrlBaseDriver::ConnectState(state);
    m_pTransWipeDrv = CTransitionWipeDriver::GetInstance({m_cd, BankCo::Transi}, nullptr);
    ASSERT(m_pTransWipeDrv);
}

void CMeCtrlTransition::Drive()
{
    TraceMeCtrl(1, "CMeCtrlTransition::Drive()\n");
    if (m_wipe == nullptr || m_pTransWipeDrv == nullptr) {
        return;
    }
    DrvType(Convert_0to7FFF_0to400(m_state->transitionPvwOn ? m_state->ats.amountPvw : m_state->ats.amount));
    // Must come after DrvType: DrvMix takes the generator out of wipe mode and replaces the amount
    // just set, so the fade wins over a running transition.
    if (m_state->IsFadedToBlack()) {
        const int amount = Convert_0to7FFF_0to400(m_state->ftbAmount);
        DrvMix(amount, amount);
    }
}

void CMeCtrlTransition::DrvType(int amount)
{
    switch (m_state->ats.type) {
    case TransType::Mix:
        TraceMeCtrl(3, "   drv mix\n");
        DrvMix(amount, amount);
        break;
    case TransType::Wipe1:
    case TransType::Wipe2:
        TraceMeCtrl(3, "   drv wipe\n");
        DrvWipe(amount);
        break;
    case TransType::Vov:
        TraceMeCtrl(3, "   VOV transition\n");
        // The key goes through the effect device here, so the blend of the paths is held at 0.
        DrvMix(0, 0);
        break;
    default:
        TraceMeCtrl(3, "   unknown\n");
    }
}

void CMeCtrlTransition::DrvMix(int pgmAmount, int pvwAmount)
{
    TraceMeCtrl(1, "CMeCtrlTransition::DrvMix()\n");
    TraceMeCtrl(2, "pgmAmount = %5i,  pvw = %5i\n", pgmAmount, pvwAmount);
    m_pTransWipeDrv->SetWipeTransitionMode(false);
    m_pTransWipeDrv->DriveTransitionAmount(pgmAmount, pvwAmount);
}

void CMeCtrlTransition::DrvWipe(int amount)
{
    m_pTransWipeDrv->SetWipeTransitionMode(true);
    m_pTransWipeDrv->DriveTransitionAmount(amount, amount);
}

}  // namespace mixer
