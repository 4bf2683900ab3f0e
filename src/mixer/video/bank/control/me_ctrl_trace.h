// The console trace of all bank controls.
#pragma once

namespace mixer {

// 0 off, 1 the calls of the interface, up to 5 for ever more of the drivers.
extern int g_nMeCtrlTraceLevel;

inline constexpr int kMaxMeCtrlTraceLevel = 5;

// Prints from trace level `level` on.
[[gnu::format(printf, 2, 3)]] void TraceMeCtrl(int level, const char* format, ...);

}  // namespace mixer
