// Chooses the background of each mixing path.
#pragma once

#include "mixer/video/bank/control/me_ctrl_base_driver.h"

namespace mixer {

class CMeCtrlBgd final : public CMeCtrlBaseDriver
{
public:
    void Drive() override;

private:
    void DrvChannel();
    void DrvBlackPreset();
};

}  // namespace mixer
