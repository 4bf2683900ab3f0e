/*
 * Holds the storage and start values of the sequence code's switches, which other files read
 * through extern declarations.
 */
#include "mixer/recall/sequences/elements/seq_trace.h"

namespace mixer {

std::uint8_t sPrintRd = 0;
std::uint8_t sPrintWrt = 0;
std::uint8_t sPrintKfr = 0;
std::uint8_t sPrintTrk = 0;
std::uint8_t sPrintRcl = 0;
std::uint8_t sPrintRel = 0;
std::uint8_t sPrintTrf = 0;
std::uint8_t sNoPurge = 0;
std::uint8_t sMemoStopAtEot = 1;

}  // namespace mixer
