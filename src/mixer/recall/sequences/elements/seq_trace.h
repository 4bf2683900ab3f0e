// The trace and test switches of the sequence code. All are 0 at start but sMemoStopAtEot; the memories'
// shell commands set them. Read under the video lock.
#pragma once

#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"

#include <cstdint>

namespace mixer {

extern std::uint8_t sPrintRd;   // reading memory files
extern std::uint8_t sPrintWrt;  // writing them
extern std::uint8_t sPrintKfr;  // keyframe data: purge, restore, accumulate
extern std::uint8_t sPrintTrk;  // track edits and path binding
extern std::uint8_t sPrintRcl;  // keyframe recalls
extern std::uint8_t sPrintRel;  // transitions
extern std::uint8_t sPrintTrf;  // moves to another bank
extern std::uint8_t sNoPurge;   // keyframes restore their data before each recall
// 1: the end of a sequence ends play also under tape control; 0: tape play holds there.
extern std::uint8_t sMemoStopAtEot;

}  // namespace mixer
