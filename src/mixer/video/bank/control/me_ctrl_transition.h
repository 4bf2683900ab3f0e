// Hands the progress of the transition, or of a fade to black, to the generator that blends paths A and B.
#pragma once

#include "mixer/video/bank/control/me_ctrl_base_driver.h"

namespace mixer {

class CTransitionWipeDriver;
class TLogWipe;

class CMeCtrlTransition final : public CMeCtrlBaseDriver
{
public:
    explicit CMeCtrlTransition(std::uint8_t cd) : m_cd(cd) {}

    using CMeCtrlBaseDriver::InitHw;
    void InitHw(TLogWipe* wipe) { m_wipe = wipe; }
    void ConnectState(TMeCtrlState* state) override;
    void Drive() override;

private:
    void DrvType(int amount);
    void DrvMix(int pgmAmount, int pvwAmount);
    void DrvWipe(int amount);

    std::uint8_t m_cd = 0;
    TLogWipe* m_wipe = nullptr;
    CTransitionWipeDriver* m_pTransWipeDrv = nullptr;
};

}  // namespace mixer
