// The serial video links of the main board's FPGAs. Their registers are not in an image, so loading an FPGA
// loses them: the frame hardware calls SetToDefault again after every firmware download.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogHotlink : public TLogInOutMap
{
public:
    void SetToDefault() override;
    void PrintState(FILE* file) override;
};

}  // namespace mixer
