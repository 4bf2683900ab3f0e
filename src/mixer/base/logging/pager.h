// For console prints that are longer than a screen.
#pragma once

namespace mixer {

// Waits for the operator. True when the rest of the print is not wanted.
bool PressQEnterToQuit();

}  // namespace mixer
