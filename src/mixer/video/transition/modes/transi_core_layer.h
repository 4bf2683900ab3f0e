// The cores that the mode numbers reserve for layered operation, on program and in transition preview. No
// frame has such a mode: they behave as the core base does, and no analysis makes them current.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

class CTransiCoreLayer : public CTransiCore
{
};

class CTransiCorePreLay : public CTransiCoreLayer
{
};

}  // namespace mixer
