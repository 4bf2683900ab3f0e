// Loads a gzip-compressed module. The loader reads it through a temporary device that decompresses on the
// fly. For the shell only: there is one such device, so loads must not overlap.
#pragma once

#include "platform/loader/loader.h"

namespace mixer {

// `symbols` as for the shell's own load command: 0 global, 1 all, anything else none. Gives null on failure,
// and then aborts a running script unless `noAbort`.
os::MODULE_ID gzld(int symbols, bool noAbort, const char* fileName);

}  // namespace mixer
