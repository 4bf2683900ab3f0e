// A full-screen page on the shell's terminal, on which an engineer trims the genlock phase with single keys
// while watching the result. It changes the environment object only by keyword messages.
#pragma once

namespace mixer {

// Runs in the calling task until a line begins with a blank. One console at a time.
void StartGenLock();

// For shutdown: ends the task that draws the page, if there is one.
void StopGenLockDisplay();

}  // namespace mixer
