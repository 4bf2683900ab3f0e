// Chooses what the bank's program, preview and clean-feed outputs take from the mixer.
#pragma once

#include "mixer/video/bank/control/me_ctrl_base_driver.h"

namespace mixer {

class CMeCtrlOutput final : public CMeCtrlBaseDriver
{
public:
    void Drive() override;

private:
    void DrvOutput();
    void DrvCleanFeedOutput();
    void Route(unsigned program, unsigned preview);
};

}  // namespace mixer
