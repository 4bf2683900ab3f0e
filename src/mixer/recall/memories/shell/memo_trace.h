// The trace and test switches of the memories and the state buffer. All are 0 at start except sStateCheck;
// the memory shell commands set them, the code reads them under the video lock. Those of the sequences live
// with the sequences, the edit-list switch sPrintAtl with the trees.
#pragma once

#include "mixer/recall/sequences/elements/seq_trace.h"

#include <array>
#include <cstdint>

namespace mixer {

extern std::uint8_t sPrintDir;  // play-direction changes of a sequence
extern std::uint8_t sPrintDis;  // recall and dissolve of each object
extern std::uint8_t sPrintInt;  // the interpolation prepared, the recall's decisions
extern std::uint8_t sPrintPos;  // tape control of a sequence
extern std::uint8_t sPrintRcv;  // the messages a memory receives
extern std::uint8_t sPrintStr;  // what a store takes of each object
// A detail line at each decision of a recall; no shell command sets it.
extern std::uint8_t sPrintRclDetails;
// 0: a memory's recall and tick leave the stored states unchecked.
extern std::uint8_t sStateCheck;
// Read by nothing; kept for the shell commands that set it.
extern std::uint8_t sDissolve;

// The one track of an advanced timeline that plays, as its complement: 0 lets all play.
extern std::uint32_t sTrackNo;
inline constexpr std::size_t kTestedTracks = 10;
// For tracks 1 to 9: a start delay, and a speed in percent above normal.
extern std::array<std::uint32_t, kTestedTracks> sMemoTrackOffset;
extern std::array<std::uint32_t, kTestedTracks> sMemoTrackSpeedup;

}  // namespace mixer
