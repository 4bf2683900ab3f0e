// The application object of this frame: the common application on this frame's boards.
#pragma once

#include "mixer/startup/mixer.h"

namespace mixer {

class CMainframe : public CMixer
{
public:
    // Identifies and initialises the boards. Their tasks stay idle until Create has finished.
    CMainframe();

    const char* GetName() const override { return "MAINFRM"; }
};

}  // namespace mixer
