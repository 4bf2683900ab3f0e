// The register commands of the shell, with which a service engineer reads and changes the boards' images.
// They take no lock. The application itself calls those declared here.
#pragma once

#include <cstdint>

namespace mixer {

// Initialises the frame hardware, if there is one.
int HWAccessInit();

// One refresh by hand: reads the in-maps, writes the out-maps, or both.
void HWRefresh(int in, int out, int unused);

// Keep others out of a sequence of register commands.
void HWSecure();
void HWRelease();

// One byte of an in-map; 0 where there is no board.
int HWInputByte(std::uint32_t address);

}  // namespace mixer
