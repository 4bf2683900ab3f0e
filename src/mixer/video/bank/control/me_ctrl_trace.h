// The console trace of all bank controls.
#pragma once

#include "mixer/base/logging/level_trace.h"

namespace mixer {

// 0 off, 1 the calls of the interface, up to 5 for ever more of the drivers.
extern int g_nMeCtrlTraceLevel;

inline constexpr int kMaxMeCtrlTraceLevel = 5;

// Prints from trace level `level` on.
inline constexpr CLevelTrace TraceMeCtrl{g_nMeCtrlTraceLevel};

}  // namespace mixer
