// Service switches of the tape-style devices whose play fader is a keyword, set from the shell.
#pragma once

namespace mixer {

// 1: every change of the play fader is taken as a set, never as the start of a ramp.
extern int kwcontrolabs;
// Not 0: replaying the fader's keyword from a memory, which drives without setting, moves the hardware too.
extern int kwcontrolbymemo;

}  // namespace mixer
