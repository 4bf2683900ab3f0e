// The backgrounds in transition preview. Nothing swaps there, so they run to and fro like two keys.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

// Sets both amounts: from the core's transition value with `calc`, else as a cut leaves them.
void MovePreviewBackgrounds(CTransiCore& core, CTransiCoreParam& param, bool calc);

// Whether background A has come to the end that it was heading for.
bool HavePreviewBackgroundsArrived(const CTransiCoreParam& param);

}  // namespace mixer
