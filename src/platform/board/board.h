// Power-up and power-down of the controller board, for the code that brings the platform up.
#pragma once

#include <string>

namespace os {

// Furnishes the root folder and starts battery-backed memory, the drives, the network with its file server,
// the serial ports and the periodic task. Needs the kernel and the I/O system.
// Returns what went wrong as one line, or nothing.
std::string StartBoard();

// Call once no task runs any more. Also undoes a start that failed half-way.
void StopBoard();

}  // namespace os
