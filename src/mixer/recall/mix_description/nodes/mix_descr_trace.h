// The edit-list trace switch: while it is not 0, tree and timeline operations print what they do. The
// memories' shell commands set and clear it.
#pragma once

#include <cstdint>

namespace mixer {

extern std::uint8_t sPrintAtl;

}  // namespace mixer
