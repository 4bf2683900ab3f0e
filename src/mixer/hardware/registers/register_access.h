// The register commands of the shell, with which a service engineer reads and changes the boards' images.
// They take no lock. Start-up calls the two declared here.
#pragma once

namespace mixer {

// Initialises the frame hardware, if there is one.
int HWAccessInit();

// One refresh by hand: reads the in-maps, writes the out-maps, or both.
void HWRefresh(int in, int out, int unused);

}  // namespace mixer
