// Starts the main crossbar. Both operations write the board directly; the refresh does not repeat them.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogMainCrsbarInit : public TLogInOutMap
{
public:
    // Enables the outputs that are in use and then parks the others.
    void EnableMainCrossbarBuses();
    void ExecuteMainCrossbarStartupReset();
};

}  // namespace mixer
